// The local player's incoming messages, oldest first, and the player list as
// the application has seen it through the messages it has taken.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/session/dplay.h"

namespace kordalt::dplay {

struct PlayerEntry {
    DPID id;
    std::string name;
};

class ReceiveQueue {
public:
    // A local player was created; `players` is the session's player list at that moment.
    void Begin(DPID self, IDPSignal* signal, std::vector<PlayerEntry> players);
    // The local player is gone: drops the messages; no Set() follows once this returns.
    void End();
    bool Active() const;
    DPID Self() const;

    // `via`: the node whose link brought the message (0: none), whose bytes waiting BytesVia counts.
    void PushData(DPID from, DPID to, const uint8_t* data, size_t size, uint32_t via = 0);
    // Takes a block that holds the message at `offset`.
    void PushData(DPID from, DPID to, std::unique_ptr<uint8_t[]> block, size_t capacity, size_t offset,
                  size_t size, uint32_t via = 0);
    void PushCreate(const PlayerEntry& player, uint32_t currentPlayers);
    void PushDestroy(const PlayerEntry& player);
    // Nothing is queued after the loss, until Begin or End.
    void PushSessionLost();
    // Drops the messages waiting (the session is about to be lost).
    void DropWaiting();
    void PushHost();

    HRESULT Receive(DPID* from, DPID* to, uint32_t flags, void* data, uint32_t* size);
    // A block of at least `size` bytes, reusing one of a message already taken.
    std::unique_ptr<uint8_t[]> TakeBlock(size_t size, size_t& capacity);
    // Players in creation order, the own one included; empty when not Active().
    std::vector<PlayerEntry> View() const;
    // Bytes held by the messages waiting, their own records included.
    size_t Bytes() const;
    // Of them, those of the messages that came by node `via`'s link.
    size_t BytesVia(uint32_t via) const;

private:
    struct Message {
        DPID from = 0;
        uint32_t sysType = 0;  // from == 0
        PlayerEntry player{};
        uint32_t currentPlayers = 0;
        std::unique_ptr<uint8_t[]> block;  // from != 0: the message is `size` bytes at `offset`
        size_t offset = 0, size = 0;
        size_t capacity = 0;  // of the block
        uint32_t via = 0;
    };
    void Push(Message m);
    static uint32_t Size(const Message& m);
    static size_t Held(const Message& m);
    void Render(const Message& m, uint8_t* out) const;
    void Apply(const Message& m);

    std::mutex signalM_;           // taken before m_
    IDPSignal* signal_ = nullptr;  // guarded by signalM_
    mutable std::mutex m_;
    DPID self_ = 0;
    bool lost_ = false;
    std::deque<Message> queue_;
    size_t bytes_ = 0;                     // Held() of queue_'s messages
    std::map<uint32_t, size_t> bytesVia_;  // the same by node, of those that came by a node's link
    std::vector<PlayerEntry> view_;
    struct Spare {
        std::unique_ptr<uint8_t[]> block;
        size_t capacity;
    };
    std::vector<Spare> spares_;  // blocks of large messages taken, for reuse
};

}  // namespace kordalt::dplay
