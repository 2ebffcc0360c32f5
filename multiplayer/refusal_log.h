// Notes on standard error of incoming messages refused or dropped, bounded
// against a peer that floods: the first note of each sender and kind is written
// at once; later ones are counted, and the latest is written with its count when
// it comes kRefusalSummaryInterval or more after the last line of its sender and
// kind, and at Flush.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace kordalt {

constexpr std::chrono::seconds kRefusalSummaryInterval{60};
// Senders and kinds counted apart; the notes of any further ones are counted together.
constexpr std::size_t kRefusalLogKinds = 256;

class TRefusalLog {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    using TWriter = std::function<void(const std::string& line)>;

    // Without a writer, writes to standard error.
    explicit TRefusalLog(TClock clock, TWriter write = nullptr);
    ~TRefusalLog() { Flush(); }
    TRefusalLog(const TRefusalLog&) = delete;
    TRefusalLog& operator=(const TRefusalLog&) = delete;

    // A message of `kind` from `sender` was refused or dropped; `line` says so.
    void Note(const std::string& sender, const std::string& kind, const std::string& line);
    // Writes the notes counted and not written yet; after it, the next note of
    // each sender and kind is a first one.
    void Flush();

private:
    struct TCount {
        std::size_t unwritten = 0;
        std::string last;
        std::chrono::steady_clock::time_point written;
    };

    void WriteCount(TCount& count);

    TWriter write_;
    TClock clock_;
    std::map<std::pair<std::string, std::string>, TCount> counts_;  // by sender and kind
};

}  // namespace kordalt
