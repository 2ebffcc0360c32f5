// The process's network game as a test starts from: whatever a test before left.
#pragma once

#include "multiplayer/net_game.h"
#include "support/game_reset.h"

namespace kordalt {

// A fresh local game and no network game.
inline void ResetNetworkGame() {
    ResetGame();
    Net = TNetGame{};
}

// Declared as a fixture's first member: the game is fresh before the other
// members are made and again after they are gone.
struct FreshNetworkGame {
    FreshNetworkGame() { ResetNetworkGame(); }
    ~FreshNetworkGame() { ResetNetworkGame(); }
};

}  // namespace kordalt
