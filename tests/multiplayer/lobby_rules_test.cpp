// The lobby's rules over sequences of a session's events, as one peer sees
// them. The peer is 3 unless a case opens the session as another; 1 hosts
// the session, and the session's next host by its rule is given with each
// leaver, as is the game's next server among the states the peer holds.
#include "multiplayer/lobby_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kordalt {
namespace {

using TStage = TLobbyRules::TStage;
using TEvent = std::function<void(TLobbyRules&)>;

// Every session is hosted by 1; only the peer's own id varies between cases.
TEvent Open(uint32_t self) {
    return [self](TLobbyRules& r) { r.Open(self, 1); };
}
// A successor of 0 stands for none: with Left(1, 3, 0) a game left without a server ends, and the
// peer serves the lobby.
TEvent Left(uint32_t id, uint32_t lobbySuccessor, uint32_t gameSuccessor) {
    return [=](TLobbyRules& r) { r.PlayerLeft(id, lobbySuccessor, gameSuccessor); };
}
// Taken in the lobby, the server's role makes this peer both servers; Open(3) then this gives 3, 3
// and serving.
TEvent ServerRight() {
    return [](TLobbyRules& r) { r.TakeServerRight(); };
}
// While playing, ServesLobby is false even for the lobby's server, and news changes nothing.
TEvent Start() {
    return [](TLobbyRules& r) { r.StartGame(); };
}
// With othersPlayOn false everyone returns to the lobby under its server whatever gameServer is;
// with true the peer waits as a client of gameServer, and a gameServer of 0 ends the game at once.
TEvent End(bool othersPlayOn, uint32_t gameServer) {
    return [=](TLobbyRules& r) { r.EndGame(othersPlayOn, gameServer); };
}
// A peer that left its own game follows the heir; a newcomer that was never told the seating keeps
// game server 0.
TEvent HandedOver(uint32_t heir) {
    return [heir](TLobbyRules& r) { r.GameServerLeftTheGame(heir); };
}
// Ends a wait that knows no heir: the peer takes both roles and serves.
TEvent Alone() {
    return [](TLobbyRules& r) { r.Alone(); };
}
// Starts a wait only from the lobby, on the lobby's server's game; while playing it changes
// nothing.
TEvent News() {
    return [](TLobbyRules& r) { r.GameNews(); };
}
// The seating is kept only during a wait: it lets a newcomer follow the heir when the host dies,
// and it is dropped when the wait ends or when it comes in the lobby.
TEvent Seated(std::vector<uint32_t> players) {
    return [players](TLobbyRules& r) { r.GameSeating(players); };
}
// Only the lobby's server's call counts: it passes both roles to `to` and stops serving; from any
// other peer nothing changes.
TEvent GaveServerRight(uint32_t to) {
    return [to](TLobbyRules& r) { r.GaveServerRight(to); };
}
// Moves only the game's server; the lobby keeps its own.
TEvent ServedBy(uint32_t server) {
    return [server](TLobbyRules& r) { r.GameServedBy(server); };
}
// After Open(3) and Left(1, 3, 0), the word of 2 makes 2 the lobby's server and leaves 3 not
// serving until ToldGameServer or 2's leaving decides.
TEvent SucceedOnWordOf(uint32_t teller) {
    return [teller](TLobbyRules& r) { r.SucceedOnWordOf(teller); };
}
// A nonzero server puts the successor waiting outside that game as lobby server; 0 lets it serve
// at once.
TEvent Told(uint32_t server) {
    return [server](TLobbyRules& r) { r.ToldGameServer(server); };
}
// A message from the game's server ends a wait; from any other player it does so only while the
// peer knows no heir.
TEvent LobbyMessage(uint32_t from) {
    return [from](TLobbyRules& r) { r.LobbyMessage(from); };
}

// The four values checked after a case's events: lobby server, game server, stage, and whether
// this peer serves the lobby.
struct Case {
    const char* what;
    std::vector<TEvent> events;
    uint32_t lobbyServer, gameServer;
    TStage stage;
    bool serves;
};

TEST(LobbyRules, WhoServesTheLobbyAndTheGameAndWhatThisPeerIs) {
    // Worked trace of one case: Open(3), Start(), Left(1, 3, 2), End(false, 2). The host's death
    // makes 3 the lobby's server while the loop keeps 1 as the game's; the game over for all then
    // returns everyone to the lobby under 3, which serves both roles.
    const Case cases[] = {
        {"a newcomer: the host serves the lobby and would serve a game",
         {Open(3)},
         1,
         1,
         TStage::Lobby,
         false},
        {"the session's creator serves", {Open(1)}, 1, 1, TStage::Lobby, true},
        {"the lobby's server leaves: its successor serves",
         {Open(3), Left(1, 3, 0)},
         3,
         3,
         TStage::Lobby,
         true},
        {"another's successor", {Open(3), Left(1, 4, 0)}, 4, 4, TStage::Lobby, false},
        {"a leaver who served nothing", {Open(3), Left(2, 4, 0)}, 1, 1, TStage::Lobby, false},
        {"the server's role given on leaving the lobby", {Open(3), ServerRight()}, 3, 3, TStage::Lobby, true},
        {"playing, nobody serves the lobby", {Open(1), Start()}, 1, 1, TStage::Playing, false},
        {"the lobby's server gives its role away as it leaves",
         {Open(1), GaveServerRight(4)},
         4,
         4,
         TStage::Lobby,
         false},
        {"only the lobby's server gives its role", {Open(3), GaveServerRight(4)}, 1, 1, TStage::Lobby, false},
        {"the year loop passes the game on", {Open(1), Start(), ServedBy(3)}, 1, 3, TStage::Playing, false},
        {"the host dies during the game: its successor is the lobby's server, the loop has the game's",
         {Open(3), Start(), Left(1, 3, 2)},
         3,
         1,
         TStage::Playing,
         false},
        {"a game over for all: the lobby's server serves after it, whoever served the game",
         {Open(1), Start(), End(false, 2)},
         1,
         1,
         TStage::Lobby,
         true},
        {"... and the host's successor after a host that died in it",
         {Open(3), Start(), Left(1, 3, 2), End(false, 2)},
         3,
         3,
         TStage::Lobby,
         true},
        {"the game's server hands it over: it waits as a client of its heir",
         {Open(1), Start(), End(true, 2)},
         1,
         2,
         TStage::Waiting,
         false},
        {"a client leaves a game the others play on",
         {Open(3), Start(), End(true, 1)},
         1,
         1,
         TStage::Waiting,
         false},
        {"a game left that nobody serves is over",
         {Open(3), Start(), End(true, 0)},
         1,
         1,
         TStage::Lobby,
         false},
        {"the leaver serves the lobby once the game's server is back in it",
         {Open(1), Start(), End(true, 2), LobbyMessage(2)},
         1,
         1,
         TStage::Lobby,
         true},
        {"a lobby message of another waiting player changes nothing",
         {Open(1), Start(), End(true, 2), LobbyMessage(4)},
         1,
         2,
         TStage::Waiting,
         false},
        {"the lobby's server's map or start after the game",
         {Open(4), Start(), End(true, 2), LobbyMessage(1)},
         1,
         1,
         TStage::Lobby,
         false},
        {"news of a game it never played: it waits on the lobby's server's game",
         {Open(3), News()},
         1,
         1,
         TStage::Waiting,
         false},
        {"a leaver waiting, the host dies: it follows the game's successor and does not serve",
         {Open(3), Start(), End(true, 1), Left(1, 3, 2)},
         3,
         2,
         TStage::Waiting,
         false},
        {"... and serves once that successor is back in the lobby",
         {Open(3), Start(), End(true, 1), Left(1, 3, 2), LobbyMessage(2)},
         3,
         3,
         TStage::Lobby,
         true},
        {"a leaver waiting, the game's server hands it over",
         {Open(3), Start(), End(true, 1), HandedOver(2)},
         1,
         2,
         TStage::Waiting,
         false},
        {"waiting, a player of the game leaves",
         {Open(3), News(), Left(4, 3, 1)},
         1,
         1,
         TStage::Waiting,
         false},
        {"a leaver waiting, the game's server dies with nobody to go on: the game is over",
         {Open(3), Start(), End(true, 1), Left(1, 3, 0)},
         3,
         3,
         TStage::Lobby,
         true},
        {"a newcomer waiting, the host dies: it knows no heir, waits and does not serve",
         {Open(3), News(), Left(1, 3, 2)},
         3,
         0,
         TStage::Waiting,
         false},
        {"... until any player is back in the lobby",
         {Open(3), News(), Left(1, 3, 2), LobbyMessage(4)},
         3,
         3,
         TStage::Lobby,
         true},
        {"... or until it is alone in the session",
         {Open(3), News(), Left(1, 3, 2), Left(2, 3, 0), Alone()},
         3,
         3,
         TStage::Lobby,
         true},
        {"a newcomer waiting, the game's server hands it over",
         {Open(3), News(), HandedOver(2)},
         1,
         0,
         TStage::Waiting,
         false},
        {"a newcomer waiting and told the seating, the host dies: it follows the heir",
         {Open(3), News(), Seated({1, 2}), Left(1, 3, 2)},
         3,
         2,
         TStage::Waiting,
         false},
        {"... and follows the heir of a hand-over",
         {Open(3), News(), Seated({1, 2}), HandedOver(2)},
         1,
         2,
         TStage::Waiting,
         false},
        {"... and, with nobody to go on, serves the lobby",
         {Open(3), News(), Seated({1}), Left(1, 3, 0)},
         3,
         3,
         TStage::Lobby,
         true},
        {"a seating told in the lobby is not kept",
         {Open(3), Seated({1, 2}), News(), Left(1, 3, 2)},
         3,
         0,
         TStage::Waiting,
         false},
        {"the seating of an earlier wait is forgotten",
         {Open(3), News(), Seated({1, 2}), LobbyMessage(1), News(), Left(1, 3, 2)},
         3,
         0,
         TStage::Waiting,
         false},
        {"the lobby's successor awaits the eldest's word and takes the lobby's from him alone",
         {Open(3), Left(1, 3, 0), SucceedOnWordOf(2)},
         2,
         3,
         TStage::Lobby,
         false},
        {"... told that a game runs, it waits outside it",
         {Open(3), Left(1, 3, 0), SucceedOnWordOf(2), Told(4)},
         3,
         4,
         TStage::Waiting,
         false},
        {"... told that none runs, it serves",
         {Open(3), Left(1, 3, 0), SucceedOnWordOf(2), Told(0)},
         3,
         3,
         TStage::Lobby,
         true},
        {"... and serves when the eldest leaves before his word",
         {Open(3), Left(1, 3, 0), SucceedOnWordOf(2), Left(2, 3, 0)},
         3,
         3,
         TStage::Lobby,
         true},
        {"news while playing change nothing", {Open(3), Start(), News()}, 1, 1, TStage::Playing, false},
        {"a new game after waiting is served by the lobby's server",
         {Open(3), Start(), End(true, 2), LobbyMessage(1), Start()},
         1,
         1,
         TStage::Playing,
         false},
    };
    for (const Case& c : cases) {
        // Labels any failed check with the case's description.
        SCOPED_TRACE(c.what);
        // A fresh rules object per case, so no state leaks from one sequence into the next.
        TLobbyRules rules;
        // Events run in the listed order; the expected values hold only for that order.
        for (const TEvent& e : c.events) e(rules);
        EXPECT_EQ(rules.LobbyServer(), c.lobbyServer);
        EXPECT_EQ(rules.GameServer(), c.gameServer);
        EXPECT_EQ(rules.Stage(), c.stage);
        EXPECT_EQ(rules.ServesLobby(), c.serves);
    }
}

}  // namespace
}  // namespace kordalt
