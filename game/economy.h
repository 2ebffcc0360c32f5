// The yearly economy of a state (harvest, growth, research, salaries) and the
// yearly statistics. Each step writes its news into the turn report.
#pragma once

#include <cstdint>

#include "game/game_state.h"

namespace kordalt {

void Harvest(uint8_t gos);
void GrowPopulation(uint8_t gos);
void AdvanceResearch(uint8_t gos);
// Scientists first, then soldiers; an unpaid group loses people.
void PaySalaries(uint8_t gos);
// Research branch `branch` as a new game of this shape starts it.
TResearchRec NewResearchBranch(int branch, int mapSize, int gosCount);
// What each level's cost grows by in a game of this shape (ResearchCostStep).
float NewResearchCostStep(int mapSize, int gosCount);
// One level more: the branch's new level, cost and effect (its points are the caller's).
void RaiseResearchLevel(TResearchRec& r, float costStep);

// The state's YearStats entry of the current Year (Harvest is left alone).
void RecordYearStatistics(uint8_t gos);

}  // namespace kordalt
