/*
 * Carries out each player action on the shared Game tables. Every action first checks the state
 * index (1..GosCount) and its amounts and returns a TActionResult. Actions that take a TActionMode
 * pass through Settle, so an Ask call reports the price and any refusal but changes nothing. The
 * human's limit helpers rely on this: they binary-search with LastFitting over Ask results.
 * Training and dismissal share one generic body each, which is handed member pointers to a
 * profession's total and idle counts. The Kordalt orders keep a Kordalt's Front and the matching
 * front's Kordalt link pointing at each other.
 */
#include "game/player_actions.h"

#include <algorithm>
#include <vector>

#include "game/fronts.h"
#include "game/game_state.h"
#include "game/kordalt_pool.h"
#include "game/language_file.h"
#include "game/new_game.h"
#include "game/rules_data.h"
#include "platform/arith.h"
#include "platform/cp1251.h"
#include "platform/format.h"

namespace kordalt {

namespace {

// Exponents handed to PowerTrunc with a profession's head count to give its yearly salary.
constexpr double kScientistSalaryExponent = 1.6;
constexpr double kSoldierSalaryExponent = 1.8;
// Head counts below this find their salary in a table.
constexpr int32_t kSalaryTableSize = 1 << 17;

// One profession's salaries by head count: PowerTrunc itself, computed once for
// the head counts below kSalaryTableSize.
class SalaryTable {
public:
    // Fills 131072 entries once, about 1 MiB per profession, so the salary loops in the limit
    // searches don't call PowerTrunc again.
    explicit SalaryTable(double exponent) : exponent_(exponent), values_(kSalaryTableSize) {
        for (int32_t n = 0; n < kSalaryTableSize; ++n)
            values_[static_cast<size_t>(n)] = PowerTrunc(n, exponent);
    }
    int64_t operator()(int32_t n) const {
        // A negative count, or one of 131072 or more, is computed directly, which gives the same
        // value the table would hold.
        return n >= 0 && n < kSalaryTableSize ? values_[static_cast<size_t>(n)] : PowerTrunc(n, exponent_);
    }

private:
    double exponent_;
    std::vector<int64_t> values_;
};

int64_t ScientistsSalary(int32_t scientists) {
    // A function-local static, so the table is built on the first call only; C++ makes that first
    // initialisation happen once even across threads.
    static const SalaryTable table(kScientistSalaryExponent);
    return table(scientists);
}

int64_t SoldiersSalary(int32_t soldiers) {
    static const SalaryTable table(kSoldierSalaryExponent);
    return table(soldiers);
}

// States are numbered from 1, so 0 and anything above GosCount are refused.
bool ValidGos(uint8_t gos) { return gos >= 1 && gos <= Game.GosCount; }

long double EffectOf(const TGosRec& g, int branch) { return g.Research[branch].Effect; }

// Carries a result out with `apply` unless it is refused or only asked.
template <class Apply>
TActionResult Settle(const TActionResult& result, TActionMode mode, Apply apply) {
    // The result goes back in both modes, so an Ask caller still sees the price of an action it
    // could not afford.
    if (result && mode == TActionMode::Do) apply();
    return result;
}

// Turns n peasants into trained people of one profession.
TActionResult Train(uint8_t gos, int32_t n, TActionMode mode, int32_t TGosRec::*total,
                    int32_t TGosRec::*idle) {
    // NoMoney is checked before NoPeasants, so when both fail the money is reported. Example: n =
    // 40000 gives a price of 4,000,000.
    if (!ValidGos(gos) || n < 0) return {TRefusal::BadArgument};
    TGosRec& g = Game.mGos[gos];
    const int64_t price = int64_t{kTrainingPrice} * n;
    const TRefusal refusal = price > g.Money  ? TRefusal::NoMoney
                             : n > g.Peasants ? TRefusal::NoPeasants
                                              : TRefusal::None;
    // The total and the idle count both grow, because a newly trained person has no post yet.
    return Settle({refusal, price}, mode, [&] {
        g.Money = AddSaturated(g.Money, -price);
        g.*total = AddSaturated(g.*total, n);
        g.*idle = AddSaturated(g.*idle, n);
        g.Peasants -= n;
    });
}

// Dismissal has no Ask mode. It takes people only from the idle count, so those placed in branches
// or on fronts stay.
TActionResult Dismiss(uint8_t gos, int32_t n, TRefusal tooMany, int32_t TGosRec::*total,
                      int32_t TGosRec::*idle) {
    if (!ValidGos(gos) || n < 0) return {TRefusal::BadArgument};
    TGosRec& g = Game.mGos[gos];
    // Both counts must cover n; otherwise the profession's own refusal (NoFreeScientists or
    // NoReserve) is returned.
    if (n > g.*idle || n > g.*total) return {tooMany};
    g.*idle -= n;
    g.*total -= n;
    g.Peasants = AddSaturated(g.Peasants, n);
    return {};
}

// Research branches count from 0, unlike states and Kordalt slots.
bool ValidBranch(int branch) { return branch >= 0 && branch < ResearchBranchCount; }

// Kordalt k exists and serves gos.
TRefusal Serves(uint8_t gos, int k) {
    // Kordalt slots are numbered 1..KordaltSlotCount; a slot owned by another state is
    // NotYourKordalt, not BadArgument.
    if (!ValidGos(gos) || k < 1 || k > KordaltSlotCount) return TRefusal::BadArgument;
    return Game.mKordalt[k].Owner == gos ? TRefusal::None : TRefusal::NotYourKordalt;
}

// Others of gos holding the same post go to rest or training.
template <class Holds>
void Relieve(uint8_t gos, int k, Holds holds) {
    // Each other Kordalt of gos that matches `holds` is taken off its front and given rest or
    // training; k itself is skipped. Callers do this before they link k, because the release
    // clears the front link that k is about to take.
    for (int other = 1; other <= KordaltSlotCount; ++other)
        if (other != k && Game.mKordalt[other].Owner == gos && holds(Game.mKordalt[other])) {
            ReleaseKordaltFromFront(gos, other);
            AutoRestOrTrain(other);
        }
}

// Next year's salaries with `extra` more people in one profession; the other
// profession's share is computed once.
class ProfessionSalaries {
public:
    // The other profession's salary is fixed for the whole search, so each probe computes only the
    // profession that grows.
    ProfessionSalaries(const TGosRec& g, bool scientists)
        : people_(scientists ? g.Scientists : g.Soldiers),
          salary_(scientists ? ScientistsSalary : SoldiersSalary),
          others_(scientists ? SoldiersSalary(g.Soldiers) : ScientistsSalary(g.Scientists)) {}

    // Example: with 100 soldiers and extra = 20, this is SoldiersSalary(120) plus the scientists'
    // current salary.
    int64_t operator()(int64_t extra) const { return salary_(AddSaturated(people_, extra)) + others_; }

private:
    int32_t people_;
    int64_t (*salary_)(int32_t);
    int64_t others_;
};

// The training action of one profession, only asked.
TActionResult TrainAsked(uint8_t gos, bool scientists, int64_t n) {
    // The search bounds keep n within int32 for the callers in this file.
    const auto people = static_cast<int32_t>(n);
    return scientists ? TrainScientists(gos, people, TActionMode::Ask)
                      : TrainSoldiers(gos, people, TActionMode::Ask);
}

// The largest n in first..last for which `fits` holds, where it holds on a
// prefix of the range; first - 1 when it holds nowhere.
template <class Fits>
int64_t LastFitting(int64_t first, int64_t last, Fits fits) {
    // Binary search over a range on which `fits` holds for a prefix. Example: first 1, last 10,
    // fits up to 6: middle 5 fits, so first = 6; middle 8 fails, so last = 7; middle 6 fits, so
    // first = 7; middle 7 fails, so last = 6, which is returned. The middle is computed as first +
    // half the span so first + last never overflows.
    while (first <= last) {
        const int64_t middle = first + (last - first) / 2;
        if (fits(middle))
            first = middle + 1;
        else
            last = middle - 1;
    }
    return last;
}

}  // namespace

// Next year's salary bill for both professions, taken from the same tables the limit searches use.
int64_t Salaries(int32_t scientists, int32_t soldiers) {
    return ScientistsSalary(scientists) + SoldiersSalary(soldiers);
}

std::string TActionResult::Reason() const {
    // Fixed texts come through Cp; the rest come from the language file through LangText.
    switch (Refusal) {
        case TRefusal::None:
            return {};
        case TRefusal::BadArgument:
            return Cp(kBadActionValue);
        case TRefusal::NoMoney:
            return LangText(kNoMoneyToTrain);
        case TRefusal::NoPeasants:
            return Cp(kNoPeasants);
        case TRefusal::NoGrain:
            return Cp(kNoGrain);
        case TRefusal::NoFieldsToSow:
            return Cp(kNoFieldsToSow);
        case TRefusal::NoFreeScientists:
            return Cp(kNoFreeScientists);
        case TRefusal::NoReserve:
            return Cp(kNoReserveSoldiers);
        case TRefusal::NotYourKordalt:
            return Cp(kNotYourKordalt);
        case TRefusal::TooManyKordalts:
            // The limit kMaxHumanKordalts (10) is formatted into the language file's text.
            return FormatText(LangText(kKordaltLimit), {kMaxHumanKordalts});
        case TRefusal::TooFewFronts:
            return LangText(kTooFewFronts);
        case TRefusal::NoMoneyForKordalt:
            return LangText(kNoMoneyForKordalt);
        case TRefusal::NoKordaltSlot:
            return LangText(kNoFreeKordaltSlot);
        case TRefusal::StateTaken:
            return LangText(kStateTaken);
    }
    // Reached only for a value outside the enumerators.
    return {};
}

TActionResult SowFields(uint8_t gos, int64_t fields, TActionMode mode) {
    if (!ValidGos(gos) || fields < 0) return {TRefusal::BadArgument};
    TGosRec& g = Game.mGos[gos];
    // Only the field count is checked. The seed grain that leaves the store is carried in the
    // result's Grain.
    const TRefusal refusal = fields > FieldsToSow(gos) ? TRefusal::NoFieldsToSow : TRefusal::None;
    // Seed is the field count times the agrarian effect, truncated; example: 7 fields at 1.5 need
    // 10 grain.
    const int64_t seed = Trunc(fields * EffectOf(g, AgrarianLevel));
    return Settle({refusal, 0, seed}, mode, [&] {
        g.Grain = SaturateI32(g.Grain - seed);
        g.FieldsSown = static_cast<uint16_t>(g.FieldsSown + fields);
    });
}

TActionResult SellGrain(uint8_t gos, int64_t grain, TActionMode mode) {
    if (!ValidGos(gos) || grain < 0) return {TRefusal::BadArgument};
    TGosRec& g = Game.mGos[gos];
    const TRefusal refusal = grain > g.Grain ? TRefusal::NoGrain : TRefusal::None;
    // Example: selling 10 grain at a financial effect of 2 brings 20, reported as Money -20 (paid
    // out to the state) and Grain 10.
    const long double income = grain * EffectOf(g, FinancialLevel);
    return Settle({refusal, Round(-income), grain}, mode, [&] {
        g.Money = AddSaturated(g.Money, Round(income));
        g.Grain = AddSaturated(g.Grain, -grain);
    });
}

TActionResult BuyGrain(uint8_t gos, int64_t grain, TActionMode mode) {
    // The upper bound keeps the grain within int32 for AddSaturated on the store.
    if (!ValidGos(gos) || grain < 0 || grain > INT32_MAX) return {TRefusal::BadArgument};
    TGosRec& g = Game.mGos[gos];
    // Buying costs twice the selling rate. It is never refused for money; Money is clamped at 0
    // instead. Example: 10 grain at effect 2 costs 40, so a state with 30 ends with 0 money and 10
    // more grain.
    const long double cost = grain * EffectOf(g, FinancialLevel) * 2.0L;
    return Settle({TRefusal::None, Round(cost), -grain}, mode, [&] {
        g.Money = std::max(0, AddSaturated(g.Money, Round(-cost)));
        g.Grain = AddSaturated(g.Grain, grain);
    });
}

int64_t BuyGrainLimit(uint8_t gos) {
    if (!ValidGos(gos)) return 0;
    const TGosRec& g = Game.mGos[gos];
    // Example: 45 money at effect 2 buys Trunc(45 / 4) = 11 grain.
    return Trunc(g.Money / (EffectOf(g, FinancialLevel) * 2.0L));
}

long double FieldIncome(uint8_t gos) {
    if (!ValidGos(gos)) return 0;
    const TGosRec& g = Game.mGos[gos];
    // Sown fields times the agrarian and the financial effects: the grain they yield, valued at
    // the selling rate.
    return g.FieldsSown * EffectOf(g, AgrarianLevel) * EffectOf(g, FinancialLevel);
}

TActionResult TrainScientists(uint8_t gos, int32_t n, TActionMode mode) {
    // Scientists' idle count is FreeScientists; soldiers' is Reserve.
    return Train(gos, n, mode, &TGosRec::Scientists, &TGosRec::FreeScientists);
}
TActionResult TrainSoldiers(uint8_t gos, int32_t n, TActionMode mode) {
    return Train(gos, n, mode, &TGosRec::Soldiers, &TGosRec::Reserve);
}
TActionResult DismissScientists(uint8_t gos, int32_t n) {
    return Dismiss(gos, n, TRefusal::NoFreeScientists, &TGosRec::Scientists, &TGosRec::FreeScientists);
}
TActionResult DismissSoldiers(uint8_t gos, int32_t n) {
    return Dismiss(gos, n, TRefusal::NoReserve, &TGosRec::Soldiers, &TGosRec::Reserve);
}

int32_t HumanTrainingLimit(uint8_t gos, bool scientists) {
    if (!ValidGos(gos)) return 0;
    const TGosRec& g = Game.mGos[gos];
    const int32_t people = scientists ? g.Scientists : g.Soldiers;
    const long double income = FieldIncome(gos);
    // The start bound is what the money pays at 100 each; example: 250 money allows 2. It is then
    // cut so the profession stays at or below 40000.
    int64_t n = Trunc(g.Money / static_cast<long double>(kTrainingPrice));
    if (people + n > kMaxProfession) n = kMaxProfession - people;
    const ProfessionSalaries salaries(g, scientists);
    // Each probe asks the training action itself, so any refusal Train knows also bounds the
    // limit.
    n = LastFitting(1, n, [&](int64_t extra) {
        const TActionResult training = TrainAsked(gos, scientists, extra);
        return training && salaries(extra) <= income + g.Money - training.Money;
    });
    // With no fitting n, or a negative start bound when the profession is already above the cap,
    // LastFitting returns 0 or less, which becomes 0.
    return static_cast<int32_t>(std::max<int64_t>(n, 0));
}

int32_t HumanTrainingStep(uint8_t gos, bool scientists, int32_t maximum) {
    if (!ValidGos(gos)) return 0;
    const TGosRec& g = Game.mGos[gos];
    const ProfessionSalaries salaries(g, scientists);
    // Unlike the limit, this counts neither the fields' income nor a refusal from the Ask result.
    // Only the money left after the price must cover the salaries.
    const int64_t n = LastFitting(1, maximum, [&](int64_t extra) {
        return g.Money - TrainAsked(gos, scientists, extra).Money - salaries(extra) >= 0;
    });
    return static_cast<int32_t>(std::max<int64_t>(n, 0));
}

TActionResult SetBranchScientists(uint8_t gos, int branch, int32_t n) {
    if (!ValidGos(gos) || !ValidBranch(branch) || n < 0) return {TRefusal::BadArgument};
    TGosRec& g = Game.mGos[gos];
    TResearchRec& r = g.Research[branch];
    // Scientists already in the branch count as free here. Example: 5 free and 3 in the branch
    // allow up to 8; setting 6 leaves 2 free.
    if (n > int64_t{g.FreeScientists} + r.Scientists) return {TRefusal::NoFreeScientists};
    g.FreeScientists = SaturateI32(int64_t{g.FreeScientists} + r.Scientists - n);
    r.Scientists = n;
    return {};
}

void RecallBranchScientists(uint8_t gos, int branch) {
    if (!ValidGos(gos) || !ValidBranch(branch)) return;
    TGosRec& g = Game.mGos[gos];
    // Every scientist of the branch becomes free again, and the branch is left with none.
    g.FreeScientists = AddSaturated(g.FreeScientists, g.Research[branch].Scientists);
    g.Research[branch].Scientists = 0;
}

void RecallAllScientists(uint8_t gos) {
    for (int k = 0; k < ResearchBranchCount; ++k) RecallBranchScientists(gos, k);
}

int64_t HumanScientistsForOneYear(uint8_t gos, int branch) {
    if (!ValidGos(gos) || !ValidBranch(branch)) return 0;
    const TGosRec& g = Game.mGos[gos];
    const TResearchRec& r = g.Research[branch];
    const long double points = EffectOf(g, ScienceLevel);
    // `points` is taken as the science effect per scientist. Example: Cost 100, Points 30, effect
    // 20 gives Trunc(70 / 20) = 3. Since 3 * 20 + 30 = 90 falls short of 100, the count becomes 4.
    int64_t n = Trunc((int64_t{r.Cost} - r.Points) / points);
    if (r.Cost > Trunc(n * points + r.Points)) ++n;
    return n;
}

void RecallIdleFrontSoldiers(uint8_t gos) {
    if (!ValidGos(gos)) return;
    // Fronts are indexed by state and include the state's own front. That front is recalled too,
    // because its Kordalt, if any, fortifies rather than attacks.
    for (int j = 1; j <= Game.GosCount; ++j) {
        const uint8_t k = Game.mGos[gos].Fronts[j].Kordalt;
        if (k == 0 || Game.mKordalt[k].Order != kOrderAttack)
            MoveFrontToReserve(gos, static_cast<uint8_t>(j));
    }
}

TActionResult PlaceFrontSoldiers(uint8_t gos, uint8_t front, int32_t count) {
    if (!ValidGos(gos) || front < 1 || front > Game.GosCount || count < 0) return {TRefusal::BadArgument};
    TGosRec& g = Game.mGos[gos];
    // The front's current soldiers of every troop type count as available. Example: reserve 50 and
    // front 30 give 80; placing 60 leaves 20 in the reserve.
    const int64_t available = int64_t{g.Reserve} + FrontSoldiers(gos, front);
    if (count > available) return {TRefusal::NoReserve};
    // All troop types are cleared first, so the front ends with exactly `count` soldiers, all of
    // type 1.
    for (int t = 1; t <= Rules.TroopTypeCount; ++t) g.Fronts[front].Soldiers[t] = 0;
    g.Fronts[front].Soldiers[1] = count;
    g.Reserve = static_cast<int32_t>(available - count);
    return {};
}

TActionResult ReleaseKordaltFromFront(uint8_t gos, int k) {
    if (const TRefusal refusal = Serves(gos, k); refusal != TRefusal::None) return {refusal};
    TKordaltRec& rec = Game.mKordalt[k];
    // Front 0 means the Kordalt is on no front; only an index in range clears that front's link.
    if (rec.Front >= 1 && rec.Front <= Game.GosCount) Game.mGos[gos].Fronts[rec.Front].Kordalt = 0;
    rec.Front = 0;
    return {};
}

TActionResult OrderKordaltRest(uint8_t gos, int k) {
    if (const TRefusal refusal = Serves(gos, k); refusal != TRefusal::None) return {refusal};
    Game.mKordalt[k].Order = kOrderRest;
    return {};
}

TActionResult OrderKordaltTrain(uint8_t gos, int k) {
    if (const TRefusal refusal = Serves(gos, k); refusal != TRefusal::None) return {refusal};
    Game.mKordalt[k].Order = kOrderTrain;
    return {};
}

void AutoRestOrTrain(int k) {
    if (k < 1 || k > KordaltSlotCount) return;
    TKordaltRec& rec = Game.mKordalt[k];
    // Example: Condition 90 and Mastery 60 give training. Condition 80 and Mastery 60 match
    // neither strict test and are not 100, so they give rest. Condition 100 and Mastery 90 give
    // training.
    if (rec.Condition < 80 && rec.Mastery > 70)
        rec.Order = kOrderRest;
    else if (rec.Condition > 80 && rec.Mastery < 70)
        rec.Order = kOrderTrain;
    else if (rec.Condition == 100)
        rec.Order = kOrderTrain;
    else
        rec.Order = kOrderRest;
}

TActionResult FortifyWithKordalt(uint8_t gos, int k) {
    if (const TRefusal refusal = Serves(gos, k); refusal != TRefusal::None) return {refusal};
    // A state has at most one fortifying Kordalt. The one already fortifying is relieved before k
    // takes the state's own front.
    Relieve(gos, k, [](const TKordaltRec& r) { return r.Order == kOrderFortify; });
    TKordaltRec& rec = Game.mKordalt[k];
    rec.Front = gos;
    Game.mGos[gos].Fronts[gos].Kordalt = static_cast<uint8_t>(k);
    rec.Order = kOrderFortify;
    return {};
}

TActionResult AttackWithKordalt(uint8_t gos, int k, uint8_t enemy) {
    if (const TRefusal refusal = Serves(gos, k); refusal != TRefusal::None) return {refusal};
    if (enemy < 1 || enemy > Game.GosCount || enemy == gos) return {TRefusal::BadArgument};
    // Only one Kordalt attacks each enemy front. The previous attacker is released first; done
    // after the link below, its release would zero k's link.
    Relieve(gos, k, [enemy](const TKordaltRec& r) { return r.Order == kOrderAttack && r.Front == enemy; });
    TKordaltRec& rec = Game.mKordalt[k];
    rec.Front = enemy;
    rec.Order = kOrderAttack;
    Game.mGos[gos].Fronts[enemy].Kordalt = static_cast<uint8_t>(k);
    return {};
}

TActionResult DismissKordalt(uint8_t gos, int k) {
    if (const TRefusal refusal = Serves(gos, k); refusal != TRefusal::None) return {refusal};
    // The front link is cleared before InitKordalt works on the slot.
    ReleaseKordaltFromFront(gos, k);
    Game.mKordalt[k].Order = kOrderRest;
    InitKordalt(k);
    TGosRec& g = Game.mGos[gos];
    // Guarded so the count never drops below 0.
    if (g.KordaltCount > 0) --g.KordaltCount;
    return {};
}

void RestAllKordalts(uint8_t gos) {
    if (!ValidGos(gos)) return;
    // All the state's front links are cleared. Then every Kordalt it owns is left on no front,
    // resting.
    for (int j = 1; j <= Game.GosCount; ++j) Game.mGos[gos].Fronts[j].Kordalt = 0;
    for (int k = 1; k <= KordaltSlotCount; ++k)
        if (Game.mKordalt[k].Owner == gos) {
            Game.mKordalt[k].Front = 0;
            Game.mKordalt[k].Order = kOrderRest;
        }
}

TActionResult HumanBuyKordalt(uint8_t gos, int age, int mastery, int mark, int speed, std::string_view name,
                              int* slot, TActionMode mode) {
    if (!ValidGos(gos) || age < kMinHireAge || age > kMaxHireAge || mastery < 0 || mastery > kMaxMastery ||
        mark < kMinMark || mark > kMaxMark || speed < kPoolSpeed || speed > kMaxSpeed)
        return {TRefusal::BadArgument};
    TGosRec& g = Game.mGos[gos];
    const int64_t price = KordaltPrice(age, mastery, mark, speed);
    const int free = FreeKordaltSlot(gos);
    // The first failing rule wins, in this order. Example: with 3 neighbours the state may hold up
    // to 5 Kordalts, and never more than 10.
    const TRefusal refusal = g.KordaltCount >= kMaxHumanKordalts      ? TRefusal::TooManyKordalts
                             : g.KordaltCount >= g.NeighbourCount + 2 ? TRefusal::TooFewFronts
                             : price > g.Money                        ? TRefusal::NoMoneyForKordalt
                             : free == 0                              ? TRefusal::NoKordaltSlot
                                                                      : TRefusal::None;
    // The price is checked against Money before this line, so the subtraction cannot go below 0.
    return Settle({refusal, price}, mode, [&] {
        ++g.KordaltCount;
        g.Money = SaturateI32(g.Money - price);
        TKordaltRec& k = Game.mKordalt[free];
        k.Owner = gos;
        // The name is cut to its first 13 bytes. `slot` is written only in Do mode.
        if (!name.empty()) k.Name.Assign(name.substr(0, 13));
        k.Age = static_cast<uint8_t>(age);
        k.Mastery = static_cast<uint8_t>(mastery);
        k.Mark = static_cast<uint8_t>(mark);
        k.Speed = static_cast<uint8_t>(speed);
        k.Order = kOrderTrain;
        if (slot) *slot = free;
    });
}

TActionResult SetDifficultyLevel(int level) {
    // 0 training, 1 normal, 2 expert; any other value changes nothing.
    if (level < 0 || level > 2) return {TRefusal::BadArgument};
    Game.DifficultyLevel = static_cast<uint8_t>(level);
    return {};
}

TActionResult SetMapShape(int gosCount, int mapSize) {
    // The values are checked before either is stored, so a refused shape leaves both unchanged.
    if (gosCount < 2 || gosCount > 20 || mapSize < 50 || mapSize > 100) return {TRefusal::BadArgument};
    Game.GosCount = static_cast<uint8_t>(gosCount);
    Game.MapSize = static_cast<uint8_t>(mapSize);
    return {};
}

TActionResult GenerateNetworkGame(int gosCount, int mapSize) {
    // A refused shape is returned as it is, and no game is generated.
    if (auto shape = SetMapShape(gosCount, mapSize); !shape) return shape;
    GenerateNewGame();
    return SetDifficultyLevel(1);
}

TActionResult NetworkGameOnLobbyMap() {
    // Needs the lobby's map to be loaded already.
    if (!Map) return {TRefusal::BadArgument};
    NewGameOnMap();
    return SetDifficultyLevel(1);
}

TActionResult SetKordaltBaseName(int i, std::string_view name) {
    // Base names 1..11 only.
    if (i < 1 || i > 11) return {TRefusal::BadArgument};
    Game.KordaltBaseNames[i] = std::string(name);
    return {};
}

void SetCurrentPlayerName(uint8_t gos) {
    // Does nothing for an invalid state.
    if (ValidGos(gos)) Game.CurrentPlayerName = Game.mGos[gos].PlayerName.Str();
}

TActionResult ClaimState(uint8_t gos, std::string_view playerName, uint32_t player) {
    if (!ValidGos(gos)) return {TRefusal::BadArgument};
    TGosRec& g = Game.mGos[gos];
    // Only a state with Alive 0 can be claimed; claiming it makes it alive and records the player.
    if (g.Alive == 1) return {TRefusal::StateTaken};
    g.PlayerName.Assign(playerName);
    g.Alive = 1;
    g.Player = player;
    return {};
}

void UnseatPlayers() {
    // Clears every state's Player so SeatPlayer can assign the session's players afresh.
    for (int i = 1; i <= Game.GosCount; ++i) Game.mGos[i].Player = 0;
}

TActionResult SeatPlayer(uint8_t gos, uint32_t player) {
    // A dead state is a bad argument; a state already seated is StateTaken.
    if (!ValidGos(gos) || Game.mGos[gos].Alive == 0) return {TRefusal::BadArgument};
    if (Game.mGos[gos].Player != 0) return {TRefusal::StateTaken};
    Game.mGos[gos].Player = player;
    return {};
}

}  // namespace kordalt
