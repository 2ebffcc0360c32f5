// The service's pieces: entry points, compound addresses, the receive queue.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/session/address.h"
#include "platform/session/dplay.h"
#include "platform/session/receive_queue.h"
#include "platform/session/service_options.h"

namespace kordalt::dplay {
namespace {

// Loads the built library with dlopen and resolves each entry point by its exported name through
// dlsym, so the test sees the symbols as any program that loads the library would.
TEST(SessionServiceLibrary, ExportsTheThreeEntryPointsByName) {
    void* lib = dlopen(KORDALT_BIN_DIR "/libkordalt_dplay.so", RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto enumerate = reinterpret_cast<decltype(&DirectPlayEnumerateA)>(dlsym(lib, "DirectPlayEnumerateA"));
    auto create = reinterpret_cast<decltype(&DirectPlayCreate)>(dlsym(lib, "DirectPlayCreate"));
    auto lobbyCreate =
        reinterpret_cast<decltype(&DirectPlayLobbyCreateA)>(dlsym(lib, "DirectPlayLobbyCreateA"));
    ASSERT_TRUE(enumerate && create && lobbyCreate);

    std::vector<std::pair<GUID, std::string>> providers;
    // The lambda captures nothing, so it converts to the plain function pointer the enumeration
    // callback needs; the vector reaches it through the context pointer instead.
    auto add = [](const GUID* id, const char* name, uint32_t, uint32_t, void* ctx) {
        static_cast<decltype(providers)*>(ctx)->emplace_back(*id, name);
        return true;
    };
    EXPECT_EQ(enumerate(add, &providers), DP_OK);
    ASSERT_EQ(providers.size(), 1u);
    EXPECT_EQ(providers[0].second, "TCP/IP");
    EXPECT_TRUE(providers[0].first == DPSPGUID_TCPIP);

    // base starts as a non-null value so the next check can see the failed create write null into
    // it.
    IDirectPlay* base = reinterpret_cast<IDirectPlay*>(1);
    GUID modem = DPSPGUID_MODEM;
    // A modem provider is refused; only the TCP/IP provider listed above can be created.
    EXPECT_NE(create(&modem, &base, nullptr), DP_OK);
    EXPECT_EQ(base, nullptr);  // cleared even on failure
    ASSERT_EQ(create(&providers[0].first, &base, nullptr), DP_OK);
    IDirectPlay4A* dp = nullptr;
    ASSERT_EQ(base->QueryInterface(IID_IDirectPlay4A, reinterpret_cast<void**>(&dp)), DP_OK);
    void* none = nullptr;
    EXPECT_EQ(base->QueryInterface(IID_IDirectPlayLobby2A, &none), DPERR_NOINTERFACE);
    DPCAPS caps{};
    caps.dwSize = sizeof caps;
    ASSERT_EQ(dp->GetCaps(&caps, 0), DP_OK);
    EXPECT_EQ(caps.dwFlags & DPCAPS_ASYNCSUPPORTED, 0u);
    // Release returns 1 and then 0: the interface got by QueryInterface and the base object share
    // one reference count, raised by the query and lowered by each release.
    EXPECT_EQ(dp->Release(), 1u);
    EXPECT_EQ(base->Release(), 0u);

    IDirectPlayLobby* lobby = nullptr;
    // A lobby made this way answers a size query for connection settings with DPERR_NOTLOBBIED
    // rather than a size.
    ASSERT_EQ(lobbyCreate(nullptr, &lobby, nullptr, nullptr, 0), DP_OK);
    IDirectPlayLobby2A* lobby2 = nullptr;
    ASSERT_EQ(lobby->QueryInterface(IID_IDirectPlayLobby2A, reinterpret_cast<void**>(&lobby2)), DP_OK);
    uint32_t size = 0;
    EXPECT_EQ(lobby2->GetConnectionSettings(0, nullptr, &size), DPERR_NOTLOBBIED);
    lobby2->Release();
    lobby->Release();
    dlclose(lib);
}

// Two passes: a null buffer returns DPERR_BUFFERTOOSMALL with the needed size, a buffer one byte
// short is refused with the needed size written back into tooSmall, and only the exact size
// builds.
TEST(CompoundAddress, BuildsWithTheSizeQueryAndWalksBackElementByElement) {
    const char host[] = "127.0.0.5";
    uint16_t port = 4321;
    DPCOMPOUNDADDRESSELEMENT e[] = {
        {DPAID_ServiceProvider, sizeof(GUID), &DPSPGUID_TCPIP},
        {DPAID_INet, sizeof host, host},
        {DPAID_INetPort, 2, &port},
    };
    uint32_t size = 0;
    ASSERT_EQ(BuildAddress(e, 3, nullptr, &size), DPERR_BUFFERTOOSMALL);
    std::vector<uint8_t> block(size);
    uint32_t tooSmall = size - 1;
    EXPECT_EQ(BuildAddress(e, 3, block.data(), &tooSmall), DPERR_BUFFERTOOSMALL);
    EXPECT_EQ(tooSmall, size);
    ASSERT_EQ(BuildAddress(e, 3, block.data(), &size), DP_OK);

    ConnectionAddress a;
    ASSERT_TRUE(ParseConnectionAddress(block.data(), a));
    EXPECT_TRUE(a.provider == DPSPGUID_TCPIP);
    EXPECT_EQ(a.host, "127.0.0.5");
    EXPECT_EQ(a.port, 4321);

    std::vector<std::pair<GUID, std::string>> seen;
    // WalkAddress reports each element in build order as its type and raw bytes; the INet element
    // comes back with its terminating zero, because sizeof host counted it (10 bytes for the 9
    // characters).
    auto take = [](const GUID& type, uint32_t n, const void* data, void* ctx) {
        static_cast<decltype(seen)*>(ctx)->emplace_back(type, std::string(static_cast<const char*>(data), n));
        return true;
    };
    ASSERT_EQ(WalkAddress(block.data(), size, take, &seen), DP_OK);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[1].first == DPAID_INet);
    EXPECT_EQ(seen[1].second, std::string(host, sizeof host));
}

// Damaged copies of a valid two-element block must each be refused with DPERR_INVALIDPARAMS before
// any callback runs.
TEST(CompoundAddress, RejectsDamagedBlocks) {
    uint16_t port = 1;
    DPCOMPOUNDADDRESSELEMENT e[] = {{DPAID_ServiceProvider, sizeof(GUID), &DPSPGUID_TCPIP},
                                    {DPAID_INetPort, 2, &port}};
    uint32_t size = 0;
    BuildAddress(e, 2, nullptr, &size);
    std::vector<uint8_t> good(size);
    BuildAddress(e, 2, good.data(), &size);
    auto never = [](const GUID&, uint32_t, const void*, void*) {
        ADD_FAILURE() << "callback on a damaged block";
        return true;
    };
    struct Case {
        const char* what;
        // Offset 0 falls in the magic, 4 in the total size and 8 + 16 in an element's size, as the
        // case names state.
        size_t at;  // byte to change
        uint8_t value;
    } cases[] = {
        {"bad magic", 0, 0},
        {"element size past the end", 8 + 16, 0xFF},
        {"total size larger than given", 4, static_cast<uint8_t>(size + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy of the good block, so no case carries the previous one's
        // change.
        auto bad = good;
        bad[c.at] = c.value;
        // The true size is passed, so the third case is a header claiming more bytes than the
        // buffer holds.
        EXPECT_EQ(WalkAddress(bad.data(), size, never, nullptr), DPERR_INVALIDPARAMS);
    }
    // An INet element without its terminating zero is no host name.
    const char unterminated[] = {'a', 'b'};
    // The builder takes the two bytes as given; only the parser refuses them as a host.
    DPCOMPOUNDADDRESSELEMENT h[] = {{DPAID_INet, 2, unterminated}};
    BuildAddress(h, 1, nullptr, &size);
    std::vector<uint8_t> block(size);
    BuildAddress(h, 1, block.data(), &size);
    ConnectionAddress a;
    EXPECT_FALSE(ParseConnectionAddress(block.data(), a));
}

// Unset variables give the defaults (no bind address, kDefaultPort, 15000 ms); port 0, the
// out-of-range 70000, "abc" and "-5" each fall back to the default, and an empty bind address
// stays empty.
TEST(ServiceOptions, TakesValidSettingsFromTheEnvironment) {
    struct Case {
        const char* bind;
        const char* port;
        const char* keepAlive;
        std::string wantBind;
        uint16_t wantPort;
        long wantKeepAliveMs;
    } cases[] = {
        {nullptr, nullptr, nullptr, "", kDefaultPort, 15000},
        {"127.0.0.3", "40001", "250", "127.0.0.3", 40001, 250},
        {"", "0", "abc", "", kDefaultPort, 15000},
        {nullptr, "70000", "-5", "", kDefaultPort, 15000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wantBind + " " + std::to_string(c.wantPort));
        auto set = [](const char* name, const char* value) {
            // Each case sets or unsets all three variables, so none inherits a value from the case
            // before it.
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        set("KORDALT_DPLAY_BIND", c.bind);
        set("KORDALT_DPLAY_PORT", c.port);
        set("KORDALT_DPLAY_KEEPALIVE_MS", c.keepAlive);
        ServiceOptions o = ServiceOptions::FromEnvironment();
        EXPECT_EQ(o.bindAddress, c.wantBind);
        EXPECT_EQ(o.port, c.wantPort);
        EXPECT_EQ(o.keepAliveTimeout.count(), c.wantKeepAliveMs);
    }
    // Clears the variables so later tests in the same process read defaults.
    for (const char* name : {"KORDALT_DPLAY_BIND", "KORDALT_DPLAY_PORT", "KORDALT_DPLAY_KEEPALIVE_MS"})
        unsetenv(name);
}

// memcpy reads the header out of a byte buffer that need not be aligned for DPMSG_GENERIC.
uint32_t GenericType(const uint8_t* message) {
    DPMSG_GENERIC m;
    std::memcpy(&m, message, sizeof m);
    return m.dwType;
}

// Counts Set calls, so a test can tell which pushes signalled.
class CountingSignal final : public IDPSignal {
public:
    void Set() override { ++count; }
    int count = 0;
};

TEST(ReceiveQueue, GivesTheOldestFirstWithTheBufferTooSmallProtocol) {
    ReceiveQueue q;
    CountingSignal signal;
    // Player 7 begins taking messages with a view holding only itself; each of the two pushes
    // signals once.
    q.Begin(7, &signal, {{7, "me"}});
    const uint8_t five[] = {1, 2, 3, 4, 5};
    q.PushData(3, 7, five, 5);
    q.PushCreate({9, "nina"}, 3);
    EXPECT_EQ(signal.count, 2);

    DPID from = 99, to = 99;
    uint32_t size = 2;
    uint8_t small[2];
    // The 2-byte buffer is too small for the 5-byte payload: the call reports the size needed and
    // leaves the message queued, so the next call takes it.
    ASSERT_EQ(q.Receive(&from, &to, DPRECEIVE_ALL, small, &size), DPERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, 5u);
    std::vector<uint8_t> buf(size);
    ASSERT_EQ(q.Receive(&from, &to, DPRECEIVE_ALL, buf.data(), &size), DP_OK);
    EXPECT_EQ(from, 3u);
    EXPECT_EQ(to, 7u);
    EXPECT_EQ(buf, (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    size = 0;
    // A null buffer with size 0 is a pure size query for the create message, which carries the
    // name after the struct.
    ASSERT_EQ(q.Receive(&from, &to, DPRECEIVE_ALL, nullptr, &size), DPERR_BUFFERTOOSMALL);
    buf.assign(size, 0);
    ASSERT_EQ(q.Receive(&from, &to, DPRECEIVE_ALL, buf.data(), &size), DP_OK);
    EXPECT_EQ(from, DPID_SYSMSG);
    DPMSG_CREATEPLAYERORGROUP m;
    std::memcpy(&m, buf.data(), sizeof m);
    EXPECT_EQ(m.dwType, DPSYS_CREATEPLAYERORGROUP);
    EXPECT_EQ(m.dpId, 9u);
    EXPECT_EQ(m.dwCurrentPlayers, 3u);
    ASSERT_NE(m.dpnName.lpszShortNameA, nullptr);
    // The short-name pointer points into the caller's own buffer, so the message stays whole after
    // it is copied out of the queue.
    EXPECT_GE(m.dpnName.lpszShortNameA, reinterpret_cast<const char*>(buf.data()));  // inside the same buffer
    EXPECT_LT(m.dpnName.lpszShortNameA, reinterpret_cast<const char*>(buf.data() + buf.size()));
    EXPECT_STREQ(m.dpnName.lpszShortNameA, "nina");
    // The view grows from one player to two when the create is taken, not when it is pushed.
    EXPECT_EQ(q.View().size(), 2u);  // taking the create message adds the player to the view

    EXPECT_EQ(q.Receive(&from, &to, DPRECEIVE_ALL, buf.data(), &size), DPERR_NOMESSAGES);
    q.End();
    q.PushData(3, 7, five, 1);
    // After End, pushes are neither queued nor signalled, so the count stays 2.
    EXPECT_EQ(signal.count, 2);  // nothing queued or signalled after End
}

// A peek leaves the message first; the loss of the session is the last thing
// queued, and dropping what waits leaves it alone.
TEST(ReceiveQueue, PeeksWithoutTakingAndQueuesNothingAfterTheLoss) {
    ReceiveQueue q;
    CountingSignal signal;
    q.Begin(7, &signal, {{7, "me"}});
    const uint8_t four[] = {1, 2, 3, 4};
    q.PushData(3, 7, four, 4);
    q.PushCreate({9, "nina"}, 3);
    DPID from = 0, to = 0;
    uint8_t buf[64];
    uint32_t size = sizeof buf;
    // Peeking twice returns the same 4-byte data message from player 3, so a peek takes nothing.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(q.Receive(&from, &to, DPRECEIVE_ALL | DPRECEIVE_PEEK, buf, &size), DP_OK);
        EXPECT_EQ(from, 3u);
        EXPECT_EQ(size, 4u);
    }
    // Flag value 2 next to DPRECEIVE_ALL is refused.
    EXPECT_EQ(q.Receive(&from, &to, DPRECEIVE_ALL | 2, buf, &size), DPERR_INVALIDFLAGS);

    // DropWaiting removes the queued data and create; the loss pushed next is queued and
    // signalled, while the data and the second loss after it are not, so the count goes from 2 to
    // 3.
    q.DropWaiting();
    q.PushSessionLost();
    q.PushData(3, 7, four, 4);
    q.PushSessionLost();
    EXPECT_EQ(signal.count, 3);  // two messages and the loss
    size = sizeof buf;
    ASSERT_EQ(q.Receive(&from, &to, DPRECEIVE_ALL, buf, &size), DP_OK);
    EXPECT_EQ(from, DPID_SYSMSG);
    EXPECT_EQ(GenericType(buf), DPSYS_SESSIONLOST);
    EXPECT_EQ(q.Receive(&from, &to, DPRECEIVE_ALL, buf, &size), DPERR_NOMESSAGES);
    // The view still holds one player because the dropped create never reached a receiver.
    EXPECT_EQ(q.View().size(), 1u);  // the dropped create was never taken

    // Begin opens the queue again after the loss, and data pushed after it can be received.
    q.Begin(7, &signal, {{7, "me"}});  // a new player takes messages again
    q.PushData(3, 7, four, 4);
    EXPECT_EQ(q.Receive(&from, &to, DPRECEIVE_ALL, buf, &size), DP_OK);
}

}  // namespace
}  // namespace kordalt::dplay
