#include "masterimport.h"

#include "core/data/database.h"
#include "core/data/dialect.h"
#include "core/data/pgcopy.h"
#include "core/data/schema.h"
#include "core/io/xlsxexport.h"
#include "core/masterdata/codenamelist.h"
#include "core/masterdata/goods.h"
#include "core/util/money.h"

#include <QDateTime>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <climits>
#include <vector>

#include <optional>

namespace MasterImport {

namespace {

using F = FieldType;

QList<Spec> makeSpecs()
{
    QList<Spec> specs;
    Spec goods;
    goods.kind = Kind::Goods;
    goods.dialogClass = "TfrmExcelToSp";
    goods.caption = "商品资料导入";
    goods.groupTitle = "请选择与系统商品表对应的字段";
    goods.table = "ZlSpInfo";
    goods.keyColumn = "SpCode";
    goods.nameColumn = "SpName";
    goods.classTable = "ZlSpClass";
    goods.stateColumn = "SpState";
    goods.states = {QStringLiteral("启用"), QStringLiteral("停用")};
    goods.sexColumn = nullptr;
    goods.fields = {
        {"cbbSpCode", "商品编码", "SpCode", F::Text, true, true},
        {"cbbSpSn", "商品条码", "SpSN", F::Text, false, false},
        {"cbbSpName", "商品名称", "SpName", F::Text, true, true},
        {"cbbSpKg", "商品规格", "SpKg", F::Text, false, false},
        {"cbbSpPinPai", "商品品牌", "SpPinPai", F::Text, false, false},
        {"cbbSpColor", "商品颜色", nullptr, F::Colours, false, true},
        {"cbbSpSize", "商品尺码", nullptr, F::Sizes, false, true},
        {"cbbItemSn", "单品条码", nullptr, F::ItemSn, false, true},
        {"cbbSpDw", "计量单位", "SpDw", F::Text, false, false},
        {"cbbSpInPrice", "预设进价", "SpPrice", F::Price, false, false},
        {"cbbSpOutPrice", "预设售价", "SpOutPrice", F::Price, false, false},
        {"cbbSpNote", "备注", "SpNote", F::Text, false, true},
        {"cbbClassName", "类别名称", nullptr, F::ClassName, false, true},
    };
    goods.codeMissing = QStringLiteral("请选择商品编码对应的EXCEL列。");
    goods.nameMissing = QStringLiteral("请选择商品名称对应的EXCEL列。");
    goods.classMissing = QStringLiteral("请选择商品类别，如果没有商品类别请在商品资料中新增。");
    goods.stateMissing = QStringLiteral("请选择商品的使用状态。");
    goods.emptyCode = QStringLiteral("EXCEL文件中的商品编码字段为空，不能导入。请填好EXCEL列。");
    goods.emptyName = QStringLiteral("EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。");
    goods.success = QStringLiteral("导入商品资料成功。");
    goods.failurePrefix = QStringLiteral("导入商品资料失败：");
    goods.help = QStringLiteral(
        "点打开要导入的EXCEL文件按钮选择要导入的商品文件，\r\n格式必须按照模版中的格式设置，请选择"
        "“打开导入模板”按钮\r\n查看模版，其中商品编码，商品名称，所属类别，使用状态为必填项。\r\n"
        "请检查待导入的商品资料文件是否规范，商品编码具有唯一性，不能重复。");
    goods.templateName = QStringLiteral("商品资料模板.xlsx");
    specs << goods;

    Spec cus;
    cus.kind = Kind::Partners;
    cus.dialogClass = "TfrmExcelToCustom";
    cus.caption = "往来单位EXCEL文件导入";
    cus.groupTitle = "请选择与系统往来单位表对应的字段";
    cus.table = "ZlCustom";
    cus.keyColumn = "CusCode";
    cus.nameColumn = "CusName";
    cus.classTable = "ZlCustomClass";
    cus.stateColumn = "CusState";
    cus.states = {QStringLiteral("启用"), QStringLiteral("停用")};
    cus.sexColumn = nullptr;
    cus.fields = {
        {"cbbCode", "单位编码", "CusCode", F::Text, true, true},
        {"cbbName", "单位名称", "CusName", F::Text, true, true},
        {"cbbMan", "联系人", "CusMan", F::Text, false, false},
        {"cbbJK", "参考折扣", "CusPrice", F::Discount, false, false},
        {"cbbPhone", "联系电话", "CusPhone", F::Text, false, false},
        {"cbbAddr", "联系地址", "CusAddr", F::Text, false, false},
        {"cbbEmail", "电子邮箱", "CusEmail", F::Text, false, false},
        {"cbbFax", "传真", "CusFax", F::Text, false, false},
        {"cbbURL", "网址", "CusUrl", F::Text, false, false},
        {"cbbBank", "开户行", "CusBank", F::Text, false, false},
        {"cbbTax", "税号", "CusTaxNo", F::Text, false, false},
        {"cbbBankNo", "帐号", "CusAccNo", F::Text, false, false},
        {"cbbNote", "备注", "CusNote", F::Text, false, false},
        {"cbbClassName", "类别名称", nullptr, F::ClassName, false, true},
    };
    cus.codeMissing = QStringLiteral("请选择单位编码对应的EXCEL列。");
    cus.nameMissing = QStringLiteral("请选择单位名称对应的EXCEL列。");
    cus.classMissing =
        QStringLiteral("请选择往来单位类别，如果没有单位类别请在基础资料中新增。");
    cus.stateMissing = QStringLiteral("请选择往来单位的使用状态。");
    cus.emptyCode = QStringLiteral("EXCEL文件中的单位编码字段为空，不能导入。请填好EXCEL列。");
    cus.emptyName = QStringLiteral("EXCEL文件中的单位名称字段为空，不能导入。请填好EXCEL列。");
    cus.success = QStringLiteral("导入往来单位资料成功。");
    cus.failurePrefix = QStringLiteral("导入往来单位资料失败：");
    cus.help = QStringLiteral(
        "点打开要导入的EXCEL文件按钮选择要导入的往来单位文件，\r\n格式必须按照模版中的格式设置，"
        "请选择“打开导入模板”按钮\r\n查看模版，其中单位编码，单位名称，所属类别，使用状态为必填项。"
        "\r\n请检查待导入的往来单位文件是否规范，单位编码具有唯一性，不能重复。");
    cus.templateName = QStringLiteral("往来单位模板.xlsx");
    specs << cus;

    Spec emp;
    emp.kind = Kind::Employees;
    emp.dialogClass = "TfrmExceltoEmp";
    emp.caption = "职员信息EXCEL文件导入";
    emp.groupTitle = "请选择与系统职员表对应的字段";
    emp.table = "ZlEmployee";
    emp.keyColumn = "EmpCode";
    emp.nameColumn = "EmpName";
    emp.classTable = "ZlEmployeeClass";
    emp.stateColumn = "EmpState";
    emp.states = {QStringLiteral("在职"), QStringLiteral("离职")};
    emp.sexColumn = "EmpSex";
    emp.sexes = {QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("未知")};
    emp.fields = {
        {"cbbCode", "工号", "EmpCode", F::Text, true, true},
        {"cbbName", "姓名", "EmpName", F::Text, true, true},
        {"cbbPhone", "联系电话", "EmpPhone", F::Text, false, false},
        {"cbbAddr", "联系地址", "EmpAddr", F::Text, false, false},
        {"cbbDate", "入职日期", "EmpInDate", F::Date, false, false},
        {"cbbNote", "备注", "EmpNote", F::Text, false, false},
        {"cbbClassName", "类别名称", nullptr, F::ClassName, false, true},
    };
    emp.codeMissing = QStringLiteral("请选择工号对应的EXCEL列。");
    emp.nameMissing = QStringLiteral("请选择姓名对应的EXCEL列。");
    emp.sexMissing = QStringLiteral("请选择性别对应的EXCEL列。");
    emp.classMissing = QStringLiteral("请选择职员类别，如果没有职员类别请在类别资料中新增。");
    emp.stateMissing = QStringLiteral("请选择职员的在职状态。");
    emp.emptyCode = QStringLiteral("EXCEL文件中的工号字段为空，不能导入。请填好EXCEL列。");
    emp.emptyName = QStringLiteral("EXCEL文件中的姓名字段为空，不能导入。请填好EXCEL列。");
    emp.success = QStringLiteral("导入职员信息成功。");
    emp.failurePrefix = QStringLiteral("导入职员信息失败：");
    emp.help = QStringLiteral(
        "点打开要导入的EXCEL文件按钮选择要导入的职员文件，\r\n格式必须按照模版中的格式设置，"
        "请选择“打开导入模板”按钮\r\n查看模版，其中工号，姓名，性别，所属类别，使用状态为必填项。"
        "\r\n请检查待导入的职员文件是否规范，工号具有唯一性，不能重复。");
    emp.templateName = QStringLiteral("职员模板.xlsx");
    specs << emp;
    return specs;
}

// An empty text is stored as '' like the record windows store it, never as NULL.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString q(const char *s)
{
    return QString::fromUtf8(s);
}

// Rows per multi-row INSERT, within SQLite's limit on bound values. Larger batches gained
// nothing measurable: the cost per bound value is the driver's.
constexpr int MaxBoundValues = 30000;
constexpr int MaxBatchRows = 50;

// The records. SQLite takes them in multi-row INSERTs of a fixed size (one prepared text), the
// last few one by one through the single-row text. PostgreSQL takes them through COPY: over
// the socket every statement is a text to send and parse.
class BulkInsert
{
public:
    BulkInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns)
        : m_db(db), m_width(columns.size())
    {
        if (Db::engineOf(db) == Engine::PostgreSQL) {
            m_copy.emplace(db, table, columns, PgCopy::Mode::Stream);
            return;
        }
        m_batch = qMax(1, qMin(MaxBatchRows, MaxBoundValues / m_width));
        const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QStringLiteral(", ")));
        const QString one = QLatin1Char('(') + QStringList(m_width, QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
        m_single = head + one;
        m_multi = head + QStringList(m_batch, one).join(QStringLiteral(", "));
        m_pending.reserve(m_batch * m_width);
    }
    void add(const QVariantList &row)
    {
        if (m_copy) {
            m_copy->add(row);
            return;
        }
        m_pending += row;
        if (++m_rows == m_batch) {
            Db::exec(m_db, m_multi, m_pending);
            m_pending.clear();
            m_rows = 0;
        }
    }
    void flush()
    {
        if (m_copy) {
            m_copy->flush();
            return;
        }
        for (int r = 0; r < m_rows; ++r)
            Db::exec(m_db, m_single, m_pending.mid(r * m_width, m_width));
        m_pending.clear();
        m_rows = 0;
    }

private:
    QSqlDatabase m_db;
    int m_width;
    std::optional<PgCopy> m_copy;
    int m_batch = 1;
    int m_rows = 0;
    QString m_single, m_multi;
    QVariantList m_pending;
};

// The variants, the bulk of a goods import (twelve a row in a supplier's list). SQLite takes
// them as JSON arrays of rows: one bound text per batch instead of six bound values a row (the
// driver's cost per bound value was most of the import's time), unpacked by one
// INSERT ... SELECT. PostgreSQL takes them through COPY, like the records.
class VariantInsert
{
public:
    static constexpr int Batch = 1000;

    explicit VariantInsert(const QSqlDatabase &db) : m_db(db)
    {
        if (Db::engineOf(db) == Engine::PostgreSQL) {
            m_copy.emplace(db, QStringLiteral("ZlSpInfo_2"),
                           QStringList{QStringLiteral("SpCode"), QStringLiteral("SH"), QStringLiteral("SpColor"),
                                       QStringLiteral("SpSize"), QStringLiteral("MyCode"), QStringLiteral("SpSn"),
                                       QStringLiteral("SpHi"), QStringLiteral("SpLow")},
                           PgCopy::Mode::Stream);
            return;
        }
        m_sql = QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, MyCode, SpSn,"
                               " SpHi, SpLow) SELECT v.value->>0, CAST(v.value->>1 AS INTEGER),"
                               " v.value->>2, v.value->>3, v.value->>4, v.value->>5, 0, 0"
                               " FROM json_each(?) AS v");
        m_json.reserve(Batch * 64);
    }
    void add(const QString &code, int sh, const QString &colour, const QString &size,
             const QString &myCode, const QString &sn)
    {
        if (m_copy) {
            m_copy->add({code, sh, colour, size, myCode, sn, 0, 0});
            return;
        }
        m_json += m_rows ? QStringLiteral(",[") : QStringLiteral("[[");
        appendString(code);
        m_json += QLatin1Char(',') + QString::number(sh) + QLatin1Char(',');
        appendString(colour);
        m_json += QLatin1Char(',');
        appendString(size);
        m_json += QLatin1Char(',');
        appendString(myCode);
        m_json += QLatin1Char(',');
        appendString(sn);
        m_json += QLatin1Char(']');
        if (++m_rows == Batch)
            flush();
    }
    void flush()
    {
        if (m_copy) {
            m_copy->flush();
            return;
        }
        if (m_rows == 0)
            return;
        m_json += QLatin1Char(']');
        Db::exec(m_db, m_sql, {m_json});
        m_json.clear();
        m_rows = 0;
    }

private:
    void appendString(const QString &text)
    {
        m_json += QLatin1Char('"');
        for (QChar c : text) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
                m_json += QLatin1Char('\\');
                m_json += c;
            } else if (c.unicode() < 0x20) {
                m_json += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                m_json += c;
            }
        }
        m_json += QLatin1Char('"');
    }

    QSqlDatabase m_db;
    std::optional<PgCopy> m_copy;
    QString m_sql;
    QString m_json;
    int m_rows = 0;
};

// Which of `keys` the column already holds: IN lists of one size, the last padded with NULL
// (which matches nothing). A key longer than the column cannot be stored: it was refused
// already and is not asked for.
QSet<QString> storedKeys(const QSqlDatabase &db, const QString &table, const QString &column,
                         const QStringList &keys, int columnSize)
{
    constexpr int Batch = 1000;
    QSet<QString> found;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (%3)")
                            .arg(column, table, QStringList(Batch, QStringLiteral("?"))
                                                    .join(QStringLiteral(", ")));
    QVariantList values;
    values.reserve(Batch);
    auto ask = [&] {
        if (values.isEmpty())
            return;
        while (values.size() < Batch)
            values << QVariant(QMetaType::fromType<QString>());
        auto r = Db::exec(db, sql, values);
        while (r.next())
            found.insert(r.value(0).toString());
        values.clear();
    };
    for (const QString &key : keys) {
        if (columnSize > 0 && key.size() > columnSize)
            continue;
        values << key;
        if (values.size() == Batch)
            ask();
    }
    ask();
    return found;
}

// What a refusal shows of a cell's text.
constexpr int MaxShownValue = 60;
// The variants one import makes at most (a hundred thousand styles of twelve fit).
constexpr qint64 MaxImportVariants = 2000000;

// The characters of a barcode that Code128, the labels' symbology, cannot carry or a scanner
// would not give back as typed (anything but printable ASCII: Chinese characters, spaces,
// control characters), as shown to the operator; empty when there are none.
QString unprintable(const QString &text)
{
    QString bad;
    for (const QChar ch : text) {
        if (ch.unicode() > 0x20 && ch.unicode() < 0x7f)
            continue;
        const QString shown = ch == QLatin1Char(' ') ? QStringLiteral("空格")
                              : ch.unicode() < 0x20 || ch.unicode() == 0x7f
                                  ? QStringLiteral("控制字符")
                                  : QString(ch);
        if (!bad.contains(shown))
            bad += (bad.isEmpty() ? QString() : QStringLiteral("、")) + shown;
        if (bad.size() > 20)
            break;
    }
    return bad;
}

// A colour or size cell may list several: "红色,黑色", "S、M；L".
QStringList splitList(const QString &cell)
{
    static const QString separators = QStringLiteral(",，、;；");
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= cell.size(); ++i) {
        if (i < cell.size() && !separators.contains(cell.at(i)))
            continue;
        const QString part = cell.mid(start, i - start).trimmed();
        if (!part.isEmpty())
            out << part;
        start = i + 1;
    }
    return out;
}

std::optional<QDateTime> parseDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "yyyy/M/d", "yyyy-M-d",
                               "yyyy.M.d", "yyyy/M/d H:mm:ss", "yyyyMMdd"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    // A date cell of a workbook whose formats were not read: the spreadsheet's day number.
    bool ok = false;
    const int day = t.toInt(&ok);
    if (ok && day > 0 && day < 2958466)
        return QDateTime(QDate(1899, 12, 30).addDays(day), QTime(0, 0));
    return std::nullopt;
}

bool parseNumber(const QString &text, Money *out)
{
    if (Money::parse(text, out))
        return true;
    // A computed cell stores more decimals than a price keeps.
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 1e14)
        return false;
    *out = Money::fromDouble(d);
    return true;
}

} // namespace

const Spec &spec(Kind kind)
{
    static const QList<Spec> specs = makeSpecs();
    return specs.at(int(kind));
}

QPair<QString, QString> mappingProblem(Kind kind, const Mapping &m)
{
    const Spec &s = spec(kind);
    const Field &code = s.fields.at(0);
    auto nameField = std::find_if(s.fields.begin(), s.fields.end(), [&](const Field &f) {
        return qstrcmp(f.column, s.nameColumn) == 0;
    });
    if (m.columns.value(q(code.box), -1) < 0)
        return {q(code.box), s.codeMissing};
    if (m.columns.value(q(nameField->box), -1) < 0)
        return {q(nameField->box), s.nameMissing};
    if (s.sexColumn && m.sex.isEmpty())
        return {QStringLiteral("cbbSex"), s.sexMissing};
    if (m.classId <= 0)
        return {QStringLiteral("cbbClass"), s.classMissing};
    if (m.state.isEmpty())
        return {kind == Kind::Goods ? QStringLiteral("cbbSpState") : QStringLiteral("cbbState"),
                s.stateMissing};
    return {};
}

Mapping guessMapping(Kind kind, const QStringList &header)
{
    // The lists' own column titles, so that their exports map back by themselves.
    static const QHash<QString, QString> aliases{
        {QStringLiteral("款号款式"), QStringLiteral("商品编码")},
        {QStringLiteral("款号"), QStringLiteral("商品编码")},
        {QStringLiteral("规格"), QStringLiteral("商品规格")},
        {QStringLiteral("品牌"), QStringLiteral("商品品牌")},
        {QStringLiteral("颜色"), QStringLiteral("商品颜色")},
        {QStringLiteral("尺码"), QStringLiteral("商品尺码")},
        {QStringLiteral("条码"), QStringLiteral("单品条码")},
        {QStringLiteral("进价"), QStringLiteral("预设进价")},
        {QStringLiteral("售价"), QStringLiteral("预设售价")},
        {QStringLiteral("单位"), QStringLiteral("计量单位")},
        {QStringLiteral("类别"), QStringLiteral("类别名称")},
        {QStringLiteral("条形码"), QStringLiteral("商品条码")},
        {QStringLiteral("预设批发价"), QStringLiteral("预设售价")},
        {QStringLiteral("商品条形码"), QStringLiteral("单品条码")},
        {QStringLiteral("编码"), QStringLiteral("单位编码")},
        {QStringLiteral("名称"), QStringLiteral("单位名称")},
        {QStringLiteral("客户,供应商名称"), QStringLiteral("单位名称")},
        {QStringLiteral("负责人"), QStringLiteral("联系人")},
        {QStringLiteral("传真号码"), QStringLiteral("传真")},
        {QStringLiteral("单位网址"), QStringLiteral("网址")},
        {QStringLiteral("折扣"), QStringLiteral("参考折扣")},
        {QStringLiteral("电话"), QStringLiteral("联系电话")},
        {QStringLiteral("地址"), QStringLiteral("联系地址")},
    };
    Mapping m;
    const Spec &s = spec(kind);
    for (int c = 0; c < header.size(); ++c) {
        const QString title = header.at(c).trimmed();
        const QString meant = aliases.value(title, title);
        for (const Field &f : s.fields)
            if ((meant == q(f.label) || title == q(f.label)) && !m.columns.contains(q(f.box)))
                m.columns.insert(q(f.box), c);
    }
    m.state = s.states.first();
    if (!s.sexes.isEmpty())
        m.sex = s.sexes.first();
    return m;
}

QList<QPair<int, QString>> classes(const QSqlDatabase &db, Kind kind)
{
    static const QString sql[] = {
        QStringLiteral("SELECT MainID, ClassName FROM ZlSpClass ORDER BY MainID"),
        QStringLiteral("SELECT MainID, ClassName FROM ZlCustomClass ORDER BY MainID"),
        QStringLiteral("SELECT MainID, ClassName FROM ZlEmployeeClass ORDER BY MainID"),
    };
    QList<QPair<int, QString>> out;
    auto r = Db::exec(db, sql[int(kind)]);
    while (r.next())
        out.append({r.value(0).toInt(), r.value(1).toString()});
    return out;
}

Outcome run(const QSqlDatabase &db, Kind kind, const SheetTable &sheet, const Mapping &mapping,
            const QString &operatorName, const ProgressFn &progress)
{
    Outcome out;
    if (Transaction::isOpen(db)) {
        out.status = Outcome::Status::Busy;
        return out;
    }
    const Spec &s = spec(kind);
    const QString table = q(s.table);
    const qint64 total = qint64(sheet.rows.size()) * 2;
    qint64 done = 0;
    auto step = [&] { return !progress || progress(++done, total); };

    // Looked up once: the checks ask for every cell.
    QHash<const Field *, int> columnByField;
    QHash<const Field *, int> sizeByField;
    for (const Field &f : s.fields) {
        columnByField.insert(&f, mapping.columns.value(q(f.box), -1));
        sizeByField.insert(&f, f.column ? Schema::textSize(s.table, f.column) : 0);
    }
    auto columnOf = [&](const Field &f) { return columnByField.value(&f, -1); };
    auto columnName = [&](const Field &f) {
        const int c = columnOf(f);
        return c >= 0 && c < sheet.header.size() ? sheet.header.at(c) : q(f.label);
    };
    auto refuse = [&](int row, const Field &f, const QString &value, const QString &reason) {
        // A cell of thousands of characters is named by its beginning.
        const QString shown = value.size() > MaxShownValue
                                  ? value.left(MaxShownValue) + QStringLiteral("…（共%1个字符）").arg(value.size())
                                  : value;
        out.refusals.append({sheet.rowNumbers.value(row, row + 2), columnName(f), shown, reason});
    };
    // A sheet the reader could not read completely imports nothing.
    if (!sheet.problem.isEmpty()) {
        out.refusals.append({sheet.problemRow, sheet.problemColumn, QString(), sheet.problem});
        out.status = Outcome::Status::Refused;
        return out;
    }
    const Field *codeField = &s.fields.at(0);
    const Field *nameField = nullptr;
    const Field *colourField = nullptr, *sizeField = nullptr, *itemSnField = nullptr;
    const Field *classField = nullptr;
    for (const Field &f : s.fields) {
        if (qstrcmp(f.column, s.nameColumn) == 0)
            nameField = &f;
        if (f.type == F::Colours)
            colourField = &f;
        if (f.type == F::Sizes)
            sizeField = &f;
        if (f.type == F::ItemSn)
            itemSnField = &f;
        if (f.type == F::ClassName)
            classField = &f;
    }
    const bool makesVariants = kind == Kind::Goods
                               && (columnOf(*colourField) >= 0 || columnOf(*sizeField) >= 0
                                   || columnOf(*itemSnField) >= 0);
    // A row's colours and sizes (a cell may list several); an empty cell is the one value ''.
    auto listsOf = [&](int r) {
        QStringList colours = splitList(sheet.cell(r, columnOf(*colourField)));
        QStringList sizes = splitList(sheet.cell(r, columnOf(*sizeField)));
        if (colours.isEmpty())
            colours << QString();
        if (sizes.isEmpty())
            sizes << QString();
        return std::pair(colours, sizes);
    };

    // Colours and sizes by name with their codes, which make the variants' goods codes and
    // barcodes. One not in its list is added to it with a code of its own: the next number
    // after the list's numeric codes, as wide as they are ("07" after "06").
    const QString rule = Goods::defaultSnRule();
    struct CodeList
    {
        QHash<QString, QString> codeByName;
        QSet<QString> codes;
        QList<QPair<QString, QString>> added; // (code, name) to insert, in order of first use
        qint64 next = 1;
        int width = 2;
        void load(const QList<QPair<QString, QString>> &pairs)
        {
            for (const auto &p : pairs) {
                codeByName.insert(p.second.trimmed(), p.first.trimmed());
                codes.insert(p.first.trimmed());
                bool numeric = false;
                const qint64 n = p.first.trimmed().toLongLong(&numeric);
                if (numeric && n >= 0) {
                    next = qMax(next, n + 1);
                    width = qMax(width, int(p.first.trimmed().size()));
                }
            }
        }
        QString codeOf(const QString &name)
        {
            if (name.isEmpty())
                return {};
            const auto found = codeByName.constFind(name);
            if (found != codeByName.cend())
                return found.value();
            QString code;
            do
                code = QStringLiteral("%1").arg(next++, width, 10, QLatin1Char('0'));
            while (codes.contains(code));
            codes.insert(code);
            codeByName.insert(name, code);
            added.append({code, name});
            return code;
        }
    };
    CodeList colourList, sizeList;
    if (makesVariants) {
        colourList.load(Goods::colours(db));
        sizeList.load(Goods::sizes(db));
    }

    QHash<QString, int> classByName;
    bool fixedClassExists = false;
    for (const auto &c : classes(db, kind)) {
        classByName.insert(c.second.trimmed(), c.first);
        fixedClassExists = fixedClassExists || c.first == mapping.classId;
    }

    // The barcodes a row makes from the codes (none when it gives its own), with the colour
    // and size each is of. Every code was given out by the checks before this is asked.
    struct MadeSn
    {
        QString sn;
        QString variant;
    };
    auto madeOf = [&](int row) {
        QList<MadeSn> out;
        if (!sheet.cell(row, columnOf(*itemSnField)).trimmed().isEmpty())
            return out;
        const QString code = sheet.cell(row, columnOf(*codeField)).trimmed();
        const auto [colours, sizes] = listsOf(row);
        for (const QString &colour : colours)
            for (const QString &size : sizes) {
                const QString sn = Goods::MakeSn(rule, code, QString(), colourList.codeOf(colour),
                                                 sizeList.codeOf(size), {})
                                       .sn;
                if (!sn.isEmpty())
                    out.append({sn, colour + QChar(0x1f) + size});
            }
        return out;
    };

    // ---- checks: every row, nothing written ----
    QHash<QString, int> firstRowOfCode;       // code -> data row
    QList<QString> codesInOrder;
    QHash<QString, QList<int>> rowsOfCode;
    QHash<QString, QSet<QString>> variantKeys; // styles of several rows only
    QHash<QString, int> itemSnRow;
    const int vColourSize = Schema::textSize("ZlSpInfo_2", "SpColor");
    const int vSizeSize = Schema::textSize("ZlSpInfo_2", "SpSize");
    const int vSnSize = Schema::textSize("ZlSpInfo_2", "SpSn");
    const int codeSize = Schema::textSize(s.table, s.keyColumn);
    // The barcodes made from codes, as (hash, row): 16 bytes each, where a million variants'
    // texts would take a hundred MB. Rows whose hashes meet are compared by their texts.
    std::vector<std::pair<size_t, int>> made;
    QList<int> madeRows; // the rows that made any, in order
    qint64 variantCount = 0;
    QHash<QString, int> variantsOfStyle;
    const Field *inPriceField = nullptr, *outPriceField = nullptr;
    for (const Field &f : s.fields) {
        if (qstrcmp(f.column, "SpPrice") == 0)
            inPriceField = &f;
        if (qstrcmp(f.column, "SpOutPrice") == 0)
            outPriceField = &f;
    }
    for (int row = 0; row < sheet.rows.size(); ++row) {
        const QString code = sheet.cell(row, columnOf(*codeField)).trimmed();
        const bool repeatsStyle = makesVariants && firstRowOfCode.contains(code);
        for (const Field &f : s.fields) {
            const int c = columnOf(f);
            const QString raw = sheet.cell(row, c);
            const QString value = f.trimmed ? raw.trimmed() : raw;
            if (&f == codeField && value.isEmpty()) {
                refuse(row, f, raw, s.emptyCode);
                continue;
            }
            if (&f == nameField && value.isEmpty()) {
                refuse(row, f, raw, s.emptyName);
                continue;
            }
            if (c < 0 || value.isEmpty())
                continue;
            switch (f.type) {
            case F::Text: {
                const int size = sizeByField.value(&f);
                if (size > 0 && value.size() > size)
                    refuse(row, f, raw, QStringLiteral("超过%1个字符").arg(size));
                break;
            }
            case F::Price:
            case F::Discount: {
                Money m;
                if (!parseNumber(value, &m))
                    refuse(row, f, raw, QStringLiteral("不是数字"));
                else if (f.type == F::Price && m < Money())
                    refuse(row, f, raw, QStringLiteral("价格不能是负数"));
                else if (f.type == F::Discount && (m <= Money() || m > Money::fromInt(1)))
                    refuse(row, f, raw,
                           QStringLiteral("折扣应大于0、不超过1（如0.85表示八五折，1表示不打折）"));
                break;
            }
            case F::Date:
                if (!parseDate(value))
                    refuse(row, f, raw, QStringLiteral("不是日期"));
                break;
            case F::ClassName:
                if (!classByName.contains(value))
                    refuse(row, f, raw, QStringLiteral("类别不存在"));
                break;
            case F::Colours:
            case F::Sizes:
                for (const QString &part : splitList(value))
                    if (part.size() > (f.type == F::Colours ? vColourSize : vSizeSize))
                        refuse(row, f, raw,
                               QStringLiteral("超过%1个字符")
                                   .arg(f.type == F::Colours ? vColourSize : vSizeSize));
                break;
            case F::ItemSn:
                if (value.size() > vSnSize)
                    refuse(row, f, raw, QStringLiteral("超过%1个字符").arg(vSnSize));
                else if (const QString bad = unprintable(value); !bad.isEmpty())
                    refuse(row, f, raw, QStringLiteral("条码含有条码不能表示的字符（%1）").arg(bad));
                else if (itemSnRow.contains(value))
                    refuse(row, f, raw,
                           QStringLiteral("条码重复（第%1行）")
                               .arg(sheet.rowNumbers.value(itemSnRow.value(value))));
                else
                    itemSnRow.insert(value, row);
                break;
            }
        }
        if (!code.isEmpty()) {
            if (firstRowOfCode.contains(code) && !repeatsStyle) {
                refuse(row, *codeField, code,
                       QStringLiteral("编码重复（第%1行）")
                           .arg(sheet.rowNumbers.value(firstRowOfCode.value(code))));
            } else if (!firstRowOfCode.contains(code)) {
                firstRowOfCode.insert(code, row);
                codesInOrder << code;
            }
            rowsOfCode[code] << row;
        }
        // The rows of one style give one record, taken from its first row: a later row that
        // says otherwise is refused rather than dropped unseen.
        if (repeatsStyle) {
            const int first = firstRowOfCode.value(code);
            for (const Field *f : {nameField, inPriceField, outPriceField}) {
                if (!f)
                    continue;
                const int c = columnOf(*f);
                const QString here = sheet.cell(row, c).trimmed();
                const QString there = sheet.cell(first, c).trimmed();
                if (c < 0 || here.isEmpty() || here == there)
                    continue;
                Money a, b;
                if (f != nameField && parseNumber(here, &a) && parseNumber(there, &b) && a == b)
                    continue;
                refuse(row, *f, here,
                       QStringLiteral("与第%1行是同一款号，%2却不同（第%1行是“%3”）")
                           .arg(sheet.rowNumbers.value(first))
                           .arg(q(f->label), there));
            }
        }
        if (makesVariants && !code.isEmpty()) {
            const auto lists = listsOf(row); // named, not bound: the lambda below uses them
            const QStringList &colours = lists.first;
            const QStringList &sizes = lists.second;
            // Every barcode made from the codes is one a label printer prints and a scanner
            // reads back: printable ASCII within the column, and no other variant's.
            const bool snGiven = !sheet.cell(row, columnOf(*itemSnField)).trimmed().isEmpty();
            // The row's codes and what in them a barcode cannot carry, each found once: the
            // checks below run for every variant (a million in a supplier's list).
            QVarLengthArray<QString, 8> colourCodes, sizeCodes, colourBad, sizeBad;
            for (const QString &colour : colours) {
                colourCodes.append(colourList.codeOf(colour));
                colourBad.append(unprintable(colourCodes.last()));
            }
            for (const QString &size : sizes) {
                sizeCodes.append(sizeList.codeOf(size));
                sizeBad.append(unprintable(sizeCodes.last()));
            }
            const QString codeBad = unprintable(code);
            QString barcode; // the default rule's barcode (Goods::MakeSn): style + colour code + size code
            auto checkMade = [&](qsizetype c, qsizetype z) {
                barcode.truncate(0);
                barcode.append(code).append(colourCodes[c]).append(sizeCodes[z]);
                const Field *at = codeField;
                QString bad = codeBad;
                if (bad.isEmpty() && !(bad = colourBad[c]).isEmpty())
                    at = colourField;
                if (bad.isEmpty() && !(bad = sizeBad[z]).isEmpty())
                    at = sizeField;
                QString problem;
                if (!bad.isEmpty())
                    problem = QStringLiteral("含有条码不能表示的字符（%1）").arg(bad);
                else if (barcode.size() > vSnSize)
                    problem = QStringLiteral("超过%1个字符").arg(vSnSize);
                if (problem.isEmpty()) {
                    made.emplace_back(qHash(barcode), row);
                    if (madeRows.isEmpty() || madeRows.last() != row)
                        madeRows << row;
                    return true;
                }
                if (code.size() <= codeSize) // a code too long is refused as such already
                    refuse(row, *at, at == codeField ? code : (at == colourField ? colours.at(c) : sizes.at(z)),
                           QStringLiteral("生成的单品条码“%1”%2，请改用字母和数字的款号、颜色和尺码编码，"
                                          "或在“单品条码”列填写条码")
                               .arg(barcode.left(MaxShownValue), problem));
                return false;
            };
            // A style has at most the variants its window shows, an import at most MaxVariants.
            const int count = int(qMin<qint64>(qint64(colours.size()) * sizes.size(), INT_MAX / 2));
            // Styles of one row (most) are counted without an entry of their own.
            int single = count;
            int &ofStyle = rowsOfCode.value(code).size() > 1 ? variantsOfStyle[code] : single;
            if (&ofStyle != &single && ofStyle == 0)
                for (int before : rowsOfCode.value(code).mid(0, rowsOfCode.value(code).size() - 1)) {
                    const auto [bc, bz] = listsOf(before);
                    ofStyle += int(qMin<qint64>(qint64(bc.size()) * bz.size(), INT_MAX / 4));
                }
            if (&ofStyle != &single)
                ofStyle += count;
            variantCount += count;
            if (ofStyle > Goods::MaxVariants) {
                refuse(row, *colourField, colours.join(QLatin1Char(',')) + QLatin1Char('/') + sizes.join(QLatin1Char(',')),
                       QStringLiteral("这一款的颜色尺码组合超过%1个（商品资料最多%1个）").arg(Goods::MaxVariants));
                continue;
            }
            if (variantCount > MaxImportVariants) {
                refuse(row, *colourField, QString(),
                       QStringLiteral("文件的颜色尺码组合超过%1个，请分成几个文件导入").arg(MaxImportVariants));
                break;
            }
            bool madeOk = !snGiven; // one refusal a row
            for (qsizetype c = 0; c < colours.size() && madeOk; ++c)
                for (qsizetype z = 0; z < sizes.size() && madeOk; ++z)
                    madeOk = checkMade(c, z);
            const QString sn = sheet.cell(row, columnOf(*itemSnField)).trimmed();
            if (!sn.isEmpty() && colours.size() * sizes.size() > 1)
                refuse(row, *itemSnField, sn, QStringLiteral("一行有多个颜色尺码，不能共用一个条码"));
            auto key = [](const QString &colour, const QString &size) {
                return colour + QChar(0x1f) + size;
            };
            // A row's own colours x sizes repeat only when a list names a value twice; the
            // variants of a style over several rows are compared with the rows before.
            const QList<int> &styleRows = rowsOfCode[code];
            if (styleRows.size() == 1) {
                QStringList c = colours, z = sizes;
                if (c.removeDuplicates() > 0 || z.removeDuplicates() > 0)
                    refuse(row, *colourField, colours.join(QLatin1Char(',')) + QLatin1Char('/')
                                                  + sizes.join(QLatin1Char(',')),
                           QStringLiteral("颜色尺码重复"));
            } else {
                QSet<QString> &keys = variantKeys[code];
                if (keys.isEmpty())
                    for (int before : styleRows.mid(0, styleRows.size() - 1)) {
                        const auto [bc, bz] = listsOf(before);
                        for (const QString &colour : bc)
                            for (const QString &size : bz)
                                keys.insert(key(colour, size));
                    }
                for (const QString &colour : colours)
                    for (const QString &size : sizes) {
                        if (keys.contains(key(colour, size)))
                            refuse(row, *colourField, colour + QLatin1Char('/') + size,
                                   QStringLiteral("颜色尺码重复"));
                        keys.insert(key(colour, size));
                    }
            }
        }
        if (!step()) {
            out.status = Outcome::Status::Cancelled;
            return out;
        }
    }
    // What the database already holds: a second import of the same file is refused by name.
    const QSet<QString> storedCodes = storedKeys(db, table, q(s.keyColumn), codesInOrder, codeSize);
    for (const QString &code : codesInOrder)
        if (storedCodes.contains(code))
            refuse(firstRowOfCode.value(code), *codeField, code, QStringLiteral("编码已存在"));
    if (makesVariants) {
        const QSet<QString> storedSns = storedKeys(db, QStringLiteral("ZlSpInfo_2"),
                                                   QStringLiteral("SpSn"), itemSnRow.keys(), vSnSize);
        for (auto it = itemSnRow.cbegin(); it != itemSnRow.cend(); ++it)
            if (storedSns.contains(it.key()))
                refuse(it.value(), *itemSnField, it.key(), QStringLiteral("条码已存在"));
        // Made barcodes equal to another made one, to one the file gives, or to a stored one.
        std::sort(made.begin(), made.end());
        auto byHash = [&](size_t hash) {
            return std::equal_range(made.begin(), made.end(), std::pair<size_t, int>(hash, -1),
                                    [](const auto &a, const auto &b) { return a.first < b.first; });
        };
        QSet<int> madeRefused;
        auto refuseMade = [&](int row, const QString &reason) {
            if (madeRefused.contains(row)
                || storedCodes.contains(sheet.cell(row, columnOf(*codeField)).trimmed()))
                return; // one refusal a row; a stored style is refused as such
            madeRefused.insert(row);
            refuse(row, *codeField, sheet.cell(row, columnOf(*codeField)).trimmed(), reason);
        };
        for (size_t i = 1; i < made.size(); ++i) {
            if (made[i].first != made[i - 1].first)
                continue;
            // Every row of this hash, its barcodes in order of rows.
            size_t first = i - 1;
            while (first > 0 && made[first - 1].first == made[i].first)
                --first;
            size_t last = i;
            while (last + 1 < made.size() && made[last + 1].first == made[i].first)
                ++last;
            QHash<QString, std::pair<int, QString>> seen; // barcode -> (row, colour/size)
            for (size_t k = first; k <= last; ++k) {
                const int row = made[k].second;
                if (k > first && made[k - 1].second == row)
                    continue;
                for (const MadeSn &m : madeOf(row)) {
                    const auto other = seen.constFind(m.sn);
                    if (other == seen.cend()) {
                        seen.insert(m.sn, {row, m.variant});
                        continue;
                    }
                    // The same colour and size of one style again is refused as such.
                    const QString otherCode = sheet.cell(other->first, columnOf(*codeField)).trimmed();
                    if (otherCode == sheet.cell(row, columnOf(*codeField)).trimmed() && other->second == m.variant)
                        continue;
                    refuseMade(row, QStringLiteral("生成的单品条码“%1”与第%2行生成的条码相同，请改用字母和数字的款号、"
                                                   "颜色和尺码编码，或在“单品条码”列填写条码")
                                        .arg(m.sn)
                                        .arg(sheet.rowNumbers.value(other->first)));
                }
            }
            i = last;
        }
        auto rowsMaking = [&](const QString &sn) {
            QList<int> rows;
            const auto [from, to] = byHash(qHash(sn));
            for (auto it = from; it != to; ++it)
                if (rows.isEmpty() || rows.last() != it->second)
                    for (const MadeSn &m : madeOf(it->second))
                        if (m.sn == sn && !rows.contains(it->second))
                            rows << it->second;
            return rows;
        };
        for (auto it = itemSnRow.cbegin(); it != itemSnRow.cend(); ++it)
            for (int row : rowsMaking(it.key()))
                refuseMade(row, QStringLiteral("生成的单品条码“%1”与第%2行的单品条码相同")
                                    .arg(it.key())
                                    .arg(sheet.rowNumbers.value(it.value())));
        // The stored barcodes the cheaper way round: a table with no more rows than the file
        // makes barcodes is read through once (a supplier's file brings a million to a shop
        // that stores a few thousand), otherwise the made ones are asked for in IN lists.
        const qint64 storedRows =
            Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo_2")).toLongLong();
        auto refuseStored = [&](const QString &sn) {
            for (int row : rowsMaking(sn))
                refuseMade(row, QStringLiteral("生成的单品条码“%1”已是其他商品的条码").arg(sn));
        };
        if (made.empty()) {
        } else if (storedRows <= qint64(made.size())) {
            auto r = Db::exec(db, QStringLiteral("SELECT SpSn FROM ZlSpInfo_2 WHERE SpSn <> ''"));
            while (r.next()) {
                const QString sn = r.value(0).toString();
                const auto [from, to] = byHash(qHash(sn));
                if (from != to)
                    refuseStored(sn);
            }
        } else {
            QStringList batch;
            auto ask = [&] {
                for (const QString &sn : storedKeys(db, QStringLiteral("ZlSpInfo_2"), QStringLiteral("SpSn"), batch, vSnSize))
                    refuseStored(sn);
                batch.clear();
            };
            for (int row : std::as_const(madeRows)) {
                for (const MadeSn &x : madeOf(row))
                    batch << x.sn;
                if (batch.size() >= 10000)
                    ask();
            }
            ask();
        }
    }
    if (!fixedClassExists)
        out.refusals.append({0, q(classField->label), QString::number(mapping.classId),
                             QStringLiteral("类别不存在")});
    if (!out.refusals.isEmpty()) {
        std::stable_sort(out.refusals.begin(), out.refusals.end(),
                         [](const Refusal &a, const Refusal &b) { return a.row < b.row; });
        out.status = Outcome::Status::Refused;
        return out;
    }

    // ---- insert: one transaction, the records and then the variants ----
    QStringList columns;
    QList<const Field *> stored;
    for (const Field &f : s.fields)
        if (f.column) {
            columns << q(f.column);
            stored << &f;
        }
    columns << QStringLiteral("ClassID") << q(s.stateColumn) << QStringLiteral("InputDate")
            << QStringLiteral("LastModDate") << QStringLiteral("OperMan");
    if (s.sexColumn)
        columns << q(s.sexColumn);
    if (kind == Kind::Goods)
        columns << QStringLiteral("SpPosPrice") << QStringLiteral("JZ")
                << QStringLiteral("SpSnKj");
    if (kind == Kind::Partners)
        columns << QStringLiteral("YsMoney") << QStringLiteral("YfMoney")
                << QStringLiteral("CusType");

    Transaction t(db, Transaction::Lock::Immediate);
    // Colours and sizes the lists did not have, with the codes their barcodes were made of.
    for (const auto &c : std::as_const(colourList.added))
        CodeNameList::insert(db, CodeNameList::Colours, c.first, c.second);
    for (const auto &c : std::as_const(sizeList.added))
        CodeNameList::insert(db, CodeNameList::Sizes, c.first, c.second);
    for (const auto &c : std::as_const(colourList.added))
        out.addedColours << c.second;
    for (const auto &c : std::as_const(sizeList.added))
        out.addedSizes << c.second;
    const QDateTime nowTime = QDateTime::currentDateTime();
    const QVariant now = Db::dateTime(db, nowTime);
    const QVariant zero = Db::money(db, Money());
    const QVariant one = Db::money(db, Money::fromInt(1));
    BulkInsert records(db, table, columns);
    VariantInsert variants(db);
    QVariantList values;
    for (const QString &code : codesInOrder) {
        const int row = firstRowOfCode.value(code);
        values.clear();
        for (const Field *f : stored) {
            const int c = columnOf(*f);
            const QString raw = sheet.cell(row, c);
            const QString value = f->trimmed ? raw.trimmed() : raw;
            switch (f->type) {
            case F::Price:
            case F::Discount: {
                Money m;
                if (value.trimmed().isEmpty())
                    values << (f->type == F::Discount ? one : zero);
                else {
                    parseNumber(value, &m);
                    values << Db::money(db, m);
                }
                break;
            }
            case F::Date:
                values << (value.trimmed().isEmpty() ? now
                                                     : Db::dateTime(db, *parseDate(value)));
                break;
            default:
                values << nonNull(value);
            }
        }
        const QString className =
            classField ? sheet.cell(row, columnOf(*classField)).trimmed() : QString();
        values << (className.isEmpty() ? mapping.classId : classByName.value(className))
               << mapping.state << now << now << operatorName;
        if (s.sexColumn)
            values << mapping.sex;
        if (kind == Kind::Goods)
            values << zero << nonNull({}) << rule;
        if (kind == Kind::Partners)
            values << zero << zero << nonNull({});
        records.add(values);
        ++out.records;
        if (!makesVariants && !step()) {
            out.status = Outcome::Status::Cancelled;
            return out; // the transaction rolls back
        }
    }
    records.flush();

    // The variants after all the records: on PostgreSQL each table is one COPY streamed while
    // the rows are made, and a connection carries one COPY at a time.
    if (makesVariants) {
        for (const QString &code : codesInOrder) {
            int sh = 0;
            const QString goodsSn =
                sheet.cell(firstRowOfCode.value(code), columnOf(s.fields.at(1))).trimmed();
            for (int vr : rowsOfCode.value(code)) {
                const auto [colours, sizes] = listsOf(vr);
                const QString itemSn = sheet.cell(vr, columnOf(*itemSnField)).trimmed();
                for (const QString &colour : colours)
                    for (const QString &size : sizes) {
                        const Goods::Codes codes = Goods::MakeSn(
                            rule, code, goodsSn, colourList.codeOf(colour),
                            sizeList.codeOf(size), {});
                        variants.add(code, ++sh, colour, size, codes.myCode,
                                     itemSn.isEmpty() ? codes.sn : itemSn);
                        ++out.variants;
                    }
                if (!step()) {
                    out.status = Outcome::Status::Cancelled;
                    return out; // the transaction rolls back
                }
            }
        }
        variants.flush();
    }
    t.commit();
    if (progress)
        progress(total, total);
    return out;
}

bool writeTemplate(Kind kind, const QString &fileName, QString *error)
{
    const Spec &s = spec(kind);
    QList<ListColumn> columns;
    QVariantList example;
    for (const Field &f : s.fields) {
        columns.append({q(f.box), q(f.label), ColumnKind::Text, 100, false});
        example << QString();
    }
    // One example row: the codes as text, so leading zeros stay.
    auto put = [&](const char *box, const char *value) {
        for (int i = 0; i < s.fields.size(); ++i)
            if (qstrcmp(s.fields.at(i).box, box) == 0)
                example[i] = q(value);
    };
    switch (kind) {
    case Kind::Goods:
        put("cbbSpCode", "001");
        put("cbbSpName", "纯棉T恤");
        put("cbbSpColor", "红色,黑色");
        put("cbbSpSize", "M,L,XL");
        put("cbbSpDw", "件");
        put("cbbSpInPrice", "35");
        put("cbbSpOutPrice", "79");
        break;
    case Kind::Partners:
        put("cbbCode", "001");
        put("cbbName", "示例服装公司");
        put("cbbJK", "1");
        break;
    case Kind::Employees:
        put("cbbCode", "001");
        put("cbbName", "张三");
        put("cbbDate", "2024-01-01");
        break;
    }
    const WorkResult r = XlsxExport::write(
        fileName, QStringLiteral("Sheet1"), columns,
        [&](const XlsxExport::RowSink &sink) { sink(example); }, error);
    return r == WorkResult::Done;
}

bool writeRefusals(const QList<Refusal> &refusals, const QString &fileName, QString *error)
{
    const QList<ListColumn> columns{
        {QStringLiteral("row"), QStringLiteral("行号"), ColumnKind::Integer, 60, false},
        {QStringLiteral("column"), QStringLiteral("列"), ColumnKind::Text, 100, false},
        {QStringLiteral("value"), QStringLiteral("内容"), ColumnKind::Text, 160, false},
        {QStringLiteral("reason"), QStringLiteral("原因"), ColumnKind::Text, 300, false},
    };
    const WorkResult r = XlsxExport::write(
        XlsxExport::fileNameFor(fileName), QStringLiteral("拒绝的行"), columns,
        [&](const XlsxExport::RowSink &sink) {
            for (const Refusal &x : refusals)
                if (!sink({x.row, x.column, x.value, x.reason}))
                    return;
        },
        error, {}, refusals.size());
    return r == WorkResult::Done;
}

} // namespace MasterImport
