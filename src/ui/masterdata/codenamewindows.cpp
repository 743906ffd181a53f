/*
 * Implements the shared dialog and list window for simple code-and-name tables. Colours and sizes
 * are two rows of CodeNameTexts that supply the kind, the wording, the object names and the module
 * key. Every visible text is a pattern whose %1 takes the row's word. The list opens the dialog
 * for add, edit and view, then rereads the grid with its current condition. The dialog validates
 * its input, checks for duplicates only when adding, and writes through CodeNameList inside
 * writeRecord. Editing lets the code change while the name stays locked.
 */
#include "codenamewindows.h"

#include "core/data/database.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"

#include <QFormLayout>
#include <QLineEdit>

namespace CodeNameWindows {
// Only colours carry an extra hidden column; sizes pass nullptr, which the list constructor tests
// before adding a column.
const CodeNameTexts Colours{&CodeNameList::Colours, "颜色", "frmZlColor", "颜色管理", "mmColor",
                            "frmEditColor", "ColorValue"};
const CodeNameTexts Sizes{&CodeNameList::Sizes, "尺码", "frmSize", "商品尺码管理", "mmSize",
                          "frmEditSize", nullptr};
} // namespace CodeNameWindows

TfrmEditCodeName::TfrmEditCodeName(Services &services, const CodeNameTexts &texts, QWidget *parent)
    : TfrmBaseBaseInfoInput(services, parent), m_texts(texts)
{
    setObjectName(QString::fromLatin1(texts.editObject));
    // The dialog takes its rights from the same module key as the list.
    setRightsModule(QString::fromLatin1(texts.moduleKey));
    setCodeLabel(text("%1条码"));
    edtCode()->setMaxLength(50);
    m_edtName = new QLineEdit(this);
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_edtName->setMaxLength(50);
    form()->addRow(text("%1名称"), m_edtName);
    setFixedSize(340, 150);
}

QString TfrmEditCodeName::text(const char *pattern) const
{
    // Example: with the word 颜色, the pattern "%1名称" becomes 颜色名称.
    return QString::fromUtf8(pattern).arg(QString::fromUtf8(m_texts.word));
}

bool TfrmEditCodeName::CheckInput()
{
    // refuse returns false so that each check can end in return refuse(...), leaving focus and
    // selection on the field at fault.
    auto refuse = [](QLineEdit *edit, const QString &message) {
        ShowWarning(message);
        edit->setFocus();
        edit->selectAll();
        return false;
    };
    // A field of spaces counts as empty; the text that is saved later is the untrimmed text.
    if (edtCode()->text().trimmed().isEmpty())
        return refuse(edtCode(), text("%1条码不能为空。"));
    if (m_edtName->text().trimmed().isEmpty())
        return refuse(m_edtName, text("%1名称不能为空。"));
    // Duplicate checks run only when adding; a code changed in edit mode is not checked here.
    if (FOpt() != TOpType::otAdd)
        return true;
    try {
        const QSqlDatabase db = session().db();
        if (CodeNameList::codeExists(db, *m_texts.kind, edtCode()->text()))
            return refuse(edtCode(), text("系统已存在相同的%1条码。"));
        if (CodeNameList::nameExists(db, *m_texts.kind, m_edtName->text()))
            return refuse(m_edtName, text("系统已存在相同的%1名称。"));
    } catch (const DbError &e) {
        // A database failure during the checks refuses the save, just as a duplicate does.
        ShowError(QStringLiteral("保存失败，错误信息：") + e.text());
        return false;
    }
    return true;
}

bool TfrmEditCodeName::SaveNew()
{
    return writeRecord([this] {
        // m_id keeps the id of the inserted row.
        m_id = CodeNameList::insert(session().db(), *m_texts.kind, edtCode()->text(), m_edtName->text());
        return true;
    });
}

bool TfrmEditCodeName::SaveChange()
{
    return writeRecord([this] {
        // Only the code is written, for the row whose id LoadRecord stored; the name is never
        // updated.
        CodeNameList::updateCode(session().db(), *m_texts.kind, m_id, edtCode()->text());
        return true;
    });
}

bool TfrmEditCodeName::LoadRecord(const QString &code)
{
    try {
        // The argument is the numeric id the list passes; text that is not a number converts to 0.
        // A returned id of 0 means no such row.
        const CodeNameList::Entry e = CodeNameList::load(session().db(), *m_texts.kind, code.toInt());
        if (e.id == 0) {
            ShowWarning(text("当前没有%1记录。"));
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

void TfrmEditCodeName::EditRecord(const QString &ACode)
{
    setEditMode();
    // The code may change, the name never.
    edtCode()->setEnabled(true);
    m_edtName->setEnabled(false);
    // When loading fails, the dialog is never shown.
    if (!LoadRecord(ACode))
        return;
    edtCode()->setFocus();
    showModal();
}

TfrmCodeNameList::TfrmCodeNameList(Services &services, const CodeNameTexts &texts, QWidget *parent)
    : TfrmBaseBaseInfoNotLeftManager(services, QString::fromLatin1(texts.moduleKey), parent), m_texts(texts)
{
    setObjectName(QString::fromLatin1(texts.listObject));
    setWindowTitle(QString::fromUtf8(texts.listCaption));
    const QString word = QString::fromUtf8(texts.word);
    // iID has no caption; currentId reads it from the current row.
    QList<ListColumn> columns{
        {QStringLiteral("iID"), QString(), ColumnKind::Integer},
        {QString::fromLatin1(texts.kind->codeColumn), word + QStringLiteral("条码"), ColumnKind::Text, 120},
        {QString::fromLatin1(texts.kind->nameColumn), word + QStringLiteral("名称"), ColumnKind::Text, 160},
    };
    if (texts.extraColumn)
        columns.append({QString::fromLatin1(texts.extraColumn), QString(), ColumnKind::Text});
    setList(CodeNameList::listQuery(*texts.kind), columns);
    // An empty condition loads every row.
    RefreshRecord({});
}

int TfrmCodeNameList::currentId()
{
    const int id = grid()->currentValue(QStringLiteral("iID")).toInt();
    // 0 comes back for an empty grid or a missing value, already warned about, so callers only
    // test id <= 0.
    if (id <= 0)
        ShowWarning(QStringLiteral("当前没有%1记录。").arg(QString::fromUtf8(m_texts.word)));
    return id;
}

void TfrmCodeNameList::AddRecord()
{
    {
        TfrmEditCodeName dlg(services(), m_texts, this);
        dlg.AddRecord();
    }
    // Passing the current condition keeps whatever filter the list had.
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmCodeNameList::EditRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    {
        TfrmEditCodeName dlg(services(), m_texts, this);
        dlg.EditRecord(QString::number(id));
    }
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmCodeNameList::ViewRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    // No reread follows, because viewing changes nothing.
    TfrmEditCodeName dlg(services(), m_texts, this);
    dlg.ViewRecord(QString::number(id));
}

void TfrmCodeNameList::DelRecord()
{
    const int id = currentId();
    if (id <= 0)
        return;
    // Variants, bills and stock keep the name they stored, so no reference check is made.
    if (!AskYesNo(QStringLiteral("是否真的要删除当前选中的%1。").arg(QString::fromUtf8(m_texts.word))))
        return;
    try {
        CodeNameList::remove(session().db(), *m_texts.kind, id);
        ShowTip(QStringLiteral("删除成功。"));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + e.text());
    }
    // The list is read again after a failure too, as well as after a delete.
    RefreshRecord(grid()->model()->query().condition());
}
