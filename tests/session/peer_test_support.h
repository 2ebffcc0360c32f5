// Test side of the session component: the in-memory service behind the
// component's service interface, a scripted session object, and waiting on
// the user-interface thread with a bound.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/session/address.h"
#include "platform/session/com_object.h"
#include "platform/session/memory_directplay.h"
#include "platform/session/receive_queue.h"
#include "session/peer_play.h"
#include "support/hang_limit.h"
#include "support/test_address.h"

namespace kordalt::test {

using namespace std::chrono_literals;

inline const std::string kGameGuid = "{00000000-0000-0000-0000-123000000000}";

// Runs the user-interface thread's events until `done` holds or `timeout` passes.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = kHangLimit) {
    return QTest::qWaitFor(done, static_cast<int>(timeout.count()));
}
// Runs the user-interface thread's events for `span`.
inline void Pump(std::chrono::milliseconds span = 100ms) { QTest::qWait(static_cast<int>(span.count())); }

// Every service call goes to one in-memory network; the lobby records the
// address elements it was asked to build.
class MemoryService final : public IPeerPlayService {
public:
    dplay::HRESULT Create(const dplay::GUID* provider, dplay::IDirectPlay** directPlay) override;
    dplay::HRESULT EnumerateProviders(dplay::LPDPENUMDPCALLBACKA callback, void* context) override;
    dplay::HRESULT CreateLobby(dplay::IDirectPlayLobby** lobby) override;

    dplay::MemoryNetwork network;
    // Data types of the elements of the last address built.
    std::vector<dplay::GUID> lastElements;
    // Made by the next Create instead of a network object (one reference given away).
    dplay::IDirectPlay4A* nextObject = nullptr;
    std::vector<dplay::IDirectPlay4A*> created;  // not owned
    bool failLobby = false, failCreate = false;
    bool tcpIpOnly = false;  // lists "TCP/IP" alone, as the session library does
};

// Collects what the application's exception display is given.
class ShownErrors {
public:
    ShownErrors();
    ~ShownErrors();
    std::vector<std::string> texts;
};

// A component whose events are recorded as lines ("open", "add anna", "msg anna hi", ...).
struct Recorder {
    explicit Recorder(TCustomPeerPlay& peer);
    ~Recorder();  // the component may outlive the recorder
    TCustomPeerPlay& peer;
    std::vector<std::string> events;
    std::vector<std::string> messages;  // texts of OnMessage, in order
    bool onUiThread = true;             // every event ran on the user-interface thread
};

// The session object of a player who joins a session of `others` (in joining
// order): its first read of the player list lists the first `listed` of them,
// and the others' create notices follow, as a roster that is late would give
// them. The session reports `host` (a player's id, this player's own
// included; 0: none) as its host until the test says otherwise.
class JoinScript final : public dplay::ComObject<dplay::IDirectPlay4A> {
public:
    JoinScript(dplay::DPID self, std::vector<dplay::PlayerEntry> others, size_t listed, dplay::DPID host);

    // The session makes this player its host, as host migration does.
    void BecomeHost();
    // Sends the session's notice that `id` left.
    void Leaves(dplay::DPID id);
    // A message of player `from` to this player.
    void Delivers(dplay::DPID from, const std::vector<uint8_t>& message) {
        queue_.PushData(from, self_, message.data(), message.size());
    }

    dplay::HRESULT InitializeConnection(const void*, uint32_t) override { return dplay::DP_OK; }
    dplay::HRESULT EnumSessions(dplay::DPSESSIONDESC2* desc, uint32_t,
                                dplay::LPDPENUMSESSIONSCALLBACK2 callback, void* context, uint32_t) override;
    dplay::HRESULT Open(dplay::DPSESSIONDESC2*, uint32_t) override { return dplay::DP_OK; }
    dplay::HRESULT Close() override { return dplay::DP_OK; }
    dplay::HRESULT CreatePlayer(dplay::DPID* id, const dplay::DPNAME* name, dplay::IDPSignal* event,
                                const void*, uint32_t, uint32_t) override;
    dplay::HRESULT DestroyPlayer(dplay::DPID) override;
    dplay::HRESULT EnumPlayers(const dplay::GUID*, dplay::LPDPENUMPLAYERSCALLBACK2 callback, void* context,
                               uint32_t flags) override;
    dplay::HRESULT GetCaps(dplay::DPCAPS* caps, uint32_t) override;
    dplay::HRESULT GetPlayerAddress(dplay::DPID, void*, uint32_t*) override {
        return dplay::DPERR_UNSUPPORTED;
    }
    dplay::HRESULT Send(dplay::DPID, dplay::DPID, uint32_t, const void*, uint32_t) override {
        return dplay::DP_OK;
    }
    dplay::HRESULT SendEx(dplay::DPID, dplay::DPID, uint32_t, const void*, uint32_t, uint32_t, uint32_t,
                          void*, uint32_t*) override {
        return dplay::DP_OK;
    }
    dplay::HRESULT Receive(dplay::DPID* from, dplay::DPID* to, uint32_t flags, void* data,
                           uint32_t* size) override {
        return queue_.Receive(from, to, flags, data, size);
    }

protected:
    std::span<const dplay::GUID* const> Ids() const override;

private:
    const dplay::DPID self_;
    const std::vector<dplay::PlayerEntry> others_;
    const size_t listed_;
    std::atomic<dplay::DPID> host_;
    dplay::ReceiveQueue queue_;
};

std::string Text(const void* data, int32_t size);
void Send(TCustomPeerPlay& peer, uint32_t to, const std::string& text);

}  // namespace kordalt::test
