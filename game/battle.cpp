/*
 * Runs the battle phase of a turn. Every occupied Kordalt slot acts once, fastest first, and its
 * order makes it age, train, rest, fortify or attack. An attack starts a battle: OpenBattle picks
 * the defending commander and sets morale, FightRounds alternates moves, and CloseBattle records
 * the result and its costs. When the front's own Kordalt army is destroyed, a second battle
 * against the home army follows. Phase carries the battle count and, under the DeadAfterMove
 * preference, the deaths that are held back until every slot has acted.
 */
#include "game/battle.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "game/capture.h"
#include "game/fronts.h"
#include "game/game_state.h"
#include "game/kordalt_pool.h"
#include "game/language_file.h"
#include "game/rules_data.h"
#include "game/self_test.h"
#include "game/tactics.h"
#include "game/turn_report.h"
#include "game/ui_hooks.h"
#include "platform/format.h"

namespace kordalt {
namespace {

// A battle is a draw once the defender's move in round 20 leaves the attacker's army standing.
constexpr int kMaxRounds = 20;
// Condition a resting Kordalt regains per phase, capped at kFullCondition.
constexpr int kRestGain = 5;
// Condition each fortify order costs.
constexpr int kFortifyCost = 3;
constexpr int kBattles = 2;  // a battle and at most one re-fight

// Used as an index into BattleResultTexts.
enum Result { Lost, Draw, Won };

// Subtracts in int and clamps at zero, so 3 lowered by 5 gives 0 instead of wrapping to 253.
void Lower(uint8_t& value, int by) { value = static_cast<uint8_t>(std::max(0, value - by)); }

template <class T>
void Raise(T& value, int by) {
    // Adds in int64 and saturates at the type's maximum, so a uint8_t at 254 raised by 2 stays at
    // 255.
    value = static_cast<T>(std::min<int64_t>(int64_t{value} + by, std::numeric_limits<T>::max()));
}

std::string NameOf(int gos) { return Game.mGos[gos].Name.Str(); }

// Working state of one battle phase.
struct Phase {
    // When set, a Kordalt past its lifespan is only marked in diesAfterPhase and does not act; Die
    // runs for it after every slot has acted.
    bool deadAfterMove = false;
    OneBased<bool, KordaltSlotCount> diesAfterPhase{};
    // Selects the death text: a Kordalt that was under attack orders gets kKordaltDiedAttacking.
    OneBased<bool, KordaltSlotCount> diedAttacking{};
    // Counts the battles in this phase; each result line ends with "~" and this number.
    int battleNumber = 0;
};

struct Battle {
    // hadKordalt records whether the defender's front facing the attacker had a Kordalt. Without
    // one, the home front is swapped in and no second battle can follow.
    uint8_t a, d;  // attacker and defender
    int k;         // the attacking Kordalt
    int z = 0;     // the defending commander
    bool hadKordalt = false;
    // Soldier counts on both fronts at the start, shown next to the final counts in the result.
    int32_t a0 = 0, d0 = 0;
    int rounds = 0;
    int32_t captured = 0;  // squares taken when the defenders fell
};

// Slots 1..201, fastest first, equal speeds in slot order.
std::vector<int> OrderOfAction() {
    // Speeds 5, 7, 5 in slots 1, 2, 3 give the order 2, 1, 3. The order is computed once, so speed
    // changes during the phase do not reorder it.
    std::vector<int> order(KordaltSlotCount);
    std::iota(order.begin(), order.end(), 1);
    std::ranges::stable_sort(order, std::greater<>{}, [](int slot) { return Game.mKordalt[slot].Speed; });
    return order;
}

// The message uses the name and owner, so it is built before InitKordalt resets the slot. The
// owner's KordaltCount cannot drop below zero.
void Die(int slot, TText text) {
    TKordaltRec& k = Game.mKordalt[slot];
    AddMessage(kEventMessage, k.Owner, clRed, FormatText(LangText(text), {k.Name.Str()}));
    Lower(Game.mGos[k.Owner].KordaltCount, 1);
    InitKordalt(slot);
}

void OpenBattle(Battle& b) {
    TGosRec& defender = Game.mGos[b.d];
    const std::string a = RecordField(NameOf(b.a)), d = RecordField(NameOf(b.d));
    AddBattleMessage(clBlue, LangText(kBattleStart));
    AddBattleMessage(clRed, LangText(kBattleFanfare));
    // The two record-field names are appended after "~" markers, following the formatted opening
    // text.
    AddBattleMessage(clNavy, FormatText(LangText(kBattleOpening), {a, d}) + "~" + a + "~" + d);
    if (b.hadKordalt) {
        AddBattleMessage(clBlack, FormatText(LangText(kBattleBorderArmy), {NameOf(b.d), NameOf(b.a)}));
        AddBattleMessage(clBlack, LangText(kBattleNoRetreat));
        AddBattleMessage(clBlack, LangText(kBattleHomeArmyNext));
    }
    AddBattleMessage(clBlue, FormatText(LangText(kBattleAttackLeader), {Game.mKordalt[b.k].Name.Str()}));

    // The defender's front is indexed by the attacker, so this is the front facing the attack.
    TFrontRec& front = defender.Fronts[b.a];
    const std::string commanderText = LangText(kBattleDefenceCommander);
    if (front.Kordalt != 0) {
        b.z = front.Kordalt;
        AddBattleMessage(clBlue, FormatText(commanderText, {Game.mKordalt[b.z].Name.Str()}));
        if (front.Fortified) AddBattleMessage(clGreen, LangText(kBattleFortified));
    } else {
        // With no commander, the reserved PeopleKordalt slot is named as a candidate, assigned to
        // this front and owned by the defender. CloseBattle re-initialises the slot and clears the
        // front's Kordalt again.
        b.z = PeopleKordalt;
        AddBattleMessage(clRed, LangText(kBattleNoCommander));
        TKordaltRec& candidate = Game.mKordalt[PeopleKordalt];
        candidate.Name.Assign(LangText(kBattleCandidateName));
        candidate.Front = b.a;
        candidate.Owner = b.d;
        front.Kordalt = PeopleKordalt;
        AddBattleMessage(clBlue, FormatText(commanderText, {candidate.Name.Str()}));
    }
    // Each side's morale is set from its commander's current condition.
    Game.mGos[b.a].Morale = Game.mKordalt[b.k].Condition;
    defender.Morale = Game.mKordalt[b.z].Condition;
    AddBattleMessage(clRed, LangText(kBattleArmiesFace));
}

// One side's move; true when it destroyed the other side's army.
bool Move(int mover, int target, int tactic, int enemyPrev) {
    // The move text depends on this side's tactic and the enemy's previous tactic. ApplyBattleMove
    // reports destruction through its out-parameter.
    AddBattleText(Rules.TacticTexts[tactic][enemyPrev].Str());
    bool destroyed = false;
    ApplyBattleMove(mover, target, tactic, enemyPrev, destroyed);
    return destroyed;
}

// The rounds of a battle; true when the defending front's own army fell and
// the home army is to be fought next.
bool FightRounds(Battle& b) {
    TGosRec& attacker = Game.mGos[b.a];
    TGosRec& defender = Game.mGos[b.d];
    // The attacker's first move treats tactic 1 as the enemy's previous move. After that, each
    // side answers the other's last tactic.
    int prev = 1;
    for (b.rounds = 1;; ++b.rounds) {
        AddBattleMessage(clBlack, BattleStatusLine(b.a, b.d));
        AddBattleMessage(clBlue, FormatText(LangText(kBattleMove), {NameOf(b.a)}));
        const int t = ChooseTactic(b.a, b.d, b.k, prev);
        if (Move(b.a, b.d, t, prev)) {
            // Destroying a front's own Kordalt army captures no territory. It only lowers
            // aggression and asks for a second battle against the home army.
            if (b.hadKordalt) {
                Lower(defender.Relations[b.a].Aggression, 2);
                return true;
            }
            Lower(defender.Relations[b.a].Attitude, 3);
            Lower(attacker.Relations[b.d].Attitude, 5);
            b.captured = CaptureTerritory(b.a, b.d);
            return false;
        }

        AddBattleMessage(clBlue, FormatText(LangText(kBattleMove), {NameOf(b.d)}));
        const int u = ChooseTactic(b.d, b.a, b.z, t);
        const bool attackerDestroyed = Move(b.d, b.a, u, t);
        // The draw test comes after the defender's move, so a round-20 win by the attacker still
        // counts. A defender win in round 20 is handled below.
        if (!attackerDestroyed && b.rounds >= kMaxRounds) {
            AddBattleMessage(clGreen, FormatText(LangText(kBattleDraw), {NameOf(b.a), NameOf(b.d)}));
            return false;
        }
        CheckGameState(Cp("Бой затянулся между :") + NameOf(b.a) + Cp(" и ") + NameOf(b.d) + ":");
        if (attackerDestroyed) {
            Lower(attacker.Relations[b.d].Attitude, 4);
            CheckGameState(NameOf(b.a) + Cp(" не смог победить ") + NameOf(b.d) + ":");
            return false;
        }
        // The attacker's next choice answers the defender's tactic from this round.
        prev = u;
    }
}

void CloseBattle(Phase& phase, const Battle& b) {
    TKordaltRec& k = Game.mKordalt[b.k];
    TKordaltRec& z = Game.mKordalt[b.z];
    // Experience is rounds / 2 for both commanders. GainExperience gives none to the PeopleKordalt
    // candidate.
    GainExperience(b.k, b.rounds);
    GainExperience(b.z, b.rounds);
    // The attacker pays 10 condition against a home army that stood in for a missing commander,
    // and 5 otherwise.
    Lower(k.Condition, b.hadKordalt ? 5 : 10);
    Lower(z.Condition, 5);
    // The result names the commander who fought, before the candidate is re-rolled.
    const std::string zName = RecordField(z.Name.Str());
    if (b.z == PeopleKordalt) {
        InitKordalt(PeopleKordalt);
        // Clears the candidate from the front so the next battle finds no commander.
        Game.mGos[b.d].Fronts[b.a].Kordalt = 0;
    }

    const int32_t a1 = FrontSoldiers(b.a, b.d), d1 = FrontSoldiers(b.d, b.a);
    Result attackerResult = Draw, defenderResult = Draw;
    // Won and Lost are set only when exactly one side has soldiers left. If both have soldiers or
    // both have none, the result is a draw.
    if (a1 > 0 && d1 == 0) attackerResult = Won, defenderResult = Lost;
    if (d1 > 0 && a1 == 0) attackerResult = Lost, defenderResult = Won;
    ++phase.battleNumber;
    const std::vector<FormatArg> values{RecordField(NameOf(b.a)),
                                        RecordField(k.Name.Str()),
                                        RecordField(NameOf(b.d)),
                                        zName,
                                        BattleResultTexts[attackerResult],
                                        BattleResultTexts[defenderResult],
                                        b.a0,
                                        a1,
                                        b.d0,
                                        d1,
                                        b.rounds,
                                        b.captured};
    // Without captured territory, only the first 11 values are passed, which drops the captured
    // count.
    const std::string result = b.captured > 0
                                   ? FormatText(LangText(kBattleResultCaptured), values)
                                   : FormatText(LangText(kBattleResult), std::span(values).first(11));
    AddBattleMessage(clBlue, "");
    AddBattleMessage(clBlue, result + "~" + std::to_string(phase.battleNumber));

    // Undoes the swap that FightBattle made for a front without a Kordalt.
    if (!b.hadKordalt) SwapWithHomeFront(b.d, b.a);
    CheckGameState(NameOf(b.a) + Cp(" дрался с ") + NameOf(b.d) + ":");
    CheckFronts();
}

enum class Outcome { NoBattle, Fought, FightAgain };

Outcome FightBattle(Phase& phase, int slot, uint8_t a, uint8_t d) {
    Battle b{a, d, slot};
    TGosRec& defender = Game.mGos[d];
    // Must be read before any swap, because it decides both the swap and whether a second battle
    // follows.
    b.hadKordalt = defender.Fronts[a].Kordalt != 0;
    if (!b.hadKordalt) SwapWithHomeFront(d, a);
    CheckGameState(Cp("Задолго до битвы, после престановки Kordaltа и войск: ") + NameOf(a) + Cp(" на ") +
                   NameOf(d) + ":");
    b.a0 = FrontSoldiers(a, d);
    b.d0 = FrontSoldiers(d, a);
    // An attacker with no soldiers on this front fights no battle. The swap is undone, and no
    // attitude or chronicle change happens.
    if (b.a0 == 0) {
        if (!b.hadKordalt) SwapWithHomeFront(d, a);
        return Outcome::NoBattle;
    }
    Lower(defender.Relations[a].Attitude, 3);
    Game.BattleChronicle += NameOf(a) + " - " + NameOf(d) + std::string(ChronicleSeparator);
    OpenBattle(b);
    const bool again = FightRounds(b);
    CloseBattle(phase, b);
    return again ? Outcome::FightAgain : Outcome::Fought;
}

// An attack needs a living neighbour other than the owner at the front.
bool CanAttack(uint8_t a, uint8_t d) {
    // The target must be a living state in range 1..GosCount, other than the attacker, and marked
    // as a neighbour on the attacker's front.
    return d >= 1 && d <= Game.GosCount && d != a && Game.mGos[d].Alive && Game.mGos[a].Fronts[d].Neighbour;
}

void Attack(Phase& phase, int slot) {
    TKordaltRec& k = Game.mKordalt[slot];
    const uint8_t a = k.Owner, d = k.Front;
    if (!CanAttack(a, d)) {
        // An attack order that cannot be carried out becomes a rest order.
        k.Order = kOrderRest;
        return;
    }
    BattleAttacker = a;
    BattleDefender = d;
    Raise(Game.mGos[d].TimesAttacked, 1);
    Raise(Game.mGos[d].Relations[a].Aggression, 2);
    // At most kBattles battles are fought. The loop continues only after FightAgain, which follows
    // the destruction of the front's own Kordalt army.
    for (int battle = 0; battle < kBattles; ++battle)
        if (FightBattle(phase, slot, a, d) != Outcome::FightAgain) break;
}

void Act(Phase& phase, int slot) {
    TKordaltRec& k = Game.mKordalt[slot];
    // Owner 0 marks an empty slot.
    if (k.Owner == 0) return;
    if (k.Age > k.Lifespan) {
        // A Kordalt past its lifespan neither ages nor carries out its order, whether it dies now
        // or after the phase.
        if (!phase.deadAfterMove) return Die(slot, kKordaltDied);
        phase.diesAfterPhase[slot] = true;
        phase.diedAttacking[slot] = k.Order == kOrderAttack;
        return;
    }
    Raise(k.Age, 1);
    if (k.Order == kOrderTrain) {
        // Mastery is capped at kMaxMastery. A capped Kordalt in less than full condition switches
        // to rest, and since these checks are separate ifs, it rests in this same call.
        if (k.Mastery + k.Mark > kMaxMastery) {
            k.Mastery = kMaxMastery;
            if (k.Condition < kFullCondition) k.Order = kOrderRest;
        } else {
            k.Mastery = static_cast<uint8_t>(k.Mastery + k.Mark);
        }
    }
    if (k.Order == kOrderRest) {
        // Rest at full condition switches to training only when mastery can still rise. That
        // training starts next phase, because the train check has already run.
        if (k.Condition <= kFullCondition - kRestGain) {
            k.Condition = static_cast<uint8_t>(k.Condition + kRestGain);
        } else {
            k.Condition = kFullCondition;
            if (k.Mastery < kMaxMastery) k.Order = kOrderTrain;
        }
    }
    if (k.Order == kOrderFortify) {
        // Marks every front of the owner as fortified, including its own index. Only Kordalts that
        // act later in this phase's order see the marks, because ProcessBattles clears them first.
        for (int j = 1; j <= Game.GosCount; ++j) Game.mGos[k.Owner].Fronts[j].Fortified = 1;
        Lower(k.Condition, kFortifyCost);
    }
    if (k.Order == kOrderAttack) Attack(phase, slot);
}

}  // namespace

// Defaults to false when no language file is loaded.
bool DeadAfterMove() { return LanguageFile && LanguageFile->ReadBool("Preferences", "DeadAfterMove", false); }

void GainExperience(int slot, int rounds) {
    // Integer halving: 7 rounds give 3 points, and a single round gives none.
    const int gain = rounds / 2;
    // Slot PeopleKordalt and slots above it never gain experience.
    if (gain < 1 || slot < 1 || slot >= PeopleKordalt) return;
    TKordaltRec& k = Game.mKordalt[slot];
    if (k.Mastery >= kMaxMastery) return;
    k.Mastery = static_cast<uint8_t>(std::min(kMaxMastery, k.Mastery + gain));
    // Chooses a word ending by the gain: one form for 1, another for 2 to 4, and none above 4.
    const std::string ending = gain == 1 ? Cp("у") : gain <= 4 ? Cp("ы") : "";
    AddMessage(kEventMessage, k.Owner, clBlack,
               FormatText(LangText(kKordaltExperience), {k.Name.Str(), gain, ending}));
}

void ProcessBattles() {
    Phase phase;
    phase.deadAfterMove = DeadAfterMove();
    GameUi().StartProgress(TProgressBar::Battles, KordaltSlotCount);
    // Fortification lasts one phase; it must be cleared before any Kordalt acts.
    for (int i = 1; i <= Game.GosCount; ++i)
        for (int j = 1; j <= Game.GosCount; ++j) Game.mGos[i].Fronts[j].Fortified = 0;
    const std::vector<int> order = OrderOfAction();
    for (int step = 1; step <= KordaltSlotCount; ++step) {
        GameUi().SetProgress(TProgressBar::Battles, step);
        Act(phase, order[step - 1]);
    }
    if (!phase.deadAfterMove) return;
    // Deferred deaths are announced in slot order, after all battles are finished.
    for (int slot = 1; slot <= KordaltSlotCount; ++slot)
        if (phase.diesAfterPhase[slot])
            Die(slot, phase.diedAttacking[slot] ? kKordaltDiedAttacking : kKordaltDied);
}

}  // namespace kordalt
