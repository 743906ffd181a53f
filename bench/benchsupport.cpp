/*
 * Shared bench support: memory readings taken from /proc/self/status, a median, a scratch database
 * and the results table. Database creates either a SQLite file in its own temporary folder or,
 * when MIRELO_TEST_PG is set, a uniquely named database on that server, and opens it under Tdm's
 * connection name. fillWithShop then fills it, from a cached copy when MIRELO_BENCH_SHOPS names a
 * folder. The destructor closes the connection and drops the database unless MIRELO_BENCH_KEEP is
 * set. Table::add decides each goal as the row is added; print writes the rows, and allMet gives a
 * bench its exit code.
 */
#include "benchsupport.h"

#include "core/data/accountsets.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/tdm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace Bench {
namespace {

// MIRELO_TEST_PG holds space-separated key=value pairs; "host=h port=5433 user=u" gives serverIP
// "h", serverPort "5433" and loginNetName "u". Unknown keys are ignored, missing ones keep the
// ServerConfig defaults, and a value keeps any later '='.
SysSettings::ServerConfig pgServer()
{
    SysSettings::ServerConfig c;
    const QStringList parts =
        qEnvironmentVariable("MIRELO_TEST_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        const QString k = p.section(QLatin1Char('='), 0, 0), v = p.section(QLatin1Char('='), 1);
        if (k == QLatin1String("host"))
            c.serverIP = v;
        else if (k == QLatin1String("port"))
            c.serverPort = v;
        else if (k == QLatin1String("user"))
            c.loginNetName = v;
        else if (k == QLatin1String("password"))
            c.password = v;
    }
    return c;
}

// Runs on the server's postgres database, because CREATE and DROP DATABASE cannot run inside the
// database they name. The inner block releases the handle before Db::close, so the connection is
// no longer in use when it is removed.
void onServer(const QString &sql)
{
    {
        const QSqlDatabase admin = Db::open(
            QStringLiteral("bench-admin"),
            AccountSets::serverSpec(pgServer(), QStringLiteral("postgres")));
        Db::exec(admin, sql);
    }
    Db::close(QStringLiteral("bench-admin"));
}

} // namespace

namespace {

// A line reads like "VmRSS:   123456 kB": the first token after the key is divided by 1024, giving
// about 120.6 MB. Returns 0 when the file cannot be read or has no such key.
double statusMb(const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

} // namespace

double currentMb()
{
    return statusMb("VmRSS:");
}

double peakMb()
{
    return statusMb("VmHWM:");
}

void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Takes the list by value, so sorting leaves the caller's samples as they were. An even count
// takes the upper middle value: [1, 2, 3, 4] gives 3, with no averaging.
double median(QList<double> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

Database::Database(const QString &prefix) : m_pg(qEnvironmentVariableIsSet("MIRELO_TEST_PG"))
{
    if (m_pg) {
        // The prefix plus 8 random hex characters, such as "mirelo_stock_1a2b3c4d", so that
        // benches sharing one server use different databases.
        m_pgName = prefix + QUuid::createUuid().toString(QUuid::Id128).left(8);
        onServer(QStringLiteral("CREATE DATABASE %1").arg(m_pgName));
        Db::open(Tdm::ConnectionName, AccountSets::serverSpec(pgServer(), m_pgName));
    } else {
        Db::createSqlite(Tdm::ConnectionName, m_dir.filePath(QStringLiteral("shop.db")));
    }
}

Database::~Database()
{
    // Closed first: PostgreSQL will not drop a database that still has a session, and the SQLite
    // file goes away with m_dir.
    Db::close(Tdm::ConnectionName);
    // MIRELO_BENCH_KEEP keeps the database to look into afterwards (its name or file is printed).
    if (qEnvironmentVariableIsSet("MIRELO_BENCH_KEEP")) {
        // With KEEP set, only the SQLite folder stays on disk. In PostgreSQL mode the folder holds
        // nothing and is still removed, but the database is not dropped.
        m_dir.setAutoRemove(m_pg);
        std::fprintf(stderr, "kept: %s\n", qPrintable(m_pg ? m_pgName : m_dir.filePath(QStringLiteral("shop.db"))));
        return;
    }
    if (m_pg)
        onServer(QStringLiteral("DROP DATABASE %1").arg(m_pgName));
}

double Database::fillWithShop(const ShopGenerator::Size &size)
{
    QElapsedTimer t;
    // The time counts whichever path is taken: generation, or a copy of the cache.
    t.start();
    const auto make = [this, &size] {
        const QSqlDatabase d = db();
        AccountTemplate::build(d);
        AccountTemplate::addDemoShop(d);
        ShopGenerator::generate(d, size, false);
        Db::exec(d, QStringLiteral("ANALYZE"));
    };
    const QString shops = qEnvironmentVariable("MIRELO_BENCH_SHOPS");
    if (shops.isEmpty()) {
        make();
        return t.elapsed() / 1000.0;
    }
    QDir().mkpath(shops);
    if (m_pg) {
        // The key holds only letters, digits and '_': a name of our own making.
        const QString shop = QStringLiteral("benchshop_") + size.key();
        bool have = false;
        {
            const QSqlDatabase admin = Db::open(QStringLiteral("bench-admin"), AccountSets::serverSpec(pgServer(), QStringLiteral("postgres")));
            have = Db::scalar(admin, QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {shop}).toInt() > 0;
        }
        Db::close(QStringLiteral("bench-admin"));
        if (have) {
            // The own connection must be closed before the database is dropped and recreated as a
            // copy of the cached template.
            Db::close(Tdm::ConnectionName);
            onServer(QStringLiteral("DROP DATABASE %1").arg(m_pgName));
            onServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_pgName, shop));
        } else {
            make();
            // After generating, the own database is closed and saved as the size's template.
            // CREATE ... TEMPLATE needs the source database to have no sessions.
            Db::close(Tdm::ConnectionName);
            onServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(shop, m_pgName));
        }
        Db::open(Tdm::ConnectionName, AccountSets::serverSpec(pgServer(), m_pgName));
        return t.elapsed() / 1000.0;
    }
    const QString mine = m_dir.filePath(QStringLiteral("shop.db"));
    const QString shop = QDir(shops).filePath(QStringLiteral("shop-%1.db").arg(size.key()));
    if (QFile::exists(shop)) {
        // Closed so that the file is not open while it is replaced by the cached copy.
        Db::close(Tdm::ConnectionName);
        QFile::remove(mine);
        QFile::copy(shop, mine);
    } else {
        // Closed before the copy: the file is complete and nobody writes it meanwhile.
        make();
        Db::close(Tdm::ConnectionName);
        // Copied under a temporary name and then renamed, so only a complete copy ever appears
        // under the final name that later benches look for.
        QFile::copy(mine, shop + QStringLiteral(".part"));
        QFile::rename(shop + QStringLiteral(".part"), shop);
    }
    Db::open(Tdm::ConnectionName, AccountSets::sqliteSpec(m_dir.path(), QStringLiteral("shop")));
    return t.elapsed() / 1000.0;
}

QSqlDatabase Database::db() const
{
    return QSqlDatabase::database(Tdm::ConnectionName);
}

void Table::add(const QString &operation, const QList<double> &samples,
                const QList<double> &floorSamples, Goal goal)
{
    // A floor of -1 marks a row without floor samples, and n is the number of runs.
    Row r{operation, int(samples.size()), median(samples),
          floorSamples.isEmpty() ? -1 : median(floorSamples), goal, true};
    // The ratio goal is judged only against a positive floor. For example, median 30, floor 12 and
    // ratio 1.5 give 30 > 18, so the goal is not met. The ms goal is checked on its own, and
    // either failure marks the row.
    if (goal.ratio > 0 && r.floor > 0 && r.median > goal.ratio * r.floor)
        r.met = false;
    if (goal.ms > 0 && r.median > goal.ms)
        r.met = false;
    m_rows.push_back(r);
}

namespace {

// {1.5, 300} gives "<= 1.5x floor, <= 300 ms"; {0, 0} gives "-".
QString goalText(const Goal &g)
{
    QString goal;
    if (g.ratio > 0)
        goal = QStringLiteral("<= %1x floor").arg(g.ratio);
    if (g.ms > 0)
        goal += (goal.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("<= %1 ms").arg(g.ms);
    return goal.isEmpty() ? QStringLiteral("-") : goal;
}

} // namespace

void Table::print() const
{
    std::printf("\n%s\n", qPrintable(m_title));
    std::printf("%-46s %4s %10s %10s %7s  %-18s %s\n", "operation", "n", "median ms", "floor ms",
                "ratio", "goal", "met");
    // MIRELO_BENCH_MARKDOWN names a file that collects every table as Markdown (scripts/bench.sh).
    QFile markdown(qEnvironmentVariable("MIRELO_BENCH_MARKDOWN"));
    // Append mode lets every table of every bench collect in one file. An unset variable leaves
    // the name empty, and nothing is written.
    const bool toMarkdown = !markdown.fileName().isEmpty() && markdown.open(QIODevice::Append | QIODevice::Text);
    if (toMarkdown)
        markdown.write(QStringLiteral("\n### %1\n\n| operation | n | median ms | floor ms | ratio | goal | met |\n"
                                      "|---|---:|---:|---:|---:|---|---|\n").arg(m_title).toUtf8());
    for (const Row &r : m_rows) {
        const QString goal = goalText(r.goal);
        const QString floor = r.floor < 0 ? QStringLiteral("-") : QString::number(r.floor, 'f', 3);
        // A floor of exactly 0 prints "0.000" but no ratio, which avoids a division by zero.
        const QString ratio =
            r.floor <= 0 ? QStringLiteral("-") : QString::number(r.median / r.floor, 'f', 2);
        // A row without a goal shows "-" here; its met flag stays true, so allMet is not affected.
        const char *met = goal == QLatin1String("-") ? "-" : (r.met ? "yes" : "NO");
        std::printf("%-46s %4d %10.3f %10s %7s  %-18s %s\n", qPrintable(r.operation), r.n,
                    r.median, qPrintable(floor), qPrintable(ratio), qPrintable(goal), met);
        if (toMarkdown)
            markdown.write(QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 |\n")
                               .arg(r.operation).arg(r.n).arg(r.median, 0, 'f', 3)
                               .arg(floor, ratio, goal, QLatin1String(met)).toUtf8());
    }
}

bool Table::allMet() const
{
    // An empty table counts as all met.
    return std::all_of(m_rows.begin(), m_rows.end(), [](const Row &r) { return r.met; });
}

} // namespace Bench
