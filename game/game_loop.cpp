/*
 * Runs the local game's years. In each year, every human plays his living states through the main
 * screen. The year is then computed: computer turns, statistics, battles and each state's economy.
 * The year counter then advances, and the loop stops when a human quits or GameOver reports an
 * end. Small helpers clear the per-turn CapturedThisTurn values and the year's report. GameOver
 * and GameEnded both rest on SoleOwner, AnyHumanAlive and the YearCount limit.
 */
#include "game/game_loop.h"

#include <chrono>
#include <string>

#include "game/battle.h"
#include "game/capture.h"
#include "game/computer_player.h"
#include "game/economy.h"
#include "game/fronts.h"
#include "game/game_state.h"
#include "game/game_windows.h"
#include "game/language_file.h"
#include "game/rules_data.h"
#include "game/self_test.h"
#include "game/squares.h"
#include "game/turn_report.h"
#include "game/ui_hooks.h"
#include "platform/arith.h"
#include "platform/format.h"

namespace kordalt {

namespace {

constexpr TColor kVictoryChatColor = 0x8000;

// False when no language file is loaded or the preference is absent.
bool SinglePlayerOption() {
    return LanguageFile && LanguageFile->ReadBool("Preferences", "SinglePlayer", false);
}

}  // namespace

// The sum is formed in 64 bits before SaturateI32, so adding two large counts cannot overflow
// int32 midway. Example: types 1..3 holding 10, 5 and 2 end as 17, 0 and 0.
void MergeTroopTypes(uint8_t gos) {
    TGosRec& g = Game.mGos[gos];
    for (int j = 1; j <= Game.GosCount; ++j) {
        TFrontRec& front = g.Fronts[j];
        for (int k = 2; k <= Rules.TroopTypeCount; ++k) {
            front.Soldiers[1] = SaturateI32(int64_t{front.Soldiers[1]} + front.Soldiers[k]);
            front.Soldiers[k] = 0;
        }
    }
}

void DeployArmy(uint8_t gos) {
    SetFrontSoldiers(gos, gos, Game.mGos[gos].Reserve);
    for (int j = 1; j <= Game.GosCount; ++j) SetFrontSoldiers(gos, static_cast<uint8_t>(j), 0);
}

// Any other result, such as Quit, leaves the army and Passed as they were.
void ApplyTurnResult(uint8_t gos, TTurnResult result) {
    if (result == TTurnResult::Next) {
        DeployArmy(gos);
        Game.mGos[gos].Passed = 0;
    } else if (result == TTurnResult::Pass) {
        Game.mGos[gos].Passed = 1;
    }
}

void ClearCaptureCounts() {
    for (int i = 1; i <= Game.GosCount; ++i) Game.mGos[i].CapturedThisTurn = 0;
}

// Computer states (Player 0) keep their value. Since states count from 1, passing 0 spares none.
void ClearEndOfTurnMarks(uint8_t except) {
    for (int i = 1; i <= Game.GosCount; ++i)
        if (i != except && Game.mGos[i].Player != 0) Game.mGos[i].CapturedThisTurn = 0;
}

void MarkEndOfTurn(uint8_t gos) { Game.mGos[gos].CapturedThisTurn = kEndOfTurnMark; }

void ClearYearReport() {
    Messages.Clear();
    Game.BattleChronicle.clear();
}

// Before the first map exists, Map is null and nothing is snapshotted.
void SnapshotMapOwners() {
    if (Map) Map->SnapshotOwners();
}

void BeginNextYear() { ++Game.Year; }

// Statistics are recorded after the computer turns but before battles and the economy. Capture
// counts are zeroed just before ProcessBattles, so the battles count from nothing. Each state then
// runs harvest, growth, research and salaries in that order.
void ComputeYearSteps() {
    ComputerTurn();
    CheckGameState(Cp("Проверка после хода компьютеров:"));
    for (int i = 1; i <= Game.GosCount; ++i) RecordYearStatistics(static_cast<uint8_t>(i));
    ClearCaptureCounts();
    ProcessBattles();
    CheckGameState(Cp("Проверка после хода Kordaltов:"));
    for (int i = 1; i <= Game.GosCount; ++i) {
        const auto gos = static_cast<uint8_t>(i);
        Harvest(gos);
        GrowPopulation(gos);
        AdvanceResearch(gos);
        PaySalaries(gos);
    }
}

namespace {

// A human's turn with state `gos`; returns the main game screen's result.
TTurnResult PlayTurn(uint8_t gos) {
    TGameWindows& windows = GameWindows();
    MergeTroopTypes(gos);
    // A lone human with the SinglePlayer preference goes straight to the set-up screen, without
    // the turn banner.
    if (Game.HumanCount == 1 && SinglePlayerOption()) {
        windows.AlignScreens(TScreen::Setup, false);
    } else {
        windows.ShowTurnBanner();
        windows.AlignScreens(TScreen::TurnBanner, false);
    }
    const auto start = std::chrono::steady_clock::now();
    // TurnShown is 1 only while the main screen runs.
    PlayMode.TurnShown = 1;
    const TTurnResult result = windows.ShowMainScreen();
    PlayMode.TurnShown = 0;
    windows.EndTurn();
    ApplyTurnResult(gos, result);
    // A duration with a period of 86400 seconds counts days, the unit TimeSpent is kept in.
    const std::chrono::duration<double, std::ratio<86400>> days = std::chrono::steady_clock::now() - start;
    Game.mGos[gos].TimeSpent += days.count();
    return result;
}

// Every human plays his living states in turn; true after Quit.
bool PlayHumanTurns() {
    // Humans form the outer loop, so one human plays all his states before the next. Humans
    // numbered below ResumeHuman are skipped, but Passed and the Current* fields are still set for
    // them.
    for (int h = 1; h <= Game.HumanCount; ++h)
        for (int i = 1; i <= Game.GosCount; ++i) {
            TGosRec& g = Game.mGos[i];
            if (g.Player != static_cast<uint32_t>(h) || g.Alive != 1) continue;
            g.Passed = 0;
            Game.CurrentPlayerName = g.PlayerName.Str();
            Game.CurrentGos = static_cast<uint8_t>(i);
            Game.CurrentHuman = static_cast<uint8_t>(h);
            if (Game.ResumeHuman > h) continue;
            // A Quit returns at once and leaves the remaining states of this round unplayed.
            if (PlayTurn(static_cast<uint8_t>(i)) == TTurnResult::Quit) return true;
        }
    return false;
}

void ComputeYear() {
    CheckGameState(Cp("Проверка после хода людей:"));
    // The banner shows the year being computed, because BeginNextYear runs only afterwards.
    GameWindows().ShowYear(LangText(kStartYear) + " " + std::to_string(Game.Year));
    ComputeYearSteps();
    BeginNextYear();
}

void EndGame() {
    TGameWindows& windows = GameWindows();
    Messages.Clear();
    windows.HideSetup();
    // The hall of fame is entered only when exactly one human plays.
    if (Game.HumanCount == 1) windows.EnterHallOfFame();
    windows.ReturnToMainMenu();
}

bool AnyHumanAlive() {
    for (int i = 1; i <= Game.GosCount; ++i)
        if (Game.mGos[i].Player > 0 && Game.mGos[i].Alive == 1) return true;
    return false;
}

// Every game shows the victory message. Only a human winner sets HumanWon and gets the victory
// screen, and the chat line is sent only outside a local game.
void AnnounceWinner(uint8_t winner) {
    const TGosRec& g = Game.mGos[winner];
    ShowMessage(FormatText(LangText(kVictory), {g.Name.Str()}));
    if (g.Player == 0) return;
    Game.HumanWon = 1;
    GameWindows().ShowVictory(winner);
    if (PlayMode.GameMode != kLocalGame)
        CaptureUi().SendAllMessage(FormatText(LangText(kVictoryChat), {g.PlayerName.Str()}),
                                   kVictoryChatColor);
}

}  // namespace

// Compares every square with square (0,0), reading MapSize² squares; a 50×50 map means 2500 reads.
// If that first square holds 0, the result is 0, the same as for a split map. Map must not be
// null.
uint8_t SoleOwner() {
    const uint8_t first = Map->GetSquare(SquareId(0, 0));
    for (int x = 0; x < Game.MapSize; ++x)
        for (int y = 0; y < Game.MapSize; ++y)
            if (Map->GetSquare(SquareId(x, y)) != first) return 0;
    return first;
}

void GameLoop() {
    Game.HumanWon = 0;
    if (!HasHumanPlayers()) ShowMessage(LangText(kNoHumans));
    GameWindows().BeginYearLoop();
    PlayMode.TurnMinutes = 0;
    for (;;) {
        const bool quit = PlayHumanTurns();
        SnapshotMapOwners();
        // ResumeHuman goes back to 1 after the first round, so only that round can skip humans.
        Game.ResumeHuman = 1;
        ClearYearReport();
        // The owner snapshot and the report clearing run before this test, so they happen on Quit
        // too. The quit year itself is not computed.
        if (quit) break;
        ComputeYear();
        if (GameOver()) break;
    }
    EndGame();
}

void EndUndecidedGame() {
    int alive = 0;
    for (int i = 1; i <= Game.GosCount; ++i) alive += Game.mGos[i].Alive != 0 ? 1 : 0;
    // With one state alive or none, nothing changes.
    if (alive > 1)
        for (int i = 1; i <= Game.GosCount; ++i) Game.mGos[i].Alive = 0;
}

bool GameEnded() { return SoleOwner() != 0 || !AnyHumanAlive() || Game.Year >= YearCount; }

bool GameOver() {
    const uint8_t owner = SoleOwner();
    bool over = owner != 0;
    // A winner is announced only when the owner is a state number within GosCount.
    if (over && owner <= Game.GosCount) AnnounceWinner(owner);
    if (!AnyHumanAlive()) {
        ShowMessage(LangText(kHumansLost));
        over = true;
    }
    // The draw message appears only when neither of the other ends applied, whereas the
    // humans-lost message can follow a winner's announcement.
    if (Game.Year >= YearCount && !over) {
        ShowMessage(LangText(kGameDrawn));
        over = true;
    }
    if (over) {
        GameWindows().AlignScreens(TScreen::TurnBanner, true);
        GameWindows().ShowCharts();
        ShowMessage(LangText(kClosingNotice));
    }
    return over;
}

}  // namespace kordalt
