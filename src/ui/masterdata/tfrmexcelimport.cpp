/*
 * Loads a spreadsheet workbook, shows one sheet's rows in a read-only grid through SheetModel, and
 * lets the operator map each import field to a sheet column before handing the sheet and the
 * mapping to MasterImport::run. Data moves from openFile to showSheet, which resets the model,
 * fills the column boxes with guesses and lists any read problem; then btnYesClick builds the
 * mapping, checks it with mappingProblem, imports under a progress window, and either lists the
 * refusals or accepts. The dialog holds the workbook in m_book while SheetModel keeps only a
 * pointer into it, so the model is cleared before the workbook is replaced or destroyed. m_spec,
 * chosen by kind, supplies the fields, captions, messages and template name, and run() either runs
 * the dialog modally or hands the shown dialog to a test driver.
 */
#include "tfrmexcelimport.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/io/xlsxexport.h"
#include "ui/common/formhelpers.h"
#include "ui/common/progresswindow.h"
#include "ui/common/prompter.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

// The rows of the chosen sheet, read-only, with the sheet's own row numbers at the side.
class SheetModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Resetting around the pointer change makes attached views drop their cached rows and reread
    // the counts; passing nullptr empties the view.
    void setSheet(const SheetTable *sheet)
    {
        beginResetModel();
        m_sheet = sheet;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The table is flat, so a valid parent (a child index) has no rows, and no sheet gives
        // none either.
        return parent.isValid() || !m_sheet ? 0 : int(m_sheet->rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() || !m_sheet)
            return 0;
        // Example: a 5-entry header with row 3 holding 7 cells gives 7 columns, but a 9-cell row
        // after the 200th row adds nothing.
        int columns = int(m_sheet->header.size());
        // A sheet's first rows decide the width: rows wider than the header still show.
        for (int r = 0; r < qMin(200, int(m_sheet->rows.size())); ++r)
            columns = qMax(columns, int(m_sheet->rows.at(r).size()));
        return columns;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Display and tooltip roles both return the cell, so the full text can be read by hovering
        // once showSheet caps the column width at 220.
        if (!m_sheet || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        return m_sheet->cell(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (!m_sheet || role != Qt::DisplayRole)
            return {};
        // Rows are labelled with the sheet's own row numbers from rowNumbers, not with model
        // positions.
        if (o == Qt::Vertical)
            return m_sheet->rowNumbers.value(section);
        // Columns beyond the header get a one-based generated label: section 5 of a 5-entry header
        // shows 列6.
        return section < m_sheet->header.size() ? m_sheet->header.at(section)
                                                : QStringLiteral("列%1").arg(section + 1);
    }

private:
    // Not owned: it points into the dialog's m_book, and the dialog clears it before that workbook
    // goes away.
    const SheetTable *m_sheet = nullptr;
};

namespace {

// Turns the spec's UTF-8 C strings into QString; every MasterImport::Spec text passes through it.
QString q(const char *s)
{
    return QString::fromUtf8(s);
}

// Shown when an import returns Status::Busy.
const QString Busy = QStringLiteral("系统正在忙。。。请稍后再试。");

QPushButton *addButton(QWidget *parent, QLayout *layout, const char *name, const QString &text)
{
    // Auto-default is off so that no button becomes the dialog's default and pressing Enter
    // elsewhere presses nothing.
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

} // namespace

// Builds the window from top to bottom: file row with sheet choice, sheet grid, field group,
// hidden refusal list and button row.
TfrmExcelImport::TfrmExcelImport(Services &services, MasterImport::Kind kind, QWidget *parent)
    : QDialog(parent), WithServices(services), m_kind(kind), m_spec(MasterImport::spec(kind))
{
    setObjectName(q(m_spec.dialogClass).mid(1)); // frmExcelToSp and so on
    setWindowTitle(q(m_spec.caption));
    auto *layout = new QVBoxLayout(this);

    auto *fileRow = new QHBoxLayout;
    QPushButton *open =
        addButton(this, fileRow, "btnExcel", QStringLiteral("打开要导入的EXCEL文件"));
    m_fileLabel = new QLabel(this);
    m_fileLabel->setObjectName(QStringLiteral("lblFile"));
    fileRow->addWidget(m_fileLabel, 1);
    fileRow->addWidget(new QLabel(QStringLiteral("工作表"), this));
    m_cbbSheet = new QComboBox(this);
    m_cbbSheet->setObjectName(QStringLiteral("cbbSheet"));
    m_cbbSheet->setMinimumWidth(140);
    fileRow->addWidget(m_cbbSheet);
    layout->addLayout(fileRow);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    // The model is parented to the grid and so is deleted with the widgets, after the destructor
    // has detached it.
    m_model = new SheetModel(m_grid);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setMinimumHeight(160);
    layout->addWidget(m_grid, 2);

    auto *group = new QGroupBox(q(m_spec.groupTitle), this);
    group->setObjectName(QStringLiteral("gbFields"));
    auto *grid = new QGridLayout(group);
    int place = 0;
    // Lays label and box pairs out four to a row: the sixth box (place 5) goes to row 1, label in
    // grid column 2 and box in column 3. Each box is registered in m_boxes under its object name,
    // which is how box() and mapping() find it again.
    auto addBox = [&](const QString &name, const QString &label) {
        auto *b = new QComboBox(group);
        b->setObjectName(name);
        b->setEditable(false);
        b->setMinimumWidth(120);
        auto *l = new QLabel(label, group);
        l->setBuddy(b);
        grid->addWidget(l, place / 4, (place % 4) * 2);
        grid->addWidget(b, place / 4, (place % 4) * 2 + 1);
        ++place;
        m_boxes.insert(name, b);
        return b;
    };
    for (const MasterImport::Field &f : m_spec.fields)
        addBox(q(f.box), q(f.label));
    // Only kinds whose spec has a sex column get this box; its fixed texts are passed to the
    // import as one value for all rows.
    if (m_spec.sexColumn) {
        QComboBox *sex = addBox(QStringLiteral("cbbSex"), QStringLiteral("姓别"));
        sex->addItems(m_spec.sexes);
    }
    QComboBox *cls = addBox(QStringLiteral("cbbClass"), QStringLiteral("所属类别"));
    // The empty first entry carries data 0, so choosing no class gives classId 0; each class shows
    // as "id)name" and keeps its id as data.
    cls->addItem(QString(), 0);
    // A database failure while listing classes is reported, but the dialog still opens with only
    // the empty class entry.
    try {
        for (const auto &c : MasterImport::classes(session().db(), kind))
            cls->addItem(QStringLiteral("%1)%2").arg(c.first).arg(c.second), c.first);
    } catch (const DbError &e) {
        ShowError(e.text());
    }
    // Goods use a different box name for the state; mapping() must pick the same name when it
    // reads the value.
    QComboBox *state =
        addBox(kind == MasterImport::Kind::Goods ? QStringLiteral("cbbSpState")
                                                 : QStringLiteral("cbbState"),
               QStringLiteral("使用状态"));
    state->addItems(m_spec.states);
    layout->addWidget(group);

    // The four columns are row, column, content and reason; the table stays hidden until
    // showRefusals has entries.
    m_refused = new QTableWidget(0, 4, this);
    m_refused->setObjectName(QStringLiteral("lvRefused"));
    m_refused->setHorizontalHeaderLabels(
        {QStringLiteral("行号"), QStringLiteral("列"), QStringLiteral("内容"), QStringLiteral("原因")});
    m_refused->horizontalHeader()->setStretchLastSection(true);
    m_refused->verticalHeader()->hide();
    m_refused->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_refused->setMinimumHeight(110);
    m_refused->hide();
    layout->addWidget(m_refused, 1);

    auto *buttons = new QHBoxLayout;
    QPushButton *tmpl = addButton(this, buttons, "btnMoudle", QStringLiteral("打开导入模板"));
    QPushButton *download = addButton(this, buttons, "btnDownload", QStringLiteral("下载模板"));
    QPushButton *help = addButton(this, buttons, "btnHelp", QStringLiteral("导入帮助"));
    m_exportRefused =
        addButton(this, buttons, "btnExportRefused", QStringLiteral("导出不能导入的行"));
    m_exportRefused->hide();
    buttons->addStretch(1);
    QPushButton *yes = addButton(this, buttons, "btnYes", QStringLiteral("开始导入"));
    QPushButton *close = addButton(this, buttons, "btnClose", QStringLiteral("退出"));
    layout->addLayout(buttons);

    connect(open, &QPushButton::clicked, this, &TfrmExcelImport::btnExcelClick);
    // activated fires only on the operator's choice, not on setCurrentIndex, so openFile calls
    // showSheet itself.
    connect(m_cbbSheet, &QComboBox::activated, this, &TfrmExcelImport::cbbSheetChange);
    connect(tmpl, &QPushButton::clicked, this, &TfrmExcelImport::btnMoudleClick);
    connect(download, &QPushButton::clicked, this, &TfrmExcelImport::btnDownloadClick);
    connect(help, &QPushButton::clicked, this, &TfrmExcelImport::btnHelpClick);
    connect(yes, &QPushButton::clicked, this, &TfrmExcelImport::btnYesClick);
    connect(m_exportRefused, &QPushButton::clicked, this,
            &TfrmExcelImport::btnExportRefusedClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Enter presses a focused button and moves on from a list box; none is pressed from elsewhere.
    FormHelpers::setupWindow(this);
    resize(900, 640);
}

TfrmExcelImport::~TfrmExcelImport()
{
    // The grid's model points into the workbook, which goes before the widgets do.
    m_model->setSheet(nullptr);
}

// A function-local static shared by every import dialog; it is empty unless a test sets it, and
// then run() goes modal.
std::function<void(TfrmExcelImport &)> &TfrmExcelImport::driver()
{
    static std::function<void(TfrmExcelImport &)> d;
    return d;
}

// With a driver the dialog is shown without a modal loop and the driver runs to completion before
// imported() is read; in both cases the result is the import flag.
bool TfrmExcelImport::run(TfrmExcelImport &dialog)
{
    if (driver()) {
        dialog.show();
        driver()(dialog);
    } else {
        dialog.exec();
    }
    return dialog.imported();
}

QComboBox *TfrmExcelImport::box(const QString &name) const
{
    // Returns null for a name not created in the constructor.
    return m_boxes.value(name);
}

void TfrmExcelImport::btnExcelClick()
{
    // Suffixes such as xls and xlsx give the filter "*.xls *.xlsx"; an empty or blank file name
    // means the open dialog was cancelled.
    QStringList patterns;
    for (const QString &suffix : Spreadsheet::fileSuffixes())
        patterns << QStringLiteral("*.") + suffix;
    const QString file = prompter().openFileName(
        QStringLiteral("打开要导入的EXCEL文件"), QString(),
        QStringLiteral("EXCEL文件 (%1)").arg(patterns.join(QLatin1Char(' '))));
    if (!file.trimmed().isEmpty())
        openFile(file.trimmed());
}

bool TfrmExcelImport::openFile(const QString &fileName)
{
    QString error;
    std::optional<Spreadsheet> book = Spreadsheet::read(fileName, &error);
    // On a read failure the current workbook, sheet list and grid stay as they were.
    if (!book) {
        ShowError(QStringLiteral("错误，是否安装excel2003:") + error, QStringLiteral("错误提示"));
        return false;
    }
    // The model must let go first: assigning m_book destroys the old workbook it points into.
    m_model->setSheet(nullptr);
    m_book = std::move(book);
    m_fileLabel->setText(QFileInfo(fileName).fileName());
    m_cbbSheet->clear();
    m_cbbSheet->addItems(m_book->sheetNames());
    m_cbbSheet->setCurrentIndex(0);
    // Opening always starts on the first sheet.
    showSheet(0);
    return true;
}

void TfrmExcelImport::cbbSheetChange()
{
    if (m_book)
        showSheet(m_cbbSheet->currentIndex());
}

void TfrmExcelImport::showSheet(int index)
{
    // An index outside the workbook is ignored and m_sheet keeps its value.
    if (!m_book || index < 0 || index >= m_book->sheetCount())
        return;
    m_sheet = index;
    const SheetTable &sheet = m_book->sheet(index);
    m_model->setSheet(&sheet);
    m_grid->resizeColumnsToContents();
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, qBound(60, m_grid->columnWidth(c), 220));
    // Column boxes offer this sheet's columns; fields named like a column take it.
    const MasterImport::Mapping guess = MasterImport::guessMapping(m_kind, sheet.header);
    for (const MasterImport::Field &f : m_spec.fields) {
        QComboBox *b = box(q(f.box));
        b->clear();
        // Each field box gets an empty entry with data -1, then one entry per header column with
        // the column index as data; a field with no guess (-1) lands on the empty entry.
        b->addItem(QString(), -1);
        for (int c = 0; c < sheet.header.size(); ++c)
            b->addItem(sheet.header.at(c), c);
        b->setCurrentIndex(b->findData(guess.columns.value(q(f.box), -1)));
    }
    // A sheet not read completely says so at once; the import refuses it.
    if (!sheet.problem.isEmpty())
        showRefusals({{sheet.problemRow, sheet.problemColumn, QString(), sheet.problem}});
    else
        showRefusals({});
}

// A field counts only if its box is past the empty first entry and holds a column of 0 or more;
// unmapped fields are simply absent from columns.
MasterImport::Mapping TfrmExcelImport::mapping() const
{
    MasterImport::Mapping m;
    for (const MasterImport::Field &f : m_spec.fields) {
        const int column = box(q(f.box))->currentData().toInt();
        // The index check matters because a box with no selection (index -1) yields an invalid
        // value whose toInt() is 0, which would otherwise map column 0.
        if (column >= 0 && box(q(f.box))->currentIndex() > 0)
            m.columns.insert(q(f.box), column);
    }
    m.classId = box(QStringLiteral("cbbClass"))->currentData().toInt();
    const QString stateBox = m_kind == MasterImport::Kind::Goods ? QStringLiteral("cbbSpState")
                                                                 : QStringLiteral("cbbState");
    m.state = box(stateBox)->currentText();
    if (m_spec.sexColumn)
        m.sex = box(QStringLiteral("cbbSex"))->currentText();
    return m;
}

void TfrmExcelImport::btnYesClick()
{
    // The mapping is checked before the workbook, so a mapping problem is reported even with no
    // file open; problem.first names the box to open for the operator.
    const MasterImport::Mapping m = mapping();
    const auto problem = MasterImport::mappingProblem(m_kind, m);
    if (!problem.second.isEmpty()) {
        ShowWarning(problem.second);
        if (QComboBox *b = box(problem.first))
            b->showPopup();
        return;
    }
    // Without a workbook or a chosen sheet nothing happens and no message is shown.
    if (!m_book || m_sheet < 0)
        return;
    const QSqlDatabase db = session().db();
    MasterImport::Outcome outcome;
    try {
        // The progress window lives only inside the try block, so it is gone before any error or
        // result message appears.
        ProgressWindow progress(QStringLiteral("正在导入…"), this);
        outcome = MasterImport::run(db, m_kind, m_book->sheet(m_sheet), m,
                                    appState().CurUserName, progress.callback());
    } catch (const DbError &e) {
        ShowError(m_spec.failurePrefix + e.text(), QStringLiteral("错误提示"));
        return;
    }
    using Status = MasterImport::Outcome::Status;
    switch (outcome.status) {
    case Status::Busy:
        ShowWarning(Busy);
        return;
    case Status::Cancelled:
        ShowTip(QStringLiteral("导入已取消，没有导入任何记录。"));
        return;
    case Status::Refused: {
        // Refusals are listed below the grid before the message, so the message can point to the
        // list.
        showRefusals(outcome.refusals);
        // An empty code or name has the system's own message; anything else is summed up.
        const MasterImport::Refusal &first = outcome.refusals.first();
        // Example: a single refusal at row 12 in column 尺码 gives "第12行“尺码”列不能导入：" plus its reason;
        // a refusal with row 0 or less leaves the row out, and three refusals give a count of 3.
        const QString text =
            first.reason == m_spec.emptyCode || first.reason == m_spec.emptyName
                ? first.reason
            : outcome.refusals.size() == 1
                ? (first.row > 0 ? QStringLiteral("第%1行“%2”列不能导入：%3\n没有导入任何记录。")
                                       .arg(first.row)
                                       .arg(first.column, first.reason)
                                 : QStringLiteral("不能导入：%1\n没有导入任何记录。").arg(first.reason))
                : QStringLiteral("有%1处不能导入（见下面的列表），没有导入任何记录。")
                      .arg(outcome.refusals.size());
        ShowWarning(text);
        return;
    }
    case Status::Imported: {
        // Set before accept so that run() reports the import and the list window reloads.
        m_imported = true;
        QString text = m_spec.success;
        auto named = [](const QStringList &names) {
            // Up to ten names are joined by 、; with twelve new colours only the first ten are
            // shown followed by 等.
            return names.size() <= 10 ? names.join(QStringLiteral("、"))
                                      : names.mid(0, 10).join(QStringLiteral("、")) + QStringLiteral("等");
        };
        if (!outcome.addedColours.isEmpty())
            text += QStringLiteral("\n颜色资料中新增了%1个颜色：%2。")
                        .arg(outcome.addedColours.size())
                        .arg(named(outcome.addedColours));
        if (!outcome.addedSizes.isEmpty())
            text += QStringLiteral("\n尺码资料中新增了%1个尺码：%2。")
                        .arg(outcome.addedSizes.size())
                        .arg(named(outcome.addedSizes));
        ShowTip(text);
        accept();
        return;
    }
    }
}

void TfrmExcelImport::showRefusals(const QList<MasterImport::Refusal> &refusals)
{
    // The copy is what the export button writes, so it may be a sheet's read problem rather than
    // an import's refusals.
    m_refusals = refusals;
    // Setting the row count drops rows left from an earlier list; a row of 0 or less shows as a
    // blank cell.
    m_refused->setRowCount(int(refusals.size()));
    for (int r = 0; r < refusals.size(); ++r) {
        const MasterImport::Refusal &x = refusals.at(r);
        const QStringList cells{x.row > 0 ? QString::number(x.row) : QString(), x.column, x.value,
                                x.reason};
        for (int c = 0; c < cells.size(); ++c)
            m_refused->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    m_refused->resizeColumnsToContents();
    // An empty list hides both the table and the export button.
    m_refused->setVisible(!refusals.isEmpty());
    m_exportRefused->setVisible(!refusals.isEmpty());
}

void TfrmExcelImport::btnExportRefusedClick()
{
    if (m_refusals.isEmpty())
        return;
    // Only the list last shown is written; a blank file name means the save dialog was cancelled.
    const QString file = prompter().saveFileName(QStringLiteral("导出不能导入的行"),
                                                 QStringLiteral("不能导入的行.xlsx"),
                                                 QStringLiteral("EXCEL文件 (*.xlsx)"));
    if (file.trimmed().isEmpty())
        return;
    QString error;
    if (!MasterImport::writeRefusals(m_refusals, file.trimmed(), &error))
        ShowError(error);
    else
        ShowTip(QStringLiteral("导出完成。"));
}

QString TfrmExcelImport::templatePath() const
{
    // AppPath is joined without adding a separator, so AppPath "/app/" and template "goods.xlsx"
    // give "/app/Excel/goods.xlsx".
    return appState().AppPath + QStringLiteral("Excel/") + m_spec.templateName;
}

void TfrmExcelImport::btnMoudleClick()
{
    // A missing Excel folder is created before the template is written into it.
    const QString path = templatePath();
    // A template removed from the folder is written again from the fields it describes.
    if (!QFile::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        if (!MasterImport::writeTemplate(m_kind, path, &error)) {
            ShowError(error);
            return;
        }
    }
    // If no program opens the file, the warning gives its path and points to saving a copy
    // instead.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowWarning(QStringLiteral("没有能打开电子表格的程序，请用“下载模板”保存后再打开：") + path);
}

void TfrmExcelImport::btnDownloadClick()
{
    const QString file = prompter().saveFileName(
        QStringLiteral("下载模板"), m_spec.templateName, QStringLiteral("EXCEL文件 (*.xlsx)"));
    if (file.trimmed().isEmpty())
        return;
    QString error;
    // The file is written under the name fileNameFor derives from the chosen name, and that same
    // name is reported.
    if (!MasterImport::writeTemplate(m_kind, XlsxExport::fileNameFor(file.trimmed()), &error))
        ShowError(error);
    else
        ShowTip(QStringLiteral("模板已保存：") + XlsxExport::fileNameFor(file.trimmed()));
}

void TfrmExcelImport::btnHelpClick()
{
    // The help text is the kind's own, from its spec.
    ShowInfo(m_spec.help, QStringLiteral("友情提示"));
}
