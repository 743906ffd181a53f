// Bill codes: every kind, goods, money and the till, draws its codes from one drawer. A deleted
// bill's code never comes back, an account set whose bills predate the drawer continues after
// them, the code a window shows first is a peek that takes nothing, and two workstations never
// get the same code. On both engines.
#include "core/bills/billkinds.h"
#include "core/bills/billstore.h"
#include "core/bills/moneystore.h"
#include "core/data/billcodes.h"
#include "core/data/database.h"
#include "core/finance/banks.h"
#include "core/pos/posstore.h"
#include "testdb.h"

#include <QTest>
#include <atomic>
#include <thread>

namespace {

const QDate Day(2024, 3, 5);

const BillKindInfo &info(int kind)
{
    return BillKinds::info(BillKind(kind));
}

// The code `n` of the day under the kind's prefix: "JH.20240305-00003".
QString codeOf(int kind, int n)
{
    return QLatin1String(info(kind).prefix) +
           QStringLiteral("20240305-%1").arg(n, 5, 10, QLatin1Char('0'));
}

int anAccount(const QSqlDatabase &db)
{
    Banks::Bank b;
    b.name = QStringLiteral("现金");
    b.code = QStringLiteral("0001");
    return Banks::add(db, b, QStringLiteral("admin"));
}

// A new bill of the kind, stored the way its window (or the till) stores it.
QString saveNew(const QSqlDatabase &db, int kind, int bankId)
{
    const BillKindInfo &k = info(kind);
    if (k.tillSale) {
        PosStore::Header h;
        h.date = Day;
        h.man = QStringLiteral("a");
        return PosStore::saveNew(db, h, {}, Money(), false, QStringLiteral("a"), Day);
    }
    if (k.movesStock()) {
        BillStore::Header h;
        h.date = Day;
        h.man = QStringLiteral("a");
        return BillStore::saveNew(db, BillKind(kind), h, {}, QStringLiteral("a"), Day);
    }
    MoneyStore::Header h;
    h.date = Day;
    h.man = QStringLiteral("a");
    h.bankId = bankId;
    return MoneyStore::saveNew(db, BillKind(kind), h, {}, QStringLiteral("a"), Day);
}

bool remove(const QSqlDatabase &db, int kind, const QString &code)
{
    const BillKindInfo &k = info(kind);
    if (k.tillSale)
        return PosStore::remove(db, code);
    if (k.movesStock())
        return BillStore::remove(db, BillKind(kind), code);
    return MoneyStore::remove(db, BillKind(kind), code);
}

QString peek(const QSqlDatabase &db, int kind)
{
    return BillCodes::peek(db, QLatin1String(info(kind).header), QLatin1String(info(kind).prefix),
                           Day);
}

} // namespace

class TstBillCodes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void deletedCodeNeverComesBack_data() { everyKind(); }
    void deletedCodeNeverComesBack();
    void olderBillsAreContinued_data() { everyKind(); }
    void olderBillsAreContinued();
    void peekThenAnotherWorkstationSaves_data() { everyKind(); }
    void peekThenAnotherWorkstationSaves();
    void twoWorkstationsDrawAtOnce_data();
    void twoWorkstationsDrawAtOnce();

private:
    static void everyKind()
    {
        QTest::addColumn<int>("kind");
        for (const BillKindInfo &k : BillKinds::all())
            QTest::newRow(k.header) << int(k.kind);
    }
};

void TstBillCodes::deletedCodeNeverComesBack()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, kind);
    TestDb::Scratch s(Engine(engine), QStringLiteral("codes"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int bank = anAccount(db);
    QCOMPARE(peek(db, kind), codeOf(kind, 1));
    QCOMPARE(saveNew(db, kind, bank), codeOf(kind, 1));
    QCOMPARE(saveNew(db, kind, bank), codeOf(kind, 2));
    QVERIFY(remove(db, kind, codeOf(kind, 2)));
    // The deleted bill was the day's last: its code is still not handed out again.
    QCOMPARE(peek(db, kind), codeOf(kind, 3));
    QCOMPARE(peek(db, kind), codeOf(kind, 3));
    QCOMPARE(saveNew(db, kind, bank), codeOf(kind, 3));
    // Another day starts at one.
    QCOMPARE(BillCodes::peek(db, QLatin1String(info(kind).header), QLatin1String(info(kind).prefix),
                             Day.addDays(1)),
             QLatin1String(info(kind).prefix) + QStringLiteral("20240306-00001"));
}

void TstBillCodes::olderBillsAreContinued()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, kind);
    TestDb::Scratch s(Engine(engine), QStringLiteral("codes"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int bank = anAccount(db);
    // A bill stored before the drawer kept its numbers: the day has no row in it.
    Db::exec(db,
             QStringLiteral("INSERT INTO %1 (BillCode, IsSH) VALUES (?, FALSE)")
                 .arg(QLatin1String(info(kind).header)),
             {codeOf(kind, 7)});
    // Codes that sort just after the day's (the next day's, a till's own header) never count.
    for (const QString &after : {QLatin1String(info(kind).prefix) + QStringLiteral("20240305.00099"),
                                 QLatin1String(info(kind).prefix) + QStringLiteral("20240306-00050"),
                                 QLatin1String(info(kind).prefix) + QStringLiteral("T-20240305-00077")})
        Db::exec(db, QStringLiteral("INSERT INTO %1 (BillCode, IsSH) VALUES (?, FALSE)").arg(QLatin1String(info(kind).header)),
                 {after});
    QCOMPARE(peek(db, kind), codeOf(kind, 8));
    QCOMPARE(saveNew(db, kind, bank), codeOf(kind, 8));
    QCOMPARE(saveNew(db, kind, bank), codeOf(kind, 9));
}

void TstBillCodes::peekThenAnotherWorkstationSaves()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, kind);
    TestDb::Scratch s(Engine(engine), QStringLiteral("codes"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    const int bank = anAccount(db);
    {
        const QSqlDatabase other = Db::open(QStringLiteral("codes-other"), s.spec());
        // This window shows the next code; another workstation saves first and takes it.
        QCOMPARE(peek(db, kind), codeOf(kind, 1));
        QCOMPARE(saveNew(other, kind, bank), codeOf(kind, 1));
        // The save draws for real and gets the one after.
        QCOMPARE(saveNew(db, kind, bank), codeOf(kind, 2));
        QCOMPARE(peek(other, kind), codeOf(kind, 3));
    }
    Db::close(QStringLiteral("codes-other"));
}

void TstBillCodes::twoWorkstationsDrawAtOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("goods") << int(BillKind::CKJH);
    QTest::newRow("money") << int(BillKind::SRDJ);
    QTest::newRow("till") << int(BillKind::POS);
}

void TstBillCodes::twoWorkstationsDrawAtOnce()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, kind);
    TestDb::Scratch s(Engine(engine), QStringLiteral("codes"), TestDb::Content::AccountSet);
    const int bank = anAccount(s.db());
    constexpr int Each = 12;
    QStringList codes[2];
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            const QString conn = QStringLiteral("codes%1").arg(i);
            try {
                const QSqlDatabase mine = Db::open(conn, s.spec());
                for (int n = 0; n < Each; ++n)
                    codes[i] << saveNew(mine, kind, bank);
            } catch (const DbError &e) {
                qWarning("%s", qPrintable(e.text()));
                ++errors;
            }
            Db::close(conn);
        });
    }
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(errors.load(), 0);
    // Every number of the day once, none skipped, none twice.
    QStringList all = codes[0] + codes[1];
    all.sort();
    QStringList expected;
    for (int n = 1; n <= 2 * Each; ++n)
        expected << codeOf(kind, n);
    QCOMPARE(all, expected);
}

QTEST_GUILESS_MAIN(TstBillCodes)
#include "tst_billcodes.moc"
