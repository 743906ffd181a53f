#pragma once

#include "core/pos/escpos.h"
#include "core/pos/possettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

struct AppState;

// The ESC/POS receipt route of the till: a stored sale laid out for the receipt printer of the
// front-desk settings and sent to it over the link they name (a device file, a network printer
// port, a serial port). Every send has an end: a printer that is off or unreachable gives an
// error after the timeout, never a till that waits for ever.
namespace ReceiptPrinter {

constexpr int DefaultTimeoutMs = 3000;

// The receipt's options from the settings and the program's decimals.
EscPos::Options options(const PosSettings &settings, const AppState &app);
// The bytes of the stored sale `code`, as the till prints them now; empty with `error` when the
// sale cannot be read or the drawer command is not understood.
QByteArray billBytes(const QSqlDatabase &db, const QString &code, const PosSettings &settings,
                     const AppState &app, bool reprint, QString *error);

// A short test receipt for the settings' paper and the program's shop: the company, one sample
// line, the total, the barcode and the cut (no drawer kick), printed at `now`.
EscPos::Receipt sampleReceipt(const AppState &app, const QDateTime &now);
QByteArray sampleBytes(const PosSettings &settings, const AppState &app, const QDateTime &now);

// Writes `bytes` to the printer of the settings. `error` begins "打印机连接失败：".
bool send(const PosSettings &settings, const QByteArray &bytes, QString *error,
          int timeoutMs = DefaultTimeoutMs);
// A network printer: "host:port" (9100 when no port is given).
bool sendTcp(const QString &hostPort, const QByteArray &bytes, int timeoutMs, QString *error);

// Lays out the stored sale `code` and sends it; `error` says what went wrong.
bool printBill(const QSqlDatabase &db, const QString &code, const PosSettings &settings, const AppState &app,
               bool reprint, QString *error, int timeoutMs = DefaultTimeoutMs);

} // namespace ReceiptPrinter
