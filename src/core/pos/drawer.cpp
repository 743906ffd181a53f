/*
 * Turns the drawer settings into something usable. evaluate parses a command text into raw bytes,
 * and parsePort maps a port name to the device name the system opens. Both reject input they do
 * not recognise: evaluate returns false with a message, and parsePort leaves the Port Invalid.
 */
#include "drawer.h"

#include <QRegularExpression>

namespace Drawer {

bool evaluate(const QString &text, QByteArray *bytes, QString *error)
{
    static const QRegularExpression chr(QStringLiteral(R"(^\s*chr\s*\(\s*(\d{1,3})\s*\)\s*$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quoted(QStringLiteral(R"(^\s*(['"])(.*)\1\s*$)"));
    QByteArray out;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("钱箱指令为空。"));
    // Split on "+" outside quotes.
    QStringList terms;
    QString current;
    QChar quote;
    // A + inside '...' or "..." stays part of the term, and the quote marks are kept so the quoted
    // pattern can match the term later. For example, Chr(27)+'a+b' gives the two terms Chr(27) and
    // 'a+b'.
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char('+')) {
            terms << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // An unclosed quote fails before any term is read.
    if (!quote.isNull())
        return fail(QStringLiteral("钱箱指令的引号不成对。"));
    terms << current;
    // Bytes build up in out and reach the caller only after every term has passed, so a failure
    // leaves *bytes as it was.
    for (const QString &term : terms) {
        if (const auto m = chr.match(term); m.hasMatch()) {
            // The pattern allows up to three digits, so values from 256 to 999 reach the range
            // check below.
            const int n = m.captured(1).toInt();
            if (n > 255)
                return fail(QStringLiteral("钱箱指令中的 Chr(%1) 超出 0 到 255。").arg(n));
            out.append(char(n));
        } else if (const auto q = quoted.match(term); q.hasMatch()) {
            // Each character inside the quotes becomes one byte holding its code, so only code
            // points up to 255 can be sent.
            const QString s = q.captured(2);
            for (const QChar c : s) {
                if (c.unicode() > 255)
                    return fail(QStringLiteral("钱箱指令中有不能发送的字符：%1").arg(c));
                out.append(char(c.unicode()));
            }
        } else {
            return fail(QStringLiteral("钱箱指令看不懂：%1").arg(term.trimmed()));
        }
    }
    *bytes = out;
    return true;
}

Port parsePort(const QString &rawName)
{
    static const QRegularExpression com(QStringLiteral(R"(^COM([1-9]\d{0,2})$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lpt(QStringLiteral(R"(^LPT([1-4])$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QString name = rawName.trimmed();
    Port p;
    if (const auto m = com.match(name); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        // The pattern accepts COM1 to COM999; above 256 the Port stays Invalid.
        if (n > 256)
            return p;
        p.kind = PortKind::Serial;
        p.number = n;
#ifdef Q_OS_WIN
        p.systemName = QStringLiteral("COM%1").arg(n);
#else
        // Outside Windows, serial devices count from 0, so COM3 opens ttyS2.
        p.systemName = QStringLiteral("ttyS%1").arg(n - 1);
#endif
        return p;
    }
    if (const auto m = lpt.match(name); m.hasMatch()) {
        p.kind = PortKind::Parallel;
        p.number = m.captured(1).toInt();
#ifdef Q_OS_WIN
        p.systemName = QStringLiteral("LPT%1").arg(p.number);
#else
        // Likewise, LPT1 becomes /dev/lp0.
        p.systemName = QStringLiteral("/dev/lp%1").arg(p.number - 1);
#endif
        return p;
    }
    // A device the operator named: only under /dev/, never a path that climbs out of it, so a
    // mistyped setting cannot write the command into an ordinary file.
    if (name.startsWith(QLatin1String("/dev/")) && !name.contains(QLatin1String("/.."))
        && name.size() > 5) {
        // A /dev/ path gets no number. The size check above rejects the bare "/dev/".
        p.kind = PortKind::Parallel;
        p.systemName = name;
    }
    return p;
}

} // namespace Drawer
