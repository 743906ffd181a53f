/*
 * Turns report data into a grid of dark and light modules with libzint, then paints that grid on
 * whole device dots. encodeBarcode resolves Auto to EAN-13 or Code128 and checks the input. It
 * passes UTF-8 bytes to zint and unpacks zint's bit rows into a BarcodePattern. Any failure goes
 * into the pattern's error text, and the function never returns null. paintBarcode picks a
 * whole-dot module size that fits the rectangle with its quiet zones, then fills one rectangle per
 * run of dark modules, with optional text underneath. The Symbologies table supplies every name,
 * title and zint code.
 */
#include "barcode.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <cmath>
#include <zint.h>

namespace {

// One row of the symbology table; zint is the libzint symbology constant handed to the encoder.
struct SymbologyName
{
    Symbology symbology;
    const char *name;  // in template files
    const char *title; // in the designer's list
    int zint;
};

// encodeBarcode replaces Auto before it reads a zint code. The Auto row matters to entry only as
// the fallback for values not listed.
constexpr SymbologyName Symbologies[] = {
    {Symbology::Auto, "Auto", "自动（EAN13 或 Code128）", BARCODE_CODE128},
    {Symbology::Code128, "Code128", "Code128", BARCODE_CODE128},
    {Symbology::Ean13, "EAN13", "EAN13", BARCODE_EANX},
    {Symbology::Code39, "Code39", "Code39", BARCODE_CODE39},
    {Symbology::QrCode, "QR", "QR", BARCODE_QRCODE},
};

const SymbologyName &entry(Symbology s)
{
    for (const SymbologyName &e : Symbologies) {
        if (e.symbology == s)
            return e;
    }
    // Any symbology missing from the table falls back to the first row, Auto.
    return Symbologies[0];
}

// Zint's longest input is far above anything a label carries; refuse early what no template
// needs rather than hand megabytes to the encoder.
constexpr int MaxDataBytes = 2000;

// Lets unique_ptr release the zint symbol on every early return in encodeBarcode.
struct SymbolDeleter
{
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

// Thirteen digits whose last is the EAN check digit of the first twelve.
bool isEan13(const QByteArray &bytes)
{
    if (bytes.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return false;
        // Counting from zero at the left, even positions weigh 1 and odd positions weigh 3.
        if (i < 12)
            sum += (bytes[i] - '0') * (i % 2 ? 3 : 1);
    }
    // The outer % 10 turns a sum ending in 0 into check digit 0 rather than 10. For 4006381333931
    // the weighted sum is 89, so the check digit is (10 - 9) % 10 = 1, which matches the last
    // digit.
    return (10 - sum % 10) % 10 == bytes[12] - '0';
}

// Also true for empty input. It decides only whether a QR symbol gets an ECI marker.
bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) > 0x7f)
            return false;
    }
    return true;
}

} // namespace

QString symbologyName(Symbology s)
{
    return QString::fromLatin1(entry(s).name);
}

QString symbologyTitle(Symbology s)
{
    // Titles hold non-Latin text, so they are decoded as UTF-8, while names use Latin-1.
    return QString::fromUtf8(entry(s).title);
}

// The match ignores case. When nothing matches, *s is left untouched, so the caller's default
// stands.
bool symbologyFromName(const QString &name, Symbology *s)
{
    for (const SymbologyName &e : Symbologies) {
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
            *s = e.symbology;
            return true;
        }
    }
    return false;
}

int BarcodePattern::quietZone() const
{
    // This is the margin for one side; paintBarcode doubles it for both sides.
    return matrix ? 4 : 10;
}

std::shared_ptr<const BarcodePattern> encodeBarcode(Symbology symbology, const QString &data)
{
    auto pattern = std::make_shared<BarcodePattern>();
    // This is set before any check, so an error pattern for QR still reports itself as a matrix.
    pattern->matrix = symbology == Symbology::QrCode;
    const QByteArray bytes = data.toUtf8();
    // Auto is resolved first, so a 13-digit EAN still goes through the digit check below, and
    // empty or other input becomes Code128.
    if (symbology == Symbology::Auto)
        symbology = isEan13(bytes) ? Symbology::Ean13 : Symbology::Code128;
    if (bytes.isEmpty()) {
        pattern->error = QStringLiteral("条码数据为空");
        return pattern;
    }
    // The limit counts UTF-8 bytes, not characters.
    if (bytes.size() > MaxDataBytes) {
        pattern->error = QStringLiteral("条码数据太长（%1 字节）").arg(bytes.size());
        return pattern;
    }
    if (symbology == Symbology::Ean13) {
        // Fewer digits would quietly make an EAN-8 or a padded code.
        bool digits = bytes.size() == 12 || bytes.size() == 13;
        // One non-digit clears the flag for good; a wrong length clears it before the loop.
        for (char c : bytes)
            digits = digits && c >= '0' && c <= '9';
        if (!digits) {
            pattern->error = QStringLiteral("EAN-13 条码需要 12 或 13 位数字：%1").arg(data);
            return pattern;
        }
    }

    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        pattern->error = QStringLiteral("条码编码失败：内存不足");
        return pattern;
    }
    symbol->symbology = entry(symbology).zint;
    symbol->input_mode = UNICODE_MODE;
    if (symbology == Symbology::QrCode && !isAscii(bytes))
        symbol->eci = 26; // UTF-8, said so in the symbol
    const int rc =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                        int(bytes.size()));
    // Return codes below ZINT_ERROR are warnings that still yield a symbol.
    if (rc >= ZINT_ERROR) {
        pattern->error =
            QStringLiteral("条码数据“%1”无法编码：%2").arg(data, QString::fromUtf8(symbol->errtxt));
        return pattern;
    }
    const int rows = symbol->rows;
    const int columns = symbol->width;
    // A grid outside these bounds is reported as unencodable and is never copied.
    if (rows <= 0 || columns <= 0 || rows > 200 || columns > 144 * 8) {
        pattern->error = QStringLiteral("条码数据“%1”无法编码").arg(data);
        return pattern;
    }
    pattern->rows = rows;
    pattern->columns = columns;
    pattern->modules.resize(size_t(rows) * columns);
    // zint packs eight modules per byte, lowest bit first: column 10 is bit 2 of byte 1.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            pattern->modules[size_t(r) * columns + c] =
                (symbol->encoded_data[r][c >> 3] >> (c & 7)) & 1;
    }
    // Linear codes show zint's own human-readable text, which for a 12-digit EAN includes the
    // added check digit. QR codes show the input unchanged.
    pattern->text =
        pattern->matrix ? data : QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));
    return pattern;
}

void paintBarcode(QPainter &painter, const BarcodePattern &pattern, const QRectF &rect,
                  bool showText, const QFont &font)
{
    painter.save();
    // With antialiasing off, rectangle edges fall on whole dots without grey fringes.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    if (!pattern.isValid()) {
        painter.setPen(Qt::red);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, pattern.error);
        painter.restore();
        return;
    }

    // The box on whole dots.
    const int x0 = int(std::ceil(rect.left()));
    const int y0 = int(std::ceil(rect.top()));
    // Rounding inward keeps the box inside rect: left 10.4 and right 60.7 give x0 11 and width 49.
    const int width = std::max(1, int(std::floor(rect.right())) - x0);
    const int height = std::max(1, int(std::floor(rect.bottom())) - y0);
    const QFontMetricsF metrics(font, painter.device());
    // The text takes at most half the height, and none when it is hidden or empty.
    const int textHeight = showText && !pattern.text.isEmpty()
                               ? std::min(height / 2, int(std::ceil(metrics.height())))
                               : 0;
    const int quiet = 2 * pattern.quietZone();
    const int symbolHeight = std::max(1, height - textHeight);

    // Width 300 with 95 columns and a doubled quiet zone of 20 gives a module of 300 / 115 = 2
    // dots. The quiet zone only shrinks the module; it is never drawn.
    int module = std::max(1, width / (pattern.columns + quiet));
    int moduleHeight = symbolHeight;
    if (pattern.matrix) {
        // Matrix modules are square, so the height left for the symbol can shrink them further.
        module = std::max(1, std::min(module, symbolHeight / (pattern.rows + quiet)));
        moduleHeight = module;
    }
    // Centres the bars: 95 modules of 2 dots in width 300 start 55 dots right of x0.
    const int left = x0 + (width - pattern.columns * module) / 2;
    const int top = pattern.matrix ? y0 + (symbolHeight - pattern.rows * module) / 2 : y0;

    // One rectangle per run of dark modules: whole dots, no seams between neighbours.
    for (int r = 0; r < pattern.rows; ++r) {
        int c = 0;
        while (c < pattern.columns) {
            if (!pattern.dark(r, c)) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < pattern.columns && pattern.dark(r, c))
                ++c;
            // Runs are drawn as integer QRects, so neighbouring runs meet exactly, with no gaps or
            // overlap.
            painter.fillRect(QRect(left + start * module, top + r * moduleHeight,
                                   (c - start) * module, moduleHeight),
                             Qt::black);
        }
    }
    if (textHeight > 0) {
        painter.setPen(Qt::black);
        painter.drawText(QRectF(x0, y0 + symbolHeight, width, textHeight),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, pattern.text);
    }
    painter.restore();
}
