/*
 * Defines the single game state and map pointer, and binds the const reader views to them.
 */
#include "game/game_state.h"

namespace kordalt {

GameState state_store::game;
TSquares* state_store::map = nullptr;
constinit const GameState& state_reader::Game = state_store::game;
constinit const TSquares* const& state_reader::Map = const_cast<const TSquares* const&>(state_store::map);

}  // namespace kordalt
