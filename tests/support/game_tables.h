// The game's tables as bytes, to check that a load or an update replaced them,
// or that a refused one left them as they were.
#pragma once

#include <initializer_list>
#include <string>

#include "game/game_state.h"
#include "game/new_game.h"
#include "game/owner_grid.h"
#include "game/turn_report.h"

namespace kordalt::test {

// The bytes of a record as it lies in memory.
template <class T>
std::string RecordBytes(const T& v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// The states, Kordalts, year statistics and GUID, then `counters` (the game's
// fields the caller's change covers), the research cost steps, the battle
// chronicle, the turn report and the map's owners.
inline std::string GameTables(std::initializer_list<int> counters) {
    std::string s = RecordBytes(Game.mGos) + RecordBytes(Game.mKordalt) + RecordBytes(Game.YearStats) +
                    RecordBytes(Game.GameGuid);
    for (int v : counters) s += std::to_string(v) + ",";
    s += RecordBytes(Game.ResearchCostStep) + Game.BattleChronicle + "|";
    for (int i = 0; i < Messages.Count(); ++i) s += RecordBytes(*Messages[i]);
    if (Map) {
        TOwnerGrid grid{};
        MapToGrid(*Map, Game.MapSize, grid);
        s += RecordBytes(grid);
    }
    return s;
}

}  // namespace kordalt::test
