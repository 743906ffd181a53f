/*
 * Holds one print job (its kind, data sets and title) and turns it into a laid-out report or a
 * PDF. Each set call starts the job afresh through `begin`. `reportData` adds the standard
 * variables to a copy of the data, and `prepare` reads the template file on every call and hands
 * both to the report engine. Report kinds without a template of their own fall back to the generic
 * one, which `prepareDesignFile` copies to the kind's own path before design.
 */
#include "reportjob.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "report/reportengine.h"
#include "report/reportrender.h"
#include "report/reporttemplate.h"
#include "report/reportvariables.h"
#include "report/templatexml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Data set names the templates refer to.
const QString MainSet = QStringLiteral("主表");
const QString DetailSet = QStringLiteral("从表");
const QString BlankSet = QStringLiteral("空表");

// Office printers and PDF files; label and receipt printers print from their own dots.
constexpr int PdfDpi = 600;

} // namespace

void ReportJob::begin(TBillType type)
{
    // Everything from an earlier print is dropped, and the title restarts as the kind's title.
    m_type = type;
    m_title = QString::fromUtf8(kind().title);
    m_data = ReportData();
}

bool ReportJob::loadBill(const QSqlDatabase &db, TBillType type, const QString &billCode)
{
    const PrintKindInfo &k = PrintKinds::info(type);
    Q_ASSERT(k.headerStatement && k.lineStatement);
    const QString code = billCode.trimmed();
    auto header = Db::exec(db, QString::fromUtf8(k.headerStatement), {code});
    auto headerTable = ReportTable::fromQuery(header);
    // No header row means no bill with that code, and the lines are then not read.
    if (headerTable->rowCount() == 0)
        return false;
    auto lines = Db::exec(db, QString::fromUtf8(k.lineStatement), {code});
    setBill(type, headerTable, ReportTable::fromQuery(lines));
    // Appended after setBill, because setBill calls begin, which resets the title.
    m_title += QLatin1Char(' ') + code;
    return true;
}

void ReportJob::setBill(TBillType type, std::shared_ptr<const ReportDataSet> header,
                        std::shared_ptr<const ReportDataSet> lines)
{
    begin(type);
    // Counted before `lines` is moved into the data.
    const int lineCount = lines ? lines->rowCount() : 0;
    // The main set is the header's first row.
    m_data.setDataSet(MainSet, std::make_shared<ReportCurrentRow>(std::move(header), 0));
    m_data.setDataSet(DetailSet, std::move(lines));
    // Only kinds with blankRows get padding. With 11 form rows and 4 lines, 7 blank rows are
    // added; 11 or more lines leave the blank set empty.
    if (const int rows = PrintKinds::info(type).blankRows; rows > 0)
        addBlankRows(lineCount, rows);
}

void ReportJob::setRows(TBillType type, std::shared_ptr<const ReportDataSet> rows, int currentRow)
{
    begin(type);
    // A negative current row is read as the first.
    m_data.setDataSet(MainSet, std::make_shared<ReportCurrentRow>(rows, std::max(0, currentRow)));
    m_data.setDataSet(DetailSet, std::move(rows));
}

void ReportJob::setGroups(TBillType type, std::shared_ptr<const ReportDataSet> master,
                          std::shared_ptr<const ReportDataSet> detail)
{
    begin(type);
    m_data.setDataSet(MainSet, std::move(master));
    m_data.setDataSet(DetailSet, std::move(detail));
}

void ReportJob::addBlankRows(int lineCount, int formRows)
{
    // A bill printed as a form of numbered lines: the lines of the bill, then empty ones.
    auto blank = std::make_shared<ReportTable>(QStringList{QStringLiteral("MyName")});
    for (int i = lineCount; i < formRows; ++i)
        blank->addRow({QString()});
    m_data.setDataSet(BlankSet, std::move(blank));
}

QString ReportJob::templateFile() const
{
    const QString own = PrintKinds::templatePath(m_type);
    // Only report kinds fall back, and only when the generic file exists; otherwise the own path
    // comes back even when that file is missing.
    if (kind().source == PrintSource::Report && !QFileInfo::exists(own)) {
        const QString generic = PrintKinds::genericTemplatePath();
        if (QFileInfo::exists(generic))
            return generic;
    }
    return own;
}

bool ReportJob::templateExists() const
{
    // A path that exists but is not a regular file counts as missing.
    return QFileInfo(templateFile()).isFile();
}

QString ReportJob::designFile() const
{
    return PrintKinds::templatePath(m_type);
}

bool ReportJob::prepareDesignFile(QString *error) const
{
    const QString own = designFile();
    const QString source = templateFile();
    // Nothing is copied when the job already uses its own path, even if that file is missing, or
    // when the own file exists.
    if (source == own || QFileInfo::exists(own))
        return true;
    QDir().mkpath(QFileInfo(own).absolutePath());
    if (!QFile::copy(source, own)) {
        if (error)
            *error = QStringLiteral("报表模板“%1”无法建立").arg(own);
        return false;
    }
    // Whatever the source's permissions, the copy is readable by everyone and writable by its
    // owner.
    QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

ReportData ReportJob::reportData() const
{
    ReportData data = m_data;
    // Variables stored in the job's data are replaced, not kept.
    data.clearVariables();
    const ReportDataSet *detail = data.dataSet(DetailSet);
    data.addVariables(
        ReportVariables::standardVariables(appState(), detail ? detail->rowCount() : 0));
    // The generic template prints the name of the report it stands in for.
    data.setVariable(ReportVariables::SoftwareCategory, QStringLiteral("ReportName"),
                     QString::fromUtf8(kind().title));
    return data;
}

bool ReportJob::prepare(PreparedReport *out, QString *error) const
{
    // True only for WorkResult::Done.
    return prepare(out, error, ProgressFn()) == WorkResult::Done;
}

WorkResult ReportJob::prepare(PreparedReport *out, QString *error, const ProgressFn &progress) const
{
    ReportTemplate report;
    if (!TemplateXml::loadFile(templateFile(), &report, error))
        return WorkResult::Failed;
    return ReportEngine::prepare(report, reportData(), out, error, progress);
}

bool ReportJob::writePdf(const QString &fileName, QString *error) const
{
    PreparedReport report;
    if (!prepare(&report, error))
        return false;
    // The PDF carries the job's title, which includes the bill code when the bill was loaded by
    // code.
    return writePdf(report, fileName, m_title, error);
}

bool ReportJob::writePdf(const PreparedReport &report, const QString &fileName,
                         const QString &title, QString *error)
{
    return ReportRenderer::writePdf(report, fileName, error, PdfDpi, title);
}
