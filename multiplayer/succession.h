// The passing of the game server's role as one agreed step. When the server is
// gone (it died, or left with the hand-over), every peer computes the same
// successor from the roster and the states. The successor calls the
// survivors with the year it holds; each survivor answers once, with the year
// of its latest result (and that result when it is newer than the caller's)
// and its turn of that year when played. The successor waits for every
// survivor's answer, bounded in time, goes on from the newest result, sends
// it to those behind and keeps every turn it was given. A successor that dies
// during the step leaves it to the next one, who starts it again.
//
// No sockets, no game state: the year loop feeds it the facts and carries
// out what it answers.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace kordalt {

// What this peer sends after an event.
struct TSuccessionActions {
    bool call = false;              // the successor calls every survivor with its year
    uint32_t answerTo = 0;          // a survivor answers this successor
    bool answerWithResult = false;  // ... sending its result first: it is newer than the caller's
    bool tookOver = false;          // the gathering is over: this peer serves from now on
    std::vector<uint32_t> behind;   // ... and sends its result to these survivors
};

class TSuccession {
public:
    using TClock = std::chrono::steady_clock;
    enum class TStep : uint8_t {
        Following,     // a known server serves, or this peer does
        AwaitingCall,  // the server is gone; this peer awaits its successor's call
        Gathering,     // this peer is the successor; it awaits the survivors' answers
        Ended,         // this peer holds the final result; it gives it to any successor's call
    };

    // How long a successor waits for the survivors' answers.
    explicit TSuccession(std::chrono::milliseconds bound) : bound_(bound) {}

    // A run starts with `server`, the lobby's server, serving.
    void Start(uint32_t server);
    uint32_t Server() const { return server_; }
    TStep Step() const { return step_; }
    bool Gathering() const { return step_ == TStep::Gathering; }
    // The successor this peer awaits or follows took the role after the server was gone.
    bool Succeeding() const { return step_ == TStep::AwaitingCall || step_ == TStep::Gathering; }

    // The server (or the successor awaited) is gone. `successor` is the rule's
    // choice among those still in the game; `survivors` are the others who play
    // a living state, this peer left out.
    TSuccessionActions ServerGone(uint32_t self, uint32_t successor, const std::set<uint32_t>& survivors,
                                  uint8_t ownYear, TClock::time_point now);
    // The game ended here with the final result of `year`, which this peer keeps
    // for a successor of a server that died sending it. Should it be that
    // successor itself, it calls the survivors and sends the end to those behind.
    // `served`: this peer computed the end as the server.
    void End(uint8_t year, bool served);
    bool Ended() const { return step_ == TStep::Ended; }
    uint8_t EndedYear() const { return endedYear_; }
    // Ended as the server, or the server has gone since and its successor got
    // the end or is `self` and gave it to every survivor: nobody needs this
    // peer's end any more.
    bool EndSettled(uint32_t self) const;
    // Whether `caller` calls as the successor by the rule: the successor this
    // peer awaits, or `heir`, who succeeds the server (or the successor) this
    // peer follows by the rule over its facts, should that one be gone. Nobody
    // calls a peer that serves or gathers.
    bool CallerIsSuccessor(uint32_t caller, uint32_t heir, uint32_t self) const;
    // A successor's call with the year it holds; `ownYear` is this peer's. Each
    // successor is answered once.
    TSuccessionActions Called(uint32_t from, uint8_t callerYear, uint8_t ownYear);
    // A survivor's result offered to this successor: its year and a digest of
    // what the dead server sent everyone alike. The dead server computed one
    // year: a result is taken when it is one year newer than the year the
    // successor called with; when it held none, when it is newer than every
    // one offered before (an older one is a survivor behind, or a replay).
    // Where two survivors hold results of one year that differ, the successor
    // cannot tell which one the server sent: it takes neither.
    enum class TOffer : uint8_t { Take, TakenAlready, Older, OutsideTheYear, UnlikeTheOneTaken };
    TOffer OfferedResult(uint8_t year, uint64_t shared);
    // A survivor's answer: the year of its latest result (its newer result, and
    // its turn, were taken before). `ownYear` is the successor's year now.
    TSuccessionActions Answered(uint32_t from, uint8_t year, uint8_t ownYear);
    // A survivor left the session; `ownYear` as above.
    TSuccessionActions Left(uint32_t id, uint8_t ownYear);
    // Time passes: a survivor that has not answered within the bound has left.
    TSuccessionActions Tick(TClock::time_point now, uint8_t ownYear);
    // Survivors whose answer the successor awaits.
    const std::set<uint32_t>& Awaited() const { return awaited_; }

private:
    TSuccessionActions AnswerCall(uint8_t callerYear, uint8_t ownYear);
    TSuccessionActions AnswerWithTheEnd(uint32_t caller, uint8_t callerYear);
    TSuccessionActions FinishWhenAllAnswered(uint8_t ownYear);

    std::chrono::milliseconds bound_;
    TStep step_ = TStep::Following;
    uint32_t server_ = 0;  // the server, or the successor awaited
    std::set<uint32_t> awaited_;
    std::map<uint32_t, uint8_t> answeredYears_;
    uint8_t calledWith_ = 0;               // the successor's year when it called
    std::map<uint8_t, uint64_t> offered_;  // the digest of each year offered
    TClock::time_point deadline_{};
    uint8_t endedYear_ = 0;
    bool servedTheEnd_ = false;
    bool serverGoneSinceEnd_ = false;
    std::set<uint32_t> answeredSinceEnd_;  // callers this peer gave its end
    // Calls taken before this peer knew the server gone: caller and year.
    std::map<uint32_t, uint8_t> calls_;
};

}  // namespace kordalt
