#include "tfrmtradebill.h"

#include "core/app/appstate.h"
#include "core/bills/billlines.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/util/routines.h"
#include "ui/bills/billpickers.h"
#include "ui/common/datafill.h"
#include "ui/common/fieldlimits.h"
#include "ui/common/listcombo.h"
#include "ui/common/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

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

} // namespace

TfrmTradeBill::TfrmTradeBill(BillKind kind, QWidget *parent) : TfrmGoodsBillBase(kind, parent)
{
    const TradeTexts tx = textsFor(kind);
    moveCodeIntoHeader();
    makeDateAndEmployee();
    auto *stock = new ListCombo(this);
    stock->beforePopup = [this] { fillLists(); };
    m_cbbStock = stock;
    m_cbbStock->setObjectName(QStringLiteral("cbbInStock"));
    m_edtCustom = makeEdit("edtCustomName");
    m_edtCustom->setReadOnly(true);
    m_btnSelectCustom = makePickButton("btnSelectCustom");
    m_edtDBillCode = makeEdit("edtDBillCode");
    m_edtFpCode = makeEdit("edtFpCode", 50);
    m_edtRemark = makeEdit("edtRemark");
    m_edtMoney = makeEdit("edtMoney");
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
    makeScanPanel(true);
    makeSelectGoodsButton();
    scanRow->addWidget(m_btnSelectSP);
    scanRow->addWidget(m_btnScan);
    scanRow->addWidget(m_pnlSn);
    scanRow->addStretch();
    form()->addRow(scanRow);

    makeGrid();
    makeBillButtons();
    makeMenuAndConnections();
    connect(m_btnSelectCustom, &QPushButton::clicked, this, &TfrmTradeBill::selectPartner);
    for (QLineEdit *e : {m_edtCustom, m_edtDBillCode, m_edtFpCode, m_edtRemark})
        e->installEventFilter(this);
    const BillKindInfo &k = BillKinds::info(kind);
    FieldLimits::bind(m_edtDBillCode, k.header, "DBillCode", QStringLiteral("订单号"));
    FieldLimits::bind(m_edtFpCode, k.header, "FpCode", u(tx.invoiceLabel));
    FieldLimits::bind(m_edtRemark, k.header, k.noteColumn, u(tx.remarkLabel));
    chainTabOrder({m_dDate, m_edtEmp, m_edtCustom, m_cbbStock, m_edtDBillCode, m_edtFpCode,
                   m_edtRemark});
    resize(1000, 640);
}

void TfrmTradeBill::addExtraButtons()
{
    // Labels for the received goods arrive with the label window.
    if (m_kind == BillKind::CKJH) {
        auto *labels = new QPushButton(QStringLiteral("打印条码(&N)"), this);
        labels->setObjectName(QStringLiteral("btnPrintBarCode"));
        labels->setEnabled(false);
        labels->setToolTip(QStringLiteral("功能建设中"));
        labels->setAutoDefault(false);
        buttonRow()->insertWidget(1, labels);
    }
}

QStringList TfrmTradeBill::columnTitles() const
{
    return leadingTitles() + QStringList{QStringLiteral("数量"), u(textsFor(m_kind).priceTitle),
                                         QStringLiteral("折扣"), QStringLiteral("折后价"),
                                         QStringLiteral("金额"), QStringLiteral("备注")};
}

QList<int> TfrmTradeBill::columnWidths() const
{
    return {40, 90, 130, 60, 50, 70, 40, 60, 70, 50, 70, 80, 120};
}

bool TfrmTradeBill::isEditable(int c) const
{
    return c == ColQty || c == ColPrice || c == ColJK || c == ColJKPrice || c == ColNote;
}

void TfrmTradeBill::installDelegates()
{
    for (int c : {int(ColQty), int(ColPrice), int(ColJK), int(ColJKPrice)})
        m_grid->setItemDelegateForColumn(c, numberDelegate(false, m_grid));
}

bool TfrmTradeBill::recomputesOn(int column) const
{
    return column >= ColQty && column <= ColJKPrice;
}

QList<int> TfrmTradeBill::requiredColumns() const
{
    return {ColSpName, ColColor, ColSize, ColQty, ColPrice, ColJK, ColJKPrice, ColMoney};
}

QList<int> TfrmTradeBill::numberColumns() const
{
    return {ColQty, ColPrice, ColJK, ColJKPrice};
}

QList<int> TfrmTradeBill::enterOrder() const
{
    // Enter walks the columns that want filling: style (picker), unit, quantity, price, amount.
    return {ColSpCode, ColDw, ColQty, ColPrice, ColMoney};
}

QString TfrmTradeBill::caption(TOpType opt) const
{
    const TradeTexts tx = textsFor(m_kind);
    return captionFor(opt, tx.newCaption, tx.editCaption, tx.viewCaption);
}

QString TfrmTradeBill::incompleteText() const
{
    return u(textsFor(m_kind).incomplete);
}

QString TfrmTradeBill::notSavedText() const
{
    return m_kind == BillKind::SXTH ? QStringLiteral("本单据尚未保存，不能执行审核操作。")
                                    : QStringLiteral("单据尚未保存，不能执行审核操作。");
}

void TfrmTradeBill::reportConfirmError(const QString &error)
{
    if (m_kind == BillKind::CKJH || m_kind == BillKind::CKTH)
        ShowError(QStringLiteral("错误：") + error);
    else
        ShowWarning(QStringLiteral("提示：") + error);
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
}

void TfrmTradeBill::fillLists()
{
    fillWarehouses();
    if (m_cbbStock->count() == 0 && m_opt != TOpType::otView) {
        ShowInfo(QStringLiteral("您还没有添加过货品仓库记录，现在就添加吧！"));
        AddStock();
        // The warehouse just added is there to choose at once.
        fillWarehouses();
    }
}

bool TfrmTradeBill::NewBill()
{
    if (!drawBillCode())
        return false;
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

bool TfrmTradeBill::load(const QString &code)
{
    const std::optional<BillStore::Bill> bill = fetchBill(code);
    if (!bill)
        return false;
    fillLists();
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
    // Rows past the first fifty need their cells too, or their lines would show blank and go
    // with the next save.
    for (int i = DefaultRows; i < m_grid->rowCount(); ++i)
        makeRow(i);
    int r = 0;
    for (const BillStore::Line &l : bill->lines) {
        putLineStart(r, l);
        setCell(r, ColQty, l.qty.shortString());
        setCell(r, ColPrice, l.price.shortString());
        setCell(r, ColJK, l.jk.shortString());
        setCell(r, ColJKPrice, l.jkPrice.shortString());
        setCell(r, ColMoney, l.money.shortString());
        setCell(r, ColNote, l.note);
        ++r;
    }
    numberRowsAfter(r, bill->lines);
    m_edtMoney->setText(h.billMoney.toString(std::min(formatDecimals(appState().MoneyFormat), 4)));
    return true;
}

void TfrmTradeBill::lockForView()
{
    m_btnSelectCustom->setEnabled(false);
}

bool TfrmTradeBill::checkHeader()
{
    const TradeTexts tx = textsFor(m_kind);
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
    return true;
}

BillStore::Header TfrmTradeBill::headerFromInputs() const
{
    BillStore::Header h = headerStart();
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
        BillStore::Line l = lineStart(r);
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

void TfrmTradeBill::putBarcodeHit(int row, const BillLines::GoodsHit &hit)
{
    const QString typeCode = QString::fromLatin1(BillKinds::info(m_kind).typeCode);
    putGoods(row, hit.spCode, hit.spName, hit.color, hit.size, hit.kg, hit.dw, QStringLiteral("1"),
             BillLines::proposedPrice(typeCode, hit).shortString());
}

void TfrmTradeBill::selectGoods()
{
    if (!goodsPickable())
        return;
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

bool TfrmTradeBill::enterOn(QObject *watched)
{
    if (watched == m_edtCustom) {
        selectPartner();
        return true;
    }
    if (watched == m_edtDBillCode || watched == m_edtFpCode) {
        m_edtRemark->setFocus();
        return true;
    }
    if (watched == m_edtRemark) {
        // The style cell takes no typing (goods come from the picker or a scan): Enter there
        // opens the picker.
        m_grid->setFocus();
        m_grid->setCurrentCell(0, ColSpCode);
        return true;
    }
    return false;
}
