/*
 * Builds a new game. It first clears the previous state except the set-up choices and makes a new
 * GUID. It then generates or takes a map and fills each state's starting values and the Kordalt
 * pool for year 1. InitWorld must follow the map because InitState reads region sizes from Map.
 * HandOutStates then lets the humans pick states at drawn positions, gives the rest to the
 * computer and starts the year loop.
 */
#include "game/new_game.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "game/economy.h"
#include "game/fronts.h"
#include "game/game_loop.h"
#include "game/game_state.h"
#include "game/game_windows.h"
#include "game/kordalt_pool.h"
#include "game/language_file.h"
#include "game/random.h"
#include "game/rules_data.h"
#include "game/self_test.h"
#include "game/turn_report.h"
#include "platform/arith.h"
#include "platform/fatal.h"

namespace kordalt {

namespace {

constexpr int kCharacterCount = 3;

// A bad size ends the program through FatalExit instead of throwing.
void CheckMapSize() {
    if (Game.MapSize < 50 || Game.MapSize > 100)
        FatalExit(kBadMapSizeExitCode, "map side " + std::to_string(Game.MapSize) + " outside 50..100");
}

// Clamps a window's count into a byte so that a bad value fails the checks.
uint8_t CountByte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

void InitResearch(TGosRec& g) {
    // Set again for each state, with the same inputs each time.
    Game.ResearchCostStep = NewResearchCostStep(Game.MapSize, Game.GosCount);
    for (int k = 0; k < ResearchBranchCount; ++k)
        g.Research[k] = NewResearchBranch(k, Game.MapSize, Game.GosCount);
}

void InitRelationsAndFronts(TGosRec& g) {
    for (int j = 1; j <= Game.GosCount; ++j) {
        g.Relations[j] = {100, 0};
        TFrontRec& front = g.Fronts[j];
        front.Neighbour = 0;
        front.Kordalt = 0;
        front.Fortified = 0;
        for (int k = 1; k <= Rules.TroopTypeCount; ++k) front.Soldiers[k] = 0;
    }
}

void InitState(int i) {
    TGosRec& g = Game.mGos[i];
    g.Territory = Map->RegionSize(static_cast<uint8_t>(i));
    g.Player = 0;
    g.Name.Assign(LangText(kStateNames[i - 1]));
    g.PlayerName.Assign("");
    g.StartPlayerName.Assign("");
    g.TimeSpent = 0;
    g.Passed = 0;
    g.Alive = 0;
    g.KordaltCount = 0;
    // The first state draws a character from 1..3, and each later one takes the next in the cycle.
    // Example: 2, 3, 1, 2, ….
    g.Character = i == 1 ? Random(kCharacterCount) + 1 : Game.mGos[i - 1].Character % kCharacterCount + 1;
    g.Destroyed = g.DestroyedAsPlayer = g.HumanVictimCount = 0;
    for (int v = 1; v <= MaxGos; ++v) g.HumanVictims[v] = 0;
    g.TimesAttacked = 0;
    g.Money = 0;
    g.SavingForKordalt = 0;
    g.FieldsSown = 0;
    g.CapturedThisTurn = 0;
    // Example: a 50×50 map with 4 states gives 2500 / 4 / 1.1 = 568.18, rounded to 568 peasants
    // and 1136 grain.
    const int64_t people =
        Round(static_cast<long double>(Game.MapSize) * Game.MapSize / Game.GosCount / 1.1L);
    g.Grain = SaturateI32(2 * people);
    g.Peasants = SaturateI32(people);
    g.Reserve = 0;
    g.FreeScientists = 0;
    // With every front emptied, Soldiers equals Reserve plus the fronts.
    g.Soldiers = g.Reserve;
    g.Scientists = g.FreeScientists;
    InitRelationsAndFronts(g);
    InitResearch(g);
}

// The states and Kordalts of a new game on `Map`, in its first year.
void InitWorld() {
    for (int i = 1; i <= Game.GosCount; ++i) InitState(i);
    for (int i = 1; i <= KordaltSlotCount; ++i) {
        // Clearing Front first keeps InitKordalt from writing into the fronts of the fresh states.
        Game.mKordalt[i].Front = 0;
        InitKordalt(i);
    }
    Game.BattleChronicle.clear();
    Messages.Clear();
    Game.Year = 1;
}

// The game before this one leaves nothing behind but what the set-up chose
// for this one: the counts, the level and the Kordalts' base names.
void ForgetLastGame() {
    GameState fresh;
    fresh.GosCount = Game.GosCount;
    fresh.MapSize = Game.MapSize;
    fresh.DifficultyLevel = Game.DifficultyLevel;
    // The base names are moved into the fresh state, then the whole state is moved back into Game.
    fresh.KordaltBaseNames = std::move(Game.KordaltBaseNames);
    Game = std::move(fresh);
}

}  // namespace

void ReplaceMap(std::unique_ptr<TSquares> map) {
    // Deletes the current map before taking the new one. Passing nullptr leaves Map null.
    delete Map;
    Map = map.release();
}

void GenerateNewGame() {
    const bool local = PlayMode.GameMode == kLocalGame;
    if (local) {
        GameWindows().BeginMapGeneration(LangText(kGeneratingMap));
        Game.GosCount = CountByte(GameWindows().StatesSliderValue());
        Game.MapSize = CountByte(GameWindows().MapSizeSliderValue());
    }
    // The count is checked before anything is reset, so a bad count throws and leaves the previous
    // game untouched.
    if (Game.GosCount < 2 || Game.GosCount > MaxGos)
        throw std::out_of_range("GenerateNewGame: " + std::to_string(Game.GosCount) +
                                " states, outside 2..20");
    ForgetLastGame();
    NewGUID(Game.GameGuid);
    Game.GameOnInternet = PlayMode.IsInternetGame ? 1 : 0;
    // The old map is freed before the size check, so a bad size exits with no map kept.
    ReplaceMap(nullptr);
    CheckMapSize();
    auto map = std::make_unique<TSquares>(Game.MapSize, Game.MapSize, false, Game.GosCount);
    map->Generate();
    ReplaceMap(std::move(map));
    CheckMapSize();
    InitWorld();
    if (local) GameWindows().EndMapGeneration();
}

void NewGameOnMap() {
    if (!Map || Game.GosCount < 2 || Game.GosCount > MaxGos)
        throw std::logic_error("NewGameOnMap: no map of 2..20 states");
    ForgetLastGame();
    NewGUID(Game.GameGuid);
    Game.GameOnInternet = PlayMode.IsInternetGame ? 1 : 0;
    CheckMapSize();
    InitWorld();
}

std::vector<bool> HumanChoicePositions(int humanCount) {
    // Zero humans leave every entry false.
    std::vector<bool> flagged(Game.GosCount, false);
    if (humanCount == 1) flagged[0] = true;
    if (humanCount < 2) return flagged;
    for (int h = 1; h <= humanCount; ++h) {
        int p;
        // The nested draw makes the upper bound itself random, so low positions come up more
        // often. The retry loop needs humanCount ≤ GosCount, which HandOutStates ensures by
        // clamping.
        do p = Random(Random(Game.GosCount) + 1) + 1;
        while (flagged[p - 1]);
        flagged[p - 1] = true;
    }
    return flagged;
}

void HandOutStates() {
    TGameWindows& windows = GameWindows();
    Game.SaveCounter = 0;
    windows.HideMapPreview();
    windows.PrepareStateChoice();
    Game.HumanCount = CountByte(std::min(windows.HumanCountValue(), static_cast<int>(Game.GosCount)));
    const std::vector<bool> humanChooses = HumanChoicePositions(Game.HumanCount);
    int human = 0;
    bool rejected = false;
    for (int p = 1; p <= Game.GosCount && !rejected; ++p) {
        if (humanChooses[p - 1]) {
            ++human;
            // While the human chooses, CurrentPlayerName holds his number as text.
            Game.CurrentPlayerName = std::to_string(human);
            windows.AlignScreens(TScreen::Setup, false);
            if (Game.HumanCount > 1) {
                windows.ShowPlayerHandover();
                windows.AlignScreens(TScreen::PlayerHandover, false);
            }
            if (windows.ShowStateChoice(human) == kChoiceRejected) {
                windows.HideChoiceButton();
                windows.AlignScreens(TScreen::StateChoice, false);
                rejected = true;
            }
        } else {
            windows.AlignScreens(TScreen::StateChoice, false);
            int t;
            // A computer position takes a random state that is not yet Alive and marks it.
            do t = Random(Game.GosCount) + 1;
            while (Game.mGos[t].Alive);
            Game.mGos[t].Alive = 1;
        }
    }
    windows.ShowSetup();
    // After a rejection, the set-up is shown and the loop is not started.
    if (rejected) return;
    windows.HideChoiceButton();
    CheckFronts();
    Game.ResumeHuman = 1;
    GameLoop();
}

}  // namespace kordalt
