#pragma once

#include "core/pos/poledisplay.h"
#include "core/pos/shifts.h"
#include "core/util/money.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

class CustomerDisplay;
class QWidget;
class Services;
struct PosSettings;

// What the till sends out of the machine: the receipt (by the report template or to the
// receipt printer), the cash drawer (its own port, or behind the printer) and the customer
// display. Follows the till's settings as they stand when each is used.
class TillDevices
{
public:
    TillDevices(Services &services, const PosSettings &settings, QWidget *window);
    ~TillDevices();

    // The display opened again for the settings just loaded.
    void reopenDisplay(int moneyDecimals);
    // Shows an amount on the customer display, when there is one.
    void display(PoleDisplay::Lamp lamp, const Money &amount);
    // Why the display failed (it then stays dark for the session); empty while it works.
    QString displayError() const;

    // The sale stored in `db` (the server, or the till's copy while offline): its receipt by the
    // settings' route; a receipt printer that fails says so (the sale is stored already).
    void printReceipt(const QSqlDatabase &db, const QString &code, bool reprint);
    // The shift report on the receipt printer (ESC/POS route), or as text pages in the preview
    // (template route), which prints them or saves a PDF file.
    // False, after saying why, when it did not print.
    bool printShiftReport(const PosShifts::Summary &shift);
    // The receipt's template in the designer.
    void designReceipt(const QString &code);
    // Opens the drawer by its own port, or through the printer when it hangs there.
    void openDrawer();
    // Whether a drawer is set up: behind the printer, or on a port with its command. A till
    // without one opens nothing when a shift starts or cash goes in or out, and says nothing.
    bool hasDrawer() const;
    // After a checkout without a receipt: the drawer behind the printer still opens.
    void openDrawerWithoutReceipt();

private:
    bool drawerOnPrinter() const;
    void kickDrawerThroughPrinter();

    Services &m_services;
    const PosSettings &m_settings;
    QWidget *m_window;
    std::unique_ptr<CustomerDisplay> m_display;
};
