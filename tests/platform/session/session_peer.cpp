/*
 * Test helpers and a Peer that wraps one NetDirectPlay service bound to its own loopback test
 * address. Addresses are built through the two-pass size query, and session lookups are repeated
 * until one lists a session or kLookupWindow passes. Host and Find each initialize the service's
 * connection, so one of them comes before Open, CreatePlayer, Send or Next. CreatePlayer hands the
 * peer's TestSignal to the service, and Next waits on it between empty receives, growing a buffer
 * kept across calls.
 */
#include "session_peer.h"

#include <cstring>
#include <functional>

namespace kordalt::dplay::test {

ServiceOptions TestOptions(int n, std::chrono::milliseconds keepAlive) {
    ServiceOptions o;
    o.bindAddress = TestAddress(n);
    o.keepAliveTimeout = keepAlive;
    // FindFirstSession's window 0 falls back to this time, kLookupWindow.
    o.enumTimeout = kLookupWindow;
    o.broadcastAddresses = {"127.255.255.255"};
    return o;
}

std::vector<uint8_t> TcpAddress(const std::string& host, uint16_t port) {
    std::vector<DPCOMPOUNDADDRESSELEMENT> e = {{DPAID_ServiceProvider, sizeof(GUID), &DPSPGUID_TCPIP}};
    // An empty host leaves out the INet element, so a lookup broadcasts; the length counts the
    // terminating zero. Port 0 leaves out the port element.
    if (!host.empty()) e.push_back({DPAID_INet, static_cast<uint32_t>(host.size() + 1), host.c_str()});
    if (port) e.push_back({DPAID_INetPort, 2, &port});
    uint32_t size = 0;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void.
    EXPECT_EQ(BuildAddress(e.data(), static_cast<uint32_t>(e.size()), nullptr, &size), DPERR_BUFFERTOOSMALL);
    std::vector<uint8_t> block(size);
    EXPECT_EQ(BuildAddress(e.data(), static_cast<uint32_t>(e.size()), block.data(), &size), DP_OK);
    return block;
}

std::string AddressText(const std::vector<uint8_t>& address) {
    ConnectionAddress a;
    EXPECT_TRUE(ParseConnectionAddress(address.data(), a));
    return a.host;
}

HRESULT FindFirstSession(IDirectPlay4A* dp, DPSESSIONDESC2& sd, uint32_t flags,
                         std::chrono::milliseconds window) {
    sd = {};
    sd.dwSize = sizeof sd;
    sd.guidApplication = kApp;
    // Returning false stops the enumeration after the first session; a call that times out leaves
    // the instance zero from the reset above, which callers read as none found.
    auto first = [](const DPSESSIONDESC2* d, uint32_t*, uint32_t flags, void* ctx) {
        if (!(flags & DPESC_TIMEDOUT)) static_cast<DPSESSIONDESC2*>(ctx)->guidInstance = d->guidInstance;
        return false;
    };
    return dp->EnumSessions(&sd, static_cast<uint32_t>(window.count()), first, &sd, flags);
}

bool LookUntil(const std::string& host, const std::function<bool(std::chrono::milliseconds window)>& look) {
    // A named host gets window 0 and the service's own time, since each lookup ends when the host
    // answers; a broadcast lookup is repeated in 300 ms windows until 20 s pass.
    const auto window = host.empty() ? std::chrono::milliseconds(kBroadcastWindow) : 0ms;
    for (auto until = std::chrono::steady_clock::now() + kLookupWindow;
         std::chrono::steady_clock::now() < until;)
        if (look(window)) return true;
    return false;
}

Peer::Peer(const ServiceOptions& options) : options_(options), dp_(new NetDirectPlay(options, nullptr)) {}

Peer::~Peer() {
    // Close comes before Release, which drops the reference made by new in the constructor.
    dp_->Close();
    dp_->Release();
}

HRESULT Peer::Host(const std::string& session, uint32_t maxPlayers, uint32_t flags) {
    // The address holds only the provider element: no host and no port.
    auto address = TcpAddress("");
    HRESULT hr = dp_->InitializeConnection(address.data(), 0);
    if (hr != DP_OK) return hr;
    DPSESSIONDESC2 sd{};
    sd.dwSize = sizeof sd;
    sd.dwFlags = flags;
    sd.guidApplication = kApp;
    sd.dwMaxPlayers = maxPlayers;
    sd.lpszSessionNameA = session.c_str();
    return dp_->Open(&sd, DPOPEN_CREATE);
}

HRESULT Peer::Join(const std::string& host) {
    DPSESSIONDESC2 sd{};
    HRESULT hr = Find(host, sd);
    return hr == DP_OK ? OpenJoin(sd) : hr;
}

HRESULT Peer::Find(const std::string& host, DPSESSIONDESC2& sd) {
    auto address = TcpAddress(host);
    HRESULT hr = dp_->InitializeConnection(address.data(), 0);
    if (hr != DP_OK) return hr;
    bool found = LookUntil(host, [&](std::chrono::milliseconds window) {
        hr = FindFirstSession(dp_, sd, DPENUMSESSIONS_AVAILABLE, window);
        return hr == DP_OK && !IsNullGuid(sd.guidInstance);
    });
    // A found session gives DP_OK; lookups that ran without error but listed nothing give
    // DPERR_NOSESSIONS; otherwise the last EnumSessions error.
    return found ? DP_OK : hr == DP_OK ? DPERR_NOSESSIONS : hr;
}

HRESULT Peer::CreatePlayer(const std::string& name) {
    DPNAME n{sizeof(DPNAME), 0, name.c_str(), nullptr};
    // The service writes the new player's id into id_ and signals signal_ as messages arrive.
    return dp_->CreatePlayer(&id_, &n, &signal_, nullptr, 0, 0);
}

void Peer::HostWithPlayer(const std::string& name, uint32_t maxPlayers, uint32_t flags) {
    // A failed ASSERT returns from this helper only; the test that called it goes on.
    ASSERT_EQ(Host("game", maxPlayers, flags), DP_OK);
    ASSERT_EQ(CreatePlayer(name), DP_OK);
}

void Peer::JoinWithPlayer(const std::string& host, const std::string& name) {
    ASSERT_EQ(Join(host), DP_OK);
    ASSERT_EQ(CreatePlayer(name), DP_OK);
}

HRESULT Peer::Send(DPID to, const std::string& text) {
    return Send(to, std::vector<uint8_t>(text.begin(), text.end()));
}

HRESULT Peer::Send(DPID to, const std::vector<uint8_t>& bytes) {
    return dp_->Send(id_, to, DPSEND_GUARANTEED, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::optional<Received> Peer::Next(std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        DPID from = 0, to = 0;
        auto size = static_cast<uint32_t>(buffer_.size());
        HRESULT hr = dp_->Receive(&from, &to, DPRECEIVE_ALL, buffer_.data(), &size);
        // buffer_ starts empty, so the first receive of a message with a payload reports its size;
        // the buffer grows to fit and keeps that size for later calls.
        if (hr == DPERR_BUFFERTOOSMALL) {
            buffer_.resize(size);
            hr = dp_->Receive(&from, &to, DPRECEIVE_ALL, buffer_.data(), &size);
        }
        if (hr == DP_OK) {
            // received_ counts taken messages, which HoldIo passes to HoldAfter.
            ++received_;
            Received r;
            r.from = from;
            // from 0 marks a system message, whose type is the first four bytes.
            if (from) {
                r.data.assign(buffer_.begin(), buffer_.begin() + size);
                return r;
            }
            std::memcpy(&r.type, buffer_.data(), 4);
            if (r.type == DPSYS_CREATEPLAYERORGROUP || r.type == DPSYS_DESTROYPLAYERORGROUP) {
                DPMSG_CREATEPLAYERORGROUP c;
                DPMSG_DESTROYPLAYERORGROUP d;
                const DPNAME* name = nullptr;
                if (r.type == DPSYS_CREATEPLAYERORGROUP) {
                    std::memcpy(&c, buffer_.data(), sizeof c);
                    r.player = c.dpId;
                    name = &c.dpnName;
                } else {
                    std::memcpy(&d, buffer_.data(), sizeof d);
                    r.player = d.dpId;
                    name = &d.dpnName;
                }
                // The name points into buffer_, so it is copied into a string before the buffer is
                // reused.
                if (name->lpszShortNameA) r.name = name->lpszShortNameA;
            }
            return r;
        }
        // Any error but an empty queue ends the wait at once.
        if (hr != DPERR_NOMESSAGES) return std::nullopt;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left <= 0ms) return std::nullopt;
        // Waits at most 50 ms at a time, so the queue is checked again even when no Set arrives.
        signal_.Wait(std::min(left, 50ms));
    }
}

std::optional<Received> Peer::NextWhere(const std::function<bool(const Received&)>& match,
                                        std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left <= 0ms) return std::nullopt;
        // Each Next gets only the time left, so the whole search keeps within timeout; messages
        // that do not match are dropped.
        auto r = Next(left);
        if (!r || match(*r)) return r;
    }
}

bool Peer::Empty() {
    DPID from = 0, to = 0;
    uint32_t size = 0;
    // A peek with no buffer gives DPERR_NOMESSAGES only on an empty queue; a waiting message
    // reports its size instead and stays queued.
    return dp_->Receive(&from, &to, DPRECEIVE_ALL | DPRECEIVE_PEEK, nullptr, &size) == DPERR_NOMESSAGES;
}

std::vector<PlayerEntry> Peer::Players(uint32_t flags) {
    std::vector<PlayerEntry> out;
    auto add = [](DPID id, uint32_t, const DPNAME* name, uint32_t, void* ctx) {
        static_cast<std::vector<PlayerEntry>*>(ctx)->push_back(
            {id, name->lpszShortNameA ? name->lpszShortNameA : ""});
        return true;
    };
    EXPECT_EQ(dp_->EnumPlayers(nullptr, add, &out, flags), DP_OK);
    return out;
}

DPID HostPlayerOf(IDirectPlay4A* dp) {
    std::vector<DPID> marked;
    auto add = [](DPID id, uint32_t, const DPNAME*, uint32_t flags, void* ctx) {
        if (flags & DPPLAYER_SESSIONHOST) static_cast<std::vector<DPID>*>(ctx)->push_back(id);
        return true;
    };
    EXPECT_EQ(dp->EnumPlayers(nullptr, add, &marked, 0), DP_OK);
    // At most one player may be marked as the session host.
    EXPECT_LE(marked.size(), 1u);
    return marked.empty() ? 0 : marked.front();
}

std::string Peer::AddressOf(DPID player) {
    uint32_t size = 0;
    // Two passes, size then data; either failure gives an empty string.
    if (dp_->GetPlayerAddress(player, nullptr, &size) != DPERR_BUFFERTOOSMALL) return "";
    std::vector<uint8_t> block(size);
    if (dp_->GetPlayerAddress(player, block.data(), &size) != DP_OK) return "";
    return AddressText(block);
}

}  // namespace kordalt::dplay::test
