#pragma once

#include "ui/common/services.h"

#include <QDialog>

class QPushButton;
class QStandardItemModel;
class QTableView;

// "库存警报": the stock rows outside their limits, as the last Tdm::IfShowStockWarning found
// them. Shown once after start-up by the main window; its grid layout is kept per window.
class TfrmShowStockWarning : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmShowStockWarning(Services &services, QWidget *parent = nullptr);

    // Closing by any way (the button, Escape, the window's close box) saves the grid layout.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void btnYesClick();
    void fillGrid();

    QTableView *DBGrid;
    QStandardItemModel *m_model;
    QPushButton *btnYes;
};
