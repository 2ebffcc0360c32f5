// The incoming queue of a network game and its gate: messages wait in arrival
// order and are dispatched while the program's current step accepts them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "multiplayer/net_codes.h"
#include "multiplayer/refusal_log.h"

namespace kordalt {

struct NetQueueItem {
    uint32_t SenderID = 0;
    std::vector<uint8_t> Data;  // the whole inner message, at least 4 bytes
};

// The largest message of `code` its layout allows; 0 for codes outside the message set.
size_t MaxNetMessageSize(uint32_t code);
// What one sender's waiting messages may hold at most, in bytes: twice the largest message.
constexpr size_t kNetQueueByteLimit = 40u << 20;

// Chat lines a sender may send at once, and how many a second after that.
constexpr double kChatBurst = 30;
constexpr double kChatLinesPerSecond = 2;

class TNetQueue {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    using TDispatcher = std::function<void(const NetQueueItem& item)>;
    using TErrorDisplay = std::function<void(const std::string& text)>;
    // Whether this peer takes a message of `code` from `senderId` now, judged
    // before its body is decoded: its largest size, or nothing when it is
    // refused (and noted).
    using TAdmission = std::function<std::optional<size_t>(uint32_t senderId, uint32_t code)>;

    // Without `admit`, a compressed message is opened up to its code's largest size.
    TNetQueue(TDispatcher dispatch, TErrorDisplay showError, TAdmission admit = nullptr);

    // The session component's message handler: queues the message and
    // dispatches what the gate lets through. A compressed message waits in its
    // envelope, of which only its code and size are read; it is opened when
    // the gate lets it through and `admit` takes it, never past its code's
    // largest size. A damaged envelope is dropped: the first of each sender is
    // shown, every one is noted in Refusals.
    void PeerPlayMessage(uint32_t fromId, const void* data, int32_t dataSize);

    // Appends a copy. Dropped (and noted in Refusals): a message
    // shorter than a code, of a code outside the message set, longer than its
    // code's layout allows, or that the current step holds and that would take
    // its sender's waiting messages over ByteLimit. One sender's flood thus
    // never keeps another's messages out, nor a message the step takes. A
    // sender's chat lines beyond kChatBurst and kChatLinesPerSecond are
    // dropped.
    void QueueNetMessage(const void* data, size_t size, uint32_t senderId);
    // The code of the head item; 255 when the queue is empty.
    uint32_t PeekNetMessageCode() const;
    // The head item, opened; an envelope that does not open is dropped for the next.
    std::optional<NetQueueItem> PopNetMessage();
    // Dispatches, from the head on, every waiting message that `set` accepts;
    // messages it does not accept stay queued in their order.
    void PumpNetQueue(TNetCodeSet set);
    void ProcessNetQueue() { PumpNetQueue(AcceptedMessages); }
    void SetAcceptedMessages(const TNetCodeSet& set);
    // Drops the waiting messages of the codes in `set`.
    void DropMessages(const TNetCodeSet& set);
    // Empties the queue, forgets whose damaged envelopes were shown and writes
    // the refusals counted.
    void ClearNetQueue();

    size_t Count() const { return queue_.size(); }
    size_t Bytes() const { return bytes_; }
    // A message of `code` waits in the queue.
    bool Holds(uint32_t code) const;
    bool Holds(uint32_t code, uint32_t senderId) const;
    TNetCodeSet AcceptedMessages;           // empty: nothing is dispatched
    size_t ByteLimit = kNetQueueByteLimit;  // per sender
    TClock Clock = std::chrono::steady_clock::now;
    // Messages this peer dropped or refused, its dispatcher's refusals too.
    TRefusalLog Refusals{[this] { return Clock(); }};

private:
    struct TChatAllowance {
        double lines = kChatBurst;
        std::chrono::steady_clock::time_point at;
    };
    // A waiting message; a compressed one is kept in its envelope till it is opened.
    struct TWaiting {
        NetQueueItem item;
        uint32_t code;
        bool sealed;
    };

    // Queues a copy of `bytes`, a message or its envelope (`sealed`), whose
    // inner message has `code` and holds `size` bytes; or drops it.
    void Enqueue(uint32_t senderId, std::span<const uint8_t> bytes, uint32_t code, size_t size, bool sealed);
    // Opens a sealed message in place; false when it is refused or damaged.
    bool Open(TWaiting& waiting);
    // Takes `at` out of the queue, opened; nothing when it does not open.
    std::optional<NetQueueItem> Take(std::deque<TWaiting>::iterator at);
    void Damaged(uint32_t senderId, const std::string& why);
    void Dropped(uint32_t senderId, const std::string& kind, const std::string& why);
    void Remove(const NetQueueItem& item);
    bool ChatLineAllowed(uint32_t senderId);

    TDispatcher dispatch_;
    TErrorDisplay showError_;
    TAdmission admit_;
    std::deque<TWaiting> queue_;
    size_t bytes_ = 0;
    std::map<uint32_t, size_t> senderBytes_;
    std::map<uint32_t, TChatAllowance> chat_;
    std::set<uint32_t> shownDamaged_;  // senders whose damaged envelope was shown
};

// The first 32-bit word of a message of at least 4 bytes.
uint32_t NetMessageCode(const std::vector<uint8_t>& data);

}  // namespace kordalt
