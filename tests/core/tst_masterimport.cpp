// Importing goods, partners and employees from spreadsheets on both engines: the variants a
// goods sheet makes, every kind of refused row (and that a refusal writes nothing), a second
// import of the same file, defaults of empty cells, cancelling, the mapping checks, and the
// templates and refusal lists the dialogs write.
#include "core/data/database.h"
#include "core/io/xlsxexport.h"
#include "core/io/spreadsheet.h"
#include "core/masterdata/masterimport.h"
#include "core/pos/poslookup.h"
#include "core/util/money.h"
#include "testdb.h"
#include "xlsxreader.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace MasterImport;

namespace {

const QString Conn = QStringLiteral("masterimport");

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Test fixture for one scratch database on a chosen engine, filled with the demo shop content and
// opened under the connection name Conn. Each test builds its own Shop, so the rows one test
// writes are not seen by another.
struct Shop
{
    explicit Shop(Engine engine) : scratch(engine, Conn, TestDb::Content::DemoShop) {}
    QSqlDatabase db() const { return scratch.db(); }
    QVariant value(const QString &sql, const QVariantList &args = {}) const
    {
        return Db::scalar(db(), sql, args);
    }
    // Counts every row of a table, so a test can compare counts before and after an import and see
    // that nothing was written. The table name is spliced into the SQL text rather than bound, so
    // callers pass literal table names.
    int count(const char *table) const
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    TestDb::Scratch scratch;
};

// Reads a file from the test data folder and returns its first sheet. A missing or unreadable
// fixture stops the whole run through qFatal rather than failing a single test.
SheetTable fixtureSheet(const QString &file)
{
    QString error;
    const auto book = Spreadsheet::read(QFINDTESTDATA("fixtures/import/" + file), &error);
    if (!book)
        qFatal("fixture %s: %s", qPrintable(file), qPrintable(error));
    return book->sheet(0);
}

// A sheet from rows of text; the first is the header.
SheetTable sheetOf(const QList<QStringList> &rows)
{
    return Spreadsheet::tableFromRows(QStringLiteral("Sheet1"), rows);
}

// Builds the mapping the import dialog would propose from the header row alone, then sets the
// class the dialog asks for separately. Class 1 is the default; tests that check the stored
// ClassID pass another value, such as 2 or 3.
Mapping mapped(Kind kind, const SheetTable &sheet, int classId = 1)
{
    Mapping m = guessMapping(kind, sheet.header);
    m.classId = classId;
    return m;
}

// Operator name handed to every run; the goods test expects to read it back from OperMan.
const QString Operator = QStringLiteral("系统管理员");

} // namespace

// Tests for the master-data import. The global data adds one row per database engine, so each test
// below runs once on every engine and reads the engine with QFETCH_GLOBAL.
class TstMasterImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data()
    {
        TestDb::addEngineColumn();
        TestDb::addEngineRows();
    }

    void goodsWithVariantsFromLibreOffice_data();
    void goodsWithVariantsFromLibreOffice();
    void secondImportInsertsNothing();
    void refusedRows_data();
    void refusedRows();
    void variantTextsKeptLiterally();
    void unknownColoursAndSizesJoinTheirLists();
    void longCellsNamedByTheirStart();
    void unreadSheetRefused();
    void partnersTakeFixedValuesAndDiscount();
    void employeesDates();
    void cancelRollsBack();
    void busyConnectionRefuses();
    void mappingChecksInOrder_data();
    void mappingChecksInOrder();
    void templatesImportBack_data();
    void templatesImportBack();
    void refusalsExport();
    void goodsListExportImportsBack();
    void shippedTemplatesNameEveryField_data();
    void shippedTemplatesNameEveryField();
};

// The same goods sheet saved in several file formats and by a second writer, so the reader for
// each format must yield one identical table.
void TstMasterImport::goodsWithVariantsFromLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << QStringLiteral("goods.xlsx");
    QTest::newRow("ods") << QStringLiteral("goods.ods");
    QTest::newRow("xls") << QStringLiteral("goods.xls");
    QTest::newRow("xlsx by openpyxl") << QStringLiteral("goods-openpyxl.xlsx");
}

void TstMasterImport::goodsWithVariantsFromLibreOffice()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(QString, file);
    Shop shop{Engine(engine)};
    // Counts are taken before the import because the demo shop already holds styles and variants.
    const int stylesBefore = shop.count("ZlSpInfo");
    const int variantsBefore = shop.count("ZlSpInfo_2");
    const SheetTable sheet = fixtureSheet(file);
    const Mapping m = mapped(Kind::Goods, sheet, 2);
    // All eight headers of the fixture must be recognised by guessMapping; an unrecognised title
    // would drop a column and change what gets stored.
    QCOMPARE(m.columns.size(), 8);

    const Outcome o = run(shop.db(), Kind::Goods, sheet, m, Operator);
    QCOMPARE(int(o.status), int(Outcome::Status::Imported));
    // 007: 2 colours x 2 sizes in one row; 008: two rows of one style.
    QCOMPARE(o.records, 2);
    // Six variants: four from the colour-by-size product of 007 (2 x 2) and one each from 008's
    // two rows.
    QCOMPARE(o.variants, 6);
    QCOMPARE(shop.count("ZlSpInfo"), stylesBefore + 2);
    QCOMPARE(shop.count("ZlSpInfo_2"), variantsBefore + 6);

    auto r = Db::exec(shop.db(),
                      QStringLiteral("SELECT SpName, ClassID, SpState, SpPrice, SpOutPrice, SpNote,"
                                     " SpKg, OperMan FROM ZlSpInfo WHERE SpCode = ?"),
                      {QStringLiteral("007")});
    QVERIFY(r.next());
    QCOMPARE(r.value(0).toString(), s("纯棉T恤"));
    QCOMPARE(r.value(1).toInt(), 2);
    QCOMPARE(r.value(2).toString(), s("启用"));
    QCOMPARE(Money::fromVariant(r.value(3)), Money::fromInt(35));
    // Money units are ten-thousandths, as 8500 for 0.85 elsewhere shows, so 795000 units is a
    // price of 79.5.
    QCOMPARE(Money::fromVariant(r.value(4)), Money::fromUnits(795000));
    QCOMPARE(r.value(5).toString(), s("夏款"));
    // SpKg has no mapped column. It must come back as empty text, and the next line checks it is
    // not NULL.
    QCOMPARE(r.value(6).toString(), QString()); // unmapped: empty text, not NULL
    QVERIFY(!r.value(6).isNull());
    QCOMPARE(r.value(7).toString(), Operator);

    // A colour and sizes the lists lacked join them with the next codes (蓝色 07 after the six
    // colours, 30 and 32 as 09 and 10 after the eight sizes).
    QCOMPARE(o.addedColours, QStringList{s("蓝色")});
    QCOMPARE(o.addedSizes, (QStringList{QStringLiteral("30"), QStringLiteral("32")}));
    // The new colour and size are looked up by name in their own tables to prove their codes were
    // stored, not just reported in the Outcome.
    QCOMPARE(shop.value(QStringLiteral("SELECT ColorCode FROM ZlSpColor WHERE SpColor = ?"), {s("蓝色")})
                 .toString(),
             QStringLiteral("07"));
    QCOMPARE(shop.value(QStringLiteral("SELECT SizeCode FROM ZlSize WHERE SizeName = '32'")).toString(),
             QStringLiteral("10"));
    // Colours and sizes of the lists give their codes to the goods code and barcode.
    QStringList variants;
    // Rows are ordered by SH, the per-style sequence that starts at 1. MyCode is the colour code
    // followed by the size code, for example 红色 03 + M 02 = 0302. Without a given barcode, SpSn is
    // the style code plus MyCode, so 007 + 0302 = 0070302. Style 008 carries barcodes typed in the
    // sheet, and those are kept in place of made ones.
    auto v = Db::exec(shop.db(),
                      QStringLiteral("SELECT SpCode, SH, SpColor, SpSize, MyCode, SpSn FROM"
                                     " ZlSpInfo_2 WHERE SpCode IN ('007', '008') ORDER BY SpCode,"
                                     " SH"));
    while (v.next())
        variants << QStringList{v.value(0).toString(), v.value(1).toString(),
                                v.value(2).toString(), v.value(3).toString(),
                                v.value(4).toString(), v.value(5).toString()}
                        .join(QLatin1Char('|'));
    QCOMPARE(variants, (QStringList{
                           s("007|1|红色|M|0302|0070302"), s("007|2|红色|L|0303|0070303"),
                           s("007|3|黑色|M|0102|0070102"), s("007|4|黑色|L|0103|0070103"),
                           s("008|1|蓝色|30|0709|6901234567892"),
                           s("008|2|蓝色|32|0710|6901234567908")}));
    // The goods search index has the new styles when the import ends, nothing left to work off.
    if (Engine(engine) == Engine::SQLite)
        QCOMPARE(shop.count("GoodsSearchDirty"), 0);
    // A search by part of the name and by the tail of a given barcode shows that the lookup index
    // already holds the new rows.
    QCOMPARE(PosLookup::find(shop.db(), s("棉T恤")).goods.size(), 4);
    QCOMPARE(PosLookup::find(shop.db(), QStringLiteral("4567908")).goods.size(), 1);
}

// Imports the same file twice. The second run must refuse as a whole and leave both tables as the
// first run left them.
void TstMasterImport::secondImportInsertsNothing()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    const SheetTable sheet = fixtureSheet(QStringLiteral("goods.xlsx"));
    const Mapping m = mapped(Kind::Goods, sheet);
    QCOMPARE(int(run(shop.db(), Kind::Goods, sheet, m, Operator).status),
             int(Outcome::Status::Imported));
    const int styles = shop.count("ZlSpInfo");
    const int variants = shop.count("ZlSpInfo_2");

    const Outcome again = run(shop.db(), Kind::Goods, sheet, m, Operator);
    QCOMPARE(int(again.status), int(Outcome::Status::Refused));
    QCOMPARE(again.records, 0);
    QCOMPARE(shop.count("ZlSpInfo"), styles);
    QCOMPARE(shop.count("ZlSpInfo_2"), variants);
    // Each duplicate is named: the styles by their first row, the given barcodes by theirs.
    QStringList named;
    // Each refusal is flattened to "row column value reason" so the whole list, with its order, is
    // compared in one step.
    for (const Refusal &r : again.refusals)
        named << QStringLiteral("%1 %2 %3 %4").arg(r.row).arg(r.column, r.value, r.reason);
    // Rows count the header as row 1. Style 008 first appears on sheet row 3, so its duplicate
    // code is reported there, while its two given barcodes are reported on their own rows, 3 and
    // 5.
    QCOMPARE(named, (QStringList{s("2 商品编码 007 编码已存在"), s("3 商品编码 008 编码已存在"),
                                 s("3 单品条码 6901234567892 条码已存在"),
                                 s("5 单品条码 6901234567908 条码已存在")}));
}

void TstMasterImport::refusedRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("reason");

    const QStringList goodsHeader{s("商品编码"), s("商品名称"), s("预设进价"), s("类别名称")};
    // Four acceptable data rows, on sheet rows 2 to 5, followed by the row under test, which
    // therefore always lands on sheet row 6. G2 names a class and the others leave the class
    // empty.
    auto goods = [&](const QStringList &bad) {
        return QList<QStringList>{goodsHeader,
                                  {s("G1"), s("衬衫"), s("10"), QString()},
                                  {s("G2"), s("长裤"), s("20"), s("牛仔裤")},
                                  {s("G3"), s("外套"), QString(), QString()},
                                  {s("G4"), s("短裤"), s("5.5"), QString()},
                                  bad};
    };
    QTest::newRow("negative price") << int(Kind::Goods)
                                    << goods({s("G5"), s("帽子"), s("-0.5"), QString()}) << 6
                                    << s("预设进价") << s("价格不能是负数");
    // A code cell of a spreadsheet's longest text: refused for its length, and not asked of
    // the database.
    QTest::newRow("code of 32767 characters")
        << int(Kind::Goods) << goods({QString(32767, QLatin1Char('7')), s("帽子"), s("1"), QString()})
        << 6 << s("商品编码") << s("超过50个字符");
    QTest::newRow("bad number") << int(Kind::Goods)
                                << goods({s("G5"), s("帽子"), s("十元"), QString()}) << 6
                                << s("预设进价") << s("不是数字");
    QTest::newRow("too long") << int(Kind::Goods)
                              << goods({s("G5"), QString(51, QLatin1Char('x')), s("1"), QString()})
                              << 6 << s("商品名称") << s("超过50个字符");
    // G2 was already used on sheet row 3, and the reason names that earlier row.
    QTest::newRow("code repeated in the file")
        << int(Kind::Goods) << goods({s("G2"), s("帽子"), s("1"), QString()}) << 6 << s("商品编码")
        << s("编码重复（第3行）");
    // A2301 is a style the demo shop already holds; the export test below updates the same code.
    QTest::newRow("code already stored")
        << int(Kind::Goods) << goods({s("A2301"), s("帽子"), s("1"), QString()}) << 6
        << s("商品编码") << s("编码已存在");
    QTest::newRow("missing class") << int(Kind::Goods)
                                   << goods({s("G5"), s("帽子"), s("1"), s("鞋类")}) << 6
                                   << s("类别名称") << s("类别不存在");
    // An empty code in the fifth data row: nothing of the rows before is written.
    QTest::newRow("empty code") << int(Kind::Goods) << goods({QString(), s("帽子"), s("1"), {}})
                                << 6 << s("商品编码")
                                << s("EXCEL文件中的商品编码字段为空，不能导入。请填好EXCEL列。");
    // A cell holding only a space counts as empty, so the name is trimmed before the empty check.
    QTest::newRow("empty name") << int(Kind::Goods) << goods({s("G5"), s(" "), s("1"), {}}) << 6
                                << s("商品名称")
                                << s("EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。");
    const QStringList variantHeader{s("商品编码"), s("商品名称"), s("商品颜色"), s("商品尺码")};
    QTest::newRow("colour named twice in a row")
        << int(Kind::Goods)
        << QList<QStringList>{variantHeader,
                              {s("V1"), s("衬衫"), s("黑色,白色"), s("S,M")},
                              {s("V2"), s("长裤"), s("红色,红色"), s("M")}}
        << 3 << s("商品颜色") << s("颜色尺码重复");
    // Row 5 repeats V1 with 白色 and M, a pair that row 2 already produced for V1, so a repeat is
    // caught across separate rows of one style and not only inside one row.
    QTest::newRow("variant repeated over a style's rows")
        << int(Kind::Goods)
        << QList<QStringList>{variantHeader,
                              {s("V1"), s("衬衫"), s("黑色,白色"), s("S,M")},
                              {s("V2"), s("长裤"), s("红色"), s("M")},
                              {s("V1"), s("衬衫"), s("红色"), s("S")},
                              {s("V1"), s("衬衫"), s("白色"), s("M")}}
        << 5 << s("商品颜色") << s("颜色尺码重复");
    QTest::newRow("style rows disagree on the name")
        << int(Kind::Goods)
        << QList<QStringList>{variantHeader,
                              {s("V1"), s("衬衫"), s("黑色"), s("S")},
                              {s("V1"), s("衬衣"), s("白色"), s("S")}}
        << 3 << s("商品名称") << s("与第2行是同一款号，商品名称却不同（第2行是“衬衫”）");
    const QStringList pricedHeader{s("商品编码"), s("商品名称"), s("商品颜色"), s("预设售价")};
    // "99" and "99.00" are the same price, so rows 2 and 3 agree. Row 4's 89 differs, and the
    // message quotes row 2's text as it was typed.
    QTest::newRow("style rows disagree on a price")
        << int(Kind::Goods)
        << QList<QStringList>{pricedHeader,
                              {s("V1"), s("衬衫"), s("黑色"), s("99")},
                              {s("V1"), s("衬衫"), s("白色"), s("99.00")},
                              {s("V1"), s("衬衫"), s("红色"), s("89")}}
        << 4 << s("预设售价") << s("与第2行是同一款号，预设售价却不同（第2行是“99”）");
    // Barcodes made from the codes (style code + colour code + size code).
    const QString fix = s("，请改用字母和数字的款号、颜色和尺码编码，或在“单品条码”列填写条码");
    // "衬衫 1" plus colour code 01 and size code 01 gives "衬衫 10101". The reason lists each
    // offending character once, the space included, and ends with the advice text in fix.
    QTest::newRow("made barcode with Chinese characters")
        << int(Kind::Goods)
        << QList<QStringList>{variantHeader, {s("衬衫 1"), s("衬衫"), s("黑色"), s("S")}}
        << 2 << s("商品编码")
        << s("生成的单品条码“衬衫 10101”含有条码不能表示的字符（衬、衫、空格）") + fix;
    // 48 letters plus the four code digits make 52 characters, past the 50 allowed for a barcode.
    QTest::newRow("made barcode past 50 characters")
        << int(Kind::Goods)
        << QList<QStringList>{variantHeader, {QString(48, QLatin1Char('A')), s("衬衫"), s("黑色"), s("S")}}
        << 2 << s("商品编码")
        << s("生成的单品条码“") + QString(48, QLatin1Char('A')) + s("0101”超过50个字符") + fix;
    const QStringList snHeader{s("商品编码"), s("商品名称"), s("商品颜色"), s("商品尺码"), s("单品条码")};
    // The made barcode B1 + 01 + 01 = B10101 clashes with the barcode typed on row 3. The refusal
    // goes to row 2, the row whose barcode was made.
    QTest::newRow("made barcode given to a later row")
        << int(Kind::Goods)
        << QList<QStringList>{snHeader,
                              {s("B1"), s("衬衫"), s("黑色"), s("S"), QString()},
                              {s("B2"), s("长裤"), s("白色"), s("M"), s("B10101")}}
        << 2 << s("商品编码") << s("生成的单品条码“B10101”与第3行的单品条码相同");
    // An empty size adds nothing to a made barcode, so B101 + 01 also gives B10101. That is the
    // barcode row 2 made, and row 3 is refused.
    QTest::newRow("made barcode made twice")
        << int(Kind::Goods)
        << QList<QStringList>{variantHeader,
                              {s("B1"), s("衬衫"), s("黑色"), s("S")},
                              {s("B101"), s("长裤"), s("黑色"), QString()}}
        << 3 << s("商品编码") << s("生成的单品条码“B10101”与第2行生成的条码相同") + fix;
    // A230101 + 01 with no size gives A23010101, which the demo shop already holds as a barcode.
    QTest::newRow("made barcode already stored")
        << int(Kind::Goods)
        << QList<QStringList>{variantHeader, {s("A230101"), s("衬衫"), s("黑色"), QString()}}
        << 2 << s("商品编码") << s("生成的单品条码“A23010101”已是其他商品的条码");
    // Row 2 makes 6 x 5 = 30 combinations and row 3 adds 6 x 4 = 24 more, 54 in all. The limit of
    // 49 is crossed on row 3, which is where the refusal lands.
    QTest::newRow("style past 49 variants")
        << int(Kind::Goods)
        << QList<QStringList>{variantHeader,
                              {s("V1"), s("衬衫"), s("黑色,白色,红色,藏青,卡其,粉色"), s("S,M,L,XL,XXL")},
                              {s("V1"), s("衬衫"), s("黑色,白色,红色,藏青,卡其,粉色"), s("110,120,130,140")}}
        << 3 << s("商品颜色") << s("这一款的颜色尺码组合超过49个（商品资料最多49个）");
    QTest::newRow("given barcode with Chinese characters")
        << int(Kind::Goods)
        << QList<QStringList>{snHeader, {s("B1"), s("衬衫"), s("黑色"), s("S"), s("条码01")}}
        << 2 << s("单品条码") << s("条码含有条码不能表示的字符（条、码）");
    QTest::newRow("partner discount not a number")
        << int(Kind::Partners)
        << QList<QStringList>{{s("单位编码"), s("单位名称"), s("参考折扣")},
                              {s("C1"), s("一店"), s("0.9")},
                              {s("C2"), s("二店"), s("九折")}}
        << 3 << s("参考折扣") << s("不是数字");
    // The discount must lie in (0, 1]. 0.9 on row 2 passes, while 1.5, 0, -0.1 and 85 are each
    // refused on row 3.
    for (const char *discount : {"1.5", "0", "-0.1", "85"})
        QTest::addRow("partner discount %s", discount)
            << int(Kind::Partners)
            << QList<QStringList>{{s("单位编码"), s("单位名称"), s("参考折扣")},
                                  {s("C1"), s("一店"), s("0.9")},
                                  {s("C2"), s("二店"), s(discount)}}
            << 3 << s("参考折扣") << s("折扣应大于0、不超过1（如0.85表示八五折，1表示不打折）");
    // G001 is a partner code already in the demo shop.
    QTest::newRow("partner code already stored")
        << int(Kind::Partners)
        << QList<QStringList>{{s("单位编码"), s("单位名称")}, {s("G001"), s("一店")}} << 2
        << s("单位编码") << s("编码已存在");
    QTest::newRow("employee date") << int(Kind::Employees)
                                   << QList<QStringList>{{s("工号"), s("姓名"), s("入职日期")},
                                                         {s("E1"), s("张三"), s("去年")}}
                                   << 2 << s("入职日期") << s("不是日期");
    QTest::newRow("employee code repeated")
        << int(Kind::Employees)
        << QList<QStringList>{{s("工号"), s("姓名")}, {s("E1"), s("张三")}, {s("E1"), s("李四")}}
        << 3 << s("工号") << s("编码重复（第2行）");
}

// Each refused case must give exactly one refusal with the expected row, column and reason, and
// the row count of the kind's table must not change. This proves that the rows before the bad one
// were not written either.
void TstMasterImport::refusedRows()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, kind);
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QString, reason);
    Shop shop{Engine(engine)};
    // spec() supplies the table each kind writes to, so one test covers goods, partners and
    // employees.
    const char *table = spec(Kind(kind)).table;
    const int before = shop.count(table);
    const SheetTable sheet = sheetOf(rows);
    const Outcome o = run(shop.db(), Kind(kind), sheet, mapped(Kind(kind), sheet), Operator);
    QCOMPARE(int(o.status), int(Outcome::Status::Refused));
    QCOMPARE(o.refusals.size(), 1);
    QCOMPARE(o.refusals.at(0).row, row);
    QCOMPARE(o.refusals.at(0).column, column);
    QCOMPARE(o.refusals.at(0).reason, reason);
    QCOMPARE(shop.count(table), before);
}

// Quotes, backslashes and control characters in colours and sizes arrive as typed.
void TstMasterImport::variantTextsKeptLiterally()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    // The colour ends in a tab and holds a quote and a backslash. The stored colour is compared
    // with colour.trimmed(), because outer whitespace is removed while the inner characters stay.
    const QString colour = s("藏\"青\\2\t");
    // Quotes inside the size must be stored unchanged, which a statement built by pasting text
    // into SQL would not do.
    const QString size = s("M' OR '1'='1");
    const SheetTable sheet = sheetOf({{s("商品编码"), s("商品名称"), s("商品颜色"), s("商品尺码"), s("单品条码")},
                                      {s("Q1"), s("衬衫"), colour, size, s("0012345")}});
    const Outcome o = run(shop.db(), Kind::Goods, sheet, mapped(Kind::Goods, sheet), Operator);
    QCOMPARE(int(o.status), int(Outcome::Status::Imported));
    auto r = Db::exec(shop.db(), QStringLiteral("SELECT SpColor, SpSize, SpSn, SH FROM ZlSpInfo_2"
                                                " WHERE SpCode = 'Q1'"));
    QVERIFY(r.next());
    QCOMPARE(r.value(0).toString(), colour.trimmed());
    QCOMPARE(r.value(1).toString(), size);
    // A given barcode with leading zeros must stay text, so the zeros survive.
    QCOMPARE(r.value(2).toString(), QStringLiteral("0012345"));
    QCOMPARE(r.value(3).toInt(), 1);
}

// Colours and sizes the lists lack are added with numeric codes, so every made barcode is
// ASCII; the colours' and sizes' own names stay as typed.
void TstMasterImport::unknownColoursAndSizesJoinTheirLists()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    // The colour count is taken first because only one colour, 墨绿, may be added even though two
    // rows name it.
    const int colours = shop.count("ZlSpColor");
    const SheetTable sheet = sheetOf({{s("商品编码"), s("商品名称"), s("商品颜色"), s("商品尺码")},
                                      {s("N1"), s("衬衫"), s("墨绿,黑色"), s("3XL")},
                                      {s("N2"), s("长裤"), s("墨绿"), s("3XL,S")}});
    const Outcome o = run(shop.db(), Kind::Goods, sheet, mapped(Kind::Goods, sheet), Operator);
    QCOMPARE(int(o.status), int(Outcome::Status::Imported));
    QCOMPARE(o.addedColours, QStringList{s("墨绿")});
    QCOMPARE(o.addedSizes, QStringList{s("3XL")});
    QCOMPARE(shop.count("ZlSpColor"), colours + 1);
    // 墨绿 gets 07, the next code after the six colours, and 3XL gets size code 09. The made
    // barcodes are then N1 + 0709 = N10709, and so on, all in ASCII.
    QCOMPARE(shop.value(QStringLiteral("SELECT ColorCode FROM ZlSpColor WHERE SpColor = ?"), {s("墨绿")})
                 .toString(),
             QStringLiteral("07"));
    QStringList made;
    auto r = Db::exec(shop.db(), QStringLiteral("SELECT SpColor, SpSize, MyCode, SpSn FROM ZlSpInfo_2"
                                                " WHERE SpCode IN ('N1', 'N2') ORDER BY SpCode, SH"));
    while (r.next())
        made << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                            r.value(3).toString()}
                    .join(QLatin1Char('|'));
    QCOMPARE(made, (QStringList{s("墨绿|3XL|0709|N10709"), s("黑色|3XL|0109|N10109"),
                                s("墨绿|3XL|0709|N20709"), s("墨绿|S|0701|N20701")}));
}

// Cells of a spreadsheet's longest text in the code column of many rows: each row is refused
// once, named by the start of its cell, and the codes are never sent to the database.
void TstMasterImport::longCellsNamedByTheirStart()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    QList<QStringList> rows{{s("商品编码"), s("商品名称"), s("预设进价")}};
    // Each code is 32760 x's plus a number, 32761 to 32763 characters, near the 32767-character
    // text limit of a spreadsheet cell. The trailing number makes the 300 codes distinct.
    for (int i = 0; i < 300; ++i)
        rows << QStringList{QString(32760, QLatin1Char('x')) + QString::number(i), s("帽子"), s("1")};
    const SheetTable sheet = sheetOf(rows);
    const Outcome o = run(shop.db(), Kind::Goods, sheet, mapped(Kind::Goods, sheet), Operator);
    QCOMPARE(int(o.status), int(Outcome::Status::Refused));
    QCOMPARE(o.refusals.size(), 300);
    for (const Refusal &r : o.refusals) {
        QCOMPARE(r.column, s("商品编码"));
        QCOMPARE(r.reason, s("超过50个字符"));
        // The value shown in a refusal is cut to its first 60 characters, followed by an ellipsis
        // and a length note, so 300 cells of about 32K characters are not copied whole into the
        // report.
        QVERIFY(r.value.startsWith(QString(60, QLatin1Char('x')) + s("…（共")));
    }
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 bounds the process's peak memory
    // below about 300 MB. Keeping full copies of the long cells in the refusals or queries would
    // push it over.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    QVERIFY2(usage.ru_maxrss / 1024 < 300, qPrintable(QString::number(usage.ru_maxrss / 1024)));
}

// A sheet the reader marked as not completely read imports nothing, naming the cell.
void TstMasterImport::unreadSheetRefused()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    // The problem fields are set by hand as a reader would set them, while the table itself is
    // otherwise valid. Only the problem marking can cause the refusal.
    SheetTable sheet = sheetOf({{s("商品编码"), s("商品名称"), s("预设进价")}, {s("U1"), s("衬衫"), QString()}});
    sheet.problem = s("工作表“商品”第2行C列的值（35）没有读出来");
    sheet.problemRow = 2;
    sheet.problemColumn = QStringLiteral("C");
    const int before = shop.count("ZlSpInfo");
    const Outcome o = run(shop.db(), Kind::Goods, sheet, mapped(Kind::Goods, sheet), Operator);
    QCOMPARE(int(o.status), int(Outcome::Status::Refused));
    QCOMPARE(o.refusals.size(), 1);
    QCOMPARE(o.refusals.at(0).row, 2);
    QCOMPARE(o.refusals.at(0).column, QStringLiteral("C"));
    // The refusal carries the reader's own row, column letter and message unchanged.
    QCOMPARE(o.refusals.at(0).reason, sheet.problem);
    QCOMPARE(shop.count("ZlSpInfo"), before);
}

void TstMasterImport::partnersTakeFixedValuesAndDiscount()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    // Codes and names carry outer spaces, and the query below finds '0101' only if they were
    // trimmed on import.
    const SheetTable sheet = sheetOf({{s("单位编码"), s("单位名称"), s("参考折扣"), s("联系人")},
                                      {s(" 0101 "), s(" 一店 "), QString(), s("王")},
                                      {s("0102"), s("二店"), s("0.85"), QString()}});
    Mapping m = mapped(Kind::Partners, sheet, 3);
    // The state is a fixed value chosen in the mapping, not a column, and it is applied to every
    // imported partner.
    m.state = s("停用");
    const Outcome o = run(shop.db(), Kind::Partners, sheet, m, Operator);
    QCOMPARE(int(o.status), int(Outcome::Status::Imported));
    QCOMPARE(o.records, 2);
    auto r = Db::exec(shop.db(),
                      QStringLiteral("SELECT CusCode, CusName, CusPrice, ClassID, CusState, YsMoney,"
                                     " YfMoney FROM ZlCustom WHERE CusCode IN ('0101', '0102')"
                                     " ORDER BY CusCode"));
    QVERIFY(r.next());
    QCOMPARE(r.value(1).toString(), s("一店"));
    // An empty discount is no discount, not free goods.
    QCOMPARE(Money::fromVariant(r.value(2)), Money::fromInt(1));
    QCOMPARE(r.value(3).toInt(), 3);
    QCOMPARE(r.value(4).toString(), s("停用"));
    // YsMoney is not in the sheet and defaults to zero money.
    QCOMPARE(Money::fromVariant(r.value(5)), Money());
    QVERIFY(r.next());
    // 0.85 is stored as 8500 ten-thousandths.
    QCOMPARE(Money::fromVariant(r.value(2)), Money::fromUnits(8500));
    QCOMPARE(r.value(3).toInt(), 3);
    QCOMPARE(r.value(4).toString(), s("停用"));
}

void TstMasterImport::employeesDates()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    const SheetTable sheet = sheetOf({{s("工号"), s("姓名"), s("入职日期")},
                                      {s("E1"), s("张三"), s("2023-07-15")},
                                      {s("E2"), s("李四"), s("45000")},
                                      {s("E3"), s("王五"), QString()}});
    Mapping m = mapped(Kind::Employees, sheet, 2);
    // Sex is a fixed value from the mapping, and every employee gets it. The state is left unset,
    // and the stored state below shows the default the import fills in.
    m.sex = s("女性");
    // Taken one second early so a stored time truncated to whole seconds still compares as not
    // earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const Outcome o = run(shop.db(), Kind::Employees, sheet, m, Operator);
    QCOMPARE(int(o.status), int(Outcome::Status::Imported));
    auto r = Db::exec(shop.db(), QStringLiteral("SELECT EmpInDate, EmpSex, ClassID, EmpState FROM"
                                                " ZlEmployee WHERE EmpCode LIKE 'E_' ORDER BY"
                                                " EmpCode"));
    QVERIFY(r.next());
    QCOMPARE(r.value(0).toDateTime().date(), QDate(2023, 7, 15));
    QCOMPARE(r.value(1).toString(), s("女性"));
    QCOMPARE(r.value(2).toInt(), 2);
    QCOMPARE(r.value(3).toString(), s("在职"));
    QVERIFY(r.next());
    // A spreadsheet's day number (a date cell whose format was not read).
    QCOMPARE(r.value(0).toDateTime().date(), QDate(2023, 3, 15));
    QVERIFY(r.next());
    // An empty hire date becomes the time of the import.
    QVERIFY(r.value(0).toDateTime() >= before);
}

void TstMasterImport::cancelRollsBack()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    QList<QStringList> rows{{s("商品编码"), s("商品名称"), s("商品颜色"), s("商品尺码")}};
    // 1500 styles, each giving 2 colours x 3 sizes = 6 variants, so the finished import adds 9000
    // variants.
    for (int i = 0; i < 1500; ++i)
        rows << QStringList{QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')), s("衬衫"),
                            s("红色,黑色"), s("S,M,L")};
    const SheetTable sheet = sheetOf(rows);
    const int styles = shop.count("ZlSpInfo");
    const int variants = shop.count("ZlSpInfo_2");
    qint64 lastTotal = 0;
    // Cancelled after more than two full batches have been written.
    const Outcome o = run(shop.db(), Kind::Goods, sheet, mapped(Kind::Goods, sheet), Operator,
                          [&](qint64 done, qint64 total) {
                              lastTotal = total;
                              return done < 1500 + 1200;
                          });
    QCOMPARE(int(o.status), int(Outcome::Status::Cancelled));
    QCOMPARE(lastTotal, qint64(3000));
    QCOMPARE(shop.count("ZlSpInfo"), styles);
    QCOMPARE(shop.count("ZlSpInfo_2"), variants);
    // And the connection is free for the next import.
    const Outcome whole = run(shop.db(), Kind::Goods, sheet, mapped(Kind::Goods, sheet), Operator);
    QCOMPARE(int(whole.status), int(Outcome::Status::Imported));
    QCOMPARE(shop.count("ZlSpInfo_2"), variants + 1500 * 6);
}

void TstMasterImport::busyConnectionRefuses()
{
    QFETCH_GLOBAL(int, engine);
    Shop shop{Engine(engine)};
    const SheetTable sheet = sheetOf({{s("工号"), s("姓名")}, {s("E1"), s("张三")}});
    // A transaction already open on the connection makes run() return Busy instead of starting its
    // own.
    Transaction t(shop.db());
    const Outcome o = run(shop.db(), Kind::Employees, sheet, mapped(Kind::Employees, sheet),
                          Operator);
    QCOMPARE(int(o.status), int(Outcome::Status::Busy));
}

// Each row leaves out one required setting of the mapping. It expects the object name of the
// dialog box to focus and the message to show, or two empty strings when nothing is missing.
void TstMasterImport::mappingChecksInOrder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<int>("classId");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("message");
    const QStringList goods{s("商品编码"), s("商品名称")};
    QTest::newRow("goods code") << int(Kind::Goods) << QStringList{s("商品名称")} << 1 << s("启用")
                                << QString() << s("cbbSpCode") << s("请选择商品编码对应的EXCEL列。");
    // This row has no class and no state, yet the name is reported. That shows the code and name
    // checks come before the class and state checks, and that only the first problem is returned.
    QTest::newRow("goods name") << int(Kind::Goods) << QStringList{s("商品编码")} << 0 << QString()
                                << QString() << s("cbbSpName") << s("请选择商品名称对应的EXCEL列。");
    QTest::newRow("goods class")
        << int(Kind::Goods) << goods << 0 << s("启用") << QString() << s("cbbClass")
        << s("请选择商品类别，如果没有商品类别请在商品资料中新增。");
    QTest::newRow("goods state") << int(Kind::Goods) << goods << 1 << QString() << QString()
                                 << s("cbbSpState") << s("请选择商品的使用状态。");
    QTest::newRow("goods complete")
        << int(Kind::Goods) << goods << 1 << s("启用") << QString() << QString() << QString();
    QTest::newRow("partner class")
        << int(Kind::Partners) << QStringList{s("单位编码"), s("单位名称")} << 0 << s("启用")
        << QString() << s("cbbClass") << s("请选择往来单位类别，如果没有单位类别请在基础资料中新增。");
    // With the class also 0, the sex is reported first, so for employees the sex check precedes
    // the class check.
    QTest::newRow("employee sex") << int(Kind::Employees) << QStringList{s("工号"), s("姓名")} << 0
                                  << QString() << QString() << s("cbbSex")
                                  << s("请选择性别对应的EXCEL列。");
    QTest::newRow("employee state") << int(Kind::Employees) << QStringList{s("工号"), s("姓名")}
                                    << 1 << QString() << s("男性") << s("cbbState")
                                    << s("请选择职员的在职状态。");
}

void TstMasterImport::mappingChecksInOrder()
{
    QFETCH(int, kind);
    QFETCH(QStringList, header);
    QFETCH(int, classId);
    QFETCH(QString, state);
    QFETCH(QString, sex);
    QFETCH(QString, box);
    QFETCH(QString, message);
    // No database is needed here, since mappingProblem works on the mapping alone.
    Mapping m = guessMapping(Kind(kind), header);
    m.classId = classId;
    m.state = state;
    m.sex = sex;
    const auto problem = mappingProblem(Kind(kind), m);
    QCOMPARE(problem.first, box);
    QCOMPARE(problem.second, message);
}

void TstMasterImport::templatesImportBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("variants");
    QTest::newRow("goods") << int(Kind::Goods) << 1 << 6;
    QTest::newRow("partners") << int(Kind::Partners) << 1 << 0;
    QTest::newRow("employees") << int(Kind::Employees) << 1 << 0;
}

// Writes the template for a kind, reads it back and imports it into the demo shop, so the
// template's sample row must pass every check.
void TstMasterImport::templatesImportBack()
{
    QFETCH_GLOBAL(int, engine);
    QFETCH(int, kind);
    QFETCH(int, records);
    QFETCH(int, variants);
    Shop shop{Engine(engine)};
    QTemporaryDir dir;
    const QString path = dir.filePath(spec(Kind(kind)).templateName);
    QString error;
    QVERIFY2(writeTemplate(Kind(kind), path, &error), qPrintable(error));
    const auto book = Spreadsheet::read(path, &error);
    QVERIFY2(book, qPrintable(error));
    const SheetTable &sheet = book->sheet(0);
    // Every field is a column of the template, so the template maps itself completely.
    const Mapping m = mapped(Kind(kind), sheet);
    // A template whose columns lacked any field would map fewer columns than the kind's spec
    // lists.
    QCOMPARE(m.columns.size(), spec(Kind(kind)).fields.size());
    // cell(0, 0) is the first data row under the header, and its sample code is 001.
    QCOMPARE(sheet.cell(0, 0), QStringLiteral("001"));
    const Outcome o = run(shop.db(), Kind(kind), sheet, m, Operator);
    QCOMPARE(int(o.status), int(Outcome::Status::Imported));
    QCOMPARE(o.records, records);
    QCOMPARE(o.variants, variants);
}

void TstMasterImport::refusalsExport()
{
    QTemporaryDir dir;
    // Each Refusal is built as row, column, value, reason, the order secondImportInsertsNothing
    // also prints.
    const QList<Refusal> refusals{{3, s("预设进价"), s("十元"), s("不是数字")},
                                  {7, s("商品编码"), s("007"), s("编码已存在")}};
    QString error;
    // A typed ".xls" becomes the .xlsx the file really is.
    QVERIFY2(writeRefusals(refusals, dir.filePath(QStringLiteral("拒绝.xls")), &error),
             qPrintable(error));
    // The file is opened under the .xlsx name, so this fails if the writer kept the .xls extension
    // that was typed.
    XlsxReader x(dir.filePath(QStringLiteral("拒绝.xlsx")));
    QVERIFY2(x.isValid(), qPrintable(x.error()));
    // Three rows: the header and one row per refusal, so text(2, 0) is the second refusal's row
    // number, written as text.
    QCOMPARE(x.rowCount(), 3);
    QCOMPARE(x.rows().at(0), (QStringList{s("行号"), s("列"), s("内容"), s("原因")}));
    QCOMPARE(x.text(2, 0), QStringLiteral("7"));
    QCOMPARE(x.text(2, 2), QStringLiteral("007"));
    QCOMPARE(x.text(1, 3), s("不是数字"));
}

// The goods list exported by the program (its columns and titles) and imported into another
// account set gives the same styles back.
void TstMasterImport::goodsListExportImportsBack()
{
    QFETCH_GLOBAL(int, engine);
    Shop from{Engine(engine)};
    // Titles as the goods list shows them. guessMapping must map all nine of them, including 款号款式
    // and 条形码, to goods fields, as the check of nine columns below asserts.
    const QList<ListColumn> columns{
        {QStringLiteral("SpCode"), s("款号款式"), ColumnKind::Text, 100, false},
        {QStringLiteral("SpName"), s("商品名称"), ColumnKind::Text, 160, false},
        {QStringLiteral("SpSN"), s("条形码"), ColumnKind::Text, 110, false},
        {QStringLiteral("SpKg"), s("商品规格"), ColumnKind::Text, 80, false},
        {QStringLiteral("SpDw"), s("计量单位"), ColumnKind::Text, 60, false},
        {QStringLiteral("SpPinPai"), s("商品品牌"), ColumnKind::Text, 80, false},
        {QStringLiteral("SpPrice"), s("预设进价"), ColumnKind::Price, 80, false},
        {QStringLiteral("SpOutPrice"), s("预设批发价"), ColumnKind::Price, 80, false},
        {QStringLiteral("SpNote"), s("备注"), ColumnKind::Text, 120, false},
    };
    const QString select = QStringLiteral("SELECT SpCode, SpName, SpSN, SpKg, SpDw, SpPinPai,"
                                          " SpPrice, SpOutPrice, SpNote FROM ZlSpInfo ORDER BY"
                                          " SpCode");
    // A barcode with leading zeros and a price with cents make the round trip harder.
    Db::exec(from.db(), QStringLiteral("UPDATE ZlSpInfo SET SpSN = '0069012345678',"
                                       " SpPrice = 12.35 WHERE SpCode = 'A2301'"));
    // Reads every style of a database as text, with both price columns normalised through Money to
    // four decimals. This keeps the two databases comparable whatever number type each engine
    // returns.
    auto rowsOf = [&](const QSqlDatabase &db) {
        QList<QStringList> out;
        auto r = Db::exec(db, select);
        while (r.next()) {
            QStringList row;
            for (int c = 0; c < 9; ++c)
                row << (c == 6 || c == 7 ? Money::fromVariant(r.value(c)).toString(4)
                                         : r.value(c).toString());
            out << row;
        }
        return out;
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("商品资料管理.xlsx"));
    QString error;
    const WorkResult written = XlsxExport::write(
        file, s("商品资料管理"), columns,
        [&](const XlsxExport::RowSink &sink) {
            auto r = Db::exec(from.db(), select);
            while (r.next()) {
                QVariantList row;
                for (int c = 0; c < 9; ++c)
                    row << (c == 6 || c == 7 ? QVariant(Money::fromVariant(r.value(c)).toDouble())
                                             : r.value(c));
                if (!sink(row))
                    return;
            }
        },
        &error);
    QCOMPARE(int(written), int(WorkResult::Done));

    // A second scratch database under its own connection name, so both can be open at once. It
    // gets one new goods class, and MAX(MainID) picks up that class's id for the mapping.
    TestDb::Scratch to(Engine(engine), Conn + QStringLiteral("_to"), TestDb::Content::AccountSet);
    Db::exec(to.db(), QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (0, ?)"),
             {s("服装")});
    const auto book = Spreadsheet::read(file, &error);
    QVERIFY2(book, qPrintable(error));
    const Mapping m = mapped(Kind::Goods, book->sheet(0),
                             Db::scalar(to.db(), QStringLiteral("SELECT MAX(MainID) FROM ZlSpClass"))
                                 .toInt());
    QCOMPARE(m.columns.size(), 9);
    const Outcome o = run(to.db(), Kind::Goods, book->sheet(0), m, Operator);
    QCOMPARE(int(o.status), int(Outcome::Status::Imported));
    // Both full lists must match row for row. The size check keeps the comparison from passing on
    // two empty lists.
    QCOMPARE(rowsOf(to.db()), rowsOf(from.db()));
    QVERIFY(rowsOf(to.db()).size() > 5);
}

void TstMasterImport::shippedTemplatesNameEveryField_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("goods") << int(Kind::Goods);
    QTest::newRow("partners") << int(Kind::Partners);
    QTest::newRow("employees") << int(Kind::Employees);
}

// The templates installed into Excel/ are the ones the program writes: a field added to the
// mapping without its column in the shipped file fails here.
void TstMasterImport::shippedTemplatesNameEveryField()
{
    QFETCH(int, kind);
    // QFINDTESTDATA returns an empty string when the file is not found, which the next line turns
    // into a failure.
    const QString path =
        QFINDTESTDATA("../../resources/shipped/Excel/" + spec(Kind(kind)).templateName);
    QVERIFY(!path.isEmpty());
    QString error;
    const auto shipped = Spreadsheet::read(path, &error);
    QVERIFY2(shipped, qPrintable(error));
    QStringList labels;
    for (const Field &f : spec(Kind(kind)).fields)
        labels << QString::fromUtf8(f.label);
    // The shipped header must equal the field labels in the spec's order, not merely contain them.
    QCOMPARE(shipped->sheet(0).header, labels);
    QTemporaryDir dir;
    QVERIFY(writeTemplate(Kind(kind), dir.filePath(QStringLiteral("t.xlsx")), &error));
    const auto written = Spreadsheet::read(dir.filePath(QStringLiteral("t.xlsx")), &error);
    // The shipped file's rows must also match a freshly written template, so the shipped sample
    // row cannot drift from what writeTemplate produces.
    QCOMPARE(shipped->sheet(0).rows, written->sheet(0).rows);
}

// A test main without a GUI application object.
QTEST_GUILESS_MAIN(TstMasterImport)
#include "tst_masterimport.moc"
