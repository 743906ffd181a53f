#pragma once

#include <QString>
#include <memory>
#include <vector>

class QFont;
class QPainter;
class QRectF;

// Barcodes of report objects. The one file that knows libzint: encoding gives a grid of
// modules; painting puts every module on whole device dots, so a 203-dpi label printer prints
// bars of equal width that scanners read.

enum class Symbology
{
    Auto, // EAN-13 for 13 digits with a correct check digit (a maker's barcode), else Code128
    Code128,
    Ean13,
    Code39,
    QrCode
};

QString symbologyName(Symbology s); // "Auto", "Code128", "EAN13", "Code39", "QR"
QString symbologyTitle(Symbology s); // as the designer lists it: "自动（EAN13 或 Code128）", "Code128", ...
bool symbologyFromName(const QString &name, Symbology *s);

struct BarcodePattern
{
    int columns = 0; // modules across
    int rows = 0;    // 1 for linear codes
    bool matrix = false;
    std::vector<unsigned char> modules; // rows * columns, 1 = dark
    QString text;                       // human-readable text (EAN-13 with its check digit)
    QString error;                      // why the data cannot be encoded; empty when it could

    bool isValid() const { return error.isEmpty() && columns > 0 && rows > 0; }
    bool dark(int row, int column) const { return modules[size_t(row) * columns + column] != 0; }
    // Light modules the symbology wants on either side.
    int quietZone() const;
};

// Encodes data (UTF-8 for QR). EAN-13 takes 12 digits (the check digit is added) or 13 with
// a correct check digit. Never throws: a failure is in the pattern's error.
std::shared_ptr<const BarcodePattern> encodeBarcode(Symbology symbology, const QString &data);

// Paints a pattern centred in rect, which is in device dots of a painter without scaling or
// rotation. Module widths are whole dots (at least one); with showText the human-readable text
// goes under the bars in font. An invalid pattern paints its error text instead.
void paintBarcode(QPainter &painter, const BarcodePattern &pattern, const QRectF &rect,
                  bool showText, const QFont &font);
