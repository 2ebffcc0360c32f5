// A player joining a session, reading what the host sends: the input is the
// host's side of the join link. A stand-in host answers the lookup, takes the
// join, and sends the input's first frame (the join's answer); once the
// player has asked for its own player it sends the rest, and ends the link.
// The player must close the link, and close the session, within a time limit.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "fuzz/session_fuzz_common.h"
#include "platform/session/enumeration.h"
#include "platform/session/net_directplay.h"

using namespace kordalt;
using namespace kordalt::dplay;

namespace {

constexpr char kHostIp[] = "127.0.0.1", kPlayerIp[] = "127.0.0.2";
constexpr uint16_t kPort = 24101;

// The type of the next whole frame on `fd` (bytes after it are dropped);
// nothing when the link ends first.
std::optional<FrameType> ReadFrame(int fd) {
    const auto until = std::chrono::steady_clock::now() + fuzz::kHangLimit;
    std::vector<uint8_t> in;
    uint8_t chunk[4096];
    for (;;) {
        uint32_t n = 0;
        if (in.size() >= kFrameHeader) std::memcpy(&n, in.data(), 4);
        if (in.size() > kFrameHeader && in.size() >= kFrameHeader + n)
            return static_cast<FrameType>(in[kFrameHeader]);
        ssize_t got = fuzz::ReadBefore(fd, chunk, sizeof chunk, until);
        if (got <= 0) return std::nullopt;
        in.insert(in.end(), chunk, chunk + got);
    }
}

// Accepts links until one opens with a frame of `type`; the others are
// closed. Gives up (-1) once `over` holds and no link waits: a join that
// timed out may connect late, or not at all.
int AcceptOpeningWith(int listener, FrameType type, const std::atomic<bool>& over) {
    const auto until = std::chrono::steady_clock::now() + fuzz::kHangLimit;
    for (;;) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) {
            if (over) return -1;
            if (std::chrono::steady_clock::now() > until) std::abort();
            continue;
        }
        int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        if (ReadFrame(fd) == type) return fd;
        ::close(fd);
    }
}

struct Player {
    Player() {
        ServiceOptions o;
        o.bindAddress = kPlayerIp;
        o.port = kPort;
        o.broadcastAddresses = {"127.255.255.255"};
        o.keepAliveTimeout = std::chrono::milliseconds(200);
        o.connectTimeout = std::chrono::milliseconds(100);
        o.enumTimeout = fuzz::kHangLimit;
        dp = new NetDirectPlay(o, nullptr);
        auto where = fuzz::TcpConnection(kHostIp, kPort);
        if (dp->InitializeConnection(where.data(), 0) != DP_OK) std::abort();
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = fuzz::Endpoint(kHostIp, kPort);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 16) != 0)
            std::abort();
        offer.instance.D1 = 7;
        offer.application = fuzz::GameApplication();
        offer.name = "fuzz";
        offer.flags = DPSESSION_MIGRATEHOST | DPSESSION_KEEPALIVE;
        offer.port = kPort;
    }
    NetDirectPlay* dp;
    fuzz::NoSignal signal;
    int listener;
    SessionOffer offer;
};

Player& ThePlayer() {
    static Player player;
    return player;
}

// The stand-in host's part of one run.
void Serve(Player& player, const uint8_t* data, size_t size, const std::atomic<bool>& opened) {
    int lookup = AcceptOpeningWith(player.listener, FrameType::kEnum, std::atomic<bool>(false));
    auto reply = EnumReplyFrame(player.offer);
    fuzz::SendAll(lookup, reply.data(), reply.size());
    ::close(lookup);
    int join = AcceptOpeningWith(player.listener, FrameType::kJoin, opened);
    if (join < 0) return;
    uint32_t first = 0;
    if (size >= kFrameHeader) std::memcpy(&first, data, 4);
    const size_t head = std::min<size_t>(size, kFrameHeader + size_t{first});
    fuzz::SendAll(join, data, head);
    // A whole first frame may be the join's answer: then the player asks for its own player.
    if (first && head == kFrameHeader + size_t{first}) {
        std::optional<FrameType> asked;
        while ((asked = ReadFrame(join)) == FrameType::kPing) {
        }
        if (asked) fuzz::SendAll(join, data + head, size - head);
    }
    ::shutdown(join, SHUT_WR);
    if (!fuzz::ReadUntilClosed(join, fuzz::kHangLimit)) std::abort();
    ::close(join);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterOwnNetworkOrExit();
    ThePlayer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Player& player = ThePlayer();
    std::atomic<bool> opened{false};
    std::thread host([&] { Serve(player, data, size, opened); });
    DPSESSIONDESC2 sd{};
    sd.dwSize = sizeof sd;
    sd.guidApplication = player.offer.application;
    auto first = [](const DPSESSIONDESC2* d, uint32_t*, uint32_t flags, void* ctx) {
        if (!(flags & DPESC_TIMEDOUT)) static_cast<DPSESSIONDESC2*>(ctx)->guidInstance = d->guidInstance;
        return false;
    };
    if (player.dp->EnumSessions(&sd, 0, first, &sd, 0) != DP_OK ||
        !(sd.guidInstance == player.offer.instance))
        std::abort();
    const HRESULT joined = player.dp->Open(&sd, DPOPEN_JOIN);
    opened = true;
    if (joined == DP_OK) {
        DPID id;
        DPNAME name{sizeof(DPNAME), 0, "player", nullptr};
        player.dp->CreatePlayer(&id, &name, &player.signal, nullptr, 0, 0);
    }
    host.join();
    player.dp->Close();
    return 0;
}
