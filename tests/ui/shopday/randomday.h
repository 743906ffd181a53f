#pragma once

// Random days: a seeded generator of what users do at the bill windows, legal and not (wrong
// keys, Esc in the middle, unknown barcodes, letters in a number cell), written in the day
// language with the ledger's facts under the steps that store something; and the shrinker
// that cuts a failing day down to the fewest actions that still fail the same way.
//
// A day is made of actions: an action is a few steps and their facts that belong together
// ("enter a sale of three scanned lines", "Esc and answer 否"). The kinds of action are one
// table (randomday.cpp): a new kind is a row there. The generator keeps its own picture of
// the window in front to choose only actions that fit, and of nothing else: what the shop
// must show is the ledger's work.
#include "dayscript.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace RandomDay {

struct Action
{
    QString kind;      // the row of the table that made it
    quint32 seed = 0;  // its own choices (goods, quantities, answers)
    QList<DayStep> steps;
};

// About `steps` user steps (facts not counted) from `seed`; the same seed gives the same day.
// With `secondWorkstation`, another workstation stores and confirms bills between the steps
// (the driver verb "elsewhere", on a connection of its own).
QList<Action> generate(quint32 seed, int steps, bool secondWorkstation = false);
QList<DayStep> flatten(const QList<Action> &actions);
// The actions made again in order from their kinds and seeds, their steps and facts fitting
// what is left before them; an action that no longer fits (a save with no bill open) drops.
QList<Action> remake(const QList<Action> &actions);
QStringList actionKinds();

// What runs after a day's steps so that it always ends: the bill window still open is left
// with Esc, a question about unsaved edits answered 否. Not part of a printed day.
QList<DayStep> closingSteps();
// Registers the driver verbs of random days, "leave" and "elsewhere" (once per program).
void addVerbs();

// Runs steps on a fresh shop: true when they held, else the driver's failure and the index of
// the failing step.
using Runner = std::function<bool(const QList<DayStep> &steps, QString *failure, int *failedAt)>;

// The shape of a failure, to tell "fails the same way" while shrinking: the check that found
// a difference (a stored bill's lines, stock, a bank, ...), or the verb of the step that
// failed and what it said, without codes and numbers.
QString failureShape(const QString &failure, const QList<DayStep> &steps, int failedAt);

struct Shrunk
{
    QList<Action> actions;
    QString failure;
    int runs = 0;
};
// Removes actions (halves, quarters, ... single ones) while the day still fails with
// `shape`; an action is removed with its facts, never split. At most `maxRuns` runs.
Shrunk shrink(const QList<Action> &actions, const QString &shape, const Runner &run,
              int maxRuns = 150);

} // namespace RandomDay
