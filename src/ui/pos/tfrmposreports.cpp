/*
 * Front-desk report windows built on one base class. Each subclass supplies report(), the query
 * and columns for the current date range. The base RefreshRecord installs them in the grid,
 * refreshes it, and shows database errors with the subclass's prefix. Each constructor adds its
 * own left-panel controls and then calls start, which sets the current month and runs the first
 * refresh, so those controls must exist before start is called. Printing uses the optional print
 * kind; the shifts list has none and overrides viewing and printing to act on the chosen shift.
 */
#include "tfrmposreports.h"

#include "core/data/database.h"
#include "core/lists/period.h"
#include "ui/common/busywindow.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"
#include "core/app/appstate.h"
#include "core/pos/possettings.h"
#include "ui/pos/tilldevices.h"
#include "ui/pos/tillshift.h"
#include "ui/printing/tfrmreport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

TfrmPosReport::TfrmPosReport(Services &services, const QString &moduleKey,
                             const QString &className, const QString &caption,
                             std::optional<TBillType> printKind, const QString &errorPrefix,
                             QWidget *parent)
    : TfrmBaseQueryLeftManager(services, moduleKey, parent), m_printKind(printKind),
      m_errorPrefix(errorPrefix)
{
    // The object name is the class name passed in. The list-view button is hidden here; the shifts
    // report turns it back on.
    setObjectName(className);
    setWindowTitle(caption);
    if (QToolButton *b = button(CommandId::ListRefresh))
        b->setText(QStringLiteral("    刷新    "));
    setButtonVisible(CommandId::ListView, false);
}

void TfrmPosReport::addLeftRow(QWidget *w)
{
    // This expects the base form's pgLeft tab widget with a QFormLayout on its first page; on any
    // other layout the widget is not added.
    auto *pages = findChild<QTabWidget *>(QStringLiteral("pgLeft"));
    if (auto *form = qobject_cast<QFormLayout *>(pages->widget(0)->layout()))
        form->addRow(w);
}

void TfrmPosReport::start()
{
    // The range is the period Periods::currentMonth returns for today, and the grid fills at once.
    const Period month = Periods::currentMonth(QDate::currentDate());
    setPeriod(month.begin, month.end);
    RefreshRecord();
}

void TfrmPosReport::RefreshRecord()
{
    BusyWindow busy;
    // report() and setList run outside the try, so only a DbError thrown by the grid refresh gets
    // the error prefix here.
    const PosReports::Report r = report();
    setList(r.query, r.columns);
    try {
        grid()->refresh();
    } catch (const DbError &e) {
        ShowError(m_errorPrefix + e.text());
    }
}

void TfrmPosReport::PrintRecord()
{
    // A report without a print kind prints nothing here, and nothing happens when haveRows for
    // "打印" is false.
    if (!m_printKind || !haveRows(QStringLiteral("打印")))
        return;
    TfrmReport report(services(), this);
    try {
        report.ShowReport(*m_printKind, grid());
    } catch (const DbError &e) {
        ShowError(m_errorPrefix + e.text());
    }
}

TfrmPosSXCHDetail::TfrmPosSXCHDetail(Services &services, QWidget *parent)
    : TfrmPosReport(services, QStringLiteral("mmPosDetail"), QStringLiteral("frmPosSXCHDetail"), QStringLiteral("前台销售明细报表"),
                    TBillType::btPosDetail, QStringLiteral("生成销售出货明细报表出错："), parent)
{
    rbPaid = new QRadioButton(QStringLiteral("统计已结帐单据"), this);
    rbHeld = new QRadioButton(QStringLiteral("统计未结帐单据"), this);
    rbAll = new QRadioButton(QStringLiteral("统计全部单据"), this);
    // The paid state is the default. Each button refreshes on click, so switching state reruns the
    // query at once.
    rbPaid->setChecked(true);
    for (QRadioButton *b : {rbPaid, rbHeld, rbAll}) {
        addLeftRow(b);
        connect(b, &QRadioButton::clicked, this, [this] { RefreshRecord(); });
    }
    start();
}

PosReports::Report TfrmPosSXCHDetail::report() const
{
    // Held wins over all, and any other state counts as paid.
    const PosReports::State s = rbHeld->isChecked() ? PosReports::State::Held
                                : rbAll->isChecked() ? PosReports::State::All
                                                     : PosReports::State::Paid;
    return PosReports::detail(session().engine(), beginDate(), endDate(), s);
}

TfrmPosDay::TfrmPosDay(Services &services, QWidget *parent)
    : TfrmPosReport(services, QStringLiteral("mmPosDay"), QStringLiteral("frmPosDay"), QStringLiteral("前台销售日报表"), TBillType::btPosDay,
                    QStringLiteral("生成日销售报表错误："), parent)
{
    start();
}

namespace {

// The payment methods the takings reports give a column each, and the method old sales count
// as; none when they cannot be read (the report's own statement then says what is wrong).
struct ReportedMethods
{
    QList<PayMethods::Method> methods;
    int cashId = 0;
};

// Both reads must succeed. Any DbError gives an empty method list and cashId 0, and the report is
// still built.
ReportedMethods reportedMethods(const QSqlDatabase &db)
{
    try {
        return {PayMethods::reported(db), PayMethods::cash(db).id};
    } catch (const DbError &) {
        return {};
    }
}

// The drawer's method alone, for the shifts' cash columns; 0 when it cannot be read.
int cashMethodId(const QSqlDatabase &db)
{
    try {
        return PayMethods::cash(db).id;
    } catch (const DbError &) {
        return 0;
    }
}

} // namespace

PosReports::Report TfrmPosDay::report() const
{
    // The methods are read again on every refresh, so changes made in the payment-method dialog
    // show up on the next refresh.
    const ReportedMethods m = reportedMethods(session().db());
    return PosReports::daily(session().engine(), beginDate(), endDate(), m.methods, m.cashId);
}

TfrmPosMonth::TfrmPosMonth(Services &services, QWidget *parent)
    : TfrmPosReport(services, QStringLiteral("mmPosMonth"), QStringLiteral("frmPosMonth"), QStringLiteral("前台销售月报表"), TBillType::btPosMonth,
                    QStringLiteral("生成月销售报表错误,请重试："), parent)
{
    cbbMonth = new QComboBox(this);
    cbbMonth->setObjectName(QStringLiteral("cbbMonth"));
    cbbMonth->addItems(PosReports::presetNames());
    addLeftRow(cbbMonth);
    // The choice only sets the range; "生成报表" runs the report.
    connect(cbbMonth, &QComboBox::activated, this, [this] {
        const PosReports::Range r =
            PosReports::preset(cbbMonth->currentText(), QDate::currentDate(), {beginDate(), endDate()});
        setPeriod(r.from, r.to);
    });
    start();
}

PosReports::Report TfrmPosMonth::report() const
{
    const ReportedMethods m = reportedMethods(session().db());
    return PosReports::monthly(session().engine(), beginDate(), endDate(), m.methods, m.cashId);
}

TfrmPosShifts::TfrmPosShifts(Services &services, QWidget *parent)
    : TfrmPosReport(services, QStringLiteral("mmPosShifts"), QStringLiteral("frmPosShifts"), QStringLiteral("前台交班记录"),
                    // 打印 prints the chosen shift's report, not the list.
                    std::nullopt, QStringLiteral("读取交班记录出错："), parent)
{
    // The list-view button is shown again so 查看 can open the chosen shift's report.
    setButtonVisible(CommandId::ListView, true);
    start();
}

PosReports::Report TfrmPosShifts::report() const
{
    return PosReports::shifts(session().engine(), beginDate(), endDate(), cashMethodId(session().db()));
}

int TfrmPosShifts::currentShift()
{
    // 0 means no shift for both callers. A ShiftID that toInt cannot read also yields 0, which the
    // callers then ignore.
    if (grid()->isEmpty() || grid()->currentRow() < 0) {
        ShowWarning(QStringLiteral("请先选择一个班次。"));
        return 0;
    }
    return grid()->currentValue(QStringLiteral("ShiftID")).toInt();
}

void TfrmPosShifts::ViewRecord()
{
    // Settings are loaded from the application path on each view, so saved changes apply without
    // reopening this window.
    if (const int id = currentShift())
        TillShift::showShiftReport(services(), this, PosSettings::load(session().state().AppPath), id);
}

void TfrmPosShifts::PrintRecord()
{
    const int id = currentShift();
    if (!id)
        return;
    const PosSettings settings = PosSettings::load(session().state().AppPath);
    // A TillDevices object built for this print only, from freshly loaded settings. Only a DbError
    // from reading the summary or printing it is reported.
    TillDevices devices(services(), settings, this);
    try {
        devices.printShiftReport(PosShifts::summary(session().db(), id));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("读取班次失败：") + e.text());
    }
}
