/*
 * Covers fee items: a list window, a dialog holding one name, and a modal picker. The list window
 * follows the same pattern as the bank list: currentId reads the ID column, and each dialog is
 * scoped so that it closes before the list refreshes with its existing condition. The dialog's
 * only field is the code input, which holds the name. CheckInput rejects empty names and names
 * that belong to another id, and the save methods turn a NameTaken outcome from FeeItems into
 * RuleRefused inside writeRecord. TfrmSelectFee lists all names, and pick returns the chosen one
 * or an empty string.
 */
#include "tfrmzlfeeclass.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/finance/feeitems.h"
#include "ui/common/datagrid.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"
#include "ui/masterdata/masterinput.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmZlFeeClass::TfrmZlFeeClass(Services &services, QWidget *parent)
    : TfrmBaseBaseInfoNotLeftManager(services, QStringLiteral("mmFeeClass"), parent)
{
    setObjectName(QStringLiteral("frmZlFeeClass"));
    setWindowTitle(QStringLiteral("费用项目(名称)管理"));
    // The ID column has an empty title.
    setList(FeeItems::listQuery(),
            {{QStringLiteral("ID"), QString(), ColumnKind::Integer, 60},
             {QStringLiteral("FeeName"), QStringLiteral("费用名称"), ColumnKind::Text, 200},
             {QStringLiteral("OperMan"), QStringLiteral("操作员"), ColumnKind::Text, 90},
             {QStringLiteral("InputDate"), QStringLiteral("录入时间"), ColumnKind::DateTime, 150}});
    setButtonVisible(CommandId::ListRefresh, true);
    RefreshRecord({});
}

// The caller supplies the warning text, so editing and viewing can show different messages.
int TfrmZlFeeClass::currentId(const char *noRow)
{
    const int id = grid()->currentRow() < 0 ? 0 : grid()->currentValue(QStringLiteral("ID")).toInt();
    if (id <= 0)
        ShowWarning(QString::fromUtf8(noRow));
    return id;
}

void TfrmZlFeeClass::AddRecord()
{
    {
        // Scoped so the dialog is destroyed before the refresh.
        TfrmEditFeeClass d(services(), this);
        d.AddRecord();
    }
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmZlFeeClass::EditRecord()
{
    const int id = currentId("当前没有费用项目记录。");
    if (id <= 0)
        return;
    {
        TfrmEditFeeClass d(services(), this);
        d.EditRecord(QString::number(id));
    }
    // Unlike the bank list, the row position is not restored after editing.
    RefreshRecord(grid()->model()->query().condition());
}

void TfrmZlFeeClass::ViewRecord()
{
    const int id = currentId("当前没有费用项目类别记录。");
    if (id <= 0)
        return;
    TfrmEditFeeClass d(services(), this);
    d.ViewRecord(QString::number(id));
}

void TfrmZlFeeClass::DelRecord()
{
    const int id = currentId("当前没有费用项目类别记录。");
    // A missing row warns inside currentId. If the question is declined, the method returns
    // silently.
    if (id <= 0 || !AskYesNo(QStringLiteral("是否真的要删除当前选中的费用项目类别。")))
        return;
    // Bill lines keep a copy of the name, so an item in use may go.
    try {
        FeeItems::remove(session().db(), id);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + e.text());
        // Unlike the bank list, a failed delete returns without refreshing.
        return;
    }
    RefreshRecord(grid()->model()->query().condition());
    ShowInfo(QStringLiteral("删除成功。"));
}

TfrmEditFeeClass::TfrmEditFeeClass(Services &services, QWidget *parent) : TfrmBaseBaseInfoInput(services, parent)
{
    setObjectName(QStringLiteral("frmEditFeeClass"));
    setRightsModule(QStringLiteral("mmFeeClass"));
    setWindowTitle(QStringLiteral("费用项目"));
    setCodeLabel(QStringLiteral("费用名称"));
    MasterInput::limitLength(edtCode(), "ZlFeeClass", "FeeName");
    resize(340, 120);
}

bool TfrmEditFeeClass::CheckInput()
{
    // Checks use the trimmed name, while the save methods pass the text as typed.
    const QString name = edtCode()->text().trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("类别名称不能为空。"));
        edtCode()->setFocus();
        return false;
    }
    try {
        // Names are unique whether added or renamed: lines name their item by it.
        const int other = FeeItems::idNamed(session().db(), name);
        if (other > 0 && other != m_id) {
            ShowWarning(QStringLiteral("系统已存在相同的费用类别名称。"));
            edtCode()->selectAll();
            edtCode()->setFocus();
            return false;
        }
    } catch (const DbError &e) {
        ShowError(e.text());
        return false;
    }
    return true;
}

bool TfrmEditFeeClass::SaveNew()
{
    return writeRecord([this] {
        // The lookup in CheckInput and the add are separate calls, so the add's own outcome is
        // checked as well.
        if (FeeItems::add(session().db(), edtCode()->text(), appState().CurUserName) == FeeItems::Outcome::NameTaken)
            throw RuleRefused(QStringLiteral("系统已存在相同的费用类别名称。"));
        return true;
    });
}

bool TfrmEditFeeClass::SaveChange()
{
    return writeRecord(
        [this] {
            const FeeItems::Outcome o = FeeItems::rename(session().db(), m_id, edtCode()->text(), appState().CurUserName);
            if (o == FeeItems::Outcome::NameTaken)
                throw RuleRefused(QStringLiteral("系统已存在相同的费用类别名称。"));
            // Any outcome other than Done or NameTaken makes the lambda return false.
            return o == FeeItems::Outcome::Done;
        },
        QStringLiteral("当前没有费用项目记录。"));
}

bool TfrmEditFeeClass::LoadRecord(const QString &code)
{
    try {
        const std::optional<QString> name = FeeItems::nameOf(session().db(), code.toInt());
        if (!name) {
            ShowWarning(QStringLiteral("当前没有费用项目记录。"));
            return false;
        }
        // m_id is set only after the name is found, so SaveChange renames the loaded item.
        m_id = code.toInt();
        edtCode()->setText(name->trimmed());
    } catch (const DbError &e) {
        ShowError(e.text());
        return false;
    }
    return true;
}

TfrmSelectFee::TfrmSelectFee(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmSelectFee"));
    setWindowTitle(QStringLiteral("费用项目选择"));
    m_list = new QListWidget(this);
    // The list is named DBGrid, and the DBGrid accessor returns it.
    m_list->setObjectName(QStringLiteral("DBGrid"));
    auto *select = new QPushButton(QStringLiteral("选择(&S)"), this);
    select->setObjectName(QStringLiteral("btnSelect"));
    auto *close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(select);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(select, &QPushButton::clicked, this, &TfrmSelectFee::btnSelectClick);
    connect(close, &QPushButton::clicked, this, &TfrmSelectFee::btnCloseClick);
    // Activating an item, for example by double-clicking it, does the same as the select button.
    connect(m_list, &QListWidget::itemActivated, this, &TfrmSelectFee::btnSelectClick);
    try {
        m_list->addItems(FeeItems::names(session().db()));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("获取费用项目失败。") + e.text());
    }
    // The first name is preselected so that choosing works without a click.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    resize(300, 360);
}

// Centres and runs the dialog, then reads the name. m_name starts empty and is set only by a
// successful select, so any other way of closing returns an empty string.
QString TfrmSelectFee::pick(Services &services, QWidget *parent)
{
    TfrmSelectFee d(services, parent);
    FormHelpers::centre(&d);
    d.exec();
    return d.FstrFeeName();
}

void TfrmSelectFee::btnSelectClick()
{
    // An empty list gets its own message, separate from an invalid name.
    if (m_list->count() == 0) {
        ShowWarning(QStringLiteral("当前没有费用项目，请在基础资料中新增。"));
        return;
    }
    // No current item counts as an empty name.
    const QString name = m_list->currentItem() ? m_list->currentItem()->text().trimmed() : QString();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("费用项目名称非法。"));
        return;
    }
    // Stored before accept so that pick can read it after exec returns.
    m_name = name;
    accept();
}

void TfrmSelectFee::btnCloseClick()
{
    // Cleared so that closing always yields an empty name.
    m_name.clear();
    reject();
}
