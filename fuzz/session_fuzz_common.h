// Shared by the session service's fuzz targets: a network of the process's
// own, the game's application, and links driven by hand on loopback.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "multiplayer/net_codes.h"
#include "platform/guid.h"
#include "platform/session/address.h"
#include "platform/session/dplay.h"
#include "tests/e2e/player_processes.h"

namespace kordalt::fuzz {

// How long one side waits for the other before the run counts as hung: far
// above the service's own time-outs, so that a loaded machine stops no run.
inline constexpr std::chrono::seconds kHangLimit{30};

// What the input makes the service do stays on this process's loopback.
inline void EnterOwnNetworkOrExit() {
    if (test::EnterOwnNetwork()) return;
    std::fprintf(stderr, "no network namespace of its own\n");
    std::exit(1);
}

inline dplay::GUID GameApplication() {
    dplay::GUID g{};
    TryStrToGUID(kGameSessionGuid, g, GuidForm::kBraced);
    return g;
}

// A local player's signal nobody waits for.
class NoSignal final : public dplay::IDPSignal {
public:
    void Set() override {}
};

// A TCP/IP connection address naming `host` (empty: broadcast) and `port`.
inline std::vector<uint8_t> TcpConnection(const std::string& host, uint16_t port) {
    std::vector<dplay::DPCOMPOUNDADDRESSELEMENT> e = {
        {dplay::DPAID_ServiceProvider, sizeof(dplay::GUID), &dplay::DPSPGUID_TCPIP},
        {dplay::DPAID_INetPort, 2, &port}};
    if (!host.empty()) e.push_back({dplay::DPAID_INet, static_cast<uint32_t>(host.size() + 1), host.c_str()});
    uint32_t size = 0;
    dplay::BuildAddress(e.data(), static_cast<uint32_t>(e.size()), nullptr, &size);
    std::vector<uint8_t> block(size);
    dplay::BuildAddress(e.data(), static_cast<uint32_t>(e.size()), block.data(), &size);
    return block;
}

inline sockaddr_in Endpoint(const char* ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// The calls below go on through the signals of libFuzzer's timer.

// Sends all `n` bytes; false once the far side has closed the link, or has
// taken nothing for `stall`.
inline bool SendAll(int fd, const uint8_t* p, size_t n, std::chrono::milliseconds stall = kHangLimit) {
    auto until = std::chrono::steady_clock::now() + stall;
    for (size_t at = 0; at < n;) {
        ssize_t sent = ::send(fd, p + at, n - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            at += static_cast<size_t>(sent);
            until = std::chrono::steady_clock::now() + stall;
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd out{fd, POLLOUT, 0};
        ::poll(&out, 1, static_cast<int>(left.count()));
    }
    return true;
}

// Reads the next bytes on `fd` into `chunk` before `until`: their count, 0
// when the link has ended, -1 on time-out.
inline ssize_t ReadBefore(int fd, uint8_t* chunk, size_t size, std::chrono::steady_clock::time_point until) {
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return -1;
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return -1;
        ssize_t n = ::recv(fd, chunk, size, 0);
        if (n < 0 && errno == EINTR) continue;
        return std::max<ssize_t>(n, 0);
    }
}

// Reads what comes on `fd` until the far side closes it; false when that
// takes longer than `limit`.
inline bool ReadUntilClosed(int fd, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = ReadBefore(fd, chunk, sizeof chunk, until);
        if (n <= 0) return n == 0;
    }
}

}  // namespace kordalt::fuzz
