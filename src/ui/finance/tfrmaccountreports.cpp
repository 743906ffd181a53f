/*
 * Builds the receivable and payable report windows: totals per partner, open-bill statements, and
 * settlement lines or bills. Each window takes its captions, rights key, print kind and messages
 * from one row of the tables below, chosen by side, and its subclass supplies the query through
 * report(). Subclass constructors add their optional filters and then call start, which sets the
 * current month and runs the first refresh. RefreshRecord calls report() again on each refresh, so
 * the filters are read anew each time. Viewing a row opens its bill, chosen by the prefix of the
 * row's code.
 */
#include "tfrmaccountreports.h"

#include "core/data/database.h"
#include "core/lists/period.h"
#include "core/util/routines.h"
#include "ui/common/services.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/common/busywindow.h"
#include "ui/common/datagrid.h"
#include "ui/common/pickcombo.h"
#include "ui/common/prompter.h"
#include "ui/finance/tfrminitmoney.h"
#include "ui/printing/tfrmreport.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

using AccountReports::Side;
using T = TBillType;

// Receivables first, payables second, in each group.
constexpr AccountReportTexts Sums[] = {
    {"frmYsSum", "应收客户账款总帐", "mmYsSum", T::btYsSum, "统计应收客户账款总帐发生错误：", ""},
    {"frmYfSum", "应付供应商账款总帐", "mmYfSum", T::btYfSum, "统计应付供应商账款总帐发生错误：",
     ""},
};
// Each table is indexed by sideIndex, so row 0 must stay receivable and row 1 payable. Sums leaves
// noRow empty because its windows hide the view command.
constexpr AccountReportTexts Counts[] = {
    {"frmYsGetCount", "应收往来账款对账单", "mmYSCount", T::btNotGet,
     "统计应收账款对账单时发生错误：", "当前没有往来账款对账单。"},
    {"frmYfPayCount", "应付往来账款对账单", "mmYfCount", T::btNotPay,
     "统计应付账款对账单时发生错误：", "当前没有往来账款单据要统计。"},
};
constexpr AccountReportTexts Lines[] = {
    {"frmSXSKDetail", "销售收款单明细", "mmSKDetail", T::btSKDetail,
     "生成销售收款明细报表出错,请重试：", "当前没有销售收款明细报表。"},
    {"frmJHFKDetail", "采购付款单据明细", "mmFKDetail", T::btFKDetail,
     "生成采购付款明细报表出错,请重试：", "当前没有采购付款明细报表。"},
};
constexpr AccountReportTexts Bills[] = {
    {"frmSKDJDetail", "收款单据统计报表", "mmSKDJCount", T::btSKCount, "生成收款单据明细报表出错：",
     "当前没有收款单据明细报表。"},
    {"frmFKDJDetail", "付款单据统计报表", "mmFKDJCount", T::btFKCount, "生成付款单据明细报表出错：",
     "当前没有付款单据明细报表。"},
};

// Receivable gives 0 and any other side gives 1, which matches the row order of the four tables.
int sideIndex(Side side)
{
    return side == Side::Receivable ? 0 : 1;
}

QString u(const char *t)
{
    return QString::fromUtf8(t);
}

// The receipt bill for receivables, the payment bill for payables: openBill starts from this kind
// and the bills it settles.
BillKind settlementKind(Side side)
{
    return side == Side::Receivable ? BillKind::SXSK : BillKind::JHFK;
}

// Opens a bill of a report row in view mode by its code: the settled kinds of the side's
// payment or receipt bill, the front-desk sale, or the bill itself.
void openBill(Services &services, QWidget *parent, Side side, const QString &code)
{
    const BillKindInfo &settling = BillKinds::info(settlementKind(side));
    // A kind with no connected opener is skipped without a message.
    const auto view = [&](BillKind kind) {
        if (const BillOpener *open = services.billOpener(kind))
            (*open)(parent, TOpType::otView, code);
    };
    // A code with the settling bill's own prefix opens that bill. Prefix tests here ignore case.
    if (code.startsWith(QLatin1String(settling.prefix), Qt::CaseInsensitive)) {
        view(settling.kind);
        return;
    }
    // Otherwise the kinds the settling bill settles are tried by code prefix. A matching entry
    // that finds no goods kind lets the loop go on to the next entry.
    for (const SettledBill &b : settling.settles) {
        if (!code.startsWith(QLatin1String(b.codePrefix), Qt::CaseInsensitive))
            continue;
        // Opening balances have no bill window, so an opening-balance editor for the side's
        // opening type is made on the stack and shows the record.
        if (b.opening) {
            TfrmEditInitMoney d(services, settling.openingType, parent);
            d.ViewRecord(code);
            return;
        }
        // The settled table is matched to a goods kind by its header table name, compared exactly
        // with qstrcmp.
        for (const BillKindInfo &g : BillKinds::goods())
            if (qstrcmp(g.header, b.table) == 0) {
                view(g.kind);
                return;
            }
    }
    // Front-desk sale codes are tried only on the receivable side and only after everything above
    // has failed. A code that matches nothing opens no window and shows no message.
    const BillKindInfo &till = BillKinds::info(BillKind::POS);
    if (side == Side::Receivable &&
        code.startsWith(QLatin1String(till.prefix), Qt::CaseInsensitive))
        view(BillKind::POS);
}

} // namespace

TfrmAccountReport::TfrmAccountReport(Services &services, const AccountReportTexts &texts, Side side, QWidget *parent)
    : TfrmBaseQueryLeftManager(services, QLatin1String(texts.moduleKey), parent), m_texts(texts), m_side(side)
{
    setObjectName(QLatin1String(texts.className));
    setWindowTitle(u(texts.caption));
    grid()->model()->setOneSnapshot(true);
}

void TfrmAccountReport::addPartnerAndMan()
{
    // Assumes the base window has a tab widget named pgLeft whose first page uses a QFormLayout.
    // The filters are appended below what is already there.
    auto *form = qobject_cast<QFormLayout *>(
        findChild<QTabWidget *>(QStringLiteral("pgLeft"))->widget(0)->layout());
    const auto box = [this, form](QCheckBox *&tick, PickCombo *&combo, const char *tickName,
                                  const char *comboName, const char *label,
                                  const std::function<QString(QWidget *)> &picker) {
        tick = new QCheckBox(u(label), this);
        tick->setObjectName(QLatin1String(tickName));
        combo = new PickCombo(this);
        combo->setObjectName(QLatin1String(comboName));
        combo->lineEdit()->setReadOnly(true); // the picker fills it; typing is ignored
        // The combo calls the picker with this window as the parent.
        combo->setPicker([this, picker] { return picker(this); });
        combo->setEnabled(false);
        // A combo stays disabled until its box is ticked, and partnerCode and manName ignore its
        // text while the box is unticked.
        connect(tick, &QCheckBox::toggled, combo, &QWidget::setEnabled);
        form->addRow(tick);
        form->addRow(combo);
    };
    // The pickers are looked up when used: the program (or a test) may set them later.
    box(btnUnit, cbbUnit, "btnUnit", "cbbUnit", "往来单位", [this](QWidget *w) {
        return services().pickers.partner ? services().pickers.partner(w) : QString();
    });
    // The bills' handlers are filtered by name here, as the receivable reports show them.
    box(btnMan, cbbMan, "btnMan", "cbbMan", "经手人", [this](QWidget *w) {
        // Only the employee's name is kept, and the statement query filters on that name.
        return services().pickers.employee ? services().pickers.employee(w).name : QString();
    });
}

void TfrmAccountReport::addStateButtons()
{
    auto *form = qobject_cast<QFormLayout *>(
        findChild<QTabWidget *>(QStringLiteral("pgLeft"))->widget(0)->layout());
    rbConfirmed = new QRadioButton(QStringLiteral("统计已审核单据"), this);
    rbSaved = new QRadioButton(QStringLiteral("统计未审核单据"), this);
    rbAll = new QRadioButton(QStringLiteral("统计全部单据"), this);
    rbConfirmed->setObjectName(QStringLiteral("RadioButton1"));
    rbSaved->setObjectName(QStringLiteral("RadioButton2"));
    rbAll->setObjectName(QStringLiteral("RadioButton3"));
    // Confirmed starts checked, so state() gives Confirmed before any click.
    rbConfirmed->setChecked(true);
    for (QRadioButton *b : {rbConfirmed, rbSaved, rbAll}) {
        form->addRow(b);
        // clicked, not toggled: one click gives one refresh, whereas toggled would fire for both
        // the button turned off and the one turned on.
        connect(b, &QRadioButton::clicked, this, [this] { RefreshRecord(); });
    }
}

void TfrmAccountReport::start()
{
    // The begin and end of the month that contains today.
    const Period month = Periods::currentMonth(QDate::currentDate());
    setPeriod(month.begin, month.end);
    RefreshRecord();
}

QString TfrmAccountReport::partnerCode() const
{
    if (!btnUnit || !btnUnit->isChecked())
        return {};
    const QString text = cbbUnit->currentText().trimmed();
    // A picked "C001)North Shop" gives "C001". Text without ')' is passed whole as the code.
    return text.contains(QLatin1Char(')')) ? TextBefore(text, QStringLiteral(")")).trimmed() : text;
}

QString TfrmAccountReport::manName() const
{
    return btnMan && btnMan->isChecked() ? cbbMan->currentText().trimmed() : QString();
}

AccountReports::State TfrmAccountReport::state() const
{
    // A window without state buttons has null pointers here and falls through to Confirmed.
    if (rbSaved && rbSaved->isChecked())
        return AccountReports::State::Saved;
    if (rbAll && rbAll->isChecked())
        return AccountReports::State::All;
    return AccountReports::State::Confirmed;
}

void TfrmAccountReport::RefreshRecord()
{
    BusyWindow busy;
    const AccountReports::Report r = report();
    // The query is rebuilt from the current filters before each refresh.
    setList(r.query, r.columns);
    try {
        grid()->refresh();
    } catch (const DbError &e) {
        ShowError(u(m_texts.failed) + e.text());
    }
}

void TfrmAccountReport::ViewRecord()
{
    // A missing current row and an empty grid both give the table's no-row warning.
    if (grid()->currentRow() < 0 || grid()->isEmpty()) {
        ShowWarning(u(m_texts.noRow));
        return;
    }
    openBill(services(), this, m_side, grid()->currentValue(QStringLiteral("BillCode")).toString());
}

void TfrmAccountReport::PrintRecord()
{
    if (!haveRows(QStringLiteral("打印")))
        return;
    TfrmReport report(services(), this);
    try {
        report.ShowReport(m_texts.printKind, grid());
    } catch (const DbError &e) {
        ShowError(u(m_texts.failed) + e.text());
    }
}

TfrmAccountSum::TfrmAccountSum(Services &services, Side side, QWidget *parent)
    : TfrmAccountReport(services, Sums[sideIndex(side)], side, parent)
{
    // One row per partner: there is no single bill to open.
    setButtonVisible(CommandId::ListView, false);
    // start runs here and not in the base constructor, because it reaches report(), which is pure
    // virtual in TfrmAccountReport and would not dispatch to this class while the base is being
    // built.
    start();
}

AccountReports::Report TfrmAccountSum::report() const
{
    // The summary uses only the dates. This window has no partner, handler or state filters.
    return AccountReports::summary(session().engine(), m_side, beginDate(), endDate());
}

TfrmAccountCount::TfrmAccountCount(Services &services, Side side, QWidget *parent)
    : TfrmAccountReport(services, Counts[sideIndex(side)], side, parent)
{
    // The filters are added before start, so the first refresh already reads them.
    addPartnerAndMan();
    start();
}

AccountReports::Report TfrmAccountCount::report() const
{
    return AccountReports::statement(session().engine(), m_side, beginDate(), endDate(),
                                     partnerCode(), manName());
}

TfrmSettleReport::TfrmSettleReport(Services &services, Side side, bool lines, QWidget *parent)
    : TfrmAccountReport(services, lines ? Lines[sideIndex(side)] : Bills[sideIndex(side)], side, parent),
      m_lines(lines)
{
    addPartnerAndMan();
    // Saved and confirmed bills both exist: the bill lists' state filter, confirmed first.
    addStateButtons();
    start();
}

AccountReports::Report TfrmSettleReport::report() const
{
    const Engine e = session().engine();
    // m_lines chooses the line-level or the bill-level query. Both get the same dates and filters.
    if (m_lines)
        return AccountReports::settlementLines(e, m_side, beginDate(), endDate(), partnerCode(),
                                               manName(), state());
    return AccountReports::settlementBills(e, m_side, beginDate(), endDate(), partnerCode(),
                                           manName(), state());
}
