#pragma once

// What the bill-window tests share: a trade bill's header filled as a clerk would, a stored
// purchase receipt to open from its list, and a confirmed sale to settle or count.
#include "core/bills/billconfirm.h"
#include "core/bills/billstore.h"
#include "core/data/tdm.h"
#include "ui/common/services.h"
#include "ui/bills/tfrmtradebill.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>

namespace BillFixtures {

// Employee, supplier G001 (through the partner picker) and the first warehouse.
inline void fillTradeHeader(TfrmTradeBill &w)
{
    w.edtEmp()->setText(QStringLiteral("林小姐"));
    testServices().pickers.partner = [](QWidget *) { return QStringLiteral("G001)广州锦绣服饰厂"); };
    w.selectPartner();
    w.cbbInStock()->setCurrentIndex(0);
}

// An unconfirmed purchase receipt of two A2301 black S for 100 into warehouse 1; its code.
inline QString storeReceipt(const QString &partnerName = QStringLiteral("广州锦绣服饰厂"))
{
    BillStore::Header h;
    h.date = QDate::currentDate();
    h.man = QStringLiteral("林小姐");
    h.ckId = 1;
    h.unitName = partnerName;
    h.billMoney = Money::fromInt(100);
    BillStore::Line l;
    l.sh = 1;
    l.spCode = QStringLiteral("A2301");
    l.color = QStringLiteral("黑色");
    l.size = QStringLiteral("S");
    l.qty = Money::fromInt(2);
    l.money = Money::fromInt(100);
    return BillStore::saveNew(dm().ADOCon(), BillKind::CKJH, h, {l}, QStringLiteral("x"));
}

// A confirmed sales bill of K001: A2301 black S, 3 pieces for 300, dated today; its code.
inline QString confirmedSale()
{
    BillStore::Header h;
    h.date = QDate::currentDate();
    h.man = QStringLiteral("林小姐");
    h.ckId = 1;
    h.unitCode = QStringLiteral("K001");
    h.unitName = QStringLiteral("宁波时尚服装批发部");
    h.billMoney = Money::fromInt(300);
    BillStore::Line l;
    l.sh = 1;
    l.spCode = QStringLiteral("A2301");
    l.color = QStringLiteral("黑色");
    l.size = QStringLiteral("S");
    l.qty = Money::fromInt(3);
    l.price = Money::fromInt(100);
    l.jk = Money::fromInt(1);
    l.jkPrice = l.price;
    l.money = Money::fromInt(300);
    const QString code = BillStore::saveNew(dm().ADOCon(), BillKind::SXCH, h, {l}, QStringLiteral("x"));
    BillConfirm::confirm(dm().ADOCon(), BillKind::SXCH, code, QStringLiteral("x"));
    return code;
}

} // namespace BillFixtures
