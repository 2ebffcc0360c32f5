// The bound of a test's wait for an event. The wait ends at the event; the bound
// only turns a hang into a failure, so it sits far above what a loaded machine takes.
#pragma once

#include <chrono>

namespace kordalt::test {

inline constexpr std::chrono::milliseconds kHangLimit = std::chrono::seconds(60);
inline constexpr int kHangLimitMs = static_cast<int>(kHangLimit.count());

}  // namespace kordalt::test
