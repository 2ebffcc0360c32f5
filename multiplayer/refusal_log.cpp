/*
 * Keeps one count per sender and kind. Note writes a key's first note at once, then counts the
 * later ones and writes the latest with its count once the summary interval has passed since that
 * key's last line. Flush writes what is still unwritten and forgets every key.
 */
#include "multiplayer/refusal_log.h"

#include <cstdio>

namespace kordalt {

namespace {

void WriteToStandardError(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

TRefusalLog::TRefusalLog(TClock clock, TWriter write)
    : write_(write ? std::move(write) : WriteToStandardError), clock_(std::move(clock)) {}

void TRefusalLog::Note(const std::string& sender, const std::string& kind, const std::string& line) {
    std::pair<std::string, std::string> key{sender, kind};
    // Once the map holds kRefusalLogKinds keys, each new sender and kind shares the key of two
    // empty strings, so the map grows past the limit by that one key at most.
    if (counts_.size() >= kRefusalLogKinds && !counts_.count(key)) key = {"", ""};
    const auto [at, first] = counts_.try_emplace(std::move(key));
    TCount& count = at->second;
    count.last = line;
    if (first) {
        count.written = clock_();
        write_(line);
        return;
    }
    ++count.unwritten;
    // With a 60-second interval, a note 61 seconds after the key's last line writes this line with
    // the count of notes since then.
    if (clock_() - count.written >= kRefusalSummaryInterval) WriteCount(count);
}

void TRefusalLog::WriteCount(TCount& count) {
    write_(count.last + " (" + std::to_string(count.unwritten) + " like it since the last line)");
    count.unwritten = 0;
    count.written = clock_();
}

void TRefusalLog::Flush() {
    for (auto& entry : counts_)
        if (entry.second.unwritten > 0) WriteCount(entry.second);
    counts_.clear();
}

}  // namespace kordalt
