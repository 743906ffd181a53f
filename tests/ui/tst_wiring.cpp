// The program's windows are connected at start-up (pickers, add shortcuts, designer, bill
// windows): every connection is made, and a missing one is named, never a silent no-op.
#include "testservices.h"
#include "ui/app/modules.h"
#include "ui/common/services.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/printing/tfrmreport.h"

#include <QTest>

class TstWiring : public QObject
{
    Q_OBJECT

private slots:
    void everythingConnected()
    {
        Modules::installEditors(testServices());
        QCOMPARE(Modules::missingWiring(testServices()), QStringList());
    }
    void aGapIsNamed()
    {
        Modules::installEditors(testServices());
        testServices().pickers.goods = nullptr;
        testServices().designer = nullptr;
        testServices().billOpeners[BillKind::KCPD] = nullptr;
        QCOMPARE(Modules::missingWiring(testServices()),
                 (QStringList{"pickers.goods", "designer", "BillWindows 库存盘点单"}));
        Modules::installEditors(testServices());
        QVERIFY(Modules::missingWiring(testServices()).isEmpty());
    }
};

QTEST_MAIN(TstWiring)
#include "tst_wiring.moc"
