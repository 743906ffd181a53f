/*
 * Builds a bill window's header from a header table. For each row it creates the widget the row
 * asks for, records it by field, and places it with its label on a grid three fields wide. The
 * form filters Return and Enter on typed and picked fields. A field with a picker runs that
 * picker; any other line edit moves focus to the row's Enter target or the next input, and walking
 * past the last input emits walkedOff. Until setPicker is called for a picked field, Enter on it
 * only moves focus on.
 */
#include "billheaderform.h"

#include "ui/common/fieldlimits.h"
#include "ui/common/listcombo.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Each field takes three grid columns: its label, its widget, and a third left empty unless a
// field spans across it. Only the widget columns stretch.
constexpr int FieldsPerRow = 3;

QLineEdit *edit(QWidget *window, const QString &name, int maxLength)
{
    auto *e = new QLineEdit(window);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

QLineEdit *shownOnly(QLineEdit *e)
{
    e->setReadOnly(true);
    e->setStyleSheet(QStringLiteral("background: #eeeeee"));
    return e;
}

// A picker's button: for the mouse (Enter on the field opens the picker), no tab stop.
QPushButton *pickerButton(QWidget *window, const char *name)
{
    auto *b = new QPushButton(QStringLiteral(">>"), window);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedWidth(34);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::ClickFocus);
    return b;
}

} // namespace

BillHeaderForm::BillHeaderForm(QWidget *window, BillKind kind, const BillEntryTexts &texts,
                               std::span<const HeaderRow> rows, QLineEdit *code,
                               std::function<void()> fillLists)
    : QObject(window), m_grid(new QGridLayout)
{
    const BillKindInfo &k = BillKinds::info(kind);
    auto *grid = m_grid;
    int slot = 0, group = 0;
    for (const HeaderRow &r : rows) {
        const char *text = r.text ? texts.*(r.text) : nullptr;
        // A row that points at an entry text which is null for this kind is not built at all.
        // Neither is a total row on a kind without a bill total.
        if ((r.text && !text) || (r.needsBillMoney && !k.hasBillMoney))
            continue; // not a field of this kind
        const QString label = QString::fromUtf8(r.label ? r.label : text);
        // The object name comes from the kind's texts first, then the row's fixed name, and
        // otherwise is "edt" plus the kind's note column.
        const QString object = r.objectText ? QString::fromLatin1(texts.*(r.objectText))
                               : r.object   ? QString::fromLatin1(r.object)
                                            : QStringLiteral("edt") + QLatin1String(k.noteColumn);
        QWidget *field = nullptr;
        QPushButton *button = nullptr;
        switch (r.widget) {
        case FieldWidget::Shown:
            if (r.field == HeaderField::Code) {
                // The code field is the window's own edit, passed in, so the window keeps that
                // pointer.
                field = code;
            } else {
                auto *e = shownOnly(edit(window, object, 255));
                e->setAlignment(Qt::AlignRight);
                field = e;
            }
            break;
        case FieldWidget::Date: {
            auto *d = new QDateEdit(QDate::currentDate(), window);
            d->setObjectName(object);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            d->setCalendarPopup(true);
            field = d;
            break;
        }
        case FieldWidget::Text: {
            auto *e = edit(window, object, r.maxLength);
            // A Remark row falls back to the note column on kinds with no remark column. With no
            // column at all, only the row's maxLength limits the text.
            const char *column = r.limit == FieldColumn::Named  ? r.column
                                 : r.limit == FieldColumn::Note ? k.noteColumn
                                 : r.limit == FieldColumn::Remark
                                     ? (k.remarkColumn ? k.remarkColumn : k.noteColumn)
                                     : nullptr;
            if (column)
                FieldLimits::bind(e, k.header, column, label);
            e->installEventFilter(this);
            field = e;
            break;
        }
        case FieldWidget::Picked: {
            auto *e = edit(window, object, 255);
            e->setReadOnly(true);
            e->installEventFilter(this);
            button = pickerButton(window, r.button);
            field = e;
            break;
        }
        case FieldWidget::List: {
            auto *c = new ListCombo(window);
            c->setObjectName(object);
            // Every list shares the window's fill callback, which runs before the list opens.
            c->beforePopup = fillLists;
            field = c;
            break;
        }
        }
        m_fields[r.field] = field;
        if (button)
            m_buttons[r.field] = button;
        // Shown fields, such as the code and the total, take no part in the Enter walk.
        if (r.widget != FieldWidget::Shown)
            m_inputOrder << field;
        m_enterTo[r.field] = r.enterTo;

        // Worked example: after five fields, slot is 5, and 5 % 3 = 2. A row of a new group
        // therefore moves slot to 6, the first slot of grid row 2.
        if (r.group != group && slot % FieldsPerRow != 0)
            slot += FieldsPerRow - slot % FieldsPerRow; // a new group starts a new row
        group = r.group;
        const int row = slot / FieldsPerRow, col = slot % FieldsPerRow;
        grid->addWidget(new QLabel(label, window), row, col * 3);
        // restOfRow runs the field to the grid's last column. At col 1 it starts at column 4 and
        // spans (3 - 1) * 3 - 1 = 5, ending at column 8; the slot then advances by 2, to the next
        // row.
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
}

QPushButton *BillHeaderForm::pickButton(HeaderField f) const
{
    const auto it = m_buttons.find(f);
    return it == m_buttons.end() ? nullptr : it->second;
}

void BillHeaderForm::setPicker(HeaderField f, const std::function<void()> &onEnter,
                             const std::function<void()> &onClick)
{
    m_onEnter[f] = onEnter;
    // The button runs onClick when one is given, else the same action as Enter.
    if (QPushButton *b = pickButton(f))
        connect(b, &QPushButton::clicked, this, onClick ? onClick : onEnter);
}

// Focus goes to the row's enterTo field if that field was built. Otherwise it goes to the next
// input in build order, and past the last input walkedOff is emitted.
void BillHeaderForm::enterAfter(HeaderField f)
{
    const auto to = m_enterTo.find(f);
    if (to != m_enterTo.end() && to->second != HeaderField::None) {
        if (QWidget *w = field<QWidget>(to->second)) {
            w->setFocus();
            return;
        }
    }
    const qsizetype at = m_inputOrder.indexOf(field<QWidget>(f));
    if (at >= 0 && at + 1 < m_inputOrder.size()) {
        m_inputOrder[at + 1]->setFocus();
        return;
    }
    emit walkedOff();
}

void BillHeaderForm::lockPickers()
{
    // Only the buttons are disabled. Enter on a picked field still runs its picker.
    for (const auto &[f, b] : m_buttons)
        b->setEnabled(false);
}

bool BillHeaderForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    for (const auto &[f, w] : m_fields) {
        if (w != watched)
            continue;
        // A field with a picker runs it, and the key is consumed. A line edit without a picker
        // moves focus on instead.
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
