#pragma once

#include "core/lists/listquery.h"
#include "core/util/money.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Goods styles (ZlSpInfo) and their colour/size variants (ZlSpInfo_2).
namespace Goods {

inline constexpr int MaxVariants = 49;

// The barcode rules, in the order the goods dialog offers them.
QStringList snRules();
QString defaultSnRule(); // "款号款式+颜色+尺码"

struct Style
{
    QString code;
    QString name;
    int classId = 0;
    QString state = QStringLiteral("启用");
    QString snRule;
    QString kg, dw, jz, pinPai;
    Money price, outPrice, posPrice;
    QString note;
    QString goodsSn; // SpSN, the style's own barcode (filled by import)
};

struct Variant
{
    QString color;
    QString size;
    QString myCode;
    QString sn;
    double hi = 0;
    double low = 0;
    // Codes of the colour and size (not stored; used to build MyCode and SpSn).
    QString colorCode;
    QString sizeCode;
    // The line number of the stored variant this row was loaded from; -1 for a new row.
    int storedSh = -1;
};

// The goods code and barcode of a variant under a rule. An empty rule changes nothing; "无"
// builds the goods code and leaves the barcode; the barcode is rebuilt only when the style
// number is not empty.
struct Codes
{
    QString myCode;
    QString sn;
};
Codes MakeSn(const QString &rule, const QString &styleCode, const QString &goodsSn,
             const QString &colorCode, const QString &sizeCode, const Codes &current);

ListQuery listQuery();
ListQuery variantsQuery();

// Throws DbError.
std::optional<Style> load(const QSqlDatabase &db, const QString &code);
// The variants in line order, with their colour and size codes looked up.
QList<Variant> loadVariants(const QSqlDatabase &db, const QString &code);
bool exists(const QSqlDatabase &db, const QString &code);

// The style number that already uses a barcode (another style, or another variant of this
// one), or empty.
QString barcodeOwner(const QSqlDatabase &db, const QString &sn, const QString &styleCode,
                     int exceptSh);

// One transaction each: the style row and its variants. New variants get line numbers the
// style does not use yet; loaded ones keep theirs. Throws DbError (and rolls back).
void saveNew(const QSqlDatabase &db, const Style &style, const QList<Variant> &variants,
             const QString &operatorName);
void saveChange(const QSqlDatabase &db, const Style &style, QList<Variant> &variants,
                const QString &operatorName);

// The bill-line tables that name goods.
QStringList billLineTables();
bool styleInUse(const QSqlDatabase &db, const QString &code);
bool variantInUse(const QSqlDatabase &db, const QString &code, const QString &color,
                  const QString &size);
// Deletes a style with its variants (no bill names any of them: checked by the caller).
void removeStyle(const QSqlDatabase &db, const QString &code);
void removeVariant(const QSqlDatabase &db, const QString &code, const QString &color,
                   const QString &size);

// Colours or sizes as (code, name) pairs for the pickers, in entry order.
QList<QPair<QString, QString>> colours(const QSqlDatabase &db);
QList<QPair<QString, QString>> sizes(const QSqlDatabase &db);

} // namespace Goods
