#pragma once

#include "ui/common/services.h"

#include "core/masterdata/goods.h"
#include "ui/forms/base/tfrmbaseinput.h"

#include <functional>

class PickCombo;
class QComboBox;
class QLineEdit;
class QTableWidget;

// The goods dialog: one style with its colour/size variants (at most 49), their goods codes,
// barcodes and stock limits.
class TfrmEditSp : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    // Grid columns.
    enum Column { ColNo, ColColor, ColSize, ColMyCode, ColSn, ColHi, ColLow, ColColorCode, ColSizeCode };

    explicit TfrmEditSp(Services &services, QWidget *parent = nullptr);

    void EditRecord(const QString &code) override;
    void ViewRecord(const QString &code) override;

    // Puts a colour or size (code and name) into a grid row and rebuilds its codes.
    void pickColor(int row, const QString &code, const QString &name);
    void pickSize(int row, const QString &code, const QString &name);
    // Fills every combination of the colours and sizes into the free rows, each like a row
    // picked by hand. Returns false (with a message) when they do not fit.
    bool fillCombinations(const QList<QPair<QString, QString>> &colors,
                          const QList<QPair<QString, QString>> &sizes);
    void MakeSn(int row);
    // Builds the barcode of every row again after the style number or the goods barcode was
    // edited (a rule chosen later applies to rows picked after it).
    void rebuildBarcodes();

    QTableWidget *strGrid() const { return m_grid; }
    QLineEdit *edtName() const { return m_edtName; }
    QLineEdit *edtClass() const { return m_edtClass; }
    QLineEdit *edtSN() const { return m_edtSN; }
    QComboBox *cbbState() const { return m_cbbState; }
    QComboBox *cbbSnKj() const { return m_cbbSnKj; }
    QLineEdit *priceEdit(int i) const; // 0 purchase, 1 wholesale, 2 retail

protected:
    bool CheckInput() override;
    // The colours (or sizes) the operator ticks for the quick fill; empty when none or closed.
    QList<QPair<QString, QString>> pickCombination(bool colours);
    bool SaveNew() override;
    bool SaveChange() override;
    bool LoadRecord(const QString &code) override;
    void clearForNew() override;

private:
    void buildGrid();
    void cellChosen(int row, int column);
    void showPicker(int row, int column);
    void openQuickFill();
    Goods::Style styleFromInputs() const;
    QList<Goods::Variant> variantsFromGrid(QList<int> *rows = nullptr) const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);

    QLineEdit *m_edtName, *m_edtClass, *m_edtSN, *m_edtRemark;
    QLineEdit *m_prices[3];
    QComboBox *m_cbbState, *m_cbbSnKj;
    PickCombo *m_cbbDW, *m_cbbJZ, *m_cbbPinPai, *m_cbbKg;
    QTableWidget *m_grid;
    QComboBox *m_picker;
    QList<int> m_storedSh; // per grid row: the stored variant it was loaded from, or -1
};
