/*
 * Tests a PostgreSQL COPY writer on a scratch database, and skips each test when no PostgreSQL
 * server is configured. init makes a fresh scratch and table CopyT for every test function, and
 * cleanup drops it. The two data-driven tests run once in chunked mode and once in streamed mode.
 * Each test feeds rows through PgCopy::add inside a Transaction. It then counts or reads CopyT
 * after a commit, after a thrown DbError, or after the writer and transaction leave scope
 * uncommitted.
 */
#include "core/data/database.h"
#include "core/data/pgcopy.h"
#include "core/util/money.h"
#include "testdb.h"

#include <QDateTime>
#include <QTest>

// Rows sent through COPY come back exactly as given, whatever their texts hold, in however
// many chunks, each its own COPY or one COPY streamed; a refused chunk throws and the
// transaction takes back the chunks before it; a writer given up mid-stream leaves the
// connection to the rollback.
class TstPgCopy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Resetting here drops the scratch, so every test starts on an empty table made by init.
    void cleanup() { m_scratch.reset(); }
    void valuesComeBackAcrossChunks_data() { modes(); }
    void valuesComeBackAcrossChunks();
    void refusedChunkRollsBackEarlierChunks_data() { modes(); }
    void refusedChunkRollsBackEarlierChunks();
    void givenUpStreamRollsBack();

private:
    // Shared data for both mode-driven tests: the mode is stored as an int and cast back with
    // PgCopy::Mode(mode).
    static void modes()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("chunks") << int(PgCopy::Mode::Chunks);
        QTest::newRow("stream") << int(PgCopy::Mode::Stream);
    }
    std::unique_ptr<TestDb::Scratch> m_scratch;
};

namespace {

// The order of the values in every add call must follow this list: key, text, boolean, date,
// timestamp, numeric, integer.
const QStringList Columns{QStringLiteral("K"), QStringLiteral("Txt"), QStringLiteral("B"), QStringLiteral("D"),
                          QStringLiteral("Ts"), QStringLiteral("N"), QStringLiteral("I")};

int count(const QSqlDatabase &db)
{
    return Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CopyT")).toInt();
}

} // namespace

void TstPgCopy::init()
{
    // init runs before every test function, so each one skips on its own and m_scratch stays null.
    if (!TestDb::pgAvailable())
        QSKIP("MIRELO_TEST_PG is not set");
    m_scratch = std::make_unique<TestDb::Scratch>(Engine::PostgreSQL, QStringLiteral("pgcopy"));
    Db::exec(m_scratch->db(), QStringLiteral("CREATE TABLE CopyT (K VARCHAR(20) PRIMARY KEY, Txt VARCHAR(50),"
                                             " B BOOLEAN, D DATE, Ts TIMESTAMP, N NUMERIC(18, 4), I INTEGER)"));
}

void TstPgCopy::valuesComeBackAcrossChunks()
{
    QFETCH(int, mode);
    const QSqlDatabase db = m_scratch->db();
    // Each text needs escaping in COPY text form: quotes, backslash, tab, newline, carriage
    // return, a literal \N and a quoted condition. The list ends with a null QString, which must
    // come back as NULL, and an empty one, which must come back as ''.
    const QStringList texts{QStringLiteral("藏\"青\\2\t"), QStringLiteral("两\n行\r"), QStringLiteral("\\N"),
                            QStringLiteral("M' OR '1'='1"), QString(), QStringLiteral("")};
    const QDate day(2026, 2, 28);
    const QDateTime at(day, QTime(23, 59, 58));
    {
        Transaction t(db);
        PgCopy copy(db, QStringLiteral("CopyT"), Columns, PgCopy::Mode(mode), 64); // a chunk every row or two
        for (int i = 0; i < texts.size(); ++i) {
            // A null QString becomes a typed null QVariant. Keys k0..k5 sort like i, so ORDER BY K
            // below pairs row i with texts[i].
            const QVariant text = texts[i].isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(texts[i]);
            copy.add({QStringLiteral("k%1").arg(i), text, i % 2 == 0, day.addDays(i), at, QStringLiteral("12.3456"), i});
        }
        // flush sends the rows still held below the chunk size, before the commit.
        copy.flush();
        t.commit();
    }
    auto q = Db::exec(db, QStringLiteral("SELECT Txt, B, D, Ts, N, I FROM CopyT ORDER BY K"));
    for (int i = 0; i < texts.size(); ++i) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).isNull(), texts[i].isNull());
        QCOMPARE(q.value(0).toString(), texts[i]);
        QCOMPARE(q.value(1).toBool(), i % 2 == 0);
        QCOMPARE(q.value(2).toDate(), day.addDays(i));
        QCOMPARE(q.value(3).toDateTime(), at);
        // The numeric column got the text 12.3456, and the test expects it to equal
        // Money::fromUnits(123456).
        QCOMPARE(Money::fromVariant(q.value(4)), Money::fromUnits(123456));
        QCOMPARE(q.value(5).toInt(), i);
    }
    QVERIFY(!q.next());
}

void TstPgCopy::refusedChunkRollsBackEarlierChunks()
{
    QFETCH(int, mode);
    const QSqlDatabase db = m_scratch->db();
    const QVariant none(QMetaType::fromType<QString>());
    try {
        Transaction t(db);
        PgCopy copy(db, QStringLiteral("CopyT"), Columns, PgCopy::Mode(mode), 16);
        for (int i = 0; i < 5; ++i)
            copy.add({QStringLiteral("k%1").arg(i), none, none, none, none, none, none});
        // The duplicate is rejected only when its chunk reaches the server, possibly after earlier
        // chunks were accepted.
        copy.add({QStringLiteral("k1"), none, none, none, none, none, none}); // a key already sent
        copy.flush();
        t.commit();
        QFAIL("a repeated key was taken");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("CopyT")), qPrintable(e.text()));
        // 23505 is the SQLSTATE the test expects, and the message must name the table.
        QCOMPARE(e.code(), QStringLiteral("23505")); // unique_violation
    }
    // Zero rows shows that the chunks sent before the rejected one were undone with the
    // transaction.
    QCOMPARE(count(db), 0);
    // The connection is free for the next statement.
    PgCopy again(db, QStringLiteral("CopyT"), Columns);
    again.add({QStringLiteral("k1"), none, none, none, none, none, none});
    again.flush();
    QCOMPARE(count(db), 1);
}

void TstPgCopy::givenUpStreamRollsBack()
{
    const QSqlDatabase db = m_scratch->db();
    const QVariant none(QMetaType::fromType<QString>());
    {
        Transaction t(db);
        // In stream mode with no flush, the block ends with a COPY still open and no commit.
        PgCopy copy(db, QStringLiteral("CopyT"), Columns, PgCopy::Mode::Stream, 16);
        for (int i = 0; i < 5; ++i)
            copy.add({QStringLiteral("k%1").arg(i), none, none, none, none, none, none});
        // Cancelled here: the writer ends its COPY as refused, the transaction rolls back.
    }
    QCOMPARE(count(db), 0);
    // This plain insert of k0 can only succeed if the five rows are gone and the connection has
    // left COPY.
    Db::exec(db, QStringLiteral("INSERT INTO CopyT (K) VALUES ('k0')"));
    QCOMPARE(count(db), 1);
}

QTEST_GUILESS_MAIN(TstPgCopy)
#include "tst_pgcopy.moc"
