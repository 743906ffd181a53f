/*
 * Sends the till's output to its devices. Every call reads the PosSettings reference as it stands,
 * so a changed setting applies at the next use. Receipts go either to the report template
 * (TfrmReport) or through ReceiptPrinter, and the shift report follows the same route choice. The
 * drawer is kicked through the receipt printer when drawerOnPrinter() holds, and otherwise through
 * DrawerPort on a port named like LPT, COM or /dev/. The customer display exists only after
 * reopenDisplay().
 */
#include "tilldevices.h"

#include "core/app/appstate.h"
#include "core/pos/drawer.h"
#include "core/pos/escpos.h"
#include "core/pos/possettings.h"
#include "ui/common/prompter.h"
#include "ui/common/services.h"
#include "ui/pos/customerdisplay.h"
#include "ui/pos/drawerport.h"
#include "ui/pos/receiptprinter.h"
#include "core/pos/shiftreport.h"
#include "report/textreport.h"
#include "ui/printing/tfrmreport.h"

TillDevices::TillDevices(Services &services, const PosSettings &settings, QWidget *window)
    : m_services(services), m_settings(settings), m_window(window)
{
}

TillDevices::~TillDevices() = default;

void TillDevices::reopenDisplay(int moneyDecimals)
{
    // The new display is built before the assignment releases the old one. Until the first call
    // m_display is null, and display() does nothing.
    m_display = std::make_unique<CustomerDisplay>(m_settings, moneyDecimals);
}

void TillDevices::display(PoleDisplay::Lamp lamp, const Money &amount)
{
    // With no display, or a disabled one, the amount is dropped without a word.
    if (m_display && m_display->enabled())
        m_display->show(lamp, amount);
}

QString TillDevices::displayError() const
{
    return m_display ? m_display->error() : QString();
}

void TillDevices::printReceipt(const QSqlDatabase &db, const QString &code, bool reprint)
{
    // The template route does not use `reprint`, and shows no warning here.
    if (m_settings.receiptRoute == PosSettings::ReceiptRoute::Template) {
        TfrmReport::PrintPosBill(m_services, m_window, code, false, !m_settings.printDirect, db);
        return;
    }
    QString error;
    // A failure only warns: the sale is already stored, so the cashier is pointed at the reprint
    // key.
    if (!ReceiptPrinter::printBill(db, code, m_settings, m_services.session().state(),
                                   reprint, &error))
        ShowWarning(QStringLiteral("单据%1已保存，小票没有打印出来。\n%2\n请检查打印机后按【重打小票 F8】。")
                        .arg(code, error));
}

bool TillDevices::printShiftReport(const PosShifts::Summary &shift)
{
    const AppState &app = m_services.session().state();
    const QString shop = app.CompanyName;
    QString error;
    // The receipt's own options are used, but with barcode and drawer kick off, so a shift report
    // neither prints a barcode nor opens the drawer. The width and money decimals also come from
    // these options.
    if (m_settings.receiptRoute == PosSettings::ReceiptRoute::EscPos) {
        EscPos::Options o = ReceiptPrinter::options(m_settings, app);
        o.barcode = false;
        o.openDrawer = false;
        const QList<EscPos::Line> lines = ShiftReport::layout(shift, shop, o.width, o.moneyDecimals);
        if (ReceiptPrinter::send(m_settings, EscPos::encode(lines, QString(), o), &error))
            return true;
    } else {
        // The template route uses a fixed 48-column layout with the account set's money decimals.
        // The bold lines' indices are collected so the text pages keep the emphasis.
        const QList<EscPos::Line> lines = ShiftReport::layout(shift, shop, 48, formatDecimals(app.MoneyFormat));
        QList<int> bold;
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).bold)
                bold << i;
        // On screen first: print or save it from the preview.
        if (TfrmReport::deliverPrepared(m_window, TextReport::pages(ShiftReport::text(lines), bold), TfrmReport::Output::Preview,
                                        QStringLiteral("交班报表"), &error))
            return true;
    }
    // Reached when either route fails; `error` holds the reason given by send or deliverPrepared.
    ShowWarning(QStringLiteral("班次%1的交班报表没有打印出来。\n%2\n可以在【前台交班记录】里再打印。").arg(shift.shift.id).arg(error));
    return false;
}

void TillDevices::designReceipt(const QString &code)
{
    TfrmReport::PrintPosBill(m_services, m_window, code, true, false);
}

bool TillDevices::drawerOnPrinter() const
{
    // drawerViaPrinter counts only on the ESC/POS route; on the template route the drawer needs
    // its own port.
    return m_settings.receiptRoute == PosSettings::ReceiptRoute::EscPos && m_settings.drawerViaPrinter;
}

void TillDevices::kickDrawerThroughPrinter()
{
    QByteArray kick;
    QString error;
    // With a blank command, `kick` stays empty and is passed to drawerKick as is. A command that
    // Drawer::evaluate rejects stops before anything is sent.
    if (!m_settings.command.trimmed().isEmpty() && !Drawer::evaluate(m_settings.command, &kick, &error))
        ShowWarning(QStringLiteral("打开钱箱失败。") + error);
    else if (!ReceiptPrinter::send(m_settings, EscPos::drawerKick(kick), &error))
        ShowWarning(QStringLiteral("打开钱箱失败。") + error);
}

bool TillDevices::hasDrawer() const
{
    if (drawerOnPrinter())
        return true;
    const QString port = m_settings.port.trimmed();
    // This is the same test openDrawer makes: "COM3" or "lpt1" match in any case, and "/dev/ttyS0"
    // matches by its prefix.
    const bool isPort = port.contains(QLatin1String("LPT"), Qt::CaseInsensitive)
                        || port.contains(QLatin1String("COM"), Qt::CaseInsensitive) || port.startsWith(QLatin1String("/dev/"));
    // A drawer needs both such a port and a non-blank command.
    return isPort && !m_settings.command.trimmed().isEmpty();
}

void TillDevices::openDrawer()
{
    if (drawerOnPrinter()) {
        kickDrawerThroughPrinter();
        return;
    }
    const QString port = m_settings.port.trimmed();
    // A port that is neither a parallel nor a serial one means no drawer.
    if (!port.contains(QLatin1String("LPT"), Qt::CaseInsensitive)
        && !port.contains(QLatin1String("COM"), Qt::CaseInsensitive) && !port.startsWith(QLatin1String("/dev/")))
        return;
    QString error;
    if (!DrawerPort::send(port, m_settings.baud, m_settings.command, &error))
        ShowWarning(QStringLiteral("打开钱箱失败。") + error);
}

void TillDevices::openDrawerWithoutReceipt()
{
    // Only a drawer behind the printer opens here; a drawer on its own port stays shut.
    if (drawerOnPrinter())
        kickDrawerThroughPrinter();
}
