#pragma once

#include "shopgenerator.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <vector>

// What every benchmark shares: the database it works on (a SQLite file, or a throwaway database
// on the server MIRELO_TEST_PG names, as for the tests) and the one table each prints.
namespace Bench {

double median(QList<double> samples);

// The process's resident memory in MB: now (VmRSS), and at its peak since the start or the last
// reset (VmHWM).
double currentMb();
double peakMb();
void resetPeakMemory();

// A scratch account-set database under Tdm's connection name; dropped with the object.
class Database
{
public:
    explicit Database(const QString &prefix);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    QSqlDatabase db() const;
    bool isPostgres() const { return m_pg; }
    const char *engineName() const { return m_pg ? "PostgreSQL" : "SQLite"; }
    QString folder() const { return m_dir.path(); }
    // Fills the empty database with an account set holding the demonstration shop and the
    // generated shop of `size`, analysed. When MIRELO_BENCH_SHOPS names a folder, each engine's
    // shop of a size is generated once and copied for every bench after that (SQLite: a file
    // in the folder; PostgreSQL: a template database). Returns the seconds it took.
    double fillWithShop(const ShopGenerator::Size &size);

private:
    bool m_pg;
    QTemporaryDir m_dir;
    QString m_pgName;
};

// What an operation must reach: at most `ratio` times its floor and/or at most `ms`
// (0 = no such goal).
struct Goal
{
    double ratio = 0;
    double ms = 0;
};

// One line per operation: median of n runs, the floor (the same work hand-written and prepared
// once, in the same run), their ratio, the goal and whether it is met.
class Table
{
public:
    explicit Table(const QString &title) : m_title(title) {}
    void add(const QString &operation, const QList<double> &samples,
             const QList<double> &floorSamples, Goal goal);
    void print() const;
    // Whether every goal was met (the exit code of a bench).
    bool allMet() const;

private:
    struct Row
    {
        QString operation;
        int n;
        double median;
        double floor; // < 0: none
        Goal goal;
        bool met;
    };
    QString m_title;
    std::vector<Row> m_rows;
};

} // namespace Bench
