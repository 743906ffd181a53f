// Goods bills on a generated shop (50,000 styles x 12 variants, 2,000,000 bill lines by
// default): confirming a 200-line purchase receipt, a barcode scan in a shown bill window (on an
// empty bill and on one of 1,000 lines), and the purchase-receipt list for a month and for a
// whole year; beside each, the same work hand-written and prepared once (the floor).
// Run: bench_bills [styles lines]   (SQLite; PostgreSQL when MIRELO_TEST_PG is set)
#include "benchservices.h"
#include "benchsupport.h"
#include "core/app/appstate.h"
#include "core/bills/billconfirm.h"
#include "core/bills/billstore.h"
#include "core/data/accounttemplate.h"
#include "core/data/database.h"
#include "core/data/dialect.h"
#include "core/lists/period.h"
#include "shopgenerator.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/bills/tfrmtradebill.h"
#include "ui/common/prompter.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

BillStore::Header receiptHeader()
{
    BillStore::Header h;
    h.date = QDate::currentDate();
    h.man = QStringLiteral("林小姐");
    h.ckId = 1;
    h.unitCode = QStringLiteral("P0001");
    h.unitName = QStringLiteral("往来单位1");
    return h;
}

QList<BillStore::Line> receiptLines(int n, int seed)
{
    QList<BillStore::Line> lines;
    for (int i = 0; i < n; ++i) {
        BillStore::Line l;
        l.sh = i + 1;
        l.spCode = QStringLiteral("G%1").arg((seed * 977 + i * 13) % 50000, 6, 10, QLatin1Char('0'));
        l.color = QStringLiteral("黑色");
        l.size = QStringLiteral("M");
        l.qty = Money::fromInt(5);
        l.price = Money::fromInt(40);
        l.jk = Money::fromInt(1);
        l.jkPrice = l.price;
        l.money = Money::fromInt(200);
        lines << l;
    }
    return lines;
}

// A generated variant's barcode: style G000123, colour 01, size 02.
QString barcode(int style)
{
    return QStringLiteral("G%1%2").arg(style, 6, 10, QLatin1Char('0')).arg(QStringLiteral("0102"));
}

// Enter in the barcode box of a shown window until the grid has painted the line.
double scanMs(TfrmCKJHBill &w, const QString &sn)
{
    w.edtSn()->setText(sn);
    QElapsedTimer t;
    t.start();
    QTest::keyClick(w.edtSn(), Qt::Key_Return);
    w.strGrid()->viewport()->repaint();
    return t.nsecsElapsed() / 1e6;
}

// The floor's lines: six texts a row, kept in a vector that grows in blocks, so that adding a
// line costs the same on the thousandth line as on the first.
class PlainLines : public QAbstractTableModel
{
public:
    PlainLines() { m_rows.reserve(1024); }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || index.column() >= 6)
            return {};
        return m_rows[size_t(index.row())][size_t(index.column())];
    }
    void setColumns(int columns) { m_columns = columns; }
    void add(std::array<QString, 6> row)
    {
        const int at = int(m_rows.size());
        beginInsertRows({}, at, at);
        m_rows.push_back(std::move(row));
        endInsertRows();
    }

private:
    std::vector<std::array<QString, 6>> m_rows;
    int m_columns = 6;
};

// The floor of a scan: the indexed lookup prepared once, its line added to a bare grid of the
// same size as the bill's (a plain view on PlainLines), scrolled to and painted.
class PlainScan
{
public:
    PlainScan(const QSqlDatabase &db, const QTableView &like) : m_lookup(db)
    {
        m_lookup.prepare(QStringLiteral("SELECT a.SpCode, b.SpName, a.SpColor, a.SpSize, b.SpPrice"
                                        " FROM ZlSpInfo_2 a JOIN ZlSpInfo b ON a.SpCode = b.SpCode"
                                        " WHERE a.SpSn = ? AND a.SpSn <> ''"));
        const int columns = like.model()->columnCount();
        m_lines.setColumns(columns);
        m_grid.setModel(&m_lines);
        // Rows of one fixed height and no row header, as the bill's own grid has them.
        m_grid.verticalHeader()->hide();
        m_grid.verticalHeader()->setDefaultSectionSize(25);
        m_grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        for (int c = 0; c < columns; ++c)
            m_grid.setColumnWidth(c, like.columnWidth(c));
        m_grid.resize(like.size());
        m_grid.show();
        if (!QTest::qWaitForWindowExposed(&m_grid))
            std::fprintf(stderr, "the plain grid was never shown\n");
    }
    double scan(const QString &sn)
    {
        QElapsedTimer t;
        t.start();
        m_lookup.addBindValue(sn);
        m_lookup.exec();
        if (m_lookup.next()) {
            m_lines.add({m_lookup.value(0).toString(), m_lookup.value(1).toString(), m_lookup.value(2).toString(),
                         m_lookup.value(3).toString(), m_lookup.value(4).toString(), QStringLiteral("1")});
            m_grid.scrollTo(m_lines.index(m_lines.rowCount() - 1, 0));
        }
        m_grid.viewport()->repaint();
        return t.nsecsElapsed() / 1e6;
    }

private:
    QSqlQuery m_lookup;
    PlainLines m_lines;
    QTableView m_grid;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ShopGenerator::Size size = ShopGenerator::Size::fromEnvironment();
    if (argc > 2) {
        size.styles = std::max(1000, atoi(argv[1]));
        size.lines = std::max(1000, atoi(argv[2]));
    }
    Bench::Database bench(QStringLiteral("mirelo_bills_"));
    const double made = bench.fillWithShop(size);
    const QSqlDatabase db = bench.db();
    std::printf("%s shop: %d styles x %d variants, %d bill lines, ready in %.1f s\n",
                bench.engineName(), size.styles, size.variantsPerStyle, size.lines, made);
    QElapsedTimer t;
    appState().CurUserName = QStringLiteral("admin");
    appState().AppPath = bench.folder() + QLatin1Char('/'); // layouts the lists save go there
    SilentPrompter silent;
    Bench::Table table(QStringLiteral("Goods bills (%1)").arg(QLatin1String(bench.engineName())));
    const Engine e = Db::engineOf(db);

    // 1. Confirming a 200-line purchase receipt. The floor: the same state change and stock
    // upsert hand-written, prepared once, set-based.
    {
        QSqlQuery flip(db), upsert(db);
        flip.prepare(QStringLiteral("UPDATE CKJH SET IsSH = TRUE, SHMan = ? WHERE BillCode = ?"
                                    " AND IsSH = FALSE"));
        upsert.prepare(
            QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpColor, SpSize, SpCount,"
                           " SpCosQty, SpMoney) SELECT a.CKid, b.SpCode, b.SpColor, b.SpSize, %1, %1, %2"
                           " FROM CKJH a JOIN CKJH_2 b ON b.BillCode = a.BillCode WHERE a.BillCode = ?"
                           " GROUP BY a.CKid, b.SpCode, b.SpColor, b.SpSize"
                           " ORDER BY a.CKid, b.SpCode, b.SpColor, b.SpSize"
                           " ON CONFLICT (StockID, SpCode, SpColor, SpSize) DO UPDATE SET"
                           " SpCount = %3, SpCosQty = %4, SpMoney = %5")
                .arg(Dialect::roundMoney(e, QStringLiteral("SUM(b.SpQty)")),
                     Dialect::roundMoney(e, QStringLiteral("SUM(b.SpMoney)")),
                     Dialect::roundMoney(e, QStringLiteral("StockInfo.SpCount + excluded.SpCount")),
                     Dialect::roundMoney(e, QStringLiteral("StockInfo.SpCosQty + excluded.SpCosQty")),
                     Dialect::roundMoney(e, QStringLiteral("StockInfo.SpMoney + excluded.SpMoney"))));
        QList<double> program, floor;
        for (int run = 0; run < 11; ++run) {
            const QString code = BillStore::saveNew(db, BillKind::CKJH, receiptHeader(),
                                                    receiptLines(200, 2 * run), QStringLiteral("admin"));
            t.restart();
            BillConfirm::confirm(db, BillKind::CKJH, code, QStringLiteral("admin"));
            program << t.nsecsElapsed() / 1e6;
            const QString other = BillStore::saveNew(db, BillKind::CKJH, receiptHeader(),
                                                     receiptLines(200, 2 * run + 1), QStringLiteral("admin"));
            t.restart();
            {
                Transaction tr(db);
                flip.addBindValue(QStringLiteral("admin"));
                flip.addBindValue(other);
                flip.exec();
                upsert.addBindValue(other);
                if (!upsert.exec())
                    std::fprintf(stderr, "floor: %s\n", qPrintable(upsert.lastError().text()));
                tr.commit();
            }
            floor << t.nsecsElapsed() / 1e6;
        }
        table.add(QStringLiteral("confirm a 200-line purchase receipt"), program, floor,
                  {2, bench.isPostgres() ? 50.0 : 0});
    }

    // 2. A barcode scan in a shown bill window, Enter to the line painted; on an empty bill and
    // on one of 1,000 lines. The floor: the same lookup and line, hand-written (PlainScan).
    TfrmTradeBill::runModal() = false;
    {
        TfrmCKJHBill w(benchServices());
        w.AddRecord();
        w.resize(1000, 650);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            std::fprintf(stderr, "the bill window was never shown\n");
        PlainScan plain(db, *w.strGrid());
        QList<double> first, later, firstFloor, laterFloor;
        for (int i = 0; i < 1021; ++i) {
            const QString sn = barcode((i * 4099) % size.styles);
            const double ms = scanMs(w, sn), floorMs = plain.scan(sn);
            if (i < 21) {
                first << ms;
                firstFloor << floorMs;
            } else if (i >= 1000) {
                later << ms;
                laterFloor << floorMs;
            }
        }
        table.add(QStringLiteral("barcode scan to the line painted, new bill"), first, firstFloor,
                  {3, 0});
        table.add(QStringLiteral("barcode scan to the line painted, 1,000 lines"), later,
                  laterFloor, {3, 0});
        w.close();
    }

    // 3. The purchase-receipt list: this month, and the whole year.
    {
        QSqlQuery count(db), page(db);
        count.prepare(QStringLiteral("SELECT COUNT(*) FROM CKJH WHERE dDate >= ? AND dDate < ?"));
        page.prepare(QStringLiteral("SELECT * FROM CKJH WHERE dDate >= ? AND dDate < ?"
                                    " ORDER BY BillCode LIMIT 200"));
        QList<double> month, year, monthFloor;
        for (int run = 0; run < 5; ++run) {
            TfrmCKJH list(benchServices());
            list.resize(1100, 650);
            t.restart();
            list.show();
            list.repaint();
            QApplication::processEvents();
            month << t.nsecsElapsed() / 1e6;
            t.restart();
            list.chooseYear(QStringLiteral("今年"));
            list.chooseMonth(QStringLiteral("全年"));
            list.repaint();
            QApplication::processEvents();
            year << t.nsecsElapsed() / 1e6;
            const Period m = Periods::currentMonth(QDate::currentDate());
            t.restart();
            for (QSqlQuery *q : {&count, &page}) {
                q->addBindValue(Db::date(db, m.begin));
                q->addBindValue(Db::date(db, m.end.addDays(1)));
                q->exec();
                while (q->next()) {
                }
            }
            monthFloor << t.nsecsElapsed() / 1e6;
            list.close();
        }
        table.add(QStringLiteral("purchase-receipt list, this month"), month, monthFloor, {});
        table.add(QStringLiteral("purchase-receipt list, whole year"), year, {}, {0, 250});
    }
    table.print();
    return 0;
}
