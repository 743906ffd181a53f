/*
 * Imports a read sheet as new master records of one kind (goods, partners or the kind kept with
 * ZlEmployeeClass), refusing the whole file rather than importing part of it. guessMapping
 * proposes which sheet column fills which field from the header titles, mappingProblem names the
 * first thing a mapping still lacks, and classes lists the classes a mapping or a cell may name.
 * run checks every row first without writing, then compares the file's codes and barcodes with the
 * database, and only when no refusal was collected writes everything in one transaction. That
 * transaction adds new colours and sizes first, then the records, then goods variants, and brings
 * the goods search index up to date before committing.
 */
#include "masterimport.h"

#include "core/masterdata/masterimportparts.h"

#include "core/data/database.h"
#include "core/data/dialect.h"
#include "core/data/pgcopy.h"
#include "core/data/schema.h"
#include "core/io/xlsxexport.h"
#include "core/masterdata/codenamelist.h"
#include "core/masterdata/goods.h"
#include "core/masterdata/goodssearch.h"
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

using namespace ImportParts;
using F = FieldType;

// What a refusal shows of a cell's text.
constexpr int MaxShownValue = 60;
// The variants one import makes at most (a hundred thousand styles of twelve fit).
constexpr qint64 MaxImportVariants = 2000000;

} // namespace

// Checks in a fixed order (code column, name column, sex where the kind has one, class, state) and
// returns the widget's name and message for the first gap, or an empty pair when the mapping is
// complete. The spec must have a field whose column is its nameColumn, since that field is
// dereferenced unchecked.
QPair<QString, QString> mappingProblem(Kind kind, const Mapping &m)
{
    const Spec &s = spec(kind);
    const Field &code = s.fields.at(0);
    auto nameField = std::find_if(s.fields.begin(), s.fields.end(), [&](const Field &f) {
        return qstrcmp(f.column, s.nameColumn) == 0;
    });
    // A field missing from the map reads as -1, the same as one mapped to no column.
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

// Each header title, trimmed, is matched against the field labels both as written and through its
// alias; the first column to match a field keeps it. Example: column 0 titled "款号" becomes "商品编码"
// and takes that field, so a later column titled "商品编码" is ignored.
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
    // The first state, and the first sex where the kind has sexes, are the defaults; the spec's
    // states must not be empty.
    m.state = s.states.first();
    if (!s.sexes.isEmpty())
        m.sex = s.sexes.first();
    return m;
}

// The statement is picked by int(kind), so the kinds' values must be 0, 1 and 2 in the order of
// these class tables.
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

// Refuses with Busy when a transaction is already open on the connection, because the import opens
// its own. Progress is asked once per checked row and once per written record or style row; a
// false answer cancels, and nothing is written before the last check.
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
    // Two steps a row: with 500 rows the checks take steps 1 to 500 and writing takes the rest,
    // since without variants every record is one row (repeated codes are refused) and with
    // variants every row of every style steps once.
    const qint64 total = qint64(sheet.rows.size()) * 2;
    qint64 done = 0;
    // Without a progress function the import is never cancelled.
    auto step = [&] { return !progress || progress(++done, total); };

    // Looked up once: the checks ask for every cell.
    QHash<const Field *, int> columnByField;
    QHash<const Field *, int> sizeByField;
    for (const Field &f : s.fields) {
        columnByField.insert(&f, mapping.columns.value(q(f.box), -1));
        // A size of 0 means no known limit, which the Text check treats as unlimited.
        sizeByField.insert(&f, f.column ? Schema::textSize(s.table, f.column) : 0);
    }
    auto columnOf = [&](const Field &f) { return columnByField.value(&f, -1); };
    // Refusals name the column by the sheet's own title when it is mapped, else by the field's
    // label.
    auto columnName = [&](const Field &f) {
        const int c = columnOf(f);
        return c >= 0 && c < sheet.header.size() ? sheet.header.at(c) : q(f.label);
    };
    // The row shown is the sheet's own number when known, else row + 2 (a header row and counting
    // from one). A cell of 100 characters is shown as its first 60 followed by the total count.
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
    // The code is always the spec's first field; the others are found by column or type and stay
    // null when the kind has none.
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
    // Only goods make variants, and only when a colour, size or barcode column is mapped; the spec
    // for goods must then have all three fields, since they are dereferenced without a check.
    const bool makesVariants = kind == Kind::Goods
                               && (columnOf(*colourField) >= 0 || columnOf(*sizeField) >= 0
                                   || columnOf(*itemSnField) >= 0);
    // A row's colours and sizes (a cell may list several); an empty cell is the one value ''.
    auto listsOf = [&](int r) {
        // A cell naming two colours and an empty size cell give two colours by one empty size: two
        // variants, each with an empty size.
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
    // Known codes by name, every code already taken, and the codes made during this import, kept
    // to be inserted in the transaction.
    struct CodeList
    {
        QHash<QString, QString> codeByName;
        QSet<QString> codes;
        QList<QPair<QString, QString>> added; // (code, name) to insert, in order of first use
        qint64 next = 1;
        int width = 2;
        // Only non-negative numeric codes move next and width: codes "01", "06" and "XL" leave
        // next at 7 and width at 2, so the next new name gets "07"; "XL" stays taken but counts
        // for neither.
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
        // An empty name has no code. An unknown name gets the next number, skipping any code
        // already taken, and keeps it, so asking again later (from madeOf or the inserts) gives
        // the same code.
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
    // The lists are read only when variants are made; otherwise codeOf is never asked.
    if (makesVariants) {
        colourList.load(Goods::colours(db));
        sizeList.load(Goods::sizes(db));
    }

    QHash<QString, int> classByName;
    // Whether the mapping's fixed class still exists is collected here and refused after the row
    // checks.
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
    // Rebuilds a row's made barcodes from the codes the checks already gave out, so the checks
    // need keep only hashes. The variant is colour and size joined by U+001F, the same key used
    // for duplicate variants below.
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
    // Given barcodes by the first row that gave them, so a later repeat names that row.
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
    // Variant totals only for styles spread over several rows.
    QHash<QString, int> variantsOfStyle;
    const Field *inPriceField = nullptr, *outPriceField = nullptr;
    for (const Field &f : s.fields) {
        if (qstrcmp(f.column, "SpPrice") == 0)
            inPriceField = &f;
        if (qstrcmp(f.column, "SpOutPrice") == 0)
            outPriceField = &f;
    }
    // For each row: each field's cell by its type, then the code's bookkeeping, then the
    // comparison with the style's first row, then its variants, then one progress step.
    for (int row = 0; row < sheet.rows.size(); ++row) {
        const QString code = sheet.cell(row, columnOf(*codeField)).trimmed();
        const bool repeatsStyle = makesVariants && firstRowOfCode.contains(code);
        for (const Field &f : s.fields) {
            const int c = columnOf(f);
            const QString raw = sheet.cell(row, c);
            const QString value = f.trimmed ? raw.trimmed() : raw;
            // An empty code or name is refused even when its column is unmapped, since such a cell
            // reads as empty.
            if (&f == codeField && value.isEmpty()) {
                refuse(row, f, raw, s.emptyCode);
                continue;
            }
            if (&f == nameField && value.isEmpty()) {
                refuse(row, f, raw, s.emptyName);
                continue;
            }
            // Unmapped fields and empty cells are not checked; writing fills them with defaults.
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
                // A discount must lie in (0, 1]: 0.85 and 1 pass, 0 and 1.2 are refused. A price
                // may be 0 but not negative.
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
                // Each listed value is held to its own column's width, one refusal per value too
                // long.
                for (const QString &part : splitList(value))
                    if (part.size() > (f.type == F::Colours ? vColourSize : vSizeSize))
                        refuse(row, f, raw,
                               QStringLiteral("超过%1个字符")
                                   .arg(f.type == F::Colours ? vColourSize : vSizeSize));
                break;
            case F::ItemSn:
                // Length first, then characters, then a repeat within the file; only a barcode
                // passing all three is recorded.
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
        // Without variants a repeated code is refused; with them the row joins the first row's
        // style.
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
                // Prices are compared as numbers too, so "12" and "12.00" agree; the name is
                // compared as text only.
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
            // Builds the made barcode as style code, colour code and size code, blames the first
            // of the three holding characters a barcode cannot carry, and checks the length.
            // Example: style "A1", colour "07", size "03" give "A10703". A passing barcode is kept
            // as its hash, and the row joins madeRows once.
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
            // ofStyle is either a local for a one-row style or the style's map entry. On the
            // style's second row the entry is 0, so the earlier rows are summed into it first:
            // rows of 3x4 and 2x2 give 12 and then 16.
            int &ofStyle = rowsOfCode.value(code).size() > 1 ? variantsOfStyle[code] : single;
            if (&ofStyle != &single && ofStyle == 0)
                for (int before : rowsOfCode.value(code).mid(0, rowsOfCode.value(code).size() - 1)) {
                    const auto [bc, bz] = listsOf(before);
                    ofStyle += int(qMin<qint64>(qint64(bc.size()) * bz.size(), INT_MAX / 4));
                }
            if (&ofStyle != &single)
                ofStyle += count;
            variantCount += count;
            // A style over the limit is refused and its row checked no further; a file over the
            // import's limit ends the checks, and the refusal already means nothing is written.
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
            // A row that gives its own barcode makes none; the loops stop at the first failing
            // variant so a row gets at most one such refusal.
            bool madeOk = !snGiven; // one refusal a row
            for (qsizetype c = 0; c < colours.size() && madeOk; ++c)
                for (qsizetype z = 0; z < sizes.size() && madeOk; ++z)
                    madeOk = checkMade(c, z);
            const QString sn = sheet.cell(row, columnOf(*itemSnField)).trimmed();
            // A given barcode can belong to only one variant, so a row naming several colours or
            // sizes cannot give one.
            if (!sn.isEmpty() && colours.size() * sizes.size() > 1)
                refuse(row, *itemSnField, sn, QStringLiteral("一行有多个颜色尺码，不能共用一个条码"));
            auto key = [](const QString &colour, const QString &size) {
                return colour + QChar(0x1f) + size;
            };
            // A row's own colours x sizes repeat only when a list names a value twice; the
            // variants of a style over several rows are compared with the rows before.
            const QList<int> &styleRows = rowsOfCode[code];
            // One-row style: a repeat comes only from a list naming a value twice, found on copies
            // of the lists.
            if (styleRows.size() == 1) {
                QStringList c = colours, z = sizes;
                if (c.removeDuplicates() > 0 || z.removeDuplicates() > 0)
                    refuse(row, *colourField, colours.join(QLatin1Char(',')) + QLatin1Char('/')
                                                  + sizes.join(QLatin1Char(',')),
                           QStringLiteral("颜色尺码重复"));
            } else {
                // The key set is built from the earlier rows when a style's second row arrives,
                // then grows row by row. Rows "红"/"S" and then "红"/"S,M" refuse 红/S on the second.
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
    // Given barcodes already stored are refused at the row that gave them.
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
        // A row whose style is already stored is left to that refusal.
        auto refuseMade = [&](int row, const QString &reason) {
            if (madeRefused.contains(row)
                || storedCodes.contains(sheet.cell(row, columnOf(*codeField)).trimmed()))
                return; // one refusal a row; a stored style is refused as such
            madeRefused.insert(row);
            refuse(row, *codeField, sheet.cell(row, columnOf(*codeField)).trimmed(), reason);
        };
        // For each run of equal hashes, each row in it is rebuilt once and its texts compared, so
        // hashes that meet by chance cost only a comparison. Example: style "A1" with colour code
        // "07" and size code "03", and style "A107" with no colour and size code "03", both make
        // "A10703". After a run, i jumps to its end.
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
                    // The same colour and size of one style were refused as a repeated variant
                    // already.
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
        // Rows whose made barcodes include sn, each row once, found by hash and confirmed by text.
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
            // Otherwise the made barcodes go in batches, sent once a row brings a batch to 10,000
            // or more and once at the end.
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
    // Reported as row 0, so it sorts ahead of every row's refusals.
    if (!fixedClassExists)
        out.refusals.append({0, q(classField->label), QString::number(mapping.classId),
                             QStringLiteral("类别不存在")});
    // The stable sort keeps each row's refusals in the order found; any refusal returns with
    // nothing written.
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

    // Everything from here on is one transaction; any return before the commit rolls it back,
    // including the colours and sizes added to their lists.
    Transaction t(db, Transaction::Lock::Immediate);
    // Colours and sizes the lists did not have, with the codes their barcodes were made of.
    for (const auto &c : std::as_const(colourList.added))
        CodeNameList::insert(db, CodeNameList::Colours, c.first, c.second);
    for (const auto &c : std::as_const(sizeList.added))
        CodeNameList::insert(db, CodeNameList::Sizes, c.first, c.second);
    // The new names are reported in the outcome as well as inserted.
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
    // One record per code, from the style's first row; later rows of the style add only variants.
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
                // An empty price is 0 and an empty discount 1 (no discount); the checks already
                // accepted every non-empty number, so the parse result is not tested again.
                if (value.trimmed().isEmpty())
                    values << (f->type == F::Discount ? one : zero);
                else {
                    parseNumber(value, &m);
                    values << Db::money(db, m);
                }
                break;
            }
            case F::Date:
                // An empty date is the time of the import; a non-empty one was accepted by the
                // checks.
                values << (value.trimmed().isEmpty() ? now
                                                     : Db::dateTime(db, *parseDate(value)));
                break;
            default:
                values << nonNull(value);
            }
        }
        const QString className =
            classField ? sheet.cell(row, columnOf(*classField)).trimmed() : QString();
        // A row's own class name wins over the mapping's class; the name was checked to exist.
        values << (className.isEmpty() ? mapping.classId : classByName.value(className))
               << mapping.state << now << now << operatorName;
        if (s.sexColumn)
            values << mapping.sex;
        // Goods get SpPosPrice 0, JZ empty and SpSnKj the barcode rule; partners get both money
        // columns 0 and CusType empty.
        if (kind == Kind::Goods)
            values << zero << nonNull({}) << rule;
        if (kind == Kind::Partners)
            values << zero << zero << nonNull({});
        records.add(values);
        ++out.records;
        // With variants the steps come per style row in the variant loop instead.
        if (!makesVariants && !step()) {
            out.status = Outcome::Status::Cancelled;
            return out; // the transaction rolls back
        }
    }
    records.flush();

    // The variants after all the records: on PostgreSQL each table is one COPY streamed while
    // the rows are made, and a connection carries one COPY at a time.
    if (makesVariants) {
        // Variants are numbered 1, 2, ... across all rows of a style in row order, with the goods
        // number taken from the spec's second field on the style's first row.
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
                        // The row's own barcode when given, else the one made by the rule from the
                        // codes given out in the checks.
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
    // The goods search index takes the new styles in one pass, so the first search after the
    // import is as quick as any.
    GoodsSearch::catchUp(db);
    // Progress is reported as complete only after the commit.
    t.commit();
    if (progress)
        progress(total, total);
    return out;
}

} // namespace MasterImport
