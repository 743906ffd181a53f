#pragma once

#include "ui/common/services.h"

#include "core/io/spreadsheet.h"
#include "core/masterdata/masterimport.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QTableView;
class QTableWidget;
class QPushButton;
class SheetModel;

// The spreadsheet import of one kind of master record: open a file, pick a sheet, see its
// rows, map each field to a column (or fix it for all rows) and import. Rows the import
// refuses are listed with their row, column and reason, and can be saved as a spreadsheet.
// One window for the three kinds; each kind's fields, texts and messages are its row in
// MasterImport::spec. Opened modally by the list window's "导入" button.
class TfrmExcelImport : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmExcelImport(Services &services, MasterImport::Kind kind, QWidget *parent = nullptr);
    ~TfrmExcelImport() override;

    // Reads a workbook as the open-file button does after its dialog (tests call it).
    bool openFile(const QString &fileName);
    // Whether the last import wrote records (the list window reloads then).
    bool imported() const { return m_imported; }

    // Shows the dialog modally and tells whether records came in. Tests set `driver`, which
    // then works the dialog instead of the operator (the dialog is shown, not run modally).
    static bool run(TfrmExcelImport &dialog);
    static std::function<void(TfrmExcelImport &)> &driver();

    void btnExcelClick();
    void cbbSheetChange();
    void btnMoudleClick();
    void btnDownloadClick();
    void btnHelpClick();
    void btnYesClick();
    void btnExportRefusedClick();

private:
    QComboBox *box(const QString &name) const;
    void showSheet(int index);
    MasterImport::Mapping mapping() const;
    void showRefusals(const QList<MasterImport::Refusal> &refusals);
    QString templatePath() const;

    MasterImport::Kind m_kind;
    const MasterImport::Spec &m_spec;
    std::optional<Spreadsheet> m_book;
    int m_sheet = -1;
    bool m_imported = false;
    QList<MasterImport::Refusal> m_refusals;

    QLabel *m_fileLabel = nullptr;
    QComboBox *m_cbbSheet = nullptr;
    QTableView *m_grid = nullptr;
    SheetModel *m_model = nullptr;
    QHash<QString, QComboBox *> m_boxes;
    QTableWidget *m_refused = nullptr;
    QPushButton *m_exportRefused = nullptr;
};

// The three dialogs by the names their list windows know them by.
class TfrmExcelToSp : public TfrmExcelImport
{
    Q_OBJECT
public:
    explicit TfrmExcelToSp(Services &services, QWidget *parent = nullptr)
        : TfrmExcelImport(services, MasterImport::Kind::Goods, parent)
    {
    }
};

class TfrmExcelToCustom : public TfrmExcelImport
{
    Q_OBJECT
public:
    explicit TfrmExcelToCustom(Services &services, QWidget *parent = nullptr)
        : TfrmExcelImport(services, MasterImport::Kind::Partners, parent)
    {
    }
};

class TfrmExceltoEmp : public TfrmExcelImport
{
    Q_OBJECT
public:
    explicit TfrmExceltoEmp(Services &services, QWidget *parent = nullptr)
        : TfrmExcelImport(services, MasterImport::Kind::Employees, parent)
    {
    }
};
