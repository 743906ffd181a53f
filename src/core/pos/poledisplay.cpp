/*
 * Builds the byte commands for the 8-digit pole display and reads them back. init clears the
 * display. show selects a lamp, then sends the amount as Latin-1 text ended by a carriage return.
 * decode walks such bytes and turns them into readable tokens.
 */
#include "poledisplay.h"

namespace PoleDisplay {
namespace {

constexpr char ESC = 0x1B;
// The display's digit count. Only digit characters are counted, so a minus sign or a decimal point
// does not use up a digit.
constexpr int Digits = 8;

QByteArray bytes(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), qsizetype(list.size()));
}

const char *lampName(int n)
{
    switch (n) {
    case 0:
        return "全灭";
    case 1:
        return "单价";
    case 2:
        return "总计";
    case 3:
        return "收款";
    case 4:
        return "找零";
    default:
        return "?";
    }
}

} // namespace

QByteArray init()
{
    return bytes({ESC, '@'});
}

QByteArray show(Lamp lamp, const Money &amount, int decimals)
{
    QString text = amount.toString(decimals);
    // Drops one decimal at a time until the digits fit. 1234567.89 has 9 digits at 2 places, so it
    // is sent as 1234567.9. After the 0-place text is built, the loop ends without counting again.
    for (int d = decimals - 1; d >= 0; --d) {
        int digits = 0;
        for (const QChar c : text)
            digits += c.isDigit() ? 1 : 0;
        if (digits <= Digits)
            break;
        text = amount.toString(d);
    }
    // The lamp is sent as its ASCII digit, '0' to '4'.
    QByteArray b = bytes({ESC, 's', char('0' + int(lamp))});
    b += bytes({ESC, 'Q', 'A'});
    b += text.toLatin1();
    b += '\r';
    return b;
}

QStringList decode(const QByteArray &bytes)
{
    QStringList out;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes.at(i);
        if (c == ESC && i + 1 < bytes.size() && bytes.at(i + 1) == '@') {
            out << QStringLiteral("<init>");
            i += 2;
        } else if (c == ESC && i + 2 < bytes.size() && bytes.at(i + 1) == 's') {
            // The lamp byte is turned back into a number; any value outside 0 to 4 is shown as
            // "?".
            out << QStringLiteral("<lamp %1>").arg(QString::fromUtf8(lampName(bytes.at(i + 2) - '0')));
            i += 3;
        } else if (c == ESC && i + 2 < bytes.size() && bytes.at(i + 1) == 'Q'
                   && (bytes.at(i + 2) == 'A' || bytes.at(i + 2) == 'B')) {
            // The number runs to the next carriage return, or to the end of the bytes when none
            // follows; i then moves past that return.
            qsizetype end = bytes.indexOf('\r', i + 3);
            if (end < 0)
                end = bytes.size();
            out << QStringLiteral("<show %1>").arg(QString::fromLatin1(bytes.mid(i + 3, end - i - 3)));
            i = end + 1;
        } else {
            // Any other byte, such as a lone ESC or a command cut short at the end, is shown as
            // two hex digits.
            out << QStringLiteral("<%1>").arg(int(static_cast<unsigned char>(c)), 2, 16, QLatin1Char('0'));
            ++i;
        }
    }
    return out;
}

} // namespace PoleDisplay
