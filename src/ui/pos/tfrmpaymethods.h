#pragma once

#include "ui/common/services.h"

#include "core/pos/paymethods.h"

#include <QDialog>

class CommandSet;
class QTableWidget;

// "付款方式": the front desk's payment methods, edited in place from the keyboard: Ins adds one,
// F2 renames, Space switches it off or on, Del deletes one no sale used, Ctrl+Up/Ctrl+Down move
// it in the order the payment dialog offers them (Ctrl+1 is the first enabled one), Esc
// closes. Every change is stored at once and applies to every till at its next checkout.
class TfrmPayMethods : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmPayMethods(Services &services, QWidget *parent = nullptr);

    void addMethod();
    void renameMethod();
    void toggleMethod();
    void deleteMethod();
    void moveMethod(int step);

    QTableWidget *grid() const { return m_grid; }
    const QList<PayMethods::Method> &methods() const { return m_methods; }
    // The method on the current row; nullptr when there is none.
    const PayMethods::Method *current() const;

private:
    // The methods read again, the row of `currentId` (or of `row` when it is gone) current.
    void reload(int currentId, int row = 0);
    // Says why an outcome other than Done; returns whether it was Done.
    bool said(PayMethods::Outcome outcome, const QString &name);

    QTableWidget *m_grid;
    CommandSet *m_commands;
    QList<PayMethods::Method> m_methods;
};
