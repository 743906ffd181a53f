/*
 * Three keyboard-driven dialogs for opening a shift, moving cash and closing a shift, plus a
 * viewer for the shift report. Each input dialog validates in confirm(). On refusal it shows a
 * note and puts focus back on the bad field. It stores its result member and calls accept() only
 * when every field parses, so callers read openFloat(), amount() with reason(), or counted() with
 * note() after an accepted exec(). Enter is caught in keyPressEvent or in event filters on the
 * fields, and moves focus forward before it finally confirms. The close dialog keeps its count
 * fields and difference labels in lists parallel to summary.methods and recomputes every
 * difference on each keystroke.
 */
#include "shiftdialogs.h"

#include "report/textreport.h"
#include "ui/pos/dialogparts.h"
#include "ui/pos/posdialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PosDialogParts;

namespace {

// A count or amount as typed; none when it is not a number.
std::optional<Money> amountOf(QLineEdit *e)
{
    // Blank text yields a zero Money, so an untouched field counts as 0; any other text is judged
    // by posNumber.
    const QString t = e->text().trimmed();
    return t.isEmpty() ? std::optional<Money>(Money()) : posNumber(t);
}

} // namespace

// ---- open ------------------------------------------------------------------------------------

TfrmShiftOpen::TfrmShiftOpen(const QString &till, const QString &cashier, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShiftOpen"));
    setWindowTitle(QStringLiteral("开班"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("本收银机还没有开班。请点清钱箱里的备用金，输入后按回车开班。"), this));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("收银机："), readOnly(till, this));
    form->addRow(QStringLiteral("收银员："), readOnly(cashier, this));
    // Starts at "0" and is selected below, so typing replaces it and a bare Enter opens the shift
    // with no float.
    edtFloat = new QLineEdit(QStringLiteral("0"), this);
    edtFloat->setObjectName(QStringLiteral("edtFloat"));
    edtFloat->setValidator(numberValidator(edtFloat, false));
    form->addRow(QStringLiteral("备用金："), edtFloat);
    layout->addLayout(form);
    m_note = noteLabel(this);
    layout->addWidget(m_note);
    // The button and Enter (keyPressEvent) both lead to confirm(), so the check always runs before
    // accept().
    addButtons(this, layout, QStringLiteral("开班【Enter】"), QStringLiteral("取消【ESC】"), [this] { confirm(); });
    edtFloat->selectAll();
    edtFloat->setFocus();
}

void TfrmShiftOpen::keyPressEvent(QKeyEvent *event)
{
    // Enter is taken here, before QDialog's own handling, so it always goes through confirm()'s
    // check.
    if (isEnter(event)) {
        confirm();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmShiftOpen::confirm()
{
    const std::optional<Money> v = amountOf(edtFloat);
    // Refuses text that is not a number and negative amounts, but accepts zero. m_float is set
    // only on success, so a cancelled dialog leaves openFloat() at a default Money.
    if (!v || *v < Money()) {
        m_note->setText(QStringLiteral("请输入备用金金额（没有备用金输入0）。"));
        edtFloat->selectAll();
        edtFloat->setFocus();
        return;
    }
    m_float = *v;
    accept();
}

// ---- cash in and out -------------------------------------------------------------------------

TfrmCashMove::TfrmCashMove(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCashMove"));
    setWindowTitle(QStringLiteral("存取现金"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbbKind = new QComboBox(this);
    cbbKind->setObjectName(QStringLiteral("cbbKind"));
    // Item order matters: confirm() treats index 0, taking cash out, as the negative case.
    cbbKind->addItems({QStringLiteral("取出现金"), QStringLiteral("存入现金")});
    form->addRow(QStringLiteral("类别："), cbbKind);
    edtAmount = new QLineEdit(this);
    edtAmount->setObjectName(QStringLiteral("edtAmount"));
    edtAmount->setValidator(numberValidator(edtAmount, false));
    form->addRow(QStringLiteral("金额："), edtAmount);
    cbbReason = new QComboBox(this);
    cbbReason->setObjectName(QStringLiteral("cbbReason"));
    cbbReason->setEditable(true);
    // The leading empty item makes the reason start blank, so one must be picked or typed; the
    // combo is editable, so free text is allowed.
    cbbReason->addItems({QString(), QStringLiteral("交店长"), QStringLiteral("存银行"), QStringLiteral("补充零钱"),
                         QStringLiteral("店内开支")});
    form->addRow(QStringLiteral("原因："), cbbReason);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("上下键选类别，回车到下一项。"), this));
    m_note = noteLabel(this);
    layout->addWidget(m_note);
    addButtons(this, layout, QStringLiteral("确定【Enter】"), QStringLiteral("取消【ESC】"), [this] { confirm(); });
    // The reason combo's filter goes on its line edit, because an editable combo's keystrokes
    // arrive at that editor.
    for (QObject *o : {static_cast<QObject *>(cbbKind), static_cast<QObject *>(edtAmount),
                       static_cast<QObject *>(cbbReason->lineEdit())})
        o->installEventFilter(this);
    cbbKind->setFocus();
}

QString TfrmCashMove::reason() const
{
    return cbbReason->currentText().trimmed();
}

bool TfrmCashMove::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true below swallows Enter, so QDialog does not act on it as well; other events
    // pass through. The reason's editor is not cbbReason itself, so Enter there falls into the
    // last branch and confirms.
    if (!isEnter(event))
        return QDialog::eventFilter(watched, event);
    // Enter walks the fields; on the reason (or with one chosen already) it confirms.
    if (watched == cbbKind) {
        edtAmount->setFocus();
        edtAmount->selectAll();
    } else if (watched == edtAmount && reason().isEmpty()) {
        cbbReason->setFocus();
    } else {
        confirm();
    }
    return true;
}

void TfrmCashMove::confirm()
{
    const std::optional<Money> v = amountOf(edtAmount);
    // Zero is refused here, unlike the opening float: a cash move must have an amount.
    if (!v || v->isZero()) {
        m_note->setText(QStringLiteral("请输入金额。"));
        edtAmount->setFocus();
        edtAmount->selectAll();
        return;
    }
    if (reason().isEmpty()) {
        m_note->setText(QStringLiteral("请填写原因。"));
        cbbReason->setFocus();
        return;
    }
    // The sign comes from the kind: 50 typed with index 0 (taking out) gives -50, and 50 with
    // index 1 gives 50.
    m_amount = cbbKind->currentIndex() == 0 ? Money() - *v : *v;
    accept();
}

// ---- close -----------------------------------------------------------------------------------

TfrmShiftClose::TfrmShiftClose(const PosShifts::Summary &summary, int decimals, QWidget *parent)
    : QDialog(parent), m_summary(summary), m_decimals(decimals)
{
    setObjectName(QStringLiteral("frmShiftClose"));
    setWindowTitle(QStringLiteral("交班"));
    auto *layout = new QVBoxLayout(this);
    // The first arg fills %1 with the id, and the three-string call fills %2, %3 and %4 in order.
    layout->addWidget(new QLabel(QStringLiteral("班次%1 · 收银机 %2 · 收银员 %3 · 开班 %4")
                                     .arg(summary.shift.id)
                                     .arg(summary.shift.till, summary.shift.cashier,
                                          summary.shift.openedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
                                 this));
    layout->addWidget(new QLabel(QStringLiteral("请点清钱箱里的现金和各付款方式的金额，逐项输入实点金额（回车到下一项）。"), this));
    auto *grid = new QGridLayout;
    const QStringList titles{QStringLiteral("付款方式"), QStringLiteral("应有"), QStringLiteral("实点"), QStringLiteral("差额")};
    for (int c = 0; c < titles.size(); ++c) {
        auto *t = new QLabel(QStringLiteral("<b>%1</b>").arg(titles.at(c)), this);
        grid->addWidget(t, 0, c);
    }
    int row = 1;
    // One row per method in summary order. Index i of m_counts and m_differences matches
    // methods.at(i), which refreshDifferences and confirm rely on. Object names carry the methodId
    // so that countEdit can find a field.
    for (const PosShifts::MethodTotal &t : summary.methods) {
        grid->addWidget(new QLabel(t.name, this), row, 0);
        auto *expected = new QLabel(t.expected.toString(decimals), this);
        expected->setObjectName(QStringLiteral("lblExpected%1").arg(t.methodId));
        expected->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(expected, row, 1);
        auto *count = new QLineEdit(this);
        count->setObjectName(QStringLiteral("edtCount%1").arg(t.methodId));
        count->setValidator(numberValidator(count, true));
        count->setAlignment(Qt::AlignRight);
        count->installEventFilter(this);
        // Every keystroke in any count recomputes all rows and the totals.
        connect(count, &QLineEdit::textChanged, this, [this] { refreshDifferences(); });
        grid->addWidget(count, row, 2);
        auto *difference = new QLabel(this);
        difference->setObjectName(QStringLiteral("lblDifference%1").arg(t.methodId));
        difference->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(difference, row, 3);
        m_counts << count;
        m_differences << difference;
        ++row;
    }
    layout->addLayout(grid);
    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    layout->addWidget(lblTotals);
    auto *form = new QFormLayout;
    edtNote = new QLineEdit(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    // edtNote is not in m_counts, so Enter on it reaches the confirm branch of eventFilter.
    edtNote->installEventFilter(this);
    form->addRow(QStringLiteral("备注："), edtNote);
    layout->addLayout(form);
    m_note = noteLabel(this);
    layout->addWidget(m_note);
    addButtons(this, layout, QStringLiteral("交班【Enter】"), QStringLiteral("取消【ESC】"), [this] { confirm(); });
    // The first run shows blank counts as 0, so each difference starts at minus the expected
    // amount. For example, 500 expected with 2 decimals shows -500.00.
    refreshDifferences();
    if (!m_counts.isEmpty())
        m_counts.first()->setFocus();
}

QString TfrmShiftClose::note() const
{
    return edtNote->text().trimmed();
}

QLineEdit *TfrmShiftClose::countEdit(int methodId) const
{
    return findChild<QLineEdit *>(QStringLiteral("edtCount%1").arg(methodId));
}

void TfrmShiftClose::refreshDifferences()
{
    Money expected, counted;
    // all turns false when any field fails to parse. That row's difference is cleared and the
    // grand difference shows a dash, while the expected total still sums every method and the
    // counted total sums only the fields that parse.
    bool all = true;
    for (int i = 0; i < m_counts.size(); ++i) {
        const PosShifts::MethodTotal &t = m_summary.methods.at(i);
        expected += t.expected;
        // An empty count is 0, as the close takes it.
        const std::optional<Money> v = amountOf(m_counts.at(i));
        if (!v) {
            m_differences.at(i)->clear();
            all = false;
            continue;
        }
        counted += *v;
        const Money d = *v - t.expected;
        m_differences.at(i)->setText(d.toString(m_decimals));
        // A non-zero difference is shown in red, and a zero one goes back to the default style.
        // For example, 200 expected and 180 counted shows -20 in red.
        m_differences.at(i)->setStyleSheet(d.isZero() ? QString() : QStringLiteral("color: #c00000;"));
    }
    lblTotals->setText(QStringLiteral("应有合计 %1　实点合计 %2　差额 %3")
                           .arg(expected.toString(m_decimals), counted.toString(m_decimals),
                                all ? (counted - expected).toString(m_decimals) : QStringLiteral("—")));
}

bool TfrmShiftClose::eventFilter(QObject *watched, QEvent *event)
{
    if (isEnter(event)) {
        // qobject_cast gives null for anything but a line edit, so indexOf returns -1 for edtNote
        // and for every other object.
        const qsizetype at = m_counts.indexOf(qobject_cast<QLineEdit *>(watched));
        // Enter on count i moves to count i+1 and selects it; the last count moves to the note,
        // and Enter anywhere else confirms.
        if (at >= 0 && at + 1 < m_counts.size()) {
            m_counts.at(at + 1)->setFocus();
            m_counts.at(at + 1)->selectAll();
        } else if (at >= 0) {
            edtNote->setFocus();
        } else {
            confirm();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmShiftClose::confirm()
{
    // The map is keyed by methodId, with blank counts stored as 0. The first field that does not
    // parse stops everything, and m_counted is replaced only when all of them parse.
    QHash<int, Money> counted;
    for (int i = 0; i < m_counts.size(); ++i) {
        const std::optional<Money> v = amountOf(m_counts.at(i));
        if (!v) {
            m_note->setText(QStringLiteral("%1的实点金额不是数字。").arg(m_summary.methods.at(i).name));
            m_counts.at(i)->setFocus();
            m_counts.at(i)->selectAll();
            return;
        }
        counted.insert(m_summary.methods.at(i).methodId, *v);
    }
    m_counted = counted;
    accept();
}

// ---- report ----------------------------------------------------------------------------------

TfrmShiftReport::TfrmShiftReport(const QStringList &lines, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShiftReport"));
    setWindowTitle(QStringLiteral("交班报表"));
    auto *layout = new QVBoxLayout(this);
    // The lines are joined with newlines and shown in the fixed font, so column-aligned report
    // text stays aligned.
    memReport = new QPlainTextEdit(lines.join(QLatin1Char('\n')), this);
    memReport->setObjectName(QStringLiteral("memReport"));
    memReport->setReadOnly(true);
    memReport->setFont(TextReport::fixedFont());
    memReport->setMinimumSize(460, 520);
    layout->addWidget(memReport);
    // The button and F8 only emit printWanted; the dialog stays open and leaves the printing to
    // whoever listens.
    addButtons(this, layout, QStringLiteral("打印【F8】"), QStringLiteral("关闭【ESC】"), [this] { emit printWanted(); });
}

void TfrmShiftReport::keyPressEvent(QKeyEvent *event)
{
    // F8 is taken before QDialog's handler, and every other key, Esc included, goes on to it.
    if (event->key() == Qt::Key_F8) {
        emit printWanted();
        return;
    }
    QDialog::keyPressEvent(event);
}
