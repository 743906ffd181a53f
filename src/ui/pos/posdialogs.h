#pragma once

#include "core/pos/paymethods.h"
#include "core/pos/poslookup.h"
#include "core/pos/possale.h"
#include "core/pos/posstore.h"

#include <QDialog>
#include <QKeySequence>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The cashier's small dialogs. Each is keyboard-only: Enter confirms, Esc cancels. A number
// field that does not hold a number refuses Enter with a red note and the dialog stays open.

// "商品选择": one of several goods a scan found.
class TfrmPosSelectSp : public QDialog
{
    Q_OBJECT
public:
    TfrmPosSelectSp(const QList<PosGoods> &goods, QWidget *parent = nullptr);
    bool IsSelect = false;
    int chosen() const { return m_chosen; }
    QTableWidget *grid() const { return m_grid; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose();
    QTableWidget *m_grid;
    int m_chosen = -1;
};

// "选择颜色尺码": a typed style number shows its colours (rows) by sizes (columns), each cell
// with what the till's warehouse holds. The arrow keys move one cell per press; Enter takes it.
class TfrmPosStyleGrid : public QDialog
{
    Q_OBJECT
public:
    TfrmPosStyleGrid(const PosLookup::StyleGrid &grid, QWidget *parent = nullptr);
    bool IsSelect = false;
    const PosGoods &chosen() const { return m_chosen; }
    QTableWidget *grid() const { return m_table; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose();
    PosLookup::StyleGrid m_grid;
    QTableWidget *m_table;
    PosGoods m_chosen;
};

// "修改数量". A negative quantity takes an item back (an exchange).
class TfrmPosModQty : public QDialog
{
    Q_OBJECT
public:
    TfrmPosModQty(const PosLine &line, QWidget *parent = nullptr);
    Money GetQty() const { return m_qty; }
    QLineEdit *edtNewQty;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void confirm();
    Money m_qty;
    QLabel *m_note;
};

// "价格修改": price, discount and discounted price, each following the others as typed.
class TfrmPosModPrice : public QDialog
{
    Q_OBJECT
public:
    TfrmPosModPrice(const PosLine &line, int priceDecimals, QWidget *parent = nullptr);
    Money GetJK() const { return m_jk; }
    Money GetJKPrice() const { return m_jkPrice; }
    Money GetNewPrice() const { return m_newPrice; }
    QLineEdit *edtJK, *edtJKPrice, *edtNewPrice;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void confirm();
    void recomputeDiscounted();
    void recomputePrice();
    int m_decimals;
    Money m_jk, m_jkPrice, m_newPrice;
    QLabel *m_note;
};

// "收款窗口": the amount due (or, for a ticket that pays out, the amount to hand back), the
// amount taken by the chosen method and the change. The due amount is filled into the first
// method; Ctrl+n (the number on the method's button) chooses the n-th method and fills in what
// is still open, so a part in one method and the rest in another is: amount, Ctrl+n, Enter.
// Change shows only while a method that gives change is tendered. A short payment is confirmed
// with a question; a payment the rules refuse (more than due by a method that gives no change,
// a pay-out by two methods) stays open with the reason.
class TfrmGetMoney : public QDialog
{
    Q_OBJECT
public:
    // `methods`: the enabled payment methods in their order; none means cash only.
    TfrmGetMoney(const Money &due, int moneyDecimals, const QList<PayMethods::Method> &methods = {},
                 QWidget *parent = nullptr);
    bool GetSelect() const { return m_selected; }
    Money GetMoney() const { return m_payment.taken; }
    const PosPayment &payment() const { return m_payment; }
    // Makes method `index` the one the amount box holds, filling in what is still open.
    void chooseMethod(int index);
    int currentMethod() const { return m_current; }
    QLineEdit *edtYsMoney, *edtSkMoney, *edtzlMoney;
    QLabel *lblDue, *lblMethod, *lblTendered;
    QList<QPushButton *> methodButtons;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void confirm();
    void showChange();
    void keepTyped();
    QList<PosTender> tenders() const;
    Money m_due;
    int m_decimals;
    QList<PayMethods::Method> m_methods;
    QList<Money> m_amounts; // per method, what is tendered by it
    QList<bool> m_typed;    // per method, whether the cashier typed its amount
    QList<QKeySequence> m_keys; // per method, its key
    int m_current = 0;
    bool m_selected = false;
    PosPayment m_payment;
    QLabel *m_note;
};

// "取得草稿单据": the held bills.
class TfrmGetPosBill : public QDialog
{
    Q_OBJECT
public:
    TfrmGetPosBill(const QList<PosStore::HeldBill> &bills, QWidget *parent = nullptr);
    bool IsSelect = false;
    QString sCode;
    QTableWidget *grid() const { return m_grid; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose();
    QTableWidget *m_grid;
    QList<PosStore::HeldBill> m_bills;
};

// A number typed in a dialog: strict (nothing but a number), else nothing.
std::optional<Money> posNumber(const QString &text);
