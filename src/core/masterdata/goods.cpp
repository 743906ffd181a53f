/*
 * Keeps goods styles in ZlSpInfo and their colour/size variants in ZlSpInfo_2, where a variant is
 * keyed by SpCode and its line number SH. A style and its variants are loaded separately, edited
 * as Style and Variant values, then written back together in one transaction by saveNew or
 * saveChange. saveChange writes each new variant's assigned SH back into the caller's list, so a
 * later save updates that row instead of inserting it again. MakeSn derives a variant's goods code
 * and barcode from the colour and size codes under the style's rule, and barcodeOwner checks a
 * barcode against the other stored variants. styleInUse and variantInUse search the bill-line
 * tables; removeStyle and removeVariant do no such check themselves.
 */
#include "goods.h"

#include "core/bills/billkinds.h"
#include "core/data/database.h"

#include <QSet>

namespace Goods {

QStringList snRules()
{
    return {QStringLiteral("无"), QStringLiteral("款号款式+颜色+尺码"),
            QStringLiteral("款号款式+尺码+颜色"), QStringLiteral("商品条码+颜色+尺码"),
            QStringLiteral("商品条码+尺码+颜色")};
}

QString defaultSnRule()
{
    return QStringLiteral("款号款式+颜色+尺码");
}

// Example: under "款号款式+颜色+尺码" with style "A1", colour "01" and size "M", myCode is "01M" and sn
// "A101M"; under "商品条码+尺码+颜色" with goodsSn "69", myCode is "M01" and sn "69M01".
Codes MakeSn(const QString &rawRule, const QString &styleCode, const QString &goodsSn,
             const QString &colorCode, const QString &sizeCode, const Codes &current)
{
    const QString rule = rawRule.trimmed();
    const QString c = colorCode.trimmed();
    const QString s = sizeCode.trimmed();
    const QString style = styleCode.trimmed();
    Codes out = current;
    if (rule.isEmpty())
        return out;
    // Only the suffix decides the order, so any rule not ending in "尺码+颜色", "无" included, puts the
    // colour code first.
    const bool sizeFirst = rule.endsWith(QStringLiteral("尺码+颜色"));
    out.myCode = sizeFirst ? s + c : c + s;
    // Here myCode is already rebuilt but sn keeps the value from `current`; a rule starting with
    // neither prefix below also keeps it.
    if (rule == QStringLiteral("无") || style.isEmpty())
        return out;
    if (rule.startsWith(QStringLiteral("款号款式")))
        out.sn = style + out.myCode;
    else if (rule.startsWith(QStringLiteral("商品条码")))
        out.sn = goodsSn.trimmed() + out.myCode;
    return out;
}

ListQuery listQuery()
{
    return ListQuery(QStringLiteral("SELECT * FROM ZlSpInfo"), {QStringLiteral("SpCode")});
}

ListQuery variantsQuery()
{
    // Variants are told apart by style code and line number together.
    return ListQuery(QStringLiteral("SELECT * FROM ZlSpInfo_2"),
                     {QStringLiteral("SpCode"), QStringLiteral("SH")});
}

std::optional<Style> load(const QSqlDatabase &db, const QString &code)
{
    auto q = Db::exec(db,
                           QStringLiteral("SELECT SpCode, SpName, ClassID, SpState, SpSnKj, SpKg,"
                                          " SpDw, JZ, SpPinPai, SpPrice, SpOutPrice, SpPosPrice,"
                                          " SpNote, SpSN FROM ZlSpInfo WHERE SpCode = ?"),
                           {code.trimmed()});
    if (!q.next())
        return std::nullopt;
    Style s;
    s.code = q.value(0).toString().trimmed();
    s.name = q.value(1).toString().trimmed();
    s.classId = q.value(2).toInt();
    s.state = q.value(3).toString().trimmed();
    s.snRule = q.value(4).toString().trimmed();
    s.kg = q.value(5).toString().trimmed();
    s.dw = q.value(6).toString().trimmed();
    s.jz = q.value(7).toString().trimmed();
    s.pinPai = q.value(8).toString().trimmed();
    s.price = Money::fromVariant(q.value(9));
    s.outPrice = Money::fromVariant(q.value(10));
    s.posPrice = Money::fromVariant(q.value(11));
    s.note = q.value(12).toString().trimmed();
    s.goodsSn = q.value(13).toString().trimmed();
    return s;
}

QList<Variant> loadVariants(const QSqlDatabase &db, const QString &code)
{
    QList<Variant> out;
    // The codes are looked up so that re-picking a colour or size of a loaded row builds a
    // complete goods code.
    auto q = Db::exec(
        db,
        QStringLiteral("SELECT v.SH, v.SpColor, v.SpSize, v.MyCode, v.SpSn, v.SpHi, v.SpLow,"
                       " (SELECT MIN(c.ColorCode) FROM ZlSpColor c WHERE c.SpColor = v.SpColor),"
                       " (SELECT MIN(z.SizeCode) FROM ZlSize z WHERE z.SizeName = v.SpSize)"
                       " FROM ZlSpInfo_2 v WHERE v.SpCode = ? ORDER BY v.SH"),
        {code.trimmed()});
    while (q.next()) {
        Variant v;
        // Kept so saveChange can update this very row rather than add a new one.
        v.storedSh = q.value(0).toInt();
        v.color = q.value(1).toString();
        v.size = q.value(2).toString();
        v.myCode = q.value(3).toString();
        v.sn = q.value(4).toString();
        v.hi = q.value(5).toDouble();
        v.low = q.value(6).toDouble();
        v.colorCode = q.value(7).toString();
        v.sizeCode = q.value(8).toString();
        out << v;
    }
    return out;
}

bool exists(const QSqlDatabase &db, const QString &code)
{
    return Db::exists(db, QStringLiteral("SELECT 1 FROM ZlSpInfo WHERE SpCode = ? LIMIT 1"),
                      {code.trimmed()});
}

QString barcodeOwner(const QSqlDatabase &db, const QString &sn, const QString &styleCode,
                     int exceptSh)
{
    if (sn.trimmed().isEmpty())
        return {};
    // The variant being edited is excluded by style and SH; a new row passes its storedSh of -1,
    // which excludes nothing here, since SH values assigned in this code start at 1.
    return Db::scalar(db,
                      // "SpSn <> ''" lets the database use the index of non-empty barcodes.
                      QStringLiteral("SELECT SpCode FROM ZlSpInfo_2 WHERE SpSn = ? AND SpSn <> ''"
                                     " AND NOT (SpCode = ? AND SH = ?) LIMIT 1"),
                      {sn.trimmed(), styleCode.trimmed(), exceptSh})
        .toString();
}

namespace {

// Twelve values, SpName through ClassID, in the order both the INSERT and the UPDATE list those
// columns after any leading SpCode.
QVariantList styleValues(const QSqlDatabase &db, const Style &s)
{
    return {s.name.trimmed(), s.kg.trimmed(), s.dw.trimmed(), s.state.trimmed(),
            s.snRule.trimmed(), s.note.trimmed(), s.jz.trimmed(), s.pinPai.trimmed(),
            Db::money(db, s.price), Db::money(db, s.outPrice), Db::money(db, s.posPrice),
            s.classId};
}

void insertVariant(const QSqlDatabase &db, const QString &code, int sh, const Variant &v)
{
    // The style code goes in as given; both callers pass it already trimmed.
    Db::exec(db,
             QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, MyCode, SpSn,"
                            " SpHi, SpLow) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {code, sh, v.color.trimmed(), v.size.trimmed(), v.myCode.trimmed(), v.sn.trimmed(),
              v.hi, v.low});
}

} // namespace

void saveNew(const QSqlDatabase &db, const Style &s, const QList<Variant> &variants,
             const QString &operatorName)
{
    Transaction t(db);
    const QVariant now = Db::dateTime(db, QDateTime::currentDateTime());
    QVariantList values{s.code.trimmed()};
    // SpCode, the twelve style values, then InputDate, LastModDate and OperMan fill the sixteen
    // placeholders.
    values << styleValues(db, s) << now << now << operatorName;
    Db::exec(db,
             QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpKg, SpDw, SpState, SpSnKj,"
                            " SpNote, JZ, SpPinPai, SpPrice, SpOutPrice, SpPosPrice, ClassID,"
                            " InputDate, LastModDate, OperMan)"
                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             values);
    // New styles number their variants 1, 2, 3… in list order.
    int sh = 0;
    for (const Variant &v : variants)
        insertVariant(db, s.code.trimmed(), ++sh, v);
    t.commit();
}

// Stored variants missing from `variants` are not touched here; they go through removeVariant.
void saveChange(const QSqlDatabase &db, const Style &s, QList<Variant> &variants,
                const QString &operatorName)
{
    const QString code = s.code.trimmed();
    Transaction t(db);
    QVariantList values = styleValues(db, s);
    values << Db::dateTime(db, QDateTime::currentDateTime()) << operatorName << code;
    Db::exec(db,
             QStringLiteral("UPDATE ZlSpInfo SET SpName = ?, SpKg = ?, SpDw = ?, SpState = ?,"
                            " SpSnKj = ?, SpNote = ?, JZ = ?, SpPinPai = ?, SpPrice = ?,"
                            " SpOutPrice = ?, SpPosPrice = ?, ClassID = ?, LastModDate = ?,"
                            " OperMan = ? WHERE SpCode = ?"),
             values);
    // Loaded rows stay bound to the variant they came from; new rows take numbers the style
    // does not use yet.
    QSet<int> used;
    auto q = Db::exec(db, QStringLiteral("SELECT SH FROM ZlSpInfo_2 WHERE SpCode = ?"), {code});
    while (q.next())
        used.insert(q.value(0).toInt());
    int next = 1;
    for (Variant &v : variants) {
        // A row whose stored line has vanished since it was loaded is treated as new and gets a
        // fresh number.
        if (v.storedSh >= 0 && used.contains(v.storedSh)) {
            Db::exec(db,
                     QStringLiteral("UPDATE ZlSpInfo_2 SET SpColor = ?, SpSize = ?, MyCode = ?,"
                                    " SpSn = ?, SpHi = ?, SpLow = ? WHERE SpCode = ? AND SH = ?"),
                     {v.color.trimmed(), v.size.trimmed(), v.myCode.trimmed(), v.sn.trimmed(),
                      v.hi, v.low, code, v.storedSh});
            continue;
        }
        // `next` never goes back, so gaps are filled lowest first: with lines {1, 2, 4} stored,
        // two new rows get 3 and 5.
        while (used.contains(next))
            ++next;
        insertVariant(db, code, next, v);
        used.insert(next);
        // Written back into the caller's list, which is why `variants` is not const.
        v.storedSh = next;
    }
    t.commit();
}

QStringList billLineTables()
{
    // The goods bills of one warehouse entered in a bill window; the lines of transfers and of
    // the till are not looked at.
    QStringList out;
    for (const BillKindInfo &k : BillKinds::goods()) {
        if (!k.outStockColumn && !k.tillSale)
            out << QLatin1String(k.lines);
    }
    return out;
}

bool styleInUse(const QSqlDatabase &db, const QString &code)
{
    for (const QString &t : billLineTables()) {
        // Table names come from the bill kinds, not from user input, and are spliced into the
        // query.
        if (Db::exists(db, QStringLiteral("SELECT 1 FROM %1 WHERE SpCode = ? LIMIT 1").arg(t),
                       {code.trimmed()}))
            return true;
    }
    return false;
}

bool variantInUse(const QSqlDatabase &db, const QString &code, const QString &color,
                  const QString &size)
{
    for (const QString &t : billLineTables()) {
        // Colour and size are compared exactly as given, untrimmed.
        if (Db::exists(db,
                       QStringLiteral("SELECT 1 FROM %1 WHERE SpCode = ? AND SpColor = ?"
                                      " AND SpSize = ? LIMIT 1")
                           .arg(t),
                       {code.trimmed(), color, size}))
            return true;
    }
    return false;
}

void removeStyle(const QSqlDatabase &db, const QString &code)
{
    Transaction t(db);
    // Variants go before their style, in one transaction, so a failure leaves both tables as they
    // were.
    Db::exec(db, QStringLiteral("DELETE FROM ZlSpInfo_2 WHERE SpCode = ?"), {code.trimmed()});
    Db::exec(db, QStringLiteral("DELETE FROM ZlSpInfo WHERE SpCode = ?"), {code.trimmed()});
    t.commit();
}

void removeVariant(const QSqlDatabase &db, const QString &code, const QString &color,
                   const QString &size)
{
    // Every row of the style with that colour and size is removed, in a single statement outside
    // any transaction opened here.
    Db::exec(db, QStringLiteral("DELETE FROM ZlSpInfo_2 WHERE SpCode = ? AND SpColor = ? AND SpSize = ?"),
             {code.trimmed(), color, size});
}

namespace {

QList<QPair<QString, QString>> pairs(const QSqlDatabase &db, const QString &sql)
{
    QList<QPair<QString, QString>> out;
    auto q = Db::exec(db, sql);
    // Column 0 is the code, column 1 the name.
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

} // namespace

QList<QPair<QString, QString>> colours(const QSqlDatabase &db)
{
    // Ordered by iID, so the pickers list entries in the order they were added.
    return pairs(db, QStringLiteral("SELECT ColorCode, SpColor FROM ZlSpColor ORDER BY iID"));
}

QList<QPair<QString, QString>> sizes(const QSqlDatabase &db)
{
    return pairs(db, QStringLiteral("SELECT SizeCode, SizeName FROM ZlSize ORDER BY iID"));
}

} // namespace Goods
