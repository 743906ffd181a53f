/*
 * Fills an account set with a synthetic shop in fixed order: goods styles with their colour/size
 * variants and 200 partners, then the bills of the first eight bill kinds, then receipts and
 * payments, front-desk receipts and finally the stock rows. Rows go through TableWriter, and each
 * writer is flushed before its transaction commits or a later statement reads the table. One
 * QRandomGenerator with a fixed seed is passed through goods, bills and settlements, so the same
 * Size makes the same draws on each run. Settlements need the bill lines already written, and the
 * stock rebuild needs every confirmed bill, so the steps cannot be reordered.
 */
#include "shopgenerator.h"

#include "core/bills/billkinds.h"
#include "core/bills/stockrebuild.h"
#include "core/data/database.h"
#include "core/data/dialect.h"
#include "core/masterdata/goodssearch.h"
#include "core/util/money.h"
#include "tablewriter.h"

#include <QDate>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <memory>
#include <vector>

#include <cstdio>

namespace ShopGenerator {
namespace {

// Trade bills get their amounts from their lines; each partner an opening receivable and
// payable; most confirmed sales and purchases a receipt or payment (most confirmed, some in
// full, some in part) through one account, whose movement is then what its bills add up to.
void addSettlements(const QSqlDatabase &db, QRandomGenerator &rng, const QDate &first)
{
    // The engine picks the SQL that Dialect::roundMoney emits for the amount sums.
    const Engine e = Db::engineOf(db);
    Transaction t(db);
    for (const BillKindInfo &k : BillKinds::goods()) {
        // Only trade kinds carry money amounts; the other goods kinds are skipped.
        if (!k.trade)
            continue;
        // A bill's amount is the rounded sum of its lines' SpMoney, and 0 through COALESCE when it
        // has no lines; nothing has been received yet.
        Db::exec(db, QStringLiteral("UPDATE %1 SET BillMoney = COALESCE((SELECT %3 FROM %2 b WHERE b.BillCode = %1.BillCode), 0),"
                                    " GetedMoney = 0")
                         .arg(QLatin1String(k.header), QLatin1String(k.lines), Dialect::roundMoney(e, QStringLiteral("SUM(b.SpMoney)"))));
        // A separate statement, because expressions within one UPDATE read the row's old
        // BillMoney, not the sum just set.
        Db::exec(db, QStringLiteral("UPDATE %1 SET NotGetMoney = BillMoney").arg(QLatin1String(k.header)));
    }
    // Partners P0000 to P0199, the same ones generate puts in ZlCustom: type 1 rows get codes
    // YS-0000…, type 2 rows YF-0000…, each dated the day before the first bill, with an amount of
    // 100 to 5099.
    for (int i = 0; i < 200; ++i)
        for (int type : {1, 2})
            Db::exec(db, QStringLiteral("INSERT INTO ZlInitMoney (BillCode, BillType, dDate, InMan, UnitCode, TheUnit,"
                                        " BillMoney, GetedMoney, IsSH) VALUES (?, ?, ?, ?, ?, ?, ?, 0, TRUE)"),
                     {QStringLiteral("%1-%2").arg(type == 1 ? "YS" : "YF").arg(i, 4, 10, QLatin1Char('0')), type,
                      Db::date(db, first.addDays(-1)), QStringLiteral("林小姐"),
                      QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("往来单位%1").arg(i),
                      Db::money(db, Money::fromInt(100 + rng.bounded(5000)))});
    // The single account every receipt and payment goes through; its movement stays 0 until the
    // final update below.
    Db::exec(db, QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankMoney, BankInitMoney) VALUES ('基本户', 'BENCH', 0, 10000)"));
    // The new row's iID comes from the database, so it is read back as the largest one.
    const int bank = Db::scalar(db, QStringLiteral("SELECT MAX(iID) FROM ZlBank")).toInt();
    for (BillKind kind : {BillKind::SXSK, BillKind::JHFK}) {
        const BillKindInfo &k = BillKinds::info(kind);
        // The first table in the kind's settles list holds the bills it pays off.
        const SettledBill &settled = k.settles[0];
        struct Open
        {
            QString code, unit;
            QDate day;
            Money money;
        };
        QList<Open> open;
        {
            // Only confirmed bills are settled; ordering by code keeps the random draws paired
            // with the same bills on every run.
            auto q = Db::exec(db, QStringLiteral("SELECT BillCode, UnitCode, dDate, BillMoney FROM %1 WHERE IsSH = TRUE ORDER BY BillCode")
                                      .arg(QLatin1String(settled.table)));
            while (q.next())
                open.append({q.value(0).toString(), q.value(1).toString(), Dialect::toDate(q.value(2)), Money::fromVariant(q.value(3))});
        }
        TableWriter headers(db, QLatin1String(k.header),
                            {QStringLiteral("BillCode"), QStringLiteral("dDate"), QLatin1String(k.manColumn),
                             QStringLiteral("UnitCode"), QStringLiteral("TheUnit"), QStringLiteral("GetedMoney"),
                             QStringLiteral("BankID"), QStringLiteral("BankName"), QStringLiteral("BankCode"),
                             QStringLiteral("IsSH"), QStringLiteral("OperMan")});
        TableWriter lines(db, QLatin1String(k.lines),
                          {QStringLiteral("BillCode"), QStringLiteral("SH"), QStringLiteral("BusBillCode"),
                           QStringLiteral("BillType"), QStringLiteral("ThisGet")});
        int n = 0;
        for (const Open &o : open) {
            // 3 draws in 10 skip a bill, as does a bill whose amount is zero or less, so about 70%
            // get a receipt or payment.
            if (rng.bounded(10) >= 7 || o.money <= Money())
                continue;
            // Half are paid in full, half in part: integer halving of the units, so 1001 units pay
            // 500.
            const Money paid = rng.bounded(2) ? o.money : Money::fromUnits(o.money.units() / 2);
            // 9 in 10 are confirmed; unconfirmed ones are written but excluded from the totals
            // below.
            const bool confirmed = rng.bounded(10) < 9;
            // Codes run per kind from the kind's prefix followed by 0000001.
            const QString code = QStringLiteral("%1%2").arg(QLatin1String(k.prefix)).arg(++n, 7, 10, QLatin1Char('0'));
            // Dated 0 to 29 days after the bill it settles.
            headers.add({code, Db::date(db, o.day.addDays(rng.bounded(30))), QStringLiteral("王会计"), o.unit, o.unit,
                         Db::money(db, paid), bank, QStringLiteral("基本户"), QStringLiteral("BENCH"), confirmed,
                         QStringLiteral("admin")});
            // One line per receipt or payment, pointing at the settled bill through BusBillCode.
            lines.add({code, 1, o.code, QString::fromUtf8(settled.typeName), Db::money(db, paid)});
        }
        // Both writers must be flushed here, because the update that follows reads these tables.
        headers.flush();
        lines.flush();
        // What the confirmed receipts or payments settled, set on the bills in one statement.
        const QString byConfirmed = QStringLiteral("FROM %1 l JOIN %2 h ON h.BillCode = l.BillCode"
                                                   " WHERE h.IsSH = TRUE AND l.BusBillCode = %3.BillCode")
                                        .arg(QLatin1String(k.lines), QLatin1String(k.header), QLatin1String(settled.table));
        const QString paid = QStringLiteral("(SELECT SUM(l.ThisGet) %1)").arg(byConfirmed);
        // EXISTS leaves bills without a confirmed settlement at GetedMoney 0 and NotGetMoney =
        // BillMoney, as set above; the SUM alone would give them NULL.
        Db::exec(db, QStringLiteral("UPDATE %1 SET GetedMoney = %2, NotGetMoney = BillMoney - %2 WHERE EXISTS (SELECT 1 %3)")
                         .arg(QLatin1String(settled.table), paid, byConfirmed));
    }
    // The account's movement is confirmed receipts minus confirmed payments: 5000 received and
    // 3000 paid give 2000.
    Db::exec(db, QStringLiteral("UPDATE ZlBank SET BankMoney = COALESCE((SELECT SUM(GetedMoney) FROM SXSK WHERE IsSH = TRUE AND BankID = ZlBank.iID), 0)"
                                " - COALESCE((SELECT SUM(GetedMoney) FROM JHFK WHERE IsSH = TRUE AND BankID = ZlBank.iID), 0) WHERE iID = ?"),
             {bank});
    t.commit();
}

// Front-desk sales over the shop's years: confirmed receipts of four lines of different styles at
// their till price, paid in full; one set-based statement per table on either engine.
void addFrontDesk(const QSqlDatabase &db, const Size &size, const QDate &first)
{
    // For example, 100,000 lines make 25,000 receipts; fewer than 4 lines make none.
    const int receipts = size.posLines / 4;
    if (receipts <= 0)
        return;
    // Receipt i falls on day i % days after `first`, so receipts cycle through every day of the
    // span up to today.
    const int days = size.years * 365 + 1;
    // Every style has variantsPerStyle variants, so SH 1 to `variants` always exists; the cap of
    // 36 matches the one the bill lines use.
    const int variants = std::min(size.variantsPerStyle, 36);
    const bool pg = Db::engineOf(db) == Engine::PostgreSQL;
    Transaction t(db);
    if (pg) {
        // generate_series numbers the receipts; codes are PS plus eight digits, warehouses cycle 1
        // to 3, and the amounts are zero until computed from the lines below.
        Db::exec(db, QStringLiteral("INSERT INTO SXPOS (BillCode, dDate, SXMan, IsSH, IsOver, OperMan, CKid,"
                                    " BillMoney, GetedMoney, ZlMoney) SELECT 'PS' || lpad(i::text, 8, '0'),"
                                    " CAST(? AS date) + (i % ?), '林小姐', TRUE, TRUE, 'admin', 1 + i % 3, 0, 0, 0"
                                    " FROM generate_series(0, ? - 1) i"),
                 {Db::date(db, first), days, receipts});
        // Line i belongs to receipt i / 4; its style is (receipt × 7919 + (i % 4) × 4729) mod
        // styles, so with 50,000 styles receipt 0 takes G000000, G004729, G009458 and G014187. The
        // bigint cast keeps receipt × 7919 from overflowing a 32-bit int on large shops. All four
        // lines share variant 1 + receipt % variants, and quantities cycle 1 to 3.
        Db::exec(db, QStringLiteral("INSERT INTO SXPOS_2 (BillCode, SpCode, SpName, SpColor, SpSize, SpDw, SpQty,"
                                    " SpPrice, SpMoney) SELECT 'PS' || lpad((i / 4)::text, 8, '0'), s.SpCode,"
                                    " s.SpName, v.SpColor, v.SpSize, '件', 1 + i % 3, s.SpPosPrice,"
                                    " (1 + i % 3) * s.SpPosPrice FROM generate_series(0, ? - 1) i"
                                    " JOIN ZlSpInfo s ON s.SpCode = 'G' || lpad((((i / 4)::bigint * 7919 + (i % 4) * 4729) % ?)::text, 6, '0')"
                                    " JOIN ZlSpInfo_2 v ON v.SpCode = s.SpCode AND v.SH = 1 + (i / 4) % ?"),
                 {receipts * 4, size.styles, variants});
    } else {
        // The same rows on SQLite: a recursive CTE counts 0 to receipts − 1, and date() adds the
        // day offset to the ISO start date.
        Db::exec(db, QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < ?)"
                                    " INSERT INTO SXPOS (BillCode, dDate, SXMan, IsSH, IsOver, OperMan, CKid,"
                                    " BillMoney, GetedMoney, ZlMoney) SELECT printf('PS%08d', i),"
                                    " date(?, '+' || (i % ?) || ' days'), '林小姐', 1, 1, 'admin', 1 + i % 3, 0, 0, 0 FROM r"),
                 {receipts, first.toString(Qt::ISODate), days});
        Db::exec(db, QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < ?)"
                                    " INSERT INTO SXPOS_2 (BillCode, SpCode, SpName, SpColor, SpSize, SpDw, SpQty,"
                                    " SpPrice, SpMoney) SELECT printf('PS%08d', i / 4), s.SpCode, s.SpName,"
                                    " v.SpColor, v.SpSize, '件', 1 + i % 3, s.SpPosPrice, (1 + i % 3) * s.SpPosPrice"
                                    " FROM r JOIN ZlSpInfo s ON s.SpCode = printf('G%06d', ((i / 4) * 7919 + (i % 4) * 4729) % ?)"
                                    " JOIN ZlSpInfo_2 v ON v.SpCode = s.SpCode AND v.SH = 1 + (i / 4) % ?"),
                 {receipts * 4, size.styles, variants});
    }
    // A receipt's amount and quantity are the sums of its lines.
    Db::exec(db, QStringLiteral("UPDATE SXPOS SET BillMoney = (SELECT SUM(SpMoney) FROM SXPOS_2 b WHERE b.BillCode = SXPOS.BillCode),"
                                " BillQty = (SELECT SUM(SpQty) FROM SXPOS_2 b WHERE b.BillCode = SXPOS.BillCode)"));
    // A separate statement, so it copies the BillMoney just computed rather than the old 0.
    Db::exec(db, QStringLiteral("UPDATE SXPOS SET GetedMoney = BillMoney, BillYsMoney = BillMoney"));
    t.commit();
}

// The columns a bill kind's headers and lines are generated with.
QStringList headerColumns(const BillKindInfo &k)
{
    // The order must match the values generate appends for a header: code, date, confirmed,
    // operator, the kind's man column, then warehouses, then partner.
    QStringList c{QStringLiteral("BillCode"), QStringLiteral("dDate"), QStringLiteral("IsSH"), QStringLiteral("OperMan"),
                  QLatin1String(k.manColumn)};
    // Transfer kinds carry two warehouse columns (in, out); the other kinds carry one.
    c += k.transfer ? QStringList{QStringLiteral("InCK"), QStringLiteral("OutCK")} : QStringList{QStringLiteral("CKid")};
    if (k.trade)
        c << QStringLiteral("UnitCode") << QStringLiteral("TheUnit");
    return c;
}

QStringList lineColumns(const BillKindInfo &k)
{
    QStringList c{QStringLiteral("BillCode"), QStringLiteral("Sh"), QStringLiteral("SpCode"), QStringLiteral("SpColor"),
                  QStringLiteral("SpSize"), QStringLiteral("SpQty")};
    // Count kinds carry SpPDQty and SpSysQty where the other kinds carry a price and an amount.
    c += k.lineKind == LineKind::Count ? QStringList{QStringLiteral("SpPDQty"), QStringLiteral("SpSysQty")}
                                       : QStringList{QStringLiteral("SpPrice"), QStringLiteral("SpMoney")};
    return c;
}

} // namespace

Size Size::fromEnvironment()
{
    Size s;
    // Only the exact value "chain" changes the size; any other value, or none, keeps the defaults.
    if (qEnvironmentVariable("MIRELO_BENCH_SIZE") == QLatin1String("chain")) {
        s.styles = 200000;
        s.lines = 10000000;
        s.posLines = 4000000;
        s.years = 5;
    }
    return s;
}

QString Size::key() const
{
    // For the default size this gives s50000x12_l2000000x20_p100000_y3.
    return QStringLiteral("s%1x%2_l%3x%4_p%5_y%6")
        .arg(styles).arg(variantsPerStyle).arg(lines).arg(linesPerBill).arg(posLines).arg(years);
}

void generate(const QSqlDatabase &db, const Size &size, bool progress)
{
    // The fixed seed makes every run draw the same sequence.
    QRandomGenerator rng(2026);
    // Six colours by six sizes give the 36 distinct variant names.
    const QStringList colours = {"黑色", "白色", "红色", "藏青", "卡其", "粉色"};
    const QStringList sizes = {"S", "M", "L", "XL", "XXL", "均码"};
    {
        Transaction t(db);
        TableWriter s(db, QStringLiteral("ZlSpInfo"),
                      {QStringLiteral("SpCode"), QStringLiteral("SpName"), QStringLiteral("ClassID"), QStringLiteral("SpState"),
                       QStringLiteral("SpSnKj"), QStringLiteral("SpPrice"), QStringLiteral("SpOutPrice"),
                       QStringLiteral("SpPosPrice"), QStringLiteral("SpDw")});
        TableWriter v(db, QStringLiteral("ZlSpInfo_2"),
                      {QStringLiteral("SpCode"), QStringLiteral("SH"), QStringLiteral("SpColor"), QStringLiteral("SpSize"),
                       QStringLiteral("MyCode"), QStringLiteral("SpSn")});
        for (int i = 0; i < size.styles; ++i) {
            const QString code = QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0'));
            const Money price = Money::fromInt(20 + rng.bounded(300));
            // Class ids 1 to 8.
            const int classId = int(1 + rng.bounded(8));
            s.add({code, QStringLiteral("款式%1").arg(i), classId, QStringLiteral("启用"), QStringLiteral("款号款式+颜色+尺码"),
                   Db::money(db, price), Db::money(db, price.times(Money::fromUnits(15000))),
                   Db::money(db, price.times(Money::fromUnits(22000))), QStringLiteral("件")});
            for (int k = 0; k < size.variantsPerStyle; ++k) {
                // Variant k takes size k % 6 and colour (k / 6) % 6: k = 7 is 白色 M with MyCode
                // 0202. From k = 36 the pairs repeat, so the size gets suffix k / 36 and the SpSn
                // gets k appended: k = 40 is 黑色 XXL1, SpSn code+0105+40.
                const int c = k / sizes.size() % colours.size(), z = k % sizes.size();
                const QString my = QStringLiteral("%1%2").arg(c + 1, 2, 10, QLatin1Char('0')).arg(z + 1, 2, 10, QLatin1Char('0'));
                v.add({code, k + 1, colours[c], sizes[z] + (k >= 36 ? QString::number(k / 36) : QString()), my,
                       code + my + (k >= 36 ? QString::number(k) : QString())});
            }
        }
        s.flush();
        v.flush();
        // The writers are flushed first, so this step sees every style and variant.
        GoodsSearch::catchUp(db);
        // The 200 partners that bills and opening balances refer to.
        for (int i = 0; i < 200; ++i)
            Db::exec(db, QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusPrice) VALUES (?, ?, 1)"),
                     {QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("往来单位%1").arg(i)});
        t.commit();
    }
    if (progress)
        std::fprintf(stderr, "goods done\n");

    // At least one bill: 2,000,000 lines at 20 a bill make 100,000 bills.
    const int bills = std::max(1, size.lines / size.linesPerBill);
    const QDate first = QDate::currentDate().addYears(-size.years);
    int written = 0;
    // b advances in the inner loop; each pass of this loop is one transaction of up to 500 bills.
    for (int b = 0; b < bills;) {
        Transaction t(db);
        // New writers for each transaction, because they are flushed before it commits; kind j's
        // header writer sits at 2j and its line writer at 2j + 1.
        std::vector<std::unique_ptr<TableWriter>> writers; // a kind's headers, then its lines
        for (const BillKindInfo &k : BillKinds::all().first(8)) {
            writers.push_back(std::make_unique<TableWriter>(db, QLatin1String(k.header), headerColumns(k)));
            writers.push_back(std::make_unique<TableWriter>(db, QLatin1String(k.lines), lineColumns(k)));
        }
        for (int chunk = 0; chunk < 500 && b < bills; ++chunk, ++b) {
            // Bills cycle through the eight kinds.
            const BillKindInfo &k = BillKinds::all()[b % 8];
            TableWriter &headers = *writers[2 * (b % 8)], &lines = *writers[2 * (b % 8) + 1];
            // Codes are the prefix, b / 100000, a dash and five digits: b = 123456 gives
            // prefix1-23456.
            const QString code = QStringLiteral("%1%2-%3").arg(QLatin1String(k.prefix)).arg(b / 100000).arg(b % 100000, 5, 10, QLatin1Char('0'));
            const QDate day = first.addDays(rng.bounded(size.years * 365 + 1));
            // 8 in 10 bills are confirmed.
            const bool confirmed = rng.bounded(10) < 8;
            QVariantList values{code, Db::date(db, day), confirmed, QStringLiteral("admin"), QStringLiteral("林小姐")};
            // Values follow headerColumns: a transfer goes in to warehouse 1 or 2 and out of
            // warehouse 3; other kinds use warehouse 1 to 3.
            if (k.transfer)
                values << 1 + int(rng.bounded(2)) << 3;
            else
                values << 1 + int(rng.bounded(3));
            if (k.trade) {
                // One of the 200 partners P0000 to P0199.
                const int p = int(rng.bounded(200));
                values << QStringLiteral("P%1").arg(p, 4, 10, QLatin1Char('0')) << QStringLiteral("往来单位%1").arg(p);
            }
            headers.add(values);
            const bool count = k.lineKind == LineKind::Count;
            for (int n = 1; n <= size.linesPerBill; ++n, ++written) {
                const int style = int(rng.bounded(size.styles));
                // Capped at 36, so each line's colour/size pair is one of the 36 unsuffixed
                // variant names.
                const int variant = int(rng.bounded(std::min(size.variantsPerStyle, 36)));
                const Money qty = Money::fromInt(1 + rng.bounded(20));
                const Money price = Money::fromInt(20 + rng.bounded(300));
                QVariantList line{code, n, QStringLiteral("G%1").arg(style, 6, 10, QLatin1Char('0')),
                                  colours[variant / sizes.size() % colours.size()], sizes[variant % sizes.size()],
                                  count ? qty.toDouble() - 10 : qty.toDouble()};
                if (count)
                    line << 0 << 0;
                else
                    line << Db::money(db, price) << Db::money(db, qty.times(price));
                lines.add(line);
            }
        }
        // Each writer is flushed before the commit, so no row is left outside the transaction.
        for (const auto &w : writers)
            w->flush();
        t.commit();
        // The carriage return overwrites the previous progress line.
        if (progress)
            std::fprintf(stderr, "\r%d of %d lines", written, size.lines);
    }
    if (progress)
        std::fprintf(stderr, "\nreceipts and payments...\n");
    addSettlements(db, rng, first);
    if (progress)
        std::fprintf(stderr, "front desk...\n");
    addFrontDesk(db, size, first);
    if (progress)
        std::fprintf(stderr, "stock rebuild...\n");
    // Runs last: the stock rows come from every confirmed bill written above.
    StockRebuild::rebuild(db);
}

} // namespace ShopGenerator
