#pragma once

#include "core/app/syssettings.h"
#include "core/data/database.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The account sets of an installation and their management database (table MultiDBTable).
// Single-user edition: data/<name>.db files and data/MultiDB.db. Network edition: one
// PostgreSQL database per account set and the management database MutilDB on the server.
class AccountSets
{
public:
    struct Row
    {
        QString name;
        QString created; // "yyyy-MM-dd HH:mm:ss"
        QString note;
    };

    enum class CreateStatus { Ok, EmptyName, DemoName, InvalidName, Exists, Failed };
    struct CreateResult
    {
        CreateStatus status = CreateStatus::Ok;
        QString detail; // the reason for InvalidName, the provider's text for Failed
    };

    static inline const QString ManagementFile = QStringLiteral("MultiDB.db");
    static inline const QString ManagementDatabase = QStringLiteral("MutilDB");

    // `dataPath` is the installation's data/ folder (single-user); `server` the connection
    // settings (network).
    AccountSets(int dbType, QString dataPath, SysSettings::ServerConfig server = {});
    ~AccountSets();

    bool isNetwork() const { return m_network; }

    // Opens the management database. Throws DbError with the provider's text.
    void open();
    void close();
    bool managementExists() const;

    QList<Row> list() const; // throws DbError
    // Whether the account set's database is there (its file, or its database on the server).
    bool databaseExists(const QString &name) const;

    // Why a name cannot be an account-set name (a file stem or database name); empty when fine.
    static QString nameProblem(const QString &name);

    // Builds a new account set from the schema and the template rows and lists it.
    // An empty password stands for `defaultPassword`.
    CreateResult create(const QString &name, const QString &password, const QString &note,
                        const QString &defaultPassword, bool withDemoShop = false);
    // Whether `password` opens the account set `name` for deleting or changing its password.
    bool checkPassword(const QString &name, const QString &password) const; // throws DbError
    // Deletes the account set's database and its row. Returns false with `error` when the
    // database could not be removed (the row then stays).
    bool remove(const QString &name, QString *error);
    void setPassword(const QString &name, const QString &password); // throws DbError

    // A fresh installation (no data/ folder or no database in it) gets the management file and
    // the demonstration account set. Returns false with the reason when that failed.
    static bool ensureInstalled(const QString &dataPath, const QString &defaultPassword,
                                QString *error);
    // The same for a network server without a management database.
    bool installServer(const QString &defaultPassword, QString *error);

    // Where an account set lives.
    static ConnectionSpec sqliteSpec(const QString &dataPath, const QString &name);
    static ConnectionSpec serverSpec(const SysSettings::ServerConfig &cfg, const QString &database);

private:
    QSqlDatabase mgmt() const;
    QString filePath(const QString &name) const;
    bool nameTaken(const QString &name) const;
    void buildDatabase(const QString &name, bool withDemoShop);
    void serverAdminExec(const QString &sql) const;

    bool m_network;
    QString m_dataPath;
    SysSettings::ServerConfig m_server;
    QString m_connName;
};
