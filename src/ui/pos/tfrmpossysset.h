#pragma once

#include "ui/common/services.h"

#include "core/pos/possettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

// "前台参数设置": POS.INI of this workstation. Saved settings apply from the cashier window's
// next opening; the drawer test, the test print and the receipt preview use the boxes as they
// stand. The payment methods (付款方式…) are the account set's, shared by every till.
class TfrmPosSysSet : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmPosSysSet(Services &services, QWidget *parent = nullptr);

    void btnYesClick();
    void testDrawer(); // "测试钱箱"
    void testPrint();  // "测试打印": a sample receipt to the receipt printer of the boxes
    void openPayMethods();
    PosSettings current() const;

    QString FstrAppPath; // the folder POS.INI lives in
    QLineEdit *edtTitle;
    QComboBox *cbbBGColor, *cbbFontColor, *cbbPort, *cbbBand, *cbbCmd, *cbbStock;
    QCheckBox *btnPrint, *btnPrview;
    // The till's code (its shifts are kept under it) and whether it keeps shifts.
    QLineEdit *edtTillCode;
    QCheckBox *chkShifts;
    // 小票与客显: the receipt route and printer, the customer display.
    QComboBox *cbbReceiptRoute, *cbbPaper, *cbbPrinterLink, *cbbPrinterCom, *cbbPrinterBaud, *cbbDisplayPort,
        *cbbDisplayBaud;
    QLineEdit *edtPrinterDevice, *edtPrinterHost;
    QCheckBox *chkPrinterDrawer;
    QTextEdit *txtPreview; // the sample receipt as the chosen paper shows it
    QPushButton *btnTestPrint, *btnPayMethods;

private:
    void load();
    void fillStocks();
    void enableReceiptBoxes();
    void showPreview();
};
