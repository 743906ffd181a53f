/*
 * Provides the report base: a list-tinted DataGrid bound to the Report family, whose view,
 * refresh, export, print and close commands call virtual hooks here. setList points the grid's
 * model at the session's database with a query and its columns, and a refresh rereads that query
 * under a busy window, showing any database error. Activating a row goes through runCommand, so it
 * obeys the view button. The left-panel variant adds a tab with a date range, defaulting to the
 * current month, and a button that calls btnCountClick.
 */
#include "tfrmbasequerymanager.h"

#include "core/lists/period.h"
#include "ui/common/busywindow.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmBaseQueryManager::TfrmBaseQueryManager(Services &services, const QString &moduleKey, QWidget *parent)
    : TfrmBaseManager(services, moduleKey, parent)
{
    auto *g = new DataGrid(this, DataGrid::Tint::List);
    g->setObjectName(QStringLiteral("DBGrid"));
    setGrid(g);
    // false: menu items and shortcuts here need only an enabled button, not a visible one.
    buildCommands(CommandScope::Report,
                  {
                      {CommandId::ListView, [this] { ViewRecord(); }},
                      {CommandId::ListRefresh, [this] { RefreshRecord(); }},
                      {CommandId::ListExport, [this] { ExportToExcel(); }},
                      {CommandId::ListPrint, [this] { PrintRecord(); }},
                      {CommandId::ListClose, [this] { close(); }},
                  },
                  false);
    // Going through runCommand rather than calling ViewRecord keeps a double-click refused while
    // the view button is disabled.
    connect(g, &DataGrid::rowActivated, this, [this] { runCommand(CommandId::ListView); });
}

void TfrmBaseQueryManager::setList(const ListQuery &query, const QList<ListColumn> &columns)
{
    grid()->model()->setDatabase(session().db());
    // The model's query is replaced in place; setting the columns afterwards does not read any
    // rows.
    grid()->model()->query() = query;
    grid()->setColumns(columns);
}

bool TfrmBaseQueryManager::haveRows(const QString &what)
{
    // A model that was never opened counts as empty, so a report not yet read gets the warning
    // too.
    if (grid()->model()->isOpen() && !grid()->isEmpty())
        return true;
    ShowWarning(QStringLiteral("没有数据可%1。").arg(what));
    return false;
}

void TfrmBaseQueryManager::ViewRecord()
{
    // The base bodies only warn on an empty report; the return value is for families that override
    // them.
    haveRows(QStringLiteral("查看"));
}

void TfrmBaseQueryManager::PrintRecord()
{
    haveRows(QStringLiteral("打印"));
}

void TfrmBaseQueryManager::RefreshRecord()
{
    // busy lives until the function returns, so it also spans the error message.
    BusyWindow busy;
    try {
        grid()->refresh();
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取数据失败：") + e.text());
    }
}

TfrmBaseQueryLeftManager::TfrmBaseQueryLeftManager(Services &services, const QString &moduleKey, QWidget *parent)
    : TfrmBaseQueryManager(services, moduleKey, parent)
{
    auto *pages = new QTabWidget(splitter());
    pages->setObjectName(QStringLiteral("pgLeft"));
    auto *page = new QWidget(pages);
    auto *form = new QFormLayout(page);
    // The range starts as the month that contains today.
    const Period month = Periods::currentMonth(QDate::currentDate());
    m_dDate1 = new QDateEdit(month.begin, page);
    m_dDate1->setObjectName(QStringLiteral("dDate1"));
    m_dDate2 = new QDateEdit(month.end, page);
    m_dDate2->setObjectName(QStringLiteral("dDate2"));
    for (QDateEdit *d : {m_dDate1, m_dDate2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    form->addRow(QStringLiteral("开始日期 "), m_dDate1);
    form->addRow(QStringLiteral("结束日期 "), m_dDate2);
    m_btnCount = new QPushButton(QStringLiteral("生成报表"), page);
    m_btnCount->setObjectName(QStringLiteral("btnCount"));
    form->addRow(m_btnCount);
    pages->addTab(page, QStringLiteral("查询信息"));
    splitter()->insertWidget(0, pages);
    // Index 1 is now the grid pane, so extra width goes to the grid rather than the left page;
    // setSizes gives the first 200 to 800 split.
    splitter()->setStretchFactor(1, 1);
    splitter()->setSizes({200, 800});
    connect(m_btnCount, &QPushButton::clicked, this, [this] { btnCountClick(); });
}

QDate TfrmBaseQueryLeftManager::beginDate() const
{
    return m_dDate1->date();
}

QDate TfrmBaseQueryLeftManager::endDate() const
{
    return m_dDate2->date();
}

void TfrmBaseQueryLeftManager::setPeriod(const QDate &begin, const QDate &end)
{
    m_dDate1->setDate(begin);
    m_dDate2->setDate(end);
}
