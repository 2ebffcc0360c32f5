// The program's exchanges with the listing server bounded only against a hang
// while a test runs: a loaded machine may take longer than a player's limits.
#pragma once

#include <utility>

#include "multiplayer/web_limits.h"
#include "support/hang_limit.h"

namespace kordalt::test {

class ScopedHangOnlyListingLimits {
public:
    ScopedHangOnlyListingLimits() : saved_(std::exchange(ListingExchangeLimits, HangOnly())) {}
    ~ScopedHangOnlyListingLimits() { ListingExchangeLimits = saved_; }
    ScopedHangOnlyListingLimits(const ScopedHangOnlyListingLimits&) = delete;
    ScopedHangOnlyListingLimits& operator=(const ScopedHangOnlyListingLimits&) = delete;

private:
    static HttpPostOptions HangOnly() {
        HttpPostOptions options = ListingExchangeLimits;
        options.StepTimeoutMs = options.TotalTimeoutMs = kHangLimitMs;
        return options;
    }
    HttpPostOptions saved_;
};

}  // namespace kordalt::test
