#pragma once

#include "core/pos/shifts.h"

#include <QString>

#include <functional>

class QLabel;
class QWidget;
class Services;
class TillDevices;
class TillLink;
struct PosSettings;

// The till's shift: which shift its sales go into, opening one when there is none (the float),
// cash in and out, the close with its count and printed report, and the running report; the
// till's status bar shows which shift it is in. With shifts switched off in the front-desk
// settings a till sells without one (shift id 0).
class TillShift
{
public:
    // `cashier`: who opens and closes; `saleOnScreen`: a sale not yet paid keeps the shift open.
    // Offline (`link`), the shift is the till copy's: opened there, cash moved there; it closes
    // only on the server, once everything sold offline has landed.
    TillShift(Services &services, const PosSettings &settings, TillDevices &devices, TillLink &link, QWidget *window,
              QLabel *status, std::function<QString()> cashier, std::function<bool()> saleOnScreen);

    // The shift sales now go into; 0 when shifts are off or none is open.
    int id() const { return m_id; }
    // True when sales may go on: shifts are off, or this till's shift is open (found, or opened
    // now after asking for the float). False when the cashier declined or it failed (said).
    bool ensureOpen();
    // The till's open shift, if any, taken up without asking (when the till opens, and after a
    // checkout was refused: its shift may have been closed elsewhere).
    void adoptOpen();
    void cashMove();     // 存取现金
    void close();        // 交班
    void showReport();   // 班次报表: the open shift's report so far
    // "班次 12 · 张三 · 08:00开班", "未开班", or empty when shifts are off.
    QString statusText() const;

    // A shift's report in its window, printable (F8) by the till's route.
    static void showShiftReport(Services &services, QWidget *parent, const PosSettings &settings, int shiftId);

private:
    Services &m_services;
    const PosSettings &m_settings;
    TillDevices &m_devices;
    TillLink &m_link;
    QWidget *m_window;
    QLabel *m_status;
    std::function<QString()> m_cashier;
    std::function<bool()> m_saleOnScreen;
    int m_id = 0;
    PosShifts::Shift m_shift;
};
