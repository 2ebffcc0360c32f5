/*
 * A state machine over TStep. Start sets Following with the lobby's server. ServerGone moves this
 * peer to AwaitingCall when another peer is the successor, or to Gathering when this peer is, and
 * then it awaits the survivors until the bound. Called, Answered, Left and Tick feed it later
 * events and return TSuccessionActions for the year loop to carry out. End moves it to Ended,
 * where later calls and a ServerGone hand out the final result instead. calls_ keeps calls that
 * arrived before this peer knew the server was gone.
 */
#include "multiplayer/succession.h"

namespace kordalt {

void TSuccession::Start(uint32_t server) {
    step_ = TStep::Following;
    server_ = server;
    awaited_.clear();
    answeredYears_.clear();
    calls_.clear();
    offered_.clear();
}

// Ending drops any gathering under way, but calls_ is kept so that a successor's earlier call can
// still be answered with the end.
void TSuccession::End(uint8_t year, bool served) {
    step_ = TStep::Ended;
    endedYear_ = year;
    servedTheEnd_ = served;
    serverGoneSinceEnd_ = false;
    answeredSinceEnd_.clear();
    awaited_.clear();
    answeredYears_.clear();
}

// Whoever succeeds the server learns the end from this peer.
TSuccessionActions TSuccession::AnswerWithTheEnd(uint32_t caller, uint8_t callerYear) {
    answeredSinceEnd_.insert(caller);
    TSuccessionActions a;
    a.answerTo = caller;
    // The result goes with the answer only when the end is newer than the caller's year: if the
    // game ended at year 5, a caller at 4 gets it and a caller at 5 does not.
    a.answerWithResult = endedYear_ > callerYear;
    return a;
}

bool TSuccession::EndSettled(uint32_t self) const {
    if (!Ended() || !awaited_.empty()) return false;
    // Settled when no survivor is still awaited and either this peer served the end, or the server
    // left after the end and its successor is none, this peer, or a caller already given the end.
    return servedTheEnd_ ||
           (serverGoneSinceEnd_ && (server_ == 0 || server_ == self || answeredSinceEnd_.contains(server_)));
}

TSuccessionActions TSuccession::ServerGone(uint32_t self, uint32_t successor,
                                           const std::set<uint32_t>& survivors, uint8_t ownYear,
                                           TClock::time_point now) {
    server_ = successor;
    if (Ended()) {
        serverGoneSinceEnd_ = true;
        if (successor != self) {
            // Its call may have come before this peer ended.
            auto call = calls_.find(successor);
            return call == calls_.end() ? TSuccessionActions{} : AnswerWithTheEnd(successor, call->second);
        }
        // The successor that ended the game calls the survivors to send them its end.
        awaited_ = survivors;
        TSuccessionActions a;
        a.call = !survivors.empty();
        return a;
    }
    awaited_.clear();
    answeredYears_.clear();
    if (successor != self) {
        step_ = TStep::AwaitingCall;
        auto call = calls_.find(successor);
        // A call from this successor that came before this peer knew the server was gone is
        // answered at once.
        return call == calls_.end() ? TSuccessionActions{} : AnswerCall(call->second, ownYear);
    }
    step_ = TStep::Gathering;
    awaited_ = survivors;
    deadline_ = now + bound_;
    calledWith_ = ownYear;
    offered_.clear();
    // With no survivors awaited, this finishes at once and returns tookOver.
    TSuccessionActions a = FinishWhenAllAnswered(ownYear);
    a.call = !survivors.empty();
    return a;
}

TSuccessionActions TSuccession::AnswerCall(uint8_t callerYear, uint8_t ownYear) {
    step_ = TStep::Following;
    TSuccessionActions a;
    a.answerTo = server_;
    a.answerWithResult = ownYear > callerYear;
    return a;
}

bool TSuccession::CallerIsSuccessor(uint32_t caller, uint32_t heir, uint32_t self) const {
    if (caller == self || server_ == self || step_ == TStep::Gathering) return false;
    const bool serverGone = step_ == TStep::AwaitingCall || (Ended() && serverGoneSinceEnd_);
    return caller == heir || (serverGone && caller == server_);
}

TSuccessionActions TSuccession::Called(uint32_t from, uint8_t callerYear, uint8_t ownYear) {
    if (Ended())
        return answeredSinceEnd_.contains(from) ? TSuccessionActions{} : AnswerWithTheEnd(from, callerYear);
    calls_[from] = callerYear;
    if (from != server_ || step_ != TStep::AwaitingCall) return {};
    return AnswerCall(callerYear, ownYear);
}

TSuccession::TOffer TSuccession::OfferedResult(uint8_t year, uint64_t shared) {
    // Called with year 7, only an offer of year 8 counts; a calledWith_ of 0 leaves offers
    // measured only against earlier ones.
    if (calledWith_ != 0 && year != calledWith_ + 1) return TOffer::OutsideTheYear;
    const bool newest = offered_.empty() || year > offered_.rbegin()->first;
    const auto [it, first] = offered_.try_emplace(year, shared);
    if (!first && it->second != shared) return TOffer::UnlikeTheOneTaken;
    if (newest) return TOffer::Take;
    // The same year again with the same digest is TakenAlready only while it is still the newest
    // offered; a new year below the newest, or a repeat of an older one, is Older.
    return first || year < offered_.rbegin()->first ? TOffer::Older : TOffer::TakenAlready;
}

TSuccessionActions TSuccession::Answered(uint32_t from, uint8_t year, uint8_t ownYear) {
    // While ended, each answer from an awaited survivor returns tookOver, with that survivor in
    // behind when its year is below the ended year.
    if (Ended() && awaited_.erase(from)) {
        // Nobody holds a newer result: the survivor behind gets the end at once.
        TSuccessionActions a;
        a.tookOver = true;
        if (year < endedYear_) a.behind.push_back(from);
        return a;
    }
    if (step_ != TStep::Gathering || !awaited_.erase(from)) return {};
    answeredYears_[from] = year;
    return FinishWhenAllAnswered(ownYear);
}

TSuccessionActions TSuccession::Left(uint32_t id, uint8_t ownYear) {
    calls_.erase(id);
    answeredYears_.erase(id);
    if (Ended()) awaited_.erase(id);
    if (step_ != TStep::Gathering || !awaited_.erase(id)) return {};
    return FinishWhenAllAnswered(ownYear);
}

TSuccessionActions TSuccession::Tick(TClock::time_point now, uint8_t ownYear) {
    // At the deadline every survivor still awaited is dropped, as if it had left.
    if (step_ != TStep::Gathering || now < deadline_) return {};
    awaited_.clear();
    return FinishWhenAllAnswered(ownYear);
}

TSuccessionActions TSuccession::FinishWhenAllAnswered(uint8_t ownYear) {
    if (!awaited_.empty()) return {};
    step_ = TStep::Following;
    calls_.clear();
    TSuccessionActions a;
    a.tookOver = true;
    // Only survivors behind the successor get its result: with its own year 6 and answers of 6 and
    // 5, only the second is listed.
    for (const auto& [id, year] : answeredYears_)
        if (year < ownYear) a.behind.push_back(id);
    answeredYears_.clear();
    return a;
}

}  // namespace kordalt
