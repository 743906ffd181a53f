/*
 * Gives the one AppState, built on first call, and maps a display format such as "0.000" to its
 * decimals (3) and back.
 */
#include "appstate.h"

AppState &appState()
{
    static AppState state;
    return state;
}

int formatDecimals(const QString &format)
{
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    return int(format.size() - dot - 1);
}

QString formatForDecimals(int decimals)
{
    return QStringLiteral("0.") + QString(qBound(0, decimals, 8), QLatin1Char('0'));
}
