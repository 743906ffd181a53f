/*
 * Tracks the till's open shift for the cashier window. m_id is the open shift's id (0 when there
 * is none or shifts are off) and m_shift its record. adoptOpen reads the open shift from the
 * link's current database. ensureOpen adopts one, or asks the cashier to open one (in the journal
 * when offline), before a checkout or cash movement. Closing and the report refuse while offline,
 * closing also while entries are pending, and the closed summary goes to TillDevices for printing.
 */
#include "tillshift.h"

#include "core/app/appstate.h"
#include "core/pos/possettings.h"
#include "core/pos/shiftreport.h"
#include "ui/common/prompter.h"
#include "ui/common/services.h"
#include "ui/pos/shiftdialogs.h"
#include "ui/pos/tilldevices.h"
#include "ui/pos/tilllink.h"
#include "core/pos/tilljournal.h"

#include <QLabel>

TillShift::TillShift(Services &services, const PosSettings &settings, TillDevices &devices, TillLink &link,
                     QWidget *window, QLabel *status, std::function<QString()> cashier,
                     std::function<bool()> saleOnScreen)
    : m_services(services), m_settings(settings), m_devices(devices), m_link(link), m_window(window), m_status(status),
      m_cashier(std::move(cashier)), m_saleOnScreen(std::move(saleOnScreen))
{
}

void TillShift::adoptOpen()
{
    // m_id is reset first, so a read error or no open shift leaves no shift rather than a stale
    // id.
    m_id = 0;
    if (!m_settings.useShifts)
        return;
    try {
        if (const std::optional<PosShifts::Shift> s = PosShifts::openShift(m_link.db(), m_settings.tillCode)) {
            m_shift = *s;
            m_id = s->id;
            // The shift goes into the local copy so sales can go on in it offline.
            m_link.keepShift(m_shift);
        }
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("读取班次失败：") + e.text());
    }
    // The label is updated even after a read error.
    m_status->setText(statusText());
}

bool TillShift::ensureOpen()
{
    if (!m_settings.useShifts) {
        m_id = 0;
        return true;
    }
    // A shift closed elsewhere meanwhile (another window, another workstation) refuses the
    // checkout that goes into it; the till then looks again (refreshAfterRefusal).
    if (m_id != 0)
        return true;
    adoptOpen();
    if (m_id != 0)
        return true;
    TfrmShiftOpen ask(m_settings.tillCode, m_cashier(), m_window);
    if (ask.exec() != QDialog::Accepted)
        return false;
    try {
        // Offline, the shift is opened in the journal and uploaded later. Online, it is opened
        // directly on the server. stored() refreshes the pending count.
        m_shift = m_link.offline() ? TillJournal::openShift(m_link.db(), m_settings.tillCode, m_cashier(), ask.openFloat())
                                   : PosShifts::open(m_link.db(), m_settings.tillCode, m_cashier(), ask.openFloat());
        m_id = m_shift.id;
        m_link.keepShift(m_shift);
        m_link.stored();
        m_status->setText(statusText());
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("开班失败：") + e.text());
        return false;
    }
    // The drawer opens only for a non-zero float and when one is set up, and only after the shift
    // is stored.
    if (!ask.openFloat().isZero() && m_devices.hasDrawer())
        m_devices.openDrawer();
    return true;
}

void TillShift::cashMove()
{
    // Without shifts a movement has nothing to belong to, so nothing is recorded.
    if (!m_settings.useShifts) {
        ShowInfo(QStringLiteral("前台设置里没有启用交班，存取现金不记录。"));
        return;
    }
    if (!ensureOpen())
        return;
    TfrmCashMove move(m_window);
    if (move.exec() != QDialog::Accepted)
        return;
    try {
        // The movement is recorded under the logged-in user's name, not m_cashier().
        PosShifts::addMove(m_link.db(), m_id, move.amount(), move.reason(), m_services.session().state().CurUserName);
        m_link.stored();
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("存取现金没有记录：") + e.text());
        return;
    }
    // The drawer opens only after the movement is stored.
    if (m_devices.hasDrawer())
        m_devices.openDrawer();
}

void TillShift::close()
{
    if (m_link.refusedOffline(QStringLiteral("交班")))
        return;
    // Entries still waiting must reach the server first; shifts closed on the server never take
    // offline sales.
    if (const int waiting = m_link.pending(); waiting > 0) {
        ShowWarning(QStringLiteral("还有%1笔离线单据没有上传到服务器，上传完后才能交班。").arg(waiting));
        return;
    }
    if (m_saleOnScreen()) {
        ShowWarning(QStringLiteral("还有商品在销售，请先结帐或挂单，再交班。"));
        return;
    }
    // Reading again means a shift closed elsewhere is reported as none, not closed twice.
    adoptOpen();
    if (m_id == 0) {
        ShowInfo(m_settings.useShifts ? QStringLiteral("本收银机（%1）没有未交班的班次。").arg(m_settings.tillCode)
                                      : QStringLiteral("前台设置里没有启用交班。"));
        return;
    }
    const int decimals = formatDecimals(m_services.session().state().MoneyFormat);
    PosShifts::Summary closed;
    try {
        // The summary is read inside the try, so a read failure ends the close too. Cancelling
        // leaves the shift open.
        TfrmShiftClose count(PosShifts::summary(m_link.db(), m_id), decimals, m_window);
        if (count.exec() != QDialog::Accepted)
            return;
        closed = PosShifts::close(m_link.db(), m_id, count.counted(), m_cashier(), count.note());
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("交班失败：") + e.text());
        return;
    }
    // The copy learns the shift is closed, and m_id is cleared before printing.
    m_link.shiftClosed(m_id);
    m_id = 0;
    m_status->setText(statusText());
    // For example, expected 1000.00 and counted 998.50 gives a difference of -1.50, shown with the
    // money decimals.
    const Money diff = closed.countedTotal() - closed.expectedTotal();
    // The print result is ignored; printShiftReport has already warned on failure.
    m_devices.printShiftReport(closed);
    ShowInfo(QStringLiteral("班次%1已交班。\n应有合计 %2，实点合计 %3，差额 %4。")
                 .arg(closed.shift.id)
                 .arg(closed.expectedTotal().toString(decimals), closed.countedTotal().toString(decimals),
                      diff.toString(decimals)));
}

void TillShift::showReport()
{
    if (m_link.refusedOffline(QStringLiteral("班次报表")))
        return;
    adoptOpen();
    if (m_id == 0) {
        ShowInfo(QStringLiteral("本收银机（%1）没有未交班的班次。交班后的报表在【前台交班记录】里。").arg(m_settings.tillCode));
        return;
    }
    showShiftReport(m_services, m_window, m_settings, m_id);
}

QString TillShift::statusText() const
{
    if (!m_settings.useShifts)
        return {};
    if (m_id == 0)
        return QStringLiteral("未开班");
    return QStringLiteral("班次 %1 · %2 · %3开班")
        .arg(m_shift.id)
        .arg(m_shift.cashier, m_shift.openedAt.toString(QStringLiteral("MM-dd HH:mm")));
}

void TillShift::showShiftReport(Services &services, QWidget *parent, const PosSettings &settings, int shiftId)
{
    PosShifts::Summary s;
    try {
        // This static version reads the session's server directly rather than a link, so it takes
        // any shift id. The layout is 48 columns wide.
        s = PosShifts::summary(services.session().db(), shiftId);
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("读取班次失败：") + e.text());
        return;
    }
    const int decimals = formatDecimals(services.session().state().MoneyFormat);
    TfrmShiftReport view(ShiftReport::text(ShiftReport::layout(s, services.session().state().CompanyName, 48, decimals)),
                         parent);
    // This temporary TillDevices never opens a customer display. The lambda captures by reference,
    // which holds because view.exec() blocks while `devices` and `s` live.
    TillDevices devices(services, settings, parent);
    QObject::connect(&view, &TfrmShiftReport::printWanted, &view, [&] { devices.printShiftReport(s); });
    view.exec();
}
