#pragma once

#include <QString>

// The front-desk settings of this workstation: POS.INI in the application folder, section
// [POS], read with the same case-insensitive INI reader as SysSet.ini.
struct PosSettings
{
    QString title = QStringLiteral("Mirelo软件前台POS收银");
    int bgColor = 0;   // RGB
    int fontColor = 0; // RGB
    bool print = true;        // IfPrint: a receipt after checkout
    bool printDirect = false; // IfPrview: 1 prints without preview, 0 previews
    QString port = QStringLiteral("LPT1");
    QString baud = QStringLiteral("9600");
    QString command;
    QString stock; // selling warehouse as "id)name"

    // The receipt after checkout and on reprint: the report template (any printer, A4 too) or
    // ESC/POS bytes straight to a receipt printer.
    enum class ReceiptRoute
    {
        Template = 0,
        EscPos = 1
    };
    ReceiptRoute receiptRoute = ReceiptRoute::Template; // ReceiptRoute
    int paperWidth = 58;                                // PaperWidth: 58 or 80 (mm)
    int receiptColumns() const { return paperWidth == 80 ? 48 : 32; }
    // Where the receipt printer is.
    enum class PrinterLink
    {
        Device = 0,  // a device file: /dev/usb/lp0, LPT1
        Network = 1, // host:port, port 9100 when none is given
        Serial = 2   // COMn or /dev/ttyUSB0 at printerBaud
    };
    PrinterLink printerLink = PrinterLink::Device;     // PrinterLink
    QString printerDevice = QStringLiteral("/dev/usb/lp0"); // PrinterDevice
    QString printerHost;                               // PrinterHost
    QString printerCom = QStringLiteral("COM1");       // PrinterCom
    QString printerBaud = QStringLiteral("9600");      // PrinterBaud
    bool drawerViaPrinter = false; // PrinterDrawer: the receipt kicks the drawer wired to the printer
    // The customer display: a serial port (COMn or /dev/ttyUSB0); empty when there is none.
    QString displayPort;                         // DisplayPort
    QString displayBaud = QStringLiteral("2400"); // DisplayBaud
    // This till's code: the shifts are kept per till (TillCode; the computer's name by default).
    QString tillCode = defaultTillCode();
    // Sales belong to the till's open shift, and a till without one asks to open it (UseShifts).
    bool useShifts = true;
    static QString defaultTillCode();
    // Why the file could not be read (the values are then the defaults); empty when it was.
    QString problem;

    int stockId() const;      // 0 when none
    QString stockName() const;

    // The defaults the settings dialog shows for keys the file does not have.
    static PosSettings dialogDefaults();
    static QString fileName(const QString &appPath); // appPath + "POS.INI"
    static PosSettings load(const QString &appPath); // with the cashier's defaults
    static PosSettings load(const QString &appPath, const PosSettings &defaults);
    bool save(const QString &appPath, QString *error = nullptr) const;
};
