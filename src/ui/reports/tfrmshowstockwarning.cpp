/*
 * Shows the stock warning rows already held in the session data as a read-only table. The table is
 * filled once, in the constructor, and is never refreshed later. The column layout saved under
 * LayoutName is restored when the dialog is shown by code. It is saved in done(), which every way
 * of closing passes through.
 */
#include "tfrmshowstockwarning.h"

#include "core/app/appstate.h"
#include "core/data/tdm.h"
#include "core/util/money.h"
#include "ui/common/gridlayout.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The name the layout file is kept under.
const QString LayoutName = QStringLiteral("frmShowStockWarning");

// Items are made non-editable, as a second guard besides the grid's NoEditTriggers.
QStandardItem *textItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// Quantities as the quantity format shows them: halves round away from zero.
QString quantityText(double value, int decimals)
{
    // Up to four decimals the text goes through Money, so 2.5 at 0 decimals shows "3" and -2.5
    // shows "-3". Beyond four decimals, QString::number's fixed format is used instead.
    if (decimals <= 4)
        return Money::fromDouble(value).toString(decimals);
    return QString::number(value, 'f', decimals);
}

QStandardItem *numberItem(double value, int decimals)
{
    QStandardItem *item = textItem(quantityText(value, decimals));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

TfrmShowStockWarning::TfrmShowStockWarning(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(LayoutName);
    setWindowTitle(QStringLiteral("库存警报"));
    resize(760, 420);
    auto *layout = new QVBoxLayout(this);

    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setAlternatingRowColors(true);
    DBGrid->verticalHeader()->setDefaultSectionSize(22);
    DBGrid->horizontalHeader()->setSectionsMovable(true);
    m_model = new QStandardItemModel(this);
    DBGrid->setModel(m_model);
    layout->addWidget(DBGrid);

    auto *bottom = new QHBoxLayout;
    auto *note = new QLabel(
        QStringLiteral("提示：在【系统管理】-【系统参数设置】中可以取消该窗口的显示 "), this);
    note->setObjectName(QStringLiteral("lblNote"));
    bottom->addWidget(note);
    bottom->addStretch();
    btnYes = new QPushButton(QStringLiteral("知道了"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    bottom->addWidget(btnYes);
    layout->addLayout(bottom);
    connect(btnYes, &QPushButton::clicked, this, &TfrmShowStockWarning::btnYesClick);

    btnYes->setDefault(true);

    // Runs once; the rows stay as they were when the dialog was built.
    fillGrid();
}

void TfrmShowStockWarning::fillGrid()
{
    // clear() drops the header labels along with the rows, so they are set again right after.
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("仓库ID"), QStringLiteral("商品编码"),
                                        QStringLiteral("颜色"), QStringLiteral("库存下限"),
                                        QStringLiteral("库存上限"), QStringLiteral("库存数量"),
                                        QStringLiteral("尺码")});
    // One precision, taken from the quantity format, serves the lower limit, upper limit and count
    // alike.
    const int decimals = formatDecimals(appState().CountFormat);
    for (const StockWarningRow &r : session().data().showWarningRows()) {
        // The warehouse id is plain text, but aligned right like the numeric columns.
        QStandardItem *stock = textItem(QString::number(r.stockId));
        stock->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow({stock, textItem(r.spCode), textItem(r.spColor),
                            numberItem(r.spLow, decimals), numberItem(r.spHi, decimals),
                            numberItem(r.spCount, decimals), textItem(r.spSize)});
    }
}

void TfrmShowStockWarning::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system, such as a restore after minimising, are skipped, so
    // the saved layout is applied only when code shows the dialog.
    if (!event->spontaneous())
        FormShow();
}

void TfrmShowStockWarning::FormShow()
{
    GetDBGridCol(LayoutName, DBGrid);
}

void TfrmShowStockWarning::FormClose()
{
    SaveDBGridCol(LayoutName, DBGrid);
}

void TfrmShowStockWarning::done(int result)
{
    // The layout is saved before QDialog::done hides the dialog and sets its result.
    FormClose();
    QDialog::done(result);
}

void TfrmShowStockWarning::btnYesClick()
{
    // accept() ends in done(), so this path saves the layout too.
    accept();
}
