// Loopback addresses of the running test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace kordalt::test {

// Loopback address n of the running test: 127.a.b.n with a and b taken from
// the test's name and the process, so that tests running at the same time
// (almost) never share one.
inline std::string TestAddress(int n) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const size_t h = std::hash<std::string>()(std::string(info->test_suite_name()) + "." + info->name() +
                                              "." + std::to_string(::getpid()));
    return "127." + std::to_string(1 + h % 250) + "." + std::to_string(1 + (h / 250) % 250) + "." +
           std::to_string(n);
}

}  // namespace kordalt::test
