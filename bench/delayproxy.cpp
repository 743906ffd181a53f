/*
 * A loopback TCP proxy that forwards every accepted connection to targetPort and holds each chunk
 * of bytes for a one-way delay, so each round trip costs twice that delay. The constructor binds a
 * free port and starts a thread that runs run(), a single ppoll loop that owns every connection.
 * Other threads reach it only through atomics and a self-pipe. cut() drops every connection and
 * waits until they are gone, cutAtRoundTrip arms a cut at the nth request, and setRefusing closes
 * new clients at once. settle waits until every held byte has been written, and the loop keeps
 * counts of round trips and connections.
 */
#include "delayproxy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <list>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Non-blocking so that no send or recv ever stalls the single loop. TCP_NODELAY makes small chunks
// leave when they are due instead of being held back to join later bytes, which would add delay
// beyond the one set.
void nonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Bytes read from one side, to be written to the other from `due` on. An empty chunk is the
// end of the stream: the other side's writing half is shut then.
struct Chunk
{
    // The time from which the chunk may be written to the other side.
    Clock::time_point due;
    std::string bytes;
    // How many bytes have already been sent, so a partly taken chunk resumes at that point.
    std::size_t written = 0;
};

// One direction of a connection: what was read from `from`, held, then written to `to`.
struct Direction
{
    int from = -1;
    int to = -1;
    std::deque<Chunk> held;
    bool ended = false;    // `from` reached its end (or failed): nothing more is read
    bool finished = false; // the end was passed on
    bool blocked = false;  // `to` took less than it was given: wait until it takes more
};

struct Connection
{
    Direction up;   // client -> server
    Direction down; // server -> client
    // Set to the accept time plus two one-way delays; no upward chunk is written before it.
    Clock::time_point notBefore; // the handshake's round trip
    bool answered = true;        // the server sent something since the client's last send
    bool broken = false;
    bool cutOnAnswer = false;    // an armed cut waits for the server's answer on this one
};

Clock::time_point dueAfter(Clock::time_point now, std::chrono::microseconds delay, const Direction &d,
                           Clock::time_point notBefore)
{
    // For example, with a 5 ms delay a chunk read at t=0 is due at 5 ms. If the previous chunk
    // waits until 10 ms because of notBefore, a chunk read at t=1 also waits until 10 ms, so bytes
    // keep their order.
    Clock::time_point due = std::max(now + delay, notBefore);
    // Never ahead of what was read before it.
    if (!d.held.empty())
        due = std::max(due, d.held.back().due);
    return due;
}

} // namespace

DelayProxy::DelayProxy(int targetPort, std::chrono::microseconds oneWay)
    : m_targetPort(targetPort), m_oneWay(oneWay)
{
    // On any failure m_error is set and no thread is started, so cut() returns at once because the
    // thread is not joinable.
    if (::pipe(m_wake) != 0) {
        m_error = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back into m_port.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || ::listen(m_listen, 64) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        m_error = std::string("listen: ") + std::strerror(errno);
        return;
    }
    nonBlocking(m_listen);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { run(); });
}

DelayProxy::~DelayProxy()
{
    // The stop flag is set before the wake, so the loop sees it when ppoll returns. The
    // descriptors are closed only after the join, so the thread never polls a closed one.
    m_stop.store(true);
    wake();
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_listen, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

void DelayProxy::wake()
{
    if (m_wake[1] >= 0) {
        const char c = 0;
        // One byte makes the pipe's end readable and ppoll return; the result is ignored.
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    }
}

void DelayProxy::cut()
{
    if (!m_thread.joinable())
        return;
    // Each call takes the next ticket. The loop publishes the ticket it read only after dropping
    // connections, so m_cutsDone reaching ours means every connection open at the call is gone.
    // One turn may answer several cuts.
    const std::uint64_t ticket = m_cutsAsked.fetch_add(1) + 1;
    wake();
    // The proxy's thread answers at once; the limit only keeps a stopped proxy from hanging.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    while (m_cutsDone.load() < ticket && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void DelayProxy::setRefusing(bool refusing)
{
    m_refusing.store(refusing);
}

void DelayProxy::cutAtRoundTrip(std::uint64_t roundTrip, bool requestLost)
{
    // Zeroed first so the loop never matches against a half-reset count. Storing roundTrip last is
    // what arms the cut, and counting starts from this call: 3 cuts the third request.
    m_armedAt.store(0);
    m_armedTrips.store(0);
    m_armedRequestLost.store(requestLost);
    m_armedAt.store(roundTrip);
}

void DelayProxy::resetCounts()
{
    m_roundTrips.store(0);
    m_connections.store(0);
}

bool DelayProxy::settle(std::chrono::milliseconds limit) const
{
    const Clock::time_point end = Clock::now() + limit;
    // m_pendingBytes counts bytes read but not yet written; it is polled every 200 µs until it is
    // zero or the limit passes.
    while (m_pendingBytes.load() != 0) {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void DelayProxy::run()
{
    std::list<Connection> connections;
    std::vector<pollfd> fds;
    // Entry 0 is the listening socket, entry 1 the wake pipe; entries from 2 on are described by
    // owners[i - 2].
    std::vector<std::pair<Connection *, Direction *>> owners; // per fds entry from 2 on: who reads
    char buffer[65536];

    // Writes what is due; returns false when the connection broke.
    auto flush = [&](Direction &d, Clock::time_point now) {
        // Due chunks are written in order, and an empty chunk shuts the writing half. EAGAIN or a
        // partial send marks the direction blocked, so the loop waits for POLLOUT instead of a
        // timer. Any other send error reports the connection broken.
        d.blocked = false;
        while (!d.held.empty() && d.held.front().due <= now) {
            Chunk &c = d.held.front();
            if (c.bytes.empty()) {
                ::shutdown(d.to, SHUT_WR);
                d.finished = true;
                d.held.pop_front();
                continue;
            }
            const ssize_t n = ::send(d.to, c.bytes.data() + c.written, c.bytes.size() - c.written, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    d.blocked = true;
                    return true;
                }
                return false;
            }
            c.written += std::size_t(n);
            m_pendingBytes.fetch_sub(std::uint64_t(n));
            if (c.written < c.bytes.size()) {
                d.blocked = true;
                return true;
            }
            d.held.pop_front();
        }
        return true;
    };
    // Takes back the bytes never sent, so that settle() can reach zero. Each socket is closed
    // once, as up.from is the client and down.from is the server.
    auto drop = [&](Connection &c) {
        for (Direction *d : {&c.up, &c.down})
            for (const Chunk &k : d->held)
                m_pendingBytes.fetch_sub(std::uint64_t(k.bytes.size() - k.written));
        ::close(c.up.from);
        ::close(c.down.from);
    };
    // The link drops: every connection is dropped at the top of the next turn (the fds and
    // owners of this turn still point at them).
    auto cutAll = [&] {
        for (Connection &c : connections)
            c.broken = true;
    };
    std::uint64_t cutTicket = 0; // a cut() asked for, answered once its connections are gone

    while (!m_stop.load()) {
        Clock::time_point now = Clock::now();
        // Connections sit in a std::list, so the pointers kept in owners stay valid while others
        // are erased here or added below.
        for (auto it = connections.begin(); it != connections.end();) {
            Connection &c = *it;
            if (!c.broken && (!flush(c.up, now) || !flush(c.down, now)))
                c.broken = true;
            if (c.broken || (c.up.finished && c.down.finished)) {
                drop(c);
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
        // Answered only after the erasing above, so cut() returns once its connections are gone.
        if (cutTicket != 0) {
            m_cutsDone.store(cutTicket);
            cutTicket = 0;
        }
        fds.clear();
        owners.clear();
        fds.push_back({m_listen, POLLIN, 0});
        fds.push_back({m_wake[0], POLLIN, 0});
        Clock::time_point next = Clock::time_point::max();
        for (Connection &c : connections) {
            for (Direction *d : {&c.up, &c.down}) {
                short events = d->ended ? 0 : POLLIN;
                // A blocked direction gets a POLLOUT entry with no Direction: it only wakes the
                // loop, and the next turn's flush tries again.
                if (d->blocked)
                    fds.push_back({d->to, POLLOUT, 0}), owners.push_back({&c, nullptr});
                if (events)
                    fds.push_back({d->from, events, 0}), owners.push_back({&c, d});
                // The nearest due time among unblocked directions sets the timeout. With nothing
                // held, ppoll waits without a limit.
                if (!d->held.empty() && !d->blocked)
                    next = std::min(next, d->held.front().due);
            }
        }
        timespec wait{};
        timespec *timeout = nullptr;
        if (next != Clock::time_point::max()) {
            const auto left = std::max(Clock::duration::zero(), next - now);
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait.tv_sec = ns / 1000000000;
            wait.tv_nsec = ns % 1000000000;
            timeout = &wait;
        }
        if (::ppoll(fds.data(), fds.size(), timeout, nullptr) < 0 && errno != EINTR)
            break;
        now = Clock::now();
        // Only cut() and the destructor write to the pipe. A cut is carried out at the top of the
        // next turn, before any reading through this turn's fds.
        if (fds[1].revents) {
            char drained[64];
            [[maybe_unused]] const ssize_t n = ::read(m_wake[0], drained, sizeof drained);
            if (m_stop.load())
                break;
            cutTicket = m_cutsAsked.load();
            cutAll();
            continue;
        }
        if (fds[0].revents & POLLIN) {
            for (;;) {
                // Accepts until the backlog is empty, when accept fails with EAGAIN.
                const int client = ::accept(m_listen, nullptr, nullptr);
                if (client < 0)
                    break;
                if (m_refusing.load()) { // a server that is gone
                    ::close(client);
                    continue;
                }
                const int server = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(std::uint16_t(m_targetPort));
                // The server socket is still blocking here, so the loop waits for the target's
                // handshake; a failed connect closes the client.
                if (server < 0 || ::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                    ::close(client);
                    if (server >= 0)
                        ::close(server);
                    continue;
                }
                nonBlocking(client);
                nonBlocking(server);
                Connection &c = connections.emplace_back();
                c.up.from = client;
                c.up.to = server;
                c.down.from = server;
                c.down.to = client;
                c.notBefore = now + 2 * m_oneWay;
                m_connections.fetch_add(1);
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            auto [c, d] = owners[i - 2];
            // Entries without a Direction are POLLOUT wake-ups only, and connections already
            // broken this turn are skipped.
            if (!d || !fds[i].revents || c->broken)
                continue;
            const ssize_t n = ::recv(d->from, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            // End or error: an empty chunk is queued with the same delay and after the data, so
            // the close reaches the other side in order.
            if (n <= 0) {
                d->ended = true;
                d->held.push_back({dueAfter(now, m_oneWay, *d, now), std::string(), 0});
                continue;
            }
            if (d == &c->up) {
                // A round trip is counted when the client sends after the server has answered, so
                // several client chunks before an answer count once.
                if (c->answered) {
                    m_roundTrips.fetch_add(1);
                    const std::uint64_t armed = m_armedAt.load();
                    // With 2 armed, the first counted request brings the count to 1 and the second
                    // to 2, which matches and disarms the cut.
                    if (armed != 0 && m_armedTrips.fetch_add(1) + 1 == armed) {
                        m_armedAt.store(0);
                        if (m_armedRequestLost.load()) {
                            cutAll(); // this request never reaches the server
                            continue;
                        }
                        // The request goes through, and the connection is cut when the server's
                        // first answer bytes are read.
                        c->cutOnAnswer = true;
                    }
                }
                c->answered = false;
            } else {
                if (c->cutOnAnswer) {
                    cutAll(); // handled by the server, the answer never arrives
                    continue;
                }
                c->answered = true;
            }
            m_pendingBytes.fetch_add(std::uint64_t(n));
            // Upward chunks also wait for the handshake time; downward chunks wait only for the
            // delay.
            d->held.push_back({dueAfter(now, m_oneWay, *d, d == &c->up ? c->notBefore : now),
                               std::string(buffer, std::size_t(n)), 0});
        }
    }
    // On exit every connection still open has its sockets closed.
    for (Connection &c : connections)
        drop(c);
}
