#pragma once

#include "ui/common/services.h"

#include "printing/printkinds.h"
#include "printing/reportjob.h"

#include <QDialog>
#include <functional>
#include <memory>

class DataGrid;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

// "报表输出": prints one document through its template. The caller creates the window, calls
// one ShowReport and deletes the window afterwards; ShowReport shows it modally when the
// template exists. The operator chooses the output: the preview, the default printer, a PDF
// file, or the template in the report designer.
class TfrmReport : public QDialog, public WithServices
{
    Q_OBJECT
public:
    enum class Output
    {
        Preview,
        Print,
        Pdf,
        Design
    };
    // Takes the prepared pages in place of the preview window or the printer; returns false
    // with the reason when it failed. For tools and tests that print without a person.
    using OutputHook =
        std::function<bool(const PreparedReport &report, Output output, QString *error)>;

    explicit TfrmReport(Services &services, QWidget *parent = nullptr);
    ~TfrmReport() override;

    // A stored bill by its code (the bill kinds), from a bill list or a bill window; btPos
    // prints the front-desk receipt without this window. Throws DbError when the bill cannot
    // be read. Returns whether the window was shown.
    bool ShowReport(TBillType type, const QString &sBillCode);
    // A bill whose header and lines the caller has read.
    bool ShowReport(TBillType type, std::shared_ptr<const ReportDataSet> header,
                    std::shared_ptr<const ReportDataSet> lines);
    // The rows of a report window or the label table: "主表" the current row, "从表" all rows.
    bool ShowReport(TBillType type, std::shared_ptr<const ReportDataSet> rows, int currentRow);
    // What a list window shows: every row of its grid, in its order. Throws DbError.
    bool ShowReport(TBillType type, const DataGrid *grid);

    // The front-desk receipt of a stored bill: designed (design), previewed (preview) or
    // printed at once, read from `from` (the session's account set when invalid: a till offline
    // reads its own copy). Shows its own messages; returns whether it printed.
    static bool PrintPosBill(Services &services, QWidget *parent, const QString &sCode, bool design, bool preview,
                             const QSqlDatabase &from = {});

    void setOutput(Output output);
    Output output() const;
    // The module whose print right guards designing from this window.
    void setRightsModule(const QString &moduleKey) { m_rightsModule = moduleKey; }
    void btnYesClick();
    void btnExitClick();

    const ReportJob &job() const { return m_job; }
    // FstrReportFileName: the template of the current print.
    QString reportFileName() const { return m_job.templateFile(); }

    static OutputHook &outputHook();
    // Pages made elsewhere (not from a template) to the preview, the printer or a PDF file, as
    // a template's pages go (the output hook included). False with the reason when it failed.
    static bool deliverPrepared(QWidget *parent, const PreparedReport &report, Output output, const QString &title,
                                QString *error);
    // Whether ShowReport runs the window's modal loop (tests drive it without).
    static bool &runModal();

    static QString missingTemplateText();
    static QString designWarningText();

private:
    bool showPrepared();
    void design();
    bool produce(Output output, QString *error);

    ReportJob m_job;
    QString m_rightsModule;
    QListWidget *m_ltvReport;
    QRadioButton *m_btnPrv, *m_btnPrint, *m_btnPdf, *m_btnDesign;
    QPushButton *m_btnYes, *m_btnExit;
    QLabel *m_lblFile;
};
