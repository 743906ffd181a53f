/*
 * Builds report templates and sample bill data in code for the report tests. text and barcode each
 * place one object at a given geometry, band gives a height, a list of objects and an optional
 * data set name, and a4 returns a template with a 210 by 297 page and margins of 10 on every side.
 * bill fills a one-row header set and a detail set whose amounts agree, plus the company name,
 * record count and a fixed print time.
 */
#pragma once

// Templates and data for the report tests, built in code so each test shows what it prints.

#include "report/reportdata.h"
#include "report/reporttemplate.h"

#include <QDate>
#include <memory>

namespace Fixture {

// A barcode keeps its data in the same text field that a text object uses for its content.
inline ReportObject text(const QString &name, double x, double y, double w, double h,
                         const QString &content)
{
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.name = name;
    o.geometry = QRectF(x, y, w, h);
    o.text = content;
    return o;
}

inline ReportObject barcode(const QString &name, double x, double y, double w, double h,
                            Symbology symbology, const QString &data)
{
    ReportObject o;
    o.kind = ObjectKind::Barcode;
    o.name = name;
    o.geometry = QRectF(x, y, w, h);
    o.symbology = symbology;
    o.text = data;
    return o;
}

inline ReportBand band(BandKind kind, double height, const QList<ReportObject> &objects = {},
                       const QString &dataSet = QString())
{
    ReportBand b;
    b.kind = kind;
    b.height = height;
    b.objects = objects;
    b.dataSet = dataSet;
    return b;
}

inline ReportTemplate a4()
{
    ReportTemplate t;
    t.name = QStringLiteral("测试");
    t.page.width = 210;
    t.page.height = 297;
    t.page.leftMargin = t.page.rightMargin = t.page.topMargin = t.page.bottomMargin = 10;
    return t;
}

// A purchase bill: header row and `lines` lines; line i (from 1) has SpMoney = i + 0.25.
inline ReportData bill(int lines)
{
    auto header = std::make_shared<ReportTable>(
        QStringList{QStringLiteral("BillCode"), QStringLiteral("dDate"), QStringLiteral("TheUnit"),
                    QStringLiteral("BillMoney")});
    // The total repeats each line's i + 0.25, so the header's BillMoney always equals the sum of
    // SpMoney; for 3 lines it is 1.25 + 2.25 + 3.25 = 6.75.
    double total = 0;
    for (int i = 1; i <= lines; ++i)
        total += i + 0.25;
    header->addRow(
        {QStringLiteral("JH20240301001"), QDate(2024, 3, 1), QStringLiteral("杭州丝绸厂"), total});
    auto detail = std::make_shared<ReportTable>(
        QStringList{QStringLiteral("序号"), QStringLiteral("款号款式"), QStringLiteral("商品名称"),
                    QStringLiteral("颜色"), QStringLiteral("尺码"), QStringLiteral("数量"),
                    QStringLiteral("单价"), QStringLiteral("SpMoney")});
    detail->reserve(lines);
    for (int i = 1; i <= lines; ++i) {
        detail->addRow({i, QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')),
                        QStringLiteral("真丝衬衫"), QStringLiteral("白色"), QStringLiteral("XL"),
                        1.0, i + 0.25, i + 0.25});
    }
    ReportData data;
    data.setDataSet(QStringLiteral("主表"), header);
    data.setDataSet(QStringLiteral("从表"), detail);
    data.setVariable(ReportVariables::CompanyCategory, QStringLiteral("CompanyName"),
                     QStringLiteral("米瑞洛服饰"));
    // RecordCount is set to the number of lines, so a printed count agrees with the detail rows.
    data.setVariable(ReportVariables::SoftwareCategory, QStringLiteral("RecordCount"), lines);
    // The print time is fixed so that printed dates and times are the same on every run.
    data.setPrintTime(QDateTime(QDate(2024, 3, 2), QTime(9, 30)));
    return data;
}

} // namespace Fixture
