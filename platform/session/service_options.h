// Settings of the network service: local address, port, timers, limits.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kordalt::dplay {

constexpr uint16_t kDefaultPort = 23611;

struct ServiceOptions {
    std::string bindAddress;       // local IPv4 address of every socket; empty: any
    uint16_t port = kDefaultPort;  // hosting and enumeration, unless the address names a port
    std::chrono::milliseconds keepAliveTimeout{15000};  // a link silent this long is dead
    std::chrono::milliseconds enumTimeout{1000};        // EnumSessions with a time-out of 0
    std::chrono::milliseconds connectTimeout{3000};     // joining a host
    uint32_t maxFrameSize = 4u << 20;                   // larger frames close the link
    // Bytes waiting to be sent on one link, past what its socket holds (four of
    // the largest frames). While a link's queue, or the own player's, is over
    // it, the host reads no node's link: nothing more comes to relay until the
    // slow one has read; a client reads not its host while its own player has
    // more than it waiting. A link over it for half the keep-alive time, or
    // over twice it, is dropped as a silent one is.
    size_t maxQueuedBytes = 16u << 20;
    // Links that have not joined: they send only frames this small, join within
    // connectTimeout, and there are at most so many of them from one address and in all.
    uint32_t maxUnjoinedFrame = 1024;
    size_t maxUnjoinedPerAddress = 8;
    size_t maxUnjoinedLinks = 64;
    std::vector<std::string> broadcastAddresses;  // empty: every interface's broadcast address
    // The clock that tells how long the I/O thread stood still (tests move it
    // on); empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> stillClock;

    // Defaults, overridden by KORDALT_DPLAY_BIND, KORDALT_DPLAY_PORT and
    // KORDALT_DPLAY_KEEPALIVE_MS when they are set.
    static ServiceOptions FromEnvironment();
};

}  // namespace kordalt::dplay
