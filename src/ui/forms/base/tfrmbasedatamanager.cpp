/*
 * Builds the bill list window: a grid bound to a query, and a toolbar whose commands call virtual
 * record hooks, confirm and cancel included. The left variant adds a page of period lists, a field
 * search and state buttons. Every change on that page updates one stored TSearchObj and then
 * rebuilds the whole condition through SearchRecord, which reload applies to the grid. Descendants
 * give the statement with setList and the search fields with FillComboBoxField, and may override
 * SearchRecord. The first search runs at the first FormShow, with the current month and all
 * states.
 */
#include "tfrmbasedatamanager.h"

#include "core/data/database.h"
#include "ui/common/busywindow.h"
#include "ui/common/datagrid.h"
#include "ui/forms/base/listcommands.h"
#include "ui/common/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmBaseDataManager::TfrmBaseDataManager(Services &services, const QString &moduleKey, QWidget *parent)
    : TfrmBaseManager(services, moduleKey, parent)
{
    auto *g = new DataGrid(this, DataGrid::Tint::Bill);
    g->setObjectName(QStringLiteral("DBGridMain"));
    setGrid(g);
    // Refresh reruns the query's current condition here. The left variant overrides RefreshRecord
    // to rebuild the condition from its stored search.
    buildCommands(CommandScope::BillList,
                  {
                      {CommandId::ListAdd, [this] { AddRecord(); }},
                      {CommandId::ListEdit, [this] { EditRecord(); }},
                      {CommandId::ListDelete, [this] { DelRecord(); }},
                      {CommandId::ListView, [this] { ViewRecord(); }},
                      {CommandId::ListRefresh, [this] { RefreshRecord(); }},
                      {CommandId::ListExport, [this] { ExportToExcel(); }},
                      {CommandId::ListPrint, [this] { PrintRecord(); }},
                      {CommandId::ListConfirm, [this] { ConfirRecord(); }},
                      {CommandId::ListUnconfirm, [this] { CancelRecord(); }},
                      {CommandId::ListClose, [this] { close(); }},
                      {CommandId::ListFirst, [g] { g->first(); }},
                      {CommandId::ListPrior, [g] { g->prior(); }},
                      {CommandId::ListNext, [g] { g->next(); }},
                      {CommandId::ListLast, [g] { g->last(); }},
                  },
                  false);
    connect(g, &DataGrid::rowActivated, this, [this] { runCommand(CommandId::ListView); });
}

// The model is bound to the session's database first. Then the whole query, condition included,
// and the grid's columns are replaced.
void TfrmBaseDataManager::setList(const ListQuery &query, const QList<ListColumn> &columns)
{
    grid()->model()->setDatabase(session().db());
    grid()->model()->query() = query;
    grid()->setColumns(columns);
}

// Sets the condition and refreshes under a busy window. A DbError is shown and not passed on to
// the caller.
void TfrmBaseDataManager::reload(const Condition &condition)
{
    BusyWindow busy;
    grid()->model()->query().setCondition(condition);
    try {
        grid()->refresh();
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取数据失败：") + e.text());
    }
}

void TfrmBaseDataManager::RefreshRecord()
{
    // Reuses the condition already on the query, so the current filter stays.
    reload(grid()->model()->query().condition());
}

TfrmBaseDataLeftManager::TfrmBaseDataLeftManager(Services &services, const QString &moduleKey, QWidget *parent)
    : TfrmBaseDataManager(services, moduleKey, parent)
{
    // The stored search starts on today's month, which matches the list selections made below.
    const QDate today = QDate::currentDate();
    const Period month = Periods::currentMonth(today);
    m_search.FBeginDate = month.begin;
    m_search.FEndDate = month.end;

    auto *pages = new QTabWidget(splitter());
    pages->setObjectName(QStringLiteral("pgLeft"));
    auto *page = new QWidget(pages);
    auto *layout = new QVBoxLayout(page);
    auto *lists = new QHBoxLayout;
    m_lsbYear = new QListWidget(page);
    m_lsbYear->setObjectName(QStringLiteral("lsbYear"));
    m_lsbYear->addItems(Periods::yearItems());
    m_lsbMonth = new QListWidget(page);
    m_lsbMonth->setObjectName(QStringLiteral("lsbMonth"));
    m_lsbMonth->addItems(Periods::monthItems());
    lists->addWidget(m_lsbYear);
    lists->addWidget(m_lsbMonth);
    layout->addLayout(lists, 1);
    // Selects the year entry 今年 and the row of today's month (March gives row 2). Setting the row
    // programmatically emits no itemClicked, so no search runs here.
    m_lsbYear->setCurrentRow(int(Periods::yearItems().indexOf(QStringLiteral("今年"))));
    m_lsbMonth->setCurrentRow(today.month() - 1);

    layout->addWidget(new QLabel(QStringLiteral("查询字段 "), page));
    m_cbbField = new QComboBox(page);
    m_cbbField->setObjectName(QStringLiteral("cbbField"));
    layout->addWidget(m_cbbField);
    layout->addWidget(new QLabel(QStringLiteral("查询内容"), page));
    m_edtKey = new QLineEdit(page);
    m_edtKey->setObjectName(QStringLiteral("edtKey"));
    m_edtKey->setProperty("enterAction", true);
    layout->addWidget(m_edtKey);
    // Checked means an exact search. btnSearchClick stores the inverse of the box as FLike.
    m_cbxLike = new QCheckBox(QStringLiteral("确精查询"), page);
    m_cbxLike->setObjectName(QStringLiteral("cbxLike"));
    layout->addWidget(m_cbxLike);
    m_btnSearch = new QPushButton(QStringLiteral("查询(&S)"), page);
    m_btnSearch->setObjectName(QStringLiteral("btnSearch"));
    layout->addWidget(m_btnSearch);

    auto *options = new QGroupBox(QStringLiteral("选项"), page);
    auto *optLayout = new QVBoxLayout(options);
    m_btnShed = new QRadioButton(QStringLiteral("查看已审核单据"), options);
    m_btnShed->setObjectName(QStringLiteral("btnShed"));
    m_btnNotSh = new QRadioButton(QStringLiteral("查看未审核单据"), options);
    m_btnNotSh->setObjectName(QStringLiteral("btnNotSh"));
    m_btnAll = new QRadioButton(QStringLiteral("查看全部单据"), options);
    m_btnAll->setObjectName(QStringLiteral("btnAll"));
    // All bills is the default, which matches the default bsAll of FBs.
    m_btnAll->setChecked(true);
    for (QRadioButton *r : {m_btnShed, m_btnNotSh, m_btnAll})
        optLayout->addWidget(r);
    layout->addWidget(options);
    pages->addTab(page, QStringLiteral("查询信息"));
    splitter()->insertWidget(0, pages);
    splitter()->setStretchFactor(1, 1);
    splitter()->setSizes({200, 800});

    // Only clicks change the period. Moving through the lists with the keyboard runs no search.
    connect(m_lsbYear, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *i) { chooseYear(i->text()); });
    connect(m_lsbMonth, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *i) { chooseMonth(i->text()); });
    // btnShed gives bsComfir, btnNotSh gives bsCancel and btnAll gives bsAll. SearchRecord turns
    // the first two into an IsSH filter.
    connect(m_btnShed, &QRadioButton::clicked, this, [this] { chooseState(TBillState::bsComfir); });
    connect(m_btnNotSh, &QRadioButton::clicked, this, [this] { chooseState(TBillState::bsCancel); });
    connect(m_btnAll, &QRadioButton::clicked, this, [this] { chooseState(TBillState::bsAll); });
    connect(m_btnSearch, &QPushButton::clicked, this, &TfrmBaseDataLeftManager::btnSearchClick);
    m_edtKey->installEventFilter(this);
    m_cbbField->installEventFilter(this);
}

// Same as the master list: captions are shown, columns are kept as data, and no field is selected.
void TfrmBaseDataLeftManager::fillFields()
{
    m_cbbField->clear();
    m_fields = FillComboBoxField();
    for (const TFieldObj &f : m_fields)
        m_cbbField->addItem(f.FChName, f.FEnName);
    m_cbbField->setCurrentIndex(-1);
}

void TfrmBaseDataLeftManager::FormShow()
{
    TfrmBaseDataManager::FormShow();
    fillFields();
    // Only the first show searches. Later shows refill the combo box but keep the list and the
    // stored search.
    if (!m_started) {
        m_started = true;
        search();
    }
}

bool TfrmBaseDataLeftManager::eventFilter(QObject *watched, QEvent *event)
{
    if (ListCommands::searchPanelKey(watched, event, m_cbbField, m_edtKey, [this] { btnSearchClick(); }))
        return true;
    return TfrmBaseDataManager::eventFilter(watched, event);
}

// Every search goes through the virtual SearchRecord with the stored values, so an override sees
// each change.
void TfrmBaseDataLeftManager::search()
{
    SearchRecord(m_search.FBeginDate, m_search.FEndDate, m_search.FBs, m_search.FLike,
                 m_search.FFieldValue, m_search.FFieldName);
}

// Rebuilds the condition from the stored search instead of reusing the query's.
void TfrmBaseDataLeftManager::RefreshRecord()
{
    search();
}

void TfrmBaseDataLeftManager::chooseYear(const QString &item)
{
    // The year item is resolved against the present period and today's date. Only the dates
    // change; the field and state filters stay.
    const Period p = Periods::fromYearItem(item, {m_search.FBeginDate, m_search.FEndDate},
                                           QDate::currentDate());
    m_search.FBeginDate = p.begin;
    m_search.FEndDate = p.end;
    search();
}

void TfrmBaseDataLeftManager::chooseMonth(const QString &item)
{
    // The month item is resolved against the present period; the field and state filters stay.
    const Period p = Periods::fromMonthItem(item, {m_search.FBeginDate, m_search.FEndDate});
    m_search.FBeginDate = p.begin;
    m_search.FEndDate = p.end;
    search();
}

void TfrmBaseDataLeftManager::chooseState(TBillState state)
{
    // The matching radio is checked too, so a call from code keeps the buttons in step. bsOver and
    // bsNotOver check btnAll.
    m_search.FBs = state;
    (state == TBillState::bsComfir ? m_btnShed
     : state == TBillState::bsCancel ? m_btnNotSh
                                     : m_btnAll)
        ->setChecked(true);
    search();
}

void TfrmBaseDataLeftManager::btnSearchClick()
{
    // A click before the first show fills the field list first. With no field chosen, the combo
    // box opens and nothing is stored.
    if (m_fields.isEmpty())
        fillFields();
    const int i = m_cbbField->currentIndex();
    if (i < 0) {
        ShowTip(QStringLiteral("请选择查询字段。"));
        m_cbbField->showPopup();
        return;
    }
    // The field, the trimmed value and the match kind are stored, so later period or state changes
    // keep this filter. FLike is true when the box is unchecked, which means a contains search.
    m_search.FFieldName = m_cbbField->itemData(i).toString();
    m_search.FFieldValue = m_edtKey->text().trimmed();
    m_search.FLike = !m_cbxLike->isChecked();
    search();
}

void TfrmBaseDataLeftManager::SearchRecord(const QDate &ABeginDate, const QDate &AEndDate,
                                           TBillState ABs, bool ALike, const QString &AFieldValue,
                                           const QString &AFieldName)
{
    const Engine engine = session().engine();
    // The period always filters dDate. The field filter and the state are joined onto it with &&.
    Condition c = Condition::dateRange(engine, QStringLiteral("dDate"), ABeginDate, AEndDate);
    // Only columns of the list's own field list are put into the statement.
    bool known = false;
    // The field is used only if it is in m_fields. A name not in the list, or an empty value, adds
    // no field filter.
    for (const TFieldObj &f : m_fields)
        known = known || f.FEnName == AFieldName;
    if (known && !AFieldValue.isEmpty())
        c = c && (ALike ? Condition::contains(engine, AFieldName, AFieldValue)
                        : Condition::equals(AFieldName, AFieldValue));
    // bsComfir adds IsSH = TRUE and bsCancel adds IsSH = FALSE; the other states add nothing. For
    // example, March, Code containing A and bsComfir give: dDate in March and Code contains A and
    // IsSH = TRUE.
    if (ABs == TBillState::bsComfir)
        c = c && Condition{QStringLiteral("IsSH = TRUE"), {}};
    else if (ABs == TBillState::bsCancel)
        c = c && Condition{QStringLiteral("IsSH = FALSE"), {}};
    reload(c);
}
