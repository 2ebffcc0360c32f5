// Finding sessions: a TCP query to a named host, or a UDP broadcast.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/session/address.h"
#include "platform/session/service_options.h"
#include "platform/session/wire.h"

namespace kordalt::dplay {

// One session as a host describes it.
struct SessionOffer {
    GUID instance{};
    GUID application{};
    std::string name;
    uint32_t flags = 0;
    uint32_t maxPlayers = 0;
    uint32_t currentPlayers = 0;
    std::string host;  // found: the address the reply came from
    uint16_t port = 0;
};

// Bounds of one lookup, far above what real hosts send: a session name has at
// most 1024 characters, a reply holds one session (1094 bytes at most with the
// host's address text), and a lookup reads a full list of the largest replies.
constexpr size_t kMaxSessionName = 1024;
constexpr uint32_t kMaxOfferFrame = 2048;  // the body of one reply
constexpr size_t kMaxListedSessions = 256;
constexpr size_t kMaxLookupBytes = 512 * 1024;
constexpr std::chrono::seconds kLongestLookup{30};

std::vector<uint8_t> EnumRequestFrame(const GUID& application);
std::vector<uint8_t> EnumReplyFrame(const SessionOffer& offer);
// Reads the body of an enumeration reply after its type byte. The host the
// body names is skipped: an offer's host is where its reply came from.
bool ReadEnumReply(WireReader& r, SessionOffer& offer);

// What one lookup keeps: the offers of its application, each instance once,
// an offer's host the address its reply came from; it stops taking replies
// once it holds kMaxListedSessions or has read kMaxLookupBytes.
class FoundSessions {
public:
    explicit FoundSessions(const GUID& application) : application_(application) {}
    // One datagram from `sender`, a whole reply frame; a damaged one is dropped.
    void TakeDatagram(const uint8_t* p, size_t n, const std::string& sender);
    // The next bytes of a TCP reply from `sender`; false when they are damaged.
    bool TakeStream(const uint8_t* p, size_t n, const std::string& sender);
    bool Enough() const { return offers_.size() >= kMaxListedSessions || bytes_ >= kMaxLookupBytes; }
    // A named host answered: it sent a whole reply or ended the link in order.
    void HostAnswered() { answered_ = true; }
    bool Answered() const { return answered_; }
    std::vector<SessionOffer>& Offers() { return offers_; }

private:
    bool TakeReply(const uint8_t* body, size_t n, const std::string& sender);
    GUID application_;
    std::vector<SessionOffer> offers_;
    std::vector<uint8_t> stream_;  // a TCP reply's bytes not yet taken as frames
    size_t bytes_ = 0;
    bool answered_ = false;
};

// The broadcast address of every IPv4 interface that has one (the loopback
// network's included).
std::vector<std::string> InterfaceBroadcastAddresses();

// Where a broadcast enumeration goes: the options' list when given; else with a
// loopback bind address only 127.255.255.255, with another bind address the
// broadcast address of its interface, without one every interface's.
std::vector<std::string> BroadcastTargets(const ServiceOptions& options);

// Sessions of `application` that answer within `timeout` (at most kLongestLookup):
// a query to the host `where` names, or a broadcast to the port it names (0: the
// options' port). `answered`, when given, tells whether a named host answered
// (always true for a broadcast).
std::vector<SessionOffer> FindSessions(const ServiceOptions& options, const ConnectionAddress& where,
                                       const GUID& application, std::chrono::milliseconds timeout,
                                       bool* answered = nullptr);

}  // namespace kordalt::dplay
