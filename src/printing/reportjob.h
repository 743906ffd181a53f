#pragma once

#include "core/util/progress.h"
#include "report/preparedreport.h"
#include "report/reportdata.h"
#include "printing/printkinds.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

// One print: the kind, its data sets ("主表", "从表" and, for the sales bill, "空表") and the
// template file. Everything the report window does short of showing a window, so that every
// print can be produced and checked without dialogs.
class ReportJob
{
public:
    // A stored bill of a bill kind (or a front-desk bill for btPos): the header read by its
    // code, the lines by the kind's line statement. False when no bill has that code; throws
    // DbError when the statements fail.
    bool loadBill(const QSqlDatabase &db, TBillType type, const QString &billCode);
    // A bill whose header and lines the caller has read.
    void setBill(TBillType type, std::shared_ptr<const ReportDataSet> header,
                 std::shared_ptr<const ReportDataSet> lines);
    // The rows of a report or list window, or the label table: "主表" is the current row,
    // "从表" every row.
    void setRows(TBillType type, std::shared_ptr<const ReportDataSet> rows, int currentRow);
    // Two data sets printed whole (the stock report grouped by goods).
    void setGroups(TBillType type, std::shared_ptr<const ReportDataSet> master,
                   std::shared_ptr<const ReportDataSet> detail);

    TBillType type() const { return m_type; }
    const PrintKindInfo &kind() const { return PrintKinds::info(m_type); }
    QString title() const { return m_title; }
    const ReportData &data() const { return m_data; }
    ReportData &data() { return m_data; }

    // The template this print uses: the kind's own file; for report kinds without one, the
    // generic list template when that exists.
    QString templateFile() const;
    bool templateExists() const;
    // The file the designer edits: always the kind's own. A report kind that printed through
    // the generic template gets its own copy of it first, so that designing one report leaves
    // the others as they were.
    QString designFile() const;
    bool prepareDesignFile(QString *error) const;

    // The data sets with the variables every template gets: " Mirelo软件变量" (SumRow,
    // RecordCount, ReportName) and " 企业信息" (the company of the open account set).
    ReportData reportData() const;
    // Loads the template afresh (an edited template counts at the next print), sets the
    // variables and lays the report out.
    bool prepare(PreparedReport *out, QString *error) const;
    // The same, telling `progress` how far the layout has come; it can cancel.
    WorkResult prepare(PreparedReport *out, QString *error, const ProgressFn &progress) const;
    bool writePdf(const QString &fileName, QString *error) const;
    static bool writePdf(const PreparedReport &report, const QString &fileName,
                         const QString &title, QString *error);

private:
    void begin(TBillType type);
    void addBlankRows(int lineCount, int formRows);

    TBillType m_type = TBillType::btCKJH;
    QString m_title;
    ReportData m_data;
};
