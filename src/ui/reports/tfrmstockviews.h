#pragma once

#include "ui/common/services.h"

#include "core/reports/stockreports.h"
#include "ui/reports/tfrmstatreport.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;

// "查看商品库存": stock per style with the goods class tree and a search; below, the stock rows
// of the current style per warehouse with their average cost and value. "重算库存" and
// "重算成本" compute StockInfo again from the confirmed bills; "颜色尺码表" (and double-click)
// shows the current style as a colour x size grid.
class TfrmViewStock : public TfrmBaseQueryManager
{
    Q_OBJECT
public:
    explicit TfrmViewStock(Services &services, QWidget *parent = nullptr);

    void RefreshRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;
    void btnSearchClick();
    void rebuildStock(bool costQuestion); // "重算库存" / "重算成本"

    QTreeWidget *tvSpClass;
    DataGrid *DBGridEh1;
    QComboBox *cbbField;
    QLineEdit *edtKey;
    QCheckBox *cbxLike;
    QPushButton *btnSearch;

private:
    void runQuery(const Condition &condition);
    void loadDetail();
    void printAs(TBillType kind);
};

// "商品出入库明细报表"
class TfrmInOutDetail : public TfrmStatReport
{
    Q_OBJECT
public:
    explicit TfrmInOutDetail(Services &services, QWidget *parent = nullptr);

protected:
    Reports::Report report() const override;
};

// One style as a colour x size grid with totals both ways: its stock (all warehouses or one),
// or its net sales of a period.
class TfrmStockGrid : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmStockGrid(Services &services, const QString &spCode, QWidget *parent = nullptr);
    static void show(Services &services, const QString &spCode, QWidget *parent);

    QComboBox *cbbCK;
    QRadioButton *rbStock, *rbSales;
    QDateEdit *dDate1, *dDate2;
    QTableWidget *grid;
    void refresh();

private:
    QString m_spCode;
};
