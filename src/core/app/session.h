#pragma once

#include "core/app/rights.h"
#include "core/data/database.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

struct AppState;
class Tdm;

// The open account set and who works on it: the connection every store call goes through, the
// logged-in operator and the settings. Made once at start-up (a test makes its own) and handed
// to the windows; nothing in the windows reaches for a process-wide connection.
class Session
{
public:
    Session(Tdm &data, AppState &state) : m_data(data), m_state(state) {}
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    QSqlDatabase db() const;
    Engine engine() const;
    bool isOpen() const;
    // The data module behind the connection: its open/close, the state load and the small
    // shared lookups (warehouse text, colour and size names, the stock-limit check).
    Tdm &data() const { return m_data; }
    // The settings, the company and the logged-in operator.
    AppState &state() const { return m_state; }
    QString operatorCode() const;

    // Whether the logged-in operator may use `control` of module `moduleKey`, read now. While
    // the server cannot be reached (a till selling offline), the answer it gave last in this
    // session holds; a right never read refuses.
    bool operatorMay(const QString &moduleKey, const QString &control, QString *error = nullptr) const;

private:
    Tdm &m_data;
    AppState &m_state;
    mutable QHash<QString, Rights::RightRows> m_lastRights; // operator and module -> rows as read
};
