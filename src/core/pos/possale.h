#pragma once

#include "core/util/money.h"

#include <QList>
#include <QString>

// One goods variant as the cashier's lookup finds it.
struct PosGoods
{
    QString spCode, spName, kg, dw, pinPai, state, color, size, sn;
    Money posPrice; // preset retail price
};

// One line of a sale. A negative quantity is an item the customer brings back (an exchange):
// it nets against the sold lines and its stock comes back in by the same posting sign.
struct PosLine
{
    QString spCode, spName, kg, color, size, sn, dw;
    Money qty, price, jk, jkPrice, money;
    bool isReturn() const { return qty < Money(); }
};

// The sale on the cashier's screen: its lines and their totals, all in Money. A line is one
// variant (style, colour, size); scanning it again raises its quantity.
class PosSale
{
public:
    explicit PosSale(int priceDecimals = 2, int moneyDecimals = 2);

    // The discount rate of the chosen customer; new lines take it. 0 or empty means none (1).
    void setCustomerRate(const Money &rate);
    Money customerRate() const { return m_rate; }
    static Money rateFromCusPrice(const QVariant &cusPrice);

    // Adds one unit of `g` and returns the row of its line.
    int add(const PosGoods &g);
    // The quantity of row `row` (negative for a returned item); the amount follows.
    void setQty(int row, const Money &qty);
    // Price, discount and discounted price as the price dialog returns them.
    void setPrice(int row, const Money &price, const Money &jk, const Money &jkPrice);
    void removeAt(int row);
    void clear();
    void setLines(const QList<PosLine> &lines) { m_lines = lines; }

    const QList<PosLine> &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    int rowOf(const QString &spCode, const QString &color, const QString &size) const;

    Money totalQty() const;
    Money totalMoney() const;  // what the customer pays (negative: what is paid out)
    Money grossMoney() const;  // at the undiscounted prices
    Money discountGranted() const { return grossMoney() - totalMoney(); }

    // The discounted price and amount of a line at this sale's decimals.
    Money discounted(const Money &price, const Money &jk) const;
    Money amount(const Money &qty, const Money &jkPrice) const;

private:
    int m_priceDecimals, m_moneyDecimals;
    Money m_rate = Money::fromInt(1);
    QList<PosLine> m_lines;
};

// One amount tendered by one method. For a ticket that pays out, `amount` is what is handed
// back (positive, as typed); the stored line keeps it negative.
struct PosTender
{
    int methodId = 0;
    QString method;          // the method's name as paid
    bool givesChange = false;
    Money amount;            // tendered (a line: negative when paid out)
    Money change;            // handed back from this tender (lines only)
};

// What a payment settles. `due` is the sale's total; the tenders what the cashier took by each
// method (for a ticket that pays out, the amount handed back by one method). The bill keeps
// `taken` (tendered less change); a short payment is one where less was taken than is due.
// Change comes only from a method that gives change; a payment the rules refuse has `refused`
// set to the cashier's message and nothing else.
struct PosPayment
{
    Money taken;
    Money change;
    bool shortPaid = false;
    bool paysOut = false;
    QList<PosTender> lines; // the payment lines to store, in the order tendered
    QString refused;

    static PosPayment settle(const Money &due, const QList<PosTender> &tendered);
    // Everything in cash (the method that gives change).
    static PosPayment settle(const Money &due, const Money &received);
};
