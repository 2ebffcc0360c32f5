/*
 * Test doubles behind the peer component's tests. MemoryService hands out session objects, either
 * a preset one used once or one made on the in-memory network, and it hands out lobbies that keep
 * the data types of the last address they built. ShownErrors collects the texts of exceptions sent
 * to the application handler. JoinScript plays a session that is being joined: the players already
 * listed, others who arrive later through queued system messages, and host changes. Recorder turns
 * each event of a component into a line of text, so tests can compare whole sequences.
 */
#include "peer_test_support.h"

#include <QThread>
#include <cstring>

#include "controls/classic.h"

namespace kordalt::test {

using namespace dplay;

namespace {

// Each CreateCompoundAddress replaces the record with the data types of that call's elements, in
// order, and then builds the address with BuildAddress.
class RecordingLobby final : public ComObject<IDirectPlayLobby2A> {
public:
    explicit RecordingLobby(std::vector<GUID>& record) : record_(record) {}
    HRESULT CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* elements, uint32_t count, void* address,
                                  uint32_t* size) override {
        record_.clear();
        for (uint32_t i = 0; i < count; ++i) record_.push_back(elements[i].guidDataType);
        return BuildAddress(elements, count, address, size);
    }
    HRESULT EnumAddress(LPDPENUMADDRESSCALLBACK callback, const void* address, uint32_t size,
                        void* context) override {
        return WalkAddress(address, size, callback, context);
    }
    // Reporting that there is no lobby connection makes a component that checks for a lobby launch
    // go its own way.
    HRESULT GetConnectionSettings(uint32_t, void*, uint32_t*) override { return DPERR_NOTLOBBIED; }

protected:
    std::span<const GUID* const> Ids() const override {
        static const GUID* const ids[] = {&IID_IUnknown, &IID_IDirectPlayLobby, &IID_IDirectPlayLobby2A};
        return ids;
    }

private:
    // The lobby writes into a list owned by MemoryService, so it must not outlive that service.
    std::vector<GUID>& record_;
};

}  // namespace

// nextObject is used for one Create only and then cleared. Later calls make a fresh object on the
// in-memory network at the loopback address. Each object handed out is kept in created.
HRESULT MemoryService::Create(const GUID* provider, IDirectPlay** directPlay) {
    if (failCreate) return DPERR_UNSUPPORTED;
    IDirectPlay4A* object = nextObject ? nextObject : network.CreateDirectPlay("127.0.0.1", false);
    nextObject = nullptr;
    created.push_back(object);
    *directPlay = object;
    return DP_OK;
}

// Modem is listed first unless tcpIpOnly is set. TCP/IP is always listed.
HRESULT MemoryService::EnumerateProviders(LPDPENUMDPCALLBACKA callback, void* context) {
    if (!tcpIpOnly) callback(&DPSPGUID_MODEM, "Modem", 4, 0, context);
    callback(&DPSPGUID_TCPIP, "TCP/IP", 4, 0, context);
    return DP_OK;
}

HRESULT MemoryService::CreateLobby(IDirectPlayLobby** lobby) {
    if (failLobby) return DPERR_UNSUPPORTED;
    *lobby = new RecordingLobby(lastElements);
    return DP_OK;
}

ShownErrors::ShownErrors() {
    // The handler rethrows the stored exception to get its what() text and keep it for the test.
    SetApplicationExceptionHandler([this](QObject*, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            texts.emplace_back(e.what());
        }
    });
}

// The handler captures this, so it is removed before the object goes away.
ShownErrors::~ShownErrors() { SetApplicationExceptionHandler(nullptr); }

// The first listed entries of others are present when the join happens. The rest arrive afterwards
// as create messages.
JoinScript::JoinScript(DPID self, std::vector<PlayerEntry> others, size_t listed, DPID host)
    : self_(self), others_(std::move(others)), listed_(listed), host_(host) {}

// Later EnumPlayers calls flag the own player as host, and a host message is queued for the
// component to receive.
void JoinScript::BecomeHost() {
    host_ = self_;
    queue_.PushHost();
}

void JoinScript::Leaves(DPID id) {
    for (const PlayerEntry& p : others_)
        if (p.id == id) queue_.PushDestroy(p);
}

// One session is reported, a copy of the request named "scripted". If the callback asks to go on,
// it gets one timed-out call with no session.
HRESULT JoinScript::EnumSessions(DPSESSIONDESC2* desc, uint32_t, LPDPENUMSESSIONSCALLBACK2 callback,
                                 void* context, uint32_t) {
    DPSESSIONDESC2 session = *desc;
    session.lpszSessionNameA = "scripted";
    uint32_t timeout = 0;
    if (callback(&session, &timeout, 0, context)) callback(nullptr, &timeout, DPESC_TIMEDOUT, context);
    return DP_OK;
}

HRESULT JoinScript::CreatePlayer(DPID* id, const DPNAME* name, IDPSignal* event, const void*, uint32_t,
                                 uint32_t) {
    // The player view is the listed others plus the own player under the short name it asked for,
    // or an empty name when none was given.
    std::vector<PlayerEntry> view(others_.begin(), others_.begin() + static_cast<std::ptrdiff_t>(listed_));
    view.push_back({self_, name && name->lpszShortNameA ? name->lpszShortNameA : ""});
    queue_.Begin(self_, event, std::move(view));
    for (size_t i = listed_; i < others_.size(); ++i)
        queue_.PushCreate(others_[i], static_cast<uint32_t>(i + 2));
    *id = self_;
    return DP_OK;
}

// Ends the message queue that CreatePlayer started.
HRESULT JoinScript::DestroyPlayer(DPID) {
    queue_.End();
    return DP_OK;
}

// Players come from the queue's current view. With DPENUMPLAYERS_REMOTE the own player is skipped,
// and a false return from the callback stops the walk.
HRESULT JoinScript::EnumPlayers(const GUID*, LPDPENUMPLAYERSCALLBACK2 callback, void* context,
                                uint32_t flags) {
    for (const PlayerEntry& p : queue_.View()) {
        if ((flags & DPENUMPLAYERS_REMOTE) && p.id == self_) continue;
        DPNAME name{sizeof(DPNAME), 0, p.name.c_str(), nullptr};
        if (!callback(p.id, DPPLAYERTYPE_PLAYER, &name, p.id == host_ ? DPPLAYER_SESSIONHOST : 0, context))
            break;
    }
    return DP_OK;
}

HRESULT JoinScript::GetCaps(DPCAPS* caps, uint32_t) {
    *caps = {};
    caps->dwSize = sizeof(DPCAPS);
    return DP_OK;
}

std::span<const GUID* const> JoinScript::Ids() const {
    static const GUID* const ids[] = {&IID_IUnknown, &IID_IDirectPlay, &IID_IDirectPlay4A};
    return ids;
}

std::string Text(const void* data, int32_t size) {
    return {static_cast<const char*>(data), static_cast<size_t>(size)};
}

void Send(TCustomPeerPlay& peer, uint32_t to, const std::string& text) {
    peer.SendMessage(to, text.data(), static_cast<int32_t>(text.size()));
}

// onUiThread starts true and turns false for good once any event runs off the application's main
// thread.
Recorder::Recorder(TCustomPeerPlay& peer) : peer(peer) {
    auto note = [this](std::string line) {
        onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        events.push_back(std::move(line));
    };
    peer.OnOpen = [note](TCustomPeerPlay&) { note("open"); };
    peer.OnClose = [note](TCustomPeerPlay&) { note("close"); };
    peer.OnSessionLost = [note](TCustomPeerPlay&) { note("lost"); };
    peer.OnAddPlayer = [note](TCustomPeerPlay&, TPeerPlayPlayer& p) { note("add " + p.Name); };
    peer.OnDeletePlayer = [note](TCustomPeerPlay&, TPeerPlayPlayer& p) { note("delete " + p.Name); };
    // The payload is also kept in messages, so tests can compare bodies without the event prefix.
    peer.OnMessage = [this, note](TCustomPeerPlay&, TPeerPlayPlayer& from, const void* data, int32_t size) {
        messages.push_back(Text(data, size));
        note("msg " + from.Name + " " + messages.back());
    };
    peer.OnSendComplete = [note](TCustomPeerPlay&, uint32_t id, TPeerPlaySendCompleteResult r, int32_t time) {
        note("complete " + std::to_string(id) + " " + std::to_string(r) + " " + std::to_string(time));
    };
}

// The handlers capture this, so they are cleared before the Recorder goes away, even though the
// component may live on.
Recorder::~Recorder() {
    peer.OnOpen = peer.OnClose = peer.OnSessionLost = nullptr;
    peer.OnAddPlayer = peer.OnDeletePlayer = nullptr;
    peer.OnMessage = nullptr;
    peer.OnSendComplete = nullptr;
}

}  // namespace kordalt::test
