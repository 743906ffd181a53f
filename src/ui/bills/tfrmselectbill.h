#pragma once

#include "ui/common/services.h"

#include <QDialog>

class DataGrid;
class QPushButton;

// "单据选择": an open business bill of one partner for a payment ("IN": purchase receipts,
// purchase returns, the opening payable) or a receipt ("OUT": sales, sales returns, the
// opening receivable). Returns are listed with negated amounts. The result is the bill code,
// or empty when the window was closed without a choice.
class TfrmSelectBill : public QDialog, public WithServices
{
    Q_OBJECT
public:
    TfrmSelectBill(Services &services, const QString &type, const QString &partnerCode, QWidget *parent = nullptr);

    // Shows the picker modally; a blank type shows nothing.
    static QString pick(Services &services, QWidget *parent, const QString &type, const QString &partnerCode);

    const QString &FType() const { return m_type; }
    const QString &FCode() const { return m_code; }
    QString GetBillCode() const { return m_billCode; }

    DataGrid *gdGrid() const { return m_grid; }
    QPushButton *btnSelect() const { return m_btnSelect; }
    QPushButton *btnClose() const { return m_btnClose; }

    // Lists the partner's open bills; a blank or unknown type leaves the list empty.
    void ShowBillInfo();
    void btnSelectClick();
    void btnCloseClick();

    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_type;
    QString m_code;
    QString m_billCode;
    bool m_shown = false;
    DataGrid *m_grid;
    QPushButton *m_btnSelect, *m_btnClose;
};
