/*
 * Builds the cashier's pick-and-edit dialogs: a goods picker and a held-bill picker on a read-only
 * grid, a colour-by-size grid, quantity and price editors, and the payment dialog. Each fills its
 * widgets in the constructor. Enter, caught by an event filter on the grid or by keyPressEvent,
 * runs a choose or confirm step, which validates, stores the result and only then accepts. The
 * caller therefore reads the results after exec returns. Typed numbers go through posNumber, which
 * trims and parses strictly into Money. The payment dialog keeps per-method amounts and typed
 * flags that chooseMethod, keepTyped and showChange update together, and hands the final split to
 * PosPayment::settle.
 */
#include "posdialogs.h"

#include "core/app/commands.h"
#include "ui/common/prompter.h"
#include "ui/pos/dialogparts.h"

#include <QDialogButtonBox>
#include <algorithm>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QKeySequence>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using namespace PosDialogParts;

// Every picker grid has read-only cells, whole-row selection of a single row and 24-pixel rows;
// the column count follows the titles given.
QTableWidget *pickGrid(QWidget *parent, const QStringList &titles)
{
    auto *g = new QTableWidget(parent);
    g->setColumnCount(int(titles.size()));
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setDefaultSectionSize(24);
    return g;
}

void setCell(QTableWidget *g, int row, int col, const QString &text)
{
    g->setItem(row, col, new QTableWidgetItem(text));
}

} // namespace

// Leading and trailing spaces are ignored; anything Money::parseStrict refuses gives nullopt.
std::optional<Money> posNumber(const QString &text)
{
    Money v;
    if (!Money::parseStrict(text.trimmed(), &v))
        return std::nullopt;
    return v;
}

// ---- goods choice ----------------------------------------------------------------------------

TfrmPosSelectSp::TfrmPosSelectSp(const QList<PosGoods> &goods, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPosSelectSp"));
    setWindowTitle(QStringLiteral("商品选择"));
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(QStringLiteral(
        "提示： 以下货品条码、款式款号或名称有重复，请选择。如为鼠标操作，请双击表格中的记录。"
        "如为键盘操作请按键盘的方向键来移动，再按“Enter” 回车键来选择即可。"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_grid = pickGrid(this, {QStringLiteral("款号款式"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                             QStringLiteral("单位"), QStringLiteral("参考零售价"), QStringLiteral("品牌"),
                             QStringLiteral("状态"), QStringLiteral("颜色"), QStringLiteral("尺码"),
                             QStringLiteral("条形码")});
    // One row per goods, in the order given, so the row number that chosen returns indexes the
    // caller's list.
    m_grid->setRowCount(int(goods.size()));
    for (int r = 0; r < goods.size(); ++r) {
        const PosGoods &g = goods.at(r);
        // The cells follow the header titles in order; the price is shown with two decimals.
        const QStringList cells{g.spCode, g.spName, g.kg, g.dw, g.posPrice.toString(2), g.pinPai,
                                g.state, g.color, g.size, g.sn};
        for (int c = 0; c < cells.size(); ++c)
            setCell(m_grid, r, c, cells.at(c));
    }
    // Starts on the first row so Enter picks it without any moving.
    m_grid->setCurrentCell(0, 0);
    // The filter sees Enter on the grid before the table handles the key itself.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    layout->addWidget(m_grid);
    resize(820, 420);
}

bool TfrmPosSelectSp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && isEnter(event)) {
        choose();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPosSelectSp::choose()
{
    // With no current row, the dialog stays open with nothing chosen.
    if (m_grid->currentRow() < 0)
        return;
    m_chosen = m_grid->currentRow();
    // IsSelect is set together with accept, so callers may check either one.
    IsSelect = true;
    accept();
}

// ---- style grid ------------------------------------------------------------------------------

TfrmPosStyleGrid::TfrmPosStyleGrid(const PosLookup::StyleGrid &grid, QWidget *parent)
    : QDialog(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("frmPosStyleGrid"));
    // The title comes from the first variant, so grid.variants must not be empty.
    const PosGoods &any = grid.variants.cbegin().value();
    setWindowTitle(QStringLiteral("选择颜色尺码 - %1 %2").arg(any.spCode, any.spName));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("格中数字为本仓库存。方向键选择，回车确定，Esc 取消。"), this));
    // Rows are colours and columns are sizes, in the order of grid.colors and grid.sizes.
    m_table = new QTableWidget(int(grid.colors.size()), int(grid.sizes.size()), this);
    m_table->setHorizontalHeaderLabels(grid.sizes);
    m_table->setVerticalHeaderLabels(grid.colors);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont big = font();
    big.setPointSize(big.pointSize() + 4);
    m_table->setFont(big);
    int firstRow = -1, firstCol = -1;
    for (int r = 0; r < grid.colors.size(); ++r) {
        for (int c = 0; c < grid.sizes.size(); ++c) {
            // Each cell is looked up by its colour-size key; a pair with no variant becomes an
            // empty, disabled cell.
            const QString key = PosLookup::StyleGrid::key(grid.colors.at(r), grid.sizes.at(c));
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (grid.variants.contains(key)) {
                // A key missing from onHand shows the short text of a default Money.
                item->setText(grid.onHand.value(key).shortString());
                // Remembers the first existing variant in row-by-row order, so the cursor starts
                // on a cell that can be chosen.
                if (firstRow < 0) {
                    firstRow = r;
                    firstCol = c;
                }
            } else {
                item->setFlags(Qt::NoItemFlags); // no such variant
            }
            m_table->setItem(r, c, item);
        }
    }
    if (firstRow >= 0)
        m_table->setCurrentCell(firstRow, firstCol);
    m_table->installEventFilter(this);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    layout->addWidget(m_table);
    // The window grows with the grid. For example, 4 sizes and 3 colours give 480 by 248 pixels.
    resize(120 + 90 * int(grid.sizes.size()), 140 + 36 * int(grid.colors.size()));
}

bool TfrmPosStyleGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && isEnter(event)) {
        choose();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPosStyleGrid::choose()
{
    const int r = m_table->currentRow(), c = m_table->currentColumn();
    if (r < 0 || c < 0)
        return;
    const QString key = PosLookup::StyleGrid::key(m_grid.colors.at(r), m_grid.sizes.at(c));
    // A cell without a variant is ignored, so Enter there leaves the dialog open.
    if (!m_grid.variants.contains(key))
        return;
    // A copy of the variant, so it stays valid after the dialog closes.
    m_chosen = m_grid.variants.value(key);
    IsSelect = true;
    accept();
}

// ---- quantity --------------------------------------------------------------------------------

TfrmPosModQty::TfrmPosModQty(const PosLine &line, QWidget *parent) : QDialog(parent), m_qty(line.qty)
{
    setObjectName(QStringLiteral("frmPosModQty"));
    setWindowTitle(QStringLiteral("修改数量"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("商品编码："), readOnly(line.spCode, this));
    form->addRow(QStringLiteral("商品名称："), readOnly(line.spName, this));
    form->addRow(QStringLiteral("规格型号："), readOnly(line.kg, this));
    // The old quantity is shown read-only. The new box starts at the same value and is selected at
    // the end, so typing replaces it.
    auto *old = readOnly(line.qty.shortString(), this);
    old->setObjectName(QStringLiteral("edtOldQty"));
    form->addRow(QStringLiteral("原数量"), old);
    edtNewQty = new QLineEdit(line.qty.shortString(), this);
    edtNewQty->setObjectName(QStringLiteral("edtNewQty"));
    edtNewQty->setValidator(numberValidator(edtNewQty, true));
    form->addRow(QStringLiteral("新数量"), edtNewQty);
    layout->addLayout(form);
    auto *hint = new QLabel(QStringLiteral("负数为顾客退回的商品（退）。"), this);
    layout->addWidget(hint);
    m_note = noteLabel(this);
    layout->addWidget(m_note);
    addButtons(this, layout, QStringLiteral("确定【Enter】"), QStringLiteral("取消【ESC】"), [this] { confirm(); });
    edtNewQty->selectAll();
    edtNewQty->setFocus();
}

void TfrmPosModQty::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        confirm();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPosModQty::confirm()
{
    const std::optional<Money> v = posNumber(edtNewQty->text());
    // Zero and non-numbers get different notes; a negative quantity passes.
    if (!v || v->isZero()) {
        m_note->setText(v ? QStringLiteral("数量不能为0。") : QStringLiteral("请输入数字。"));
        edtNewQty->selectAll();
        edtNewQty->setFocus();
        return;
    }
    // m_qty changes only here, so a cancelled dialog still reports the line's own quantity.
    m_qty = *v;
    accept();
}

// ---- price -----------------------------------------------------------------------------------

TfrmPosModPrice::TfrmPosModPrice(const PosLine &line, int priceDecimals, QWidget *parent)
    : QDialog(parent), m_decimals(priceDecimals), m_jk(line.jk), m_jkPrice(line.jkPrice),
      m_newPrice(line.price)
{
    setObjectName(QStringLiteral("frmPosModPrice"));
    setWindowTitle(QStringLiteral("价格修改"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("款号款式："), readOnly(line.spCode, this));
    form->addRow(QStringLiteral("商品名称："), readOnly(line.spName, this));
    form->addRow(QStringLiteral("商品规格："), readOnly(line.kg, this));
    auto *old = readOnly(line.price.toString(priceDecimals), this);
    old->setObjectName(QStringLiteral("edtOldPrice"));
    form->addRow(QStringLiteral("原价格"), old);
    edtJK = new QLineEdit(line.jk.shortString(), this);
    edtJK->setObjectName(QStringLiteral("edtJK"));
    edtJKPrice = new QLineEdit(line.jkPrice.toString(priceDecimals), this);
    edtJKPrice->setObjectName(QStringLiteral("edtJKPrice"));
    edtNewPrice = new QLineEdit(line.price.toString(priceDecimals), this);
    edtNewPrice->setObjectName(QStringLiteral("edtNewPrice"));
    for (QLineEdit *e : {edtJK, edtJKPrice, edtNewPrice})
        e->setValidator(numberValidator(e, false));
    form->addRow(QStringLiteral("折   扣"), edtJK);
    form->addRow(QStringLiteral("折后价"), edtJKPrice);
    form->addRow(QStringLiteral("新价格"), edtNewPrice);
    layout->addLayout(form);
    m_note = noteLabel(this);
    layout->addWidget(m_note);
    addButtons(this, layout, QStringLiteral("确定【Enter】"), QStringLiteral("取消【ESC】"), [this] { confirm(); });
    // Typing in the discount or the price recomputes the discounted price, and typing in the
    // discounted price recomputes the price. setText from code does not emit textEdited, so these
    // updates cannot trigger one another.
    connect(edtJK, &QLineEdit::textEdited, this, [this] { recomputeDiscounted(); });
    connect(edtNewPrice, &QLineEdit::textEdited, this, [this] { recomputeDiscounted(); });
    connect(edtJKPrice, &QLineEdit::textEdited, this, [this] { recomputePrice(); });
    edtNewPrice->selectAll();
    edtNewPrice->setFocus();
}

void TfrmPosModPrice::recomputeDiscounted()
{
    const auto price = posNumber(edtNewPrice->text());
    const auto jk = posNumber(edtJK->text());
    // Runs only when both boxes hold numbers. For example, price 100 times discount 0.8 shows 80
    // at the price decimals.
    if (price && jk)
        edtJKPrice->setText(price->times(*jk).toString(m_decimals));
}

void TfrmPosModPrice::recomputePrice()
{
    const auto jkPrice = posNumber(edtJKPrice->text());
    const auto jk = posNumber(edtJK->text());
    // With a discount of 0 the new price cannot follow; it stays.
    if (jkPrice && jk && !jk->isZero())
        edtNewPrice->setText(jkPrice->dividedBy(*jk).toString(m_decimals));
}

void TfrmPosModPrice::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        confirm();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPosModPrice::confirm()
{
    const auto jk = posNumber(edtJK->text());
    const auto jkPrice = posNumber(edtJKPrice->text());
    const auto price = posNumber(edtNewPrice->text());
    // Checked in this order, so the first bad box (price, then discount, then discounted price)
    // gets the focus.
    QLineEdit *bad = !price ? edtNewPrice : !jk ? edtJK : !jkPrice ? edtJKPrice : nullptr;
    if (bad) {
        m_note->setText(QStringLiteral("请输入数字。"));
        bad->selectAll();
        bad->setFocus();
        return;
    }
    // Giving goods away is a decision, not a slip of the keyboard.
    if (jkPrice->isZero() && !AskYesNo(QStringLiteral("折后价为0，该商品将不收钱，确定吗？"))) {
        edtJKPrice->selectAll();
        edtJKPrice->setFocus();
        return;
    }
    // Results are stored only once all three are valid, so a cancel keeps the line's values.
    m_jk = *jk;
    m_jkPrice = *jkPrice;
    m_newPrice = *price;
    accept();
}

// ---- payment ---------------------------------------------------------------------------------

TfrmGetMoney::TfrmGetMoney(const Money &due, int moneyDecimals, const QList<PayMethods::Method> &methods,
                           QWidget *parent)
    : QDialog(parent), m_due(due), m_decimals(moneyDecimals), m_methods(methods)
{
    setObjectName(QStringLiteral("frmGetMoney"));
    setWindowTitle(QStringLiteral("收款窗口"));
    // With no methods given, a single cash method is added so the dialog always offers one.
    if (m_methods.isEmpty())
        m_methods << PayMethods::Method{0, QStringLiteral("现金"), true, true, 1};
    // The i-th method takes the i-th payment command row's shortcut and object name.
    const std::span<const Command> keys = Commands::rows(CommandScope::TillPayment);
    if (m_methods.size() > qsizetype(keys.size()))
        m_methods.resize(qsizetype(keys.size())); // one key each; the rest are not offered
    // One amount per method, each starting at zero.
    m_amounts = QList<Money>(m_methods.size());
    // A negative due is a pay-out. The boxes show its size with the refund labels, for example due
    // -30 shows 30.
    const bool paysOut = due < Money();
    const Money shown = paysOut ? -due : due;
    auto *layout = new QVBoxLayout(this);

    // One button per method, with its key.
    auto *row = new QHBoxLayout;
    for (qsizetype i = 0; i < m_methods.size(); ++i) {
        const Command &c = keys[std::size_t(i)];
        auto *b = new QPushButton(QStringLiteral("%1\n%2").arg(m_methods.at(i).name, QLatin1String(c.shortcut)), this);
        b->setObjectName(QLatin1String(c.objectName));
        // The buttons never take focus, so the amount box keeps the keyboard.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCheckable(true);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { chooseMethod(int(i)); });
        // Kept in method order, so keyPressEvent can map a key to a method index.
        m_keys << QKeySequence(QLatin1String(c.shortcut));
        methodButtons << b;
        row->addWidget(b);
    }
    layout->addLayout(row);

    auto *form = new QFormLayout;
    QFont big = font();
    big.setPointSize(big.pointSize() + 8);
    edtYsMoney = readOnly(shown.toString(moneyDecimals), this);
    edtYsMoney->setObjectName(QStringLiteral("edtYsMoney"));
    edtSkMoney = new QLineEdit(shown.toString(moneyDecimals), this);
    edtSkMoney->setObjectName(QStringLiteral("edtSkMoney"));
    edtSkMoney->setValidator(numberValidator(edtSkMoney, false));
    edtzlMoney = readOnly(QStringLiteral("0"), this);
    edtzlMoney->setObjectName(QStringLiteral("edtzlMoney"));
    for (QLineEdit *e : {edtYsMoney, edtSkMoney, edtzlMoney})
        e->setFont(big);
    lblDue = new QLabel(paysOut ? QStringLiteral("应退金额 ￥") : QStringLiteral("应收金额 ￥"), this);
    form->addRow(lblDue, edtYsMoney);
    lblMethod = new QLabel(this);
    lblMethod->setObjectName(QStringLiteral("lblMethod"));
    form->addRow(lblMethod, edtSkMoney);
    form->addRow(new QLabel(QStringLiteral("找零金额 ￥"), this), edtzlMoney);
    lblTendered = new QLabel(this);
    lblTendered->setObjectName(QStringLiteral("lblTendered"));
    form->addRow(new QLabel(paysOut ? QStringLiteral("退款方式") : QStringLiteral("已收"), this), lblTendered);
    layout->addLayout(form);
    m_note = noteLabel(this);
    layout->addWidget(m_note);
    addButtons(this, layout, QStringLiteral("确定 【Enter】"), QStringLiteral("取消 【Esc】"), [this] { confirm(); });
    // Any edit marks the current method as typed by the cashier, stores its amount and refreshes
    // the change.
    connect(edtSkMoney, &QLineEdit::textEdited, this, [this] {
        m_typed[m_current] = true;
        keepTyped();
        showChange();
    });
    // Sized before chooseMethod(0). Because m_current is already 0, that call fills nothing
    // itself: keepTyped stores the due amount already in the box as method 0's amount, unmarked as
    // typed.
    m_typed = QList<bool>(m_methods.size(), false);
    chooseMethod(0);
}

// What the amount box holds belongs to the current method.
void TfrmGetMoney::keepTyped()
{
    const auto typed = posNumber(edtSkMoney->text());
    // A box that holds no number counts as zero for the current method.
    m_amounts[m_current] = typed ? *typed : Money();
}

void TfrmGetMoney::chooseMethod(int index)
{
    if (index < 0 || index >= m_methods.size())
        return;
    // Saves the box into the method being left before anything else moves.
    keepTyped();
    const Money owed = m_due < Money() ? -m_due : m_due;
    // For example, 30 in method 0 with method 2 chosen leaves method 2 at 30 and all others at 0.
    if (m_due < Money()) {
        // A pay-out goes by one method: the amount moves to the chosen one.
        const Money amount = m_amounts.at(m_current);
        m_amounts.fill(Money());
        m_amounts[index] = amount;
    } else if (index != m_current) {
        // An amount the dialog proposed and the cashier left alone was only a proposal: the
        // method chosen instead takes it.
        if (!m_typed.at(m_current))
            m_amounts[m_current] = Money();
    }
    // Fills the chosen method only when it still holds nothing. For example, due 100 with cash 60
    // and card chosen gives card 40; if the others already cover the due, it gets 0.
    if (m_due >= Money() && index != m_current && m_amounts.at(index).isZero()) {
        // What the other methods leave open.
        Money others;
        for (qsizetype i = 0; i < m_amounts.size(); ++i)
            if (i != index)
                others += m_amounts.at(i);
        m_amounts[index] = owed > others ? owed - others : Money();
    }
    // The buttons, label, box and change then all follow the new current method.
    m_current = index;
    for (qsizetype i = 0; i < methodButtons.size(); ++i)
        methodButtons.at(i)->setChecked(i == index);
    lblMethod->setText(QStringLiteral("%1%2 ￥").arg(m_due < Money() ? QStringLiteral("退") : QStringLiteral("收"),
                                                    m_methods.at(index).name));
    // The box is rewritten with this method's amount and selected, so the next digits replace it.
    edtSkMoney->setText(m_amounts.at(index).toString(m_decimals));
    edtSkMoney->selectAll();
    edtSkMoney->setFocus();
    m_note->clear();
    showChange();
}

QList<PosTender> TfrmGetMoney::tenders() const
{
    QList<PosTender> out;
    for (qsizetype i = 0; i < m_methods.size(); ++i) {
        // Methods at zero are left out, so an untouched method is not tendered.
        if (m_amounts.at(i).isZero())
            continue;
        const PayMethods::Method &x = m_methods.at(i);
        out << PosTender{x.id, x.name, x.givesChange, m_amounts.at(i), Money()};
    }
    return out;
}

void TfrmGetMoney::showChange()
{
    const QList<PosTender> t = tenders();
    QStringList parts;
    for (const PosTender &x : t)
        parts << x.method + QLatin1Char(' ') + x.amount.toString(m_decimals);
    lblTendered->setText(parts.join(QStringLiteral(" / ")));
    // Change is computed only when some tendered method gives change, and never for a pay-out.
    const bool anyChangeGiver = std::any_of(t.begin(), t.end(), [](const PosTender &x) { return x.givesChange; });
    if (m_due < Money() || !anyChangeGiver) {
        edtzlMoney->setText(QStringLiteral("0"));
        return;
    }
    // For example, due 100 with cash 60 and card 50 shows 10; with 80 tendered in all it shows
    // -20.
    Money total;
    for (const PosTender &x : t)
        total += x.amount;
    // Negative while less than the due amount is tendered, as the cashier has always seen it.
    edtzlMoney->setText((total - m_due).toString(m_decimals));
}

void TfrmGetMoney::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        confirm();
        return;
    }
    // A method's key comes here from the amount box, which has no use for it. The keypad's
    // digits count as the digits.
    const QKeySequence pressed(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
    const qsizetype method = m_keys.indexOf(pressed);
    if (method >= 0) {
        chooseMethod(int(method));
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmGetMoney::confirm()
{
    // The visible box is checked first, because keepTyped alone would silently turn a non-number
    // into zero.
    if (!posNumber(edtSkMoney->text())) {
        m_note->setText(QStringLiteral("请输入数字。"));
        edtSkMoney->selectAll();
        edtSkMoney->setFocus();
        return;
    }
    keepTyped();
    // settle decides the split; a non-empty refused text keeps the dialog open with that reason.
    const PosPayment p = PosPayment::settle(m_due, tenders());
    if (!p.refused.isEmpty()) {
        m_note->setText(p.refused);
        edtSkMoney->selectAll();
        edtSkMoney->setFocus();
        return;
    }
    // Only a short sale asks first. The shortfall shown is the due minus what settle took, for
    // example due 100 and taken 90 shows 10.
    if (p.shortPaid && !p.paysOut
        && !AskYesNo(QStringLiteral("实收金额少于应收金额（少收 %1），确定按实收金额结帐吗？")
                         .arg((m_due - p.taken).toString(m_decimals)))) {
        edtSkMoney->selectAll();
        edtSkMoney->setFocus();
        return;
    }
    // The payment and the selected flag are set only on success.
    m_payment = p;
    m_selected = true;
    accept();
}

// ---- held bills ------------------------------------------------------------------------------

TfrmGetPosBill::TfrmGetPosBill(const QList<PosStore::HeldBill> &bills, QWidget *parent)
    : QDialog(parent), m_bills(bills)
{
    setObjectName(QStringLiteral("frmGetPosBill"));
    setWindowTitle(QStringLiteral("取得草稿单据"));
    auto *layout = new QVBoxLayout(this);
    m_grid = pickGrid(this, {QStringLiteral("单据编号"), QStringLiteral("业务日期"),
                             QStringLiteral("顾客编码"), QStringLiteral("顾客名称")});
    m_grid->setRowCount(int(bills.size()));
    for (int r = 0; r < bills.size(); ++r) {
        const PosStore::HeldBill &b = bills.at(r);
        setCell(m_grid, r, 0, b.code);
        // Dates are shown as year-month-day.
        setCell(m_grid, r, 1, b.date.toString(QStringLiteral("yyyy-MM-dd")));
        setCell(m_grid, r, 2, b.unitCode);
        setCell(m_grid, r, 3, b.unitName);
    }
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // An empty list leaves no current row, so Enter reaches choose and gets the warning.
    if (!bills.isEmpty())
        m_grid->setCurrentCell(0, 0);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    layout->addWidget(m_grid);
    resize(620, 360);
}

bool TfrmGetPosBill::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && isEnter(event)) {
        choose();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmGetPosBill::choose()
{
    const int row = m_grid->currentRow();
    if (row < 0) {
        ShowWarning(QStringLiteral("没有草稿单据。"));
        return;
    }
    // The grid rows follow m_bills, so the current row indexes the held bill whose code is
    // returned.
    sCode = m_bills.at(row).code;
    IsSelect = true;
    accept();
}
