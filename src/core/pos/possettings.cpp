/*
 * Reads and writes this workstation's POS settings in the [POS] section of POS.INI in the
 * application folder, and splits the stored warehouse into its id and name. load starts from a set
 * of defaults, so each key the file lacks keeps that default. save loads the file before writing,
 * so keys it does not write are kept. The receipt route, the printer link and the paper width are
 * read back through fixed mappings, so an unknown number falls to one known value.
 */
#include "possettings.h"

#include "core/app/inifile.h"

#include <QDir>
#include <QSysInfo>

namespace {
const QString Section = QStringLiteral("POS");
}

int PosSettings::stockId() const
{
    // stock is kept as "id)name": "12)Main" gives 12. With no ')' the result is 0, and text before
    // the ')' that is not a number also gives 0 through toInt.
    const qsizetype cut = stock.indexOf(QLatin1Char(')'));
    return cut < 0 ? 0 : stock.left(cut).trimmed().toInt();
}

QString PosSettings::stockName() const
{
    const qsizetype cut = stock.indexOf(QLatin1Char(')'));
    // Everything after the first ')', trimmed. Empty when there is no ')'.
    return cut < 0 ? QString() : stock.mid(cut + 1).trimmed();
}

QString PosSettings::defaultTillCode()
{
    // The host name is cut to 40 characters, the same limit load applies to TillCode. An empty
    // host name gives "01".
    const QString host = QSysInfo::machineHostName().trimmed().left(40);
    return host.isEmpty() ? QStringLiteral("01") : host;
}

PosSettings PosSettings::dialogDefaults()
{
    // Differs from the struct's own initialisers in the title, and in printing without a preview.
    PosSettings s;
    s.title = QStringLiteral("Mirelo软件前台POS收银系统");
    s.printDirect = true;
    return s;
}

QString PosSettings::fileName(const QString &appPath)
{
    return QDir(appPath).filePath(QStringLiteral("POS.INI"));
}

PosSettings PosSettings::load(const QString &appPath)
{
    // The struct's own initialisers serve as the defaults here.
    return load(appPath, PosSettings());
}

PosSettings PosSettings::load(const QString &appPath, const PosSettings &d)
{
    IniFile ini(fileName(appPath));
    ini.load();
    // Every field below is reassigned from the file or from d, so a missing key takes d's value,
    // not the value s was built with.
    PosSettings s;
    // A file too large to read still yields a full set of values from d, with problem set for the
    // caller to show.
    if (ini.tooLarge())
        s.problem = ini.tooLargeMessage();
    s.title = ini.value(Section, QStringLiteral("Title"), d.title);
    s.bgColor = ini.intValue(Section, QStringLiteral("bgColor"), d.bgColor);
    s.fontColor = ini.intValue(Section, QStringLiteral("FontColor"), d.fontColor);
    // Flags are stored as integers, and any non-zero value reads as true.
    s.print = ini.intValue(Section, QStringLiteral("IfPrint"), d.print ? 1 : 0) != 0;
    s.printDirect = ini.intValue(Section, QStringLiteral("IfPrview"), d.printDirect ? 1 : 0) != 0;
    s.port = ini.value(Section, QStringLiteral("PORT"), d.port);
    s.baud = ini.value(Section, QStringLiteral("BAND"), d.baud);
    s.command = ini.value(Section, QStringLiteral("COMMAND"), d.command);
    s.stock = ini.value(Section, QStringLiteral("STOCK"), d.stock);
    // Only 1 selects ESC/POS. 0 and any other number give the template route.
    s.receiptRoute = ini.intValue(Section, QStringLiteral("ReceiptRoute"), int(d.receiptRoute)) == 1
                         ? ReceiptRoute::EscPos
                         : ReceiptRoute::Template;
    // Any width other than 80 becomes 58, so 76 reads as 58.
    s.paperWidth = ini.intValue(Section, QStringLiteral("PaperWidth"), d.paperWidth) == 80 ? 80 : 58;
    const int link = ini.intValue(Section, QStringLiteral("PrinterLink"), int(d.printerLink));
    // 1 maps to network and 2 to serial. Every other number means a device file.
    s.printerLink = link == 1 ? PrinterLink::Network : link == 2 ? PrinterLink::Serial : PrinterLink::Device;
    s.printerDevice = ini.value(Section, QStringLiteral("PrinterDevice"), d.printerDevice);
    s.printerHost = ini.value(Section, QStringLiteral("PrinterHost"), d.printerHost);
    s.printerCom = ini.value(Section, QStringLiteral("PrinterCom"), d.printerCom);
    s.printerBaud = ini.value(Section, QStringLiteral("PrinterBaud"), d.printerBaud);
    s.drawerViaPrinter = ini.intValue(Section, QStringLiteral("PrinterDrawer"), d.drawerViaPrinter ? 1 : 0) != 0;
    s.displayPort = ini.value(Section, QStringLiteral("DisplayPort"), d.displayPort);
    s.displayBaud = ini.value(Section, QStringLiteral("DisplayBaud"), d.displayBaud);
    // Trimmed and cut to 40 characters. A blank value falls back to d's till code rather than
    // staying empty.
    s.tillCode = ini.value(Section, QStringLiteral("TillCode"), d.tillCode).trimmed().left(40);
    if (s.tillCode.isEmpty())
        s.tillCode = d.tillCode;
    s.useShifts = ini.intValue(Section, QStringLiteral("UseShifts"), d.useShifts ? 1 : 0) != 0;
    return s;
}

bool PosSettings::save(const QString &appPath, QString *error) const
{
    // The existing file is loaded first so that keys and sections not written here survive. The
    // title and the printer, display and till fields are trimmed on the way out, while port, baud,
    // command and stock are written as they are.
    IniFile ini(fileName(appPath));
    ini.load();
    ini.setValue(Section, QStringLiteral("Title"), title.trimmed());
    ini.setValue(Section, QStringLiteral("bgColor"), bgColor);
    ini.setValue(Section, QStringLiteral("FontColor"), fontColor);
    ini.setValue(Section, QStringLiteral("IfPrint"), print ? 1 : 0);
    ini.setValue(Section, QStringLiteral("IfPrview"), printDirect ? 1 : 0);
    ini.setValue(Section, QStringLiteral("PORT"), port);
    ini.setValue(Section, QStringLiteral("BAND"), baud);
    ini.setValue(Section, QStringLiteral("COMMAND"), command);
    ini.setValue(Section, QStringLiteral("STOCK"), stock);
    ini.setValue(Section, QStringLiteral("ReceiptRoute"), int(receiptRoute));
    ini.setValue(Section, QStringLiteral("PaperWidth"), paperWidth);
    ini.setValue(Section, QStringLiteral("PrinterLink"), int(printerLink));
    ini.setValue(Section, QStringLiteral("PrinterDevice"), printerDevice.trimmed());
    ini.setValue(Section, QStringLiteral("PrinterHost"), printerHost.trimmed());
    ini.setValue(Section, QStringLiteral("PrinterCom"), printerCom.trimmed());
    ini.setValue(Section, QStringLiteral("PrinterBaud"), printerBaud.trimmed());
    ini.setValue(Section, QStringLiteral("PrinterDrawer"), drawerViaPrinter ? 1 : 0);
    ini.setValue(Section, QStringLiteral("DisplayPort"), displayPort.trimmed());
    ini.setValue(Section, QStringLiteral("DisplayBaud"), displayBaud.trimmed());
    ini.setValue(Section, QStringLiteral("TillCode"), tillCode.trimmed());
    ini.setValue(Section, QStringLiteral("UseShifts"), useShifts ? 1 : 0);
    // The result and the error text are what IniFile::save reports.
    return ini.save(error);
}
