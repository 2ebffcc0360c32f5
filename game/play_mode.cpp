/*
 * Keeps the one play mode the whole program reads, and the whole-world visibility rule.
 */
#include "game/play_mode.h"

#include "game/game_state.h"

namespace kordalt {

TPlayMode PlayMode;

bool WholeWorldVisible() { return Game.DifficultyLevel == 0 && !PlayMode.IsInternetGame; }

}  // namespace kordalt
