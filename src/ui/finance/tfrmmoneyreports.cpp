/*
 * Builds two period reports on the left-panel query window: the line report of income or expense
 * bills, chosen by a FeeReportTexts row matched on bill kind, and the bank account movement
 * report. Each constructor sets up the list, inserts its filter widgets into the left page's form
 * from row 2 on, fills its combos from the database and ends with RefreshRecord, so the grid shows
 * the current period at once. RefreshRecord rebuilds the query from the period and the filters,
 * then refreshes the grid under a busy window. Database errors are shown as messages and do not
 * leave the method.
 */
#include "tfrmmoneyreports.h"

#include "core/data/database.h"
#include "core/finance/accountreports.h"
#include "core/finance/banks.h"
#include "core/finance/feeitems.h"
#include "core/masterdata/employees.h"
#include "core/util/routines.h"
#include "ui/bills/tfrmbilllist.h"
#include "ui/common/busywindow.h"
#include "ui/common/datagrid.h"
#include "ui/common/prompter.h"
#include "ui/printing/tfrmreport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>

namespace {

// One row per fee-bill kind. feeTexts returns the first row whose kind matches, so a kind listed
// twice would only ever use its first row.
constexpr FeeReportTexts FeeReports[] = {
    {BillKind::SRDJ, "frmSRDJDetail", "收入单据明细报表", "mmSRDJDetail", "收入金额", "当前没有收入单据明细报表。",
     "生成收入单据明细报表出错：", TBillType::btSRDetail},
    {BillKind::ZCDJ, "frmZCDJDetail", "支出单据明细报表", "mmZCDJDetail", "支出金额", "当前支出单据明细报表。",
     "生成支出单据明细报表出错：", TBillType::btZCDetail},
};

const FeeReportTexts &feeTexts(BillKind kind)
{
    for (const FeeReportTexts &t : FeeReports)
        if (t.kind == kind)
            return t;
    // A kind not in the table gets the first row, the income texts, rather than an error.
    return FeeReports[0];
}

// The table holds plain UTF-8 char pointers, so every shown text passes through here.
QString u(const char *t) { return QString::fromUtf8(t); }

// The left page's form, below the period.
QFormLayout *leftForm(QWidget *window)
{
    // Requires a tab widget named pgLeft whose first page is laid out by a QFormLayout; the result
    // is used without a null check.
    auto *pages = window->findChild<QTabWidget *>(QStringLiteral("pgLeft"));
    return qobject_cast<QFormLayout *>(pages->widget(0)->layout());
}

// Gives a column with no summing; the amount column in the constructor is written out in full to
// set that flag.
ListColumn col(const char *field, const char *title, ColumnKind kind = ColumnKind::Text, int width = 100)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), kind, width};
}

} // namespace

// The base class needs the module key before m_texts exists, so feeTexts is called twice. m_texts
// refers into the static table, so it outlives the window.
TfrmFeeDetail::TfrmFeeDetail(Services &services, BillKind kind, QWidget *parent)
    : TfrmBaseQueryLeftManager(services, QLatin1String(feeTexts(kind).moduleKey), parent), m_texts(feeTexts(kind))
{
    setObjectName(QLatin1String(m_texts.className));
    setWindowTitle(u(m_texts.caption));
    // The query depends only on the kind and is set once; each refresh changes only its condition.
    // The amount column's title comes from the kind and its last field marks it summed.
    setList(AccountReports::feeLines(kind),
            {col("BillCode", "单据编号", ColumnKind::Text, 140), col("dDate", "业务日期", ColumnKind::Date, 90),
             col("Man", "经手人", ColumnKind::Text, 70), col("FeeName", "费用项目名称", ColumnKind::Text, 140),
             {QStringLiteral("FeeMoney"), u(m_texts.amountTitle), ColumnKind::Money, 100, true},
             col("FeeNote", "描述", ColumnKind::Text, 160), col("BankCode", "卡号", ColumnKind::Text, 150),
             col("BankID", "", ColumnKind::Integer), col("BankName", "银行名称"), col("SHMan", "审核人", ColumnKind::Text, 80)});
    QFormLayout *form = leftForm(this);
    m_btnMan = new QCheckBox(QStringLiteral("经手人"), this);
    m_btnMan->setObjectName(QStringLiteral("btnMan"));
    m_cbbMan = new QComboBox(this);
    m_cbbMan->setObjectName(QStringLiteral("cbbMan"));
    m_btnFee = new QCheckBox(QStringLiteral("费用项目"), this);
    m_btnFee->setObjectName(QStringLiteral("btnFee"));
    m_cbbFee = new QComboBox(this);
    m_cbbFee->setObjectName(QStringLiteral("cbbFee"));
    // Rows 2 and 3 put the two filters directly after the first two rows of the form.
    form->insertRow(2, m_btnMan, m_cbbMan);
    form->insertRow(3, m_btnFee, m_cbbFee);
    // If loading fails, the combos stay empty and the window still opens.
    try {
        m_cbbMan->addItems(Employees::names(session().db()));
        m_cbbFee->addItems(FeeItems::names(session().db()));
    } catch (const DbError &e) {
        ShowError(QStringLiteral("初始化失败。") + e.text());
    }
    // The combos start disabled and then follow their check boxes.
    m_cbbMan->setEnabled(false);
    m_cbbFee->setEnabled(false);
    connect(m_btnMan, &QCheckBox::toggled, m_cbbMan, &QWidget::setEnabled);
    connect(m_btnFee, &QCheckBox::toggled, m_cbbFee, &QWidget::setEnabled);
    RefreshRecord();
}

void TfrmFeeDetail::RefreshRecord()
{
    const Engine engine = session().engine();
    // The date range is always applied. A filter is added with AND only when its box is checked
    // and the trimmed text is non-empty. For example, a checked employee box with "  " selected
    // adds nothing.
    Condition c = Condition::dateRange(engine, QStringLiteral("dDate"), beginDate(), endDate());
    if (m_btnMan->isChecked() && !m_cbbMan->currentText().trimmed().isEmpty())
        c = c && Condition::equals(QStringLiteral("Man"), m_cbbMan->currentText().trimmed());
    if (m_btnFee->isChecked() && !m_cbbFee->currentText().trimmed().isEmpty())
        c = c && Condition::equals(QStringLiteral("FeeName"), m_cbbFee->currentText().trimmed());
    // The condition must be on the model's query before refresh runs it.
    grid()->model()->query().setCondition(c);
    // The busy window lasts until the method returns, so it also covers an error message.
    BusyWindow busy;
    try {
        grid()->refresh();
    } catch (const DbError &e) {
        ShowError(u(m_texts.failed) + e.text());
    }
}

void TfrmFeeDetail::ViewRecord()
{
    // Both a missing current row and an empty grid are refused.
    if (grid()->currentRow() < 0 || grid()->isEmpty()) {
        ShowWarning(u(m_texts.noRow));
        return;
    }
    // When no opener is registered for the kind, nothing happens. Otherwise the current row's bill
    // opens read-only.
    if (const BillOpener *open = services().billOpener(m_texts.kind))
        (*open)(this, TOpType::otView, grid()->currentValue(QStringLiteral("BillCode")).toString());
}

void TfrmFeeDetail::PrintRecord()
{
    // Returns early when haveRows reports nothing to print.
    if (!haveRows(QStringLiteral("打印")))
        return;
    // The report window lives on the stack; the kind's print type selects the layout.
    TfrmReport report(services(), this);
    report.ShowReport(m_texts.printKind, grid());
}

TfrmBankDetail::TfrmBankDetail(Services &services, QWidget *parent)
    : TfrmBaseQueryLeftManager(services, QStringLiteral("mmBankDetail"), parent)
{
    setObjectName(QStringLiteral("frmBankDetail"));
    setWindowTitle(QStringLiteral("银行帐户收支明细"));
    grid()->model()->setOneSnapshot(true);
    m_cbbBank = new QComboBox(this);
    m_cbbBank->setObjectName(QStringLiteral("cbbBank"));
    // The blank first item means all accounts: RefreshRecord turns blank text into account 0.
    m_cbbBank->addItem(QString());
    // Each item's text starts with the account id followed by ')', then the name and the number.
    // For id 3 it reads "3)" and so on, and RefreshRecord passes that text to CodeToInt.
    try {
        // Stopped accounts too: their movements are history.
        for (const Banks::Bank &b : Banks::all(session().db()))
            m_cbbBank->addItem(QString::number(b.id) + QLatin1Char(')') + b.name + QLatin1Char(')') + b.code);
    } catch (const DbError &e) {
        ShowError(QStringLiteral("初始化失败。") + e.text());
    }
    // Row 2 places the account choice directly after the first two rows of the form.
    leftForm(this)->insertRow(2, QStringLiteral("银行帐户 "), m_cbbBank);
    // Shown when an account's stored movement is not what its confirmed bills add up to.
    m_lblCheck = new QLabel(this);
    m_lblCheck->setObjectName(QStringLiteral("lblCheck"));
    m_lblCheck->setWordWrap(true);
    m_lblCheck->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_lblCheck->hide();
    // The label goes last on the form and stays hidden until a check finds a disagreement.
    leftForm(this)->addRow(m_lblCheck);
    RefreshRecord();
}

void TfrmBankDetail::RefreshRecord()
{
    // Blank text gives 0, which is passed on as the account for all accounts.
    const int bank = m_cbbBank->currentText().trimmed().isEmpty() ? 0 : CodeToInt(m_cbbBank->currentText());
    const AccountReports::Report r =
        AccountReports::bankMovements(session().engine(), beginDate(), endDate(), bank);
    // Unlike the fee report, the query and the columns are rebuilt on every refresh because they
    // depend on the period and the account.
    setList(r.query, r.columns);
    BusyWindow busy;
    try {
        grid()->refresh();
        // The check covers the whole database, not the period or the chosen account. Empty text
        // hides the label. If refresh throws, the label keeps its previous state.
        const QString check = AccountReports::mismatchText(AccountReports::bankMismatches(session().db()));
        m_lblCheck->setText(check);
        m_lblCheck->setVisible(!check.isEmpty());
    } catch (const DbError &e) {
        ShowError(QStringLiteral("生成银行帐户收支明细时发生错误,请重试：") + e.text());
    }
}

void TfrmBankDetail::PrintRecord()
{
    if (!haveRows(QStringLiteral("打印")))
        return;
    TfrmReport report(services(), this);
    report.ShowReport(TBillType::btBankDetail, grid());
}
