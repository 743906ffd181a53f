#include "billstore.h"

#include "core/data/billcodes.h"
#include "core/data/database.h"

#include <QDateTime>

namespace BillStore {
namespace {

QString t(const char *name) { return QString::fromLatin1(name); }

// The header's columns and values for this kind (BillCode, dDate and the audit columns apart).
void headerColumns(const QSqlDatabase &db, const BillKindInfo &k, const Header &h,
                   QStringList *columns, QVariantList *values)
{
    auto put = [&](const QString &c, const QVariant &v) {
        *columns << c;
        *values << v;
    };
    put(t(k.manColumn), h.man.trimmed());
    put(QStringLiteral("EmpCode"), h.manCode.trimmed());
    put(t(k.noteColumn), h.note.trimmed());
    if (k.remarkColumn)
        put(t(k.remarkColumn), h.remark.trimmed());
    if (k.transfer) {
        put(QStringLiteral("OutCK"), h.outCk);
        put(QStringLiteral("OutCKName"), h.outCkName.trimmed());
        put(QStringLiteral("InCK"), h.inCk);
        put(QStringLiteral("InCKName"), h.inCkName.trimmed());
    } else {
        put(QStringLiteral("CKid"), h.ckId);
    }
    if (k.hasInOutType)
        put(QStringLiteral("InOutType"), h.inOutType.trimmed());
    if (k.hasBillMoney)
        put(QStringLiteral("BillMoney"), Db::money(db, h.billMoney));
    if (k.trade) {
        put(QStringLiteral("UnitCode"), h.unitCode.trimmed());
        put(QStringLiteral("TheUnit"), h.unitName.trimmed());
        put(QStringLiteral("UnitAddr"), h.unitAddr.trimmed());
        put(QStringLiteral("UnitPhone"), h.unitPhone.trimmed());
        put(QStringLiteral("UnitMan"), h.unitMan.trimmed());
        put(QStringLiteral("DBillCode"), h.dBillCode.trimmed());
        put(QStringLiteral("FpCode"), h.fpCode.trimmed());
        put(QStringLiteral("IsFp"), !h.fpCode.trimmed().isEmpty());
    }
}

void insertLines(const QSqlDatabase &db, const BillKindInfo &k, const QString &code,
                 const QList<Line> &lines)
{
    QStringList columns{QStringLiteral("BillCode"), QStringLiteral("Sh"), QStringLiteral("SpCode"),
                        QStringLiteral("SpName"), QStringLiteral("SpColor"), QStringLiteral("SpSize"),
                        QStringLiteral("SpKg"), QStringLiteral("SpDw"), QStringLiteral("SpNote"),
                        QStringLiteral("SpQty")};
    switch (k.lineKind) {
    case LineKind::Trade:
        columns << QStringLiteral("SpPrice") << QStringLiteral("JK") << QStringLiteral("JKPrice")
                << QStringLiteral("SpMoney");
        break;
    case LineKind::Stock:
        columns << QStringLiteral("SpPrice") << QStringLiteral("SpMoney");
        break;
    case LineKind::Count:
        columns << QStringLiteral("SpPDQty") << QStringLiteral("SpSysQty");
        break;
    case LineKind::Till: // saved by the front desk (PosStore), with its own columns
        throw RuleRefused(QStringLiteral("%1只能在前台收银中保存。").arg(QString::fromUtf8(k.name)));
    case LineKind::Payment:
    case LineKind::Receipt:
    case LineKind::Fee:
        throw RuleRefused(QStringLiteral("%1不是商品单据。").arg(QString::fromUtf8(k.name)));
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(t(k.lines), columns.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
    for (const Line &l : lines) {
        QVariantList v{code, l.sh, l.spCode.trimmed(), l.spName.trimmed(), l.color.trimmed(),
                       l.size.trimmed(), l.kg.trimmed(), l.dw.trimmed(), l.note.trimmed(),
                       // SpQty is a float column on most line tables; four decimals are exact.
                       l.qty.toDouble()};
        switch (k.lineKind) {
        case LineKind::Trade:
            v << Db::money(db, l.price) << Db::money(db, l.jk) << Db::money(db, l.jkPrice)
              << Db::money(db, l.money);
            break;
        case LineKind::Stock:
            v << Db::money(db, l.price) << Db::money(db, l.money);
            break;
        case LineKind::Count:
            v << Db::money(db, l.pdQty) << Db::money(db, l.sysQty);
            break;
        case LineKind::Till:
        case LineKind::Payment:
        case LineKind::Receipt:
        case LineKind::Fee:
            break; // refused above
        }
        Db::exec(db, sql, v);
    }
}

} // namespace

ListQuery listQuery(BillKind kind)
{
    return ListQuery(QStringLiteral("SELECT * FROM %1").arg(t(BillKinds::info(kind).header)),
                     {QStringLiteral("BillCode")});
}

Money total(const QList<Line> &lines)
{
    Money sum;
    for (const Line &l : lines)
        sum += l.money;
    return sum;
}

QString saveNew(const QSqlDatabase &db, BillKind kind, Header h, const QList<Line> &lines,
                const QString &operatorName, const QDate &codeDay)
{
    const BillKindInfo &k = BillKinds::info(kind);
    h.billMoney = total(lines);
    QStringList columns;
    QVariantList values;
    headerColumns(db, k, h, &columns, &values);
    const QVariant now = Db::dateTime(db, QDateTime::currentDateTime());
    columns << QStringLiteral("OperMan") << QStringLiteral("InputDate") << QStringLiteral("LastDate")
            << QStringLiteral("IsSH") << QStringLiteral("dDate");
    values << operatorName << now << now << false << Db::date(db, h.date);
    if (k.trade) {
        columns << QStringLiteral("GetedMoney") << QStringLiteral("NotGetMoney") << QStringLiteral("IsOver");
        values << Db::money(db, Money()) << Db::money(db, h.billMoney) << false;
    }
    QStringList marks;
    for (qsizetype i = 0; i <= columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (BillCode, %2) VALUES (%3)")
                            .arg(t(k.header), columns.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
    // The code shown when the bill was started is only a peek: the code is drawn at saving
    // (BillCodes::draw), and drawn again when the unique key says a bill already holds it.
    // A deadlock or serialization failure the server gives the save up for runs it again too.
    for (int attempt = 0;; ++attempt) {
        try {
            return Db::retriedTransaction(db, [&] {
                const QString code = BillCodes::draw(db, t(k.header), t(k.prefix), codeDay);
                Db::exec(db, sql, QVariantList{code} + values);
                insertLines(db, k, code, lines);
                return code;
            });
        } catch (const DbError &e) {
            if (attempt >= 20 || !Db::isDuplicateKey(e))
                throw;
        }
    }
}

void saveChange(const QSqlDatabase &db, BillKind kind, Header h, const QList<Line> &lines,
                const QString &operatorName)
{
    const BillKindInfo &k = BillKinds::info(kind);
    h.billMoney = total(lines);
    QStringList columns;
    QVariantList values;
    headerColumns(db, k, h, &columns, &values);
    columns << QStringLiteral("OperMan") << QStringLiteral("LastDate") << QStringLiteral("dDate");
    values << operatorName << Db::dateTime(db, QDateTime::currentDateTime()) << Db::date(db, h.date);
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    // What is still open follows the changed amount (the list shows it), less what was settled.
    if (k.trade) {
        sets << QStringLiteral("NotGetMoney = %1")
                    .arg(Dialect::roundMoney(Db::engineOf(db), QStringLiteral("? - GetedMoney")));
        values << Db::money(db, h.billMoney);
    }
    const QString code = h.code.trimmed();
    values << code;
    Db::retriedTransaction(db, [&] {
        // Only an unconfirmed bill changes: a confirmed one has posted its lines.
        auto q = Db::exec(db,
                          QStringLiteral("UPDATE %1 SET %2 WHERE BillCode = ? AND IsSH = FALSE")
                              .arg(t(k.header), sets.join(QStringLiteral(", "))),
                          values);
        if (q.numRowsAffected() != 1)
            throw RuleRefused(QStringLiteral("单据%1不存在或已经审核，不能修改。").arg(code));
        Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE BillCode = ?").arg(t(k.lines)), {code});
        insertLines(db, k, code, lines);
    });
}

bool remove(const QSqlDatabase &db, BillKind kind, const QString &rawCode)
{
    const BillKindInfo &k = BillKinds::info(kind);
    const QString code = rawCode.trimmed();
    Transaction tr(db);
    auto q = Db::exec(db,
                           QStringLiteral("DELETE FROM %1 WHERE BillCode = ? AND IsSH = FALSE").arg(t(k.header)),
                           {code});
    if (q.numRowsAffected() != 1)
        return false;
    Db::exec(db, QStringLiteral("DELETE FROM %1 WHERE BillCode = ?").arg(t(k.lines)), {code});
    tr.commit();
    return true;
}

std::optional<Bill> load(const QSqlDatabase &db, BillKind kind, const QString &rawCode)
{
    const BillKindInfo &k = BillKinds::info(kind);
    const QString code = rawCode.trimmed();
    auto q = Db::exec(db, QStringLiteral("SELECT * FROM %1 WHERE BillCode = ?").arg(t(k.header)),
                           {code});
    if (!q.next())
        return std::nullopt;
    Bill b;
    auto v = [&q](const char *c) { return q.value(QString::fromLatin1(c)); };
    Header &h = b.header;
    h.code = v("BillCode").toString();
    h.date = Dialect::toDate(v("dDate"));
    h.man = q.value(t(k.manColumn)).toString();
    h.manCode = v("EmpCode").toString();
    h.note = q.value(t(k.noteColumn)).toString();
    if (k.remarkColumn)
        h.remark = q.value(t(k.remarkColumn)).toString();
    if (k.transfer) {
        h.outCk = v("OutCK").toInt();
        h.inCk = v("InCK").toInt();
        h.outCkName = v("OutCKName").toString();
        h.inCkName = v("InCKName").toString();
    } else {
        h.ckId = v("CKid").toInt();
    }
    if (k.hasInOutType)
        h.inOutType = v("InOutType").toString();
    if (k.hasBillMoney)
        h.billMoney = Money::fromVariant(v("BillMoney"));
    if (k.trade) {
        h.unitCode = v("UnitCode").toString();
        h.unitName = v("TheUnit").toString();
        h.unitAddr = v("UnitAddr").toString();
        h.unitPhone = v("UnitPhone").toString();
        h.unitMan = v("UnitMan").toString();
        h.dBillCode = v("DBillCode").toString();
        h.fpCode = v("FpCode").toString();
    }
    b.confirmed = v("IsSH").toBool();
    auto l = Db::exec(db, QStringLiteral("SELECT * FROM %1 WHERE BillCode = ? ORDER BY Sh").arg(t(k.lines)),
                           {code});
    while (l.next()) {
        auto lv = [&l](const char *c) { return l.value(QString::fromLatin1(c)); };
        Line line;
        line.sh = lv("Sh").toInt();
        line.spCode = lv("SpCode").toString();
        line.spName = lv("SpName").toString();
        line.color = lv("SpColor").toString();
        line.size = lv("SpSize").toString();
        line.kg = lv("SpKg").toString();
        line.dw = lv("SpDw").toString();
        line.note = lv("SpNote").toString();
        line.qty = Money::fromVariant(lv("SpQty"));
        if (k.lineKind != LineKind::Count) {
            line.price = Money::fromVariant(lv("SpPrice"));
            line.money = Money::fromVariant(lv("SpMoney"));
        }
        if (k.lineKind == LineKind::Trade) {
            line.jk = Money::fromVariant(lv("JK"));
            line.jkPrice = Money::fromVariant(lv("JKPrice"));
        }
        if (k.lineKind == LineKind::Count) {
            line.pdQty = Money::fromVariant(lv("SpPDQty"));
            line.sysQty = Money::fromVariant(lv("SpSysQty"));
        }
        b.lines << line;
    }
    return b;
}

} // namespace BillStore
