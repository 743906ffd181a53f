/*
 * Keeps the cashier's sale as a list of lines, one per variant, and works out each line's
 * discounted price and amount at the sale's price and money decimals. Totals are summed from the
 * lines on every call, so they always follow the current lines. The customer rate set before add
 * goes only to lines added after it, and setPrice stores the price dialog's values instead of
 * deriving them. PosPayment::settle turns the due total and the tenders into what is stored: the
 * amount taken, the change and which tender hands it back, or a refusal message.
 */
#include "possale.h"

#include <QStringList>
#include <QVariant>

PosSale::PosSale(int priceDecimals, int moneyDecimals)
    : m_priceDecimals(priceDecimals), m_moneyDecimals(moneyDecimals)
{
}

Money PosSale::rateFromCusPrice(const QVariant &cusPrice)
{
    // A customer without a reference discount buys at full price, not for nothing.
    if (!cusPrice.isValid() || cusPrice.isNull())
        return Money::fromInt(1);
    // Zero and negative rates fall back to 1 as well: 0 or -0.5 give 1, while 0.85 stays 0.85.
    const Money rate = Money::fromVariant(cusPrice);
    return rate <= Money() ? Money::fromInt(1) : rate;
}

void PosSale::setCustomerRate(const Money &rate)
{
    // The same floor as rateFromCusPrice. Lines already on the sale keep the rate they were added
    // with, because only add reads m_rate.
    m_rate = rate <= Money() ? Money::fromInt(1) : rate;
}

Money PosSale::discounted(const Money &price, const Money &jk) const
{
    // Rounded to the price decimals: a price of 199 at jk 0.85 gives 169.15, or 169 with no price
    // decimals.
    return price.times(jk).rounded(m_priceDecimals);
}

Money PosSale::amount(const Money &qty, const Money &jkPrice) const
{
    // Works from the already rounded discounted price and rounds again to the money decimals, so
    // each line's amount is rounded on its own.
    return qty.times(jkPrice).rounded(m_moneyDecimals);
}

int PosSale::rowOf(const QString &spCode, const QString &color, const QString &size) const
{
    // A linear search with exact matches on code, colour and size (no trimming). The first match
    // wins, and -1 means no line matches.
    for (int i = 0; i < m_lines.size(); ++i) {
        const PosLine &l = m_lines.at(i);
        if (l.spCode == spCode && l.color == color && l.size == size)
            return i;
    }
    return -1;
}

int PosSale::add(const PosGoods &g)
{
    const int row = rowOf(g.spCode, g.color, g.size);
    if (row >= 0) {
        // A variant already on the sale goes through setQty, so its price and discount stay as
        // they were and only the amount is recomputed. A line at -1 becomes 0 here.
        setQty(row, m_lines.at(row).qty + Money::fromInt(1));
        return row;
    }
    PosLine l;
    l.spCode = g.spCode;
    l.spName = g.spName;
    l.kg = g.kg;
    l.color = g.color;
    l.size = g.size;
    l.sn = g.sn;
    l.dw = g.dw;
    l.qty = Money::fromInt(1);
    // A new line starts at the preset retail price and the current customer rate.
    l.price = g.posPrice;
    l.jk = m_rate;
    l.jkPrice = discounted(l.price, l.jk);
    l.money = amount(l.qty, l.jkPrice);
    m_lines << l;
    return int(m_lines.size()) - 1;
}

void PosSale::setQty(int row, const Money &qty)
{
    // The caller must pass a valid row, because m_lines[row] does not check it.
    PosLine &l = m_lines[row];
    l.qty = qty;
    l.money = amount(l.qty, l.jkPrice);
}

void PosSale::setPrice(int row, const Money &price, const Money &jk, const Money &jkPrice)
{
    PosLine &l = m_lines[row];
    l.price = price;
    l.jk = jk;
    // jkPrice is kept as passed, only rounded, and the amount follows from it, not from price
    // times jk.
    l.jkPrice = jkPrice.rounded(m_priceDecimals);
    l.money = amount(l.qty, l.jkPrice);
}

void PosSale::removeAt(int row)
{
    m_lines.removeAt(row);
}

void PosSale::clear()
{
    m_lines.clear();
}

Money PosSale::totalQty() const
{
    Money sum;
    for (const PosLine &l : m_lines)
        sum += l.qty;
    return sum;
}

Money PosSale::totalMoney() const
{
    Money sum;
    for (const PosLine &l : m_lines)
        sum += l.money;
    return sum;
}

Money PosSale::grossMoney() const
{
    Money sum;
    for (const PosLine &l : m_lines)
        sum += amount(l.qty, l.price);
    return sum;
}

PosPayment PosPayment::settle(const Money &due, const QList<PosTender> &tendered)
{
    PosPayment p;
    const auto refuse = [](const QString &why) {
        PosPayment r;
        r.refused = why;
        return r;
    };
    QList<PosTender> tenders;
    // A negative tender refuses the whole payment, and zero tenders are dropped before any other
    // rule is checked.
    for (const PosTender &t : tendered) {
        if (t.amount < Money())
            return refuse(QStringLiteral("%1的金额不能为负数。").arg(t.method));
        if (!t.amount.isZero())
            tenders << t;
    }
    if (due < Money()) {
        // The ticket pays out by one method: the cashier hands back at most what is owed.
        p.paysOut = true;
        if (tenders.size() > 1)
            return refuse(QStringLiteral("退款只能用一种付款方式。"));
        // With due -50, a tender of 80 hands back 50, stored as a -50 line. A tender of 30 hands
        // back 30 and sets shortPaid. With no tender, taken is 0 and shortPaid is set.
        const Money owed = -due;
        Money handed;
        if (!tenders.isEmpty()) {
            handed = tenders.first().amount < owed ? tenders.first().amount : owed;
            PosTender line = tenders.first();
            line.amount = -handed;
            p.lines << line;
        }
        p.taken = -handed;
        p.shortPaid = handed < owed;
        return p;
    }
    // fromChangeGivers is the part of the total that may go back as change.
    Money total, fromChangeGivers;
    for (const PosTender &t : std::as_const(tenders)) {
        total += t.amount;
        if (t.givesChange)
            fromChangeGivers += t.amount;
    }
    const Money over = total - due;
    // With due 100, card 60 (no change) and cash 50 give over 10, which is within 50, so the
    // change is 10. With card 120 alone, over is 20 against 0 from change givers: the payment is
    // refused naming the card, with an excess of 20.
    if (over > Money()) {
        // Only a method that gives change may be tendered beyond the due amount.
        if (over > fromChangeGivers) {
            QStringList names;
            for (const PosTender &t : std::as_const(tenders))
                if (!t.givesChange)
                    names << t.method;
            return refuse(QStringLiteral("%1收款超过应收金额（多 %2），%1不能找零。")
                              .arg(names.join(QStringLiteral("、")),
                                   (total - fromChangeGivers - due).toString(2)));
        }
        p.change = over;
    }
    // taken never exceeds due. A short payment keeps exactly what was tendered.
    p.taken = total < due ? total : due;
    p.shortPaid = total < due;
    // The change is handed back from the change-giving tenders, the last first.
    Money left = p.change;
    p.lines = tenders;
    // Walking back from the last tender, each change giver gives up to its own amount: with cash 5
    // and then cash 50 and a change of 10, all 10 goes on the second.
    for (auto it = p.lines.rbegin(); it != p.lines.rend() && left > Money(); ++it) {
        if (!it->givesChange)
            continue;
        const Money part = it->amount < left ? it->amount : left;
        it->change = part;
        left -= part;
    }
    return p;
}

PosPayment PosPayment::settle(const Money &due, const Money &received)
{
    // The old single-amount form: a received amount below the due, or a change, all in cash.
    PosPayment p = settle(due, QList<PosTender>{{0, QStringLiteral("现金"), true, received, Money()}});
    // The single tender has method id 0 and a fixed name. For a sale, settle's change, which is 0
    // when short, is then replaced by received minus due.
    if (due >= Money())
        p.change = received - due; // negative while less is received, as the dialog shows it
    return p;
}
