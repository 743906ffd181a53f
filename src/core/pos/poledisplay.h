#pragma once

#include "core/util/money.h"

#include <QByteArray>
#include <QStringList>

// The customer display (客显): a pole display on a serial port with the common command set of
// the shops' 8-digit LED displays: ESC @ clears it, ESC s n lights one of its lamps
// (单价 / 总计 / 收款 / 找零) and ESC Q A shows a number up to the carriage return.
namespace PoleDisplay {

enum class Lamp
{
    Off = 0,
    Price = 1,    // 单价
    Total = 2,    // 总计
    Received = 3, // 收款
    Change = 4    // 找零
};

QByteArray init();
// Lights `lamp` and shows `amount` with `decimals` places. A display has 8 digits: an amount
// that needs more loses its decimals first (123456.78 as 123457 only past 8 digits).
QByteArray show(Lamp lamp, const Money &amount, int decimals = 2);
// The bytes read back: "<init>", "<lamp 单价>", "<show 12.50>", unknown bytes as "<xx>".
QStringList decode(const QByteArray &bytes);

} // namespace PoleDisplay
