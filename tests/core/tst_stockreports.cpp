// The stock rebuild and the stock, in-out, sales, profit and bill-detail reports, on a small
// shop whose bills are written here and confirmed through the posting. On both engines.
#include "core/bills/billconfirm.h"
#include "core/bills/billstore.h"
#include "core/bills/stockposting.h"
#include "core/bills/stockrebuild.h"
#include "core/data/database.h"
#include "core/pos/posstore.h"
#include "core/reports/billdetails.h"
#include "core/reports/salesreports.h"
#include "core/reports/stockreports.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

Money m(const char *text)
{
    Money v;
    Money::parse(QString::fromLatin1(text), &v);
    return v;
}

struct L
{
    const char *code, *color, *size, *qty, *amount;
};

// A bill of `kind` dated `date` in warehouse `ck` (a transfer: from `ck` to `inCk`), confirmed
// through the posting when `confirmed`.
QString bill(const QSqlDatabase &db, BillKind kind, const QDate &date, int ck, const QList<L> &lines,
             bool confirmed = true, const char *unit = "C1", const char *man = "张三", int inCk = 2)
{
    static int n = 0;
    const BillKindInfo &k = BillKinds::info(kind);
    const QString code = QStringLiteral("%1%2").arg(QLatin1String(k.prefix)).arg(++n, 5, 10, QLatin1Char('0'));
    const QString h = QLatin1String(k.header), ln = QLatin1String(k.lines);
    const QVariant d = Db::date(db, date);
    if (k.transfer)
        Db::exec(db, QStringLiteral("INSERT INTO %1 (BillCode, dDate, IsSH, OutCK, InCK, %2) VALUES (?, ?, FALSE, ?, ?, ?)")
                         .arg(h, QLatin1String(k.manColumn)),
                 {code, d, ck, inCk, QString::fromUtf8(man)});
    else if (k.trade || k.tillSale)
        Db::exec(db, QStringLiteral("INSERT INTO %1 (BillCode, dDate, IsSH, CKid, UnitCode, TheUnit, %2) VALUES (?, ?, FALSE, ?, ?, ?, ?)")
                         .arg(h, QLatin1String(k.manColumn)),
                 {code, d, ck, QString::fromUtf8(unit), QStringLiteral("客户") + QString::fromUtf8(unit),
                  QString::fromUtf8(man)});
    else
        Db::exec(db, QStringLiteral("INSERT INTO %1 (BillCode, dDate, IsSH, CKid, %2) VALUES (?, ?, FALSE, ?, ?)")
                         .arg(h, QLatin1String(k.manColumn)),
                 {code, d, ck, QString::fromUtf8(man)});
    int sh = 0;
    for (const L &l : lines) {
        const QVariantList common{code, QString::fromUtf8(l.code), QStringLiteral("名") + QString::fromUtf8(l.code),
                                  QString::fromUtf8(l.color), QString::fromUtf8(l.size), Db::money(db, m(l.qty))};
        if (k.lineKind == LineKind::Till)
            Db::exec(db, QStringLiteral("INSERT INTO %1 (BillCode, SpCode, SpName, SpColor, SpSize, SpQty, SpMoney)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?)").arg(ln),
                     common + QVariantList{Db::money(db, m(l.amount))});
        else if (k.lineKind == LineKind::Count)
            Db::exec(db, QStringLiteral("INSERT INTO %1 (BillCode, SpCode, SpName, SpColor, SpSize, SpQty, Sh)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?)").arg(ln),
                     common + QVariantList{++sh});
        else
            Db::exec(db, QStringLiteral("INSERT INTO %1 (BillCode, SpCode, SpName, SpColor, SpSize, SpQty, SpMoney, Sh)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(ln),
                     common + QVariantList{Db::money(db, m(l.amount)), ++sh});
    }
    if (confirmed) {
        const BillConfirm::Result r = BillConfirm::confirm(db, kind, code, QStringLiteral("admin"));
        if (r.status != BillConfirm::Status::Ok)
            qFatal("confirm %s: %s", qPrintable(code), qPrintable(r.error));
    }
    return code;
}

// Every row of a report, each as field -> value.
QList<QVariantMap> rows(const QSqlDatabase &db, const Reports::Report &r)
{
    QList<QVariantMap> out;
    auto q = Db::exec(db, r.query.allRowsSql(), r.query.condition().values);
    while (q.next()) {
        QVariantMap row;
        for (const ListColumn &c : r.columns)
            row.insert(c.field, q.value(c.field));
        for (const QString &k : r.query.key())
            row.insert(k, q.value(k));
        out << row;
    }
    return out;
}

Money total(const QList<QVariantMap> &rs, const char *field)
{
    Money t;
    for (const QVariantMap &r : rs)
        t += Money::fromVariant(r.value(QLatin1String(field)));
    return t;
}

void checkStockEqualsBills(const QSqlDatabase &db)
{
    const QStringList diff = StockRebuild::differences(StockRebuild::compute(db), StockRebuild::stored(db));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
}

const QDate Day(2024, 3, 5);

} // namespace

class TstStockReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void rebuildEqualsPosting_data();
    void rebuildEqualsPosting();
    void rebuildWritesTheChangedRows_data();
    void rebuildWritesTheChangedRows();
    void readersNeverSeeStockEmpty();
    void rebuildFailureLeavesStock();
    void rebuildReportsItsSteps();
    void inOutTotalsEqualStock();
    void inOutRangeAndFilters();
    void stockViewAndGrid();
    void searchKeyWithoutField();
    void salesByMonthAcrossTheYear();
    void salesFiltersAndFrontDesk();
    void profitPerVariantCost();
    void profitEmployeeByUniqueName();
    void profitEmployeeByCode();
    void billDetails_data();
    void billDetails();
};

void TstStockReports::rebuildEqualsPosting_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("cancel");
    for (BillKind k : {BillKind::CKJH, BillKind::CKTH, BillKind::SXCH, BillKind::SXTH, BillKind::SPRK, BillKind::SPCK,
                       BillKind::CKDB, BillKind::KCPD, BillKind::POS}) {
        const QByteArray name = BillKinds::info(k).header;
        QTest::newRow(name.constData()) << int(k) << false;
        QTest::newRow((name + " cancelled").constData()) << int(k) << true;
    }
}

void TstStockReports::rebuildEqualsPosting()
{
    // After a receipt and one bill of each kind (confirmed, or confirmed then cancelled), the
    // rebuild writes back exactly what the posting holds: the front desk included, rows no
    // confirmed line touches at 0, missing rows made again.
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, kind);
    QFETCH(bool, cancel);
    TestDb::Scratch s(Engine(engine), QStringLiteral("rebuild"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    bill(db, BillKind::CKJH, Day, 1, {{"A1", "红", "M", "10", "500"}, {"A1", "黑", "L", "4", "240"}});
    const QString code = bill(db, BillKind(kind), Day, 1, {{"A1", "红", "M", "3", "270"}, {"B2", "白", "S", "2", "30"}});
    if (cancel)
        QCOMPARE(int(BillConfirm::cancel(db, BillKind(kind), code, QStringLiteral("admin")).status),
                 int(BillConfirm::Status::Ok));
    checkStockEqualsBills(db);
    const StockRebuild::StockMap posted = StockRebuild::stored(db);
    // A row no bill touches, a row drifted away, a row lost.
    Db::exec(db, QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney)"
                                " VALUES (3, 'Z9', '', '', 7, 7, 70)"));
    Db::exec(db, QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + 5 WHERE SpCode = 'A1' AND SpColor = '黑'"));
    Db::exec(db, QStringLiteral("DELETE FROM StockInfo WHERE SpCode = 'A1' AND SpColor = '红'"));
    StockRebuild::rebuild(db);
    QStringList diff = StockRebuild::differences(posted, StockRebuild::stored(db));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
    QVERIFY(StockRebuild::stored(db).contains({3, QStringLiteral("Z9"), QString(), QString()}));
    QVERIFY(StockRebuild::stored(db).value({3, QStringLiteral("Z9"), QString(), QString()}).isZero());
    // Twice changes nothing.
    StockRebuild::rebuild(db);
    diff = StockRebuild::differences(posted, StockRebuild::stored(db));
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
}

// Where the stock row of P8 lies on PostgreSQL (ctid): a row written again moves. (SQLite keeps
// the table in key order, WITHOUT ROWID: empty.)
QString placeOfP8(const QSqlDatabase &db)
{
    if (Db::engineOf(db) != Engine::PostgreSQL)
        return {};
    return Db::scalar(db, QStringLiteral("SELECT CAST(ctid AS TEXT) FROM StockInfo WHERE SpCode = 'P8'")).toString();
}

void TstStockReports::rebuildWritesTheChangedRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("writtenAnew"); // PostgreSQL: more than half the rows change

    // Nine rows: P1..P8 from a receipt and Z0, a row at 0 that no confirmed line touches. No
    // change but the last touches P8.
    QTest::newRow("nothing off") << QString() << false;
    QTest::newRow("one row off") << QStringLiteral("UPDATE StockInfo SET SpMoney = SpMoney + 1 WHERE SpCode = 'P3'")
                                 << false;
    QTest::newRow("an untouched row holds stock")
        << QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney)"
                          " VALUES (3, 'Z9', '', '', 7, 7, 70)")
        << false;
    QTest::newRow("four of nine off")
        << QStringLiteral("UPDATE StockInfo SET SpCosQty = SpCosQty - 1 WHERE SpCode IN ('P1', 'P2', 'P3', 'P4')") << false;
    QTest::newRow("five of nine off")
        << QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + 2 WHERE SpCode IN ('P1', 'P2', 'P3', 'P4', 'P5')")
        << true;
    QTest::newRow("most rows lost") << QStringLiteral("DELETE FROM StockInfo WHERE SpCode BETWEEN 'P1' AND 'P6'") << true;
    QTest::newRow("every row off") << QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + 1") << true;
}

void TstStockReports::rebuildWritesTheChangedRows()
{
    // However many rows are off, the rebuild leaves the same stock: the sums of the confirmed
    // lines, rows no line touches at 0 and kept. PostgreSQL writes the table anew when most
    // rows change (P8 moves though it was right) and only the changed rows otherwise.
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, change);
    QFETCH(bool, writtenAnew);
    TestDb::Scratch s(Engine(engine), QStringLiteral("rebuildchanged"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    bill(db, BillKind::CKJH, Day, 1,
         {{"P1", "红", "S", "1", "10"}, {"P2", "红", "M", "2", "20"}, {"P3", "黑", "L", "3", "30.5"},
          {"P4", "", "", "4", "44"}, {"P5", "白", "XL", "5", "55"}, {"P6", "白", "S", "6", "66"},
          {"P7", "蓝", "M", "7", "77.7"}, {"P8", "蓝", "L", "0.5", "8"}});
    Db::exec(db, QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney)"
                                " VALUES (2, 'Z0', '', '', 0, 0, 0)"));
    const StockRebuild::StockMap posted = StockRebuild::stored(db);
    QCOMPARE(posted.size(), 9);
    if (!change.isEmpty())
        Db::exec(db, change);
    const QString before = placeOfP8(db);
    QCOMPARE(int(StockRebuild::rebuild(db)), int(WorkResult::Done));
    const StockRebuild::StockMap after = StockRebuild::stored(db);
    const QStringList diff = StockRebuild::differences(posted, after);
    QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
    // Rows no confirmed line touches stay, at 0.
    QVERIFY(after.contains({2, QStringLiteral("Z0"), QString(), QString()}));
    QVERIFY(after.value({2, QStringLiteral("Z0"), QString(), QString()}).isZero());
    const bool z9 = change.contains(QLatin1String("Z9"));
    if (z9)
        QVERIFY(after.value({3, QStringLiteral("Z9"), QString(), QString()}, {m("1"), {}, {}}).isZero());
    QCOMPARE(after.size(), z9 ? 10 : 9);
    if (!change.contains(QLatin1String("SpCount + 1")) && Db::engineOf(db) == Engine::PostgreSQL)
        QCOMPARE(placeOfP8(db) != before, writtenAnew);
    // Right stock is not written again.
    const QString now = placeOfP8(db);
    StockRebuild::rebuild(db);
    QCOMPARE(placeOfP8(db), now);
    QCOMPARE(StockRebuild::stored(db), after);
}

void TstStockReports::readersNeverSeeStockEmpty()
{
    // Another workstation reads the stock while rebuilds write every row again: each of its
    // reads finds every row, before or after a rebuild, never an emptied table.
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("rebuildreaders"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    QList<L> lines;
    QList<QByteArray> codes;
    for (int i = 0; i < 200; ++i)
        codes << QByteArray("R") + QByteArray::number(i);
    for (const QByteArray &c : codes)
        lines.append({c.constData(), "红", "M", "2", "20"});
    bill(db, BillKind::CKJH, Day, 1, lines);
    const int rows = int(StockRebuild::stored(db).size());
    QCOMPARE(rows, 200);
    const ConnectionSpec spec = s.spec();
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    QStringList seen; // what the reader saw that it should not have
    std::thread reader([&] {
        const QString conn = QStringLiteral("stockreader");
        {
            QSqlDatabase mine = Db::open(conn, spec);
            do {
                try {
                    const int n = Db::scalar(mine, QStringLiteral("SELECT COUNT(*) FROM StockInfo")).toInt();
                    if (n != rows)
                        seen << QStringLiteral("%1 rows").arg(n);
                } catch (const DbError &e) {
                    seen << e.text();
                }
                ++reads;
            } while (!stop.load() && seen.size() < 5);
        }
        Db::close(conn);
    });
    for (int i = 0; i < 10; ++i) {
        Db::exec(db, QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + 1"));
        StockRebuild::rebuild(db);
    }
    stop = true;
    reader.join();
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join(QLatin1Char('\n'))));
    QVERIFY(reads.load() > 0);
    checkStockEqualsBills(db);
}

void TstStockReports::rebuildFailureLeavesStock()
{
    // A confirmed line whose style number does not fit a stock row makes the rebuild fail half
    // way (after the zeroing): stock stays as it was.
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("rebuildfail"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    bill(db, BillKind::CKJH, Day, 1, {{"A1", "红", "M", "10", "500"}});
    const QString sale = bill(db, BillKind::SXCH, Day, 1, {{"A1", "红", "M", "1", "90"}});
    Db::exec(db, QStringLiteral("UPDATE StockInfo SET SpCount = 42"));
    const StockRebuild::StockMap before = StockRebuild::stored(db);
    Db::exec(db, QStringLiteral("UPDATE SXCH_2 SET SpCode = ? WHERE BillCode = ?"), {QString(60, QLatin1Char('x')), sale});
    QVERIFY_THROWS_EXCEPTION(DbError, StockRebuild::rebuild(db));
    QVERIFY(StockRebuild::differences(before, StockRebuild::stored(db)).isEmpty());
    QCOMPARE(StockRebuild::stored(db).value({1, QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("M")}).count,
             m("42"));
}

void TstStockReports::rebuildReportsItsSteps()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("rebuildsteps"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    bill(db, BillKind::CKJH, Day, 1, {{"A1", "红", "M", "10", "500"}});
    Db::exec(db, QStringLiteral("UPDATE StockInfo SET SpCount = 42"));
    QList<qint64> steps;
    QCOMPARE(int(StockRebuild::rebuild(db, [&](qint64 done, qint64 total) {
                 steps << done;
                 return total == StockRebuild::Steps;
             })),
             int(WorkResult::Done));
    QCOMPARE(steps, (QList<qint64>{0, 1, 2, 3}));
    for (int i = 0; i < StockRebuild::Steps; ++i)
        QVERIFY(!StockRebuild::stepText(i).isEmpty());
    // Stopped after the zeroing: nothing changed.
    Db::exec(db, QStringLiteral("UPDATE StockInfo SET SpCount = 42"));
    QCOMPARE(int(StockRebuild::rebuild(db, [](qint64 done, qint64) { return done < 2; })), int(WorkResult::Cancelled));
    QCOMPARE(StockRebuild::stored(db).value({1, QStringLiteral("A1"), QStringLiteral("红"), QStringLiteral("M")}).count,
             m("42"));
}

void TstStockReports::inOutTotalsEqualStock()
{
    // Over all time, the confirmed in-out lines of each stock row add up to its count: every
    // kind, both sides of a transfer, the front desk and the stocktake's adjustment.
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("inout"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    bill(db, BillKind::CKJH, Day, 1, {{"A1", "红", "M", "10", "500"}, {"A1", "黑", "M", "6", "300"}});
    bill(db, BillKind::CKTH, Day, 1, {{"A1", "红", "M", "1", "50"}});
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "红", "M", "2", "180"}});
    bill(db, BillKind::SXTH, Day, 1, {{"A1", "红", "M", "1", "90"}});
    bill(db, BillKind::SPRK, Day, 2, {{"A1", "红", "M", "5", "250"}});
    bill(db, BillKind::SPCK, Day, 2, {{"A1", "黑", "M", "1", "50"}});
    const QString transfer = bill(db, BillKind::CKDB, Day, 1, {{"A1", "红", "M", "3", "150"}}, true, "", "李四", 2);
    bill(db, BillKind::KCPD, Day, 2, {{"A1", "红", "M", "-1", "0"}});
    bill(db, BillKind::POS, Day, 1, {{"A1", "黑", "M", "2", "200"}});
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "红", "M", "4", "400"}}, false); // a draft
    Reports::Filters all;
    const QList<QVariantMap> lines =
        rows(db, StockReports::inOut(Engine(engine), QDate(2000, 1, 1), QDate(2099, 12, 31), all));
    QCOMPARE(lines.size(), 11); // the transfer twice, the draft not at all
    QHash<QString, Money> sums;
    for (const QVariantMap &r : lines)
        sums[r.value(QStringLiteral("StockID")).toString() + r.value(QStringLiteral("SpColor")).toString()] +=
            Money::fromVariant(r.value(QStringLiteral("SpQty")));
    const StockRebuild::StockMap stock = StockRebuild::stored(db);
    QCOMPARE(stock.size(), 4);
    for (auto it = stock.cbegin(); it != stock.cend(); ++it)
        QCOMPARE(sums.value(QString::number(it.key().stockId) + it.key().color).toString(), it.value().count.toString());
    // The transfer: one row per warehouse, opposite signs.
    int seen = 0;
    for (const QVariantMap &r : lines)
        if (r.value(QStringLiteral("BillCode")).toString() == transfer) {
            ++seen;
            QCOMPARE(Money::fromVariant(r.value(QStringLiteral("SpQty"))),
                     r.value(QStringLiteral("StockID")).toInt() == 2 ? m("3") : m("-3"));
        }
    QCOMPARE(seen, 2);
    // Drafts on request.
    all.state = Reports::State::Drafts;
    QCOMPARE(rows(db, StockReports::inOut(Engine(engine), QDate(2000, 1, 1), QDate(2099, 12, 31), all)).size(), 1);
}

void TstStockReports::inOutRangeAndFilters()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("inoutrange"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    bill(db, BillKind::CKJH, QDate(2024, 2, 29), 1, {{"A1", "红", "M", "1", "1"}});
    bill(db, BillKind::CKJH, QDate(2024, 3, 1), 1, {{"A1", "红", "M", "2", "1"}});
    bill(db, BillKind::CKJH, QDate(2024, 3, 31), 2, {{"A1", "黑", "L", "4", "1"}, {"B2", "红", "M", "8", "1"}});
    bill(db, BillKind::CKJH, QDate(2024, 4, 1), 1, {{"A1", "红", "M", "16", "1"}});
    // A time of day on the last day of the range counts.
    Db::exec(db, QStringLiteral("UPDATE CKJH SET dDate = ? WHERE dDate = ?"),
             {Db::dateTime(db, QDateTime(QDate(2024, 3, 31), QTime(18, 30))), Db::date(db, QDate(2024, 3, 31))});
    const Engine e = Engine(engine);
    Reports::Filters f;
    QCOMPARE(total(rows(db, StockReports::inOut(e, QDate(2024, 3, 1), QDate(2024, 3, 31), f)), "SpQty"), m("14"));
    f.spCode = QStringLiteral("A1");
    QCOMPARE(total(rows(db, StockReports::inOut(e, QDate(2024, 3, 1), QDate(2024, 3, 31), f)), "SpQty"), m("6"));
    f.stockId = 2;
    f.color = QStringLiteral("黑");
    QCOMPARE(total(rows(db, StockReports::inOut(e, QDate(2024, 3, 1), QDate(2024, 3, 31), f)), "SpQty"), m("4"));
    f.color = QStringLiteral("红");
    QVERIFY(rows(db, StockReports::inOut(e, QDate(2024, 3, 1), QDate(2024, 3, 31), f)).isEmpty());
}

void TstStockReports::stockViewAndGrid()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("stockview"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const Engine e = Engine(engine);
    for (const char *code : {"A1", "B2", "C3"})
        Db::exec(db, QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID) VALUES (?, ?, ?)"),
                 {QLatin1String(code), QStringLiteral("名") + QLatin1String(code), code[0] == 'C' ? 7 : 5});
    const char *variants[][2] = {{"红", "S"}, {"红", "M"}, {"黑", "S"}, {"黑", "M"}, {"白", "XL"}};
    int sh = 0;
    for (const auto &v : variants)
        Db::exec(db, QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize) VALUES ('A1', ?, ?, ?)"),
                 {++sh, QString::fromUtf8(v[0]), QString::fromUtf8(v[1])});
    bill(db, BillKind::CKJH, Day, 1, {{"A1", "红", "S", "10", "500"}, {"A1", "黑", "M", "4", "400"}});
    bill(db, BillKind::CKJH, Day, 2, {{"A1", "红", "S", "10", "700"}, {"B2", "白", "F", "1", "10"}});
    bill(db, BillKind::SXCH, Day, 2, {{"B2", "白", "F", "1", "30"}});
    // The summary: A1 20 + 4, stock value at each row's own average.
    QList<QVariantMap> r = rows(db, StockReports::stockSummary({}, false));
    QCOMPARE(r.size(), 3);
    QCOMPARE(Money::fromVariant(r[0].value(QStringLiteral("SpCount"))), m("24"));
    QCOMPARE(Money::fromVariant(r[0].value(QStringLiteral("StockMoney"))), m("1600"));
    QCOMPARE(Money::fromVariant(r[1].value(QStringLiteral("SpCount"))), m("0"));
    // NoShow0: B2 (all zero) and C3 (no row) go.
    r = rows(db, StockReports::stockSummary({}, true));
    QCOMPARE(r.size(), 1);
    // A class and its descendants.
    r = rows(db, StockReports::stockSummary(StockReports::stockCondition(e, {7, 8}, QString(), QString(), false), false));
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].value(QStringLiteral("SpCode")).toString(), QStringLiteral("C3"));
    // The detail: per warehouse, average cost 0 for an empty cost pool.
    Db::exec(db, QStringLiteral("UPDATE StockInfo SET SpCosQty = 0 WHERE SpCode = 'B2'"));
    r = rows(db, StockReports::stockDetail(QStringLiteral("A1"), false));
    QCOMPARE(r.size(), 3);
    QCOMPARE(total(r, "StockMoney"), m("1600"));
    r = rows(db, StockReports::stockDetail(QStringLiteral("B2"), false));
    QCOMPARE(r.size(), 1);
    QCOMPARE(Money::fromVariant(r[0].value(QStringLiteral("SpCosPrice"))), Money());
    QVERIFY(rows(db, StockReports::stockDetail(QStringLiteral("B2"), true)).isEmpty());
    // The grid: colours down, sizes across, in the style's own order; totals both ways.
    const StockReports::Grid all = StockReports::stockGrid(db, QStringLiteral("A1"), 0);
    QCOMPARE(all.colors, (QStringList{QStringLiteral("红"), QStringLiteral("黑"), QStringLiteral("白")}));
    QCOMPARE(all.sizes, (QStringList{QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("XL")}));
    QCOMPARE(all.cell(QStringLiteral("红"), QStringLiteral("S")), m("20"));
    QCOMPARE(all.colorTotal(QStringLiteral("黑")), m("4"));
    QCOMPARE(all.sizeTotal(QStringLiteral("S")), m("20"));
    QCOMPARE(all.total(), m("24"));
    QCOMPARE(StockReports::stockGrid(db, QStringLiteral("A1"), 2).total(), m("10"));
}

void TstStockReports::searchKeyWithoutField()
{
    bool need = false;
    const Condition none = StockReports::stockCondition(Engine::SQLite, {}, QString(), QStringLiteral("x'; DROP"), false, &need);
    QVERIFY(need);
    QVERIFY(none.isEmpty());
    const Condition exact = StockReports::stockCondition(Engine::SQLite, {}, QStringLiteral("商品名称"), QStringLiteral("a'b"), true, &need);
    QVERIFY(!need);
    QVERIFY(!exact.sql.contains(QStringLiteral("a'b")));
    QCOMPARE(exact.values, QVariantList{QStringLiteral("a'b")});
}

void TstStockReports::salesByMonthAcrossTheYear()
{
    // December and the January after it are two months, and December of two years never add up.
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("salesmonth"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const Engine e = Engine(engine);
    // A server may write dates its own way: the periods must not follow it.
    if (e == Engine::PostgreSQL)
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("SET DateStyle = 'SQL, DMY'")));
    bill(db, BillKind::SXCH, QDate(2022, 12, 10), 1, {{"A1", "红", "M", "1", "100"}});
    bill(db, BillKind::SXCH, QDate(2023, 12, 31), 1, {{"A1", "红", "M", "2", "200"}});
    bill(db, BillKind::SXCH, QDate(2024, 1, 1), 1, {{"A1", "红", "M", "4", "400"}});
    bill(db, BillKind::SXTH, QDate(2024, 1, 2), 1, {{"A1", "红", "M", "1", "100"}});
    Reports::Filters f;
    QList<QVariantMap> r = rows(db, SalesReports::sales(e, SalesReports::Grouping::Month, SalesReports::Kind::Sales,
                                                        QDate(2022, 1, 1), QDate(2024, 12, 31), f));
    QCOMPARE(r.size(), 3);
    QCOMPARE(r[1].value(QStringLiteral("Period")).toString(), QStringLiteral("2023-12"));
    QCOMPARE(Money::fromVariant(r[1].value(QStringLiteral("SpQty"))), m("2"));
    QCOMPARE(r[2].value(QStringLiteral("Period")).toString(), QStringLiteral("2024-01"));
    // The returns variant is negative; net takes them off.
    r = rows(db, SalesReports::sales(e, SalesReports::Grouping::Month, SalesReports::Kind::Returns, QDate(2024, 1, 1),
                                     QDate(2024, 1, 31), f));
    QCOMPARE(r.size(), 1);
    QCOMPARE(Money::fromVariant(r[0].value(QStringLiteral("SpMoney"))), m("-100"));
    r = rows(db, SalesReports::sales(e, SalesReports::Grouping::Year, SalesReports::Kind::Net, QDate(2023, 12, 31),
                                     QDate(2024, 1, 1), f));
    QCOMPARE(r.size(), 2);
    QCOMPARE(total(r, "SpQty"), m("6"));
    // The last day of a range is included.
    r = rows(db, SalesReports::sales(e, SalesReports::Grouping::Day, SalesReports::Kind::Sales, QDate(2023, 12, 1),
                                     QDate(2023, 12, 31), f));
    QCOMPARE(r.size(), 1);
}

void TstStockReports::salesFiltersAndFrontDesk()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("salesfilters"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const Engine e = Engine(engine);
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "红", "M", "1", "100"}, {"A1", "红", "L", "2", "200"}}, true, "C1", "张三");
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "黑", "M", "4", "400"}}, true, "C2", "李四");
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "黑", "M", "8", "800"}}, false, "C2", "李四");
    bill(db, BillKind::POS, Day, 1, {{"A1", "红", "M", "16", "1600"}}, true, "", "收银");
    Reports::Filters f;
    auto run = [&](SalesReports::Grouping g) {
        return rows(db, SalesReports::sales(e, g, SalesReports::Kind::Sales, Day, Day, f));
    };
    QList<QVariantMap> r = run(SalesReports::Grouping::Day);
    QCOMPARE(total(r, "SpQty"), m("23"));
    QCOMPARE(total(r, "PosQty"), m("16"));
    f.source = Reports::Source::Wholesale;
    QCOMPARE(total(run(SalesReports::Grouping::Day), "SpQty"), m("7"));
    f.source = Reports::Source::All;
    f.state = Reports::State::Drafts;
    QCOMPARE(total(run(SalesReports::Grouping::Day), "SpQty"), m("8"));
    f.state = Reports::State::Confirmed;
    f.man = QStringLiteral("李四");
    QCOMPARE(total(run(SalesReports::Grouping::Day), "SpQty"), m("4"));
    f.man.clear();
    f.unitCode = QStringLiteral("C1");
    f.size = QStringLiteral("L");
    QCOMPARE(total(run(SalesReports::Grouping::Day), "SpQty"), m("2"));
    f = {};
    // By size and by colour, and the style as a grid.
    r = run(SalesReports::Grouping::Size);
    QCOMPARE(r.size(), 2);
    r = run(SalesReports::Grouping::Color);
    QCOMPARE(r.size(), 2);
    r = run(SalesReports::Grouping::Customer);
    QCOMPARE(r.size(), 3); // C1, C2 and the front desk's walk-in customer
    const StockReports::Grid g = SalesReports::salesGrid(db, QStringLiteral("A1"), Day, Day, f);
    QCOMPARE(g.cell(QStringLiteral("红"), QStringLiteral("M")), m("17"));
    QCOMPARE(g.total(), m("23"));
    // Presets.
    using SalesReports::preset;
    QCOMPARE(preset(QStringLiteral("近2月"), QDate(2024, 1, 15), {}).from, QDate(2023, 12, 1));
    QCOMPARE(preset(QStringLiteral("近6月"), QDate(2024, 3, 15), {}).from, QDate(2023, 10, 1));
    QCOMPARE(preset(QStringLiteral("近6年"), QDate(2011, 5, 1), {}).from, QDate(2006, 1, 1));
    QCOMPARE(preset(QStringLiteral("去年"), QDate(2011, 5, 1), {}).to, QDate(2010, 12, 31));
}

void TstStockReports::profitPerVariantCost()
{
    // Two warehouses with different averages, a style with three colour rows: each line is
    // counted once, at its own row's average; a line without a stock row costs 0 and is flagged.
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("profit"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const Engine e = Engine(engine);
    bill(db, BillKind::CKJH, Day, 1, {{"A1", "红", "M", "10", "500"}, {"A1", "黑", "M", "10", "600"}, {"A1", "白", "M", "10", "700"}});
    bill(db, BillKind::CKJH, Day, 2, {{"A1", "红", "M", "10", "800"}});
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "红", "M", "2", "200"}}, true, "C1");
    bill(db, BillKind::SXCH, Day, 2, {{"A1", "红", "M", "1", "100"}}, true, "C2");
    bill(db, BillKind::SXTH, Day, 1, {{"A1", "红", "M", "1", "100"}}, true, "C1");
    bill(db, BillKind::POS, Day, 1, {{"A1", "黑", "M", "1", "120"}});
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "红", "M", "5", "500"}}, false); // a draft never counts
    // Sold from warehouse 3 where the style has no stock row: cost 0, flagged.
    Db::exec(db, QStringLiteral("INSERT INTO SXCH (BillCode, dDate, IsSH, CKid, UnitCode, SXMan) VALUES ('X1', ?, TRUE, 3, 'C1', '张三')"),
             {Db::date(db, Day)});
    Db::exec(db, QStringLiteral("INSERT INTO SXCH_2 (BillCode, Sh, SpCode, SpColor, SpSize, SpQty, SpMoney) VALUES ('X1', 1, 'A1', '红', 'M', 1, 90)"));
    Reports::Filters f;
    QList<QVariantMap> r = rows(db, SalesReports::profit(e, SalesReports::ProfitBy::Goods, Day, Day, f));
    QCOMPARE(r.size(), 2); // 红 and 黑
    const QVariantMap red = r[0].value(QStringLiteral("SpColor")).toString() == QStringLiteral("红") ? r[0] : r[1];
    QCOMPARE(Money::fromVariant(red.value(QStringLiteral("SpQty"))), m("3"));    // 2 + 1 - 1 + 1
    QCOMPARE(Money::fromVariant(red.value(QStringLiteral("SpMoney"))), m("290")); // 200 + 100 - 100 + 90
    // 2 x 50 + 1 x 80 - 1 x 50 + 1 x 0
    QCOMPARE(Money::fromVariant(red.value(QStringLiteral("SpCost"))), m("130"));
    QCOMPARE(Money::fromVariant(red.value(QStringLiteral("Profit"))), m("160"));
    QCOMPARE(red.value(QStringLiteral("NoCost")).toInt(), 1);
    QCOMPARE(total(r, "SpQty"), m("4"));
    QCOMPARE(total(r, "PosQty"), m("1"));
    // The partner report adds up to the same totals.
    const QList<QVariantMap> p = rows(db, SalesReports::profit(e, SalesReports::ProfitBy::Partner, Day, Day, f));
    QCOMPARE(total(p, "SpMoney"), total(r, "SpMoney"));
    QCOMPARE(total(p, "SpCost"), total(r, "SpCost"));
    // Names are the goods list's; a style no longer in the list keeps the name on its lines.
    QCOMPARE(red.value(QStringLiteral("SpName")).toString(), QStringLiteral("名A1"));
    Db::exec(db, QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpKg, SpDw) VALUES ('A1', '衬衫', 'K1', '件')"));
    Db::exec(db, QStringLiteral("INSERT INTO SXCH_2 (BillCode, Sh, SpCode, SpName, SpKg, SpDw, SpColor, SpSize, SpQty, SpMoney)"
                                " VALUES ('X1', 2, 'Z9', '旧款', '旧规格', '条', '', '', 1, 10)"));
    r = rows(db, SalesReports::profit(e, SalesReports::ProfitBy::Goods, Day, Day, f));
    QCOMPARE(r.size(), 3);
    for (const QVariantMap &row : r) {
        const bool old = row.value(QStringLiteral("SpCode")).toString() == QStringLiteral("Z9");
        QCOMPARE(row.value(QStringLiteral("SpName")).toString(), old ? QStringLiteral("旧款") : QStringLiteral("衬衫"));
        QCOMPARE(row.value(QStringLiteral("SpKg")).toString(), old ? QStringLiteral("旧规格") : QStringLiteral("K1"));
        QCOMPARE(row.value(QStringLiteral("SpDw")).toString(), old ? QStringLiteral("条") : QStringLiteral("件"));
    }
    // A row that holds stock but was never bought into (a stocktake gain) has no average: its
    // sale costs 0 and is flagged like a line without a row.
    StockPosting::post(db, 1, QStringLiteral("A1"), QStringLiteral("蓝"), QStringLiteral("M"), m("5"), m("0"), m("0"));
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "蓝", "M", "1", "100"}}, true, "C1");
    for (const QVariantMap &row : rows(db, SalesReports::profit(e, SalesReports::ProfitBy::Goods, Day, Day, f))) {
        const QString color = row.value(QStringLiteral("SpColor")).toString();
        QCOMPARE(row.value(QStringLiteral("NoCost")).toInt(), color == QStringLiteral("黑") ? 0 : 1); // Z9 has no row either
        if (color == QStringLiteral("蓝"))
            QCOMPARE(Money::fromVariant(row.value(QStringLiteral("Profit"))), m("100"));
    }
    // Transfers without an amount bring pieces but no cost: warehouse 2 keeps its average of
    // 80 for red (not 80 x 9 / 13), and white, never bought there, is flagged there.
    bill(db, BillKind::CKDB, Day, 1, {{"A1", "红", "M", "4", "0"}, {"A1", "白", "M", "2", "0"}}, true, "", "张三", 2);
    const QDate next = Day.addDays(1);
    bill(db, BillKind::SXCH, next, 2, {{"A1", "红", "M", "1", "100"}, {"A1", "白", "M", "1", "100"}}, true, "C2");
    r = rows(db, SalesReports::profit(e, SalesReports::ProfitBy::Goods, next, next, f));
    QCOMPARE(r.size(), 2);
    for (const QVariantMap &row : r) {
        const bool white = row.value(QStringLiteral("SpColor")).toString() == QStringLiteral("白");
        QCOMPARE(Money::fromVariant(row.value(QStringLiteral("SpCost"))), white ? Money() : m("80"));
        QCOMPARE(row.value(QStringLiteral("NoCost")).toInt(), white ? 1 : 0);
    }
}

void TstStockReports::profitEmployeeByUniqueName()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("profitemp"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const Engine e = Engine(engine);
    Db::exec(db, QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName) VALUES ('E1', '张三'), ('E2', '王五'), ('E3', '王五')"));
    bill(db, BillKind::CKJH, Day, 1, {{"A1", "红", "M", "10", "500"}});
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "红", "M", "2", "200"}}, true, "C1", "张三");
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "红", "M", "1", "100"}}, true, "C1", "王五");
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "红", "M", "1", "100"}}, true, "C1", "无名");
    const QList<QVariantMap> r = rows(db, SalesReports::profit(e, SalesReports::ProfitBy::Employee, Day, Day, {}));
    // Every handler once, none doubled by two employees of one name, none dropped.
    QCOMPARE(r.size(), 3);
    QCOMPARE(total(r, "SpQty"), m("4"));
    for (const QVariantMap &row : r) {
        const QString man = row.value(QStringLiteral("Man")).toString();
        QCOMPARE(row.value(QStringLiteral("EmpCode")).toString(), man == QStringLiteral("张三") ? QStringLiteral("E1") : QString());
    }
}

// Sales saved through the bill and front-desk stores with the handler's code, beside bills from
// before codes were kept (a name only): each employee is one row under their code and current
// name, whatever the bills call them.
void TstStockReports::profitEmployeeByCode()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("profitcode"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const Engine e = Engine(engine);
    Db::exec(db, QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpPhone) VALUES ('E1', '张三', '111'),"
                                " ('E2', '王五', '222'), ('E3', '王五', '333'), ('E4', '李四', '444')"));
    bill(db, BillKind::CKJH, Day, 1, {{"A1", "红", "M", "1000", "50000"}});
    auto sell = [&](const char *code, const char *name, const char *qty) {
        BillStore::Header h;
        h.date = Day;
        h.man = QString::fromUtf8(name);
        h.manCode = QString::fromUtf8(code);
        h.ckId = 1;
        h.unitCode = QStringLiteral("C1");
        BillStore::Line l;
        l.sh = 1;
        l.spCode = QStringLiteral("A1");
        l.color = QStringLiteral("红");
        l.size = QStringLiteral("M");
        l.qty = m(qty);
        l.money = m(qty);
        const QString saved = BillStore::saveNew(db, BillKind::SXCH, h, {l}, QStringLiteral("admin"), Day);
        QCOMPARE(BillStore::load(db, BillKind::SXCH, saved)->header.manCode, h.manCode);
        QCOMPARE(int(BillConfirm::confirm(db, BillKind::SXCH, saved, QStringLiteral("admin")).status),
                 int(BillConfirm::Status::Ok));
    };
    sell("E2", "王五", "1");
    sell("E3", "王五", "2");
    sell("E4", "李四", "4");
    Db::exec(db, QStringLiteral("UPDATE ZlEmployee SET EmpName = '李思' WHERE EmpCode = 'E4'"));
    sell("E4", "李思", "8");
    sell("E1", "张三", "32");
    // Bills from before codes were kept: 张三 names one employee, 王五 two, 无名 none.
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "红", "M", "16", "16"}}, true, "C1", "张三");
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "红", "M", "64", "64"}}, true, "C1", "王五");
    bill(db, BillKind::SXCH, Day, 1, {{"A1", "红", "M", "128", "128"}}, true, "C1", "无名");
    // A front-desk sale counts for its cashier's code too.
    PosStore::Header till;
    till.date = Day;
    till.man = QStringLiteral("王五");
    till.manCode = QStringLiteral("E2");
    till.ckId = 1;
    PosLine line;
    line.spCode = QStringLiteral("A1");
    line.color = QStringLiteral("红");
    line.size = QStringLiteral("M");
    line.qty = m("256");
    line.price = m("1");
    line.jk = m("1");
    line.jkPrice = m("1");
    line.money = m("256");
    const QString posCode = PosStore::saveNew(db, till, {line}, m("256"), true, QStringLiteral("admin"), Day);
    QCOMPARE(PosStore::load(db, posCode)->header.manCode, QStringLiteral("E2"));

    QMap<QString, QString> got; // "code/name" -> "qty phone"
    for (const QVariantMap &row : rows(db, SalesReports::profit(e, SalesReports::ProfitBy::Employee, Day, Day, {})))
        got.insert(row.value(QStringLiteral("EmpCode")).toString() + QLatin1Char('/') + row.value(QStringLiteral("Man")).toString(),
                   Money::fromVariant(row.value(QStringLiteral("SpQty"))).toString(0) + QLatin1Char(' ')
                       + row.value(QStringLiteral("EmpPhone")).toString());
    const QMap<QString, QString> expected{
        {QStringLiteral("E1/张三"), QStringLiteral("48 111")},  // coded and old bills of the one 张三
        {QStringLiteral("E2/王五"), QStringLiteral("257 222")}, // two employees of one name: two rows
        {QStringLiteral("E3/王五"), QStringLiteral("2 333")},
        {QStringLiteral("E4/李思"), QStringLiteral("12 444")},  // renamed after selling: one row, today's name
        {QStringLiteral("/王五"), QStringLiteral("64 ")},       // an old bill whose name says nobody in particular
        {QStringLiteral("/无名"), QStringLiteral("128 ")},
    };
    QCOMPARE(got, expected);
    // The handler filter of the statistics and the bill details picks the same bills: an
    // employee by code (with the old bills of a name only they have), a typed name by the name.
    struct Pick
    {
        const char *code, *name, *sold, *wholesaleLines;
    };
    for (const Pick &p : {Pick{"E1", "张三", "48", "2"}, Pick{"E2", "王五", "257", "1"}, Pick{"E4", "李思", "12", "2"},
                          Pick{"", "王五", "323", "3"}, Pick{"", "", "511", "8"}}) {
        Reports::Filters f;
        f.manCode = QString::fromUtf8(p.code);
        f.man = QString::fromUtf8(p.name);
        const QList<QVariantMap> sold = rows(db, SalesReports::sales(e, SalesReports::Grouping::Day,
                                                                     SalesReports::Kind::Sales, Day, Day, f));
        QCOMPARE(total(sold, "SpQty"), m(p.sold));
        const QList<QVariantMap> lines = rows(db, BillDetails::detail(e, BillKind::SXCH, Day, Day, f));
        QCOMPARE(QString::number(lines.size()), QString::fromUtf8(p.wholesaleLines));
    }
}

void TstStockReports::billDetails_data()
{
    QTest::addColumn<int>("kind");
    for (BillKind k : {BillKind::CKJH, BillKind::CKTH, BillKind::SXCH, BillKind::SXTH, BillKind::SPRK, BillKind::SPCK, BillKind::KCPD})
        QTest::newRow(BillKinds::info(k).header) << int(k);
}

void TstStockReports::billDetails()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, kind);
    TestDb::Scratch s(Engine(engine), QStringLiteral("details"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const Engine e = Engine(engine);
    const BillKind k = BillKind(kind);
    QVERIFY(BillDetails::hasDetail(k));
    bill(db, k, QDate(2024, 3, 1), 1, {{"A1", "红", "M", "2", "20"}, {"A1", "黑", "M", "3", "30"}}, true, "C1", "张三");
    bill(db, k, QDate(2024, 3, 31), 1, {{"A1", "红", "M", "4", "40"}}, false, "C2", "李四");
    bill(db, k, QDate(2024, 4, 1), 1, {{"A1", "红", "M", "8", "80"}}, true, "C1", "张三");
    Reports::Filters f;
    auto run = [&] { return rows(db, BillDetails::detail(e, k, QDate(2024, 3, 1), QDate(2024, 3, 31), f)); };
    QCOMPARE(total(run(), "SpQty"), m("5"));
    f.state = Reports::State::All;
    QCOMPARE(total(run(), "SpQty"), m("9"));
    f.color = QStringLiteral("红");
    QCOMPARE(total(run(), "SpQty"), m("6"));
    f.man = QStringLiteral("李四");
    QCOMPARE(total(run(), "SpQty"), m("4"));
    if (BillKinds::info(k).trade) {
        f.unitCode = QStringLiteral("C1");
        QVERIFY(run().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TstStockReports)
#include "tst_stockreports.moc"
