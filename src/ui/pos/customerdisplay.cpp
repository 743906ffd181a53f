/*
 * Sends each amount to the display as one serial write, adding the init sequence in front until a
 * write has succeeded.
 */
#include "customerdisplay.h"

#include "ui/pos/drawerport.h"

CustomerDisplay::CustomerDisplay(const PosSettings &settings, int moneyDecimals, int timeoutMs)
    : m_port(settings.displayPort.trimmed()), m_baud(settings.displayBaud), m_decimals(moneyDecimals),
      m_timeoutMs(timeoutMs)
{
}

bool CustomerDisplay::show(PoleDisplay::Lamp lamp, const Money &amount)
{
    if (!enabled())
        return false;
    QByteArray bytes;
    if (!m_started)
        bytes += PoleDisplay::init();
    bytes += PoleDisplay::show(lamp, amount, m_decimals);
    QString why;
    if (!DrawerPort::writeSerial(m_port, m_baud, bytes, m_timeoutMs, &why)) {
        m_failed = true;
        // Setting m_failed makes enabled() false, so each later show returns at once, and m_error
        // keeps the reason for the cashier.
        m_error = QStringLiteral("客显连接失败：%1（本次收银不再显示）").arg(why);
        return false;
    }
    m_started = true;
    return true;
}
