/*
 * Describes the three imports (goods, partners, employees): each one's table, key and name
 * columns, class table, states, mapped fields and operator texts. It also writes each kind's
 * template workbook and the workbook of refused rows. The specs are built once, on the first call
 * to spec(), and every later call reads the same list. writeTemplate takes its columns from a
 * spec's fields, so the template's titles are the labels that guessMapping matches. writeRefusals
 * sends run()'s refusals out as one row each.
 */
#include "masterimport.h"

#include "core/io/xlsxexport.h"
#include "core/masterdata/masterimportparts.h"

// What each import reads (its fields, table and texts), its template and the file of refused rows.
namespace MasterImport {
namespace {

using F = FieldType;
using ImportParts::q;

// The specs are appended in Kind's enum order (Goods, Partners, Employees) because spec() indexes
// the list with int(kind). Appending them in another order would give a kind another kind's table
// and fields.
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
    // Only employees have a sex column. For goods and partners it stays null, their sexes list
    // stays empty and sexMissing is left as an empty string.
    goods.sexColumn = nullptr;
    // Only the code and name fields are required. The colour, size, item-barcode and class-name
    // fields have no target column: they feed the variants or the class choice, not a column of
    // ZlSpInfo.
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
    // The help texts break their lines with \r\n.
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
    // For partners, 参考折扣 is the only Discount field, so it is the only cell where an empty value
    // means 1 rather than 0.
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
    // For employees the first state is 在职, so a new employee defaults to on the job.
    emp.states = {QStringLiteral("在职"), QStringLiteral("离职")};
    emp.sexColumn = "EmpSex";
    emp.sexes = {QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("未知")};
    // For employees, 入职日期 is the only Date field. It goes through parseDate, so a text date or a
    // spreadsheet day number are both accepted, and an empty cell means now.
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

} // namespace

const Spec &spec(Kind kind)
{
    // The function-local static is built on the first call, and C++ makes that first
    // initialisation happen once even when threads race. The returned reference stays valid for
    // the rest of the program.
    static const QList<Spec> specs = makeSpecs();
    return specs.at(int(kind));
}

bool writeTemplate(Kind kind, const QString &fileName, QString *error)
{
    const Spec &s = spec(kind);
    QList<ListColumn> columns;
    QVariantList example;
    for (const Field &f : s.fields) {
        // Each field becomes one text column, 100 wide, with the box name as its id and the label
        // as its title.
        columns.append({q(f.box), q(f.label), ColumnKind::Text, 100, false});
        // The example row starts with one empty cell per field, so any field that put() does not
        // fill stays blank.
        example << QString();
    }
    // One example row: the codes as text, so leading zeros stay.
    auto put = [&](const char *box, const char *value) {
        // A box name that is not among the kind's fields matches nothing, and the call is then
        // silently ignored.
        for (int i = 0; i < s.fields.size(); ++i)
            if (qstrcmp(s.fields.at(i).box, box) == 0)
                example[i] = q(value);
    };
    switch (kind) {
    case Kind::Goods:
        put("cbbSpCode", "001");
        put("cbbSpName", "纯棉T恤");
        // Read back through splitList, the goods example gives 2 colours and 3 sizes, which makes
        // 6 variants of style 001.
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
    // The sink is given exactly one row, and only a Done result counts as success.
    const WorkResult r = XlsxExport::write(
        fileName, QStringLiteral("Sheet1"), columns,
        [&](const XlsxExport::RowSink &sink) { sink(example); }, error);
    return r == WorkResult::Done;
}

bool writeRefusals(const QList<Refusal> &refusals, const QString &fileName, QString *error)
{
    // The ids and widths are fixed here. The titles match the four columns named in the header:
    // 行号, 列, 内容, 原因.
    const QList<ListColumn> columns{
        {QStringLiteral("row"), QStringLiteral("行号"), ColumnKind::Integer, 60, false},
        {QStringLiteral("column"), QStringLiteral("列"), ColumnKind::Text, 100, false},
        {QStringLiteral("value"), QStringLiteral("内容"), ColumnKind::Text, 160, false},
        {QStringLiteral("reason"), QStringLiteral("原因"), ColumnKind::Text, 300, false},
    };
    const WorkResult r = XlsxExport::write(
        XlsxExport::fileNameFor(fileName), QStringLiteral("拒绝的行"), columns,
        [&](const XlsxExport::RowSink &sink) {
            // As soon as the sink returns false, no further rows are written. The outcome is then
            // whatever XlsxExport::write reports.
            for (const Refusal &x : refusals)
                if (!sink({x.row, x.column, x.value, x.reason}))
                    return;
        },
        error, {}, refusals.size());
    return r == WorkResult::Done;
}

} // namespace MasterImport
