// The process's game state as a test starts from: whatever a test before left.
#pragma once

#include "game/game_state.h"
#include "game/new_game.h"
#include "game/play_mode.h"
#include "game/turn_report.h"

namespace kordalt {

// No map, no turn report, fresh tables, a local game.
inline void ResetGame() {
    ReplaceMap(nullptr);
    Messages.Clear();
    Game = GameState{};
    PlayMode = TPlayMode{};
    PlayMode.GameMode = kLocalGame;
}

}  // namespace kordalt
