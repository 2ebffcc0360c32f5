// The succession step over a model of the network year: peers that hold
// years as checksums, a server that computes the next year from every human's
// turn, and one queue of messages in sending order. Every case of the server
// dying while it sends a year's result is enumerated, with the successor dying
// at each of its steps, also in the last year, where a peer that took the final
// result has ended its game; every case must end in one game played to its
// last year.
#include "multiplayer/succession.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kordalt {
namespace {

using namespace std::chrono_literals;
using TClock = TSuccession::TClock;

constexpr int kLastYear = 6;
constexpr auto kBound = 5s;

// A year's checksum: the year before and the turns it was computed from.
uint64_t NextYear(uint64_t before, int year, const std::set<uint32_t>& humans) {
    uint64_t h = before * 1099511628211ull + static_cast<uint64_t>(year);
    for (uint32_t id : humans) h = h * 31 + id;
    return h;
}

enum class Kind { Result, Turn, Call, Answer, Left };

struct Msg {
    Kind kind;
    uint32_t from = 0, to = 0;
    int year = 0;
    uint64_t sum = 0;
    bool played = false;
};

struct Peer {
    uint32_t id = 0;
    bool alive = true;
    int year = 0;
    bool played = false;           // its turn of `year`
    std::map<int, uint64_t> sums;  // the checksum of each year it held
    std::set<uint32_t> view;       // the players it sees in the game, itself too
    std::set<uint32_t> turns;      // as the server: the turns of `year` it holds
    TSuccession machine{kBound};

    bool Serving() const { return machine.Server() == id && machine.Step() == TSuccession::TStep::Following; }
    // The game ended here with the final result: it only answers calls.
    void EndAtTheLastYear() {
        if (year == kLastYear && !machine.Gathering() && !machine.Ended()) machine.End(kLastYear, false);
    }
};

struct Case {
    int deathYear = 3;  // the server dies sending this year's result
    int players = 3;
    std::set<uint32_t> gotResult;  // clients that took the dead server's result
    std::set<uint32_t> playedIt;   // ... and sent their turn of it before it died
    bool lateNotice = false;       // the others learn of the death after the successor's call
    int successorDiesAt = -1;      // the successor dies after this many of its steps
    std::string Describe() const {
        std::ostringstream s;
        s << players << " players, year " << deathYear << "'s result to {";
        for (uint32_t id : gotResult) s << id << (playedIt.contains(id) ? "+" : "") << ' ';
        s << "}" << (lateNotice ? ", late notice" : "") << ", successor dies at " << successorDiesAt;
        return s.str();
    }
};

// One game of `c.players` peers (ids 1..n, the server 1) from the server's death on.
class Model {
public:
    explicit Model(const Case& c) : c_(c) {
        std::set<uint32_t> all;
        for (uint32_t id = 1; id <= static_cast<uint32_t>(c.players); ++id) all.insert(id);
        uint64_t sum = 7;
        std::map<int, uint64_t> sums;
        for (int y = 1; y < c.deathYear; ++y) sums[y] = sum = NextYear(sum, y, all);
        const uint64_t deadServersYear = NextYear(sum, c.deathYear, all);
        for (uint32_t id : all) {
            Peer& p = peers_[id];
            p.id = id;
            p.view = all;
            p.sums = sums;
            p.machine.Start(1);
            p.year = c.deathYear - 1;
            p.played = true;
            if (c.gotResult.contains(id)) {
                p.year = c.deathYear;
                p.sums[c.deathYear] = deadServersYear;
                p.played = c.playedIt.contains(id);
            }
            p.EndAtTheLastYear();
        }
        successor_ = static_cast<uint32_t>(c.players);
        Kill(1);
    }

    // Runs until nothing moves; the steps the successor took.
    int Run() {
        for (int guard = 0; guard < 10000; ++guard) {
            if (!queue_.empty()) {
                Msg m = queue_.front();
                queue_.pop_front();
                if (peers_[m.to].alive) Deliver(peers_[m.to], m);
            } else if (!PlayOrCompute() && !TimePasses()) {
                return steps_;
            }
        }
        ADD_FAILURE() << "no end";
        return steps_;
    }

    // One game: every survivor holds the same checksum for every year and is at the last year.
    void ExpectOneGamePlayedToTheEnd() const {
        std::map<int, std::set<uint64_t>> sums;
        for (const auto& [id, p] : peers_) {
            if (!p.alive) continue;
            EXPECT_EQ(p.year, kLastYear) << "player " << id;
            for (const auto& [year, sum] : p.sums) sums[year].insert(sum);
        }
        for (const auto& [year, s] : sums) EXPECT_EQ(s.size(), 1u) << "year " << year;
        // Every death was told: nobody waited for the bound.
        EXPECT_EQ(boundsPassed_, 0);
    }

private:
    // What a dying successor would send after its last step never goes out.
    void Send(const Peer& from, uint32_t to, Msg m) {
        if (from.id == successor_ && dying_) return;
        m.from = from.id;
        m.to = to;
        if (from.id == successor_) Step();
        queue_.push_back(m);
    }
    // The successor took a step; it dies after the chosen one.
    void Step() {
        if (++steps_ == c_.successorDiesAt && peers_[successor_].alive) dying_ = true;
    }

    void Kill(uint32_t id) {
        peers_[id].alive = false;
        for (auto& [other, p] : peers_) {
            if (!p.alive) continue;
            if (c_.lateNotice && id == 1 && other != successor_)
                late_.push_back(other);
            else
                queue_.push_back({Kind::Left, id, other});
        }
    }

    void Do(Peer& p, const TSuccessionActions& a) {
        if (a.call) {
            for (uint32_t s : p.view)
                if (s != p.id) Send(p, s, {.kind = Kind::Call, .year = p.year});
            for (uint32_t other : late_) queue_.push_back({Kind::Left, 1, other});
            late_.clear();
        }
        if (a.answerTo != 0) {
            if (a.answerWithResult)
                Send(p, a.answerTo, {.kind = Kind::Result, .year = p.year, .sum = p.sums[p.year]});
            Send(p, a.answerTo, {.kind = Kind::Answer, .year = p.year, .played = p.played});
        }
        for (uint32_t b : a.behind) Send(p, b, {.kind = Kind::Result, .year = p.year, .sum = p.sums[p.year]});
        p.EndAtTheLastYear();
        AfterStep();
    }
    void AfterStep() {
        if (!dying_) return;
        dying_ = false;
        Kill(successor_);
        // The next successor, as every peer will compute it.
        uint32_t next = 0;
        for (const auto& [id, p] : peers_)
            if (p.alive) next = id;
        successor_ = next;
    }

    void Take(Peer& p, const Msg& m) {
        if (m.year <= p.year) return;
        p.year = m.year;
        p.sums[m.year] = m.sum;
        p.played = false;
        p.turns.clear();
        p.EndAtTheLastYear();
    }

    void Deliver(Peer& p, const Msg& m) {
        if (p.id == successor_) Step();
        switch (m.kind) {
            case Kind::Left: {
                p.view.erase(m.from);
                p.turns.erase(m.from);
                if (m.from == p.machine.Server()) {
                    std::set<uint32_t> survivors = p.view;
                    survivors.erase(p.id);
                    Do(p, p.machine.ServerGone(p.id, *p.view.rbegin(), survivors, p.year, now_));
                } else {
                    Do(p, p.machine.Left(m.from, p.year));
                }
                break;
            }
            case Kind::Result:
                // From its server, or a survivor's newer result to this peer gathering.
                if (m.from == p.machine.Server() ||
                    (p.machine.Gathering() && p.machine.Awaited().contains(m.from)))
                    Take(p, m);
                AfterStep();
                break;
            case Kind::Turn:
                if ((p.Serving() || p.machine.Gathering()) && m.year == p.year) p.turns.insert(m.from);
                AfterStep();
                break;
            case Kind::Call:
                Do(p, p.machine.Called(m.from, static_cast<uint8_t>(m.year), static_cast<uint8_t>(p.year)));
                break;
            case Kind::Answer:
                if (p.machine.Gathering() && m.played && m.year == p.year) p.turns.insert(m.from);
                Do(p, p.machine.Answered(m.from, static_cast<uint8_t>(m.year), static_cast<uint8_t>(p.year)));
                break;
        }
    }

    // A turn is played, or the server computes a year; false when neither can be.
    bool PlayOrCompute() {
        for (auto& [id, p] : peers_) {
            if (!p.alive || p.played || p.year >= kLastYear) continue;
            p.played = true;
            if (p.Serving() || p.machine.Gathering())
                p.turns.insert(id);
            else
                Send(p, p.machine.Server(), {.kind = Kind::Turn, .year = p.year});
            AfterStep();
            return true;
        }
        for (auto& [id, p] : peers_) {
            if (!p.alive || !p.Serving() || !p.played || p.year >= kLastYear) continue;
            std::set<uint32_t> others = p.view;
            others.erase(id);
            p.turns.insert(id);
            if (!std::includes(p.turns.begin(), p.turns.end(), others.begin(), others.end())) continue;
            const uint64_t sum = NextYear(p.sums[p.year], p.year + 1, p.view);
            Take(p, {Kind::Result, id, id, p.year + 1, sum});
            for (uint32_t o : others) Send(p, o, {.kind = Kind::Result, .year = p.year, .sum = sum});
            AfterStep();
            return true;
        }
        return false;
    }

    // Nothing moves: the bound of every gathering passes.
    bool TimePasses() {
        now_ += kBound;
        bool moved = false;
        for (auto& [id, p] : peers_) {
            if (!p.alive || !p.machine.Gathering()) continue;
            Do(p, p.machine.Tick(now_, static_cast<uint8_t>(p.year)));
            moved = true;
        }
        boundsPassed_ += moved ? 1 : 0;
        return moved;
    }

    Case c_;
    std::map<uint32_t, Peer> peers_;
    std::deque<Msg> queue_;
    std::vector<uint32_t> late_;  // survivors not yet told of the server's death
    uint32_t successor_ = 0;
    int steps_ = 0;
    bool dying_ = false;
    int boundsPassed_ = 0;
    TClock::time_point now_{};
};

// Every subset of `items`.
std::vector<std::set<uint32_t>> Subsets(const std::vector<uint32_t>& items) {
    std::vector<std::set<uint32_t>> all;
    for (unsigned mask = 0; mask < (1u << items.size()); ++mask) {
        std::set<uint32_t> s;
        for (size_t i = 0; i < items.size(); ++i)
            if (mask & (1u << i)) s.insert(items[i]);
        all.push_back(s);
    }
    return all;
}

TEST(Succession, EveryDeathOfTheServerAndOfItsSuccessorEndsInOneGame) {
    int cases = 0;
    for (int deathYear : {3, kLastYear})
        for (int n = 2; n <= 4; ++n) {
            std::vector<uint32_t> clients;
            for (uint32_t id = 2; id <= static_cast<uint32_t>(n); ++id) clients.push_back(id);
            for (const auto& got : Subsets(clients)) {
                for (const auto& played : Subsets({got.begin(), got.end()})) {
                    for (bool late : {false, true}) {
                        Case c{deathYear, n, got, played, late};
                        // Undisturbed, then the successor dies after each of its steps.
                        const int steps = Model(c).Run();
                        for (int d = -1; d <= steps; ++d) {
                            c.successorDiesAt = d;
                            SCOPED_TRACE(c.Describe());
                            Model model(c);
                            model.Run();
                            model.ExpectOneGamePlayedToTheEnd();
                            ++cases;
                            if (HasFailure()) return;
                        }
                    }
                }
            }
        }
    EXPECT_GT(cases, 0);
}

// A survivor that never answers (a frozen process) holds the step up to the bound only.
TEST(Succession, ASilentSurvivorHoldsTheSuccessorUpToTheBoundOnly) {
    TSuccession s(kBound);
    s.Start(1);
    const TClock::time_point t0{};
    const TSuccessionActions call = s.ServerGone(3, 3, {2, 4}, 5, t0);
    EXPECT_TRUE(call.call);
    EXPECT_FALSE(s.Answered(4, 5, 5).tookOver);
    EXPECT_FALSE(s.Tick(t0 + kBound - 1ms, 5).tookOver);
    const TSuccessionActions over = s.Tick(t0 + kBound, 5);
    EXPECT_TRUE(over.tookOver);
    EXPECT_TRUE(over.behind.empty());
    EXPECT_FALSE(s.Succeeding());
}

// A survivor answers the successor it computed, also when that one's call came
// before it knew the server gone, and never another caller.
TEST(Succession, ASurvivorAnswersOnlyItsSuccessorsCall) {
    struct Step {
        const char* name;
        bool callFirst;
        uint32_t caller;
        uint32_t answerTo;
    };
    for (const Step& t : {Step{"call, then the death", true, 4, 4}, Step{"death, then the call", false, 4, 4},
                          Step{"another caller", true, 3, 0}, Step{"another caller later", false, 3, 0}}) {
        SCOPED_TRACE(t.name);
        TSuccession s(kBound);
        s.Start(1);
        TSuccessionActions a;
        if (t.callFirst) {
            EXPECT_EQ(s.Called(t.caller, 4, 5).answerTo, 0u);
        }
        a = s.ServerGone(2, 4, {3, 4}, 5, {});
        if (!t.callFirst) a = s.Called(t.caller, 4, 5);
        EXPECT_EQ(a.answerTo, t.answerTo);
        if (t.answerTo != 0) {
            EXPECT_TRUE(a.answerWithResult);  // its year 5 is newer than the caller's 4
        }
    }
}

// A peer whose game ended gives its end to the successor, also when the call
// came before it ended, and is free to go once the successor has it; one that
// served the end is free at once.
TEST(Succession, APeerThatEndedGivesTheEndToItsSuccessor) {
    for (bool callFirst : {true, false}) {
        SCOPED_TRACE(callFirst ? "call, then the end" : "end, then the call");
        TSuccession s(kBound);
        s.Start(1);
        if (callFirst) {
            EXPECT_EQ(s.Called(4, 5, 5).answerTo, 0u);
        }
        s.End(6, false);
        EXPECT_FALSE(s.EndSettled(2));
        TSuccessionActions a = s.ServerGone(2, 4, {3, 4}, 6, {});
        if (!callFirst) a = s.Called(4, 5, 6);
        EXPECT_EQ(a.answerTo, 4u);
        EXPECT_TRUE(a.answerWithResult);
        EXPECT_TRUE(s.EndSettled(2));
    }
    TSuccession served(kBound);
    served.Start(1);
    served.End(6, true);
    EXPECT_TRUE(served.EndSettled(1));
}

// A call is the successor's by the rule only: the one this peer awaits, or the
// heir of the server (or successor) it follows, should that one be gone; a
// peer that serves or gathers takes no call.
TEST(Succession, OnlyTheSuccessorByTheRuleCalls) {
    struct Case {
        const char* step;
        uint32_t caller;
        bool taken;
    };
    // Peer 2 follows server 1, whose heir is 4; once 1 is gone it awaits 4, whose heir is 3.
    const auto following = [] {
        auto s = std::make_unique<TSuccession>(kBound);
        s->Start(1);
        return s;
    };
    const auto awaiting = [&] {
        auto s = following();
        (void)s->ServerGone(2, 4, {3, 4}, 5, {});
        return s;
    };
    const auto ended = [&] {
        auto s = following();
        s->End(6, false);
        return s;
    };
    const auto endedServerGone = [&] {
        auto s = ended();
        (void)s->ServerGone(2, 4, {3, 4}, 6, {});
        return s;
    };
    const struct {
        std::function<std::unique_ptr<TSuccession>()> make;
        uint32_t heir;
        std::vector<Case> cases;
    } steps[] = {
        {following,
         4,
         {{"following: the heir", 4, true},
          {"following: another", 3, false},
          {"following: the server", 1, false},
          {"following: itself", 2, false}}},
        {awaiting,
         3,
         {{"awaiting: the successor", 4, true},
          {"awaiting: its heir", 3, true},
          {"awaiting: the dead server", 1, false}}},
        {ended, 4, {{"ended: the heir", 4, true}, {"ended: another", 3, false}}},
        {endedServerGone,
         3,
         {{"ended, server gone: the successor", 4, true}, {"ended, server gone: another", 5, false}}},
    };
    for (const auto& step : steps) {
        const auto s = step.make();
        for (const Case& c : step.cases)
            EXPECT_EQ(s->CallerIsSuccessor(c.caller, step.heir, 2), c.taken) << c.step;
    }
    // The successor gathering, and the server, take no call.
    TSuccession gathering(kBound);
    gathering.Start(1);
    (void)gathering.ServerGone(4, 4, {2, 3}, 5, {});
    EXPECT_FALSE(gathering.CallerIsSuccessor(3, 3, 4));
    TSuccession serving(kBound);
    serving.Start(2);
    EXPECT_FALSE(serving.CallerIsSuccessor(4, 4, 2));
}

// Calls repeated by the successor bring one answer, also from a peer whose
// game ended, which answers with its whole final state.
TEST(Succession, EachSuccessorIsAnsweredOnce) {
    for (bool endedFirst : {false, true}) {
        SCOPED_TRACE(endedFirst ? "ended" : "playing");
        TSuccession s(kBound);
        s.Start(1);
        if (endedFirst) s.End(6, false);
        (void)s.ServerGone(2, 4, {3, 4}, 6, {});
        int answers = 0;
        for (int call = 0; call < 20; ++call) answers += s.Called(4, 5, 6).answerTo == 4 ? 1 : 0;
        EXPECT_EQ(answers, 1);
    }
}

// The dead server computed one year: the successor takes a survivor's result
// one year newer than the year it called with; holding none, it goes on from
// the newest offered, an older one being a survivor behind or a replay. Of two
// results of one year that differ, it takes neither.
TEST(Succession, ASurvivorsResultIsTakenOnlyOneYearOnAndWhenNoneDiffers) {
    using TOffer = TSuccession::TOffer;
    const auto gathering = [](uint8_t year) {
        auto s = std::make_unique<TSuccession>(kBound);
        s->Start(1);
        (void)s->ServerGone(4, 4, {2, 3}, year, {});
        return s;
    };
    const struct {
        const char* what;
        uint8_t calledWith;
        std::vector<std::pair<uint8_t, uint64_t>> offers;  // year and digest
        std::vector<TOffer> answers;
    } cases[] = {
        {"one year on", 5, {{6, 1}}, {TOffer::Take}},
        {"the same year", 5, {{5, 1}}, {TOffer::OutsideTheYear}},
        {"a year back", 5, {{4, 1}}, {TOffer::OutsideTheYear}},
        {"two years on", 5, {{7, 1}}, {TOffer::OutsideTheYear}},
        {"sixty years on", 5, {{65, 1}}, {TOffer::OutsideTheYear}},
        {"the same result twice", 5, {{6, 1}, {6, 1}}, {TOffer::Take, TOffer::TakenAlready}},
        {"two that differ", 5, {{6, 1}, {6, 2}}, {TOffer::Take, TOffer::UnlikeTheOneTaken}},
        {"a forged year after the true one", 5, {{6, 1}, {9, 2}}, {TOffer::Take, TOffer::OutsideTheYear}},
        {"none held: any year", 0, {{9, 1}}, {TOffer::Take}},
        {"none held: a year back after the newest", 0, {{9, 1}, {8, 1}}, {TOffer::Take, TOffer::Older}},
        {"none held: the newer after a year back", 0, {{8, 1}, {9, 2}}, {TOffer::Take, TOffer::Take}},
        {"none held: a replay between the newest twice",
         0,
         {{9, 1}, {8, 2}, {9, 1}},
         {TOffer::Take, TOffer::Older, TOffer::TakenAlready}},
        {"none held: a replay again after the newest",
         0,
         {{8, 2}, {9, 1}, {8, 2}},
         {TOffer::Take, TOffer::Take, TOffer::Older}},
        {"none held: two of the newest year that differ",
         0,
         {{9, 1}, {9, 2}},
         {TOffer::Take, TOffer::UnlikeTheOneTaken}},
        {"none held: two of an older year that differ",
         0,
         {{8, 1}, {9, 2}, {8, 3}},
         {TOffer::Take, TOffer::Take, TOffer::UnlikeTheOneTaken}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = gathering(c.calledWith);
        for (size_t i = 0; i < c.offers.size(); ++i)
            EXPECT_EQ(s->OfferedResult(c.offers[i].first, c.offers[i].second), c.answers[i]) << i;
    }
}

}  // namespace
}  // namespace kordalt
