#pragma once

#include "core/pos/shifts.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The till's shift dialogs, keyboard-only like its others: Enter confirms (or moves to the next
// field), Esc cancels, a field that does not hold a number refuses with a red note.

// "开班": the float put into the drawer at the start of the shift.
class TfrmShiftOpen : public QDialog
{
    Q_OBJECT
public:
    TfrmShiftOpen(const QString &till, const QString &cashier, QWidget *parent = nullptr);
    Money openFloat() const { return m_float; }
    QLineEdit *edtFloat;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void confirm();
    Money m_float;
    QLabel *m_note;
};

// "存取现金": cash put into the drawer or taken out, with the reason.
class TfrmCashMove : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCashMove(QWidget *parent = nullptr);
    // Positive: put in; negative: taken out.
    Money amount() const { return m_amount; }
    QString reason() const;
    QComboBox *cbbKind, *cbbReason;
    QLineEdit *edtAmount;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm();
    Money m_amount;
    QLabel *m_note;
};

// "交班": the count per payment method against what the shift should hold; the differences
// follow as the amounts are typed. Enter moves to the next count; on the note it closes.
class TfrmShiftClose : public QDialog
{
    Q_OBJECT
public:
    TfrmShiftClose(const PosShifts::Summary &summary, int decimals, QWidget *parent = nullptr);
    // The counted amount per method id.
    QHash<int, Money> counted() const { return m_counted; }
    QString note() const;
    // The count field of the method, "edtCount<methodId>".
    QLineEdit *countEdit(int methodId) const;
    QLineEdit *edtNote;
    QLabel *lblTotals;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshDifferences();
    void confirm();
    PosShifts::Summary m_summary;
    int m_decimals;
    QList<QLineEdit *> m_counts;
    QList<QLabel *> m_differences;
    QHash<int, Money> m_counted;
    QLabel *m_note;
};

// "交班报表": a shift's report as text, with 打印 (F8) and 关闭 (Esc).
class TfrmShiftReport : public QDialog
{
    Q_OBJECT
public:
    TfrmShiftReport(const QStringList &lines, QWidget *parent = nullptr);
    QPlainTextEdit *memReport;

signals:
    void printWanted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
