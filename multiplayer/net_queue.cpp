/*
 * Holds incoming network messages in arrival order and hands each to the dispatcher once the
 * accepted code set lets it through. PeerPlayMessage and QueueNetMessage feed Enqueue, which
 * checks the size, the chat rate and a per-sender byte share before it copies. PumpNetQueue and
 * PopNetMessage take messages out through Take, which subtracts the bytes and opens a sealed
 * envelope. Because bytes_ and senderBytes_ count stored bytes, every removal must go through
 * Remove.
 */
#include "multiplayer/net_queue.h"

#include <algorithm>
#include <cstring>

#include "multiplayer/net_envelope.h"
#include "multiplayer/net_message_table.h"

namespace kordalt {

// Reads the first four bytes in host byte order, so the caller must supply at least four.
uint32_t NetMessageCode(const std::vector<uint8_t>& data) {
    uint32_t code = 0;
    std::memcpy(&code, data.data(), sizeof code);
    return code;
}

size_t MaxNetMessageSize(uint32_t code) {
    const TNetMessageKind* kind = FindNetMessageKind(code);
    return kind ? kind->largest() : 0;
}

TNetQueue::TNetQueue(TDispatcher dispatch, TErrorDisplay showError, TAdmission admit)
    : dispatch_(std::move(dispatch)), showError_(std::move(showError)), admit_(std::move(admit)) {}

void TNetQueue::PeerPlayMessage(uint32_t fromId, const void* data, int32_t dataSize) {
    // Shorter input holds no code and is dropped without a note.
    if (dataSize < 4) return;
    const auto size = static_cast<size_t>(dataSize);
    uint32_t code = 0;
    std::memcpy(&code, data, sizeof code);
    // Only the envelope head is read here. Enqueue judges the code and size of the inner message
    // but stores the envelope bytes.
    if (code == dx_Compressed) {
        const auto head = ReadEnvelopeHead(data, size);
        if (!head) return Damaged(fromId, head.Why());
        Enqueue(fromId, {static_cast<const uint8_t*>(data), size}, head->code, head->size, true);
    } else {
        QueueNetMessage(data, size, fromId);
    }
    // Pumping after each arrival dispatches at once any message the current step accepts.
    ProcessNetQueue();
}

void TNetQueue::QueueNetMessage(const void* data, size_t size, uint32_t senderId) {
    if (size < 4) return;
    uint32_t code = 0;
    std::memcpy(&code, data, sizeof code);
    Enqueue(senderId, {static_cast<const uint8_t*>(data), size}, code, size, false);
}

void TNetQueue::Enqueue(uint32_t senderId, std::span<const uint8_t> bytes, uint32_t code, size_t size,
                        bool sealed) {
    const size_t max = MaxNetMessageSize(code);
    if (max == 0) return Dropped(senderId, "unknown code", "code " + std::to_string(code));
    if (size > max)
        return Dropped(senderId, "too long",
                       "code " + std::to_string(code) + " of " + std::to_string(size) + " bytes");
    // Chat is rate-limited before the sender's byte share is looked up.
    if (code == dx_Connect_Msg && !ChatLineAllowed(senderId)) return;
    // Sealed messages count their envelope size. Example: with ByteLimit 40 MiB and 39 MiB held, a
    // 2 MiB message of a code the step does not accept is dropped, while one it accepts is queued
    // anyway.
    size_t& held = senderBytes_[senderId];
    if (!AcceptedMessages.test(code) && held + bytes.size() > ByteLimit)
        return Dropped(senderId, "share full",
                       "its waiting messages hold " + std::to_string(held) + " bytes");
    queue_.push_back({{senderId, std::vector<uint8_t>(bytes.begin(), bytes.end())}, code, sealed});
    bytes_ += bytes.size();
    held += bytes.size();
}

bool TNetQueue::Open(TWaiting& waiting) {
    const uint32_t sender = waiting.item.SenderID;
    // admit_ answers nullopt to refuse and notes the refusal itself; otherwise its answer caps the
    // decompressed size.
    const std::optional<size_t> largest =
        admit_ ? admit_(sender, waiting.code) : MaxNetMessageSize(waiting.code);
    if (!largest) return false;
    auto inner = DecompressMessage(waiting.item.Data.data(), waiting.item.Data.size(), *largest);
    if (!inner) {
        Damaged(sender, inner.Why());
        return false;
    }
    waiting.item.Data = std::move(*inner);
    return true;
}

std::optional<NetQueueItem> TNetQueue::Take(std::deque<TWaiting>::iterator at) {
    TWaiting waiting = std::move(*at);
    queue_.erase(at);
    // Remove runs before Open, while Data is still the envelope, so exactly the bytes Enqueue
    // added are subtracted.
    Remove(waiting.item);
    if (waiting.sealed && !Open(waiting)) return std::nullopt;
    return std::move(waiting.item);
}

void TNetQueue::Damaged(uint32_t senderId, const std::string& why) {
    Dropped(senderId, "damaged envelope", why);
    // Every damaged envelope is noted, but only each sender's first is shown, until ClearNetQueue
    // empties shownDamaged_.
    if (shownDamaged_.insert(senderId).second && showError_) showError_(why);
}

bool TNetQueue::ChatLineAllowed(uint32_t senderId) {
    const auto now = Clock();
    auto [it, added] = chat_.try_emplace(senderId);
    TChatAllowance& a = it->second;
    if (!added) {
        const std::chrono::duration<double> since = now - a.at;
        a.lines = std::min(kChatBurst, a.lines + since.count() * kChatLinesPerSecond);
    }
    // The time is stamped on refusal too, so the refill counts from the latest line.
    a.at = now;
    if (a.lines >= 1) {
        a.lines -= 1;
        return true;
    }
    Dropped(
        senderId, "chat",
        "chat lines come faster than " + std::to_string(static_cast<int>(kChatLinesPerSecond)) + " a second");
    return false;
}

void TNetQueue::Dropped(uint32_t senderId, const std::string& kind, const std::string& why) {
    Refusals.Note(std::to_string(senderId), kind,
                  "net queue: dropped a message of player " + std::to_string(senderId) + ": " + why);
}

void TNetQueue::Remove(const NetQueueItem& item) {
    bytes_ -= item.Data.size();
    auto held = senderBytes_.find(item.SenderID);
    held->second -= item.Data.size();
    if (held->second == 0) senderBytes_.erase(held);
}

void TNetQueue::ClearNetQueue() {
    queue_.clear();
    bytes_ = 0;
    senderBytes_.clear();
    chat_.clear();
    shownDamaged_.clear();
    // Chat allowances reset as well, so every sender starts again with a full burst.
    Refusals.Flush();
}

void TNetQueue::DropMessages(const TNetCodeSet& set) {
    std::erase_if(queue_, [&](const TWaiting& waiting) {
        // Codes from 255 up are never tested against the set and stay queued.
        if (waiting.code >= 255 || !set.test(waiting.code)) return false;
        Remove(waiting.item);
        return true;
    });
}

uint32_t TNetQueue::PeekNetMessageCode() const { return queue_.empty() ? 255 : queue_.front().code; }

std::optional<NetQueueItem> TNetQueue::PopNetMessage() {
    while (!queue_.empty())
        if (auto item = Take(queue_.begin())) return item;
    return std::nullopt;
}

void TNetQueue::PumpNetQueue(TNetCodeSet set) {
    // The queue is searched afresh each round: a dispatch may run a message
    // loop that queues (and pumps) further messages.
    for (;;) {
        auto accepted = std::find_if(queue_.begin(), queue_.end(), [&](const TWaiting& waiting) {
            return waiting.code < 255 && set.test(waiting.code);
        });
        if (accepted == queue_.end()) return;
        // Take removes the item before dispatch, so a later round's search cannot meet it again.
        if (auto item = Take(accepted)) dispatch_(*item);
    }
}

bool TNetQueue::Holds(uint32_t code) const {
    return std::any_of(queue_.begin(), queue_.end(),
                       [code](const TWaiting& waiting) { return waiting.code == code; });
}

bool TNetQueue::Holds(uint32_t code, uint32_t senderId) const {
    return std::any_of(queue_.begin(), queue_.end(), [&](const TWaiting& waiting) {
        return waiting.item.SenderID == senderId && waiting.code == code;
    });
}

void TNetQueue::SetAcceptedMessages(const TNetCodeSet& set) {
    AcceptedMessages = set;
    // Pumps at once, so messages that waited for the new step go out now.
    ProcessNetQueue();
}

}  // namespace kordalt
