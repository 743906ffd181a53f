#pragma once

#include <QByteArray>
#include <QString>

// The cash drawer's command and port, as the settings give them.
namespace Drawer {

// Evaluates a command text such as "Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)" into the bytes a
// drawer understands (1B 70 00 3C FF): terms joined by "+", each Chr(n) with 0 <= n <= 255
// (any case) or a quoted text of Latin-1 characters ('...' or "..."). False, with `error` set,
// for anything else; nothing is sent then.
bool evaluate(const QString &text, QByteArray *bytes, QString *error = nullptr);

enum class PortKind
{
    Invalid,
    Serial,  // COM1 .. COM256
    Parallel // LPT1 .. LPT4, or a device path the operator chose
};

struct Port
{
    PortKind kind = PortKind::Invalid;
    int number = 0;     // COMn: n; LPTn: n
    QString systemName; // what is opened: "ttyS2" / "COM3" for a serial port, "/dev/lp0" or the path
};

// Checks a port name: "COM1".."COM256", "LPT1".."LPT4" (the character devices /dev/lp0..3),
// or an absolute path under /dev/. Anything else is Invalid.
Port parsePort(const QString &name);

} // namespace Drawer
