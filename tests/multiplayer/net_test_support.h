// A generated network game for the message-set tests, and the game's tables as bytes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game_loop.h"
#include "game/new_game.h"
#include "game/owner_grid.h"
#include "game/random.h"
#include "game/self_test.h"
#include "game/squares.h"
#include "game/turn_report.h"
#include "game/validate.h"
#include "multiplayer/net_game.h"
#include "multiplayer/net_messages.h"
#include "multiplayer/net_senders.h"
#include "support/game_tables.h"
#include "support/net_game_reset.h"

namespace kordalt {

using test::RecordBytes;

// Everything an update may replace, as bytes.
inline std::string Tables() {
    return test::GameTables({int{Game.GameOnInternet}, int{Game.AliveGosCount}, int{Game.GosCount},
                             int{Game.MapSize}, int{Game.Year}, int{Game.CurrentGos}});
}

// Keys made from a fixed seed: `n` picks one, the same in every run.
inline const TResultKey& TestKey(uint8_t n = 0) {
    static const auto keys = [] {
        std::vector<std::unique_ptr<TResultKey>> made;
        for (uint8_t k = 0; k < 4; ++k) {
            std::array<uint8_t, 32> seed{};
            seed.fill(static_cast<uint8_t>(0x51 + k));
            made.push_back(std::make_unique<TResultKey>(seed));
        }
        return made;
    }();
    return *keys.at(n);
}

// A full snapshot signed as a server signs it.
inline TNetMessage Signed(TNetMessage full, const TResultKey& key = TestKey()) {
    SignFullInf(full, key);
    return full;
}

// A server's full snapshot and year result as its year loop sends them: its
// key first, then the result signed with it, naming the server.
inline TNetMessage SignedResultOf(const TCustomPeerPlay& server, const TResultKey& key) {
    return Signed(MakeFullInf(server.LocalPlayer()->ID, static_cast<uint8_t>(PlayMode.TurnMinutes)), key);
}
inline void SendSignedFull(TCustomPeerPlay& server, INetSendUi& ui, const TResultKey& key = TestKey()) {
    SendServerKey(server, key.Public());
    SendFull(server, ui, SignedResultOf(server, key));
}
inline void SendSignedYearResult(TCustomPeerPlay& server, INetSendUi& ui, const TResultKey& key = TestKey()) {
    SendServerKey(server, key.Public());
    SendYearResult(server, ui, SignedResultOf(server, key));
}

template <class T>
void Poke(TNetMessage& m, size_t offset, T value) {
    std::memcpy(m.data() + offset, &value, sizeof value);
}

// A generated network game of four states, as the server holds it.
class NetGame : public ::testing::Test {
protected:
    NetGame() {
        ResetNetworkGame();
        PlayMode.GameMode = kServer;
        Game.GosCount = 4;
        Game.MapSize = 50;
        GenerateNewGame();
        for (int i = 1; i <= 4; ++i) Game.mGos[i].Player = 100u + static_cast<uint32_t>(i);
        Game.Year = 5;
        Game.CurrentGos = 2;
        Game.YearStats[3][4].Harvest = 4444;
        Game.BattleChronicle = "battles";
        AddMessage(kEventMessage, 2, clRed, "to two");
        AddMessage(kBattleMessage, 3, clNavy, std::string(255, 'x'));
        AddMessage(kEventMessage, 2, clBlack, "to two again");
        Map->SnapshotOwners();
        EXPECT_EQ(ValidateGameState(Game).Why(), "");
    }
    ~NetGame() override { ResetNetworkGame(); }
    // Another running game, to see that a refused update leaves it alone.
    void RunningGameIsAnother() {
        Game.Year = 9;
        Game.mGos[2].Money = 77;
        Game.BattleChronicle = "running";
        Messages.Clear();
        AddMessage(kEventMessage, 1, clBlack, "running");
    }

    ScopedSeed seed{21};
};

}  // namespace kordalt
