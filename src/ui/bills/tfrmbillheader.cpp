/*
 * Lays out the bill header from a table of HeaderRow entries, three fields to a row. Each field
 * takes a label column and a field column, and a third column is left between neighbours. Building
 * records each field, its pick button, the reading order of input fields and each field's Enter
 * target. pickButton, setPicker, enterAfter and headerEnter later read those maps. Enter on a
 * header field runs its picker if one is set; otherwise it moves to the row's named target, then
 * to the next field, and finally into the grid.
 */
#include "tfrmbillbase.h"

// The header of the bill windows, built from its table (ui/bills/billheader): the fields in
// reading order, three to a row, with their labels, limits and pickers, and the Enter walk
// through them.
#include "ui/common/fieldlimits.h"
#include "ui/common/listcombo.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int FieldsPerRow = 3;

QLineEdit *shownOnly(QLineEdit *e)
{
    e->setReadOnly(true);
    e->setStyleSheet(QStringLiteral("background: #eeeeee"));
    return e;
}

} // namespace

void TfrmBillBase::buildHeader(std::span<const HeaderRow> rows)
{
    moveCodeIntoHeader();
    const BillKindInfo &k = info();
    auto *grid = new QGridLayout;
    int slot = 0, group = 0;
    for (const HeaderRow &r : rows) {
        // r.text is a pointer to a member of the kind's texts; a row pointing at a text this kind
        // leaves null is no field of the kind.
        const char *text = r.text ? texts().*(r.text) : nullptr;
        if ((r.text && !text) || (r.needsBillMoney && !k.hasBillMoney))
            continue; // not a field of this kind
        const QString label = u(r.label ? r.label : text);
        const QString object = r.objectText ? QString::fromLatin1(texts().*(r.objectText))
                               : r.object   ? QString::fromLatin1(r.object)
                                            : QStringLiteral("edt") + QLatin1String(k.noteColumn);
        QWidget *field = nullptr;
        QPushButton *button = nullptr;
        switch (r.widget) {
        case FieldWidget::Shown:
            if (r.field == HeaderField::Code) {
                field = edtCode();
            } else {
                auto *e = shownOnly(makeEdit(""));
                e->setObjectName(object);
                e->setAlignment(Qt::AlignRight);
                field = e;
            }
            break;
        case FieldWidget::Date:
            m_dDate = new QDateEdit(QDate::currentDate(), this);
            m_dDate->setObjectName(object);
            m_dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            m_dDate->setCalendarPopup(true);
            field = m_dDate;
            break;
        case FieldWidget::Text: {
            auto *e = makeEdit("", r.maxLength);
            e->setObjectName(object);
            // Remark fields fall back to the note column when the kind has no remark column of its
            // own.
            const char *column = r.limit == FieldColumn::Named  ? r.column
                                 : r.limit == FieldColumn::Note ? k.noteColumn
                                 : r.limit == FieldColumn::Remark
                                     ? (k.remarkColumn ? k.remarkColumn : k.noteColumn)
                                     : nullptr;
            if (column)
                FieldLimits::bind(e, k.header, column, label);
            // The filter lets the window see this field's keys, where Enter is routed to
            // headerEnter.
            e->installEventFilter(this);
            field = e;
            break;
        }
        case FieldWidget::Picked: {
            auto *e = makeEdit("");
            e->setObjectName(object);
            e->setReadOnly(true);
            e->installEventFilter(this);
            button = makePickButton(r.button);
            field = e;
            break;
        }
        case FieldWidget::List: {
            auto *c = new ListCombo(this);
            c->setObjectName(object);
            c->beforePopup = [this] { fillLists(); };
            field = c;
            break;
        }
        }
        m_fields[r.field] = field;
        if (button)
            m_fieldButtons[r.field] = button;
        // Shown fields are read-only and so stay out of the reading order that Enter and Tab
        // follow.
        if (r.widget != FieldWidget::Shown)
            m_headerOrder << field;
        m_enterTo[r.field] = r.enterTo;

        if (r.group != group && slot % FieldsPerRow != 0)
            slot += FieldsPerRow - slot % FieldsPerRow; // a new group starts a new row
        group = r.group;
        const int row = slot / FieldsPerRow, col = slot % FieldsPerRow;
        grid->addWidget(new QLabel(label, this), row, col * 3);
        // A field taking the rest of the row spans to the last grid column: at column 1 that is (3
        // - 1) * 3 - 1 = 5 grid columns.
        const int span = r.restOfRow ? (FieldsPerRow - col) * 3 - 1 : 1;
        if (button) {
            auto *h = new QHBoxLayout;
            h->addWidget(field, 1);
            h->addWidget(button);
            grid->addLayout(h, row, col * 3 + 1, 1, span);
        } else {
            grid->addWidget(field, row, col * 3 + 1, 1, span);
        }
        slot += r.restOfRow ? FieldsPerRow - col : 1;
    }
    for (int c = 0; c < FieldsPerRow; ++c)
        grid->setColumnStretch(c * 3 + 1, 1);
    form()->addRow(grid);
    m_edtEmp = headerField<QLineEdit>(HeaderField::Employee);
    m_btnSelectEmp = pickButton(HeaderField::Employee);
    m_edtMoney = headerField<QLineEdit>(HeaderField::Total);
    setPicker(HeaderField::Employee, [this] { selectEmployee(); });
}

QPushButton *TfrmBillBase::pickButton(HeaderField f) const
{
    const auto it = m_fieldButtons.find(f);
    return it == m_fieldButtons.end() ? nullptr : it->second;
}

void TfrmBillBase::setPicker(HeaderField f, const std::function<void()> &onEnter,
                             const std::function<void()> &onClick)
{
    m_onEnter[f] = onEnter;
    if (QPushButton *b = pickButton(f))
        connect(b, &QPushButton::clicked, this, onClick ? onClick : onEnter);
}

void TfrmBillBase::enterAfter(HeaderField f)
{
    const auto to = m_enterTo.find(f);
    // A row's explicit target wins, but only if that field was built for this kind.
    if (to != m_enterTo.end() && to->second != HeaderField::None) {
        if (QWidget *w = headerField<QWidget>(to->second)) {
            w->setFocus();
            return;
        }
    }
    const qsizetype at = m_headerOrder.indexOf(headerField<QWidget>(f));
    if (at >= 0 && at + 1 < m_headerOrder.size()) {
        m_headerOrder[at + 1]->setFocus();
        return;
    }
    // Past the last field in the reading order, focus goes to the grid's first key cell.
    goToFirstLine();
}

bool TfrmBillBase::headerEnter(QObject *watched)
{
    for (const auto &[f, w] : m_fields) {
        if (w != watched)
            continue;
        // True means Enter was handled: a picker runs first, a plain line edit moves on, and other
        // widgets such as dates and lists are left to their own handling.
        if (const auto pick = m_onEnter.find(f); pick != m_onEnter.end()) {
            pick->second();
            return true;
        }
        if (qobject_cast<QLineEdit *>(w)) {
            enterAfter(f);
            return true;
        }
        return false;
    }
    return false;
}
