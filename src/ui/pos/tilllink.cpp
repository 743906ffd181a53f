/*
 * Keeps a SQLite copy for each account set, opened only when the session's server is PostgreSQL,
 * and makes db() return either the server or that copy. A loss reported through serverLost
 * switches to offline. A probe timer then uploads the journal on a worker thread, repeats while
 * new entries appear, reconnects the session and emits backOnline. While online, a refresh timer
 * reloads the copy from the server every 30 minutes. Upload and refresh share one QFutureWatcher,
 * so its finished signal is rewired before each run, and a refresh never starts while work runs.
 */
#include "tilllink.h"

#include "core/app/appstate.h"
#include "core/pos/possettings.h"
#include "core/pos/tillcopy.h"
#include "core/pos/tilljournal.h"
#include "ui/common/prompter.h"
#include "ui/common/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <optional>

namespace {

constexpr int ProbeMs = 5000;
// 30 × 60 × 1000 = 1,800,000 ms.
constexpr int RefreshMs = 30 * 60 * 1000;

// A connection name no other thread uses.
QString ownName(const char *what)
{
    // The counter is atomic because worker threads call this too. Each call gets a new suffix
    // (e.g. "till-upload-3"), so connection names never collide across threads.
    static std::atomic<int> n{0};
    return QStringLiteral("till-%1-%2").arg(QLatin1String(what)).arg(++n);
}

// The copy's file: one per account set, beside the account sets of this computer.
QString copyFileFor(const QString &dataPath, const QString &database)
{
    // Every character that is not an ASCII letter, digit or underscore becomes "_": "shop-01"
    // gives "TillCopy-shop_01.db".
    QString clean;
    for (const QChar c : database)
        clean += c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_')) ? c : QLatin1Char('_');
    return QDir(dataPath).filePath(QStringLiteral("TillCopy-%1.db").arg(clean));
}

} // namespace

TillLink::TillLink(Services &services, const PosSettings &settings, QLabel *status, QObject *parent)
    : QObject(parent), m_services(services), m_settings(settings), m_status(status), m_probe(new QTimer(this)),
      m_refresh(new QTimer(this))
{
    m_probe->setInterval(ProbeMs);
    connect(m_probe, &QTimer::timeout, this, &TillLink::probe);
    m_refresh->setInterval(RefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &TillLink::refreshCopy);
}

TillLink::~TillLink()
{
    // Timers are stopped and running work awaited before the copy closes, since the work's
    // finished handler uses this object. m_copy is released before Db::close so no handle is left
    // on the connection name.
    m_probe->stop();
    m_refresh->stop();
    m_work.waitForFinished();
    if (m_hasCopy) {
        m_copy = QSqlDatabase();
        Db::close(m_copyName);
    }
}

void TillLink::start()
{
    const QSqlDatabase server = m_services.session().db();
    // Any other engine gets no copy: m_hasCopy stays false, pending() is 0 and serverLost() always
    // answers false.
    if (Db::engineOf(server) != Engine::PostgreSQL)
        return;
    m_copyName = ownName("copy");
    m_copyFile = copyFileFor(m_services.session().state().dataPath(), server.databaseName());
    try {
        // The folder is made first so the file can be opened in it. If the copy fails to open,
        // m_hasCopy stays false and the note stays shown.
        QDir().mkpath(QFileInfo(m_copyFile).absolutePath());
        m_copy = TillCopy::open(m_copyName, m_copyFile);
        m_hasCopy = true;
    } catch (const DbError &e) {
        m_note = QStringLiteral("本机副本不能使用，断网时不能继续销售：") + e.text();
        showStatus();
        return;
    }
    // What an earlier session sold offline and could not send yet goes first.
    if (pending() > 0) {
        // Entries left by an earlier session make the till start offline and upload at once,
        // instead of refreshing.
        m_offline = true;
        probe();
    } else {
        refreshCopy();
    }
    // The refresh timer runs in both cases; refreshCopy returns early while offline or busy.
    m_refresh->start();
    showStatus();
}

QSqlDatabase TillLink::db() const
{
    return m_offline ? m_copy : m_services.session().db();
}

bool TillLink::serverLost(const DbError &e)
{
    // Only the first loss counts. Already offline, no copy, or an error that is not a lost
    // connection gives false, so read() rethrows.
    if (m_offline || !m_hasCopy || !Db::connectionLost(m_services.session().db(), e))
        return false;
    // A copy that was never refreshed has nothing to sell from, so the till stays on the server
    // and the note says why.
    if (!TillCopy::refreshedAt(m_copy).isValid()) {
        m_note = QStringLiteral("本机还没有商品资料副本，断网时不能继续销售。");
        showStatus();
        return false;
    }
    goOffline();
    return true;
}

void TillLink::goOffline()
{
    m_offline = true;
    m_note.clear();
    m_probe->start();
    showStatus();
}

bool TillLink::refusedOffline(const QString &what)
{
    if (!m_offline)
        return false;
    ShowWarning(QStringLiteral("与服务器的连接中断了，%1要等连上服务器后才能做。离线时可以继续扫描、结帐和存取现金。").arg(what));
    return true;
}

void TillLink::stored()
{
    showStatus();
}

int TillLink::pending() const
{
    if (!m_hasCopy)
        return 0;
    try {
        return int(TillJournal::pending(m_copy).size());
    } catch (const DbError &) {
        // A read error counts as nothing pending.
        return 0;
    }
}

void TillLink::keepShift(const PosShifts::Shift &shift)
{
    // Only an online shift is copied. Offline, the shift lives in the journal itself.
    if (!m_hasCopy || m_offline)
        return;
    try {
        TillCopy::keepShift(m_copy, shift);
    } catch (const DbError &e) {
        m_note = QStringLiteral("班次没有记入本机副本：") + e.text();
        showStatus();
    }
}

void TillLink::shiftClosed(int shiftId)
{
    if (!m_hasCopy)
        return;
    try {
        TillCopy::shiftClosed(m_copy, shiftId);
    } catch (const DbError &e) {
        m_note = QStringLiteral("班次没有记入本机副本：") + e.text();
        showStatus();
    }
}

void TillLink::setProbeInterval(int ms)
{
    m_probe->setInterval(ms);
}

void TillLink::probe()
{
    // Ticks while an upload runs, or while online, do nothing.
    if (m_uploading || !m_offline)
        return;
    startUpload();
}

void TillLink::startUpload()
{
    m_uploading = true;
    m_uploadedNow = 0;
    // The probe timer is stopped for the round; uploaded() restarts it on failure.
    m_probe->stop();
    // The worker gets copies of these values and opens its own connections from the spec, since a
    // Qt SQL connection belongs to the thread that made it.
    const ConnectionSpec spec = Db::specOf(m_services.session().db());
    const QString file = m_copyFile;
    const QString till = m_settings.tillCode;
    // The QPointer lets progress updates queued to the GUI thread do nothing if the link is gone.
    QPointer<TillLink> self(this);
    showStatus();
    // This drops the previous finished handler, whether a refresh's or an earlier upload's, so
    // only this upload's handler runs.
    disconnect(&m_work, nullptr, this, nullptr);
    connect(&m_work, &QFutureWatcher<Outcome>::finished, this, [this] { uploaded(m_work.result()); });
    m_work.setFuture(QtConcurrent::run([spec, file, till, self]() {
        Outcome o;
        std::optional<Db::OwnConnection> server;
        try {
            server.emplace(ownName("upload"), spec);
        } catch (const DbError &e) {
            o.lost = true; // still gone
            o.error = e.text();
            return o;
        }
        try {
            Db::OwnConnection copy(ownName("upload-copy"), ConnectionSpec::sqlite(file));
            // Each entry that lands queues an increment of m_uploadedNow on the GUI thread, so the
            // count is only touched there and the status shows progress during the round.
            const TillJournal::Uploaded u = TillJournal::upload(server->db(), copy.db(), till, [self](const TillJournal::Entry &) {
                QMetaObject::invokeMethod(
                    self, [self] {
                        if (self) {
                            ++self->m_uploadedNow;
                            self->showStatus();
                        }
                    },
                    Qt::QueuedConnection);
            });
            o.ok = true;
            o.sent = u.sent;
            o.negativeStock = u.negativeStock;
        } catch (const DbError &e) {
            // A failure after connecting counts as a loss only when the server connection says so.
            // Otherwise it is a refusal and is shown in the note.
            o.lost = Db::connectionLost(server->db(), e); // dropped again meanwhile
            o.error = e.text();
        }
        return o;
    }));
}

void TillLink::uploaded(const Outcome &o)
{
    m_uploading = false;
    if (!o.ok) {
        // Still gone: look again later. A refusal is shown and tried again at the next look.
        m_note = o.lost ? QString() : QStringLiteral("离线单据上传失败：") + o.error;
        m_probe->start();
        showStatus();
        return;
    }
    // A note is written only when something was sent or stock went negative. For example, 3 sent
    // with 2 negative items gives the count, then the item names joined by "；".
    if (o.sent > 0 || !o.negativeStock.isEmpty()) {
        m_note = QStringLiteral("离线销售已上传 %1 笔。").arg(o.sent);
        if (!o.negativeStock.isEmpty())
            m_note += QStringLiteral("这些商品的库存已为负数，请核对：") + o.negativeStock.join(QStringLiteral("；"));
    }
    // Sold meanwhile: another round first. Nothing is stored between this look and the switch.
    if (pending() > 0) {
        startUpload();
        return;
    }
    try {
        // The session's own connection is reconnected before switching. On failure the till stays
        // offline and probes again; the next round finds nothing to send and retries the
        // reconnect.
        Db::reconnect(m_services.session().db());
    } catch (const DbError &) {
        m_probe->start();
        showStatus();
        return;
    }
    // m_offline is cleared before the refresh and backOnline, so both already see db() as the
    // server.
    m_offline = false;
    showStatus();
    refreshCopy();
    emit backOnline();
}

void TillLink::refreshCopy()
{
    // A skipped refresh waits for the next timer tick.
    if (!m_hasCopy || m_offline || m_uploading || m_work.isRunning())
        return;
    const ConnectionSpec spec = Db::specOf(m_services.session().db());
    const QString file = m_copyFile;
    const QString till = m_settings.tillCode;
    disconnect(&m_work, nullptr, this, nullptr);
    connect(&m_work, &QFutureWatcher<Outcome>::finished, this, [this] {
        const Outcome o = m_work.result();
        // Only a non-loss failure writes the note. A success does not clear an earlier note.
        if (!o.ok && !o.lost)
            m_note = QStringLiteral("本机副本没有更新：") + o.error;
        showStatus();
    });
    m_work.setFuture(QtConcurrent::run([spec, file, till]() {
        Outcome o;
        try {
            // The outer catch covers connections that fail to open, counted as a loss. The inner
            // one covers a refresh that fails once connected, which is a loss only if
            // connectionLost says so.
            Db::OwnConnection server(ownName("refresh"), spec);
            Db::OwnConnection copy(ownName("refresh-copy"), ConnectionSpec::sqlite(file));
            try {
                TillCopy::refresh(server.db(), copy.db(), till);
                o.ok = true;
            } catch (const DbError &e) {
                o.lost = Db::connectionLost(server.db(), e);
                o.error = e.text();
            }
        } catch (const DbError &e) {
            o.lost = true; // the server is gone: the next refresh tries again
            o.error = e.text();
        }
        return o;
    }));
}

void TillLink::waitIdle()
{
    m_work.waitForFinished();
    // Events are processed after the wait so the finished handler and any queued progress updates
    // have run before returning.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QString TillLink::statusText() const
{
    if (!m_hasCopy)
        return m_note;
    // The pending count is read from the copy each time the status is built.
    const int waiting = pending();
    QString text;
    // For example, 2 landed and 5 waiting gives "已传 2 笔，待上传 5 笔". While online only the note
    // shows.
    if (m_offline && m_uploading)
        text = QStringLiteral("正在上传离线销售：已传 %1 笔，待上传 %2 笔").arg(m_uploadedNow).arg(waiting);
    else if (m_offline)
        text = QStringLiteral("离线：连不上服务器，销售存在本机，待上传 %1 笔").arg(waiting);
    if (!m_note.isEmpty())
        text = text.isEmpty() ? m_note : text + QStringLiteral(" · ") + m_note;
    return text;
}

void TillLink::showStatus()
{
    if (!m_status)
        return;
    m_status->setText(statusText());
    // The label is red and bold only while offline.
    m_status->setStyleSheet(m_offline ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
}
