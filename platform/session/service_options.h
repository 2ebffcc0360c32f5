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
    // the largest frames). A link over it for half the keep-alive time, or over
    // twice it, is dropped as a silent one is; the others are read on. The own
    // player's messages waiting count against it too: at the host each node's
    // link waits, unread, while what it sent the own player is over its share
    // (the bound divided among the nodes); a client reads not its host while
    // its own player has more than the bound waiting.
    size_t maxQueuedBytes = 16u << 20;
    // What the host reads of one link, in frames and in bytes: a burst of so
    // many, then so many a second (an honest game's largest bursts are its full
    // states to every player and the map at the start). Past it, that link's
    // reading waits for the budget to refill; the wait is not its silence.
    // A client reads its host unbudgeted: the host relays everyone's.
    struct ReadBudget {
        double burstFrames = 1024, framesPerSecond = 256;
        double burstBytes = 16u << 20, bytesPerSecond = 4u << 20;
    } readBudget;
    // Links that have not joined: they send only frames this small, join within
    // connectTimeout, and there are at most so many of them from one address and in all.
    uint32_t maxUnjoinedFrame = 1024;
    size_t maxUnjoinedPerAddress = 8;
    size_t maxUnjoinedLinks = 64;
    std::vector<std::string> broadcastAddresses;  // empty: every interface's broadcast address
    // The clock that tells how long the I/O thread stood still (tests move it
    // on); empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> stillClock;
    // The clock that refills the read budgets (tests hold it and move it on);
    // empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> budgetClock;

    // Defaults, overridden by KORDALT_DPLAY_BIND, KORDALT_DPLAY_PORT and
    // KORDALT_DPLAY_KEEPALIVE_MS when they are set.
    static ServiceOptions FromEnvironment();
};

}  // namespace kordalt::dplay
