// Legacy .xls files read by freexl in a helper process: the workbook comes back as a data
// stream on the helper's standard output.
#include "spreadsheetreaders.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <QProcess>

namespace SpreadsheetReaders {

namespace {

// Leads every result stream; output that does not start with it is treated as a damaged file.
constexpr quint32 Magic = 0x4d584c53; // "MXLS"
// Ten seconds for the helper to start, separate from the two minutes it gets to read the workbook.
constexpr int StartMs = 10000;
constexpr int ReadMs = 120000; // a workbook of a few hundred thousand cells takes seconds

// A function-local static: setXlsReaderProgram fills it, and while it is empty xlsReaderProgram
// searches the installed places.
QString &programOverride()
{
    static QString path;
    return path;
}

bool failed(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// The override wins. Otherwise the first executable among the two places next to the application,
// then the build-time path, is returned as a canonical path. An empty result means none was found.
QString xlsReaderProgram()
{
    if (!programOverride().isEmpty())
        return programOverride();
    const QString dir = QCoreApplication::applicationDirPath();
    QStringList candidates{dir + QStringLiteral("/../lib/mirelo/mirelo-xlsread"), dir + QStringLiteral("/mirelo-xlsread")};
#ifdef MIRELO_XLSREAD_BUILT
    candidates << QStringLiteral(MIRELO_XLSREAD_BUILT);
#endif
    for (const QString &c : std::as_const(candidates)) {
        if (QFileInfo(c).isExecutable())
            return QFileInfo(c).canonicalFilePath();
    }
    return {};
}

void setXlsReaderProgram(const QString &path)
{
    programOverride() = path;
}

// The helper's side writes the magic, the success flag, the error text and the sheet count, then
// each sheet's name and rows. readFreexlApart reads them in this exact order and stream version.
// The exit code is 0 only when the stream wrote without error.
int writeFreexlResult(const QString &fileName, QIODevice &out)
{
    QList<RawSheet> sheets;
    QString error;
    const bool ok = readFreexl(fileName, &sheets, &error);
    QDataStream s(&out);
    s.setVersion(QDataStream::Qt_6_0);
    // On failure readFreexl leaves the list empty, so the count written is 0.
    s << Magic << ok << error << qint32(sheets.size());
    for (const RawSheet &sheet : std::as_const(sheets))
        s << sheet.name << sheet.rows;
    return s.status() == QDataStream::Ok ? 0 : 1;
}

bool readFreexlApart(const QString &fileName, QList<RawSheet> *sheets, QString *error)
{
    const QString program = xlsReaderProgram();
    if (program.isEmpty())
        return failed(error, QStringLiteral("找不到读取 .xls 文件的程序 mirelo-xlsread，请重新安装本软件：%1").arg(fileName));
    QProcess helper;
    helper.setProgram(program);
    helper.setArguments({fileName}); // an argument, never a shell's word
    // Standard input is the null device, so the helper never waits for input.
    helper.setStandardInputFile(QProcess::nullDevice());
    helper.start();
    if (!helper.waitForStarted(StartMs))
        return failed(error, QStringLiteral("无法启动读取 .xls 文件的程序 mirelo-xlsread，请重新安装本软件：%1").arg(fileName));
    // On timeout the helper is killed and waited for before the error is returned.
    if (!helper.waitForFinished(ReadMs)) {
        helper.kill();
        helper.waitForFinished();
        return failed(error, QStringLiteral("读取 .xls 文件超时：%1").arg(fileName));
    }
    if (helper.exitStatus() != QProcess::NormalExit)
        return failed(error, QStringLiteral("文件已损坏，无法读取：%1").arg(fileName));
    // Checked before the output is parsed. The limit is shown in MB: the shift by 20 divides bytes
    // by 1048576, so 536870912 bytes show as 512.
    if (helper.exitCode() == XlsReaderOutOfMemory)
        return failed(error, QStringLiteral("读取这个 .xls 文件要的内存超过 %1 MB，文件可能已损坏，请用电子表格程序打开后另存为 .xlsx 再导入：%2")
                                 .arg(XlsReaderMemoryBytes >> 20)
                                 .arg(fileName));
    const QByteArray data = helper.readAllStandardOutput();
    QDataStream s(data);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    bool ok = false;
    QString readError;
    qint32 count = 0;
    s >> magic >> ok >> readError >> count;
    // A bad header, a negative count or any nonzero exit code other than the out-of-memory one
    // counts as a damaged file.
    if (s.status() != QDataStream::Ok || magic != Magic || count < 0 || helper.exitCode() != 0)
        return failed(error, QStringLiteral("文件已损坏，无法读取：%1").arg(fileName));
    // The helper's own message, already worded for the operator, is passed on unchanged.
    if (!ok)
        return failed(error, readError);
    QList<RawSheet> out;
    // A stream cut short only sets the status, which is checked once the loop ends.
    for (qint32 i = 0; i < count; ++i) {
        RawSheet sheet;
        s >> sheet.name >> sheet.rows;
        out << sheet;
    }
    if (s.status() != QDataStream::Ok)
        return failed(error, QStringLiteral("文件已损坏，无法读取：%1").arg(fileName));
    *sheets = std::move(out);
    return true;
}

} // namespace SpreadsheetReaders
