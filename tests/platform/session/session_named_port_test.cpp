// Two sessions on one machine, on two ports: the port a player names is the
// port looked up and joined, whether he names a host or looks by broadcast.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raw_client.h"
#include "session_peer.h"

namespace kordalt::dplay::test {
namespace {

struct Found {
    std::vector<std::string> names;
    DPSESSIONDESC2 first{};
};

bool Collect(const DPSESSIONDESC2* d, uint32_t*, uint32_t flags, void* context) {
    auto& found = *static_cast<Found*>(context);
    if (flags & DPESC_TIMEDOUT) return false;
    if (found.names.empty()) found.first = *d;
    found.names.push_back(d->lpszSessionNameA);
    return true;
}

TEST(SessionNamedPort, TheNamedPortIsThePortLookedUpAndJoined) {
    const uint16_t first = DeadPort(TestAddress(1));
    uint16_t second = DeadPort(TestAddress(1));
    while (second == first) second = DeadPort(TestAddress(1));
    auto on = [](int n, uint16_t port) {
        ServiceOptions o = TestOptions(n);
        o.port = port;
        o.broadcastAddresses = {TestAddress(1)};  // both hosts' address, and no other
        return o;
    };
    Peer firstHost(on(1, first)), secondHost(on(1, second));
    ASSERT_EQ(firstHost.Host("first"), DP_OK);
    ASSERT_EQ(firstHost.CreatePlayer("a"), DP_OK);
    ASSERT_EQ(secondHost.Host("second"), DP_OK);
    ASSERT_EQ(secondHost.CreatePlayer("b"), DP_OK);

    struct Case {
        const char* what;
        std::string host;
    } cases[] = {{"by broadcast", ""}, {"at the host named", TestAddress(1)}};
    int n = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Peer seeker(on(n++, first));  // the service's own port is the first session's
        auto address = TcpAddress(c.host, second);
        ASSERT_EQ(seeker.dp()->InitializeConnection(address.data(), 0), DP_OK);
        Found found;
        DPSESSIONDESC2 sd{};
        sd.dwSize = sizeof sd;
        sd.guidApplication = kApp;
        LookUntil(c.host, [&](std::chrono::milliseconds window) {
            found = {};
            EXPECT_EQ(
                seeker.dp()->EnumSessions(&sd, static_cast<uint32_t>(window.count()), Collect, &found, 0),
                DP_OK);
            return !found.names.empty();
        });
        ASSERT_EQ(found.names, std::vector<std::string>{"second"});
        ASSERT_EQ(seeker.OpenJoin(found.first), DP_OK);
        ASSERT_EQ(seeker.CreatePlayer("c"), DP_OK);
        EXPECT_EQ(seeker.HostPlayer(), secondHost.id());
    }
}

// A named host that never answers the lookup is told from one that answers
// without the session sought.
TEST(SessionNamedPort, AHostThatDoesNotAnswerTheLookupIsReported) {
    Peer host(1);
    ASSERT_EQ(host.Host("game"), DP_OK);
    RawListener silent(TestAddress(2));  // takes links and never reads them
    struct Case {
        const char* what;
        std::string host;
        uint16_t port;
        HRESULT expected;
    } cases[] = {
        {"a host of other sessions", TestAddress(1), host.options().port, DP_OK},
        {"a silent host", TestAddress(2), silent.port(), DPERR_TIMEOUT},
        {"nothing listening", TestAddress(3), DeadPort(TestAddress(3)), DPERR_TIMEOUT},
    };
    int n = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Peer seeker(n++);
        auto address = TcpAddress(c.host, c.port);
        ASSERT_EQ(seeker.dp()->InitializeConnection(address.data(), 0), DP_OK);
        Found found;
        DPSESSIONDESC2 sd{};
        sd.dwSize = sizeof sd;
        sd.guidApplication = GUID{1, 2, 3, {4}};
        // A silent host is a time-out whatever the window: a short one does.
        auto window = static_cast<uint32_t>(std::chrono::milliseconds(kBroadcastWindow).count());
        EXPECT_EQ(seeker.dp()->EnumSessions(&sd, c.expected == DP_OK ? 0 : window, Collect, &found, 0),
                  c.expected);
        EXPECT_TRUE(found.names.empty());
    }
}

}  // namespace
}  // namespace kordalt::dplay::test
