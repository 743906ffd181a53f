#pragma once

#include "ui/common/services.h"

#include "core/printing/labelrows.h"

#include <QDialog>

class LabelListModel;
class QComboBox;
class QPushButton;
class QTableView;

// "商品条码打印": goods variants with a number of labels each, printed through one of the six
// label schemes by the report window (preview, printer or PDF file). Opened modally from the
// main menu, the home page and the goods list with an empty list, and from the purchase
// receipt filled with the receipt's goods. The list lives as long as the window; printing
// leaves it as it was, for the next print.
class TfrmPrintBarCode : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmPrintBarCode(Services &services, QWidget *parent = nullptr);

    // Creates the window, adds `labels` (the caller's goods), shows it modally and frees it.
    static void showLabels(Services &services, QWidget *parent, const QList<LabelRow> &labels = {});

    // A caller that pre-fills the list: after creating the window, before showing it.
    void addLabels(const QList<LabelRow> &labels);
    const QList<LabelRow> &labels() const;

    QComboBox *cbbWay() const { return m_cbbWay; }
    QTableView *DBGridEh1() const { return m_grid; }
    LabelListModel *labelModel() const { return m_model; }

    void BitBtn1Click(); // 打印(&P)
    void BitBtn2Click(); // 关闭(&E)
    void BitBtn3Click(); // 添加商品(&A): variants through the goods picker
    void BitBtn4Click(); // 清空(&C)

    // Closing by any way saves the grid layout.
    void done(int result) override;

    // The window's texts, for the tests that read them.
    static QString noDataText();
    static QString noSchemeText();
    static QString fractionText(int row, const QString &copies);
    static QString tooManyText(qint64 total);
    static QString askManyText(qint64 total);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_cbbWay;
    QTableView *m_grid;
    LabelListModel *m_model;
    QPushButton *m_btnAdd, *m_btnPrint, *m_btnClear, *m_btnClose;
};
