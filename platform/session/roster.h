// The session's nodes and players as a host sends them to a node that joins
// or rejoins.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/session/dplay.h"
#include "platform/session/wire.h"

namespace kordalt::dplay {

struct NodeRec {
    uint32_t id = 0;
    std::string address;  // IPv4 text as the host sees it
    uint16_t listenPort = 0;
};

struct PlayerRec {
    DPID id = 0;
    uint32_t node = 0;
    std::string name;
};

using NodeMap = std::map<uint32_t, NodeRec>;
using PlayerMap = std::map<DPID, PlayerRec>;

// Bounds of a session's roster, which a host keeps and a client holds its
// host to: players and nodes (one player each) up to the session's maximum and
// never past kMaxSessionMembers, names and addresses of bounded length.
constexpr uint32_t kMaxSessionMembers = 1024;
constexpr size_t kMaxPlayerName = 1024;
constexpr size_t kMaxAddressText = 64;  // IPv4 text needs 15

// How many players, and nodes, a session of `maxPlayers` (0: no maximum) holds.
constexpr uint32_t MemberLimit(uint32_t maxPlayers) {
    return maxPlayers && maxPlayers < kMaxSessionMembers ? maxPlayers : kMaxSessionMembers;
}

// A node without an address is the host itself: `hostAddress` stands for it.
void WriteRoster(WireWriter& w, const NodeMap& nodes, const PlayerMap& players,
                 const std::string& hostAddress);
// Fills both maps; false on a damaged roster or one past the bounds above for
// a session of at most `limit` members.
bool ReadRoster(WireReader& r, NodeMap& nodes, PlayerMap& players, uint32_t limit);

}  // namespace kordalt::dplay
