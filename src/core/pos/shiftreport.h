#pragma once

#include "core/pos/escpos.h"
#include "core/pos/shifts.h"

// The shift report (交班报表) as the receipt printer prints it and the report window shows it:
// the shift, its float and cash movements, per payment method what was taken, handed back
// and paid out, expected against counted, and the differences.
namespace ShiftReport {

QList<EscPos::Line> layout(const PosShifts::Summary &s, const QString &shopName, int width, int decimals = 2);
// The same lines as plain text, one per line.
QStringList text(const QList<EscPos::Line> &lines);

} // namespace ShiftReport
