#pragma once

#include "core/data/database.h"
#include "core/pos/shifts.h"

#include <QFutureWatcher>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QLabel;
class QTimer;
class Services;
struct PosSettings;

// The till's link to its server (network edition). While the server answers, the till works on
// it and keeps its copy (TillCopy) fresh in the background. When a statement fails because the
// server went away, the till goes offline: it says so in its status bar, sells into the copy
// (TillJournal) and looks for the server every few seconds; once the server answers again it
// uploads what was sold meanwhile, in the background and in order, shows what is pending, and
// works on the server again when nothing is left. The single-user edition has no link: the
// account set is on the till itself.
class TillLink : public QObject
{
    Q_OBJECT
public:
    TillLink(Services &services, const PosSettings &settings, QLabel *status, QObject *parent = nullptr);
    ~TillLink() override;

    // Opens the copy and refreshes it in the background (network edition only).
    void start();
    // Where the till reads and stores now: the server, or its copy while offline.
    QSqlDatabase db() const;
    QSqlDatabase copy() const { return m_copy; }
    bool offline() const { return m_offline; }
    // `e` came from the server. When it means the server is gone and the till can sell from its
    // copy, the till goes offline, says so and returns true: the caller does its work again on
    // db(). False for every other error (and when there is no copy to sell from).
    bool serverLost(const DbError &e);
    // `read(db())`; when that finds the server gone, the till goes offline and reads its copy
    // instead. Every other error goes to the caller.
    template <typename Read>
    auto read(Read &&read)
    {
        try {
            return read(db());
        } catch (const DbError &e) {
            if (!serverLost(e))
                throw;
        }
        return read(db());
    }
    // True (and said) while offline: `what` needs the server.
    bool refusedOffline(const QString &what);
    // A sale or movement was stored offline: the status counts what waits.
    void stored();
    // Entries waiting for the server.
    int pending() const;
    // The server's open shift of the till goes into the copy, so sales go on in it offline.
    void keepShift(const PosShifts::Shift &shift);
    // The shift was closed on the server: offline sales never go into it.
    void shiftClosed(int shiftId);
    QString statusText() const;

    // How often the server is looked for while offline (5 s by default).
    void setProbeInterval(int ms);
    // Tests: waits until the background work running now has finished and its result is shown.
    void waitIdle();

signals:
    // Back on the server with nothing left to upload.
    void backOnline();

private:
    struct Outcome
    {
        bool ok = false;
        bool lost = false; // the server went away (again)
        QString error;
        int sent = 0;
        QStringList negativeStock;
    };
    void goOffline();
    void probe();
    void startUpload();
    void uploaded(const Outcome &o);
    void refreshCopy();
    void showStatus();

    Services &m_services;
    const PosSettings &m_settings;
    QLabel *m_status;
    QString m_copyName;
    QString m_copyFile;
    QSqlDatabase m_copy;
    bool m_hasCopy = false;
    bool m_offline = false;
    bool m_uploading = false;
    int m_uploadedNow = 0; // entries landed in this upload round (shown while it runs)
    QString m_note;        // the last upload's result or problem
    QTimer *m_probe;
    QTimer *m_refresh;
    QFutureWatcher<Outcome> m_work;
};
