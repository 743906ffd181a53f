#include "shopgenerator.h"

#include "core/bills/billkinds.h"
#include "core/bills/stockrebuild.h"
#include "core/data/database.h"
#include "core/util/money.h"

#include <QDate>
#include <QRandomGenerator>

#include <cstdio>

namespace ShopGenerator {

void generate(const QSqlDatabase &db, const Size &size, bool progress)
{
    QRandomGenerator rng(2026);
    const QStringList colours = {"黑色", "白色", "红色", "藏青", "卡其", "粉色"};
    const QStringList sizes = {"S", "M", "L", "XL", "XXL", "均码"};
    {
        Transaction t(db);
        QSqlQuery s(db), v(db);
        s.prepare(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID, SpState, SpSnKj, SpPrice,"
                                 " SpOutPrice, SpPosPrice, SpDw) VALUES (?, ?, ?, '启用', '款号款式+颜色+尺码', ?, ?, ?, '件')"));
        v.prepare(QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, MyCode, SpSn)"
                                 " VALUES (?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < size.styles; ++i) {
            const QString code = QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0'));
            const Money price = Money::fromInt(20 + rng.bounded(300));
            s.addBindValue(code);
            s.addBindValue(QStringLiteral("款式%1").arg(i));
            s.addBindValue(int(1 + rng.bounded(8)));
            s.addBindValue(Db::money(db, price));
            s.addBindValue(Db::money(db, price.times(Money::fromUnits(15000))));
            s.addBindValue(Db::money(db, price.times(Money::fromUnits(22000))));
            if (!s.exec())
                throw DbError(QStringLiteral("style insert failed"));
            for (int k = 0; k < size.variantsPerStyle; ++k) {
                const int c = k / sizes.size() % colours.size(), z = k % sizes.size();
                const QString my = QStringLiteral("%1%2").arg(c + 1, 2, 10, QLatin1Char('0')).arg(z + 1, 2, 10, QLatin1Char('0'));
                v.addBindValue(code);
                v.addBindValue(k + 1);
                v.addBindValue(colours[c]);
                v.addBindValue(sizes[z] + (k >= 36 ? QString::number(k / 36) : QString()));
                v.addBindValue(my);
                v.addBindValue(code + my + (k >= 36 ? QString::number(k) : QString()));
                v.exec();
            }
        }
        for (int i = 0; i < 200; ++i)
            Db::exec(db, QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusPrice) VALUES (?, ?, 1)"),
                     {QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("往来单位%1").arg(i)});
        t.commit();
    }
    if (progress)
        std::fprintf(stderr, "goods done\n");

    const int bills = std::max(1, size.lines / size.linesPerBill);
    const QDate first = QDate::currentDate().addYears(-3);
    int written = 0;
    for (int b = 0; b < bills;) {
        Transaction t(db);
        for (int chunk = 0; chunk < 500 && b < bills; ++chunk, ++b) {
            const BillKindInfo &k = BillKinds::all()[b % 8];
            const QString code = QStringLiteral("%1%2-%3").arg(QLatin1String(k.prefix)).arg(b / 100000).arg(b % 100000, 5, 10, QLatin1Char('0'));
            const QDate day = first.addDays(rng.bounded(3 * 365 + 1));
            const bool confirmed = rng.bounded(10) < 8;
            QString sql = QStringLiteral("INSERT INTO %1 (BillCode, dDate, IsSH, OperMan, %2").arg(QLatin1String(k.header), QLatin1String(k.manColumn));
            QVariantList values{code, Db::date(db, day), confirmed, QStringLiteral("admin"), QStringLiteral("林小姐")};
            if (k.transfer) {
                sql += QStringLiteral(", InCK, OutCK");
                values << 1 + int(rng.bounded(2)) << 3;
            } else {
                sql += QStringLiteral(", CKid");
                values << 1 + int(rng.bounded(3));
            }
            if (k.trade) {
                sql += QStringLiteral(", UnitCode, TheUnit");
                const int p = int(rng.bounded(200));
                values << QStringLiteral("P%1").arg(p, 4, 10, QLatin1Char('0')) << QStringLiteral("往来单位%1").arg(p);
            }
            QStringList marks;
            for (qsizetype i = 0; i < values.size(); ++i)
                marks << QStringLiteral("?");
            Db::exec(db, sql + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), values);
            const bool count = k.lineKind == LineKind::Count;
            const QString lineSql = count
                ? QStringLiteral("INSERT INTO %1 (BillCode, Sh, SpCode, SpColor, SpSize, SpQty, SpPDQty, SpSysQty) VALUES (?, ?, ?, ?, ?, ?, 0, 0)").arg(QLatin1String(k.lines))
                : QStringLiteral("INSERT INTO %1 (BillCode, Sh, SpCode, SpColor, SpSize, SpQty, SpPrice, SpMoney) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(QLatin1String(k.lines));
            QSqlQuery l(db);
            l.prepare(lineSql);
            for (int n = 1; n <= size.linesPerBill; ++n, ++written) {
                const int style = int(rng.bounded(size.styles));
                const int variant = int(rng.bounded(std::min(size.variantsPerStyle, 36)));
                const Money qty = Money::fromInt(1 + rng.bounded(20));
                const Money price = Money::fromInt(20 + rng.bounded(300));
                l.addBindValue(code);
                l.addBindValue(n);
                l.addBindValue(QStringLiteral("G%1").arg(style, 6, 10, QLatin1Char('0')));
                l.addBindValue(colours[variant / sizes.size() % colours.size()]);
                l.addBindValue(sizes[variant % sizes.size()]);
                l.addBindValue(count ? qty.toDouble() - 10 : qty.toDouble());
                if (!count) {
                    l.addBindValue(Db::money(db, price));
                    l.addBindValue(Db::money(db, qty.times(price)));
                }
                l.exec();
            }
        }
        t.commit();
        if (progress)
            std::fprintf(stderr, "\r%d of %d lines", written, size.lines);
    }
    if (progress)
        std::fprintf(stderr, "\nstock rebuild...\n");
    StockRebuild::rebuild(db);
}

} // namespace ShopGenerator
