/*
 * Edits one size record made of a code and a name. CheckInput refuses empty fields and, only when
 * adding, a code or name that CodeNameList already holds. SaveNew inserts the record and keeps its
 * id in m_id, LoadRecord fills the fields and m_id from a stored id, and SaveChange writes only
 * the code back to that id. EditRecord locks the name field, loads the record and shows the dialog
 * only when loading worked.
 */
#include "tfrmeditsize.h"

#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/masterdata/codenamelist.h"
#include "ui/common/prompter.h"

#include <QFormLayout>
#include <QLineEdit>

using CodeNameList::Sizes;

TfrmEditSize::TfrmEditSize(QWidget *parent) : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(QStringLiteral("frmEditSize"));
    setCodeLabel(QStringLiteral("尺码条码"));
    edtCode()->setMaxLength(50);
    m_edtName = new QLineEdit(this);
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_edtName->setMaxLength(50);
    form()->addRow(QStringLiteral("尺码名称"), m_edtName);
    setFixedSize(340, 150);
}

bool TfrmEditSize::CheckInput()
{
    const QSqlDatabase db = dm().ADOCon();
    // Shows the warning, puts the cursor in the offending field with its text selected, and
    // returns false so each check can end CheckInput in one statement.
    auto refuse = [](QLineEdit *edit, const QString &text) {
        ShowWarning(text);
        edit->setFocus();
        edit->selectAll();
        return false;
    };
    if (edtCode()->text().trimmed().isEmpty())
        return refuse(edtCode(), QStringLiteral("尺码条码不能为空。"));
    if (m_edtName->text().trimmed().isEmpty())
        return refuse(m_edtName, QStringLiteral("尺码名称不能为空。"));
    // Uniqueness is only checked when adding; other modes pass once both fields are filled.
    if (FOpt() != TOpType::otAdd)
        return true;
    try {
        if (CodeNameList::codeExists(db, Sizes, edtCode()->text()))
            return refuse(edtCode(), QStringLiteral("系统已存在相同的尺码条码。"));
        if (CodeNameList::nameExists(db, Sizes, m_edtName->text()))
            return refuse(m_edtName, QStringLiteral("系统已存在相同的尺码名称。"));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("保存失败，错误信息：") + e.text());
        return false;
    }
    return true;
}

bool TfrmEditSize::SaveNew()
{
    try {
        // The new id is kept so the dialog knows which row it now stands for.
        m_id = CodeNameList::insert(dm().ADOCon(), Sizes, edtCode()->text(), m_edtName->text());
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("提示：") + e.text());
        return false;
    }
    return true;
}

bool TfrmEditSize::SaveChange()
{
    try {
        // Only the code is written, matching the disabled name field in EditRecord.
        CodeNameList::updateCode(dm().ADOCon(), Sizes, m_id, edtCode()->text());
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("提示：") + e.text());
        return false;
    }
    return true;
}

bool TfrmEditSize::LoadRecord(const QString &code)
{
    try {
        // The key text is read as an integer id; text that does not parse gives 0, and a loaded id
        // of 0 is treated as no record.
        const CodeNameList::Entry e = CodeNameList::load(dm().ADOCon(), Sizes, code.toInt());
        if (e.id == 0) {
            ShowWarning(QStringLiteral("当前没有尺码记录。"));
            return false;
        }
        m_id = e.id;
        edtCode()->setText(e.code);
        m_edtName->setText(e.name);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("打开窗体失败。") + e.text());
        return false;
    }
    return true;
}

void TfrmEditSize::EditRecord(const QString &ACode)
{
    setEditMode();
    // The code of a size may change, its name never.
    edtCode()->setEnabled(true);
    m_edtName->setEnabled(false);
    // A failed load has already shown its message, so the dialog is not opened.
    if (!LoadRecord(ACode))
        return;
    edtCode()->setFocus();
    showModal();
}
