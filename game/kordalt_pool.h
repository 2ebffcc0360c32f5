// The pool of 201 Kordalts: re-rolling a slot into a fresh Kordalt for hire,
// and the price of hiring one.
#pragma once

#include <cstdint>

namespace kordalt {

// The values a Kordalt can have: the pool makes a fresh one at the lowest
// speed, untrained, fit, resting, with a lifespan of kMinLifespan plus below
// kLifespanSpread; hiring sets his age, mastery, mark and speed; the years
// age, train and wear him within these bounds.
constexpr int kPoolSpeed = 1;  // also the shop's lowest
// The computer's purchases start from it: its cheapest urgent one keeps it.
constexpr int kMinSpeed = 0;
constexpr int kMaxSpeed = 100;
constexpr int kMaxMastery = 100;
constexpr int kFullCondition = 100;
constexpr int kMinMark = 1;
constexpr int kMaxMark = 5;
constexpr int kMinLifespan = 60;
constexpr int kLifespanSpread = 40;
constexpr int kMaxLifespan = kMinLifespan + kLifespanSpread - 1;
// The shop's age scale; the computer hires within it too.
constexpr int kMinHireAge = 15;
constexpr int kMaxHireAge = 60;

// Re-rolls slot 1..201 in place: he leaves his front and is for hire. Age and
// Mark are left for the hiring code.
void InitKordalt(int slot);

// Price in money units of a Kordalt of these attributes on the current map
// (an age below 1 counts as 1).
int64_t KordaltPrice(int age, int mastery, int mark, int speed);

// The slot a state hires into: the first of gos, gos + 20, ..., gos + 180
// that nobody owns; 0 when all are taken.
int FreeKordaltSlot(uint8_t gos);

}  // namespace kordalt
