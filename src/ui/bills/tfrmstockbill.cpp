#include "tfrmstockbill.h"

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

#include <functional>

// How a failed confirmation is reported.
enum class ConfirmFailure
{
    Hint,        // "提示：" + the database's text, a warning
    AuditFailed, // "审核失败。" + the text, an error box
    Error        // "错误：" + the text, an error box
};

// What differs between the four windows, as one table.
struct StockBillForm
{
    BillKind kind;
    const char *newCaption, *editCaption, *viewCaption;
    const char *stockLabel;    // the one warehouse, or the receiving one of a transfer
    const char *outStockLabel; // the sending warehouse of a transfer, else nullptr
    const char *typeLabel;     // the in/out type, or nullptr
    const char *typeObject;
    const char *noteLabel;     // nullptr: the bill's one text is the remark field
    const char *remarkLabel;
    bool total;                // the bill total "单据金额"
    const char *col7, *col8, *col9;
    const char *noStock, *noOutStock, *noType, *incomplete, *notSaved;
    ConfirmFailure failure;
    const char *pickerType;  // the bill type the goods picker shows prices for
    const char *barcodeType; // the bill type barcode entry proposes prices for; nullptr: no barcodes
    int enterOrder[5];       // the columns Enter walks, ended by -1
};

namespace {

using C = TfrmStockBill;

const StockBillForm Forms[] = {
    {BillKind::SPRK, "新建其它入库单", "编辑其它入库单", "浏览其它入库单", "入库仓库 ", nullptr,
     "入库类型", "cbbRkType", "入库说明", "备注信息", true, "数量", "单价", "金额",
     "请选择入库仓库。", nullptr, "请选择入库类型。",
     "表格中的商品资料填写不完整。如：颜色、尺码、数量等。", "单据尚未保存，不能执行审核操作。",
     ConfirmFailure::Hint, "RK", "RK", {C::ColSpCode, C::ColDw, C::ColQty, -1}},
    {BillKind::SPCK, "新建其它出库单", "编辑其它出库单", "浏览商品出库单", "出库仓库", nullptr,
     "出库类型", "cbbCKType", "出库说明", "备注信息", true, "数量", "单价", "金额",
     "请选择出库的仓库。", nullptr, "请选择出库类型。",
     "表格中的商品资料填写不完整。如：颜色、尺码、数量等。", "本单据尚未保存，不能执行审核操作。",
     ConfirmFailure::AuditFailed, "CK", "CK", {C::ColSpCode, C::ColDw, C::ColQty, -1}},
    {BillKind::CKDB, "新建仓库调拨单", "编辑仓库调拨单", "查看仓库调拨单", "调入仓库", "调出仓库",
     nullptr, nullptr, nullptr, "摘要说明", false, "数量", "单价", "金额", "请选择调入的仓库。",
     "请选择调出的仓库。", nullptr, "表格中的商品资料填写不完整。如:颜色、尺码、数量、单价",
     "单据尚未保存，不能执行审核操作。", ConfirmFailure::Hint, "DB", "RK",
     {C::ColSpCode, C::ColDw, C::ColQty, -1}},
    // The counted quantity is the one cell the operator must type, so Enter stops there.
    {BillKind::KCPD, "新建商品盘点单", "编辑商品盘点单", "浏览商品盘点单", "盘点仓库", nullptr, nullptr,
     nullptr, "盘点说明", "盘点备注", false, "实际库存", "系统库存", "损溢数量", "请选择盘点的仓库。",
     nullptr, nullptr, "表格中的商品资料填写不完整。如：颜色、尺码、数量等",
     "本单据尚未保存，不能执行审核操作。", ConfirmFailure::Error, "PD", nullptr,
     {C::ColSpCode, C::ColDw, C::ColPDQty, C::ColDiff, -1}},
};

const StockBillForm &formFor(BillKind kind)
{
    for (const StockBillForm &f : Forms) {
        if (f.kind == kind)
            return f;
    }
    return Forms[0];
}

int decimals(const QString &format) { return std::min(formatDecimals(format), 4); }

QString keyOf(const QComboBox *c) { return TextBefore(c->currentText(), QStringLiteral(")")).trimmed(); }
QString nameOf(const QComboBox *c) { return TextAfter(c->currentText(), QStringLiteral(")")).trimmed(); }

// Shows `text` in a list combo, adding it when the list no longer holds it (a type or warehouse
// renamed or removed since the bill was stored keeps its stored text).
void showText(QComboBox *c, const QString &text)
{
    if (text.trimmed().isEmpty()) {
        c->setCurrentIndex(-1);
        return;
    }
    int i = c->findText(text.trimmed());
    if (i < 0) {
        c->addItem(text.trimmed());
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

} // namespace

TfrmStockBill::TfrmStockBill(BillKind kind, QWidget *parent)
    : TfrmGoodsBillBase(kind, parent), m_form(formFor(kind))
{
    const StockBillForm &f = m_form;
    moveCodeIntoHeader();

    auto combo = [this](const char *name) {
        auto *c = new ListCombo(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false); // typing chooses nothing
        c->beforePopup = [this] { fillLists(); };
        return c;
    };
    makeDateAndEmployee();
    m_cbbStock = combo(f.outStockLabel ? "cbbInCK" : "cbbInStock");
    if (f.outStockLabel)
        m_cbbOutCK = combo("cbbOutCK");
    if (f.typeLabel)
        m_cbbType = combo(f.typeObject);
    if (f.noteLabel)
        m_edtNote = makeEdit("edtNote");
    m_edtRemark = makeEdit("edtRemark");
    if (f.total) {
        m_edtMoney = makeEdit("edtMoney");
        m_edtMoney->setReadOnly(true); // every recompute writes it
        m_edtMoney->setAlignment(Qt::AlignRight);
        m_edtMoney->setStyleSheet(QStringLiteral("background: #eeeeee"));
    }

    auto *header = new QGridLayout;
    int slot = 0;
    auto put = [&](const QString &label, QWidget *w, QWidget *extra = nullptr, int span = 1) {
        const int row = slot / 3, col = slot % 3;
        header->addWidget(new QLabel(label, this), row, col * 2);
        if (extra) {
            auto *h = new QHBoxLayout;
            h->addWidget(w, 1);
            h->addWidget(extra);
            header->addLayout(h, row, col * 2 + 1);
        } else {
            header->addWidget(w, row, col * 2 + 1, 1, span * 2 - 1);
        }
        slot += span;
    };
    put(QStringLiteral("单据编号"), edtCode());
    put(QStringLiteral("业务日期"), m_dDate);
    put(QStringLiteral("经手人"), m_edtEmp, m_btnSelectEmp);
    if (m_cbbOutCK)
        put(u(f.outStockLabel), m_cbbOutCK);
    put(u(f.stockLabel), m_cbbStock);
    if (m_cbbType)
        put(u(f.typeLabel), m_cbbType);
    if (m_edtMoney)
        put(QStringLiteral("单据金额"), m_edtMoney);
    slot = (slot + 2) / 3 * 3;
    if (m_edtNote)
        put(u(f.noteLabel), m_edtNote);
    put(u(f.remarkLabel), m_edtRemark, nullptr, 3 - slot % 3);
    form()->addRow(header);

    auto *scanRow = new QHBoxLayout;
    makeSelectGoodsButton();
    scanRow->addWidget(m_btnSelectSP);
    if (f.barcodeType) {
        makeScanPanel(false);
        scanRow->addWidget(m_btnScan);
        scanRow->addWidget(m_pnlSn);
    }
    scanRow->addStretch();
    form()->addRow(scanRow);

    makeGrid();
    makeBillButtons();
    makeMenuAndConnections();
    // The recorded quantities of a stocktake belong to its warehouse: choosing another one
    // reads them again, so a difference is never taken against the wrong warehouse.
    if (counting()) {
        connect(m_cbbStock, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_loading)
                refreshSystemQuantities();
        });
    }
    const BillKindInfo &k = BillKinds::info(kind);
    if (m_edtNote) {
        m_edtNote->installEventFilter(this);
        FieldLimits::bind(m_edtNote, k.header, k.noteColumn, u(f.noteLabel));
    }
    m_edtRemark->installEventFilter(this);
    FieldLimits::bind(m_edtRemark, k.header, k.remarkColumn ? k.remarkColumn : k.noteColumn,
                      u(f.remarkLabel));
    QList<QWidget *> chain{m_dDate, m_edtEmp};
    for (QWidget *w : std::initializer_list<QWidget *>{m_cbbOutCK, m_cbbStock, m_cbbType, m_edtNote, m_edtRemark})
        if (w)
            chain << w;
    chainTabOrder(chain);
    resize(1000, 640);
}

bool TfrmStockBill::counting() const
{
    return BillKinds::info(m_kind).lineKind == LineKind::Count;
}

QStringList TfrmStockBill::columnTitles() const
{
    return leadingTitles() + QStringList{u(m_form.col7), u(m_form.col8), u(m_form.col9),
                                         QStringLiteral("备注")};
}

QList<int> TfrmStockBill::columnWidths() const
{
    return {40, 90, 130, 60, 50, 70, 40, 70, 70, 80, 140};
}

bool TfrmStockBill::isEditable(int c) const
{
    return c == ColQty || c == ColNote || (c == ColPrice && !counting());
}

void TfrmStockBill::installDelegates()
{
    // A counted quantity may be negative.
    m_grid->setItemDelegateForColumn(ColQty, numberDelegate(counting(), m_grid));
    if (!counting())
        m_grid->setItemDelegateForColumn(ColPrice, numberDelegate(false, m_grid));
}

bool TfrmStockBill::recomputesOn(int column) const
{
    return column == ColQty || column == ColPrice;
}

QList<int> TfrmStockBill::requiredColumns() const
{
    return {ColSpName, ColColor, ColSize, ColQty, ColPrice, ColMoney};
}

QList<int> TfrmStockBill::numberColumns() const
{
    return {ColQty, ColPrice};
}

QList<int> TfrmStockBill::enterOrder() const
{
    QList<int> order;
    for (int c : m_form.enterOrder) {
        if (c < 0)
            break;
        order << c;
    }
    return order;
}

QString TfrmStockBill::caption(TOpType opt) const
{
    return captionFor(opt, m_form.newCaption, m_form.editCaption, m_form.viewCaption);
}

QString TfrmStockBill::incompleteText() const
{
    return u(m_form.incomplete);
}

QString TfrmStockBill::notSavedText() const
{
    return u(m_form.notSaved);
}

void TfrmStockBill::reportConfirmError(const QString &error)
{
    switch (m_form.failure) {
    case ConfirmFailure::AuditFailed:
        ShowError(QStringLiteral("审核失败。") + error);
        break;
    case ConfirmFailure::Error:
        ShowError(QStringLiteral("错误：") + error);
        break;
    case ConfirmFailure::Hint:
        ShowWarning(QStringLiteral("提示：") + error);
        break;
    }
}

void TfrmStockBill::recompute()
{
    const QSignalBlocker block(m_grid);
    const AppState &s = appState();
    Money total;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (!lineInUse(r) || cell(r, ColSpName).isEmpty() || cell(r, ColQty).isEmpty()
            || cell(r, ColPrice).isEmpty())
            continue;
        const Money a = parsed(cell(r, ColQty));
        const Money b = parsed(cell(r, ColPrice));
        if (counting()) {
            setCell(r, ColDiff, (a - b).toString(decimals(s.CountFormat)));
        } else {
            const Money money = a.times(b).rounded(decimals(s.PriceFormat));
            setCell(r, ColMoney, money.toString(decimals(s.PriceFormat)));
            total += money;
        }
    }
    if (m_edtMoney)
        m_edtMoney->setText(total.toString(decimals(s.MoneyFormat)));
}

Money TfrmStockBill::systemQuantity(const QString &code, const QString &color, const QString &size) const
{
    const int stock = keyOf(m_cbbStock).toInt();
    const QVariant v = Db::scalar(dm().ADOCon(),
                                  QStringLiteral("SELECT SpCount FROM StockInfo WHERE StockID = ? AND SpCode = ?"
                                                 " AND SpColor = ? AND SpSize = ?"),
                                  {stock, code.trimmed(), color.trimmed(), size.trimmed()});
    return v.isValid() ? Money::fromVariant(v) : Money();
}

void TfrmStockBill::refreshSystemQuantities()
{
    if (keyOf(m_cbbStock).isEmpty())
        return;
    try {
        const QSignalBlocker block(m_grid);
        for (int r = 0; r < m_grid->rowCount(); ++r) {
            if (lineInUse(r))
                setCell(r, ColSysQty, systemQuantity(cell(r, ColSpCode), cell(r, ColColor),
                                                     cell(r, ColSize)).shortString());
        }
    } catch (const DbError &e) {
        ShowError(e.text());
    }
    recompute();
}

void TfrmStockBill::pickedIntoCell()
{
    // A stocktake line shows what its own colour and size hold.
    if (counting())
        refreshSystemQuantities();
}

void TfrmStockBill::fillLists()
{
    const QString stock = m_cbbStock->currentText();
    const QString out = m_cbbOutCK ? m_cbbOutCK->currentText() : QString();
    QStringList warehouses;
    try {
        QSqlQuery q = Db::exec(dm().ADOCon(), QStringLiteral("SELECT ID, CKName FROM ZlCKInfo ORDER BY ID"));
        while (q.next())
            warehouses << q.value(0).toString() + QLatin1Char(')') + q.value(1).toString().trimmed();
    } catch (const DbError &) {
    }
    const bool wasLoading = m_loading;
    m_loading = true;
    for (QComboBox *c : {m_cbbStock, m_cbbOutCK}) {
        if (!c)
            continue;
        const QString current = c == m_cbbStock ? stock : out;
        c->clear();
        c->addItems(warehouses);
        showText(c, current);
    }
    if (m_cbbType) {
        const QString current = m_cbbType->currentText();
        m_cbbType->clear();
        try {
            QSqlQuery q = Db::exec(dm().ADOCon(),
                                   QStringLiteral("SELECT ClassName FROM ZlInOutType ORDER BY iID"));
            while (q.next())
                m_cbbType->addItem(q.value(0).toString().trimmed());
        } catch (const DbError &) {
        }
        showText(m_cbbType, current);
    }
    m_loading = wasLoading;
    if (warehouses.isEmpty() && m_opt != TOpType::otView && !m_addingStock) {
        ShowInfo(QStringLiteral("您还没有添加过货品仓库记录，现在就添加吧！"));
        m_addingStock = true;
        AddStock();
        // The warehouse just added is there to choose at once.
        fillLists();
        m_addingStock = false;
    }
}

bool TfrmStockBill::NewBill()
{
    if (!drawBillCode())
        return false;
    m_dDate->setDate(QDate::currentDate());
    m_edtEmp->clear();
    if (m_edtNote)
        m_edtNote->clear();
    m_edtRemark->clear();
    m_loading = true;
    for (QComboBox *c : {m_cbbStock, m_cbbOutCK, m_cbbType}) {
        if (c)
            c->setCurrentIndex(-1);
    }
    m_loading = false;
    if (m_edtMoney)
        m_edtMoney->setText(QStringLiteral("0"));
    clearLines();
    return true;
}

bool TfrmStockBill::load(const QString &code)
{
    const std::optional<BillStore::Bill> bill = fetchBill(code);
    if (!bill)
        return false;
    fillLists();
    m_loading = true;
    const BillStore::Header &h = bill->header;
    const bool transfer = BillKinds::info(m_kind).transfer;
    edtCode()->setText(h.code.trimmed());
    m_dDate->setDate(h.date.isValid() ? h.date : QDate::currentDate());
    m_edtEmp->setText(h.man);
    if (m_edtNote) {
        m_edtNote->setText(h.note);
        m_edtRemark->setText(h.remark);
    } else {
        m_edtRemark->setText(h.note);
    }
    if (transfer) {
        showText(m_cbbStock, dm().GetCKInfo(h.inCk));
        showText(m_cbbOutCK, dm().GetCKInfo(h.outCk));
    } else {
        showText(m_cbbStock, dm().GetCKInfo(h.ckId));
    }
    if (m_cbbType)
        showText(m_cbbType, h.inOutType);
    clearLines();
    const QSignalBlocker block(m_grid);
    if (bill->lines.size() > m_grid->rowCount())
        m_grid->setRowCount(int(bill->lines.size()));
    for (int i = DefaultRows; i < m_grid->rowCount(); ++i)
        makeRow(i);
    int r = 0;
    for (const BillStore::Line &l : bill->lines) {
        putLineStart(r, l);
        if (counting()) {
            setCell(r, ColPDQty, l.pdQty.shortString());
            setCell(r, ColSysQty, l.sysQty.shortString());
            setCell(r, ColDiff, l.qty.shortString());
        } else {
            setCell(r, ColQty, l.qty.shortString());
            setCell(r, ColPrice, l.price.shortString());
            setCell(r, ColMoney, l.money.shortString());
        }
        setCell(r, ColNote, l.note);
        ++r;
    }
    numberRowsAfter(r, bill->lines);
    if (m_edtMoney)
        m_edtMoney->setText(h.billMoney.shortString());
    m_loading = false;
    return true;
}

bool TfrmStockBill::checkHeader()
{
    const StockBillForm &f = m_form;
    if (keyOf(m_cbbStock).isEmpty()) {
        ShowWarning(u(f.noStock));
        m_cbbStock->showPopup();
        return false;
    }
    if (m_cbbOutCK) {
        if (keyOf(m_cbbOutCK).isEmpty()) {
            ShowWarning(u(f.noOutStock));
            m_cbbOutCK->showPopup();
            return false;
        }
        if (keyOf(m_cbbOutCK) == keyOf(m_cbbStock)) {
            ShowWarning(QStringLiteral("调出与调入仓库相同，不能执行操作，请重新选择。"));
            return false;
        }
    }
    if (m_cbbType && m_cbbType->currentText().trimmed().isEmpty()) {
        ShowWarning(u(f.noType));
        m_cbbType->showPopup();
        return false;
    }
    return true;
}

bool TfrmStockBill::checkLines()
{
    // A variant counted on two lines would have its difference posted twice.
    if (counting()) {
        for (int r = 0; r < m_grid->rowCount(); ++r) {
            if (!lineInUse(r))
                continue;
            for (int o = 0; o < r; ++o) {
                if (lineInUse(o) && cell(o, ColSpCode) == cell(r, ColSpCode)
                    && cell(o, ColColor) == cell(r, ColColor) && cell(o, ColSize) == cell(r, ColSize)) {
                    ShowWarning(QStringLiteral("第%1行与第%2行是同一商品的同一颜色、尺码，请只保留一行。")
                                    .arg(o + 1)
                                    .arg(r + 1));
                    m_grid->setCurrentCell(r, ColSpCode);
                    return false;
                }
            }
        }
    }
    return true;
}

BillStore::Header TfrmStockBill::headerFromInputs() const
{
    BillStore::Header h = headerStart();
    if (m_edtNote) {
        h.note = m_edtNote->text().trimmed();
        h.remark = m_edtRemark->text().trimmed();
    } else {
        h.note = m_edtRemark->text().trimmed();
    }
    if (m_cbbOutCK) {
        h.inCk = keyOf(m_cbbStock).toInt();
        h.inCkName = nameOf(m_cbbStock);
        h.outCk = keyOf(m_cbbOutCK).toInt();
        h.outCkName = nameOf(m_cbbOutCK);
    } else {
        h.ckId = keyOf(m_cbbStock).toInt();
    }
    if (m_cbbType)
        h.inOutType = m_cbbType->currentText().trimmed();
    if (m_edtMoney)
        h.billMoney = parsed(m_edtMoney->text());
    return h;
}

QList<BillStore::Line> TfrmStockBill::linesFromGrid() const
{
    QList<BillStore::Line> lines;
    const int needed = counting() ? ColDiff : ColQty;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (!lineInUse(r) || cell(r, needed).isEmpty())
            continue;
        BillStore::Line l = lineStart(r);
        if (counting()) {
            l.pdQty = parsed(cell(r, ColPDQty));
            l.sysQty = parsed(cell(r, ColSysQty));
            l.qty = parsed(cell(r, ColDiff));
        } else {
            l.qty = parsed(cell(r, ColQty));
            l.price = parsed(cell(r, ColPrice));
            l.money = parsed(cell(r, ColMoney));
        }
        l.note = cell(r, ColNote);
        lines << l;
    }
    return lines;
}

void TfrmStockBill::putBarcodeHit(int target, const BillLines::GoodsHit &hit)
{
    if (target >= m_grid->rowCount())
        mmAddRowClick(); // every row holds a line: the grid grows
    const QSignalBlocker block(m_grid);
    setCell(target, ColSpCode, hit.spCode);
    setCell(target, ColSpName, hit.spName);
    setCell(target, ColColor, hit.color);
    setCell(target, ColSize, hit.size);
    setCell(target, ColKg, hit.kg);
    setCell(target, ColDw, hit.dw);
    setCell(target, ColQty, QStringLiteral("1"));
    setCell(target, ColPrice,
            BillLines::proposedPrice(QString::fromLatin1(m_form.barcodeType), hit).shortString());
}

void TfrmStockBill::selectGoods()
{
    if (!goodsPickable())
        return;
    // A stocktake reads what its warehouse holds of each line.
    if (counting() && keyOf(m_cbbStock).isEmpty()) {
        ShowWarning(QStringLiteral("请选择待盘点的仓库。"));
        m_cbbStock->showPopup();
        return;
    }
    if (!BillPickers::goods())
        return;
    const std::optional<GoodsPick> pick =
        BillPickers::goods()(this, QString::fromLatin1(m_form.pickerType));
    if (!pick)
        return;
    const int first = std::max(0, m_grid->currentRow());
    int row = first;
    const Money price = m_kind == BillKind::SPCK ? pick->outPrice : pick->price;
    try {
        for (const GoodsPickLine &v : pick->lines) {
            if (row >= m_grid->rowCount())
                mmAddRowClick();
            const QSignalBlocker block(m_grid);
            setCell(row, ColSpCode, pick->code.trimmed());
            setCell(row, ColSpName, pick->name.trimmed());
            setCell(row, ColColor, v.color.trimmed());
            setCell(row, ColSize, v.size.trimmed());
            setCell(row, ColKg, pick->kg.trimmed());
            setCell(row, ColDw, pick->dw.trimmed());
            if (counting()) {
                // The count is typed by the operator; the picker's quantity is not a count.
                setCell(row, ColPDQty, QString());
                setCell(row, ColSysQty, systemQuantity(pick->code, v.color, v.size).shortString());
                setCell(row, ColDiff, QString());
            } else {
                setCell(row, ColQty, v.quantityText());
                setCell(row, ColPrice, price.shortString());
            }
            ++row;
        }
    } catch (const DbError &e) {
        ShowError(e.text());
    }
    recompute();
    m_grid->setCurrentCell(first, ColQty);
    m_grid->setFocus();
}

QWidget *TfrmStockBill::afterEmployee() const
{
    return m_cbbOutCK ? m_cbbOutCK : m_cbbStock;
}

bool TfrmStockBill::enterOn(QObject *watched)
{
    if (m_edtNote && watched == m_edtNote) {
        m_edtRemark->setFocus();
        return true;
    }
    if (watched == m_edtRemark) {
        m_grid->setFocus();
        m_grid->setCurrentCell(0, ColSpCode);
        return true;
    }
    return false;
}
