#include "tfrmprintbarcode.h"

#include "core/app/appstate.h"
#include "core/app/rights.h"
#include "printing/labelprint.h"
#include "ui/common/services.h"
#include "ui/common/busywindow.h"
#include "ui/common/gridlayout.h"
#include "ui/common/prompter.h"
#include "ui/common/rights.h"
#include "ui/printing/labellistmodel.h"
#include "ui/printing/tfrmreport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The name the grid layout is kept under, and the rights module of the window.
const QString LayoutName = QStringLiteral("frmPrintBarCode");
const QString RightsModule = QStringLiteral("mmPrintBarCode");

} // namespace

TfrmPrintBarCode::TfrmPrintBarCode(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(LayoutName);
    setWindowTitle(QStringLiteral("商品条码打印"));
    resize(980, 480); // all nine columns at their first width, none cut off
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("条码打印方案"), this));
    m_cbbWay = new QComboBox(this);
    m_cbbWay->setObjectName(QStringLiteral("cbbWay"));
    for (const LabelPrint::Scheme &s : LabelPrint::schemes())
        m_cbbWay->addItem(QString::fromUtf8(s.text));
    m_cbbWay->setCurrentIndex(0);
    m_cbbWay->setMinimumContentsLength(18);
    // Typing picks no scheme (a combo box would jump to an item by its first letter): the
    // scheme is always one of the items, chosen from the list.
    m_cbbWay->installEventFilter(this);
    top->addWidget(m_cbbWay);
    m_btnAdd = new QPushButton(QStringLiteral("添加商品(&A)"), this);
    m_btnAdd->setObjectName(QStringLiteral("BitBtn3"));
    top->addWidget(m_btnAdd);
    top->addStretch();
    layout->addLayout(top);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = new LabelListModel(this);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new LabelListDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    layout->addWidget(m_grid, 1);
    connect(m_model, &LabelListModel::refused, this, [](const QString &reason) {
        ShowWarning(reason);
    });

    auto *bottom = new QHBoxLayout;
    auto *hint = new QLabel(
        QStringLiteral("可根据您的需求选择“条码打印方案”来打印不同风格的条码标签。"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    bottom->addWidget(hint);
    bottom->addStretch();
    m_btnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    m_btnPrint->setObjectName(QStringLiteral("BitBtn1"));
    m_btnClear = new QPushButton(QStringLiteral("清空(&C)"), this);
    m_btnClear->setObjectName(QStringLiteral("BitBtn4"));
    m_btnClose = new QPushButton(QStringLiteral("关闭(&E)"), this);
    m_btnClose->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {m_btnPrint, m_btnClear, m_btnClose}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    m_btnAdd->setAutoDefault(false);
    layout->addLayout(bottom);

    connect(m_btnPrint, &QPushButton::clicked, this, &TfrmPrintBarCode::BitBtn1Click);
    connect(m_btnClose, &QPushButton::clicked, this, &TfrmPrintBarCode::BitBtn2Click);
    connect(m_btnAdd, &QPushButton::clicked, this, &TfrmPrintBarCode::BitBtn3Click);
    connect(m_btnClear, &QPushButton::clicked, this, &TfrmPrintBarCode::BitBtn4Click);

    GetDBGridCol(LayoutName, m_grid);
}

void TfrmPrintBarCode::showLabels(Services &services, QWidget *parent, const QList<LabelRow> &labels)
{
    // The goods list and the purchase receipt open the window too: the label command's right
    // decides there as it does in the menu.
    if (!Rights::menuAllowed(Rights::menuRights(services.session().db(), services.session().operatorCode()), RightsModule)) {
        ShowWarning(noRightText());
        return;
    }
    TfrmPrintBarCode w(services, parent);
    w.addLabels(labels);
    w.exec();
}

void TfrmPrintBarCode::addLabels(const QList<LabelRow> &labels)
{
    m_model->append(labels);
}

const QList<LabelRow> &TfrmPrintBarCode::labels() const
{
    return m_model->rows();
}

QString TfrmPrintBarCode::noDataText()
{
    return QStringLiteral("没有数据可打印。");
}

QString TfrmPrintBarCode::noSchemeText()
{
    return QStringLiteral("请选择条码打印方案。");
}

QString TfrmPrintBarCode::fractionText(int row, const QString &copies)
{
    return QStringLiteral("第%1行的“打印数量”%2不是整数，标签不能打印半张，请修改。")
        .arg(row + 1)
        .arg(copies);
}

QString TfrmPrintBarCode::tooManyText(qint64 total)
{
    return QStringLiteral("本次共要打印%1张标签，一次最多只能打印%2张，请减少“打印数量”。")
        .arg(total)
        .arg(LabelPrint::MaxCopiesPerPrint);
}

QString TfrmPrintBarCode::askManyText(qint64 total)
{
    return QStringLiteral("本次共要打印%1张标签，确定要打印吗？").arg(total);
}

void TfrmPrintBarCode::BitBtn1Click()
{
    const QList<LabelRow> &rows = m_model->rows();
    if (rows.isEmpty()) {
        ShowWarning(noDataText());
        return;
    }
    TBillType type = TBillType::btBarCodeBySn;
    if (!LabelPrint::schemeType(m_cbbWay->currentText(), &type)) {
        ShowWarning(noSchemeText());
        m_cbbWay->showPopup();
        return;
    }
    // A fraction can only come from a bill's quantity: half a label is no label.
    if (const int row = LabelRows::firstFractionalRow(rows); row >= 0) {
        ShowWarning(fractionText(row, LabelRows::copiesText(rows[row].copies)));
        m_grid->setCurrentIndex(m_model->index(row, LabelListModel::ColPrintQty));
        return;
    }
    // Every page of a print is laid out before the first prints: a slip of the keyboard
    // (10000 for 10) must not tie the program up, and more than the engine lays out is
    // refused here rather than after minutes of work.
    const qint64 total = LabelRows::totalCopies(rows);
    if (total > LabelPrint::MaxCopiesPerPrint) {
        ShowWarning(tooManyText(total));
        return;
    }
    if (total > LabelRows::AskAboveCopies && !AskYesNo(askManyText(total)))
        return;

    std::shared_ptr<ReportTable> table;
    {
        BusyWindow busy;
        table = LabelPrint::printTable(rows);
    }
    TfrmReport report(services(), this);
    report.setRightsModule(RightsModule);
    report.ShowReport(type, table, 0);
}

void TfrmPrintBarCode::BitBtn2Click()
{
    reject();
}

void TfrmPrintBarCode::BitBtn3Click()
{
    // The picker of the wholesale bills: it shows the wholesale reference price.
    const auto &picker = services().pickers.goods;
    if (!picker)
        return;
    const std::optional<GoodsPick> pick = picker(this, PriceSide::Wholesale);
    if (!pick)
        return;
    const int first = m_model->rowCount();
    m_model->append(LabelRows::fromPick(*pick));
    if (m_model->rowCount() > first) {
        // Typing goes straight into the first new row's count.
        m_grid->setCurrentIndex(m_model->index(first, LabelListModel::ColPrintQty));
        m_grid->setFocus();
    }
}

void TfrmPrintBarCode::BitBtn4Click()
{
    m_model->clear();
}

void TfrmPrintBarCode::done(int result)
{
    SaveDBGridCol(LayoutName, m_grid);
    QDialog::done(result);
}

bool TfrmPrintBarCode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cbbWay && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Characters are dropped; the arrow keys and F4 still move through the list.
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
