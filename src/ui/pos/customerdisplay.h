#pragma once

#include "core/pos/poledisplay.h"
#include "core/pos/possettings.h"

#include <QString>

// The till's customer display (客显) on the serial port of the settings: the price of each line
// scanned, the total when the payment is asked for, the change after checkout. Each showing is
// one short write; a display that fails is left alone for the rest of the till's session (the
// cashier is told once), so a missing display never slows the scans.
class CustomerDisplay
{
public:
    explicit CustomerDisplay(const PosSettings &settings, int moneyDecimals = 2, int timeoutMs = 500);

    bool enabled() const { return !m_port.isEmpty() && !m_failed; }
    // Lights the lamp (单价 / 总计 / 收款 / 找零) and shows the amount; false when nothing was shown.
    bool show(PoleDisplay::Lamp lamp, const Money &amount);
    // Why the display stopped; empty while it works (or when there is none).
    QString error() const { return m_error; }

private:
    QString m_port, m_baud;
    int m_decimals, m_timeoutMs;
    bool m_started = false, m_failed = false;
    QString m_error;
};
