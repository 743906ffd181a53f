/*
 * Runs the register dialog. Text typed or scanned into edtSN goes through addScanned, which looks
 * the goods up over TillLink and either adds a line to the TillLineModel or parks the text in the
 * pending list with a reason. Keys reach their commands through eventFilter on the scan box and
 * the grid, which asks the CommandSet for a key's command before it treats Enter as a scan.
 * Checkout checks the bill with CanSave, makes sure a shift is open, and takes the payment in
 * TfrmGetMoney. It then stores the sale through store and storeNew, on the server or, while
 * offline, in the till's journal copy. The constructor's order matters: settings load before the
 * link starts, and InitGrid and NewBill run only once the link and shift exist.
 */
#include "tfrmpos.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/pos/poslookup.h"
#include "ui/common/commandset.h"
#include "ui/common/prompter.h"
#include "ui/pos/dialogparts.h"
#include "ui/pos/posdialogs.h"
#include "ui/pos/tilldevices.h"
#include "ui/pos/tilllinemodel.h"
#include "ui/pos/tilllinewalk.h"
#include "ui/pos/tillshift.h"
#include "ui/pos/tilllink.h"
#include "core/pos/tilljournal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The customer text of a walk-in sale. header() leaves unitCode and unitName empty when edtCustom
// shows exactly this text, and EditRecord shows it when a stored bill's unit name equals it.
const QString WalkIn = QString::fromUtf8(PosStore::WalkInName);

// Reads the low byte as red, the next as green and the third as blue. For example, 0x0080FF gives
// red 0xFF, green 0x80 and blue 0x00, an orange. Any fourth byte is ignored.
QColor fromRgbInt(int rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Header fields only show values. They are read-only and never take focus, so the keyboard stays
// with the scan box.
QLineEdit *headerEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// What each of the till's keys does.
constexpr std::pair<CommandId, void (TfrmPos::*)()> KeyHandlers[] = {
    {CommandId::TillHold, &TfrmPos::holdBill},          {CommandId::TillRecall, &TfrmPos::recallBill},
    {CommandId::TillCashier, &TfrmPos::changeCashier},  {CommandId::TillCustomer, &TfrmPos::chooseCustomer},
    {CommandId::TillQuantity, &TfrmPos::changeQty},     {CommandId::TillPrice, &TfrmPos::changePrice},
    {CommandId::TillClear, &TfrmPos::clearLines},       {CommandId::TillReprint, &TfrmPos::reprint},
    {CommandId::TillDesign, &TfrmPos::designReceipt},   {CommandId::TillCheckout, &TfrmPos::checkout},
    {CommandId::TillDrawer, &TfrmPos::openDrawer},      {CommandId::TillSettings, &TfrmPos::openSettings},
    {CommandId::TillDeleteLine, &TfrmPos::deleteLine},
};
// The shift's keys.
constexpr std::pair<CommandId, void (TillShift::*)()> ShiftKeys[] = {
    {CommandId::TillCashMove, &TillShift::cashMove}, {CommandId::TillShiftReport, &TillShift::showReport},
    {CommandId::TillShiftClose, &TillShift::close}};

} // namespace

// Splits at the first ")". "3)总仓" gives "3", and "a)b)c" gives "a". A text with no ")" is returned
// whole (trimmed), so a bare name counts as a code.
QString TfrmPos::codeOf(const QString &entry)
{
    const qsizetype cut = entry.indexOf(QLatin1Char(')'));
    return (cut < 0 ? entry : entry.left(cut)).trimmed();
}

// Takes the text after the first ")". "3)总仓" gives "总仓", and a text with no ")" gives an empty
// name.
QString TfrmPos::nameOf(const QString &entry)
{
    const qsizetype cut = entry.indexOf(QLatin1Char(')'));
    return (cut < 0 ? QString() : entry.mid(cut + 1)).trimmed();
}

TfrmPos::TfrmPos(Services &services, QWidget *parent) : QDialog(parent), WithServices(services)
{
    setObjectName(QStringLiteral("frmPos"));
    setWindowTitle(QStringLiteral("前台收银"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    const AppState &app = appState();
    // The decimal places of prices, money and counts are read once here and used by the line model
    // and by every text shown. A format change takes effect only in a newly built dialog.
    m_priceDecimals = formatDecimals(app.PriceFormat);
    m_moneyDecimals = formatDecimals(app.MoneyFormat);
    m_countDecimals = formatDecimals(app.CountFormat);
    m_lines = new TillLineModel(m_countDecimals, m_priceDecimals, m_moneyDecimals, this);

    auto *root = new QVBoxLayout(this);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("pnlTop"));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = font();
    titleFont.setPointSize(titleFont.pointSize() + 10);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    root->addWidget(lblTitle);

    auto *head = new QGridLayout;
    edtCode = headerEdit(this, QStringLiteral("edtCode"));
    edtCode->setPlaceholderText(QStringLiteral("结帐时生成"));
    edtMan = headerEdit(this, QStringLiteral("edtMan"));
    edtCustom = headerEdit(this, QStringLiteral("edtCustom"));
    dDate = headerEdit(this, QStringLiteral("dDate"));
    edtStock = headerEdit(this, QStringLiteral("edtStock"));
    edtYsMoney = headerEdit(this, QStringLiteral("edtYsMoney"));
    QFont big = font();
    big.setPointSize(big.pointSize() + 12);
    big.setBold(true);
    edtYsMoney->setFont(big);
    edtYsMoney->setStyleSheet(QStringLiteral("color: #c00000;"));
    head->addWidget(new QLabel(QStringLiteral("单号："), this), 0, 0);
    head->addWidget(edtCode, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("收银员："), this), 0, 2);
    head->addWidget(edtMan, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("顾客："), this), 0, 4);
    head->addWidget(edtCustom, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("日期："), this), 1, 0);
    head->addWidget(dDate, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("仓库："), this), 1, 2);
    head->addWidget(edtStock, 1, 3);
    auto *totalLabel = new QLabel(QStringLiteral("总计  "), this);
    totalLabel->setFont(big);
    head->addWidget(totalLabel, 1, 4);
    head->addWidget(edtYsMoney, 1, 5);
    root->addLayout(head);

    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    DBGRID = new QTableView(this);
    DBGRID->setObjectName(QStringLiteral("DBGRID"));
    DBGRID->setModel(m_lines);
    DBGRID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGRID->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGRID->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGRID->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGRID->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBGRID->setAlternatingRowColors(true);
    DBGRID->setFocusPolicy(Qt::ClickFocus);
    left->addWidget(DBGRID, 1);
    lblFooter = new QLabel(this);
    lblFooter->setObjectName(QStringLiteral("lblFooter"));
    left->addWidget(lblFooter);
    // The header total and the footer are repainted whenever the model reports new totals, so no
    // command has to refresh them itself.
    connect(m_lines, &TillLineModel::totalsChanged, this, &TfrmPos::showTotals);
    auto *scanRow = new QHBoxLayout;
    scanRow->addWidget(new QLabel(QStringLiteral("扫描条形码或输入编码(款号/款式)、商品名称"), this));
    edtSN = new QLineEdit(this);
    edtSN->setObjectName(QStringLiteral("edtSN"));
    QFont scanFont = font();
    scanFont.setPointSize(scanFont.pointSize() + 6);
    edtSN->setFont(scanFont);
    scanRow->addWidget(edtSN, 1);
    scanRow->addWidget(new QLabel(QStringLiteral("用键盘手工输入后，请按回车 "), this));
    left->addLayout(scanRow);
    lblScanNote = new QLabel(this);
    lblScanNote->setObjectName(QStringLiteral("lblScanNote"));
    lblScanNote->setStyleSheet(QStringLiteral("color: #d00000; font-weight: bold;"));
    left->addWidget(lblScanNote);
    auto *pendingRow = new QHBoxLayout;
    auto *pendingLabel = new QLabel(QStringLiteral("待处理扫描\n（空白处回车或\nTab 后回车处理，\nDelete 删除）"), this);
    pendingRow->addWidget(pendingLabel);
    lstPending = new PendingScans(this);
    pendingRow->addWidget(lstPending, 1);
    left->addLayout(pendingRow);
    // The pending list asks for an entry to be resolved, or for focus to go back to the scan box.
    // Both are handled here so the list needs no knowledge of the sale.
    connect(lstPending, &PendingScans::resolveWanted, this, [this](int index) { resolvePending(index); });
    connect(lstPending, &PendingScans::backToScanBox, edtSN, [this] { edtSN->setFocus(); });
    middle->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    // The keys reach their commands through the scan box and the grid (eventFilter), so a key
    // typed elsewhere (a dialog, the waiting list) stays that widget's own. 结帐 of a held bill
    // opened from a list needs that list's right; opened from the menu, none.
    m_commands = new CommandSet(session(), this, {CommandScope::Till}, [this] { return m_listModule; },
                                CommandSet::Shortcuts::Dispatched);
    // Binds one command and adds its button to the right column. Buttons never take focus, so a
    // click leaves the cursor where it was, normally the scan box.
    const auto key = [&](CommandId id, CommandSet::Handler run) {
        m_commands->bind(id, std::move(run));
        QPushButton *button = m_commands->makeButton(id, this, true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumHeight(34);
        right->addWidget(button);
    };
    for (const auto &k : KeyHandlers) {
        const auto handler = k.second;
        key(k.first, [this, handler] { (this->*handler)(); });
    }
    for (const auto &k : ShiftKeys) {
        const auto handler = k.second;
        // m_shift is only made further down. The lambda reads it each time the key runs, so it is
        // already there by then.
        key(k.first, [this, handler] { (m_shift.get()->*handler)(); });
    }
    right->addStretch();
    middle->addLayout(right);
    root->addLayout(middle, 1);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("系统日期 ")
                                     + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), status));
    status->addWidget(new QLabel(QStringLiteral("操作员 ") + appState().CurUserName, status));
    lblShift = new QLabel(status);
    lblShift->setObjectName(QStringLiteral("lblShift"));
    status->addWidget(lblShift);
    lblLink = new QLabel(status);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    status->addWidget(lblLink, 1);
    lblClock = new QLabel(status);
    lblClock->setObjectName(QStringLiteral("lblClock"));
    status->addPermanentWidget(lblClock);
    root->addWidget(status);
    m_clock = new QTimer(this);
    const auto tick = [this] {
        lblClock->setText(QStringLiteral("现在时间 ")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    };
    connect(m_clock, &QTimer::timeout, this, tick);
    m_clock->start(1000);
    // Called once now so the clock shows the time at once, instead of staying empty until the
    // first one-second tick.
    tick();

    // Both filters route keys into eventFilter. Without them, command keys pressed in the scan box
    // or the grid would reach only those widgets.
    edtSN->installEventFilter(this);
    DBGRID->installEventFilter(this);
    m_devices = std::make_unique<TillDevices>(services, m_settings, this);
    m_link = new TillLink(services, m_settings, lblLink, this);
    m_shift = std::make_unique<TillShift>(
        services, m_settings, *m_devices, *m_link, this, lblShift, [this] { return edtMan->text().trimmed(); },
        [this] { return !sale().isEmpty(); });
    // Loads POS.INI and reopens the customer display. It must follow the creation of m_devices,
    // which it calls, and precede m_link->start(), InitGrid and NewBill, which use the loaded
    // settings.
    InitMyVar();
    m_link->start();
    // Back on the server: the shift an offline one became there.
    connect(m_link, &TillLink::backOnline, this, [this] { m_shift->adoptOpen(); });
    InitGrid();
    NewBill();
    // Picks up a shift already open for this till, so lblShift and m_shift->id() are set before
    // the first sale.
    m_shift->adoptOpen();
    // A POS.INI that could not be read is said once, where the cashier looks.
    if (!m_settings.problem.isEmpty())
        scanNote(m_settings.problem);
}

TfrmPos::~TfrmPos() = default;

const PosSale &TfrmPos::sale() const
{
    return m_lines->sale();
}

void TfrmPos::InitMyVar()
{
    // Replaces the whole settings object from the application's folder. Any problem met while
    // reading is left in m_settings.problem for the constructor to show.
    m_settings = PosSettings::load(appState().AppPath);
    m_devices->reopenDisplay(m_moneyDecimals);
}

void TfrmPos::display(PoleDisplay::Lamp lamp, const Money &amount)
{
    m_devices->display(lamp, amount);
    // The error is read back after every write. A display that fails keeps showing its message
    // beside the scan box instead of interrupting the cashier with a box.
    if (const QString error = m_devices->displayError(); !error.isEmpty())
        scanNote(error);
}

void TfrmPos::InitGrid()
{
    const QColor bg = fromRgbInt(m_settings.bgColor);
    // A black background (the file's default) would hide the grid's text: keep the system's.
    if (m_settings.bgColor != 0) {
        QPalette p = palette();
        p.setColor(QPalette::Window, bg);
        setPalette(p);
        setAutoFillBackground(true);
    }
    lblTitle->setText(m_settings.title);
    lblTitle->setStyleSheet(QStringLiteral("color: %1;").arg(fromRgbInt(m_settings.fontColor).name()));
    edtMan->setText(appState().CurUserName);
    edtCustom->setText(WalkIn);
    // Starts with no warehouse. Only a configured id that the database confirms replaces it, so a
    // stale id in POS.INI leaves m_stockId at 0, and scan() then refuses every scan.
    setStock(0, QString());
    try {
        const int id = m_settings.stockId();
        if (id > 0 && PosStore::warehouseExists(m_link->db(), id))
            setStock(id, m_settings.stockName());
    } catch (const DbError &e) {
        // Read failures are noted beside the scan box instead of in a dialog, and the till stays
        // open without a warehouse.
        scanNote(QStringLiteral("读取仓库失败：") + e.text());
    }
}

void TfrmPos::setStock(int id, const QString &name)
{
    m_stockId = id;
    m_stockName = name;
    // Shows the same "id)name" form that codeOf and nameOf split. For id 3 and "总仓" the field
    // reads "3)总仓"; an id of 0 or less leaves it empty.
    edtStock->setText(id > 0 ? QStringLiteral("%1)%2").arg(id).arg(name) : QString());
}

void TfrmPos::AddRecord()
{
    Fopt = FOperState::otAdd;
    NewBill();
    setWindowState(windowState() | Qt::WindowMaximized);
    // A till without an open shift asks for one as it opens (its float goes in first).
    QTimer::singleShot(0, this, [this] {
        if (m_settings.useShifts && m_shift->id() == 0)
            m_shift->ensureOpen();
    });
    exec();
}

// Clears what belongs to one sale: held-bill code, amount taken before, pending scans, lines,
// customer and date. The cashier, warehouse and m_lastCompleted stay as they were, so F8 can still
// reprint the sale just paid.
void TfrmPos::NewBill()
{
    m_editCode.clear();
    m_takenBefore = Money();
    lstPending->clear();
    scanNote(QString());
    edtCode->clear();
    m_lines->newSale();
    edtCustom->setText(WalkIn);
    Fopt = FOperState::otAdd;
    m_date = QDate::currentDate();
    dDate->setText(m_date.toString(QStringLiteral("yyyy-MM-dd")));
    edtSN->clear();
    edtSN->setFocus();
}

// A database error is shown and returns false. A missing bill returns false with no message, and
// the caller decides what to say.
bool TfrmPos::EditRecord(const QString &ABillCode)
{
    std::optional<PosStore::Bill> b;
    try {
        b = PosStore::load(m_link->db(), ABillCode);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("错误：") + e.text());
        return false;
    }
    if (!b)
        return false;
    Fopt = FOperState::otEdit;
    m_editCode = b->header.code;
    m_takenBefore = b->taken;
    edtCode->setText(m_editCode);
    // The loaded cashier's code is kept with their name, so header() stores that code while edtMan
    // still shows the same name.
    m_cashier = {b->header.manCode, b->header.man};
    edtMan->setText(b->header.man);
    m_date = b->header.date;
    dDate->setText(m_date.toString(QStringLiteral("yyyy-MM-dd")));
    setStock(b->header.ckId, b->header.ckName);
    m_lines->newSale();
    if (b->header.unitName == WalkIn) {
        edtCustom->setText(WalkIn);
    } else {
        // A named customer is shown as "code)name", which header() splits back with codeOf and
        // nameOf when the bill is stored again.
        edtCustom->setText(b->header.unitCode + QLatin1Char(')') + b->header.unitName);
        try {
            m_lines->setCustomerRate(PosStore::customerRate(m_link->db(), b->header.unitCode));
        } catch (const DbError &) {
        }
    }
    m_lines->setLines(b->lines);
    selectLine(0);
    return true;
}

// The 单价 and 折后价 sums add unit prices without quantities. Lines priced 10 and 20, at any
// quantities, show 单价 30. Only the 金额 and the header total come from the sale's money total.
void TfrmPos::showTotals()
{
    const PosSale &sale = m_lines->sale();
    Money priceSum, jkPriceSum;
    for (const PosLine &l : sale.lines()) {
        priceSum += l.price;
        jkPriceSum += l.jkPrice;
    }
    const Money total = sale.totalMoney();
    edtYsMoney->setText(total.toString(m_moneyDecimals));
    lblFooter->setText(QStringLiteral("合计    数量 %1    单价 %2    折后价 %3    金额 %4")
                           .arg(sale.totalQty().toString(m_countDecimals), priceSum.toString(m_priceDecimals),
                                jkPriceSum.toString(m_priceDecimals), total.toString(m_moneyDecimals)));
}

void TfrmPos::selectLine(int row)
{
    // Rows outside the model are ignored. selectLine(0) on an empty sale does nothing.
    if (row >= 0 && row < m_lines->rowCount())
        DBGRID->selectRow(row);
}

int TfrmPos::currentRow() const
{
    const int r = DBGRID->currentIndex().row();
    // Gives -1 both when the grid has no current index (its row is -1) and when that row lies
    // beyond the model's rows.
    return r >= 0 && r < m_lines->rowCount() ? r : -1;
}

void TfrmPos::scanNote(const QString &text)
{
    lblScanNote->setText(text);
}

void TfrmPos::scan()
{
    // Without a warehouse nothing is added. The text stays selected so the next scan replaces it.
    if (m_stockId <= 0) {
        scanNote(QStringLiteral("销售仓库为空，请在本界面右边的【系统设置 F12】中设置好默认的销售仓库后再重新进入前台系统销售。"));
        QApplication::beep();
        edtSN->selectAll();
        return;
    }
    const QString text = edtSN->text();
    if (text.trimmed().isEmpty()) {
        // Enter in an empty box: the cashier turns to what waits.
        if (lstPending->count() > 0)
            resolvePending(0);
        edtSN->setFocus();
        return;
    }
    // The box is ready for the next scan whatever became of this one.
    edtSN->clear();
    QString why;
    // Called with interactive false, so no picker or question can open while a scanner may still
    // be sending keys. Only a Waiting outcome is listed; Dropped cannot occur here.
    if (addScanned(text, false, &why) == ScanOutcome::Waiting) {
        lstPending->add(text.trimmed(), why);
        scanNote(QStringLiteral("%1（%2）").arg(why, text.trimmed()));
        QApplication::beep();
    } else {
        // After a successful scan the note is set to the display's error, which clears an older
        // scan message when the display works.
        scanNote(m_devices->displayError()); // a display that failed stays said
    }
    edtSN->setFocus();
}

QStringList TfrmPos::pendingScans() const
{
    return lstPending->scans();
}

void TfrmPos::resolvePending(int index)
{
    if (index < 0 || index >= lstPending->count())
        return;
    const QString text = lstPending->scanAt(index);
    QString why;
    // Resolving comes from the cashier, so it runs interactively: pickers and the zero-price
    // question may open here. A Dropped outcome removes the entry just as Added does.
    const ScanOutcome outcome = addScanned(text, true, &why);
    if (outcome == ScanOutcome::Waiting) {
        // Still not to be added (an unknown code, a return on the ticket): it stays listed.
        lstPending->setWhy(index, why);
        ShowWarning(QStringLiteral("%1（%2）").arg(why, text));
    } else {
        lstPending->drop(index);
        scanNote(m_devices->displayError());
    }
    edtSN->setFocus();
}

TfrmPos::ScanOutcome TfrmPos::addScanned(const QString &text, bool interactive, QString *why)
{
    PosLookup::Result found;
    try {
        // The lookup goes through m_link->read, which chooses the database for it. A DbError
        // becomes a waiting reason, so the scan is kept to be tried again rather than lost.
        found = m_link->read([&](const QSqlDatabase &db) { return PosLookup::find(db, text); });
    } catch (const DbError &e) {
        *why = QStringLiteral("错误：") + e.text();
        return ScanOutcome::Waiting;
    }
    if (found.goods.isEmpty()) {
        *why = QStringLiteral("找不到该商品信息，请重新扫描或输入");
        return ScanOutcome::Waiting;
    }
    // With one match that match is used. Several matches are replaced below by the cashier's
    // choice, or the scan waits when nobody may be asked.
    PosGoods goods = found.goods.first();
    if (found.goods.size() > 1) {
        if (!interactive) {
            *why = found.match == PosLookup::Match::Style ? QStringLiteral("请选择颜色和尺码")
                                                          : QStringLiteral("找到多个商品，请选择");
            return ScanOutcome::Waiting;
        }
        if (found.match == PosLookup::Match::Style) {
            // A style number: its colours by sizes with the warehouse's stock, one cell per key.
            PosLookup::StyleGrid grid;
            try {
                grid = PosLookup::styleGrid(m_link->db(), found.goods, m_stockId);
            } catch (const DbError &e) {
                *why = QStringLiteral("错误：") + e.text();
                return ScanOutcome::Waiting;
            }
            TfrmPosStyleGrid pick(grid, this);
            pick.exec();
            if (!pick.IsSelect)
                return ScanOutcome::Dropped;
            goods = pick.chosen();
        } else {
            TfrmPosSelectSp pick(found.goods, this);
            pick.exec();
            if (!pick.IsSelect)
                return ScanOutcome::Dropped;
            // The plain picker returns an index into found.goods, while the style grid above
            // returns the goods themselves.
            goods = found.goods.at(pick.chosen());
        }
    }
    // rowOf finds the line with the same goods code, colour and size, which m_lines->add
    // presumably adds to. A negative quantity on that row marks a return.
    const int existing = sale().rowOf(goods.spCode, goods.color, goods.size);
    if (existing >= 0 && sale().lines().at(existing).qty < Money()) {
        // One line per variant: one more would cancel the return into a line of nothing.
        *why = QStringLiteral("本单已有该商品的退货行，请先用【更改数量 F5】改正退货行");
        return ScanOutcome::Waiting;
    }
    // The zero-price question is asked only for a new line. A variant already on the sale was
    // added, and confirmed, once.
    if (goods.posPrice.isZero() && existing < 0) {
        if (!interactive) {
            *why = QStringLiteral("零售价为0，请确认是否按0元销售");
            return ScanOutcome::Waiting;
        }
        if (!AskYesNo(QStringLiteral("商品%1的零售价为0，确定按0元销售吗？").arg(goods.spCode)))
            return ScanOutcome::Dropped;
    }
    const int row = m_lines->add(goods);
    selectLine(row);
    // The pole display shows the unit price after discount of the line just added or increased,
    // not the sale's total.
    display(PoleDisplay::Lamp::Price, sale().lines().at(row).jkPrice);
    return ScanOutcome::Added;
}

bool TfrmPos::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == edtSN || watched == DBGRID) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Command keys are looked up first, so F-keys and shortcuts work whether the focus is in
        // the scan box or the grid.
        if (const Command *c = m_commands->commandForKey(key->key(), key->modifiers())) {
            // Delete in a scan box that holds text edits the text.
            const bool editsText = c->id == CommandId::TillDeleteLine && watched == edtSN
                                   && !edtSN->text().isEmpty();
            // When Delete only edits the scan text, the key falls through. It is neither run as a
            // command nor eaten, so the line edit still deletes the character.
            if (!editsText) {
                m_commands->run(c->id);
                return true;
            }
        }
        if (watched == edtSN && PosDialogParts::isEnter(event)) {
            scan();
            return true;
        }
        // The last flag tells walkTillLines whether the scan box holds text. Keys it does not take
        // go on to QDialog::eventFilter and then to the widget itself.
        if (walkTillLines(DBGRID, key->key(), watched == edtSN && !edtSN->text().isEmpty()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

PosStore::Header TfrmPos::header() const
{
    PosStore::Header h;
    h.code = m_editCode;
    h.date = m_date;
    h.man = edtMan->text().trimmed();
    // The operator's own name by default: it names an employee only when exactly one has it.
    h.manCode = !m_cashier.code.isEmpty() && h.man == m_cashier.name
                    ? m_cashier.code
                    : Employees::onlyCodeNamed(m_link->db(), h.man);
    const QString custom = edtCustom->text().trimmed();
    // Any text other than the walk-in name is split as "code)name". A text with no ")" becomes a
    // unit code with an empty name.
    if (custom != WalkIn) {
        h.unitCode = codeOf(custom);
        h.unitName = nameOf(custom);
    }
    h.ckId = m_stockId;
    h.ckName = m_stockName;
    // Stores the current shift id into the bill; 0 when no shift is open.
    h.shiftId = m_shift->id();
    return h;
}

bool TfrmPos::CanSave()
{
    const char *refusal = nullptr;
    // Checks run in this order and only the first failure is shown. A bill with neither cashier
    // nor lines reports only the cashier.
    if (Fopt == FOperState::otEdit && m_editCode.isEmpty())
        refusal = "单号不能为空。";
    else if (edtMan->text().trimmed().isEmpty())
        refusal = "收银员不能为空。";
    else if (edtCustom->text().trimmed().isEmpty())
        refusal = "顾客不能为空。";
    else if (m_stockId <= 0)
        refusal = "销售仓库不能为空,请设置默认仓库。";
    else if (sale().isEmpty())
        refusal = "没有商品在销售，请扫描待销售的商品。";
    if (refusal) {
        ShowWarning(QString::fromUtf8(refusal));
        edtSN->setFocus();
        return false;
    }
    return true;
}

QString TfrmPos::storeNew(const PosStore::Header &h, const PosPayment &pay, bool paid)
{
    if (m_link->offline()) {
        // Offline, the sale goes into the till's copy under this till's code. m_link->stored()
        // then refreshes what the link reports as waiting for the server.
        const QString code = TillJournal::storeSale(m_link->copy(), m_settings.tillCode, h, sale().lines(), pay.taken,
                                                    appState().CurUserName, pay.lines);
        m_link->stored();
        return code;
    }
    try {
        return PosStore::saveNew(m_link->db(), h, sale().lines(), pay.taken, paid, appState().CurUserName,
                                 QDate::currentDate(), pay.lines);
    } catch (const PosStore::CommitUnknown &e) {
        // The link dropped as the sale was being committed: stored offline, it lands only if
        // the server does not have it under the code it was sent with.
        if (!paid || !m_link->serverLost(e))
            throw;
        const QString code = TillJournal::storeSale(m_link->copy(), m_settings.tillCode, h, sale().lines(), pay.taken,
                                                    appState().CurUserName, pay.lines, e.billCode());
        m_link->stored();
        return code;
    } catch (const DbError &e) {
        if (!paid || !m_link->serverLost(e))
            throw;
        // Calls itself once the link is known lost. It is written for the offline branch at the
        // top to store into the till's copy.
        return storeNew(h, pay, paid); // offline now: into the till's copy
    }
}

bool TfrmPos::store(const PosPayment &pay, bool paid)
{
    const QSqlDatabase db = m_link->db();
    try {
        PosStore::Header h = header();
        h.change = pay.change < Money() ? Money() : pay.change; // a short payment hands nothing back
        // A new sale goes through storeNew, which may go offline. A recalled held bill can be
        // stored only on the server.
        if (Fopt == FOperState::otAdd) {
            const QString code = storeNew(h, pay, paid);
            if (paid)
                m_lastCompleted = code;
            return true;
        }
        if (m_link->refusedOffline(QStringLiteral("结帐取出的挂单")))
            return false;
        // False here means the held bill was no longer open to change, for example paid or deleted
        // at another till. The warning says so and nothing is stored.
        if (!PosStore::saveHeld(db, h, sale().lines(), pay.taken, paid, appState().CurUserName,
                                pay.lines)) {
            ShowWarning(QStringLiteral("提示：单据%1已经结帐或已被删除（可能在其它收银台），本次没有保存。")
                            .arg(m_editCode));
            return false;
        }
        if (paid)
            m_lastCompleted = m_editCode;
        return true;
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("提示：") + e.text());
        // Refused because the shift was closed elsewhere: the next checkout asks for a new one.
        m_shift->adoptOpen();
        return false;
    }
}

// Goes through the CommandSet as a key does, so the operator's rights are checked the same way.
void TfrmPos::runCommand(CommandId id)
{
    m_commands->run(id);
}

void TfrmPos::checkout()
{
    if (!CanSave())
        return;
    if (lstPending->count() > 0
        && !AskYesNo(QStringLiteral("还有%1个扫描没有处理（见“待处理扫描”），确定不加入这些商品就结帐吗？")
                         .arg(lstPending->count()))) {
        edtSN->setFocus();
        return;
    }
    // The money goes into this till's open shift: without one, the cashier opens it now.
    if (!m_shift->ensureOpen()) {
        edtSN->setFocus();
        return;
    }
    // Only what is still owed is asked for. A bill of 300 that had taken 100 before shows and asks
    // 200. After payment, the 100 is added back so the stored amount taken is 100 plus this
    // payment.
    const Money due = sale().totalMoney() - m_takenBefore;
    display(PoleDisplay::Lamp::Total, due);
    QList<PayMethods::Method> methods;
    try {
        methods = m_link->read([](const QSqlDatabase &db) { return PayMethods::enabled(db); });
    } catch (const DbError &e) {
        ShowWarning(QStringLiteral("提示：读取付款方式失败：") + e.text());
        edtSN->setFocus();
        return;
    }
    TfrmGetMoney pay(due, m_moneyDecimals, methods, this);
    pay.exec();
    if (!pay.GetSelect()) {
        edtSN->setFocus();
        return;
    }
    // A zero payment is refused when money is due. A bill whose due is 0 may be closed with
    // nothing taken.
    if (pay.GetMoney().isZero() && !due.isZero()) {
        ShowWarning(QStringLiteral("本次结帐金额为0, 请您如实收取本单的金额。"));
        edtSN->setFocus();
        return;
    }
    PosPayment payment = pay.payment();
    payment.taken += m_takenBefore;
    if (!store(payment, true)) {
        ShowWarning(QStringLiteral("结帐失败。"));
        edtSN->selectAll();
        edtSN->setFocus();
        return;
    }
    // The code of the sale just stored is copied before NewBill, and the receipt is printed after
    // the next sale is already on screen.
    const QString printed = m_lastCompleted;
    NewBill();
    // The change lamp never shows a negative amount; a short payment shows 0.
    display(PoleDisplay::Lamp::Change, payment.change < Money() ? Money() : payment.change);
    if (m_settings.print)
        m_devices->printReceipt(m_link->db(), printed, false);
    else // no receipt, but a drawer behind the printer still opens for the money
        m_devices->openDrawerWithoutReceipt();
    edtSN->setFocus();
}

bool TfrmPos::askClose()
{
    return AskYesNo(QStringLiteral("确定退出Mirelo服装进销存前台系统吗？"));
}

void TfrmPos::reject()
{
    // The first confirmation sets m_closing, so the close that follows the reject, or any later
    // Esc or close box, does not ask again.
    if (m_closing || askClose()) {
        m_closing = true;
        QDialog::reject();
    }
}

void TfrmPos::closeEvent(QCloseEvent *event)
{
    if (m_closing || askClose()) {
        m_closing = true;
        event->accept();
        QDialog::closeEvent(event);
        return;
    }
    // A declined close is ignored, which keeps the till open with its sale untouched.
    event->ignore();
}
