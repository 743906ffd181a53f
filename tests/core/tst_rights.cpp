// Operators' rights: menu commands by item name (without regard to case, last row deciding)
// and the guarded controls under a module.
#include "core/app/rights.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "testdb.h"

#include <QTest>

class TstRights : public QObject
{
    Q_OBJECT

private slots:
    // Every test runs once per engine this run covers.
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void menuAndControls();
    void failedReadRefuses_data();
    void failedReadRefuses();
};

void TstRights::menuAndControls()
{
    QFETCH_GLOBAL(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("rights"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    // A second operator with the catalogue and no rights, as a new operator gets it.
    Db::exec(db, QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName,"
                                " ModuleChName, IfForm, CanPop) SELECT 'clerk', MainKey, UpKey,"
                                " ModuleEnName, ModuleChName, IfForm, 0 FROM ZlFunModule"));
    Db::exec(db, QStringLiteral("UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = 'clerk'"
                                " AND ModuleEnName IN ('mmCKJH', 'btnAdd')"));

    const Rights::RightRows admin = Rights::menuRights(db, QStringLiteral("admin"));
    QVERIFY(Rights::menuAllowed(admin, QStringLiteral("mmCKJH")));
    QVERIFY(Rights::menuAllowed(admin, QStringLiteral("MMckjh")));
    const Rights::RightRows clerk = Rights::menuRights(db, QStringLiteral("clerk"));
    QVERIFY(Rights::menuAllowed(clerk, QStringLiteral("mmCKJH")));
    QVERIFY(!Rights::menuAllowed(clerk, QStringLiteral("mmSXCH")));
    // Items the catalogue does not know keep their state.
    QVERIFY(Rights::menuAllowed(clerk, QStringLiteral("mmSomethingNew")));
    // An operator with no rows at all is refused every catalogue entry: a missing row is no
    // permission. Entries outside the catalogue still keep their state.
    const Rights::RightRows nobody = Rights::menuRights(db, QStringLiteral("nobody"));
    QVERIFY(!nobody.readFailed());
    QVERIFY(!Rights::menuAllowed(nobody, QStringLiteral("mmCKJH")));
    QVERIFY(!Rights::menuAllowed(nobody, QStringLiteral("mmOperMan")));
    QVERIFY(Rights::menuAllowed(nobody, QStringLiteral("mmSomethingNew")));
    QVERIFY(!Rights::operatorMay(db, QStringLiteral("nobody"), QStringLiteral("mmCKJH"),
                                 QStringLiteral("btnAdd")));

    // Controls: the module key matches without regard to case (mmCkInfo is the menu's spelling,
    // the warehouse windows ask for mmCKInfo).
    QHash<QString, bool> controls =
        Rights::controlRights(db, QStringLiteral("clerk"), QStringLiteral("MMCKJH")).rows;
    QCOMPARE(controls.size(), 9);
    // Names are kept in lower case: a row spelt otherwise decides all the same.
    QCOMPARE(controls.value(QStringLiteral("btnadd")), true);
    QCOMPARE(controls.value(QStringLiteral("btndel")), false);
    controls = Rights::controlRights(db, QStringLiteral("clerk"), QStringLiteral("mmCKInfo")).rows;
    QVERIFY(Rights::operatorMay(db, QStringLiteral("clerk"), QStringLiteral("mmCKJH"), QStringLiteral("btnAdd")));
    QVERIFY(!Rights::operatorMay(db, QStringLiteral("clerk"), QStringLiteral("mmCKJH"), QStringLiteral("btnDel")));
    QVERIFY(controls.contains(QStringLiteral("btnmod")));
    // Quotes in the operator code are just data.
    // Quotes in the operator code are just data: such an operator has no row, so every
    // catalogue entry is refused.
    const Rights::RightRows injected =
        Rights::controlRights(db, QStringLiteral("x' OR '1'='1"), QStringLiteral("mmCKJH"));
    QVERIFY(!injected.rows.isEmpty());
    QVERIFY(!injected.rows.values().contains(true));

    // With several rows for one item, the last one decides.
    Db::exec(db, QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName,"
                                " ModuleChName, IfForm, CanPop) VALUES ('clerk', 999999, 0,"
                                " 'MMSXCH', 'dup', 1, 1)"));
    QVERIFY(Rights::menuAllowed(Rights::menuRights(db, QStringLiteral("clerk")),
                                QStringLiteral("mmSXCH")));

    // A clerk whose row for one entry was lost loses that entry; the administrator, who has
    // every right, keeps it.
    Db::exec(db, QStringLiteral("DELETE FROM ZlUserModule WHERE ModuleEnName = 'mmCKJH'"
                                " AND UserCode IN ('clerk', 'admin')"));
    QVERIFY(!Rights::menuAllowed(Rights::menuRights(db, QStringLiteral("clerk")),
                                 QStringLiteral("mmCKJH")));
    QVERIFY(Rights::menuAllowed(Rights::menuRights(db, QStringLiteral("admin")),
                                QStringLiteral("mmCKJH")));
}

void TstRights::failedReadRefuses_data()
{
    QTest::addColumn<QString>("damage");
    const QStringList damages = {
        QStringLiteral("DROP TABLE ZlUserModule"),
        QStringLiteral("ALTER TABLE ZlUserModule RENAME COLUMN CanPop TO CanPopGone"),
    };
    for (const QString &d : damages)
        QTest::newRow(qPrintable(d)) << d;
}

void TstRights::failedReadRefuses()
{
    // Rows that cannot be read refuse everything, menu items and controls alike, even those
    // without a row, and keep the reason.
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, damage);
    TestDb::Scratch s(Engine(engine), QStringLiteral("rightsfail"), TestDb::Content::AccountSet);
    const QSqlDatabase db = s.db();
    QVERIFY(Rights::menuAllowed(Rights::menuRights(db, QStringLiteral("admin")), QStringLiteral("mmCKJH")));
    Db::exec(db, damage);
    const Rights::RightRows menu = Rights::menuRights(db, QStringLiteral("admin"));
    QVERIFY(menu.readFailed());
    QVERIFY(!menu.error.isEmpty());
    QVERIFY(!Rights::menuAllowed(menu, QStringLiteral("mmCKJH")));
    QVERIFY(!Rights::menuAllowed(menu, QStringLiteral("mmSomethingNew")));
    const Rights::RightRows controls =
        Rights::controlRights(db, QStringLiteral("admin"), QStringLiteral("mmCKJH"));
    QVERIFY(controls.readFailed());
    QVERIFY(!Rights::controlAllowed(controls, QStringLiteral("btnAdd")));
    QString error;
    QVERIFY(!Rights::operatorMay(db, QStringLiteral("admin"), QStringLiteral("mmCKJH"),
                                 QStringLiteral("btnAdd"), &error));
    QVERIFY(!error.isEmpty());
    // What a window turns off then: the module's guarded controls from the catalogue.
    QVERIFY(Rights::guardedControls(QStringLiteral("MMCKJH")).contains(QStringLiteral("btnDel")));
    QVERIFY(Rights::guardedControls(QStringLiteral("mmUnknown")).contains(QStringLiteral("btnAdd")));
}

QTEST_GUILESS_MAIN(TstRights)
#include "tst_rights.moc"
