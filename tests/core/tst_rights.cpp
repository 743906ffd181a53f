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
    void menuAndControls_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }
    void menuAndControls();
};

void TstRights::menuAndControls()
{
    QFETCH(int, engine);
    TestDb::Scratch s(Engine(engine), QStringLiteral("rights"));
    AccountTemplate::build(s.db());
    const QSqlDatabase db = s.db();
    // A second operator with the catalogue and no rights, as a new operator gets it.
    Db::exec(db, QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName,"
                                " ModuleChName, IfForm, CanPop) SELECT 'clerk', MainKey, UpKey,"
                                " ModuleEnName, ModuleChName, IfForm, 0 FROM ZlFunModule"));
    Db::exec(db, QStringLiteral("UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = 'clerk'"
                                " AND ModuleEnName IN ('mmCKJH', 'btnAdd')"));

    const QHash<QString, bool> admin = Rights::menuRights(db, QStringLiteral("admin"));
    QVERIFY(Rights::menuAllowed(admin, QStringLiteral("mmCKJH")));
    QVERIFY(Rights::menuAllowed(admin, QStringLiteral("MMckjh")));
    const QHash<QString, bool> clerk = Rights::menuRights(db, QStringLiteral("clerk"));
    QVERIFY(Rights::menuAllowed(clerk, QStringLiteral("mmCKJH")));
    QVERIFY(!Rights::menuAllowed(clerk, QStringLiteral("mmSXCH")));
    // Items the catalogue does not know keep their state.
    QVERIFY(Rights::menuAllowed(clerk, QStringLiteral("mmSomethingNew")));
    // An operator with no rows at all is refused nothing by rows (and gets nothing either).
    QVERIFY(Rights::menuRights(db, QStringLiteral("nobody")).isEmpty());

    // Controls: the module key matches without regard to case (mmCkInfo is the menu's spelling,
    // the warehouse windows ask for mmCKInfo).
    QHash<QString, bool> controls =
        Rights::controlRights(db, QStringLiteral("clerk"), QStringLiteral("MMCKJH"));
    QCOMPARE(controls.size(), 9);
    QCOMPARE(controls.value(QStringLiteral("btnAdd")), true);
    QCOMPARE(controls.value(QStringLiteral("btnDel")), false);
    controls = Rights::controlRights(db, QStringLiteral("clerk"), QStringLiteral("mmCKInfo"));
    QVERIFY(controls.contains(QStringLiteral("btnMod")));
    // Quotes in the operator code are just data.
    QVERIFY(Rights::controlRights(db, QStringLiteral("x' OR '1'='1"), QStringLiteral("mmCKJH"))
                .isEmpty());

    // With several rows for one item, the last one decides.
    Db::exec(db, QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName,"
                                " ModuleChName, IfForm, CanPop) VALUES ('clerk', 999999, 0,"
                                " 'MMSXCH', 'dup', 1, 1)"));
    QVERIFY(Rights::menuAllowed(Rights::menuRights(db, QStringLiteral("clerk")),
                                QStringLiteral("mmSXCH")));
}

QTEST_GUILESS_MAIN(TstRights)
#include "tst_rights.moc"
