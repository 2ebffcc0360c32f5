// The session service on loopback against a plain TCP socket pair.
//   roundtrip/raw       ping-pong between two TCP sockets (the baseline)
//   roundtrip/host      the host's player and another
//   roundtrip/relay     two players that are not the host, through it
//   throughput/raw      100 KB messages over a TCP socket (the baseline)
//   throughput/session  100 KB messages from a player to the host's player
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/session/address.h"
#include "platform/session/net_directplay.h"
#include "support/auto_reset_signal.h"

using namespace kordalt::dplay;

namespace {

constexpr size_t kPingSize = 64;
constexpr size_t kBulkSize = 100 * 1024;
constexpr int kWindow = 16;  // messages a bulk sender may be ahead of its receiver
// Host and joiners use the same application id, so the session that Host creates is the one Join's
// EnumSessions finds.
const GUID kApp = {0x6b6f7264, 0xbe, 0xbe, {1}};

// ---- plain TCP ----

bool ReadAll(int fd, void* p, size_t n) {
    // A recv may return fewer bytes than asked, so the loop carries on until all n arrive; 0 (the
    // peer shut its writing side) or an error gives false, which is how the echo and drain loops
    // below end.
    auto* b = static_cast<uint8_t*>(p);
    while (n) {
        ssize_t got = ::recv(fd, b, n, 0);
        if (got <= 0) return false;
        b += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    while (n) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE
        // and ending the benchmark process.
        ssize_t put = ::send(fd, b, n, MSG_NOSIGNAL);
        if (put <= 0) return false;
        b += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

// A connected pair of loopback TCP sockets with Nagle off.
struct SocketPair {
    int a = -1, b = -1;
    SocketPair() {
        // The address is zeroed, so the listener binds to port 0 and the kernel picks a free port,
        // which getsockname then reads back for the connect.
        int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        a = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(a, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // The connect has already been queued by listen's backlog of one, so this accept returns
        // at once with the other end.
        b = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        int one = 1;
        ::setsockopt(a, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(b, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~SocketPair() {
        ::close(a);
        ::close(b);
    }
};

// Length-prefixed messages, as a plain program would frame them.
bool SendMessage(int fd, const std::vector<uint8_t>& m) {
    // The 4-byte length goes in host byte order, which both ends share on loopback.
    uint32_t n = static_cast<uint32_t>(m.size());
    return WriteAll(fd, &n, 4) && WriteAll(fd, m.data(), m.size());
}

bool ReceiveMessage(int fd, std::vector<uint8_t>& m) {
    uint32_t n;
    if (!ReadAll(fd, &n, 4)) return false;
    m.resize(n);
    return ReadAll(fd, m.data(), n);
}

void RoundtripRaw(benchmark::State& state) {
    SocketPair s;
    // The echo thread answers every message until ReceiveMessage fails, which happens once the
    // shutdown below makes recv return 0.
    std::thread echo([&] {
        std::vector<uint8_t> m;
        while (ReceiveMessage(s.b, m) && SendMessage(s.b, m)) {
        }
    });
    std::vector<uint8_t> ping(kPingSize, 7), pong;
    for (auto _ : state) {
        SendMessage(s.a, ping);
        ReceiveMessage(s.a, pong);
    }
    ::shutdown(s.a, SHUT_WR);
    // Joining only works after the shutdown, because without it the echo thread would stay blocked
    // in recv.
    echo.join();
}

// Flow control for the bulk senders: at most kWindow messages in flight.
struct Window {
    std::mutex m;
    std::condition_variable cv;
    long sent = 0, received = 0;
    bool stop = false;
    bool Acquire() {
        std::unique_lock lock(m);
        // A sender blocks while kWindow messages are unreceived: with sent 16 and received 0 it
        // waits for one Release. Once stopped, it still counts the message but returns false, so
        // the sender loop ends.
        cv.wait(lock, [&] { return stop || sent - received < kWindow; });
        ++sent;
        return !stop;
    }
    void Release() {
        std::lock_guard lock(m);
        ++received;
        cv.notify_all();
    }
    void Stop() {
        std::lock_guard lock(m);
        stop = true;
        cv.notify_all();
    }
};

void ThroughputRaw(benchmark::State& state) {
    SocketPair s;
    Window window;
    std::thread sender([&] {
        std::vector<uint8_t> bulk(kBulkSize, 1);
        while (window.Acquire() && SendMessage(s.a, bulk)) {
        }
        ::shutdown(s.a, SHUT_WR);
    });
    std::vector<uint8_t> m;
    for (auto _ : state) {
        ReceiveMessage(s.b, m);
        window.Release();
    }
    // Stop wakes a sender blocked in Acquire. The drain that follows reads until the sender's
    // shutdown gives EOF, so a sender stuck in a full socket buffer can finish.
    window.Stop();
    while (ReceiveMessage(s.b, m)) {
    }
    sender.join();
    // Each iteration received one message of kBulkSize bytes, so the byte rate is iterations × 100
    // KB.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBulkSize));
}

// ---- the session service ----

struct Player {
    explicit Player(int n) {
        ServiceOptions o;
        // Each player has its own loopback address on one shared port; player 1 is the host that
        // Join names.
        o.bindAddress = "127.0.77." + std::to_string(n);
        o.port = 23677;
        // The service's own speed: no link's read budget binds here.
        o.readBudget = {1e12, 1e12, 1e15, 1e15};
        dp = new NetDirectPlay(o, nullptr);
    }
    ~Player() {
        dp->Close();
        dp->Release();
    }
    // Binds to the TCP/IP provider, naming `host` when it is not empty.
    void Connect(const std::string& host) {
        // The INet element's size counts the terminating NUL of the host string.
        std::vector<DPCOMPOUNDADDRESSELEMENT> e = {{DPAID_ServiceProvider, sizeof(GUID), &DPSPGUID_TCPIP}};
        if (!host.empty()) e.push_back({DPAID_INet, static_cast<uint32_t>(host.size() + 1), host.c_str()});
        uint32_t size = 0;
        // The first call, with no buffer, only reports the size needed; the second fills a buffer
        // of that size.
        BuildAddress(e.data(), static_cast<uint32_t>(e.size()), nullptr, &size);
        std::vector<uint8_t> address(size);
        BuildAddress(e.data(), static_cast<uint32_t>(e.size()), address.data(), &size);
        Check(dp->InitializeConnection(address.data(), 0));
    }
    void Host() {
        Connect("");
        DPSESSIONDESC2 sd{};
        sd.dwSize = sizeof sd;
        sd.dwFlags = DPSESSION_MIGRATEHOST | DPSESSION_KEEPALIVE;
        sd.guidApplication = kApp;
        sd.lpszSessionNameA = "bench";
        Check(dp->Open(&sd, DPOPEN_CREATE));
        Create();
    }
    void Join() {
        Connect("127.0.77.1");
        DPSESSIONDESC2 sd{};
        sd.dwSize = sizeof sd;
        sd.guidApplication = kApp;
        // Keeps the instance id of the first session reported (a timeout report has none) and
        // returns false to stop the enumeration there.
        auto first = [](const DPSESSIONDESC2* d, uint32_t*, uint32_t flags, void* ctx) {
            if (!(flags & DPESC_TIMEDOUT)) static_cast<DPSESSIONDESC2*>(ctx)->guidInstance = d->guidInstance;
            return false;
        };
        Check(dp->EnumSessions(&sd, 0, first, &sd, DPENUMSESSIONS_AVAILABLE));
        Check(dp->Open(&sd, DPOPEN_JOIN));
        Create();
    }
    void Create() {
        DPNAME name{sizeof name, 0, "bench", nullptr};
        Check(dp->CreatePlayer(&id, &name, &event, nullptr, 0, 0));
    }
    void Send(DPID to, const std::vector<uint8_t>& m) {
        Check(dp->Send(id, to, DPSEND_GUARANTEED, m.data(), static_cast<uint32_t>(m.size())));
    }
    // Waits for the create message of another player (who must be known before he is sent to).
    void AwaitPlayer(DPID player) {
        for (;;) {
            DPID from, to;
            auto size = static_cast<uint32_t>(buffer.size());
            HRESULT hr = dp->Receive(&from, &to, DPRECEIVE_ALL, buffer.data(), &size);
            DPMSG_CREATEPLAYERORGROUP m;
            // System messages come from id 0. Every other message met here is consumed and dropped
            // until the create message of `player` arrives.
            if (hr == DP_OK && from == 0 && size >= sizeof m) {
                std::memcpy(&m, buffer.data(), sizeof m);
                if (m.dwType == DPSYS_CREATEPLAYERORGROUP && m.dpId == player) return;
            }
            // An empty queue waits on the event given to CreatePlayer rather than spinning.
            if (hr == DPERR_NOMESSAGES) event.Wait();
        }
    }
    // The next player's message (system messages skipped); false when the session is lost.
    bool Receive(DPID& from) {
        for (;;) {
            DPID to;
            auto size = static_cast<uint32_t>(buffer.size());
            HRESULT hr = dp->Receive(&from, &to, DPRECEIVE_ALL, buffer.data(), &size);
            // The buffer grows to the size the service reports, and the same message is read
            // again.
            if (hr == DPERR_BUFFERTOOSMALL) {
                buffer.resize(size);
                continue;
            }
            if (hr == DP_OK && from) return true;
            // A system message whose leading 4-byte type equals DPSYS_SESSIONLOST ends the loop
            // with false.
            if (hr == DP_OK && size >= 4 && std::memcmp(buffer.data(), &DPSYS_SESSIONLOST, 4) == 0)
                return false;
            if (hr == DPERR_NOMESSAGES) event.Wait();
            if (hr != DP_OK && hr != DPERR_NOMESSAGES) return false;
        }
    }
    static void Check(HRESULT hr) {
        if (hr != DP_OK) {
            // Any failed call aborts, since no timing after it would mean anything.
            std::fprintf(stderr, "session call failed: %08x\n", static_cast<unsigned>(hr));
            std::abort();
        }
    }

    NetDirectPlay* dp;
    kordalt::test::AutoResetSignal event;
    DPID id = 0;
    // 256 KB holds a 100 KB bulk message without first taking the BUFFERTOOSMALL path.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(256 * 1024);
};

// `pinger` sends to `echoer`, which answers; both are players of one session.
void PingPong(benchmark::State& state, Player& pinger, Player& echoer) {
    std::atomic<bool> done{false};
    std::thread echo([&] {
        DPID from;
        while (!done && echoer.Receive(from)) {
            // Messages from anyone but the pinger are skipped without an answer.
            if (from != pinger.id) continue;
            Player::Check(
                echoer.dp->Send(echoer.id, from, DPSEND_GUARANTEED, echoer.buffer.data(), kPingSize));
        }
    });
    std::vector<uint8_t> ping(kPingSize, 7);
    DPID from;
    for (auto _ : state) {
        pinger.Send(echoer.id, ping);
        pinger.Receive(from);
    }
    done = true;
    // One more ping wakes the echo thread, which is blocked in Receive, so it sees done and the
    // join can return; its answer is never read.
    pinger.Send(echoer.id, ping);
    echo.join();
}

void RoundtripHost(benchmark::State& state) {
    Player host(1), guest(2);
    host.Host();
    guest.Join();
    PingPong(state, host, guest);
}

void RoundtripRelay(benchmark::State& state) {
    Player host(1), a(2), b(3);
    host.Host();
    a.Join();
    b.Join();
    // In a relay a sends to b through the host, and b must already be known to a before a can send
    // to it.
    a.AwaitPlayer(b.id);
    PingPong(state, a, b);
}

void ThroughputSession(benchmark::State& state) {
    Player host(1), guest(2);
    host.Host();
    guest.Join();
    Window window;
    // The guest sends at most kWindow messages ahead of the host's Receive loop; after Stop,
    // Acquire returns false and the thread ends.
    std::thread sender([&] {
        std::vector<uint8_t> bulk(kBulkSize, 1);
        while (window.Acquire()) guest.Send(host.id, bulk);
    });
    DPID from;
    for (auto _ : state) {
        host.Receive(from);
        window.Release();
    }
    window.Stop();
    sender.join();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBulkSize));
}

// Registration runs at static initialisation. Real time is measured because the work happens on
// the echo and sender threads, not only on the timed one.
[[maybe_unused]] const benchmark::internal::Benchmark* const kRegistered[] = {
    benchmark::RegisterBenchmark("roundtrip/raw", RoundtripRaw)->UseRealTime()->Unit(benchmark::kMicrosecond),
    benchmark::RegisterBenchmark("roundtrip/host", RoundtripHost)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond),
    benchmark::RegisterBenchmark("roundtrip/relay", RoundtripRelay)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond),
    benchmark::RegisterBenchmark("throughput/raw", ThroughputRaw)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond),
    benchmark::RegisterBenchmark("throughput/session", ThroughputSession)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond),
};

}  // namespace
