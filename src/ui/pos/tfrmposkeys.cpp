/*
 * Handlers for the till's keys, each working on the current sale through the line model m_lines,
 * the connection m_link and the devices object m_devices. Most first ask m_link whether the action
 * is refused while offline, then open a picker or dialog and apply what was chosen. Every handler
 * that ends normally gives focus back to edtSN so scanning can go on. Line edits go through
 * m_lines and then reselect a row. The receipt actions share receiptCode, which picks the bill
 * being edited or the last completed one.
 */
#include "tfrmpos.h"

// The till's keys F1 to F12 and Delete: holding and recalling a ticket, the cashier, the
// customer, quantity and price, the lines, the receipt, the drawer and the settings.

#include "core/data/database.h"
#include "ui/bills/tfrmselectcustom.h"
#include "ui/bills/tfrmselectemp.h"
#include "ui/common/prompter.h"
#include "ui/pos/posdialogs.h"
#include "ui/pos/tfrmpossysset.h"
#include "ui/pos/tilldevices.h"
#include "ui/pos/tilllinemodel.h"
#include "ui/pos/tilllink.h"

#include <QLineEdit>

void TfrmPos::checkoutNeedsListRight(const QString &moduleKey)
{
    // The module key is kept before the operatorMay check for that module's btnSh right.
    m_listModule = moduleKey;
    session().operatorMay(moduleKey, QStringLiteral("btnSh"));
}

void TfrmPos::holdBill()
{
    // The offline check comes first, then CanSave; the cashier is asked only when both pass.
    if (m_link->refusedOffline(QStringLiteral("挂单")) || !CanSave())
        return;
    if (!AskYesNo(QStringLiteral("确定要挂起该单据吗？")))
        return;
    // The held bill is stored with only the amount already taken; if storing fails the bill stays
    // on screen, and a new bill starts only on success.
    PosPayment kept;
    kept.taken = m_takenBefore;
    if (!store(kept, false)) {
        ShowWarning(QStringLiteral("挂单失败。"));
        return;
    }
    NewBill();
}

void TfrmPos::recallBill()
{
    if (m_link->refusedOffline(QStringLiteral("取单")))
        return;
    QList<PosStore::HeldBill> bills;
    try {
        bills = PosStore::held(m_link->db());
    } catch (const DbError &e) {
        ShowError(QStringLiteral("错误：") + e.text());
        return;
    }
    if (bills.isEmpty()) {
        ShowInfo(QStringLiteral("没有挂起的单据。"));
        return;
    }
    TfrmGetPosBill pick(bills, this);
    pick.exec();
    // A bill is opened by its code only when the picker reports a selection; closing it otherwise
    // leaves the current sale untouched.
    if (pick.IsSelect)
        EditRecord(pick.sCode);
    edtSN->setFocus();
}

void TfrmPos::changeCashier()
{
    if (m_link->refusedOffline(QStringLiteral("更换收银员")))
        return;
    const Employees::Handler man = TfrmSelectEmp::pick(services(), this);
    // An empty name from the picker means nothing was chosen, so the current cashier and edtMan
    // stay as they were.
    if (!man.name.isEmpty()) {
        m_cashier = man;
        edtMan->setText(man.name);
    }
    edtSN->setFocus();
}

void TfrmPos::chooseCustomer()
{
    // The customer cannot change once the sale has lines; this is checked before the offline test.
    if (!sale().isEmpty()) {
        ShowWarning(QStringLiteral("当前顾客已经在销售，请结帐后再更换其它顾客。"));
        return;
    }
    if (m_link->refusedOffline(QStringLiteral("选择顾客")))
        return;
    const QString picked = TfrmSelectCustom::pick(services(), this);
    if (!picked.trimmed().isEmpty()) {
        edtCustom->setText(picked.trimmed());
        try {
            // If reading the rate fails, edtCustom already shows the new customer but the line
            // model keeps its old rate.
            m_lines->setCustomerRate(PosStore::customerRate(m_link->db(), codeOf(picked)));
        } catch (const DbError &e) {
            ShowError(QStringLiteral("错误：") + e.text());
        }
    }
    edtSN->setFocus();
}

void TfrmPos::changeQty()
{
    const int row = currentRow();
    if (row < 0) {
        ShowWarning(QStringLiteral("当前没有商品在销售。"));
        return;
    }
    TfrmPosModQty d(sale().lines().at(row), this);
    // A quantity equal to the current one is not applied, so cancelling and re-entering the same
    // number leave the line unchanged.
    if (d.exec() == QDialog::Accepted && d.GetQty() != sale().lines().at(row).qty)
        setLineQty(row, d.GetQty());
    edtSN->setFocus();
}

void TfrmPos::setLineQty(int row, const Money &qty)
{
    m_lines->setQty(row, qty);
    selectLine(row);
}

void TfrmPos::changePrice()
{
    const int row = currentRow();
    if (row < 0) {
        ShowWarning(QStringLiteral("当前没有商品在销售。"));
        return;
    }
    TfrmPosModPrice d(sale().lines().at(row), m_priceDecimals, this);
    if (d.exec() == QDialog::Accepted) {
        m_lines->setPrice(row, d.GetNewPrice(), d.GetJK(), d.GetJKPrice());
        selectLine(row);
    }
    edtSN->setFocus();
}

void TfrmPos::deleteLine()
{
    const int row = currentRow();
    if (row < 0) {
        ShowWarning(QStringLiteral("当前没有货品在销售。"));
        return;
    }
    // A recalled bill's stored line goes with its next save, with everything else.
    if (AskYesNo(QStringLiteral("确定要删除当前选中的行记录吗？"))) {
        m_lines->removeAt(row);
        // The selection stays at the same index or moves to the new last row. With 5 rows,
        // deleting row 4 selects min(4, 3) = 3. Deleting the only row gives min(0, -1) = -1.
        selectLine(std::min(row, m_lines->rowCount() - 1));
    }
    edtSN->setFocus();
}

void TfrmPos::clearLines()
{
    // Clearing every line is refused in edit mode, but single lines can still be deleted there.
    if (Fopt == FOperState::otEdit) {
        ShowWarning(QStringLiteral("提示：修改状态下不能清空全部销售的货品。"));
        return;
    }
    if (AskYesNo(QStringLiteral("是否真的要清空全部货品记录。"))) {
        m_lines->clear();
    }
    edtSN->setFocus();
}

QString TfrmPos::receiptCode() const
{
    // In edit mode this is the bill being edited, otherwise the last completed bill; empty when
    // neither is set.
    return Fopt == FOperState::otEdit ? m_editCode : m_lastCompleted;
}

void TfrmPos::reprint()
{
    const QString code = receiptCode();
    if (code.isEmpty()) {
        ShowWarning(QStringLiteral("单据编号为空，不能打印。"));
        return;
    }
    m_devices->printReceipt(m_link->db(), code, true);
    edtSN->setFocus();
}

void TfrmPos::designReceipt()
{
    // Unlike reprint, the code goes to the designer even when it is empty.
    m_devices->designReceipt(receiptCode());
    edtSN->setFocus();
}

void TfrmPos::openDrawer()
{
    m_devices->openDrawer();
    edtSN->setFocus();
}

void TfrmPos::openSettings()
{
    TfrmPosSysSet d(services(), this);
    d.exec();
    edtSN->setFocus();
}
