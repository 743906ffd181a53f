#pragma once

#include "ui/common/services.h"

#include "core/bills/pickers.h"
#include "core/lists/listcolumn.h"

#include <QDialog>

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// The layout the goods, partner and employee pickers share: a search panel on top (field,
// key, find, choose, add, return), the class tree on the left, the list on the right and the
// hint below. The class tree and the search replace each other's filter. Enter or a double
// click in the list chooses the current record.
class TfrmSelectMaster : public QDialog, public WithServices
{
    Q_OBJECT
public:
    QComboBox *cbbField() const { return m_cbbField; }
    QLineEdit *keyEdit() const { return m_edtKey; }
    QPushButton *btnFind() const { return m_btnFind; }
    QPushButton *btnSelect() const { return m_btnSelect; }
    QPushButton *btnAdd() const { return m_btnAdd; } // nullptr when the picker adds nothing
    QPushButton *btnOut() const { return m_btnOut; }
    QTreeWidget *tvClass() const { return m_tvClass; }
    DataGrid *gdGrid() const { return m_grid; }

    // Loads the class tree (which selects its root and so loads the list) and the saved
    // column layout. Runs once, when the window is first shown.
    void FormShow();

    void btnFindClick();
    void btnSelectClick();
    void btnAddClick();
    void btnOutClick();

protected:
    struct Setup
    {
        QString name; // window name: the key of the saved column layout
        QString title;
        QString keyEditName; // edtSpKey or edtCustom
        QString hint;
        QString selectCaption;
        QString addName; // empty: no add button
        QString addCaption;
        QString outCaption;
        QString noRecord;     // the refusal of choosing from an empty list
        QString rightsModule; // the list window whose add right the add button follows
    };

    TfrmSelectMaster(Services &services, Pickers::PickList list, const Setup &setup, const QList<ListColumn> &columns,
                     QWidget *parent);

    // Stores the result of the current record (there is one); false keeps the window open,
    // after saying why.
    virtual bool chooseCurrent() = 0;
    virtual void clearResult() = 0;
    // Opens the add dialog of the picker's records.
    virtual void addRecord() {}
    // After the list has been loaded again (also when that failed).
    virtual void afterReload() {}
    // After FormShow has restored the layout.
    virtual void afterLayout() {}

    // The column under the list, where the goods picker puts its matrix.
    QVBoxLayout *listLayout() const { return m_listLayout; }
    Pickers::PickList pickList() const { return m_list; }
    bool reloading() const { return m_reloading; }

    void reload(const Condition &condition);
    // Back to the root node and its list.
    void reloadRoot();

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    // Saves the column layout on every way of closing.
    void done(int r) override;

private:
    void classChosen(QTreeWidgetItem *item);

    Pickers::PickList m_list;
    Setup m_setup;
    bool m_shown = false;
    bool m_reloading = false;
    QComboBox *m_cbbField;
    QLineEdit *m_edtKey;
    QPushButton *m_btnFind, *m_btnSelect, *m_btnAdd = nullptr, *m_btnOut;
    QTreeWidget *m_tvClass;
    DataGrid *m_grid;
    QVBoxLayout *m_listLayout;
    QLabel *m_hint;
};

// "商品选择" for report filters: one style, retired ones included. The result is its style
// number (SpCode), or empty when the window was closed without a choice.
class TfrmSelectSp : public TfrmSelectMaster
{
    Q_OBJECT
public:
    // `priceSide` chooses the reference price shown, as in the goods picker of the bills.
    explicit TfrmSelectSp(Services &services, QWidget *parent = nullptr, PriceSide priceSide = PriceSide::None);

    static QString pick(Services &services, QWidget *parent, PriceSide priceSide = PriceSide::None);

    QString GetSpCode() const { return m_spCode; }
    PriceSide priceSide() const { return m_priceSide; }

protected:
    bool chooseCurrent() override;
    void clearResult() override;
    void afterLayout() override;

private:
    PriceSide m_priceSide;
    QString m_spCode;
};

namespace GoodsPickerColumns {

// The goods list of the goods pickers; `withState` adds the state column.
QList<ListColumn> columns(bool withState);
// Shows the reference price of `side` and hides the others.
void showPrices(DataGrid *grid, PriceSide side);

} // namespace GoodsPickerColumns
