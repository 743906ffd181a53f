/*
 * Export and column sizing for the data grids. ToExcel() runs the steps the operator sees: the
 * refusals, the save dialog, the existence check and the result messages. It hands the write to
 * GridToExcel(), which streams the model's rows into XlsxExport under a ProgressWindow.
 * FitGridColumns() measures the titles and every row of the model and sets pixel widths from the
 * result.
 */
#include "gridexport.h"

#include "core/data/database.h"
#include "core/util/applog.h"
#include "core/io/xlsxexport.h"
#include "ui/common/datagrid.h"
#include "ui/common/progresswindow.h"
#include "ui/common/prompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFontMetrics>
#include <QUrl>

WorkResult GridToExcel(DataGrid *grid, const QString &fileName, QString *error)
{
    const PagedListModel *model = grid->model();
    QString failure;
    WorkResult result = WorkResult::Failed;
    // Created before the write, so the wait cursor stays on until the function returns; the window
    // itself appears only if the work runs past the show delay.
    ProgressWindow progress(QStringLiteral("正在导出…"), grid->window());
    try {
        result = XlsxExport::write(
            fileName, grid->window()->windowTitle(), model->columns(),
            [model](const XlsxExport::RowSink &sink) { model->forEachRowWhile(sink); }, &failure,
            progress.callback(), model->rowCount());
    } catch (const DbError &e) {
        failure = e.text();
        result = WorkResult::Failed;
    }
    // The failure text is handed out only on failure; on a cancel, `*error` is left as it was.
    if (result == WorkResult::Failed && error)
        *error = failure;
    return result;
}

void ToExcel(DataGrid *grid, const QString &sheetName)
{
    Q_UNUSED(sheetName);
    if (!grid || !grid->model()->isOpen() || grid->isEmpty()) {
        ShowWarning(QStringLiteral("没有数据可导出。"));
        return;
    }
    const QString typed =
        prompter().saveFileName(QStringLiteral("Mirelo软件数据导出程序"), QString(),
                                QStringLiteral("Excel文件类型 (*.xlsx)"));
    // A cancelled dialog returns an empty name, and a blank name is treated the same way, with no
    // message.
    if (typed.trimmed().isEmpty())
        return;
    // The refusal looks at the file that would be written, not at the name typed.
    const QString name = XlsxExport::fileNameFor(typed);
    if (QFile::exists(name)) {
        ShowWarning(QStringLiteral("文件已经存在，请输入其它的文件名。"));
        return;
    }
    switch (GridToExcel(grid, name)) {
    case WorkResult::Done:
        break;
    case WorkResult::Cancelled:
        ShowInfo(QStringLiteral("已取消导出。"));
        return;
    case WorkResult::Failed:
        ShowError(QStringLiteral("导出文件失败，请您重新试一下次。"));
        return;
    }
    if (AskYesNo(QStringLiteral("文件已经成功导出，是否现在打开该文件？")))
        QDesktopServices::openUrl(QUrl::fromLocalFile(name));
}

void FitGridColumns(DataGrid *grid)
{
    PagedListModel *model = grid->model();
    const QList<ListColumn> &columns = model->columns();
    // Lengths as a spreadsheet program counts them: a Chinese character is two.
    auto units = [](const QString &s) {
        int n = 0;
        for (QChar c : s)
            n += c.unicode() < 0x80 ? 1 : 2;
        return n;
    };
    QList<int> longest;
    for (const ListColumn &c : columns)
        longest << units(c.title);
    try {
        model->forEachRow([&](const QVariantList &values) {
            for (int i = 0; i < columns.size(); ++i)
                longest[i] = std::max(longest[i], units(displayText(columns[i].kind, values.value(i))));
        });
    } catch (const DbError &e) {
        // Widths are a convenience: the columns keep the widths they had.
        qCWarning(lcApp).noquote() << "measuring the columns failed:" << e.text();
        // Returning before any setColumnWidth call leaves no column half resized.
        return;
    }
    const int unit = grid->view()->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < columns.size(); ++i)
        grid->view()->setColumnWidth(i, (longest[i] + 2) * unit);
}
