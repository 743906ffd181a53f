/*
 * Lists the label print schemes, maps a scheme's text to its print kind, and expands label rows
 * into the table the label templates read, with one row per printed label.
 */
#include "labelprint.h"

#include <algorithm>
#include <cmath>

namespace LabelPrint {
namespace {

using T = TBillType;

constexpr Scheme Schemes[] = {
    {"按条码方式打印", T::btBarCodeBySn},
    {"按条码+名称方式打印", T::btBarCodeBySnName},
    {"按条码+尺码方式打印", T::btBarCodeBySnSize},
    {"按条码+名称+单价方式打印", T::btBarCodeBySnNamePrice},
    {"按条码+名称+尺码+单价方式打印", T::btBarCodeBySnNameSizePrice},
    {"标准标签打印", T::btBarCode},
};

} // namespace

std::span<const Scheme> schemes()
{
    return Schemes;
}

bool schemeType(const QString &text, TBillType *type)
{
    const QString wanted = text.trimmed();
    for (const Scheme &s : Schemes) {
        // Scheme texts are UTF-8 literals decoded for each comparison; when nothing matches,
        // `*type` is left unchanged.
        if (wanted == QString::fromUtf8(s.text)) {
            *type = s.type;
            return true;
        }
    }
    return false;
}

std::shared_ptr<ReportTable> printTable(const QList<LabelRow> &rows)
{
    auto table = std::make_shared<ReportTable>(QStringList{
        QStringLiteral("SpCode"), QStringLiteral("SpName"), QStringLiteral("SpKg"),
        QStringLiteral("SpSN"), QStringLiteral("SpColor"), QStringLiteral("SpSize"),
        QStringLiteral("SpOutPrice"), QStringLiteral("SpPosPrice"), QStringLiteral("SpPrintQty")});
    // The reservation is capped at MaxCopiesPerPrint rows.
    table->reserve(int(std::min<qint64>(LabelRows::totalCopies(rows), MaxCopiesPerPrint)));
    for (const LabelRow &r : rows) {
        if (r.copies < 1)
            continue;
        const QVariantList values = {r.spCode,  r.spName,  r.spKg,
                                     r.spSn,    r.spColor, r.spSize,
                                     r.outPrice.toDouble(), r.posPrice.toDouble(), r.copies};
        // Copies of 2.7 add two rows, and each of them still holds 2.7 in SpPrintQty.
        const auto copies = qint64(std::floor(r.copies));
        for (qint64 i = 0; i < copies; ++i)
            table->addRow(values);
    }
    return table;
}

} // namespace LabelPrint
