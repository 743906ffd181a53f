#pragma once

#include <QSqlDatabase>
#include <QString>

// A synthetic shop for the benchmarks: styles with colour/size variants and barcodes,
// partners, warehouses and years of bills of every goods kind, confirmed and not, front-desk
// sales, receipts and payments, with the stock rows the confirmed bills give. Works on either engine (an account set built already).
namespace ShopGenerator {

struct Size
{
    int styles = 50000;
    int variantsPerStyle = 12;
    int lines = 2000000; // bill lines in all
    int linesPerBill = 20;
    int posLines = 100000; // front-desk sale lines, four to a receipt, beside `lines`
    int years = 3;         // the bills and sales are spread over this many years up to today

    // The shop the benches run on: MIRELO_BENCH_SIZE=chain is a chain's five years (200,000
    // styles x 12 variants, 10,000,000 bill lines, 1,000,000 front-desk sales of four lines);
    // anything else the full-size shop above.
    static Size fromEnvironment();
    bool isChain() const { return styles >= 200000; }
    // Names the shop, for the copies the benches share.
    QString key() const;
};

void generate(const QSqlDatabase &db, const Size &size, bool progress = true);

} // namespace ShopGenerator
