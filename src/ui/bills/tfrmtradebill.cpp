#include "tfrmtradebill.h"

#include "core/app/appstate.h"
#include "core/bills/billconfirm.h"
#include "core/bills/billlines.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/util/routines.h"
#include "ui/bills/billpickers.h"
#include "ui/common/datafill.h"
#include "ui/common/formhelpers.h"
#include "ui/common/prompter.h"
#include "ui/common/rights.h"
#include "ui/printing/printbill.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// What differs between the four trade bills, as one table.
struct TradeTexts
{
    const char *newCaption, *editCaption, *viewCaption;
    const char *partnerLabel, *stockLabel, *priceTitle, *remarkLabel, *invoiceLabel;
    const char *noPartner, *noStock, *incomplete;
    const char *pickerType; // the price column the goods picker shows
};

TradeTexts textsFor(BillKind kind)
{
    switch (kind) {
    case BillKind::CKTH:
        return {"新建采购退货单", "编辑采购退货单", "浏览采购退货单", "供 应  商", "退货仓库 ", "退价",
                "退货备注", "开票号码", "请选择待退货的供应商名称。", "请选择退货的出货仓库。",
                "表格中的商品资料填写不完整。如：颜色、尺码、数量、单价、折扣等。", "JH"};
    case BillKind::SXCH:
        return {"新建销售出货单", "编辑销售出库单", "浏览销售出货单", "销售客户", "出库仓库 ", "售价",
                "销售备注", "开票号码", "请选择销售出库客户。", "请选择出库仓库。",
                "表格中的商品资料填写不完整。如：颜色、尺码、折扣、数量，单价等", "SX"};
    case BillKind::SXTH:
        return {"新建销售退货单", "编辑销售退货单", "浏览销售退货单", "销售客户", "退货仓库 ", "退价",
                "销退备注", "开票号码", "请选择销退的客户名称。", "请选择退货仓库。",
                "表格中的商品资料填写不完整。如：颜色、尺码、数量、单价等", "SX"};
    default:
        return {"新建采购入库单", "编辑采购入库单", "查看采购入库单", "供 应  商", "进货仓", "进价",
                "采购备注", "发票号码", "请选择供应商。", "请选择入库的仓库。",
                "表格中的商品资料填写不完整。如，颜色、尺码、数量、单价等", "JH"};
    }
}

QString u(const char *t) { return QString::fromUtf8(t); }

Money parsed(const QString &text)
{
    Money m;
    return Money::parseStrict(text, &m) ? m : Money();
}

// Quantities, prices and discounts take digits and a point only.
class NumberDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]{0,4}")), e));
        return w;
    }
};

} // namespace

bool &TfrmTradeBill::runModal()
{
    static bool modal = true;
    return modal;
}

TfrmTradeBill::TfrmTradeBill(BillKind kind, QWidget *parent) : TfrmBaseInput(parent), m_kind(kind)
{
    const TradeTexts tx = textsFor(kind);
    setObjectName(QStringLiteral("frm%1Bill").arg(QLatin1String(BillKinds::info(kind).header)));
    // The key edit of the base form moves into the header grid.
    const QFormLayout::TakeRowResult taken = form()->takeRow(edtCode());
    if (taken.labelItem) {
        delete taken.labelItem->widget();
        delete taken.labelItem;
    }
    delete taken.fieldItem;
    edtCode()->setReadOnly(true);
    edtCode()->setStyleSheet(QStringLiteral("background: #eeeeee"));

    auto edit = [this](const char *name, int max = 255) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(max);
        return e;
    };
    auto pickButton = [this](const char *name) {
        auto *b = new QPushButton(QStringLiteral(">>"), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(34);
        b->setAutoDefault(false);
        return b;
    };
    m_dDate = new QDateEdit(QDate::currentDate(), this);
    m_dDate->setObjectName(QStringLiteral("dDate"));
    m_dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dDate->setCalendarPopup(true);
    m_edtEmp = edit("edtEmp");
    m_edtEmp->setReadOnly(true);
    m_btnSelectEmp = pickButton("btnSelectEmp");
    m_cbbStock = new QComboBox(this);
    m_cbbStock->setObjectName(QStringLiteral("cbbInStock"));
    m_edtCustom = edit("edtCustomName");
    m_edtCustom->setReadOnly(true);
    m_btnSelectCustom = pickButton("btnSelectCustom");
    m_edtDBillCode = edit("edtDBillCode");
    m_edtFpCode = edit("edtFpCode", 50);
    m_edtRemark = edit("edtRemark");
    m_edtMoney = edit("edtMoney");
    m_edtMoney->setReadOnly(true);
    m_edtMoney->setAlignment(Qt::AlignRight);
    m_edtMoney->setStyleSheet(QStringLiteral("background: #eeeeee"));

    auto *header = new QGridLayout;
    auto put = [&](int row, int col, const QString &label, QWidget *w, QWidget *extra = nullptr) {
        header->addWidget(new QLabel(label, this), row, col * 3);
        if (extra) {
            auto *h = new QHBoxLayout;
            h->addWidget(w, 1);
            h->addWidget(extra);
            header->addLayout(h, row, col * 3 + 1);
        } else {
            header->addWidget(w, row, col * 3 + 1);
        }
    };
    put(0, 0, QStringLiteral("单据编号"), edtCode());
    put(0, 1, QStringLiteral("业务日期"), m_dDate);
    put(0, 2, QStringLiteral("经手人"), m_edtEmp, m_btnSelectEmp);
    put(1, 0, u(tx.partnerLabel), m_edtCustom, m_btnSelectCustom);
    put(1, 1, u(tx.stockLabel), m_cbbStock);
    put(1, 2, QStringLiteral("订单号"), m_edtDBillCode);
    put(2, 0, u(tx.invoiceLabel), m_edtFpCode);
    put(2, 1, u(tx.remarkLabel), m_edtRemark);
    put(2, 2, QStringLiteral("合计金额"), m_edtMoney);
    form()->addRow(header);

    auto *scanRow = new QHBoxLayout;
    m_btnScan = new QCheckBox(QStringLiteral("使用扫描枪扫描条码"), this);
    m_btnScan->setObjectName(QStringLiteral("btnScan"));
    m_pnlSn = new QWidget(this);
    m_pnlSn->setObjectName(QStringLiteral("pnlSn"));
    auto *snLayout = new QHBoxLayout(m_pnlSn);
    snLayout->setContentsMargins(0, 0, 0, 0);
    snLayout->addWidget(new QLabel(QStringLiteral("条形码"), m_pnlSn));
    m_edtSn = edit("edtSn", 50);
    m_edtSn->setProperty("enterAction", true);
    snLayout->addWidget(m_edtSn);
    m_pnlSn->hide();
    m_btnSelectSP = new QPushButton(QStringLiteral("选择商品(&G)"), this);
    m_btnSelectSP->setObjectName(QStringLiteral("btnSelectSP"));
    m_btnSelectSP->setAutoDefault(false);
    scanRow->addWidget(m_btnSelectSP);
    scanRow->addWidget(m_btnScan);
    scanRow->addWidget(m_pnlSn);
    scanRow->addStretch();
    form()->addRow(scanRow);

    m_grid = new QTableWidget(DefaultRows, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("strGrid"));
    InitGrid();
    setBody(m_grid);

    // The bill's own buttons beside the base's.
    m_btnSh = new QPushButton(QStringLiteral("审核(&Y)"), this);
    m_btnSh->setObjectName(QStringLiteral("btnSh"));
    m_btnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    m_btnPrint->setObjectName(QStringLiteral("btnPrint"));
    connect(m_btnPrint, &QPushButton::clicked, this,
            [this] { PrintBill(this, m_kind, edtCode()->text()); });
    // Labels for the received goods arrive with the label window.
    if (kind == BillKind::CKJH) {
        auto *labels = new QPushButton(QStringLiteral("打印条码(&N)"), this);
        labels->setObjectName(QStringLiteral("btnPrintBarCode"));
        labels->setEnabled(false);
        labels->setToolTip(QStringLiteral("功能建设中"));
        labels->setAutoDefault(false);
        buttonRow()->insertWidget(1, labels);
    }
    for (QPushButton *b : {m_btnSh, m_btnPrint}) {
        b->setAutoDefault(false);
        buttonRow()->insertWidget(buttonRow()->count() - 1, b);
    }

    m_pMenu = new QMenu(this);
    m_pMenu->setObjectName(QStringLiteral("pMenu"));
    auto addAction = [this](const char *name, const QString &text, void (TfrmTradeBill::*slot)()) {
        QAction *a = m_pMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    addAction("mmAddSp", QStringLiteral("增加信息"), &TfrmTradeBill::selectGoods);
    addAction("mmDel", QStringLiteral("删除选中行"), &TfrmTradeBill::mmDelClick);
    addAction("N2", QStringLiteral("复制表格信息"), &TfrmTradeBill::N2Click);
    m_pMenu->addSeparator();
    addAction("mmAddRow", QStringLiteral("增加表格行"), &TfrmTradeBill::mmAddRowClick);
    addAction("mmClean", QStringLiteral("清除表格数据"), &TfrmTradeBill::mmCleanClick);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_pMenu->exec(m_grid->viewport()->mapToGlobal(p)); });

    m_cbbPick = new QComboBox(m_grid->viewport());
    m_cbbPick->setObjectName(QStringLiteral("cbbPick"));
    m_cbbPick->hide();
    connect(m_cbbPick, &QComboBox::textActivated, this, [this](const QString &text) {
        const int row = m_cbbPick->property("row").toInt();
        const int column = m_cbbPick->property("column").toInt();
        m_cbbPick->hide();
        if (!text.trimmed().isEmpty())
            setCell(row, column, text.trimmed());
    });

    btnAdd()->setEnabled(false);
    connect(btnAdd(), &QPushButton::clicked, this, &TfrmTradeBill::btnAddClick);
    connect(btnSave(), &QPushButton::clicked, this, &TfrmTradeBill::btnSaveClick);
    connect(m_btnSh, &QPushButton::clicked, this, &TfrmTradeBill::btnShClick);
    connect(m_btnSelectEmp, &QPushButton::clicked, this, &TfrmTradeBill::selectEmployee);
    connect(m_btnSelectCustom, &QPushButton::clicked, this, &TfrmTradeBill::selectPartner);
    connect(m_btnSelectSP, &QPushButton::clicked, this, &TfrmTradeBill::selectGoods);
    connect(m_btnScan, &QCheckBox::toggled, this, [this](bool on) {
        m_pnlSn->setVisible(on);
        if (on) {
            m_edtSn->selectAll();
            m_edtSn->setFocus();
        }
    });
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *i) {
        if (i->column() >= ColQty && i->column() <= ColJKPrice)
            recompute();
    });
    connect(m_grid, &QTableWidget::cellClicked, this, &TfrmTradeBill::cellChosen);
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { cellChosen(row, column); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == ColSpCode && m_opt != TOpType::otView)
            selectGoods();
    });
    m_edtSn->installEventFilter(this);
    m_edtEmp->installEventFilter(this);
    m_edtCustom->installEventFilter(this);
    m_grid->installEventFilter(this);
    resize(1000, 640);
}

void TfrmTradeBill::InitGrid()
{
    const TradeTexts tx = textsFor(m_kind);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("款号款式"),
                                       QStringLiteral("商品名称"), QStringLiteral("颜色"),
                                       QStringLiteral("尺码"), QStringLiteral("商品规格"),
                                       QStringLiteral("单位"), QStringLiteral("数量"), u(tx.priceTitle),
                                       QStringLiteral("折扣"), QStringLiteral("折后价"),
                                       QStringLiteral("金额"), QStringLiteral("备注")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(25);
    m_grid->setAlternatingRowColors(true);
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::AlternateBase, QColor(249, 249, 249));
    m_grid->setPalette(pal);
    const int widths[] = {40, 90, 130, 60, 50, 70, 40, 60, 70, 50, 70, 80, 120};
    for (int c = 0; c < ColumnCount; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    for (int c : {int(ColQty), int(ColPrice), int(ColJK), int(ColJKPrice)})
        m_grid->setItemDelegateForColumn(c, new NumberDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    clearLines();
}

void TfrmTradeBill::clearLines()
{
    const QSignalBlocker block(m_grid);
    m_grid->setRowCount(DefaultRows);
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        for (int c = 0; c < ColumnCount; ++c) {
            auto *item = new QTableWidgetItem;
            const bool editable = c == ColQty || c == ColPrice || c == ColJK || c == ColJKPrice
                                  || c == ColNote;
            if (!editable)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c >= ColQty && c <= ColMoney)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
        m_grid->item(r, ColNo)->setText(QString::number(r + 1));
    }
}

QString TfrmTradeBill::cell(int row, int column) const
{
    const QTableWidgetItem *i = m_grid->item(row, column);
    return i ? i->text().trimmed() : QString();
}

void TfrmTradeBill::setCell(int row, int column, const QString &text)
{
    if (QTableWidgetItem *i = m_grid->item(row, column))
        i->setText(text);
}

bool TfrmTradeBill::lineInUse(int row) const
{
    return !cell(row, ColSpCode).isEmpty();
}

bool TfrmTradeBill::lineComplete(int row) const
{
    for (int c : {int(ColSpName), int(ColColor), int(ColSize), int(ColQty), int(ColPrice), int(ColJK),
                  int(ColJKPrice), int(ColMoney)}) {
        if (cell(row, c).isEmpty())
            return false;
    }
    return true;
}

void TfrmTradeBill::recompute()
{
    const QSignalBlocker block(m_grid);
    const AppState &s = appState();
    const int priceDecimals = std::min(formatDecimals(s.PriceFormat), 4);
    const int moneyDecimals = std::min(formatDecimals(s.MoneyFormat), 4);
    Money total;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (!lineInUse(r) || cell(r, ColQty).isEmpty() || cell(r, ColPrice).isEmpty()
            || cell(r, ColJK).isEmpty())
            continue;
        const BillLines::TradeAmounts a = BillLines::tradeAmounts(
            parsed(cell(r, ColQty)), parsed(cell(r, ColPrice)), parsed(cell(r, ColJK)),
            priceDecimals, moneyDecimals);
        setCell(r, ColJKPrice, a.jkPrice.toString(priceDecimals));
        setCell(r, ColMoney, a.money.toString(moneyDecimals));
        total += a.money;
    }
    m_edtMoney->setText(total.toString(moneyDecimals));
}

void TfrmTradeBill::fillWarehouses()
{
    const QString current = m_cbbStock->currentText();
    m_cbbStock->clear();
    try {
        QSqlQuery q = Db::exec(dm().ADOCon(), QStringLiteral("SELECT ID, CKName FROM ZlCKInfo ORDER BY ID"));
        while (q.next())
            m_cbbStock->addItem(q.value(0).toString() + QLatin1Char(')') + q.value(1).toString().trimmed());
    } catch (const DbError &) {
    }
    m_cbbStock->setCurrentIndex(m_cbbStock->findText(current));
    if (m_cbbStock->count() == 0 && m_opt != TOpType::otView) {
        ShowInfo(QStringLiteral("您还没有添加过货品仓库记录，现在就添加吧！"));
        AddStock();
    }
}

bool TfrmTradeBill::NewBill()
{
    const BillKindInfo &k = BillKinds::info(m_kind);
    try {
        edtCode()->setText(dm().GetBillCode(QLatin1String(k.header), QStringLiteral("BillCode"),
                                            QLatin1String(k.prefix))
                               .trimmed());
    } catch (const DbError &) {
        return false;
    }
    m_FJK = Money::fromInt(1);
    m_cusAddr.clear();
    m_cusPhone.clear();
    m_cusMan.clear();
    m_dDate->setDate(QDate::currentDate());
    for (QLineEdit *e : {m_edtCustom, m_edtDBillCode, m_edtRemark, m_edtFpCode})
        e->clear();
    m_cbbStock->setCurrentIndex(-1);
    m_edtMoney->setText(QStringLiteral("0"));
    clearLines();
    return true;
}

void TfrmTradeBill::showModal()
{
    FormHelpers::centre(this);
    ModuleIfTrue(QString::fromLatin1(BillKinds::info(m_kind).moduleKey), this);
    if (runModal())
        exec();
    else
        show();
}

void TfrmTradeBill::AddRecord()
{
    setWindowTitle(u(textsFor(m_kind).newCaption));
    m_opt = TOpType::otAdd;
    fillWarehouses();
    NewBill();
    showModal();
}

bool TfrmTradeBill::load(const QString &code)
{
    std::optional<BillStore::Bill> bill;
    try {
        bill = BillStore::load(dm().ADOCon(), m_kind, code);
    } catch (const DbError &e) {
        ShowError(e.text());
        return false;
    }
    if (!bill)
        return false;
    fillWarehouses();
    const BillStore::Header &h = bill->header;
    edtCode()->setText(h.code.trimmed());
    m_dDate->setDate(h.date.isValid() ? h.date : QDate::currentDate());
    m_edtEmp->setText(h.man);
    m_edtDBillCode->setText(h.dBillCode);
    m_edtCustom->setText(h.unitCode + QLatin1Char(')') + h.unitName);
    m_cbbStock->setCurrentText(dm().GetCKInfo(h.ckId));
    m_edtRemark->setText(h.note);
    m_edtFpCode->setText(h.fpCode);
    m_cusAddr = h.unitAddr;
    m_cusPhone = h.unitPhone;
    m_cusMan = h.unitMan;
    m_FJK = Money::fromInt(1);
    clearLines();
    const QSignalBlocker block(m_grid);
    if (bill->lines.size() > m_grid->rowCount())
        m_grid->setRowCount(int(bill->lines.size()));
    int r = 0;
    for (const BillStore::Line &l : bill->lines) {
        setCell(r, ColNo, QString::number(l.sh));
        setCell(r, ColSpCode, l.spCode);
        setCell(r, ColSpName, l.spName);
        setCell(r, ColColor, l.color);
        setCell(r, ColSize, l.size);
        setCell(r, ColKg, l.kg);
        setCell(r, ColDw, l.dw);
        setCell(r, ColQty, l.qty.shortString());
        setCell(r, ColPrice, l.price.shortString());
        setCell(r, ColJK, l.jk.shortString());
        setCell(r, ColJKPrice, l.jkPrice.shortString());
        setCell(r, ColMoney, l.money.shortString());
        setCell(r, ColNote, l.note);
        ++r;
    }
    // The rows after the loaded lines are numbered on from the last line number.
    const int last = bill->lines.isEmpty() ? 0 : bill->lines.last().sh;
    for (int i = r; i < m_grid->rowCount(); ++i)
        setCell(i, ColNo, QString::number(last + i - r + 1));
    m_edtMoney->setText(h.billMoney.toString(std::min(formatDecimals(appState().MoneyFormat), 4)));
    return true;
}

void TfrmTradeBill::EditRecord(const QString &ABillCode)
{
    setWindowTitle(u(textsFor(m_kind).editCaption));
    m_opt = TOpType::otEdit;
    if (!load(ABillCode))
        return;
    btnSave()->setEnabled(true);
    m_pMenu->findChild<QAction *>(QStringLiteral("mmClean"))->setEnabled(false);
    showModal();
}

void TfrmTradeBill::ViewRecord(const QString &ABillCode)
{
    setWindowTitle(u(textsFor(m_kind).viewCaption));
    m_opt = TOpType::otView;
    if (!load(ABillCode))
        return;
    m_btnSelectSP->setEnabled(false);
    m_btnSelectSP->hide();
    m_btnSelectEmp->setEnabled(false);
    m_btnSelectCustom->setEnabled(false);
    btnSave()->hide();
    m_btnSh->hide();
    btnAdd()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const char *name : {"mmAddSp", "mmAddRow", "mmDel", "mmClean"})
        m_pMenu->findChild<QAction *>(QLatin1String(name))->setEnabled(false);
    showModal();
}

void TfrmTradeBill::btnAddClick()
{
    m_saved = false;
    m_opt = TOpType::otAdd;
    NewBill();
    btnAdd()->setEnabled(false);
    btnSave()->setEnabled(true);
    m_btnSh->setEnabled(true);
}

bool TfrmTradeBill::CheckInput()
{
    const TradeTexts tx = textsFor(m_kind);
    if (edtCode()->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("单据编号不能为空。"));
        edtCode()->setFocus();
        return false;
    }
    if (m_edtEmp->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择经手人。"));
        selectEmployee();
        return false;
    }
    if (m_edtCustom->text().trimmed().isEmpty()) {
        ShowWarning(u(tx.noPartner));
        selectPartner();
        return false;
    }
    if (m_cbbStock->currentText().trimmed().isEmpty()) {
        ShowWarning(u(tx.noStock));
        m_cbbStock->showPopup();
        return false;
    }
    if (m_opt == TOpType::otAdd) {
        try {
            if (dm().HaveValue(QLatin1String(BillKinds::info(m_kind).header), QStringLiteral("BillCode"),
                               edtCode()->text())) {
                ShowWarning(QStringLiteral("本单据已经保存，请新增另一张单据。"));
                return false;
            }
        } catch (const DbError &e) {
            ShowError(e.text());
            return false;
        }
    }
    bool any = false;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (!lineInUse(r))
            continue;
        any = true;
        if (!lineComplete(r)) {
            any = false;
            break;
        }
    }
    if (!any) {
        ShowWarning(u(tx.incomplete));
        return false;
    }
    // A cell that is not a number (".", too many digits) would be stored as 0.
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (!lineInUse(r))
            continue;
        for (int c : {int(ColQty), int(ColPrice), int(ColJK), int(ColJKPrice)}) {
            Money ignored;
            if (!Money::parseStrict(cell(r, c), &ignored)) {
                ShowWarning(QStringLiteral("第%1行的“%2”不是有效的数字，请重新输入。")
                                .arg(r + 1)
                                .arg(m_grid->horizontalHeaderItem(c)->text()));
                m_grid->setCurrentCell(r, c);
                return false;
            }
        }
    }
    return true;
}

BillStore::Header TfrmTradeBill::headerFromInputs() const
{
    BillStore::Header h;
    h.code = edtCode()->text().trimmed();
    h.date = m_dDate->date();
    h.man = m_edtEmp->text().trimmed();
    h.unitCode = TextBefore(m_edtCustom->text(), QStringLiteral(")")).trimmed();
    h.unitName = TextAfter(m_edtCustom->text(), QStringLiteral(")")).trimmed();
    h.unitAddr = m_cusAddr;
    h.unitPhone = m_cusPhone;
    h.unitMan = m_cusMan;
    h.ckId = TextBefore(m_cbbStock->currentText(), QStringLiteral(")")).trimmed().toInt();
    h.dBillCode = m_edtDBillCode->text().trimmed();
    h.fpCode = m_edtFpCode->text().trimmed();
    h.note = m_edtRemark->text().trimmed();
    h.billMoney = parsed(m_edtMoney->text());
    return h;
}

QList<BillStore::Line> TfrmTradeBill::linesFromGrid() const
{
    QList<BillStore::Line> lines;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (!lineInUse(r) || cell(r, ColMoney).isEmpty())
            continue;
        BillStore::Line l;
        l.sh = cell(r, ColNo).toInt();
        l.spCode = cell(r, ColSpCode);
        l.spName = cell(r, ColSpName);
        l.color = cell(r, ColColor);
        l.size = cell(r, ColSize);
        l.kg = cell(r, ColKg);
        l.dw = cell(r, ColDw);
        l.qty = parsed(cell(r, ColQty));
        l.price = parsed(cell(r, ColPrice));
        l.jk = parsed(cell(r, ColJK));
        l.jkPrice = parsed(cell(r, ColJKPrice));
        l.money = parsed(cell(r, ColMoney));
        l.note = cell(r, ColNote);
        lines << l;
    }
    return lines;
}

bool TfrmTradeBill::SaveNew()
{
    try {
        const QString code = BillStore::saveNew(dm().ADOCon(), m_kind, headerFromInputs(),
                                                linesFromGrid(), appState().CurUserName);
        // Another workstation may have taken the code shown: the window shows what was stored.
        edtCode()->setText(code);
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("提示：") + e.text());
        return false;
    }
    return true;
}

bool TfrmTradeBill::SaveChange()
{
    try {
        BillStore::saveChange(dm().ADOCon(), m_kind, headerFromInputs(), linesFromGrid(),
                              appState().CurUserName);
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("提示：") + e.text());
        return false;
    }
    return true;
}

void TfrmTradeBill::btnSaveClick()
{
    if (m_opt == TOpType::otView || !CheckInput()) {
        if (m_opt == TOpType::otView)
            ShowError(QStringLiteral("保存失败"));
        return;
    }
    const bool ok = m_opt == TOpType::otAdd ? SaveNew() : SaveChange();
    if (!ok) {
        ShowError(QStringLiteral("保存失败"));
        return;
    }
    btnSave()->setEnabled(false);
    if (m_opt == TOpType::otAdd)
        btnAdd()->setEnabled(true);
    m_saved = true;
    ShowInfo(QStringLiteral("已成功保存为草稿单据，需【审核】后单据才能生效入账。"));
}

bool TfrmTradeBill::ConfirmBill()
{
    const BillConfirm::Result r = BillConfirm::confirm(dm().ADOCon(), m_kind, edtCode()->text(),
                                                       appState().CurUserName);
    using S = BillConfirm::Status;
    switch (r.status) {
    case S::Ok:
        m_btnSh->setEnabled(false);
        btnSave()->setEnabled(false);
        return true;
    case S::NotFound:
        ShowWarning(m_kind == BillKind::SXTH ? QStringLiteral("本单据尚未保存，不能执行审核操作。")
                                             : QStringLiteral("单据尚未保存，不能执行审核操作。"));
        return false;
    case S::Busy:
        ShowWarning(QStringLiteral("系统正忙...请稍后再试。"));
        return false;
    case S::AlreadyConfirmed:
        ShowWarning(QString::fromUtf8(BillKinds::info(m_kind).alreadyConfirmed));
        return false;
    default:
        if (m_kind == BillKind::CKJH || m_kind == BillKind::CKTH)
            ShowError(QStringLiteral("错误：") + r.error);
        else
            ShowWarning(QStringLiteral("提示：") + r.error);
        return false;
    }
}

void TfrmTradeBill::btnShClick()
{
    if (!m_saved) {
        ShowWarning(QStringLiteral("单据未保存，不能执行审核过程。"));
        return;
    }
    if (!ConfirmBill()) {
        ShowError(QStringLiteral("单据审核入账失败！"));
        return;
    }
    if (m_opt == TOpType::otAdd)
        btnAdd()->setEnabled(true);
    ShowInfo(QStringLiteral("单据审核入账成功"));
}

void TfrmTradeBill::putGoods(int row, const QString &code, const QString &name,
                             const QString &color, const QString &size, const QString &kg,
                             const QString &dw, const QString &qty, const QString &price)
{
    if (row >= m_grid->rowCount()) {
        // Every row holds a line: the grid grows.
        mmAddRowClick();
    }
    const QSignalBlocker block(m_grid);
    setCell(row, ColSpCode, code);
    setCell(row, ColSpName, name);
    setCell(row, ColColor, color);
    setCell(row, ColSize, size);
    setCell(row, ColKg, kg);
    setCell(row, ColDw, dw);
    setCell(row, ColQty, qty);
    setCell(row, ColPrice, price);
    setCell(row, ColJK, m_FJK.shortString());
}

void TfrmTradeBill::FillSpToGrid_SN(const QString &raw)
{
    const QString sn = raw.trimmed();
    if (sn.isEmpty())
        return;
    std::optional<BillLines::GoodsHit> hit;
    try {
        hit = BillLines::byBarcode(dm().ADOCon(), sn);
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    if (!hit) {
        ShowWarning(QStringLiteral("系统找不到该商品条码，请重新扫描。"));
        m_edtSn->selectAll();
        m_edtSn->setFocus();
        return;
    }
    // The same variant again: one more of it.
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (cell(r, ColSpCode) == hit->spCode && cell(r, ColColor) == hit->color
            && cell(r, ColSize) == hit->size) {
            setCell(r, ColQty, (parsed(cell(r, ColQty)) + Money::fromInt(1)).shortString());
            recompute();
            return;
        }
    }
    int target = 0;
    while (target < m_grid->rowCount() && lineInUse(target))
        ++target;
    const QString typeCode = QString::fromLatin1(BillKinds::info(m_kind).typeCode);
    putGoods(target, hit->spCode, hit->spName, hit->color, hit->size, hit->kg, hit->dw,
             QStringLiteral("1"),
             BillLines::proposedPrice(typeCode, *hit).shortString());
    recompute();
}

void TfrmTradeBill::selectGoods()
{
    if (m_opt == TOpType::otView)
        return;
    try {
        if (!dm().CheckSp()) {
            if (!AskYesNo(QStringLiteral("系统还没有商品资料，是否现在添加一条商品资料？")))
                return;
            AddSp();
        }
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    if (!BillPickers::goods())
        return;
    // Returns pick with the price column of the bill they return.
    const std::optional<GoodsPick> pick =
        BillPickers::goods()(this, QString::fromLatin1(textsFor(m_kind).pickerType));
    if (!pick)
        return;
    int row = std::max(0, m_grid->currentRow());
    const bool sale = m_kind == BillKind::SXCH || m_kind == BillKind::SXTH;
    const Money price = sale ? pick->outPrice : pick->price;
    for (const GoodsPickLine &v : pick->lines) {
        putGoods(row, pick->code, pick->name, v.color, v.size, pick->kg, pick->dw, v.quantityText(),
                 price.shortString());
        ++row;
    }
    recompute();
    m_grid->setCurrentCell(std::max(0, m_grid->currentRow()), ColQty);
    m_grid->setFocus();
}

void TfrmTradeBill::partnerChosen(const QString &entry)
{
    m_edtCustom->setText(entry);
    const QString code = TextBefore(entry, QStringLiteral(")")).trimmed();
    try {
        QSqlQuery q = Db::exec(dm().ADOCon(),
                               QStringLiteral("SELECT CusAddr, CusPrice, CusPhone, CusMan FROM ZlCustom"
                                              " WHERE CusCode = ?"),
                               {code});
        if (q.next()) {
            m_cusAddr = q.value(0).toString().trimmed();
            m_FJK = Money::fromVariant(q.value(1));
            m_cusPhone = q.value(2).toString().trimmed();
            m_cusMan = q.value(3).toString().trimmed();
        }
    } catch (const DbError &e) {
        ShowError(e.text());
    }
}

void TfrmTradeBill::selectPartner()
{
    if (m_opt == TOpType::otView)
        return;
    try {
        if (!dm().CheckCus()) {
            if (!AskYesNo(QStringLiteral("系统还没有该项资料，是否现在添加一条？")))
                return;
            AddCus();
        }
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    if (BillPickers::partner())
        partnerChosen(BillPickers::partner()(this).trimmed());
}

void TfrmTradeBill::selectEmployee()
{
    if (m_opt == TOpType::otView)
        return;
    try {
        if (!dm().CheckEmp()) {
            if (!AskYesNo(QStringLiteral("系统还没有经手人资料，是否现在添加一个？")))
                return;
            AddEmp();
        }
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    if (BillPickers::employee())
        m_edtEmp->setText(BillPickers::employee()(this).trimmed());
    m_cbbStock->setFocus();
}

void TfrmTradeBill::mmAddRowClick()
{
    const int rows = m_grid->rowCount();
    const int lastNo = rows > 0 ? cell(rows - 1, ColNo).toInt() : 0;
    const QSignalBlocker block(m_grid);
    m_grid->insertRow(rows);
    for (int c = 0; c < ColumnCount; ++c) {
        auto *item = new QTableWidgetItem;
        const bool editable = c == ColQty || c == ColPrice || c == ColJK || c == ColJKPrice
                              || c == ColNote;
        if (!editable)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(rows, c, item);
    }
    setCell(rows, ColNo, QString::number(lastNo + 1));
}

void TfrmTradeBill::mmCleanClick()
{
    if (!AskYesNo(QStringLiteral("确定要清除表格中的数据吗？")))
        return;
    clearLines();
    recompute();
}

void TfrmTradeBill::mmDelClick()
{
    if (m_opt == TOpType::otView)
        return;
    if (!AskYesNo(QStringLiteral("是否真的要删除选中的信息行？删除后不能恢复。")))
        return;
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    // The line leaves the grid now and the stored bill with its next save, so closing the
    // window without saving loses nothing the operator did not mean to lose.
    m_grid->removeRow(row);
    recompute();
}

void TfrmTradeBill::N2Click()
{
    QStringList lines;
    QStringList titles;
    for (int c = ColSpCode; c < ColumnCount; ++c)
        titles << m_grid->horizontalHeaderItem(c)->text().trimmed() + QLatin1Char('\t');
    lines << titles.join(QString());
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (!lineInUse(r))
            continue;
        QString line;
        for (int c = ColSpCode; c < ColumnCount; ++c)
            line += cell(r, c) + QLatin1Char('\t');
        lines << line;
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void TfrmTradeBill::cellChosen(int row, int column)
{
    m_cbbPick->hide();
    if (m_opt == TOpType::otView || row < 0)
        return;
    if (column != ColColor && column != ColSize)
        return;
    QStringList names;
    try {
        names = column == ColColor ? dm().colorNames() : dm().sizeNames();
    } catch (const DbError &e) {
        ShowError(e.text());
        return;
    }
    m_cbbPick->clear();
    m_cbbPick->addItem(QString());
    m_cbbPick->addItems(names);
    m_cbbPick->setProperty("row", row);
    m_cbbPick->setProperty("column", column);
    m_cbbPick->setGeometry(m_grid->visualItemRect(m_grid->item(row, column)).adjusted(0, 0, 3, 3));
    m_cbbPick->show();
}

void TfrmTradeBill::moveOnFrom(int row, int column)
{
    // Enter walks the columns that want filling: style (picker), unit, quantity, price, amount.
    static const int order[] = {ColSpCode, ColDw, ColQty, ColPrice, ColMoney};
    int i = 0;
    while (i < 5 && order[i] != column)
        ++i;
    if (i >= 4) {
        if (row + 1 >= m_grid->rowCount()) {
            btnSaveClick();
            return;
        }
        m_grid->setCurrentCell(row + 1, ColSpCode);
        return;
    }
    if (order[i] == ColSpCode && cell(row, ColSpCode).isEmpty())
        selectGoods();
    m_grid->setCurrentCell(row, order[i + 1]);
    if (m_grid->item(row, order[i + 1])->flags() & Qt::ItemIsEditable)
        m_grid->editItem(m_grid->item(row, order[i + 1]));
}

bool TfrmTradeBill::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == m_edtSn) {
            FillSpToGrid_SN(m_edtSn->text());
            m_edtSn->selectAll();
            m_edtSn->setFocus();
            return true;
        }
        if (enter && watched == m_edtEmp) {
            selectEmployee();
            return true;
        }
        if (enter && watched == m_edtCustom) {
            selectPartner();
            return true;
        }
        if (enter && watched == m_grid && m_grid->currentRow() >= 0) {
            moveOnFrom(m_grid->currentRow(), m_grid->currentColumn());
            return true;
        }
    }
    return TfrmBaseInput::eventFilter(watched, event);
}

void TfrmTradeBill::keyPressEvent(QKeyEvent *event)
{
    // Enter does not close the window: each field decides what Enter does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    TfrmBaseInput::keyPressEvent(event);
}
