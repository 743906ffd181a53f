#include "tfrmstockbill.h"

#include "core/app/appstate.h"
#include "core/bills/billconfirm.h"
#include "core/bills/billlines.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/util/routines.h"
#include "ui/bills/billpickers.h"
#include "ui/bills/tfrmtradebill.h"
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

QString u(const char *t) { return QString::fromUtf8(t); }

Money parsed(const QString &text)
{
    Money m;
    return Money::parseStrict(text, &m) ? m : Money();
}

int decimals(const QString &format) { return std::min(formatDecimals(format), 4); }

// Quantities and prices take digits and a point only; a counted quantity may be negative.
class NumberDelegate : public QStyledItemDelegate
{
public:
    NumberDelegate(bool negative, QObject *parent) : QStyledItemDelegate(parent), m_negative(negative) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(m_negative ? QStringLiteral("-?[0-9]*\\.?[0-9]{0,4}")
                                              : QStringLiteral("[0-9]*\\.?[0-9]{0,4}")),
                e));
        return w;
    }

private:
    bool m_negative;
};

// A list combo that reads its entries again each time it drops down, so a warehouse or type
// added meanwhile can be chosen without reopening the window.
class ListCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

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

bool &TfrmStockBill::runModal()
{
    return TfrmTradeBill::runModal();
}

TfrmStockBill::TfrmStockBill(BillKind kind, QWidget *parent)
    : TfrmBaseInput(parent), m_kind(kind), m_form(formFor(kind))
{
    const StockBillForm &f = m_form;
    setObjectName(QStringLiteral("frm%1Bill").arg(QLatin1String(BillKinds::info(kind).header)));
    // The key edit of the base form moves into the header grid.
    const QFormLayout::TakeRowResult taken = form()->takeRow(edtCode());
    if (taken.labelItem) {
        delete taken.labelItem->widget();
        delete taken.labelItem;
    }
    delete taken.fieldItem;
    // The code is drawn again when the bill is stored, so a typed code would never be kept.
    edtCode()->setReadOnly(true);
    edtCode()->setStyleSheet(QStringLiteral("background: #eeeeee"));

    auto edit = [this](const char *name, int max = 255) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(max);
        return e;
    };
    auto combo = [this](const char *name) {
        auto *c = new ListCombo(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false); // typing chooses nothing
        c->beforePopup = [this] { fillLists(); };
        return c;
    };
    m_dDate = new QDateEdit(QDate::currentDate(), this);
    m_dDate->setObjectName(QStringLiteral("dDate"));
    m_dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dDate->setCalendarPopup(true);
    m_edtEmp = edit("edtEmp");
    m_edtEmp->setReadOnly(true);
    m_btnSelectEmp = new QPushButton(QStringLiteral(">>"), this);
    m_btnSelectEmp->setObjectName(QStringLiteral("btnSelectEmp"));
    m_btnSelectEmp->setFixedWidth(34);
    m_btnSelectEmp->setAutoDefault(false);
    m_cbbStock = combo(f.outStockLabel ? "cbbInCK" : "cbbInStock");
    if (f.outStockLabel)
        m_cbbOutCK = combo("cbbOutCK");
    if (f.typeLabel)
        m_cbbType = combo(f.typeObject);
    if (f.noteLabel)
        m_edtNote = edit("edtNote");
    m_edtRemark = edit("edtRemark");
    if (f.total) {
        m_edtMoney = edit("edtMoney");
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
    m_btnSelectSP = new QPushButton(QStringLiteral("选择商品(&G)"), this);
    m_btnSelectSP->setObjectName(QStringLiteral("btnSelectSP"));
    m_btnSelectSP->setAutoDefault(false);
    scanRow->addWidget(m_btnSelectSP);
    if (f.barcodeType) {
        m_btnScan = new QCheckBox(QStringLiteral("使用扫描枪扫描条码"), this);
        m_btnScan->setObjectName(QStringLiteral("btnScan"));
        m_pnlSn = new QWidget(this);
        m_pnlSn->setObjectName(QStringLiteral("pnlSn"));
        auto *snLayout = new QHBoxLayout(m_pnlSn);
        snLayout->setContentsMargins(0, 0, 0, 0);
        snLayout->addWidget(new QLabel(QStringLiteral("条形码"), m_pnlSn));
        m_edtSn = edit("edtSn", 50);
        snLayout->addWidget(m_edtSn);
        m_pnlSn->hide();
        scanRow->addWidget(m_btnScan);
        scanRow->addWidget(m_pnlSn);
        connect(m_btnScan, &QCheckBox::toggled, this, [this](bool on) {
            m_pnlSn->setVisible(on);
            if (on) {
                m_edtSn->selectAll();
                m_edtSn->setFocus();
            }
        });
        m_edtSn->installEventFilter(this);
    }
    scanRow->addStretch();
    form()->addRow(scanRow);

    m_grid = new QTableWidget(DefaultRows, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("strGrid"));
    InitGrid();
    setBody(m_grid);

    m_btnSh = new QPushButton(QStringLiteral("审核(&Y)"), this);
    m_btnSh->setObjectName(QStringLiteral("btnSh"));
    m_btnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    m_btnPrint->setObjectName(QStringLiteral("btnPrint"));
    connect(m_btnPrint, &QPushButton::clicked, this,
            [this] { PrintBill(this, m_kind, edtCode()->text()); });
    for (QPushButton *b : {m_btnSh, m_btnPrint}) {
        b->setAutoDefault(false);
        buttonRow()->insertWidget(buttonRow()->count() - 1, b);
    }

    m_pMenu = new QMenu(this);
    m_pMenu->setObjectName(QStringLiteral("pMenu"));
    auto addAction = [this](const char *name, const QString &text, void (TfrmStockBill::*slotFn)()) {
        QAction *a = m_pMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slotFn);
        return a;
    };
    addAction("mmAddSp", QStringLiteral("增加信息"), &TfrmStockBill::selectGoods);
    addAction("mmDel", QStringLiteral("删除选中行"), &TfrmStockBill::mmDelClick);
    addAction("N2", QStringLiteral("复制表格信息"), &TfrmStockBill::N2Click);
    m_pMenu->addSeparator();
    addAction("mmAddRow", QStringLiteral("增加表格行"), &TfrmStockBill::mmAddRowClick);
    addAction("mmClean", QStringLiteral("清除表格数据"), &TfrmStockBill::mmCleanClick);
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
        // A stocktake line shows what its own colour and size hold.
        if (counting())
            refreshSystemQuantities();
    });

    btnAdd()->setEnabled(false);
    connect(btnAdd(), &QPushButton::clicked, this, &TfrmStockBill::btnAddClick);
    connect(btnSave(), &QPushButton::clicked, this, &TfrmStockBill::btnSaveClick);
    connect(m_btnSh, &QPushButton::clicked, this, &TfrmStockBill::btnShClick);
    connect(m_btnSelectEmp, &QPushButton::clicked, this, &TfrmStockBill::selectEmployee);
    connect(m_btnSelectSP, &QPushButton::clicked, this, &TfrmStockBill::selectGoods);
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *i) {
        if (i->column() == ColQty || i->column() == ColPrice)
            recompute();
    });
    // The recorded quantities of a stocktake belong to its warehouse: choosing another one
    // reads them again, so a difference is never taken against the wrong warehouse.
    if (counting()) {
        connect(m_cbbStock, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_loading)
                refreshSystemQuantities();
        });
    }
    connect(m_grid, &QTableWidget::cellClicked, this, &TfrmStockBill::cellChosen);
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { cellChosen(row, column); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column == ColSpCode && m_opt != TOpType::otView)
            selectGoods();
    });
    m_edtEmp->installEventFilter(this);
    if (m_edtNote)
        m_edtNote->installEventFilter(this);
    m_edtRemark->installEventFilter(this);
    m_grid->installEventFilter(this);
    resize(1000, 640);
}

bool TfrmStockBill::counting() const
{
    return BillKinds::info(m_kind).lineKind == LineKind::Count;
}

void TfrmStockBill::InitGrid()
{
    m_grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("款号款式"),
                                       QStringLiteral("商品名称"), QStringLiteral("颜色"),
                                       QStringLiteral("尺码"), QStringLiteral("商品规格"),
                                       QStringLiteral("单位"), u(m_form.col7), u(m_form.col8),
                                       u(m_form.col9), QStringLiteral("备注")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(25);
    m_grid->setAlternatingRowColors(true);
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::AlternateBase, QColor(249, 249, 249));
    m_grid->setPalette(pal);
    const int widths[] = {40, 90, 130, 60, 50, 70, 40, 70, 70, 80, 140};
    for (int c = 0; c < ColumnCount; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->setItemDelegateForColumn(ColQty, new NumberDelegate(counting(), m_grid));
    if (!counting())
        m_grid->setItemDelegateForColumn(ColPrice, new NumberDelegate(false, m_grid));
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    clearLines();
}

void TfrmStockBill::makeRow(int row)
{
    for (int c = 0; c < ColumnCount; ++c) {
        auto *item = new QTableWidgetItem;
        const bool editable = c == ColQty || c == ColNote || (c == ColPrice && !counting());
        if (!editable)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (c >= ColQty && c <= ColMoney)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, c, item);
    }
}

void TfrmStockBill::clearLines()
{
    const QSignalBlocker block(m_grid);
    m_grid->setRowCount(DefaultRows);
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        makeRow(r);
        m_grid->item(r, ColNo)->setText(QString::number(r + 1));
    }
}

QString TfrmStockBill::cell(int row, int column) const
{
    const QTableWidgetItem *i = m_grid->item(row, column);
    return i ? i->text().trimmed() : QString();
}

void TfrmStockBill::setCell(int row, int column, const QString &text)
{
    if (QTableWidgetItem *i = m_grid->item(row, column))
        i->setText(text);
}

bool TfrmStockBill::lineInUse(int row) const
{
    return !cell(row, ColSpCode).isEmpty();
}

bool TfrmStockBill::lineComplete(int row) const
{
    for (int c : {int(ColSpName), int(ColColor), int(ColSize), int(ColQty), int(ColPrice), int(ColMoney)}) {
        if (cell(row, c).isEmpty())
            return false;
    }
    return true;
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
    if (warehouses.isEmpty() && m_opt != TOpType::otView) {
        ShowInfo(QStringLiteral("您还没有添加过货品仓库记录，现在就添加吧！"));
        AddStock();
    }
}

bool TfrmStockBill::NewBill()
{
    const BillKindInfo &k = BillKinds::info(m_kind);
    try {
        edtCode()->setText(dm().GetBillCode(QLatin1String(k.header), QStringLiteral("BillCode"),
                                            QLatin1String(k.prefix))
                               .trimmed());
    } catch (const DbError &) {
        return false;
    }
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

void TfrmStockBill::showModal()
{
    FormHelpers::centre(this);
    ModuleIfTrue(QString::fromLatin1(BillKinds::info(m_kind).moduleKey), this);
    if (runModal())
        exec();
    else
        show();
}

void TfrmStockBill::AddRecord()
{
    setWindowTitle(u(m_form.newCaption));
    m_opt = TOpType::otAdd;
    fillLists();
    NewBill();
    showModal();
}

bool TfrmStockBill::load(const QString &code)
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
        setCell(r, ColNo, QString::number(l.sh));
        setCell(r, ColSpCode, l.spCode);
        setCell(r, ColSpName, l.spName);
        setCell(r, ColColor, l.color);
        setCell(r, ColSize, l.size);
        setCell(r, ColKg, l.kg);
        setCell(r, ColDw, l.dw);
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
    // The rows after the loaded lines are numbered on from the last line number.
    const int last = bill->lines.isEmpty() ? 0 : bill->lines.last().sh;
    for (int i = r; i < m_grid->rowCount(); ++i)
        setCell(i, ColNo, QString::number(last + i - r + 1));
    if (m_edtMoney)
        m_edtMoney->setText(h.billMoney.shortString());
    m_loading = false;
    return true;
}

void TfrmStockBill::EditRecord(const QString &ABillCode)
{
    setWindowTitle(u(m_form.editCaption));
    m_opt = TOpType::otEdit;
    if (!load(ABillCode))
        return;
    btnSave()->setEnabled(true);
    m_pMenu->findChild<QAction *>(QStringLiteral("mmClean"))->setEnabled(false);
    showModal();
}

void TfrmStockBill::ViewRecord(const QString &ABillCode)
{
    setWindowTitle(u(m_form.viewCaption));
    m_opt = TOpType::otView;
    if (!load(ABillCode))
        return;
    m_btnSelectSP->setEnabled(false);
    m_btnSelectSP->hide();
    m_btnSelectEmp->setEnabled(false);
    btnSave()->hide();
    m_btnSh->hide();
    btnAdd()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const char *name : {"mmAddSp", "mmAddRow", "mmDel", "mmClean"})
        m_pMenu->findChild<QAction *>(QLatin1String(name))->setEnabled(false);
    showModal();
}

void TfrmStockBill::btnAddClick()
{
    m_saved = false;
    m_opt = TOpType::otAdd;
    NewBill();
    btnAdd()->setEnabled(false);
    btnSave()->setEnabled(true);
    m_btnSh->setEnabled(true);
}

bool TfrmStockBill::CheckInput()
{
    const StockBillForm &f = m_form;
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
        ShowWarning(u(f.incomplete));
        return false;
    }
    // A cell that is not a number (".", too many digits) would be stored as 0.
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (!lineInUse(r))
            continue;
        for (int c : {int(ColQty), int(ColPrice)}) {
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
    BillStore::Header h;
    h.code = edtCode()->text().trimmed();
    h.date = m_dDate->date();
    h.man = m_edtEmp->text().trimmed();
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
        BillStore::Line l;
        l.sh = cell(r, ColNo).toInt();
        l.spCode = cell(r, ColSpCode);
        l.spName = cell(r, ColSpName);
        l.color = cell(r, ColColor);
        l.size = cell(r, ColSize);
        l.kg = cell(r, ColKg);
        l.dw = cell(r, ColDw);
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

bool TfrmStockBill::SaveNew()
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

bool TfrmStockBill::SaveChange()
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

void TfrmStockBill::btnSaveClick()
{
    if (m_opt == TOpType::otView) {
        ShowError(QStringLiteral("保存失败"));
        return;
    }
    if (!CheckInput())
        return;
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

bool TfrmStockBill::ConfirmBill()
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
        ShowWarning(u(m_form.notSaved));
        return false;
    case S::Busy:
        ShowWarning(QStringLiteral("系统正忙...请稍后再试。"));
        return false;
    case S::AlreadyConfirmed:
        ShowWarning(QString::fromUtf8(BillKinds::info(m_kind).alreadyConfirmed));
        return false;
    default:
        switch (m_form.failure) {
        case ConfirmFailure::AuditFailed:
            ShowError(QStringLiteral("审核失败。") + r.error);
            break;
        case ConfirmFailure::Error:
            ShowError(QStringLiteral("错误：") + r.error);
            break;
        case ConfirmFailure::Hint:
            ShowWarning(QStringLiteral("提示：") + r.error);
            break;
        }
        return false;
    }
}

void TfrmStockBill::btnShClick()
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

void TfrmStockBill::FillSpToGrid_SN(const QString &raw)
{
    const QString sn = raw.trimmed();
    if (sn.isEmpty() || !m_form.barcodeType)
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
    if (target >= m_grid->rowCount())
        mmAddRowClick(); // every row holds a line: the grid grows
    const QSignalBlocker block(m_grid);
    setCell(target, ColSpCode, hit->spCode);
    setCell(target, ColSpName, hit->spName);
    setCell(target, ColColor, hit->color);
    setCell(target, ColSize, hit->size);
    setCell(target, ColKg, hit->kg);
    setCell(target, ColDw, hit->dw);
    setCell(target, ColQty, QStringLiteral("1"));
    setCell(target, ColPrice,
            BillLines::proposedPrice(QString::fromLatin1(m_form.barcodeType), *hit).shortString());
    recompute();
}

void TfrmStockBill::selectGoods()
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

void TfrmStockBill::selectEmployee()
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
    (m_cbbOutCK ? m_cbbOutCK : m_cbbStock)->setFocus();
}

void TfrmStockBill::mmAddRowClick()
{
    const int rows = m_grid->rowCount();
    const int lastNo = rows > 0 ? cell(rows - 1, ColNo).toInt() : 0;
    const QSignalBlocker block(m_grid);
    m_grid->insertRow(rows);
    makeRow(rows);
    setCell(rows, ColNo, QString::number(lastNo + 1));
}

void TfrmStockBill::mmCleanClick()
{
    if (!AskYesNo(QStringLiteral("确定要清除表格中的数据吗？")))
        return;
    clearLines();
    recompute();
}

void TfrmStockBill::mmDelClick()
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

void TfrmStockBill::N2Click()
{
    QStringList lines;
    QString titles;
    for (int c = ColSpCode; c < ColumnCount; ++c)
        titles += m_grid->horizontalHeaderItem(c)->text().trimmed() + QLatin1Char('\t');
    lines << titles;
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

void TfrmStockBill::cellChosen(int row, int column)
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

void TfrmStockBill::moveOnFrom(int row, int column)
{
    const int *order = m_form.enterOrder;
    int n = 0;
    while (n < 5 && order[n] >= 0)
        ++n;
    int i = 0;
    while (i < n && order[i] != column)
        ++i;
    if (i >= n - 1) {
        // The last step (or a column off the walk): the next row, or saving on the last one.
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
    QTableWidgetItem *next = m_grid->item(row, order[i + 1]);
    if (next && (next->flags() & Qt::ItemIsEditable))
        m_grid->editItem(next);
}

bool TfrmStockBill::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && m_edtSn && watched == m_edtSn) {
            FillSpToGrid_SN(m_edtSn->text());
            m_edtSn->selectAll();
            m_edtSn->setFocus();
            return true;
        }
        if (enter && watched == m_edtEmp) {
            selectEmployee();
            return true;
        }
        if (enter && m_edtNote && watched == m_edtNote) {
            m_edtRemark->setFocus();
            return true;
        }
        if (enter && watched == m_edtRemark) {
            m_grid->setFocus();
            m_grid->setCurrentCell(0, ColSpCode);
            return true;
        }
        if (enter && watched == m_grid && m_grid->currentRow() >= 0) {
            moveOnFrom(m_grid->currentRow(), m_grid->currentColumn());
            return true;
        }
    }
    return TfrmBaseInput::eventFilter(watched, event);
}

void TfrmStockBill::keyPressEvent(QKeyEvent *event)
{
    // Enter does not close the window: each field decides what Enter does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    TfrmBaseInput::keyPressEvent(event);
}
