#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

// A loopback TCP forwarder that puts a network's distance between the program and its database
// server: it listens on 127.0.0.1 at a free port, forwards every connection to `targetPort` on
// 127.0.0.1, and holds each piece of data for `oneWay` before passing it on, in each direction.
// A new connection's first bytes also wait for the TCP handshake a real link costs (one round
// trip). It runs in a thread of its own and stops with its owner.
//
// It also counts round trips: a connection makes one each time the client sends after having
// received something since its last send (the first send included). A client that waits for
// each answer makes one per statement; one that sends several statements before reading makes
// one for all of them. The count is that of the conversation, not of the clock: the same work
// gives the same count at any delay, 0 included.
class DelayProxy
{
public:
    DelayProxy(int targetPort, std::chrono::microseconds oneWay);
    ~DelayProxy();
    DelayProxy(const DelayProxy &) = delete;
    DelayProxy &operator=(const DelayProxy &) = delete;

    // The port to connect to instead of the target's (0 when the proxy could not listen).
    int port() const { return m_port; }
    // Why it could not start; empty when it runs.
    const std::string &error() const { return m_error; }

    // Round trips and connections since the proxy started or since the last reset.
    std::uint64_t roundTrips() const { return m_roundTrips.load(); }
    std::uint64_t connections() const { return m_connections.load(); }
    void resetCounts();

    // Waits until every byte handed to the proxy so far has been passed on (or `limit` ran
    // out): a count read after an action's last answer arrived is then complete.
    bool settle(std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) const;

    // The link drops: every forwarded connection is closed at once, on both sides, and what the
    // proxy still held for them is lost. Returns when it is done.
    void cut();
    // While refusing, a new connection is accepted and closed at once, as by a server that is
    // gone; connections already forwarded go on (until cut).
    void setRefusing(bool refusing);
    // The link drops at a set point of the conversation: when the client begins round trip
    // `roundTrip` (counted as roundTrips() counts, from now on), either before its request
    // reaches the server (`requestLost`: nothing of it arrives) or once the server's first answer
    // to it comes back (the request was handled, the answer never arrives). 0 disarms.
    void cutAtRoundTrip(std::uint64_t roundTrip, bool requestLost);

private:
    void run();
    void wake();

    int m_targetPort;
    std::chrono::microseconds m_oneWay;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::string m_error;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_roundTrips{0};
    std::atomic<std::uint64_t> m_connections{0};
    std::atomic<std::uint64_t> m_pendingBytes{0};
    std::atomic<bool> m_refusing{false};
    std::atomic<std::uint64_t> m_cutsAsked{0};
    std::atomic<std::uint64_t> m_cutsDone{0};
    std::atomic<std::uint64_t> m_armedAt{0}; // round trip (of m_armedTrips) at which to cut
    std::atomic<bool> m_armedRequestLost{false};
    std::atomic<std::uint64_t> m_armedTrips{0};
    std::thread m_thread;
};
