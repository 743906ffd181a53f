#pragma once

#include "core/bills/billkinds.h"
#include "ui/bills/billheader.h"

#include <QList>
#include <QObject>

#include <functional>
#include <map>
#include <span>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// A bill window's header, built from its table (BillHeader): the fields three to a row with
// their labels, the limits of the columns they are stored in, the pickers' ">>" buttons, and
// the walk Enter takes through them. The fields are children of the window.
class BillHeaderForm : public QObject
{
    Q_OBJECT
public:
    // `code`: the window's code field, placed where the table has it. `fillLists` reads the
    // drop-down lists again before one opens.
    BillHeaderForm(QWidget *window, BillKind kind, const BillEntryTexts &texts,
                   std::span<const HeaderRow> rows, QLineEdit *code, std::function<void()> fillLists);

    QGridLayout *layout() const { return m_grid; }
    template <typename Widget>
    Widget *field(HeaderField f) const
    {
        const auto it = m_fields.find(f);
        return it == m_fields.end() ? nullptr : qobject_cast<Widget *>(it->second);
    }
    QPushButton *pickButton(HeaderField f) const;
    // The fields that take input, in reading order (Tab's order through the header).
    const QList<QWidget *> &inputOrder() const { return m_inputOrder; }

    // What Enter on a picked field and a click on its button do (the click does `onEnter`
    // when no `onClick` is given).
    void setPicker(HeaderField f, const std::function<void()> &onEnter,
                   const std::function<void()> &onClick = {});
    // Focus to where Enter goes from `f`: the field the table names, else the next field that
    // takes input; after the last one walkedOff().
    void enterAfter(HeaderField f);
    // The pickers greyed (a bill shown, not changed).
    void lockPickers();

signals:
    // Enter on the last field: the lines come next.
    void walkedOff();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGridLayout *m_grid;
    QList<QWidget *> m_inputOrder;
    std::map<HeaderField, QWidget *> m_fields;
    std::map<HeaderField, QPushButton *> m_buttons;
    std::map<HeaderField, HeaderField> m_enterTo;
    std::map<HeaderField, std::function<void()>> m_onEnter;
};
