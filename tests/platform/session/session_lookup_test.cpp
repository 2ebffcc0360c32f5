// A player looking for sessions against hostile answers: huge names, endless
// streams and floods of offers are bounded, and a reply cannot send the join
// to an address of its choosing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/session/enumeration.h"
#include "raw_client.h"
#include "session_peer.h"

namespace kordalt::dplay::test {
namespace {

// A socket of `type` bound to ip:port (0: any port); -1 on failure.
int Bound(int type, const std::string& ip, uint16_t port) {
    int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a = Endpoint(ip, port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

uint16_t PortOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// Offer `i` of the test application, its body naming `host` as the place to join.
std::vector<uint8_t> Offer(uint32_t i, size_t nameLength, const std::string& host = "127.1.2.3",
                           uint16_t port = 1) {
    SessionOffer o;
    o.instance.D1 = i + 1;
    o.application = kApp;
    o.name = std::string(nameLength, 'n');
    o.host = host;
    o.port = port;
    return EnumReplyFrame(o);
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// A host answering one TCP lookup: it reads the request, sends offers from
// `next` until it gives none (then ends its side) or the looker closes the
// link, then waits for the looker to close it.
class HostileTcpHost {
public:
    using Next = std::function<std::vector<uint8_t>(uint32_t)>;
    HostileTcpHost(const std::string& ip, Next next) : listener_(Bound(SOCK_STREAM, ip, 0)) {
        ::listen(listener_, 1);
        thread_ = std::thread([this, next] { Serve(next); });
    }
    ~HostileTcpHost() {
        thread_.join();
        ::close(listener_);
    }
    uint16_t port() const { return PortOf(listener_); }

private:
    void Serve(const Next& next) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return;
        int link = ::accept(listener_, nullptr, nullptr);
        uint8_t request[64];
        ::recv(link, request, sizeof request, 0);
        for (uint32_t i = 0;; ++i) {
            auto bytes = next(i);
            if (bytes.empty()) ::shutdown(link, SHUT_WR);
            if (bytes.empty() || !SendAll(link, bytes)) break;
        }
        pollfd l{link, POLLIN, 0};
        while (::poll(&l, 1, 5000) > 0 && ::recv(link, request, sizeof request, 0) > 0) {
        }
        ::close(link);
    }
    int listener_;
    std::thread thread_;
};

// A responder on the network: each lookup datagram it receives it answers
// with the datagrams `next` gives until it gives none (or the responder is
// stopped), a few at a time as a busy network would.
class HostileUdpResponder {
public:
    using Next = std::function<std::vector<uint8_t>(uint32_t)>;
    HostileUdpResponder(const std::string& ip, Next next) : socket_(Bound(SOCK_DGRAM, ip, 0)) {
        thread_ = std::thread([this, next] { Serve(next); });
    }
    ~HostileUdpResponder() {
        stop_ = true;
        thread_.join();
        ::close(socket_);
    }
    uint16_t port() const { return PortOf(socket_); }

private:
    void Serve(const Next& next) {
        while (!stop_) {
            pollfd p{socket_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            uint8_t request[64];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            if (::recvfrom(socket_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &len) <=
                0)
                continue;
            for (uint32_t i = 0; !stop_; ++i) {
                auto d = next(i);
                if (d.empty()) break;
                ::sendto(socket_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
                if ((i + 1) % 64 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    int socket_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

size_t LongestName(const std::vector<SessionOffer>& found) {
    size_t most = 0;
    for (const SessionOffer& o : found) most = std::max(most, o.name.size());
    return most;
}

// How many offers name a host other than `sender`.
size_t ElsewhereThan(const std::string& sender, const std::vector<SessionOffer>& found) {
    return std::count_if(found.begin(), found.end(), [&](const SessionOffer& o) { return o.host != sender; });
}

ServiceOptions Looker(uint16_t port) {
    auto o = TestOptions(2);
    o.port = port;
    return o;
}

TEST(SessionLookup, ATcpReplyIsBoundedInNamesSessionsAndBytes) {
    const std::vector<uint8_t> first = Offer(0, 10);
    // Past the bound by more than the two reads that may cross it.
    const size_t repeats = (kMaxLookupBytes + 8192) / first.size() + 1;
    struct Case {
        const char* what;
        HostileTcpHost::Next next;
        size_t listed;
    } cases[] = {
        {"names of almost 4 MiB, endless", [](uint32_t i) { return Offer(i, (4u << 20) - 128); }, 0},
        {"a name one past the longest",
         [](uint32_t i) { return i ? std::vector<uint8_t>{} : Offer(0, kMaxSessionName + 1); }, 0},
        {"a name of the longest",
         [](uint32_t i) { return i ? std::vector<uint8_t>{} : Offer(0, kMaxSessionName); }, 1},
        {"distinct sessions, endless", [](uint32_t i) { return Offer(i, 100); }, kMaxListedSessions},
        {"one session past the bytes a lookup reads, then another",
         [&](uint32_t i) {
             return i < repeats ? first : i == repeats ? Offer(1, 10) : std::vector<uint8_t>{};
         },
         1},
    };
    for (const Case& c : cases) {
        HostileTcpHost host(TestAddress(9), c.next);
        ConnectionAddress where{DPSPGUID_TCPIP, TestAddress(9), host.port()};
        auto found = FindSessions(Looker(host.port()), where, kApp, kLongestLookup);
        EXPECT_EQ(found.size(), c.listed) << c.what;
        EXPECT_LE(LongestName(found), kMaxSessionName) << c.what;
        EXPECT_EQ(ElsewhereThan(TestAddress(9), found), 0u) << c.what;
    }
}

// An endless flood of distinct offers: the lookup ends as soon as it holds its
// bound, long before its window.
TEST(SessionLookup, AFloodOfUdpOffersListsABoundedNumberFromTheirSender) {
    HostileUdpResponder responder(TestAddress(9), [](uint32_t i) { return Offer(i, 16, "10.9.8.7", 4242); });
    auto options = Looker(responder.port());
    options.broadcastAddresses = {TestAddress(9)};
    auto found = FindSessions(options, ConnectionAddress{DPSPGUID_TCPIP, "", 0}, kApp, kLongestLookup);
    EXPECT_EQ(found.size(), kMaxListedSessions);
    EXPECT_EQ(ElsewhereThan(TestAddress(9), found), 0u);
}

// The join goes to the address the offer came from, never to the one its body names.
TEST(SessionLookup, AJoinGoesToTheReplysSenderNotToTheAddressInItsBody) {
    const int sender = Bound(SOCK_STREAM, TestAddress(9), 0);
    const uint16_t port = PortOf(sender);
    const int forged = Bound(SOCK_STREAM, TestAddress(7), port);
    ASSERT_GE(forged, 0);
    ::listen(sender, 1);
    ::listen(forged, 1);
    bool reached = false;
    {
        HostileUdpResponder responder(TestAddress(9), [&](uint32_t i) {
            return i ? std::vector<uint8_t>{} : Offer(0, 8, TestAddress(7), port);
        });
        auto options = Looker(responder.port());
        options.broadcastAddresses = {TestAddress(9)};
        options.connectTimeout = kLookupWindow;
        Peer seeker(options);
        DPSESSIONDESC2 sd{};
        ASSERT_EQ(seeker.Find("", sd), DP_OK);
        std::thread joining([&] { seeker.OpenJoin(sd); });  // ends when the sender drops the link
        pollfd at{sender, POLLIN, 0};
        reached = ::poll(&at, 1, static_cast<int>(std::chrono::milliseconds(kLookupWindow).count())) > 0;
        if (reached) ::close(::accept(sender, nullptr, nullptr));
        joining.join();
    }
    pollfd atForged{forged, POLLIN, 0};
    ::poll(&atForged, 1, 0);
    EXPECT_TRUE(reached) << "the join did not reach the sender";
    EXPECT_FALSE(atForged.revents & POLLIN) << "the join went to the address in the reply";
    ::close(sender);
    ::close(forged);
}

TEST(SessionLookup, DamagedAndForeignDatagramsAreDropped) {
    GUID other = kApp;
    other.D1 = 99;
    SessionOffer foreign;
    foreign.instance.D1 = 5;
    foreign.application = other;
    auto longer = Offer(2, 8);
    longer.push_back(0);
    auto cut = Offer(3, 8);
    cut.pop_back();
    auto mislabelled = Offer(4, 8);
    mislabelled[4] = static_cast<uint8_t>(FrameType::kJoinOk);
    FoundSessions found(kApp);
    for (const auto& d :
         {EnumReplyFrame(foreign), longer, cut, mislabelled, Offer(0, 8), Offer(0, 9), Offer(1, 8)})
        found.TakeDatagram(d.data(), d.size(), "127.0.0.5");
    ASSERT_EQ(found.Offers().size(), 2u);
    EXPECT_EQ(found.Offers()[0].instance.D1, 1u);
    EXPECT_EQ(found.Offers()[0].name, std::string(8, 'n'));
    EXPECT_EQ(found.Offers()[1].instance.D1, 2u);
}

}  // namespace
}  // namespace kordalt::dplay::test
