#pragma once

#include "core/data/database.h"

#include <QSqlDatabase>
#include <QString>

// The data module: the one connection ADOCon to the open account set, and the state load.
// Created once at start-up, alive until the process ends; reached through dm().
class Tdm
{
public:
    static inline const QString ConnectionName = QStringLiteral("ADOCon");

    // Opens the account set `appState().AccountSetName` of the edition `appState().DBType`.
    // Throws DbError whose text is the complete message for the error box.
    void ConnToAccess();
    void ConnToMSSQL2000();
    // State load: company fields, the settings file (created when missing) and its values.
    void InitVar();
    // The whole creation: application folder, connection by edition, state load.
    void DataModuleCreate();
    void close();

    bool isOpen() const;
    QSqlDatabase ADOCon() const;
    Engine engine() const;
};

Tdm &dm();
