/*
 * Builds the master-data list window: a grid bound to a query, and a toolbar whose commands call
 * virtual record hooks. The left-tree variant adds a class tree and a search panel, and both of
 * them end in RefreshRecord with a Condition. Descendants call setList from their constructors to
 * give the statement and columns, and supply FillComboBoxField for the search fields.
 * RefreshRecord replaces the query's condition before reloading, so each tree pick or search
 * replaces the previous filter. The field list is filled at each show, and by a search if it is
 * still empty.
 */
#include "tfrmbasebaseinfomanager.h"

#include "core/util/routines.h"
#include "ui/common/busywindow.h"
#include "ui/common/classtree.h"
#include "ui/common/datagrid.h"
#include "ui/forms/base/listcommands.h"
#include "ui/common/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager(Services &services, const QString &moduleKey, QWidget *parent)
    : TfrmBaseManager(services, moduleKey, parent)
{
    auto *g = new DataGrid(this, DataGrid::Tint::List);
    g->setObjectName(QStringLiteral("DBGrid"));
    setGrid(g);
    // Navigation commands capture the grid directly. The others call the virtual hooks, which do
    // nothing here until a descendant overrides them. Refresh reloads with an empty condition,
    // which is the whole list.
    buildCommands(CommandScope::MasterList,
                  {
                      {CommandId::ListAdd, [this] { AddRecord(); }},
                      {CommandId::ListEdit, [this] { EditRecord(); }},
                      {CommandId::ListDelete, [this] { DelRecord(); }},
                      {CommandId::ListView, [this] { ViewRecord(); }},
                      {CommandId::ListRefresh, [this] { RefreshRecord({}); }},
                      {CommandId::ListExport, [this] { ExportToExcel(); }},
                      {CommandId::ListPrint, [this] { PrintRecord(); }},
                      {CommandId::ListFirst, [g] { g->first(); }},
                      {CommandId::ListPrior, [g] { g->prior(); }},
                      {CommandId::ListNext, [g] { g->next(); }},
                      {CommandId::ListLast, [g] { g->last(); }},
                      {CommandId::ListClose, [this] { close(); }},
                  },
                  true);
    // Refresh and Print stay built but hidden, and Print is disabled as well.
    setButtonVisible(CommandId::ListRefresh, false);
    setButtonVisible(CommandId::ListPrint, false);
    button(CommandId::ListPrint)->setEnabled(false);
    // A double click views the record, while viewing is allowed.
    connect(g, &DataGrid::rowActivated, this, [this] { runCommand(CommandId::ListView); });
}

// Binds the model to the session's database and replaces the whole query, so any condition set
// earlier is dropped. The grid then takes the columns.
void TfrmBaseBaseInfoManager::setList(const ListQuery &query, const QList<ListColumn> &columns)
{
    grid()->model()->setDatabase(session().db());
    grid()->model()->query() = query;
    grid()->setColumns(columns);
}

void TfrmBaseBaseInfoManager::RefreshRecord(const Condition &AWhere)
{
    // The busy window lives until the function returns, so it also covers an error message.
    BusyWindow busy;
    grid()->model()->query().setCondition(AWhere);
    // A DbError from the refresh is shown and swallowed, so callers never see it. Other exceptions
    // pass through.
    try {
        grid()->refresh();
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取数据失败：") + e.text());
    }
}

TfrmBaseBaseInfoLeftManager::TfrmBaseBaseInfoLeftManager(Services &services, const QString &moduleKey,
                                                         const QString &classTable,
                                                         QWidget *parent)
    : TfrmBaseBaseInfoManager(services, moduleKey, parent), m_classTable(classTable)
{
    // The tree goes in front of the grid in the splitter. With stretch factor 1 on the grid, extra
    // width goes to the grid, and the tree starts at 180 pixels.
    m_tvClass = new QTreeWidget(splitter());
    m_tvClass->setObjectName(QStringLiteral("tvClass"));
    m_tvClass->setHeaderHidden(true);
    m_tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    splitter()->insertWidget(0, m_tvClass);
    splitter()->setStretchFactor(1, 1);
    splitter()->setSizes({180, 800});
    auto *treeMenu = new QMenu(m_tvClass);
    QAction *reload = treeMenu->addAction(QStringLiteral("刷新类别"));
    // The context menu reloads the tree from the class table on demand. The same load runs at
    // every FormShow.
    connect(reload, &QAction::triggered, this,
            [this] { ClassTree::LoadClassTree(session(), m_classTable, m_tvClass); });
    connect(m_tvClass, &QWidget::customContextMenuRequested, this,
            [this, treeMenu](const QPoint &p) { treeMenu->exec(m_tvClass->viewport()->mapToGlobal(p)); });
    // Moving the current item filters the list. The new item may be null, which classChosen
    // ignores.
    connect(m_tvClass, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { classChosen(item); });

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlSearch"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("查询字段 "), panel));
    m_cbbField = new QComboBox(panel);
    m_cbbField->setObjectName(QStringLiteral("cbbField"));
    m_cbbField->setMinimumWidth(120);
    row->addWidget(m_cbbField);
    row->addWidget(new QLabel(QStringLiteral("查询内容"), panel));
    m_edtKey = new QLineEdit(panel);
    m_edtKey->setObjectName(QStringLiteral("edtKey"));
    m_edtKey->setProperty("enterAction", true);
    row->addWidget(m_edtKey, 1);
    // Checked gives an equality search and unchecked a contains search, as decided in
    // SearchByField.
    m_cbxLike = new QCheckBox(QStringLiteral("精确查询"), panel);
    m_cbxLike->setObjectName(QStringLiteral("cbxLike"));
    row->addWidget(m_cbxLike);
    m_btnSearch = new QPushButton(QStringLiteral("查找(&S)"), panel);
    m_btnSearch->setObjectName(QStringLiteral("btnSearch"));
    row->addWidget(m_btnSearch);
    contentLayout()->insertWidget(0, panel);
    connect(m_btnSearch, &QPushButton::clicked, this, &TfrmBaseBaseInfoLeftManager::btnSearchClick);
    // Both inputs' keys pass through eventFilter and on to searchPanelKey.
    m_edtKey->installEventFilter(this);
    m_cbbField->installEventFilter(this);
}

// Rebuilds the combo box from the descendant's list: the caption is shown and the column is kept
// as item data. Nothing is selected afterwards, so a search first asks for a field.
void TfrmBaseBaseInfoLeftManager::fillFields()
{
    m_cbbField->clear();
    m_fields = FillComboBoxField();
    for (const TFieldObj &f : m_fields)
        m_cbbField->addItem(f.FChName, f.FEnName);
    m_cbbField->setCurrentIndex(-1);
}

void TfrmBaseBaseInfoLeftManager::FormShow()
{
    // The base FormShow runs first. The field list and the tree are then reloaded on every show.
    TfrmBaseBaseInfoManager::FormShow();
    fillFields();
    ClassTree::LoadClassTree(session(), m_classTable, m_tvClass);
}

bool TfrmBaseBaseInfoLeftManager::eventFilter(QObject *watched, QEvent *event)
{
    if (ListCommands::searchPanelKey(watched, event, m_cbbField, m_edtKey, [this] { btnSearchClick(); }))
        return true;
    return TfrmBaseBaseInfoManager::eventFilter(watched, event);
}

// A top-level item lists everything. Any other item filters ClassID on its own id and the id of
// every descendant; for example, picking B with children C and D gives ClassID in (B, C, D).
void TfrmBaseBaseInfoLeftManager::classChosen(QTreeWidgetItem *item)
{
    if (!item)
        return;
    if (!item->parent()) {
        RefreshRecord({});
        return;
    }
    QVariantList ids;
    // The lambda is held in a std::function so it can call itself. It walks depth first, each
    // parent before its children.
    std::function<void(QTreeWidgetItem *)> collect = [&](QTreeWidgetItem *node) {
        ids << ClassTree::classIdOf(node);
        for (int i = 0; i < node->childCount(); ++i)
            collect(node->child(i));
    };
    collect(item);
    RefreshRecord(Condition::in(QStringLiteral("ClassID"), ids));
}

void TfrmBaseBaseInfoLeftManager::btnSearchClick()
{
    const int i = m_cbbField->currentIndex();
    // With no field chosen, the search stops and opens the combo list so the operator can pick
    // one.
    if (i < 0) {
        ShowTip(QStringLiteral("请选择查询字段。"));
        m_cbbField->showPopup();
        return;
    }
    // The value is trimmed; an empty value then makes SearchByField reload the whole list.
    SearchByField(m_cbbField->itemData(i).toString(), m_edtKey->text().trimmed(),
                  m_cbxLike->isChecked());
}

bool TfrmBaseBaseInfoLeftManager::SearchByField(const QString &column, const QString &value,
                                                bool exact)
{
    // An empty value clears the filter instead of searching, and counts as success.
    if (value.isEmpty()) {
        RefreshRecord({});
        return true;
    }
    // A call made before the form was shown fills the field list on demand.
    if (m_fields.isEmpty())
        fillFields();
    // Only columns of the list's own field list are put into the statement.
    QString caption;
    bool known = false;
    // The column must equal an FEnName in the field list, or nothing runs and false is returned.
    // The caption of the match decides the kind of search.
    for (const TFieldObj &f : m_fields) {
        if (f.FEnName == column) {
            caption = f.FChName;
            known = true;
        }
    }
    if (!known)
        return false;
    // A date caption makes a one-day range: "2011-01-05" parses with yyyy-M-d and goes to
    // dateRange with 2011-01-05 as both ends.
    if (caption.contains(QStringLiteral("日期"))) {
        if (!IsDateText(value)) {
            ShowWarning(QStringLiteral("日期非法，请重新输入。格式如：2011-01-01"));
            return false;
        }
        const QDate d = QDate::fromString(value, QStringLiteral("yyyy-M-d"));
        RefreshRecord(Condition::dateRange(session().engine(), column, d, d));
        return true;
    }
    // Otherwise an exact search uses equals, and a partial one uses contains built with the
    // session's engine.
    RefreshRecord(exact ? Condition::equals(column, value)
                        : Condition::contains(session().engine(), column, value));
    return true;
}
