/*
 * Lists the table groups that can be emptied, lets the operator tick them, and empties the ticked
 * ones. Each row keeps its group key in Qt::UserRole, and checkedKeys collects the keys of the
 * ticked rows. btnYesClick then takes them through confirmation, Initialisation::refusal, a backup
 * and Initialisation::run, stopping at the first step that declines. setStatus writes the outcome
 * into the third column, either for every row or only for the ticked ones.
 */
#include "tfrminitsys.h"

#include "core/data/database.h"
#include "core/data/initialisation.h"
#include "ui/app/maintenancecommands.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmInitSys::TfrmInitSys(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmInitSys"));
    setWindowTitle(QStringLiteral("系统初始化\\清除所有系统数据"));
    auto *layout = new QVBoxLayout(this);
    m_lstView = new QTreeWidget(this);
    m_lstView->setObjectName(QStringLiteral("lstView"));
    m_lstView->setRootIsDecorated(false);
    m_lstView->setHeaderLabels({QStringLiteral("表名"), QStringLiteral("表名描述"), QStringLiteral("状态")});
    for (const Initialisation::Group &g : Initialisation::groups()) {
        // The bill group names some thirty tables: the list says so, the tip names them.
        const QString tables = g.tables.size() > 2
                                   ? QStringLiteral("全部单据表（%1 个）").arg(g.tables.size())
                                   : g.tables.join(QStringLiteral(", "));
        // The status column starts empty. For example, a group of 30 tables shows only the count
        // 30, while a group of one or two tables lists their names; the tooltip always holds the
        // full list.
        auto *item = new QTreeWidgetItem({tables, g.description, {}});
        // checkedKeys passes this key to Initialisation, not the displayed text.
        item->setData(0, Qt::UserRole, g.key);
        item->setToolTip(0, g.tables.join(QStringLiteral(", ")));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        m_lstView->addTopLevelItem(item);
    }
    m_lstView->header()->resizeSection(0, 170);
    m_lstView->header()->resizeSection(1, 390);
    layout->addWidget(m_lstView, 1);
    auto *note = new QLabel(QStringLiteral("提示：开始清除前系统会先备份当前账套；单据与库存、期初账款、"
                                           "银行余额一并清除；仍被引用的资料不能单独清除。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *row = new QHBoxLayout;
    // Each radio button sets every row once when clicked; ticking rows by hand afterwards does not
    // change which radio button looks selected.
    auto *all = new QRadioButton(QStringLiteral("全选"), this);
    all->setObjectName(QStringLiteral("RadioButton1"));
    auto *none = new QRadioButton(QStringLiteral("全不选"), this);
    none->setObjectName(QStringLiteral("RadioButton2"));
    row->addWidget(all);
    row->addWidget(none);
    row->addStretch();
    auto *btnYes = new QPushButton(QStringLiteral("开始清除(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    auto *btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {btnYes, btnClose}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout->addLayout(row);
    // Shared by both radio buttons; each connection captures a copy of the lambda, which in turn
    // captures this.
    auto checkEvery = [this](Qt::CheckState state) {
        for (int i = 0; i < m_lstView->topLevelItemCount(); ++i)
            m_lstView->topLevelItem(i)->setCheckState(0, state);
    };
    connect(all, &QRadioButton::clicked, this, [checkEvery] { checkEvery(Qt::Checked); });
    connect(none, &QRadioButton::clicked, this, [checkEvery] { checkEvery(Qt::Unchecked); });
    connect(btnYes, &QPushButton::clicked, this, &TfrmInitSys::btnYesClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    FormHelpers::setupWindow(this);
    resize(640, 520);
    FormHelpers::centre(this);
}

QStringList TfrmInitSys::checkedKeys() const
{
    QStringList keys;
    for (int i = 0; i < m_lstView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_lstView->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            keys << item->data(0, Qt::UserRole).toString();
    }
    return keys;
}

void TfrmInitSys::setStatus(const QString &text, bool checkedOnly)
{
    for (int i = 0; i < m_lstView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_lstView->topLevelItem(i);
        item->setText(2, !checkedOnly || item->checkState(0) == Qt::Checked ? text : QString());
    }
}

void TfrmInitSys::btnYesClick()
{
    // Confirmation comes before the selection check, so the question is asked even when nothing is
    // ticked.
    if (!AskYesNo(QStringLiteral("是否真的要执行系统初始化\\清除所有系统数据操作，系统初始化后，"
                                 "数据将不能再恢复，继续吗？")))
        return;
    const QStringList keys = checkedKeys();
    if (keys.isEmpty()) {
        ShowWarning(QStringLiteral("至少要选中列表中的一个项目。"));
        return;
    }
    // Clears every status left by a previous run before anything new is tried.
    setStatus({}, false);
    QString refusal;
    try {
        // A non-empty refusal, such as for data that is still referenced, stops the run before any
        // backup is made.
        refusal = Initialisation::refusal(session().db(), keys);
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    // An empty result from the backup abandons the clearing, so no data is removed without a
    // backup.
    if (MaintenanceCommands::backupBeforeChange(session()).isEmpty())
        return;
    // The wait cursor is restored on both paths, and in the catch before the error box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        refusal = Initialisation::run(session().db(), keys);
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        // On a DbError every ticked row is marked failed, matching the message that nothing was
        // cleared.
        setStatus(QStringLiteral("已失败"), true);
        ShowError(QStringLiteral("系统初始化失败，没有清除任何数据。\n") + e.text());
        return;
    }
    QApplication::restoreOverrideCursor();
    // run can also refuse without throwing; the rows then keep their empty status.
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    // Only the ticked rows are marked cleared; the others stay blank.
    setStatus(QStringLiteral("已清除"), true);
}
