#pragma once

#include <QSqlDatabase>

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
};

void generate(const QSqlDatabase &db, const Size &size, bool progress = true);

} // namespace ShopGenerator
