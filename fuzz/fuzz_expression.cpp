// The expression parser and evaluator: any text of a template's text object ("合计：[SUM(...)]")
// and any bare expression, compiled against data sets and variables like a bill's print and
// evaluated on the rows, in a page footer's range and with a number format.
#include "fuzzsupport.h"

#include "report/reportdata.h"
#include "report/reportexpression.h"
#include "report/reportvariables.h"

#include <QDate>
#include <QDateTime>

#include <limits>
#include <memory>

namespace {

// A bill as the print binds it: the header, its lines (with empty, extreme and odd values),
// an empty data set and the standard variables.
ReportData makeData()
{
    ReportData data;
    auto header = std::make_shared<ReportTable>(QStringList{
        QStringLiteral("BillCode"), QStringLiteral("dDate"), QStringLiteral("BillMoney"),
        QStringLiteral("InputDate"), QStringLiteral("IsSH"), QStringLiteral("Note"),
        QStringLiteral("TheUnit"), QStringLiteral("GetedMoney"), QStringLiteral("ZlMoney")});
    header->addRow({QStringLiteral("JH20240301001"), QDate(2024, 3, 1), 1234.5,
                    QStringLiteral("2024-03-01 08:05:09"), true, QVariant(),
                    QStringLiteral("米瑞洛's \"服饰\" [总店]"), 100, -0.5});
    auto lines = std::make_shared<ReportTable>(QStringList{
        QStringLiteral("SpName"), QStringLiteral("SpQty"), QStringLiteral("SpPrice"),
        QStringLiteral("SpMoney"), QStringLiteral("Sp Note"), QStringLiteral("金额"),
        QStringLiteral("dDate")});
    lines->addRow({QStringLiteral("衬衫"), 2, 10.05, 20.1, QStringLiteral("甲"), 1e15,
                   QDateTime(QDate(2024, 3, 1), QTime(8, 0))});
    lines->addRow({QStringLiteral(""), 0, 0.0, -0.0, QVariant(), -1e300, QVariant()});
    lines->addRow({QStringLiteral("外套"), std::numeric_limits<int>::min(),
                   std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                   QStringLiteral("99999999999999999999"), std::numeric_limits<qlonglong>::max(),
                   QDate()});
    data.setDataSet(QStringLiteral("主表"), header);
    data.setDataSet(QStringLiteral("从表"), lines);
    data.setDataSet(QStringLiteral("空表"),
                    std::make_shared<ReportTable>(QStringList{QStringLiteral("MyName")}));
    data.addVariables(ReportVariables::softwareVariables(lines->rowCount()));
    data.setVariable(ReportVariables::CompanyCategory, QStringLiteral("CompanyName"),
                     QStringLiteral("米瑞洛服饰"));
    data.setVariable(ReportVariables::CompanyCategory, QStringLiteral("CompanyAddress"),
                     QString());
    data.setPrintTime(QDateTime(QDate(2024, 3, 2), QTime(14, 5, 6)));
    return data;
}

const ReportData *g_data = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::start(argc, argv);
    static const ReportData data = makeData();
    g_data = &data;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    const ExpressionScope scope(*g_data);
    QString error;

    TextTemplate t;
    if (t.compile(text, scope, &error)) {
        EvalContext context;
        context.rows.assign(size_t(scope.dataSetCount()), 0);
        context.line = 1;
        t.evaluate(scope, context, QString());
        // The last line on page 3 of 3, in a page footer whose page holds lines 1..2.
        const int lines = scope.dataSetIndex(QStringLiteral("从表"));
        context.rows[size_t(lines)] = 2;
        context.page = context.totalPages = 3;
        context.line = 3;
        context.rangeSet = lines;
        context.rangeFirst = 1;
        context.rangeLast = 2;
        t.evaluate(scope, context, QStringLiteral("#,##0.00"));
        t.evaluate(scope, context, QStringLiteral("yyyy-MM-dd"));
    } else if (error.isEmpty()) {
        Fuzz::fail("text refused without a reason");
    }

    // The same text as one expression (a barcode's data, a band's condition).
    if (auto e = Expression::compile(text, scope, &error)) {
        EvalContext context;
        context.rows.assign(size_t(scope.dataSetCount()), 0);
        e->evaluate(scope, context);
    }
    return 0;
}
