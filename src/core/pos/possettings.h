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
