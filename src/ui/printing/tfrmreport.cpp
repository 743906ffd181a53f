/*
 * Implements the report output window. Each ShowReport overload loads one document into the
 * ReportJob member: a stored bill by code, a header and lines the caller read, the caller's rows,
 * or every row of a list grid. showPrepared then checks the template and runs the window modally.
 * On confirmation, btnYesClick lays the pages out under a progress window and deliver sends them
 * to the preview, the default printer or a PDF file; the Design choice instead opens the template
 * through the designer hook. Front-desk receipts bypass the window: PrintPosBill prepares and
 * delivers them itself. Two statics shared by all instances, the output hook and the runModal
 * flag, let unattended callers replace the real outputs and skip the modal loop.
 */
#include "tfrmreport.h"

#include "core/data/database.h"
#include "ui/common/datagrid.h"
#include "ui/common/formhelpers.h"
#include "ui/common/progresswindow.h"
#include "ui/common/prompter.h"
#include "ui/common/rights.h"
#include "ui/printing/reportoutput.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString BillNotFound =
    QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。");
const QString PosTemplateMissing = QStringLiteral("小票模板文件不存在，请联系软件开发商。");
const QString NotBuilt = QStringLiteral("功能建设中");

// Every delivery failure shown by btnYesClick and design uses this wording, with the underlying
// reason placed inside it.
QString printFailure(const QString &reason)
{
    return QStringLiteral("打印失败，调用打印进程出错，错误信息：") + reason +
           QStringLiteral("\n请联系软件开发商。");
}

// A cancel is kept apart from a failure because callers treat them differently. After a cancel the
// operator chooses again with no message; a failure shows its reason.
enum class Result
{
    Done,
    Cancelled,
    Failed
};

const QString Preparing = QStringLiteral("正在准备报表…");

// Lays the report out, with the progress window when that takes a while.
Result prepareWithProgress(QWidget *parent, const ReportJob &job, PreparedReport *out,
                           QString *error)
{
    // The progress window is handed to prepare as a callback, and cancelling it makes prepare
    // return WorkResult::Cancelled.
    ProgressWindow progress(Preparing, parent);
    switch (job.prepare(out, error, progress.callback())) {
    case WorkResult::Done:
        return Result::Done;
    case WorkResult::Cancelled:
        return Result::Cancelled;
    // Failed falls through to the return after the switch, which also covers any value outside the
    // three cases.
    case WorkResult::Failed:
        break;
    }
    return Result::Failed;
}

// Preview, printer or PDF file for prepared pages; the output hook stands in for the preview
// and the printer when it is set.
Result deliver(QWidget *parent, const PreparedReport &report, TfrmReport::Output output,
               const QString &title, QString *error)
{
    using Output = TfrmReport::Output;
    // PDF is handled before the hook is consulted, so a PDF file always goes through the save
    // dialog even when a hook is set.
    if (output == Output::Pdf) {
        QString fileName;
        switch (ReportOutput::savePdf(report, title, &fileName, error)) {
        case ReportOutput::PdfResult::Saved:
            return Result::Done;
        case ReportOutput::PdfResult::Cancelled:
            return Result::Cancelled;
        case ReportOutput::PdfResult::Failed:
            break;
        }
        return Result::Failed;
    }
    // When set, the hook takes every non-PDF output in place of the preview and the printer. It
    // can only succeed or fail, never cancel.
    if (const TfrmReport::OutputHook &hook = TfrmReport::outputHook())
        return hook(report, output, error) ? Result::Done : Result::Failed;
    if (output == Output::Print)
        return ReportOutput::printDirect(report, title, error) ? Result::Done : Result::Failed;
    // The preview counts as Done whatever the operator does in it; its render errors are shown
    // inside the dialog.
    ReportOutput::preview(parent, report, title);
    return Result::Done;
}

} // namespace

bool TfrmReport::deliverPrepared(QWidget *parent, const PreparedReport &report, Output output, const QString &title,
                                 QString *error)
{
    // A cancelled PDF save counts as success here, because only Failed returns false.
    return deliver(parent, report, output, title, error) != Result::Failed;
}

TfrmReport::OutputHook &TfrmReport::outputHook()
{
    // Empty until a caller assigns one. One hook serves every window and deliverPrepared alike.
    static OutputHook hook;
    return hook;
}

bool &TfrmReport::runModal()
{
    // Shared by every window; it starts true, so ShowReport shows the window unless a caller turns
    // this off.
    static bool modal = true;
    return modal;
}

QString TfrmReport::missingTemplateText()
{
    return QStringLiteral("报表文件不存在，请联系软件开发商。");
}

QString TfrmReport::designWarningText()
{
    return QStringLiteral("警告！在不熟悉Mirelo报表设计器前请勿修改本报表模板。");
}

TfrmReport::TfrmReport(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("报表输出"));
    resize(460, 300);

    m_ltvReport = new QListWidget(this);
    m_ltvReport->setObjectName(QStringLiteral("ltvReport"));
    m_ltvReport->setViewMode(QListView::IconMode);
    m_ltvReport->setMovement(QListView::Static);
    m_ltvReport->setIconSize(QSize(32, 32));
    m_ltvReport->setGridSize(QSize(96, 72));

    auto *options = new QGroupBox(QStringLiteral("输出选项"), this);
    options->setObjectName(QStringLiteral("rgOutput"));
    m_btnPrv = new QRadioButton(QStringLiteral("预览打印"), options);
    m_btnPrv->setObjectName(QStringLiteral("btnPrv"));
    m_btnPrint = new QRadioButton(QStringLiteral("直接打印"), options);
    m_btnPrint->setObjectName(QStringLiteral("btnPrint"));
    m_btnPdf = new QRadioButton(QStringLiteral("保存为PDF文件"), options);
    m_btnPdf->setObjectName(QStringLiteral("btnPdf"));
    m_btnDesign = new QRadioButton(QStringLiteral("设计报表"), options);
    m_btnDesign->setObjectName(QStringLiteral("btnDesign"));
    // Preview stays the choice until setOutput or the operator changes it.
    m_btnPrv->setChecked(true);
    auto *optionLayout = new QVBoxLayout(options);
    for (QRadioButton *b : {m_btnPrv, m_btnPrint, m_btnPdf, m_btnDesign})
        optionLayout->addWidget(b);
    optionLayout->addStretch();

    m_lblFile = new QLabel(this);
    m_lblFile->setObjectName(QStringLiteral("lblFile"));
    m_lblFile->setWordWrap(true);
    m_btnYes = new QPushButton(QStringLiteral("确定(&Y)"), this);
    m_btnYes->setObjectName(QStringLiteral("btnYes"));
    m_btnYes->setDefault(true);
    m_btnExit = new QPushButton(QStringLiteral("关闭(&C)"), this);
    m_btnExit->setObjectName(QStringLiteral("btnExit"));
    connect(m_btnYes, &QPushButton::clicked, this, &TfrmReport::btnYesClick);
    connect(m_btnExit, &QPushButton::clicked, this, &TfrmReport::btnExitClick);
    // Double-clicking the template icon confirms, just like the OK button.
    connect(m_ltvReport, &QListWidget::itemDoubleClicked, this, &TfrmReport::btnYesClick);

    auto *top = new QHBoxLayout;
    top->addWidget(m_ltvReport, 1);
    top->addWidget(options);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_lblFile, 1);
    bottom->addWidget(m_btnYes);
    bottom->addWidget(m_btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    FormHelpers::setupWindow(this);
}

TfrmReport::~TfrmReport() = default;

void TfrmReport::setOutput(Output output)
{
    switch (output) {
    case Output::Preview:
        m_btnPrv->setChecked(true);
        break;
    case Output::Print:
        m_btnPrint->setChecked(true);
        break;
    case Output::Pdf:
        m_btnPdf->setChecked(true);
        break;
    case Output::Design:
        m_btnDesign->setChecked(true);
        break;
    }
}

TfrmReport::Output TfrmReport::output() const
{
    // The buttons are checked in turn. Preview is the fallback, which also covers the case where
    // no button is checked.
    if (m_btnPrint->isChecked())
        return Output::Print;
    if (m_btnPdf->isChecked())
        return Output::Pdf;
    if (m_btnDesign->isChecked())
        return Output::Design;
    return Output::Preview;
}

bool TfrmReport::ShowReport(TBillType type, const QString &sBillCode)
{
    const PrintKindInfo &k = PrintKinds::info(type);
    if (k.source == PrintSource::Pos) {
        // Receipts print without this window. Returning false tells the caller that the window was
        // not shown.
        PrintPosBill(services(), parentWidget(), sBillCode, false, true);
        return false;
    }
    if (k.source != PrintSource::Bill) {
        // Reports and labels print the rows their window holds, which a code cannot name.
        ShowWarning(QStringLiteral("没有数据可打印。"));
        return false;
    }
    // loadBill returns false when no stored bill has this code, for example one that has not been
    // saved yet.
    if (!m_job.loadBill(session().db(), type, sBillCode)) {
        ShowWarning(BillNotFound);
        return false;
    }
    return showPrepared();
}

bool TfrmReport::ShowReport(TBillType type, std::shared_ptr<const ReportDataSet> header,
                            std::shared_ptr<const ReportDataSet> lines)
{
    // Only btStockViewGroup passes its two sets as groups; every other type is treated as a bill
    // header with its lines.
    if (type == TBillType::btStockViewGroup)
        m_job.setGroups(type, std::move(header), std::move(lines));
    else
        m_job.setBill(type, std::move(header), std::move(lines));
    return showPrepared();
}

bool TfrmReport::ShowReport(TBillType type, std::shared_ptr<const ReportDataSet> rows,
                            int currentRow)
{
    m_job.setRows(type, std::move(rows), currentRow);
    return showPrepared();
}

bool TfrmReport::ShowReport(TBillType type, const DataGrid *grid)
{
    const PagedListModel *model = grid->model();
    auto rows = std::make_shared<ReportTable>(model->columns());
    {
        // A long list takes a while to read: the operator can stop it, and nothing shows.
        ProgressWindow progress(Preparing, parentWidget());
        const qint64 total = model->rowCount();
        qint64 done = 0;
        // Each row read is copied into the table. The callback returns the progress window's
        // answer, so a cancel stops the loop and makes forEachRowWhile return false. The row count
        // can fall short of the rows actually read, and std::max keeps progress from passing the
        // end: with a count of 100, the 101st row reports 101 of 101.
        const bool read = model->forEachRowWhile([&](const QVariantList &row) {
            rows->addRow(row);
            return progress.report(++done, std::max(total, done));
        });
        // A cancelled read returns false before any window is shown.
        if (!read)
            return false;
    }
    // The grid's current row is passed on as the row that the "主表" part prints.
    return ShowReport(type, std::move(rows), grid->currentRow());
}

bool TfrmReport::showPrepared()
{
    // The list is rebuilt on every call, so it always holds exactly one template icon, selected.
    m_ltvReport->clear();
    auto *item = new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon),
                                     QStringLiteral("报表模版"), m_ltvReport);
    m_ltvReport->setCurrentItem(item);
    const QString file = m_job.templateFile();
    // The label shows only the file name; the full path in native separators goes into the
    // tooltip.
    m_lblFile->setText(QStringLiteral("模板：") + QFileInfo(file).fileName());
    m_lblFile->setToolTip(QDir::toNativeSeparators(file));
    // A missing template shows an error, and the window is never shown.
    if (!m_job.templateExists()) {
        ShowError(missingTemplateText());
        return false;
    }
    // With runModal off, the window is prepared but not run, and ShowReport still returns true.
    // This lets a test call btnYesClick directly.
    if (runModal())
        exec();
    return true;
}

void TfrmReport::btnYesClick()
{
    // The template is checked again on every confirmation, not only when the window opened.
    if (!m_job.templateExists()) {
        ShowError(missingTemplateText());
        return;
    }
    const Output chosen = output();
    // Design closes the window once the designer hook returns, and also when the rights check
    // refuses.
    if (chosen == Output::Design) {
        design();
        accept();
        return;
    }
    PreparedReport report;
    QString error;
    Result result = prepareWithProgress(this, m_job, &report, &error);
    if (result == Result::Cancelled)
        return; // layout stopped: nothing shows, nothing prints; the operator chooses again
    // Only finished pages are delivered. A layout failure keeps Failed, with its reason already in
    // error.
    if (result == Result::Done)
        result = deliver(this, report, chosen, m_job.title(), &error);
    if (result == Result::Cancelled)
        return; // no file chosen: the operator chooses again
    if (result == Result::Failed)
        ShowError(printFailure(error));
    // Every outcome except a cancel closes the window, including a failure after its message.
    accept();
}

void TfrmReport::btnExitClick()
{
    reject();
}

void TfrmReport::design()
{
    // Designing changes the template every workstation prints with: the print right of the
    // module that opened the window is checked again here.
    if (!m_rightsModule.isEmpty() && !RequireRight(session(), m_rightsModule, QStringLiteral("btnPrint")))
        return;
    ShowWarning(designWarningText());
    // Without a designer hook, the operator sees the warning and then the "功能建设中" notice.
    const DesignerOpener &hook = services().designer;
    if (!hook) {
        ShowInfo(NotBuilt);
        return;
    }
    QString error;
    // The design file is prepared before the hook runs, so the designer receives designFile()
    // ready to open. A failure here is shown with the print-failure wording.
    if (!m_job.prepareDesignFile(&error)) {
        ShowError(printFailure(error));
        return;
    }
    hook(this, m_job.designFile());
}

bool TfrmReport::PrintPosBill(Services &services, QWidget *parent, const QString &sCode, bool design, bool preview,
                              const QSqlDatabase &from)
{
    if (design) {
        // The designer edits the receipt's template and needs no sale: F9 works before the
        // first ticket of the day.
        const QString file = PrintKinds::templatePath(TBillType::btPos);
        if (!QFileInfo(file).isFile()) {
            ShowError(PosTemplateMissing);
            return false;
        }
        if (const DesignerOpener &hook = services.designer)
            hook(parent, file);
        else
            ShowInfo(NotBuilt);
        // Designing prints nothing, so the function returns false.
        return false;
    }
    ReportJob job;
    try {
        // A default-constructed (invalid) `from` falls back to the session's database.
        if (!job.loadBill(from.isValid() ? from : services.session().db(), TBillType::btPos, sCode)) {
            ShowWarning(BillNotFound);
            return false;
        }
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("错误：") + e.text());
        return false;
    }
    if (!job.templateExists()) {
        ShowError(PosTemplateMissing);
        return false;
    }
    PreparedReport report;
    QString error;
    Result result = prepareWithProgress(parent, job, &report, &error);
    // A cancelled layout returns false with no message.
    if (result == Result::Cancelled)
        return false;
    if (result == Result::Done)
        result =
            deliver(parent, report, preview ? Output::Preview : Output::Print, job.title(), &error);
    if (result == Result::Failed) {
        ShowWarning(QStringLiteral("错误：") + error);
        return false;
    }
    // True means the pages were previewed or printed; a cancel never reaches this line as true.
    return result == Result::Done;
}
