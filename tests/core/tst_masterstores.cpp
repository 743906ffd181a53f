// The partner, employee and warehouse stores on both engines: saving and loading, text kept
// literally within the column sizes, the references that keep a record from being deleted,
// renames, and retiring a record instead of deleting it.
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/masterdata/employees.h"
#include "core/masterdata/partners.h"
#include "core/masterdata/warehouses.h"
#include "testdb.h"

#include <QTest>
#include <functional>

namespace {

// Connection name handed to every scratch account set in this test; each test builds one Shop at a
// time under it.
const QString Conn = QStringLiteral("masterstores");

// Turns a UTF-8 literal into a QString, so the data rows can stream Chinese and plain text alike
// into their QString columns.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Runs f and returns true only if it threw DbError. A normal return gives false, and any other
// exception passes through. One QCOMPARE can then check that a save was accepted or refused.
template <typename F> bool refused(F f)
{
    try {
        f();
    } catch (const DbError &) {
        return true;
    }
    return false;
}

// A scratch account set with the demonstration shop: partners G001..K003, employees Y001..Y004
// (Y002 王建国), warehouses 1 总仓 and 2 门店.
struct Shop
{
    // Opens a fresh scratch set on the given engine under Conn, filled with the demonstration
    // shop. Each test starts from the same records.
    explicit Shop(Engine engine) : scratch(engine, Conn, TestDb::Content::DemoShop) {}
    QSqlDatabase db() const { return scratch.db(); }
    QVariant value(const QString &sql, const QVariantList &args = {}) const
    {
        // Returns the first column of the first row. The text tests read an invalid QVariant as
        // "no such row".
        return Db::scalar(db(), sql, args);
    }
    TestDb::Scratch scratch;
};

// The code and name carry leading and trailing spaces, and the name holds a quote, a percent sign
// and an underscore. The tests can then check that saving trims padding and that lookups match
// these characters literally.
Partners::Partner samplePartner()
{
    Partners::Partner p;
    p.code = QStringLiteral("  K100 ");
    p.name = QStringLiteral(" O'Neil 100% 服饰_店 ");
    p.classId = 2;
    p.man = QStringLiteral("陈经理");
    p.phone = QStringLiteral("020-1");
    p.fax = QStringLiteral("020-2");
    p.addr = QStringLiteral("广州");
    p.email = QStringLiteral("a@b.cn");
    p.url = QStringLiteral("http://x.cn");
    p.bank = QStringLiteral("工行");
    p.accNo = QStringLiteral("6222");
    p.taxNo = QStringLiteral("9144");
    p.note = QStringLiteral("备注");
    // A price that differs from the default of a new Partner, so reading it back proves the value
    // was written.
    p.price = Money::fromUnits(8500);
    return p;
}

// The code and name are padded and the name holds a quote, as in the partner sample. Class 1 and a
// July date give the load test fixed values to compare.
Employees::Employee sampleEmployee()
{
    Employees::Employee e;
    e.code = QStringLiteral(" Y100 ");
    e.name = QStringLiteral(" 欧'阳 ");
    e.sex = QStringLiteral("女性");
    e.phone = QStringLiteral("139");
    e.addr = QStringLiteral("杭州");
    e.inDate = QDate(2023, 7, 15);
    e.note = QStringLiteral("备注");
    e.classId = 1;
    return e;
}

// No id is set: insert hands one out. The name is padded, and the keeper is the same name as demo
// employee Y002.
Warehouses::Warehouse sampleWarehouse()
{
    Warehouses::Warehouse w;
    w.name = QStringLiteral(" 北仓 ");
    w.man = QStringLiteral("王建国");
    w.linkMan = QStringLiteral("林小姐");
    w.phone = QStringLiteral("0571");
    w.addr = QStringLiteral("B区");
    w.note = QStringLiteral("新仓");
    return w;
}

// One record of a store with one text field set, saved as new; the table and key column the
// test reads it back from.
struct Target
{
    const char *table;
    const char *keyColumn;
    // The key the record is read back by when the column under test is not the key column: K100,
    // Y100, or warehouse id 3.
    QVariant key;
    // Builds the store's sample record, overwrites the one field named by the column, and inserts
    // it as new. A DbError from the insert reaches refused().
    std::function<void(const QSqlDatabase &, const QString &column, const QString &value)> save;
};

// Chooses the store by name. Any name other than "partner" or "employee" gets the warehouse.
Target target(const QString &store)
{
    if (store == QLatin1String("partner")) {
        return {
            "ZlCustom", "CusCode", QStringLiteral("K100"),
            [](const QSqlDatabase &db, const QString &column, const QString &value) {
                Partners::Partner p = samplePartner();
                const QHash<QString, QString Partners::Partner::*> fields = {
                    {"CusCode", &Partners::Partner::code}, {"CusName", &Partners::Partner::name},
                    {"CusBank", &Partners::Partner::bank}, {"CusNote", &Partners::Partner::note},
                    {"CusUrl", &Partners::Partner::url},
                };
                // The member pointer looked up by column name picks which field gets the test
                // value, so one lambda serves every column the data rows name for this store.
                p.*fields.value(column) = value;
                // The operator argument is required by insert; its value does not matter to these
                // tests.
                Partners::insert(db, p, QStringLiteral("系统管理员"));
            }};
    }
    if (store == QLatin1String("employee")) {
        return {"ZlEmployee", "EmpCode", QStringLiteral("Y100"),
                [](const QSqlDatabase &db, const QString &column, const QString &value) {
                    Employees::Employee e = sampleEmployee();
                    const QHash<QString, QString Employees::Employee::*> fields = {
                        {"EmpCode", &Employees::Employee::code},
                        {"EmpName", &Employees::Employee::name},
                        {"EmpNote", &Employees::Employee::note},
                        {"EmpAddr", &Employees::Employee::addr},
                    };
                    e.*fields.value(column) = value;
                    Employees::insert(db, e, QStringLiteral("系统管理员"));
                }};
    }
    // Warehouses are keyed by a numeric ID rather than a code. The demo shop holds ids 1 and 2, so
    // a new warehouse is expected at 3.
    return {"ZlCKInfo", "ID", 3,
            [](const QSqlDatabase &db, const QString &column, const QString &value) {
                Warehouses::Warehouse w = sampleWarehouse();
                const QHash<QString, QString Warehouses::Warehouse::*> fields = {
                    {"CKName", &Warehouses::Warehouse::name},
                    {"CKNote", &Warehouses::Warehouse::note},
                    {"CKMan", &Warehouses::Warehouse::man},
                };
                w.*fields.value(column) = value;
                // Checks that the new warehouse got the id that Target.key reads back by. When the
                // insert throws, the check is never reached and the throw counts as a refusal.
                QCOMPARE(Warehouses::insert(db, w, QStringLiteral("系统管理员")), 3);
            }};
}

// A row of `table` naming `key` in `column`.
void addUse(const QSqlDatabase &db, const QString &table, const QString &column,
            const QVariant &key, double count = 1)
{
    // Table and column names come from the test's own rows.
    if (table == QLatin1String("StockInfo")) {
        // Stock rows need a product, colour, size and count. The count decides whether a stock row
        // holds its warehouse, as warehouseEmptyStockGoesWithIt shows.
        Db::exec(db,
                 QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount)"
                                " VALUES (?, 'A2301', '黑色', 'M', ?)"),
                 {key, count});
        return;
    }
    // Static, so the counter keeps rising across tests and engines. Every bill row written by this
    // helper gets a distinct BillCode: X.1, X.2 and so on.
    static int bill = 0;
    // Other tables get only a bill code and the column that names the record.
    Db::exec(db, QStringLiteral("INSERT INTO %1 (BillCode, %2) VALUES (?, ?)").arg(table, column),
             {QStringLiteral("X.%1").arg(++bill), key});
}

} // namespace

class TstMasterStores : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs once per engine this run covers.
    void initTestCase_data()
    {
        // Global data: every test reads its engine with QFETCH_GLOBAL(int, engine) and runs once
        // per row.
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }

    void partnerSaveAndLoad();
    void employeeSaveAndLoad();
    void warehouseSaveLoadAndRename();
    void textKeptLiterallyWithinSize_data();
    void textKeptLiterallyWithinSize();
    void referencesBlockDelete_data();
    void referencesBlockDelete();
    void firstReferenceInOrder();
    void employeeRenameReleasesOldBills();
    void employeeCodeOnBillsKeepsTheRecord();
    void warehouseEmptyStockGoesWithIt();
    void retireInsteadOfDelete();
};

void TstMasterStores::partnerSaveAndLoad()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    const QSqlDatabase db = shop.db();
    const QDateTime created(QDate(2024, 3, 5), QTime(9, 30, 15));
    // The operator is passed padded and is read back trimmed further down. The creation time is
    // given explicitly so InputDate can be compared exactly.
    Partners::insert(db, samplePartner(), QStringLiteral(" 系统管理员 "), created);

    // The lookup code is trimmed too, so " K100" finds K100.
    QVERIFY(Partners::exists(db, QStringLiteral(" K100")));
    // Wildcards and quotes are plain characters.
    QVERIFY(!Partners::exists(db, QStringLiteral("K1%")));
    // A quoted condition is matched as a plain string and finds nothing.
    QVERIFY(!Partners::exists(db, QStringLiteral("K' OR '1'='1")));
    const std::optional<Partners::Partner> p = Partners::load(db, QStringLiteral("K100"));
    QVERIFY(p);
    QCOMPARE(p->code, QStringLiteral("K100"));
    QCOMPARE(p->name, QStringLiteral("O'Neil 100% 服饰_店"));
    QCOMPARE(p->classId, 2);
    // The sample sets no state; a new partner comes back enabled.
    QCOMPARE(p->state, QStringLiteral("启用"));
    QCOMPARE(QStringList({p->man, p->phone, p->fax, p->addr, p->email, p->url, p->bank, p->accNo,
                          p->taxNo, p->note}),
             QStringList({"陈经理", "020-1", "020-2", "广州", "a@b.cn", "http://x.cn", "工行",
                          "6222", "9144", "备注"}));
    QCOMPARE(p->price, Money::fromUnits(8500));
    // Balances are not taken from the record on insert and start at zero.
    QCOMPARE(p->ys, Money());
    QCOMPARE(p->yf, Money());
    const QVariantList key{QStringLiteral("K100")};
    // Dialect::toDateTime turns each engine's stored timestamp into a QDateTime so one comparison
    // works on both engines.
    QCOMPARE(Dialect::toDateTime(shop.value(
                 QStringLiteral("SELECT InputDate FROM ZlCustom WHERE CusCode = ?"), key)),
             created);
    QCOMPARE(shop.value(QStringLiteral("SELECT OperMan FROM ZlCustom WHERE CusCode = ?"), key)
                 .toString(),
             QStringLiteral("系统管理员"));
    // A partner saved without a discount has none: rate 1.
    QCOMPARE(Partners::Partner().price, Money::fromInt(1));

    // A change keeps the code, the balances and the creation time.
    Db::exec(db,
             QStringLiteral("UPDATE ZlCustom SET YsMoney = ?, YfMoney = ? WHERE CusCode = 'K100'"),
             {Db::money(db, Money::fromInt(120)), Db::money(db, Money::fromInt(30))});
    // A copy of the loaded record. The balances were just changed behind its back, so the loaded
    // ys and yf no longer match the row.
    Partners::Partner changed = *p;
    changed.name = QStringLiteral(" 新名 ");
    changed.state = QStringLiteral("停用");
    changed.classId = 3;
    changed.price = Money::fromInt(1);
    // If update wrote balances, YsMoney would become 999. The check below expects the 120 written
    // directly.
    changed.ys = Money::fromInt(999); // never written
    const QDateTime later = created.addDays(1);
    // A later time is passed so LastModDate can be told apart from InputDate. Update returns true
    // when the row was found.
    QVERIFY(Partners::update(db, changed, QStringLiteral("店长"), later));
    const std::optional<Partners::Partner> q = Partners::load(db, QStringLiteral("K100"));
    QCOMPARE(q->name, QStringLiteral("新名"));
    QCOMPARE(q->state, QStringLiteral("停用"));
    QCOMPARE(q->classId, 3);
    QCOMPARE(q->price, Money::fromInt(1));
    // The balances written by the raw UPDATE survive the change.
    QCOMPARE(q->ys, Money::fromInt(120));
    QCOMPARE(q->yf, Money::fromInt(30));
    QCOMPARE(Dialect::toDateTime(shop.value(
                 QStringLiteral("SELECT InputDate FROM ZlCustom WHERE CusCode = ?"), key)),
             created);
    QCOMPARE(Dialect::toDateTime(shop.value(
                 QStringLiteral("SELECT LastModDate FROM ZlCustom WHERE CusCode = ?"), key)),
             later);
    QCOMPARE(shop.value(QStringLiteral("SELECT OperMan FROM ZlCustom WHERE CusCode = ?"), key)
                 .toString(),
             QStringLiteral("店长"));

    // A second partner with the same code is refused by the key; a change of a partner that is
    // gone reports it.
    QVERIFY(refused([&] { Partners::insert(db, samplePartner(), QString()); }));
    // No partner has this code, so update returns false, and the load below shows no row was
    // created.
    changed.code = QStringLiteral("K999");
    QVERIFY(!Partners::update(db, changed, QString()));
    QVERIFY(!Partners::load(db, QStringLiteral("K999")));
    // The demo shop's partners plus K100 make 6. The refused duplicate and the failed update added
    // none.
    QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM ZlCustom")).toInt(), 6);
}

void TstMasterStores::employeeSaveAndLoad()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    const QSqlDatabase db = shop.db();
    const QDateTime created(QDate(2024, 3, 5), QTime(9, 30, 15));
    Employees::insert(db, sampleEmployee(), QStringLiteral("系统管理员"), created);
    // A trailing space in the lookup is trimmed, and the underscore in "Y10_" is a plain
    // character, so it does not match Y100.
    QVERIFY(Employees::exists(db, QStringLiteral("Y100 ")));
    QVERIFY(!Employees::exists(db, QStringLiteral("Y10_")));
    const std::optional<Employees::Employee> e = Employees::load(db, QStringLiteral("Y100"));
    QVERIFY(e);
    QCOMPARE(e->code, QStringLiteral("Y100"));
    QCOMPARE(e->name, QStringLiteral("欧'阳"));
    QCOMPARE(e->sex, QStringLiteral("女性"));
    QCOMPARE(e->inDate, QDate(2023, 7, 15));
    // A new employee starts in the first state of Employees::states().
    QCOMPARE(e->state, QStringLiteral("在职"));
    QCOMPARE(e->classId, 1);
    QCOMPARE(e->note, QStringLiteral("备注"));
    // The date of joining is a day, without a time.
    const QVariant stored =
        shop.value(QStringLiteral("SELECT EmpInDate FROM ZlEmployee WHERE EmpCode = 'Y100'"));
    // The stored value comes back at midnight, which shows the time part is dropped.
    QCOMPARE(Dialect::toDateTime(stored).time(), QTime(0, 0));

    Employees::Employee changed = *e;
    changed.name = QStringLiteral("欧阳");
    changed.state = QStringLiteral("离职");
    changed.sex = QStringLiteral("未知");
    // A leap day, to check that the date round-trips unchanged.
    changed.inDate = QDate(2020, 2, 29);
    QVERIFY(Employees::update(db, changed, QStringLiteral("店长"), created.addDays(2)));
    const std::optional<Employees::Employee> f = Employees::load(db, QStringLiteral("Y100"));
    QCOMPARE(f->name, QStringLiteral("欧阳"));
    QCOMPARE(f->state, QStringLiteral("离职"));
    QCOMPARE(f->sex, QStringLiteral("未知"));
    QCOMPARE(f->inDate, QDate(2020, 2, 29));
    QCOMPARE(Dialect::toDateTime(shop.value(
                 QStringLiteral("SELECT InputDate FROM ZlEmployee WHERE EmpCode = 'Y100'"))),
             created);
    QCOMPARE(Dialect::toDateTime(shop.value(
                 QStringLiteral("SELECT LastModDate FROM ZlEmployee WHERE EmpCode = 'Y100'"))),
             created.addDays(2));

    // The same code again is refused by the key, as with partners.
    QVERIFY(refused([&] { Employees::insert(db, sampleEmployee(), QString()); }));
    changed.code = QStringLiteral("Y999");
    QVERIFY(!Employees::update(db, changed, QString()));
    // The fixed choices the store offers, in order.
    QCOMPARE(Employees::sexes(), QStringList({"男性", "女性", "未知"}));
    QCOMPARE(Employees::states(), QStringList({"在职", "离职"}));
}

void TstMasterStores::warehouseSaveLoadAndRename()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    const QSqlDatabase db = shop.db();
    // The demo shop has warehouses 1 and 2, so the first new one gets id 3.
    const int id = Warehouses::insert(db, sampleWarehouse(), QStringLiteral("系统管理员"));
    QCOMPARE(id, 3);
    std::optional<Warehouses::Warehouse> w = Warehouses::load(db, id);
    QVERIFY(w);
    QCOMPARE(QStringList({w->name, w->man, w->linkMan, w->phone, w->addr, w->note}),
             QStringList({"北仓", "王建国", "林小姐", "0571", "B区", "新仓"}));
    QVERIFY(!Warehouses::load(db, 99));

    // Names: another warehouse's name is taken, the warehouse's own is not.
    QVERIFY(Warehouses::nameExists(db, QStringLiteral(" 总仓 ")));
    // The third argument is a warehouse left out of the check. With 3 left out, 总仓 still belongs
    // to 1.
    QVERIFY(Warehouses::nameExists(db, QStringLiteral("总仓"), id));
    // 北仓 is warehouse 3's own name, so leaving 3 out makes it free.
    QVERIFY(!Warehouses::nameExists(db, QStringLiteral("北仓"), id));
    QVERIFY(Warehouses::nameExists(db, QStringLiteral("北仓"), 1));
    // The underscore is not a wildcard, so no name of the form "?仓" matches.
    QVERIFY(!Warehouses::nameExists(db, QStringLiteral("_仓")));

    // A renamed warehouse keeps its id, so the bills and stock that name it still do.
    addUse(db, QStringLiteral("CKJH"), QStringLiteral("CKid"), id);
    addUse(db, QStringLiteral("StockInfo"), QStringLiteral("StockID"), id, 5);
    w->name = QStringLiteral("北区总库");
    QVERIFY(Warehouses::update(db, *w, QStringLiteral("店长")));
    QCOMPARE(Warehouses::load(db, id)->name, QStringLiteral("北区总库"));
    // Still 3 rows: the rename changed the existing row instead of adding one.
    QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM ZlCKInfo")).toInt(), 3);
    QCOMPARE(
        shop.value(QStringLiteral("SELECT c.CKName FROM CKJH b JOIN ZlCKInfo c ON c.ID = b.CKid"))
            .toString(),
        QStringLiteral("北区总库"));
    QCOMPARE(shop.value(QStringLiteral("SELECT c.CKName FROM StockInfo s JOIN ZlCKInfo c"
                                       " ON c.ID = s.StockID"))
                 .toString(),
             QStringLiteral("北区总库"));
    // No warehouse 99 exists, so update reports false.
    w->id = 99;
    QVERIFY(!Warehouses::update(db, *w, QString()));
}

void TstMasterStores::textKeptLiterallyWithinSize_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("stored");
    // Fifty copies of one CJK character. Fifty is accepted and fifty-one refused, so the limit
    // counts characters, not bytes.
    const QString fifty(50, QChar(0x540D)); // 名
    const QString sixty(60, QLatin1Char('x'));
    const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s", name); };
    row("partner name of 50") << s("partner") << s("CusName") << fifty << true;
    row("partner name of 51") << s("partner") << s("CusName") << QString(fifty + QLatin1Char('x'))
                              << false;
    row("partner name of 60") << s("partner") << s("CusName") << sixty << false;
    // Four spaces of padding make 54 characters. After trimming, 50 remain and the row is stored.
    row("padding is trimmed before the limit")
        << s("partner") << s("CusName")
        << QString(QStringLiteral("  ") + fifty + QStringLiteral("  ")) << true;
    row("partner remark of 60") << s("partner") << s("CusNote") << sixty << false;
    // The bank column is wider than the name and remark, so 60 characters fit.
    row("partner bank of 60") << s("partner") << s("CusBank") << sixty << true;
    // Quotes and a comment marker are stored as they are.
    row("partner code with quotes") << s("partner") << s("CusCode") << s("K'1\"--") << true;
    row("partner code with wildcards") << s("partner") << s("CusCode") << s("100%_\\") << true;
    row("partner code of 60") << s("partner") << s("CusCode") << sixty << false;
    // Statement text is stored as text. The test later checks that ZlCustom still exists.
    row("partner url with statement")
        << s("partner") << s("CusUrl") << s("'); DROP TABLE ZlCustom;--") << true;
    row("employee code with quote") << s("employee") << s("EmpCode") << s("Y'1") << true;
    row("employee name of 50") << s("employee") << s("EmpName") << fifty << true;
    row("employee name of 60") << s("employee") << s("EmpName") << sixty << false;
    row("employee remark of 60") << s("employee") << s("EmpNote") << sixty << false;
    row("employee address with percent")
        << s("employee") << s("EmpAddr") << s("100% 路_1号") << true;
    row("warehouse name of 50") << s("warehouse") << s("CKName") << fifty << true;
    row("warehouse name of 60") << s("warehouse") << s("CKName") << sixty << false;
    row("warehouse remark of 60") << s("warehouse") << s("CKNote") << sixty << false;
    row("warehouse keeper with quote") << s("warehouse") << s("CKMan") << s("O'Neil") << true;
}

void TstMasterStores::textKeptLiterallyWithinSize()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, store);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, stored);
    Shop shop{Engine(engine)};
    Target t = target(store);
    // Only a DbError counts as refused. Any other exception fails the test.
    const bool wasRefused = refused([&] { t.save(shop.db(), column, value); });
    // Accepted rows must not throw, and over-size rows must throw.
    QCOMPARE(wasRefused, !stored);
    // A code column is also the key the row is read back by.
    const QVariant key = column == QLatin1String(t.keyColumn) ? QVariant(value.trimmed()) : t.key;
    const QVariant back =
        shop.value(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                       .arg(column, QLatin1String(t.table), QLatin1String(t.keyColumn)),
                   {key});
    // A stored value comes back trimmed and otherwise unchanged, wildcards and quotes included.
    if (stored)
        QCOMPARE(back.toString(), value.trimmed());
    else
        QVERIFY(!back.isValid());
    // Holds for every row, and so shows that the statement text in the url row ran nothing.
    QVERIFY(Db::tableExists(shop.db(), QStringLiteral("ZlCustom")));
}

void TstMasterStores::referencesBlockDelete_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    struct Use
    {
        const char *store, *table, *column;
    };
    // Each row is one place a bill or balance refers to a record. Partners are referred to by
    // code, employees by name in the operator columns, and warehouses by id. Transfers name
    // warehouses in both OutCK and InCK.
    const Use uses[] = {
        {"partner", "CKJH", "UnitCode"},       {"partner", "CKTH", "UnitCode"},
        {"partner", "SXCH", "UnitCode"},       {"partner", "SXTH", "UnitCode"},
        {"partner", "JHFK", "UnitCode"},       {"partner", "SXSK", "UnitCode"},
        {"partner", "SXPOS", "UnitCode"},      {"partner", "ZlInitMoney", "UnitCode"},
        {"employee", "CKJH", "JhMan"},         {"employee", "CKTH", "ThMan"},
        {"employee", "SXCH", "SXMan"},         {"employee", "SXTH", "SXMan"},
        {"employee", "JHFK", "FKMan"},         {"employee", "SXSK", "SKMan"},
        {"warehouse", "CKJH", "CKid"},         {"warehouse", "CKTH", "CKid"},
        {"warehouse", "SXCH", "CKid"},         {"warehouse", "SXTH", "CKid"},
        {"warehouse", "SPRK", "CKid"},         {"warehouse", "SPCK", "CKid"},
        {"warehouse", "KCPD", "CKid"},         {"warehouse", "CKDB", "OutCK"},
        {"warehouse", "CKDB", "InCK"},         {"warehouse", "SXPOS", "CKid"},
        {"warehouse", "StockInfo", "StockID"},
    };
    for (const Use &u : uses) {
        QTest::addRow("%s %s.%s", u.store, u.table, u.column)
            << QString::fromLatin1(u.store) << QString::fromLatin1(u.table)
            << QString::fromLatin1(u.column);
    }
}

void TstMasterStores::referencesBlockDelete()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, store);
    QFETCH(QString, table);
    QFETCH(QString, column);
    Shop shop{Engine(engine)};
    const QSqlDatabase db = shop.db();
    // Each store: what the bills hold, what is checked, what is deleted, whether it is there.
    std::function<QString()> usedIn, remove;
    std::function<bool()> present;
    QVariant held;
    if (store == QLatin1String("partner")) {
        held = QStringLiteral("K001");
        // The padded code is trimmed before the check.
        usedIn = [&] { return Partners::usedIn(db, QStringLiteral(" K001 ")); };
        remove = [&] { return Partners::remove(db, QStringLiteral("K001")); };
        present = [&] { return Partners::exists(db, QStringLiteral("K001")); };
    } else if (store == QLatin1String("employee")) {
        held = QStringLiteral("王建国");
        // Bills hold the employee's name, so the reference check takes the name 王建国 while remove
        // takes the code Y002 of the same employee.
        usedIn = [&] { return Employees::usedIn(db, QStringLiteral("王建国 ")); };
        remove = [&] { return Employees::remove(db, QStringLiteral("Y002")); };
        present = [&] { return Employees::exists(db, QStringLiteral("Y002")); };
    } else {
        held = 1;
        usedIn = [&] { return Warehouses::usedIn(db, 1); };
        remove = [&] { return Warehouses::remove(db, 1); };
        present = [&] { return Warehouses::load(db, 1).has_value(); };
    }
    // The demo shop starts with nothing referring to the record.
    QCOMPARE(usedIn(), QString());
    // Rows naming other records do not count.
    addUse(db, table, column,
           store == QLatin1String("warehouse") ? QVariant(2)
           : store == QLatin1String("partner") ? QVariant(QStringLiteral("K00"))
                                               : QVariant(QStringLiteral("王建")));
    QCOMPARE(usedIn(), QString());
    addUse(db, table, column, held);
    // usedIn names the table holding the reference.
    QCOMPARE(usedIn(), table);
    // Remove refuses with the same table name and leaves the record in place.
    QCOMPARE(remove(), table);
    QVERIFY(present());
    // Without the row naming it, the record goes.
    Db::exec(db, QStringLiteral("DELETE FROM %1").arg(table));
    // An empty string means the record was deleted.
    QCOMPARE(remove(), QString());
    QVERIFY(!present());
    // Deleting what is already gone is no error.
    QCOMPARE(remove(), QString());
}

void TstMasterStores::firstReferenceInOrder()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    const QSqlDatabase db = shop.db();
    const QString code = QStringLiteral("G001");
    // With only SXTH referring to G001, usedIn reports SXTH.
    addUse(db, QStringLiteral("SXTH"), QStringLiteral("UnitCode"), code);
    QCOMPARE(Partners::usedIn(db, code), QStringLiteral("SXTH"));
    addUse(db, QStringLiteral("SXSK"), QStringLiteral("UnitCode"), code);
    addUse(db, QStringLiteral("CKTH"), QStringLiteral("UnitCode"), code);
    // CKTH was added last but is reported, so the check order is fixed and puts CKTH before both
    // SXTH and SXSK.
    QCOMPARE(Partners::usedIn(db, code), QStringLiteral("CKTH"));
    addUse(db, QStringLiteral("KCPD"), QStringLiteral("CKid"), 2);
    addUse(db, QStringLiteral("SPRK"), QStringLiteral("CKid"), 2);
    // SPRK is reported over KCPD, which was added first, so SPRK comes earlier in the warehouse
    // check order.
    QCOMPARE(Warehouses::usedIn(db, 2), QStringLiteral("SPRK"));
}

void TstMasterStores::employeeRenameReleasesOldBills()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    const QSqlDatabase db = shop.db();
    // The bill names Y004 by its current name, so remove refuses.
    addUse(db, QStringLiteral("CKJH"), QStringLiteral("JhMan"), QStringLiteral("刘小军"));
    QCOMPARE(Employees::remove(db, QStringLiteral("Y004")), QStringLiteral("CKJH"));
    // Bills keep the old name: after a rename they no longer hold the record.
    Employees::Employee e = *Employees::load(db, QStringLiteral("Y004"));
    e.name = QStringLiteral("刘军");
    QVERIFY(Employees::update(db, e, QString()));
    // The rename does not rewrite bills; the bill still holds the old name.
    QCOMPARE(shop.value(QStringLiteral("SELECT JhMan FROM CKJH")).toString(),
             QStringLiteral("刘小军"));
    // Nothing names the new name, and the old name no longer matches the record, so remove goes
    // ahead.
    QCOMPARE(Employees::usedIn(db, QStringLiteral("刘军")), QString());
    QCOMPARE(Employees::remove(db, QStringLiteral("Y004")), QString());
    QVERIFY(!Employees::exists(db, QStringLiteral("Y004")));
}

void TstMasterStores::employeeCodeOnBillsKeepsTheRecord()
{
    // A front-desk sale keeps the cashier's code: renamed or not, the employee stays, so the
    // code is never handed to someone else with the sale's statistics.
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    const QSqlDatabase db = shop.db();
    // A prefix of the code does not count.
    addUse(db, QStringLiteral("SXPOS"), QStringLiteral("EmpCode"), QStringLiteral("Y0"));
    QCOMPARE(Employees::codeUsedIn(db, QStringLiteral("Y004")), QString());
    addUse(db, QStringLiteral("SXPOS"), QStringLiteral("EmpCode"), QStringLiteral("Y004"));
    // The padded code is trimmed before the check.
    QCOMPARE(Employees::codeUsedIn(db, QStringLiteral(" Y004 ")), QStringLiteral("SXPOS"));
    Employees::Employee e = *Employees::load(db, QStringLiteral("Y004"));
    e.name = QStringLiteral("刘军");
    QVERIFY(Employees::update(db, e, QString()));
    // Unlike the name on other bills, the code on the sale still holds the record after the
    // rename, and remove reports SXPOS.
    QCOMPARE(Employees::remove(db, QStringLiteral("Y004")), QStringLiteral("SXPOS"));
    QVERIFY(Employees::exists(db, QStringLiteral("Y004")));
}

void TstMasterStores::warehouseEmptyStockGoesWithIt()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    const QSqlDatabase db = shop.db();
    // Warehouse 2 gets a stock row with a count of 0, and warehouse 1 gets one with a count of 4.
    addUse(db, QStringLiteral("StockInfo"), QStringLiteral("StockID"), 2, 0);
    addUse(db, QStringLiteral("StockInfo"), QStringLiteral("StockID"), 1, 4);
    // Stock with a count of zero is not a reference.
    QCOMPARE(Warehouses::usedIn(db, 2), QString());
    // The warehouse is removed, and its zero-count stock row is deleted with it.
    QCOMPARE(Warehouses::remove(db, 2), QString());
    QVERIFY(!Warehouses::load(db, 2));
    QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM StockInfo WHERE StockID = 2")).toInt(),
             0);
    // The other warehouse's stock stays.
    QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM StockInfo WHERE StockID = 1")).toInt(),
             1);
    // A negative count is stock too.
    Db::exec(db, QStringLiteral("UPDATE StockInfo SET SpCount = -2"));
    QCOMPARE(Warehouses::remove(db, 1), QStringLiteral("StockInfo"));
    // Ids are never handed out again, so nothing that named a deleted warehouse can come to
    // name a new one.
    QCOMPARE(Warehouses::insert(db, sampleWarehouse(), QString()), 3);
}

void TstMasterStores::retireInsteadOfDelete()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    const QSqlDatabase db = shop.db();
    // The padded code is trimmed, and setState returns true when the partner exists.
    QVERIFY(Partners::setState(db, QStringLiteral(" K002 "), Partners::StateOff));
    QCOMPARE(Partners::load(db, QStringLiteral("K002"))->state, QStringLiteral("停用"));
    QVERIFY(Partners::setState(db, QStringLiteral("K002"), Partners::StateOn));
    QCOMPARE(Partners::load(db, QStringLiteral("K002"))->state, QStringLiteral("启用"));
    // No partner K9 exists, so setState returns false.
    QVERIFY(!Partners::setState(db, QStringLiteral("K9"), Partners::StateOff));
    QVERIFY(Employees::setState(db, QStringLiteral("Y001"), Employees::StateOff));
    QCOMPARE(Employees::load(db, QStringLiteral("Y001"))->state, QStringLiteral("离职"));
    QVERIFY(!Employees::setState(db, QStringLiteral("Y9"), Employees::StateOff));
    // Only the state changes.
    QCOMPARE(Employees::load(db, QStringLiteral("Y001"))->name, QStringLiteral("林小姐"));
}

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TstMasterStores)
#include "tst_masterstores.moc"
