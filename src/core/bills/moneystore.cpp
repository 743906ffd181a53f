#include "moneystore.h"

#include "core/bills/linekinds.h"
#include "core/data/billcodes.h"
#include "core/data/database.h"

#include <QDateTime>

#include <array>

namespace MoneyStore {
namespace {

QString t(const char *name) { return QString::fromLatin1(name); }

bool settles(const BillKindInfo &k) { return k.family == BillFamily::Settlement; }

// The statements of one money kind, made once from its row.
struct Statements
{
    QString insertHeader;
    QString updateHeader;
    QString insertLine;
    QString deleteLines;
    QString deleteHeader;
    QString selectHeader;
    QString selectLines;
    QList<LineField> lineFields; // what insertLine binds after the code and selectLines gives
};

// The stored columns of the kind's lines, from its line-kind table.
QList<const LineColumn *> storedLineColumns(const BillKindInfo &k)
{
    QList<const LineColumn *> out;
    for (const LineColumn &c : LineKinds::columns(k.lineKind))
        if (c.stored)
            out << &c;
    return out;
}

QVariant storedValue(const QSqlDatabase &db, const Line &l, LineField field)
{
    switch (field) {
    case LineField::LineNo:
        return l.sh;
    case LineField::Key:
        return l.ref.trimmed();
    case LineField::SettledType:
        return l.type.trimmed();
    case LineField::Amount:
        return Db::money(db, l.amount);
    case LineField::Note:
        return l.note.trimmed();
    default:
        throw RuleRefused(QStringLiteral("收付款和费用单据的明细没有第 %1 种字段。").arg(int(field)));
    }
}

void takeStored(Line &l, LineField field, const QVariant &v)
{
    switch (field) {
    case LineField::LineNo:
        l.sh = v.toInt();
        break;
    case LineField::Key:
        l.ref = v.toString();
        break;
    case LineField::SettledType:
        l.type = v.toString();
        break;
    case LineField::Amount:
        l.amount = Money::fromVariant(v);
        break;
    case LineField::Note:
        l.note = v.toString();
        break;
    default:
        break;
    }
}

// The header columns a window fills, in the order headerValues() gives their values.
QStringList headerColumns(const BillKindInfo &k)
{
    QStringList c{t(k.manColumn), QStringLiteral("EmpCode"), t(k.noteColumn)};
    if (k.remarkColumn)
        c << t(k.remarkColumn);
    if (settles(k))
        c << QStringLiteral("UnitCode") << QStringLiteral("TheUnit");
    c << QStringLiteral("BankID") << QStringLiteral("BankName") << QStringLiteral("BankCode")
      << t(k.totalColumn) << QStringLiteral("dDate") << QStringLiteral("OperMan")
      << QStringLiteral("LastDate");
    return c;
}

Statements make(const BillKindInfo &k)
{
    Statements s;
    const QStringList columns = headerColumns(k);
    QStringList marks, sets;
    for (const QString &c : columns) {
        marks << QStringLiteral("?");
        sets << c + QStringLiteral(" = ?");
    }
    s.insertHeader = QStringLiteral("INSERT INTO %1 (BillCode, IsSH, InputDate, %2) VALUES (?, FALSE, ?, %3)")
                         .arg(t(k.header), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // Only an unconfirmed bill changes: a confirmed one has posted its lines.
    s.updateHeader = QStringLiteral("UPDATE %1 SET %2 WHERE BillCode = ? AND IsSH = FALSE")
                         .arg(t(k.header), sets.join(QStringLiteral(", ")));
    // The lines' columns are the stored columns of the kind's line table.
    QStringList lineColumns, lineMarks;
    QString lineNo;
    for (const LineColumn *c : storedLineColumns(k)) {
        lineColumns << t(c->stored);
        lineMarks << QStringLiteral("?");
        s.lineFields << c->field;
        if (c->field == LineField::LineNo)
            lineNo = t(c->stored);
    }
    s.insertLine = QStringLiteral("INSERT INTO %1 (BillCode, %2) VALUES (?, %3)")
                       .arg(t(k.lines), lineColumns.join(QStringLiteral(", ")), lineMarks.join(QStringLiteral(", ")));
    s.selectLines = QStringLiteral("SELECT %2 FROM %1 WHERE BillCode = ? ORDER BY %3")
                        .arg(t(k.lines), lineColumns.join(QStringLiteral(", ")), lineNo);
    s.deleteLines = QStringLiteral("DELETE FROM %1 WHERE BillCode = ?").arg(t(k.lines));
    s.deleteHeader = QStringLiteral("DELETE FROM %1 WHERE BillCode = ? AND IsSH = FALSE").arg(t(k.header));
    s.selectHeader = QStringLiteral("SELECT %2, IsSH FROM %1 WHERE BillCode = ?")
                         .arg(t(k.header), columns.join(QStringLiteral(", ")));
    return s;
}

const Statements &statements(const BillKindInfo &k)
{
    static const std::array<Statements, 4> all = [] {
        std::array<Statements, 4> a;
        for (const BillKindInfo &m : BillKinds::money())
            a[size_t(int(m.kind) - int(BillKind::JHFK))] = make(m);
        return a;
    }();
    if (k.family == BillFamily::Goods)
        throw RuleRefused(QStringLiteral("%1不是收付款或收支单据。").arg(QString::fromUtf8(k.name)));
    return all[size_t(int(k.kind) - int(BillKind::JHFK))];
}

// The values of headerColumns(), the account's name and number read from the account itself.
QVariantList headerValues(const QSqlDatabase &db, const BillKindInfo &k, const Header &h,
                          const QList<Line> &lines, const QString &operatorName,
                          const QVariant &now)
{
    // On the server the account's row is held until the bill is stored, so the account cannot
    // be deleted under a bill being saved.
    static const QString bankSql[2] = {
        QStringLiteral("SELECT BankName, BankCode FROM ZlBank WHERE iID = ?"),
        QStringLiteral("SELECT BankName, BankCode FROM ZlBank WHERE iID = ? FOR SHARE")};
    auto bank = Db::exec(db, bankSql[Db::engineOf(db) == Engine::PostgreSQL ? 1 : 0], {h.bankId});
    if (!bank.next())
        throw RuleRefused(QStringLiteral("所选的帐户不存在，请重新选择。"));
    QVariantList v{h.man.trimmed(), h.manCode.trimmed(), h.note.trimmed()};
    if (k.remarkColumn)
        v << h.remark.trimmed();
    if (settles(k))
        v << h.unitCode.trimmed() << h.unitName.trimmed();
    v << h.bankId << bank.value(0).toString() << bank.value(1).toString()
      << Db::money(db, total(lines)) << Db::date(db, h.date) << operatorName << now;
    return v;
}

void insertLines(const QSqlDatabase &db, const BillKindInfo &k, const QString &code,
                 const QList<Line> &lines)
{
    const Statements &s = statements(k);
    for (const Line &l : lines) {
        QVariantList v{code};
        for (LineField f : s.lineFields)
            v << storedValue(db, l, f);
        Db::exec(db, s.insertLine, v);
    }
}

} // namespace

Money total(const QList<Line> &lines)
{
    Money sum;
    for (const Line &l : lines)
        sum += l.amount;
    return sum;
}

QString saveNew(const QSqlDatabase &db, BillKind kind, Header h, const QList<Line> &lines,
                const QString &operatorName, const QDate &codeDay)
{
    const BillKindInfo &k = BillKinds::info(kind);
    const Statements &s = statements(k);
    const QVariant now = Db::dateTime(db, QDateTime::currentDateTime());
    // The code shown when the bill was started is only a peek: the code is drawn at saving
    // (BillCodes::draw), and drawn again when the unique key says a bill already holds it.
    // The account's row is held while the bill is stored (see headerValues): when that meets a
    // confirmation moving the account and another workstation storing under the same code, the
    // server may give one of them up as a deadlock, and the save then runs again.
    // A connection lost while the COMMIT was under way names the code drawn, so that whether the
    // bill landed can be asked later (LinkLost::subject).
    QString drawn;
    for (int attempt = 0;; ++attempt) {
        try {
            return Db::retriedTransaction(db, [&] {
                drawn.clear();
                const QString code = BillCodes::draw(db, t(k.header), t(k.prefix), codeDay);
                drawn = code;
                Db::exec(db, s.insertHeader,
                         QVariantList{code, now} + headerValues(db, k, h, lines, operatorName, now));
                insertLines(db, k, code, lines);
                return code;
            });
        } catch (LinkLost &e) {
            e.setSubject(drawn);
            throw;
        } catch (const DbError &e) {
            if (attempt >= 20 || !Db::isDuplicateKey(e))
                throw;
        }
    }
}

void saveChange(const QSqlDatabase &db, BillKind kind, const Header &h, const QList<Line> &lines,
                const QString &operatorName)
{
    const BillKindInfo &k = BillKinds::info(kind);
    const Statements &s = statements(k);
    const QString code = h.code.trimmed();
    Db::retriedTransaction(db, [&] {
        auto q = Db::exec(db, s.updateHeader,
                          headerValues(db, k, h, lines, operatorName,
                                       Db::dateTime(db, QDateTime::currentDateTime()))
                              << code);
        if (q.numRowsAffected() != 1)
            throw RuleRefused(QStringLiteral("单据%1不存在或已经审核，不能修改。").arg(code));
        Db::exec(db, s.deleteLines, {code});
        insertLines(db, k, code, lines);
    });
}

bool remove(const QSqlDatabase &db, BillKind kind, const QString &rawCode)
{
    const Statements &s = statements(BillKinds::info(kind));
    const QString code = rawCode.trimmed();
    Transaction tr(db);
    auto q = Db::exec(db, s.deleteHeader, {code});
    if (q.numRowsAffected() != 1)
        return false;
    // The lines go with their bill, so a later bill drawing the same code starts empty.
    Db::exec(db, s.deleteLines, {code});
    tr.commit();
    return true;
}

std::optional<Bill> load(const QSqlDatabase &db, BillKind kind, const QString &rawCode)
{
    const BillKindInfo &k = BillKinds::info(kind);
    const Statements &s = statements(k);
    const QString code = rawCode.trimmed();
    auto q = Db::exec(db, s.selectHeader, {code});
    if (!q.next())
        return std::nullopt;
    Bill b;
    Header &h = b.header;
    h.code = code;
    int i = 0;
    h.man = q.value(i++).toString();
    h.manCode = q.value(i++).toString();
    h.note = q.value(i++).toString();
    if (k.remarkColumn)
        h.remark = q.value(i++).toString();
    if (settles(k)) {
        h.unitCode = q.value(i++).toString();
        h.unitName = q.value(i++).toString();
    }
    h.bankId = q.value(i++).toInt();
    h.bankName = q.value(i++).toString();
    h.bankCode = q.value(i++).toString();
    h.total = Money::fromVariant(q.value(i++));
    h.date = Dialect::toDate(q.value(i++));
    i += 2; // OperMan, LastDate
    b.confirmed = q.value(i).toBool();
    auto lines = Db::exec(db, s.selectLines, {code});
    while (lines.next()) {
        Line l;
        for (int c = 0; c < s.lineFields.size(); ++c)
            takeStored(l, s.lineFields.at(c), lines.value(c));
        b.lines << l;
    }
    return b;
}

std::optional<SettledFigures> settledFigures(const QSqlDatabase &db, BillKind kind,
                                             const QString &rawCode)
{
    static const QString sql = QStringLiteral("SELECT BillMoney, GetedMoney FROM %1 WHERE BillCode = ?");
    static const QString openingSql = QStringLiteral("SELECT BillMoney, GetedMoney FROM ZlInitMoney WHERE BillCode = ? AND BillType = ?");
    const BillKindInfo &k = BillKinds::info(kind);
    const QString code = rawCode.trimmed();
    for (const SettledBill &s : k.settles) {
        if (!code.left(2).toUpper().startsWith(QLatin1String(s.codePrefix)))
            continue;
        auto q = s.opening ? Db::exec(db, openingSql, {code, k.openingType})
                           : Db::exec(db, sql.arg(t(s.table)), {code});
        if (!q.next())
            return std::nullopt;
        const Money owed = Money::fromVariant(q.value(0)), settled = Money::fromVariant(q.value(1));
        auto sign = [&s](Money m) { return Money::fromUnits(m.units() * s.sign); };
        return SettledFigures{QString::fromUtf8(s.typeName), sign(owed), sign(settled), sign(owed - settled)};
    }
    return std::nullopt;
}

} // namespace MoneyStore
