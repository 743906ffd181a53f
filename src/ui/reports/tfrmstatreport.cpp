/*
 * Base of the report windows that take a period plus left-panel filters. The constructor builds
 * the filter rows from a bit mask, in the order of a fixed list, and then adds the sales source
 * box and the state buttons. fill() loads the pick lists. filters() turns the ticked boxes and the
 * chosen buttons into Reports::Filters. RefreshRecord() asks the subclass's report() for its query
 * and columns and loads the grid. PrintRecord and ViewRecord use the print kind and the no-row
 * text given in Texts. ViewRecord opens a row's bill by matching its code prefix to a goods bill
 * kind.
 */
#include "tfrmstatreport.h"

#include "core/bills/billkinds.h"
#include "core/data/database.h"
#include "core/lists/period.h"
#include "core/reports/report.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/bills/tfrmselectsp.h"
#include "ui/common/busywindow.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"
#include "ui/printing/tfrmreport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The bill kind whose codes start as `code` does (the kinds' prefixes never start one another).
const BillKindInfo *kindOfCode(const QString &code)
{
    // The first kind whose prefix starts the code wins; a code that matches no goods kind gives
    // nullptr.
    for (const BillKindInfo &k : BillKinds::goods())
        if (code.startsWith(QLatin1String(k.prefix)))
            return &k;
    return nullptr;
}

// The text before the first ")" of a "code)name" item.
QString codeOf(const QString &item)
{
    // "A01 )Shop" gives "A01", a text without ")" comes back whole but trimmed, and an empty text
    // stays empty.
    const int i = item.indexOf(QLatin1Char(')'));
    return (i < 0 ? item : item.left(i)).trimmed();
}

} // namespace

TfrmStatReport::TfrmStatReport(Services &services, const Texts &texts, int filters, QWidget *parent)
    : TfrmBaseQueryLeftManager(services, QLatin1String(texts.moduleKey), parent), m_texts(texts)
{
    setObjectName(QLatin1String(texts.className));
    setWindowTitle(QString::fromUtf8(texts.caption));
    // Only the refresh button's caption changes; the button is kept only if the base window has
    // it.
    if (QToolButton *b = button(CommandId::ListRefresh))
        b->setText(QStringLiteral("    刷新    "));
    // A report with no noRow text has no bills to open, so the View button is hidden. ViewRecord
    // also returns at once for such a report.
    if (!texts.noRow)
        setButtonVisible(CommandId::ListView, false);
    // The panel order comes from this list. Only the style, name and spec boxes accept typed text;
    // the others take items from their lists.
    const std::pair<Filter, const char *> pairs[] = {
        {Unit, "往来单位"},  {Man, "经手人"},     {SpCode, "款号款式"}, {SpName, "商品名称"}, {SpKg, "规格型号"},
        {Color, "商品颜色"}, {Size, "商品尺码"}, {Stock, "仓库过滤"}};
    for (const auto &[f, caption] : pairs)
        if (filters & f)
            addFilter(f, QString::fromUtf8(caption), f == SpCode || f == SpName || f == SpKg);
    // Index 0 "全部" is the starting choice, and filters() maps it to Source::All.
    if (filters & Source) {
        m_source = new QComboBox(this);
        m_source->setObjectName(QStringLiteral("cbbSource"));
        m_source->addItems({QStringLiteral("全部"), QStringLiteral("批发销售"), QStringLiteral("前台销售")});
        leftForm()->addRow(QStringLiteral("销售来源"), m_source);
    }
    if (filters & State) {
        auto *group = new QGroupBox(QStringLiteral("状态选项"), this);
        auto *v = new QVBoxLayout(group);
        const std::pair<Reports::State, const char *> states[] = {{Reports::State::Confirmed, "统计已审核单据"},
                                                                   {Reports::State::Drafts, "统计未审核单据"},
                                                                   {Reports::State::All, "统计全部单据"}};
        for (const auto &[s, caption] : states) {
            auto *b = new QRadioButton(QString::fromUtf8(caption), group);
            v->addWidget(b);
            // Each state button refreshes at once when clicked, while the filter boxes wait for
            // refresh.
            m_states.insert(int(s), b);
            connect(b, &QRadioButton::clicked, this, [this] { RefreshRecord(); });
        }
        // filters() sets r.state only for Drafts and All. With Confirmed checked, the filter keeps
        // the state Reports::Filters starts with.
        m_states.value(int(Reports::State::Confirmed))->setChecked(true);
        leftForm()->addRow(group);
    }
    // Runs last, once every box that takes a list exists.
    fill();
}

QFormLayout *TfrmStatReport::leftForm() const
{
    // This relies on the base window having a "pgLeft" tab widget whose first page is laid out by
    // a QFormLayout.
    auto *pages = findChild<QTabWidget *>(QStringLiteral("pgLeft"));
    return qobject_cast<QFormLayout *>(pages->widget(0)->layout());
}

void TfrmStatReport::addFilter(Filter f, const QString &caption, bool editable)
{
    auto *t = new QCheckBox(caption, this);
    auto *b = new QComboBox(this);
    b->setEditable(editable);
    // A box starts disabled and follows its tick box through the toggled connection below.
    b->setEnabled(false);
    b->setMinimumContentsLength(10);
    connect(t, &QCheckBox::toggled, b, &QWidget::setEnabled);
    m_ticks.insert(f, t);
    m_boxes.insert(f, b);
    // Every filter except the style gets a plain tick-and-box row.
    if (f != SpCode) {
        leftForm()->addRow(t, b);
        return;
    }
    // The style is also picked from the goods list, as in the bill windows. The button stays
    // usable while the filter is off: picking turns it on.
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(b, 1);
    m_spPicker = new QToolButton(row);
    m_spPicker->setObjectName(QStringLiteral("btnSelectSp"));
    m_spPicker->setText(QStringLiteral(">>"));
    m_spPicker->setToolTip(QStringLiteral("选择商品 (F2)"));
    h->addWidget(m_spPicker);
    connect(m_spPicker, &QToolButton::clicked, this, &TfrmStatReport::pickSpCode);
    // The window filters the style box's events so that it can catch F2 in eventFilter.
    b->installEventFilter(this);
    leftForm()->addRow(t, row);
}

void TfrmStatReport::pickSpCode()
{
    QComboBox *b = m_boxes.value(SpCode);
    if (!b)
        return;
    const QString code = TfrmSelectSp::pick(services(), this);
    // An empty code means nothing was picked; the box and its tick are left as they were.
    if (code.isEmpty())
        return;
    // Ticking first enables the box through the toggled connection, then the code is written into
    // its edit text.
    m_ticks.value(SpCode)->setChecked(true);
    b->setEditText(code);
}

bool TfrmStatReport::eventFilter(QObject *watched, QEvent *event)
{
    // Only F2 in the style box is handled here; returning true keeps the key from the box.
    if (event->type() == QEvent::KeyPress && watched == m_boxes.value(SpCode)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
        pickSpCode();
        return true;
    }
    return TfrmBaseQueryLeftManager::eventFilter(watched, event);
}

void TfrmStatReport::setTickText(Filter f, const QString &text)
{
    if (QCheckBox *t = m_ticks.value(f))
        t->setText(text);
}

void TfrmStatReport::fill()
{
    const QSqlDatabase db = session().db();
    auto add = [&](Filter f, Reports::Choice choice) {
        QComboBox *b = m_boxes.value(f);
        if (!b)
            return;
        // A blank first item gives each box an empty choice, which filters() reads as no filter.
        b->addItem(QString());
        b->addItems(Reports::choices(db, choice));
    };
    try {
        add(Unit, Reports::Choice::Partners);
        add(Man, Reports::Choice::Employees);
        add(Color, Reports::Choice::Colors);
        add(Size, Reports::Choice::Sizes);
        add(Stock, Reports::Choice::Warehouses);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("初始化失败。") + e.text());
    }
}

Reports::Filters TfrmStatReport::filters() const
{
    auto text = [this](Filter f) {
        const QCheckBox *t = m_ticks.value(f);
        // An unticked filter, or one this window does not show, gives an empty string; a ticked
        // one gives its trimmed text.
        return t && t->isChecked() ? m_boxes.value(f)->currentText().trimmed() : QString();
    };
    Reports::Filters r;
    r.unitCode = codeOf(text(Unit));
    // An employee from the list is matched by code ("code)name"); a typed name by the name.
    const QString man = text(Man);
    const qsizetype cut = man.indexOf(QLatin1Char(')'));
    // "E07)Zhang" gives manCode "E07" and man "Zhang". A typed "Zhang" has no ")" so cut is -1,
    // manCode is empty and mid(0) keeps the whole name.
    r.manCode = cut < 0 ? QString() : man.left(cut).trimmed();
    r.man = man.mid(cut + 1).trimmed();
    r.spCode = text(SpCode);
    r.spName = text(SpName);
    r.spKg = text(SpKg);
    r.color = text(Color);
    r.size = text(Size);
    // "3)Main" gives 3. An empty or non-numeric code gives 0, since toInt returns 0 on failure.
    r.stockId = codeOf(text(Stock)).toInt();
    if (const QRadioButton *b = m_states.value(int(Reports::State::Drafts)); b && b->isChecked())
        r.state = Reports::State::Drafts;
    if (const QRadioButton *b = m_states.value(int(Reports::State::All)); b && b->isChecked())
        r.state = Reports::State::All;
    if (m_source)
        r.source = m_source->currentIndex() == 1   ? Reports::Source::Wholesale
                   : m_source->currentIndex() == 2 ? Reports::Source::FrontDesk
                                                   : Reports::Source::All;
    return r;
}

Engine TfrmStatReport::engine() const
{
    return session().engine();
}

void TfrmStatReport::start()
{
    // The period runs from the first to the last day of today's month.
    const Period month = Periods::currentMonth(QDate::currentDate());
    setPeriod(month.begin, month.end);
    RefreshRecord();
}

void TfrmStatReport::RefreshRecord()
{
    // The busy cursor covers both building the query and reading the rows.
    BusyWindow busy;
    const Reports::Report r = report();
    setList(r.query, r.columns);
    try {
        // Database errors raised while the grid reads its rows are reported with this report's own
        // prefix.
        grid()->refresh();
    } catch (const DbError &e) {
        ShowError(QString::fromUtf8(m_texts.errorPrefix) + e.text());
    }
}

void TfrmStatReport::PrintRecord()
{
    if (!haveRows(QStringLiteral("打印")))
        return;
    TfrmReport report(services(), this);
    try {
        report.ShowReport(m_texts.printKind, grid());
    } catch (const DbError &e) {
        ShowError(QString::fromUtf8(m_texts.errorPrefix) + e.text());
    }
}

void TfrmStatReport::ViewRecord()
{
    // A report without a noRow text has no bills to open.
    if (!m_texts.noRow)
        return;
    if (grid()->currentRow() < 0 || grid()->isEmpty()) {
        ShowWarning(QString::fromUtf8(m_texts.noRow));
        return;
    }
    // The bill's kind comes from the prefix of its BillCode. When no kind matches, or services has
    // no opener for that kind, nothing opens.
    const QString code = grid()->currentValue(QStringLiteral("BillCode")).toString();
    const BillKindInfo *k = kindOfCode(code);
    if (!k)
        return;
    if (const BillOpener *open = services().billOpener(k->kind))
        (*open)(this, TOpType::otView, code);
}
