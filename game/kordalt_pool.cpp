/*
 * Re-rolls Kordalt slots, prices a hire, and finds the free slot a state may hire into.
 */
#include "game/kordalt_pool.h"

#include <string>

#include "game/game_state.h"
#include "game/random.h"
#include "platform/arith.h"

namespace kordalt {
namespace {

constexpr int kSlotsPerBaseName = 20;

// Marks 1..5 give factors 1, 3, 9, 18 and 36. Any other mark is returned unchanged.
int64_t MarkFactor(int mark) {
    switch (mark) {
        case 2:
            return 3;
        case 3:
            return 9;
        case 4:
            return 18;
        case 5:
            return 36;
        default:
            return mark;
    }
}

}  // namespace

void InitKordalt(int slot) {
    TKordaltRec& k = Game.mKordalt[slot];
    // The employer's front loses its commander first, but only when both numbers lie within
    // 1..MaxGos.
    if (k.Owner > 0 && k.Owner <= MaxGos && k.Front > 0 && k.Front <= MaxGos)
        Game.mGos[k.Owner].Fronts[k.Front].Kordalt = 0;
    k.Id = static_cast<uint8_t>(slot);
    k.Front = 0;
    k.Owner = 0;
    k.Order = kOrderRest;
    k.Speed = kPoolSpeed;
    k.Condition = kFullCondition;
    k.Mastery = 0;
    int r = Random(kLifespanSpread);
    // Example: a draw of 30 becomes 10, 15 or stays 30, giving a lifespan of 70, 75 or 90.
    if (RandomReal() < 0.5)
        r /= 3;
    else if (RandomReal() < 0.5)
        r /= 2;
    k.Lifespan = static_cast<uint8_t>(kMinLifespan + r);
    // Slots 1..20 take base name 1 and slot 201 takes base name 11. The suffix is slot % 20, so
    // slot 20 ends in "0" and slot 21 in "1".
    k.Name.Assign(Game.KordaltBaseNames[(slot - 1) / kSlotsPerBaseName + 1] +
                  std::to_string(slot % kSlotsPerBaseName));
}

int64_t KordaltPrice(int age, int mastery, int mark, int speed) {
    const long double s = PowerTrunc(static_cast<double>(speed * 0.3L), 1.15) + 1;
    const long double squaresPerGos = static_cast<long double>(Game.MapSize * Game.MapSize) / Game.GosCount;
    // An age below 1 counts as 1, so the divisor never becomes zero. Older Kordalts cost less, and
    // larger maps per state cost more.
    const long double years = (age < 1 ? 1 : age) / 15.0L;
    return Round(s * squaresPerGos * ((mastery + 1) / 4.0L) * MarkFactor(mark) / years);
}

int FreeKordaltSlot(uint8_t gos) {
    // For gos 3, the slots tried are 3, 23, …, 183. For gos 0, the loop's bound rejects the first
    // slot and 0 is returned.
    for (int slot = gos; slot >= 1 && slot < KordaltSlotCount; slot += MaxGos)
        if (Game.mKordalt[slot].Owner == 0) return slot;
    return 0;
}

}  // namespace kordalt
