#include "game/game_state.h"

namespace kordalt {

GameState state_store::game;
TSquares* state_store::map = nullptr;

}  // namespace kordalt
