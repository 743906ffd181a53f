#include "randomday.h"

#include "daydriver.h"

#include "core/bills/billconfirm.h"
#include "core/bills/billlines.h"
#include "core/bills/billstore.h"
#include "core/data/database.h"
#include "core/data/tdm.h"
#include "core/masterdata/partners.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <random>

namespace RandomDay {

namespace {

// The demonstration shop's goods as its barcodes spell them: style, colour codes, size codes,
// purchase and wholesale price (yuan).
struct Style
{
    const char *code;
    const char *colours;
    const char *sizes;
    int buy, sell;
};
const Style Styles[] = {
    {"A2301", "010306", "01020304", 85, 129}, {"A2302", "0102", "010203", 110, 169},
    {"A2310", "01020304", "0102030405", 28, 45}, {"A2311", "0203", "020304", 32, 52},
    {"A2320", "010506", "020304", 260, 399},  {"A2321", "04", "01020304", 95, 145},
    {"B2401", "0204", "0203040506", 68, 108},  {"B2402", "0205", "02030405", 75, 115},
    {"B2410", "0104", "0203040506", 88, 139},  {"B2411", "01", "02030405", 92, 149},
    {"C2501", "0306", "060708", 45, 69},       {"C2502", "0406", "060708", 52, 79},
};

// The bill kinds worked at their windows: the menu item, the new window's title, the
// partners it is made out to (none: a stock bill, with its in/out type instead), the price its
// lines take (purchase or wholesale).
struct Kind
{
    const char *kind;
    const char *menu;
    const char *caption;
    const char *partners[3];
    bool purchasePrice;
    int weight;
    bool editorAfterQuantity; // Enter in a quantity opens the next cell's editor (the price)
};
const Kind Kinds[] = {
    {"CKJH", "mmCKJH", "新建采购入库单", {"G001", "G002", nullptr}, true, 4, true},
    {"SXCH", "mmSXCH", "新建销售出货单", {"K001", "K002", "K003"}, false, 4, true},
    {"CKTH", "mmCKTH", "新建采购退货单", {"G001", "G002", nullptr}, true, 1, true},
    {"SXTH", "mmSXTH", "新建销售退货单", {"K001", "K002", "K003"}, false, 1, true},
    {"SPRK", "mmRKDJ", "新建其它入库单", {nullptr, nullptr, nullptr}, true, 1, false},
    {"SPCK", "mmCKDJ", "新建其它出库单", {nullptr, nullptr, nullptr}, false, 1, false},
};

struct Line
{
    QString barcode;
    int qty = 0;
    int price = 0;
};

// The generator's picture of the screen: the main window, or one bill window in front.
struct Model
{
    std::mt19937 rng;
    bool inBill = false;
    const Kind *kind = nullptr;
    int wh = 1;
    QString partner;
    QList<Line> lines;
    bool saved = false;     // the bill in the window is stored
    bool confirmed = false; // ... and confirmed
    bool dirty = false;     // the window differs from what it showed when it was opened or saved
    bool focusInScan = false;
    bool editorOpen = false; // a grid cell's editor has the focus: Esc closes only it
    QString tag;
    int nextTag = 1;
    bool secondWorkstation = false; // another workstation works on the same database
    int nextElsewhere = 1;

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(int percent) { return pick(100) < percent; }
};

// Collects the steps of one action.
struct Out
{
    QList<DayStep> steps;
    void step(const char *verb, const QString &arg = {})
    {
        steps << DayStep{QString::fromLatin1(verb), arg, 0, {}};
    }
    void fact(const QString &text) { steps << DayStep{QStringLiteral("="), text, 0, {}}; }
};

QString barcodeOf(Model &m, int *price, bool purchase)
{
    const Style &s = Styles[m.pick(int(std::size(Styles)))];
    const QString colours = QString::fromLatin1(s.colours);
    const QString sizes = QString::fromLatin1(s.sizes);
    const QString c = colours.mid(2 * m.pick(int(colours.size() / 2)), 2);
    const QString z = sizes.mid(2 * m.pick(int(sizes.size() / 2)), 2);
    *price = purchase ? s.buy : s.sell;
    return QString::fromLatin1(s.code) + c + z;
}

QString billFact(const Model &m)
{
    QStringList lines;
    for (const Line &l : m.lines)
        lines << QStringLiteral("%1 %2 %3").arg(l.barcode).arg(l.qty).arg(l.price);
    return QStringLiteral("bill %1 %2 wh=%3 to=%4 : %5")
        .arg(m.tag, QLatin1String(m.kind->kind))
        .arg(m.wh)
        .arg(m.partner, lines.join(QStringLiteral("; ")));
}

// The warehouse from the list: F4, Home, Down for the second. (Home first: after 新增 the
// list opens on a row that depends on the bill before, on none after one of the second
// warehouse, so Down alone would not always reach the same.)
void warehouse(Model &m, Out &o)
{
    m.wh = 1 + m.pick(2);
    o.step("focus?", QStringLiteral("cbbInStock"));
    o.step("key", QStringLiteral("F4"));
    o.step("key", QStringLiteral("Home"));
    if (m.wh == 2)
        o.step("key", QStringLiteral("Down"));
    o.step("key", QStringLiteral("Return"));
}

// The header after the handler: a trade bill's partner, picked in its picker (typing its
// code finds its row), and warehouse; a stock bill's warehouse and its first in/out type.
void header(Model &m, Out &o)
{
    int partners = 0;
    while (partners < 3 && m.kind->partners[partners])
        ++partners;
    if (partners == 0) {
        m.partner.clear();
        warehouse(m, o);
        o.step("key", QStringLiteral("Tab"));
        o.step("key", QStringLiteral("F4"));
        o.step("key", QStringLiteral("Return"));
        return;
    }
    m.partner = QString::fromLatin1(m.kind->partners[m.pick(partners)]);
    o.step("focus?", QStringLiteral("edtCustomName"));
    o.step("key", QStringLiteral("Return"));
    o.step("type", m.partner);
    o.step("key", QStringLiteral("Return"));
    warehouse(m, o);
}

// The handler picked in the employee picker (typing finds her), then the header.
void handlerAndHeader(Model &m, Out &o)
{
    o.step("click", QStringLiteral("edtEmp"));
    o.step("key", QStringLiteral("Return"));
    o.step("type", QStringLiteral("林"));
    o.step("key", QStringLiteral("Return"));
    header(m, o);
}

void toScanBox(Model &m, Out &o)
{
    if (!m.focusInScan)
        o.step("click", QStringLiteral("edtSn"));
    m.focusInScan = true;
    m.editorOpen = false;
}

void newTag(Model &m)
{
    m.tag = QStringLiteral("T%1").arg(m.nextTag++);
}

// ---- the actions ---------------------------------------------------------------------------

bool atMain(const Model &m) { return !m.inBill; }
bool inBill(const Model &m) { return m.inBill; }

void openBill(Model &m, Out &o)
{
    int total = 0;
    for (const Kind &k : Kinds)
        total += k.weight;
    int r = m.pick(total);
    for (const Kind &k : Kinds) {
        if ((r -= k.weight) < 0) {
            m.kind = &k;
            break;
        }
    }
    o.step("menu", QLatin1String(m.kind->menu));
    o.step("key", QStringLiteral("Ctrl+A"));
    o.step("window?", QString::fromUtf8(m.kind->caption));
    handlerAndHeader(m, o);
    o.step("click", QStringLiteral("btnScan"));
    m.inBill = true;
    m.lines.clear();
    m.saved = m.confirmed = false;
    m.dirty = true;
    m.focusInScan = true;
    m.editorOpen = false;
}

void openAndLeave(Model &m, Out &o)
{
    const Kind &k = Kinds[m.pick(int(std::size(Kinds)))];
    o.step("menu", QLatin1String(k.menu));
    o.step("key", QStringLiteral("Ctrl+A"));
    o.step("window?", QString::fromUtf8(k.caption));
    o.step("key", QStringLiteral("Esc"));
}

// Goods scanned onto a bill not yet confirmed go into it with the next save.
bool canScan(const Model &m) { return m.inBill && !m.confirmed; }
void scanGoods(Model &m, Out &o)
{
    toScanBox(m, o);
    const int n = 1 + m.pick(4);
    for (int i = 0; i < n; ++i) {
        int price = 0;
        const QString code = barcodeOf(m, &price, m.kind->purchasePrice);
        const int times = 1 + m.pick(3);
        qsizetype at = -1;
        for (qsizetype j = 0; j < m.lines.size(); ++j) {
            if (m.lines.at(j).barcode == code)
                at = j;
        }
        if (at < 0) {
            m.lines << Line{code, 0, price};
            at = m.lines.size() - 1;
        }
        for (int t = 0; t < times; ++t)
            o.step("scan", code);
        m.lines[at].qty += times;
    }
    m.dirty = true;
}

// Goods scanned onto a confirmed bill: the window now differs from the stored bill, which
// cannot change any more.
bool canScanAfterSave(const Model &m) { return m.inBill && m.confirmed; }
void scanAfterSave(Model &m, Out &o)
{
    toScanBox(m, o);
    int price = 0;
    o.step("scan", barcodeOf(m, &price, m.kind->purchasePrice));
    m.dirty = true;
}

bool scanOn(const Model &m) { return m.inBill; }
void unknownBarcode(Model &m, Out &o)
{
    toScanBox(m, o);
    o.step("scan", QStringLiteral("X9%1").arg(m.pick(10000000), 7, 10, QLatin1Char('0')));
}

bool hasLines(const Model &m) { return m.inBill && !m.lines.isEmpty(); }
void lettersInQuantity(Model &m, Out &o)
{
    const int row = 1 + m.pick(int(m.lines.size()));
    static const char *words[] = {"abc", "x", "qty", "e"};
    o.step("cell", QStringLiteral("%1 数量").arg(row));
    o.step("type", QLatin1String(words[m.pick(4)]));
    o.step("key", QStringLiteral("Return"));
    m.focusInScan = false;
    m.editorOpen = m.kind->editorAfterQuantity;
}

bool canSetQuantity(const Model &m) { return hasLines(m) && !m.confirmed; }
void setQuantity(Model &m, Out &o)
{
    const int row = m.pick(int(m.lines.size()));
    const int qty = 1 + m.pick(9);
    o.step("cell", QStringLiteral("%1 数量").arg(row + 1));
    o.step("type", QString::number(qty));
    o.step("key", QStringLiteral("Return"));
    m.lines[row].qty = qty;
    m.dirty = true;
    m.focusInScan = false;
    m.editorOpen = m.kind->editorAfterQuantity;
}

// The first save stores the bill; a save after it stores its change (the same bill).
bool canSave(const Model &m) { return hasLines(m) && !m.confirmed; }
void save(Model &m, Out &o)
{
    o.step("key", QStringLiteral("Alt+S"));
    if (!m.saved)
        newTag(m);
    o.fact(billFact(m));
    o.step("ok", QStringLiteral("已成功保存"));
    m.saved = true;
    m.dirty = false;
}

bool canSaveEmpty(const Model &m) { return m.inBill && !m.saved && m.lines.isEmpty(); }
void saveEmpty(Model &, Out &o)
{
    o.step("key", QStringLiteral("Alt+S"));
    o.step("ok", QStringLiteral("表格中的商品资料填写不完整"));
}

// Alt+S on a confirmed bill: the button is greyed, nothing happens.
bool savedAlready(const Model &m) { return m.inBill && m.saved; }
bool confirmedAlready(const Model &m) { return m.inBill && m.confirmed; }
void saveAgain(Model &, Out &o)
{
    o.step("key", QStringLiteral("Alt+S"));
}

bool canConfirm(const Model &m) { return m.inBill && m.saved && !m.confirmed && !m.dirty; }
void confirm(Model &m, Out &o)
{
    o.step("key", QStringLiteral("Alt+Y"));
    o.fact(QStringLiteral("confirm ") + m.tag);
    o.step("ok", QStringLiteral("单据审核入账成功"));
    m.confirmed = true;
}

// Alt+Y where it must be refused, or does nothing (confirmed: the button is greyed).
void confirmRefused(Model &m, Out &o)
{
    o.step("key", QStringLiteral("Alt+Y"));
    if (m.confirmed)
        return;
    if (!m.saved)
        o.step("ok", QStringLiteral("单据未保存，不能执行审核过程"));
    else
        o.step("ok", QStringLiteral("单据已修改，请先保存后再审核"));
}
bool confirmWrong(const Model &m) { return m.inBill && !canConfirm(m); }

// 新增 (Alt+A) after a save: a new bill in the same window; partner and warehouse again.
void addAnother(Model &m, Out &o)
{
    o.step("key", QStringLiteral("Alt+A"));
    // A trade bill keeps its handler: back to the partner. A stock bill starts without one.
    if (m.kind->partners[0]) {
        o.step("click", QStringLiteral("edtCustomName"));
        header(m, o);
    } else {
        handlerAndHeader(m, o);
    }
    m.lines.clear();
    m.saved = m.confirmed = false;
    m.dirty = true;
    m.focusInScan = false;
    m.editorOpen = false;
}
// ... and before a save, where the button is greyed.
bool unsaved(const Model &m) { return m.inBill && !m.saved; }
void addRefused(Model &, Out &o)
{
    o.step("key", QStringLiteral("Alt+A"));
}

// Esc: a window as it was opened or saved closes; one with edits asks whether to save them.
void escape(Model &m, Out &o)
{
    o.step("key", QStringLiteral("Esc"));
    if (m.editorOpen) {
        // The cell's editor closes, its cell as it was; the window stays.
        m.editorOpen = false;
        return;
    }
    if (!m.dirty) {
        m.inBill = false;
        return;
    }
    // A confirmed bill cannot take the edits: they are dropped or the window stays.
    switch (m.confirmed ? m.pick(2) : m.pick(3)) {
    case 0: // 否: the edits are dropped with the window
        o.step("answer", QStringLiteral("否"));
        m.inBill = false;
        break;
    case 1: // 取消: the window stays as it was
        o.step("answer", QStringLiteral("取消"));
        break;
    default: // 是: saved as Alt+S would (a stored bill takes the change)
        o.step("answer", QStringLiteral("是"));
        if (m.lines.isEmpty()) {
            o.step("ok", QStringLiteral("表格中的商品资料填写不完整"));
        } else {
            if (!m.saved)
                newTag(m);
            o.fact(billFact(m));
            o.step("ok", QStringLiteral("已成功保存"));
            m.inBill = false;
        }
        break;
    }
}

// Keys that mean nothing in a bill window.
void wrongKey(Model &m, Out &o)
{
    static const char *keys[] = {"F7", "Ctrl+Q", "F11", "Ctrl+K", "F12"};
    o.step("key", QLatin1String(keys[m.pick(int(std::size(keys)))]));
}

// Another workstation stores a bill and confirms it, between two steps of this one.
bool elsewhereFits(const Model &m) { return m.secondWorkstation; }
void elsewhere(Model &m, Out &o)
{
    // A trade bill (one with a partner) stored and confirmed there.
    QList<const Kind *> trade;
    for (const Kind &x : Kinds) {
        if (x.partners[0])
            trade << &x;
    }
    const Kind &k = *trade.at(m.pick(int(trade.size())));
    int partners = 0;
    while (partners < 3 && k.partners[partners])
        ++partners;
    QStringList lines;
    QStringList seen;
    const int n = 1 + m.pick(3);
    for (int i = 0; i < n; ++i) {
        int price = 0;
        const QString code = barcodeOf(m, &price, k.purchasePrice);
        if (seen.contains(code))
            continue;
        seen << code;
        lines << QStringLiteral("%1 %2 %3").arg(code).arg(1 + m.pick(5)).arg(price);
    }
    const QString bill = QStringLiteral("%1 wh=%2 to=%3 : %4")
                             .arg(QLatin1String(k.kind))
                             .arg(1 + m.pick(2))
                             .arg(QLatin1String(k.partners[m.pick(partners)]), lines.join(QStringLiteral("; ")));
    const QString tag = QStringLiteral("W%1").arg(m.nextElsewhere++);
    o.step("elsewhere", bill);
    const qsizetype colon = bill.indexOf(QStringLiteral(" : "));
    o.fact(QStringLiteral("bill %1 %2 code=$ELSEWHERE%3").arg(tag, bill.left(colon), bill.mid(colon)));
    o.fact(QStringLiteral("confirm ") + tag);
}

struct ActionKind
{
    const char *name;
    int weight;
    bool (*fits)(const Model &);
    void (*make)(Model &, Out &);
};

const ActionKind ActionKinds[] = {
    {"open a bill", 10, atMain, openBill},
    {"open a bill and leave it", 1, atMain, openAndLeave},
    {"scan goods", 12, canScan, scanGoods},
    {"scan onto a stored bill", 1, canScanAfterSave, scanAfterSave},
    {"scan an unknown barcode", 2, scanOn, unknownBarcode},
    {"letters in a quantity", 2, hasLines, lettersInQuantity},
    {"type a quantity", 3, canSetQuantity, setQuantity},
    {"save", 8, canSave, save},
    {"save an empty bill", 1, canSaveEmpty, saveEmpty},
    {"save a confirmed bill", 1, confirmedAlready, saveAgain},
    {"confirm", 7, canConfirm, confirm},
    {"confirm refused", 2, confirmWrong, confirmRefused},
    {"新增 another bill", 5, savedAlready, addAnother},
    {"新增 before saving", 1, unsaved, addRefused},
    {"Esc", 4, inBill, escape},
    {"a wrong key", 2, inBill, wrongKey},
    {"another workstation's bill", 3, elsewhereFits, elsewhere},
};

} // namespace

QStringList actionKinds()
{
    QStringList out;
    for (const ActionKind &k : ActionKinds)
        out << QString::fromUtf8(k.name);
    return out;
}

namespace {

// A message or question takes the focus: a grid cell's editor open before it is closed.
void afterBoxes(Model &m, const Out &o)
{
    for (const DayStep &s : o.steps) {
        if (s.verb == QLatin1String("ok") || s.verb == QLatin1String("answer"))
            m.editorOpen = false;
    }
}

const ActionKind *kindNamed(const QString &name)
{
    for (const ActionKind &k : ActionKinds) {
        if (name == QString::fromUtf8(k.name))
            return &k;
    }
    return nullptr;
}

Action opening()
{
    Out start;
    start.step("window?", QStringLiteral("如何使用"));
    start.step("key", QStringLiteral("Esc"));
    return Action{QStringLiteral("close the tips"), 0, start.steps};
}

} // namespace

QList<Action> generate(quint32 seed, int steps, bool secondWorkstation)
{
    // The day's choice of actions from the seed; each action's own choices (which goods, how
    // many) from a seed of its own, so a shrunk day makes the same choices.
    std::mt19937 rng(seed);
    Model m;
    m.secondWorkstation = secondWorkstation;
    QList<Action> day{opening()};
    int count = 2;
    while (count < steps) {
        int total = 0;
        for (const ActionKind &k : ActionKinds)
            total += k.fits(m) ? k.weight : 0;
        int r = std::uniform_int_distribution<int>(0, total - 1)(rng);
        for (const ActionKind &k : ActionKinds) {
            if (!k.fits(m) || (r -= k.weight) >= 0)
                continue;
            Action a{QString::fromUtf8(k.name), quint32(rng()), {}};
            m.rng.seed(a.seed);
            Out o;
            k.make(m, o);
            afterBoxes(m, o);
            a.steps = o.steps;
            for (const DayStep &s : o.steps)
                count += s.isFact() ? 0 : 1;
            day << a;
            break;
        }
    }
    return day;
}

QList<Action> remake(const QList<Action> &actions)
{
    Model m;
    m.secondWorkstation = true; // its actions are in the list only where it worked
    QList<Action> out;
    for (const Action &a : actions) {
        const ActionKind *k = kindNamed(a.kind);
        if (!k) {
            if (a.kind == opening().kind)
                out << opening();
            continue;
        }
        if (!k->fits(m))
            continue;
        m.rng.seed(a.seed);
        Out o;
        k->make(m, o);
        afterBoxes(m, o);
        out << Action{a.kind, a.seed, o.steps};
    }
    return out;
}

QList<DayStep> flatten(const QList<Action> &actions)
{
    QList<DayStep> out;
    for (const Action &a : actions)
        out += a.steps;
    return out;
}

QList<DayStep> closingSteps()
{
    return {DayStep{QStringLiteral("leave"), QString(), 0, {}}};
}

namespace {

// "elsewhere KIND wh=W to=PARTNER : BARCODE QTY PRICE; ...": another workstation, on a
// connection of its own to the shop's database, stores the bill through the core and
// confirms it; its code is left in $ELSEWHERE for the facts.
void workElsewhere(DayDriver &d, const QString &arg)
{
    static const std::pair<const char *, BillKind> kinds[] = {{"CKJH", BillKind::CKJH},
                                                              {"CKTH", BillKind::CKTH},
                                                              {"SXCH", BillKind::SXCH},
                                                              {"SXTH", BillKind::SXTH}};
    const qsizetype colon = arg.indexOf(QStringLiteral(" : "));
    const QStringList head = arg.left(colon).simplified().split(QLatin1Char(' '));
    std::optional<BillKind> kind;
    for (const auto &[name, k] : kinds) {
        if (head.value(0) == QLatin1String(name))
            kind = k;
    }
    if (colon < 0 || !kind || head.size() < 3)
        return d.fail(QStringLiteral("elsewhere: KIND wh=W to=PARTNER : lines"));
    const QString connection = QStringLiteral("elsewhere");
    try {
        const QSqlDatabase db = Db::open(connection, Db::specOf(dm().ADOCon()));
        BillStore::Header h;
        h.date = QDate::currentDate();
        h.man = QStringLiteral("王建国");
        h.manCode = QStringLiteral("Y002");
        h.ckId = head.value(1).section(QLatin1Char('='), 1).toInt();
        h.unitCode = head.value(2).section(QLatin1Char('='), 1);
        if (const std::optional<Partners::Partner> p = Partners::load(db, h.unitCode))
            h.unitName = p->name;
        QList<BillStore::Line> lines;
        for (const QString &part : arg.mid(colon + 3).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList w = part.simplified().split(QLatin1Char(' '));
            const std::optional<BillLines::GoodsHit> hit = BillLines::byBarcode(db, w.value(0));
            if (!hit || w.size() != 3)
                return d.fail(QStringLiteral("elsewhere: no goods ") + part);
            BillStore::Line l;
            l.sh = int(lines.size()) + 1;
            l.spCode = hit->spCode;
            l.spName = hit->spName;
            l.color = hit->color;
            l.size = hit->size;
            l.kg = hit->kg;
            l.dw = hit->dw;
            l.qty = Money::fromInt(w.value(1).toInt());
            l.price = Money::fromInt(w.value(2).toInt());
            l.jk = Money::fromInt(1);
            l.jkPrice = l.price;
            l.money = Money::fromInt(w.value(1).toLongLong() * w.value(2).toLongLong());
            lines << l;
        }
        const QString code = BillStore::saveNew(db, *kind, h, lines, QStringLiteral("王建国"));
        const BillConfirm::Result r = BillConfirm::confirm(db, *kind, code, QStringLiteral("王建国"));
        d.setVariable(QStringLiteral("ELSEWHERE"), code);
        if (r.status != BillConfirm::Status::Ok)
            d.fail(QStringLiteral("elsewhere: the bill %1 was not confirmed: %2").arg(code, r.error));
    } catch (const DbError &e) {
        d.fail(QStringLiteral("elsewhere: ") + e.text());
    }
    Db::close(connection);
}

} // namespace

void addVerbs()
{
    DayDriver::addVerb(QStringLiteral("elsewhere"), workElsewhere);
    // "leave": the bill window in front is left with Esc; a question about its edits is
    // answered 否 from inside the question's own loop.
    DayDriver::addVerb(QStringLiteral("leave"), [](DayDriver &, const QString &) {
        QWidget *top = QApplication::activeModalWidget();
        if (!top || qobject_cast<QMessageBox *>(top))
            return;
        QTimer::singleShot(0, qApp, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                if (QAbstractButton *no = box->button(QMessageBox::No))
                    no->click();
            }
        });
        QTest::keyClick(top, Qt::Key_Escape);
    });
}

QString failureShape(const QString &failure, const QList<DayStep> &steps, int failedAt)
{
    // "step N (line L) "text": why": the reason after the quoted step.
    const qsizetype colon = failure.indexOf(QStringLiteral("\": "));
    QString why = colon < 0 ? failure : failure.mid(colon + 3);
    why = why.section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression codes(QStringLiteral("[A-Z]{2}\\.\\d{8}-\\d+"));
    static const QRegularExpression tags(QStringLiteral("\\(T\\d+\\)"));
    static const QRegularExpression numbers(QStringLiteral("-?\\d+(\\.\\d+)?"));
    static const QRegularExpression brackets(QStringLiteral("\\[[^\\]]*\\]"));
    // A check's difference: which check, not the amounts it saw.
    static const QRegularExpression check(QStringLiteral(
        "^(?:(\\w+) \\S+ \\(\\S+\\): (stored state/total/open/settled|stored lines|stored)|"
        "(\\w+) \\S+ \\(\\S+\\) (is not stored)|(\\w+) \\S+ (is stored but)|(stock) |(bank) |"
        "(\\w+) \\S+: (total|settled and open))"));
    const QRegularExpressionMatch m = check.match(why);
    if (m.hasMatch()) {
        QStringList parts;
        for (int i = 1; i <= m.lastCapturedIndex(); ++i) {
            if (!m.captured(i).isEmpty())
                parts << m.captured(i);
        }
        return QStringLiteral("check: ") + parts.join(QLatin1Char(' '));
    }
    const QString verb = failedAt >= 0 && failedAt < steps.size() ? steps.at(failedAt).verb : QString();
    why.replace(codes, QStringLiteral("CODE"));
    why.replace(tags, QString());
    why.replace(brackets, QStringLiteral("[..]"));
    why.replace(numbers, QStringLiteral("#"));
    return verb + QStringLiteral(": ") + why;
}

Shrunk shrink(const QList<Action> &actions, const QString &shape, const Runner &run, int maxRuns)
{
    Shrunk s;
    s.actions = actions;
    auto failsSame = [&](const QList<Action> &candidate, QString *failure) {
        ++s.runs;
        const QList<DayStep> steps = flatten(candidate);
        QString f;
        int at = -1;
        if (run(steps, &f, &at))
            return false;
        if (failureShape(f, steps, at) != shape)
            return false;
        *failure = f;
        return true;
    };
    int n = 2;
    while (s.actions.size() >= 2 && s.runs < maxRuns) {
        const int size = int(s.actions.size());
        const int chunk = (size + n - 1) / n;
        bool removed = false;
        // The tail first: the actions after the failing one come off in the first rounds.
        for (int start = size - chunk; start > -chunk && s.runs < maxRuns; start -= chunk) {
            const int from = std::max(0, start);
            QList<Action> candidate = s.actions;
            candidate.remove(from, start + chunk - from);
            // The facts of what is left, worked out again: a save without the scans before it
            // stores fewer lines.
            candidate = remake(candidate);
            QString f;
            if (failsSame(candidate, &f)) {
                s.actions = candidate;
                s.failure = f;
                n = std::max(n - 1, 2);
                removed = true;
                break;
            }
        }
        if (!removed) {
            if (n >= size)
                break;
            n = std::min(size, 2 * n);
        }
    }
    return s;
}

} // namespace RandomDay
