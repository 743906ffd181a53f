#pragma once

// A shop's day as text: one step per line, "verb argument", '#' starts a comment. The verbs
// are the rows of the driver's step table (daydriver.cpp); lines starting with '=' are facts
// for the ledger (shopledger.cpp), written right after the step whose effect they describe.
#include <QList>
#include <QString>

struct DayStep
{
    QString verb;
    QString arg;
    int line = 0; // in its script, for the failure report; 0 for generated steps
    // "sqlite:" or "pg:" before a step: it is done on that engine only (the network edition
    // has no backup in the program, ...); empty: on both.
    QString engine;

    QString text() const { return arg.isEmpty() ? verb : verb + QLatin1Char(' ') + arg; }
    bool isFact() const { return verb == QLatin1String("="); }
};

namespace DayScript {

QList<DayStep> parse(const QString &text);
// The steps done on an engine ("sqlite" or "pg").
QList<DayStep> forEngine(const QList<DayStep> &steps, const QString &engine);
// The steps back as a script (a shrunk random day is printed this way).
QString format(const QList<DayStep> &steps);
// The script of a file in the test's source folder (Qt resource or path).
QString read(const QString &path);

} // namespace DayScript
