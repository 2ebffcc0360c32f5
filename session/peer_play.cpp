/*
 * Drives one peer-to-peer session through the platform's DirectPlay interfaces. A provider name or
 * a command-line launch is turned into a compound address and a connected session object, and a
 * session is then created or joined. BeginSession adds the local player, reads the roster, raises
 * OnOpen and starts a receive thread. That thread only waits on its events and hands each wake-up
 * to the user-interface thread, where ReceiveMessages drains the queue into OnMessage or, through
 * DispatchSystemMessage, into the player and session events. Close undoes all of this and may run
 * from inside a handler, so thread teardown is deferred while ReceiveMessages is on the stack.
 */
#include "session/peer_play.h"

#include <algorithm>
#include <cstring>

#include "controls/classic.h"
#include "platform/ansi_text.h"
#include "platform/format.h"
#include "platform/session/service_options.h"
#include "session/lobby_launch.h"
#include "session/peer_consts.h"
#include "session/peer_errors.h"

namespace kordalt {

using namespace dplay;

namespace {

// Function-local static, so the setter and Open share one wizard, built on first use.
TPeerPlayWizard& Wizard() {
    static TPeerPlayWizard wizard;
    return wizard;
}

TLaunchFailureNotice& LaunchFailureNotice() {
    static TLaunchFailureNotice notice;
    return notice;
}

// BeginSession cuts the name passed to the service to this many characters, while the local
// player's Name keeps the full text.
constexpr size_t kMaxShortName = 1023;
// Sessions this component creates migrate their host and keep alive; lobby launches add the
// DirectPlay protocol flag.
constexpr uint32_t kSessionFlags = DPSESSION_MIGRATEHOST | DPSESSION_KEEPALIVE;
constexpr uint32_t kLobbySessionFlags = kSessionFlags | DPSESSION_DIRECTPLAYPROTOCOL;

// Being noreturn lets callers use a single Raise line as a guard with nothing after it.
[[noreturn]] void Raise(const char* format, std::initializer_list<FormatArg> args = {}) {
    throw EPeerPlayError(FormatText(format, args));
}

// A null name becomes empty and a null GUID a value-initialised one; returning true keeps the
// enumeration going.
bool EnumProvidersCallback(const GUID* guid, const char* name, uint32_t, uint32_t, void* context) {
    static_cast<TNamedGuids*>(context)->Add(name ? name : "", guid ? *guid : GUID{});
    return true;
}

// A timed-out pass stops the enumeration; every other call appends the session's name and instance
// GUID.
bool EnumSessionsCallback(const DPSESSIONDESC2* desc, uint32_t*, uint32_t flags, void* context) {
    if (flags & DPESC_TIMEDOUT) return false;
    static_cast<TNamedGuids*>(context)->Add(desc->lpszSessionNameA ? desc->lpszSessionNameA : "",
                                            desc->guidInstance);
    return true;
}

// The players as the session lists them, the own one (`self`) left out of
// `players`, and which one is on the session's host.
struct TRoster {
    TPeerPlayPlayers* players = nullptr;
    DPID self = 0;
    DPID host = 0;
};

// The host flag is read before the own player is skipped, so the host is found even when it is
// this peer; with no players list (SessionHostID) only the host is gathered.
bool EnumPlayersCallback(DPID id, uint32_t, const DPNAME* name, uint32_t flags, void* context) {
    auto& roster = *static_cast<TRoster*>(context);
    if (flags & DPPLAYER_SESSIONHOST) roster.host = id;
    if (id == roster.self || !roster.players) return true;
    TPeerPlayPlayer& player = roster.players->Add();
    player.ID = id;
    player.Remote = true;
    if (name && name->lpszShortNameA) player.Name = name->lpszShortNameA;
    return true;
}

// A system message as a record, when the message is long enough to hold one.
template <class Record>
bool ReadRecord(const uint8_t* data, uint32_t size, Record& out) {
    // Copying rather than casting reads a buffer of any alignment; a shorter message is refused
    // and its caller ignores it.
    if (size < sizeof(Record)) return false;
    std::memcpy(&out, data, sizeof(Record));
    return true;
}

}  // namespace

GUID ParseGuid(const std::string& text) {
    GUID g{};
    // Only the braced form is accepted; any other text raises with the platform's text for a
    // malformed class string.
    if (!TryStrToGUID(text, g, GuidForm::kBraced)) throw EPeerPlayError(SystemErrorText(CO_E_CLASSSTRING));
    return g;
}

uint32_t GetMessageType(const void* data) {
    const auto* b = static_cast<const uint8_t*>(data);
    // Built byte by byte, so the result is little-endian on any host and needs no alignment; four
    // bytes are read, so callers check the size first.
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

// An empty function makes OpenWithWizard report no acceptance, so Open raises EAbort.
void SetPeerPlayWizard(TPeerPlayWizard wizard) { Wizard() = std::move(wizard); }

void SetLaunchFailureNotice(TLaunchFailureNotice notice) { LaunchFailureNotice() = std::move(notice); }

// Players

int TPeerPlayPlayers::IndexOf(uint32_t id) const {
    // Linear scan; if two players shared an ID, the first wins.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->ID == id) return static_cast<int>(i);
    return -1;
}

TPeerPlayPlayer& TPeerPlayPlayers::Find(uint32_t id) const {
    int i = IndexOf(id);
    if (i < 0) Raise(SPlayerNotFound);
    return GetItem(i);
}

// Each player lives on the heap, so references and LocalPlayer_ stay valid while the vector grows.
TPeerPlayPlayer& TPeerPlayPlayers::Add() { return *items_.emplace_back(std::make_unique<TPeerPlayPlayer>()); }

void TPeerPlayPlayers::Delete(const TPeerPlayPlayer& player) {
    // Removal goes by address, not ID; the reference dangles afterwards, so DoDeletePlayer has to
    // run first.
    std::erase_if(items_, [&](const auto& p) { return p.get() == &player; });
}

int TNamedGuids::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (AnsiSameText(items_[i].first, name)) return static_cast<int>(i);
    return -1;
}

// Receive thread

TPeerPlayRecvThread::TPeerPlayRecvThread(TCustomPeerPlay& owner)
    : Owner(owner), recvEvent_(owner.RecvEvent_) {
    // The owner keeps this pointer so StopReceiveThread can signal the thread from inside
    // ReceiveMessages, where the thread object is only moved aside.
    Owner.StopEvent_ = &stopEvent_;
}

TPeerPlayRecvThread::~TPeerPlayRecvThread() {
    // Stop is set before the join so that a pending wait or Synchronize returns. The owner's
    // pointer is cleared only while it is still ours, because StopReceiveThread may already have
    // cleared it for a later thread.
    stopEvent_.Set();
    if (thread_.joinable()) thread_.join();
    if (Owner.StopEvent_ == &stopEvent_) Owner.StopEvent_ = nullptr;
}

void TPeerPlayRecvThread::Start() {
    // The thread captures this; the destructor joins it, so it never outlives the object.
    thread_ = std::thread([this] { Execute(); });
}

void TPeerPlayRecvThread::Execute() {
    // The stop event comes first: once set, no further wake-up is handed over.
    while (WaitForAnyEvent({&stopEvent_, recvEvent_.get()}) == 1) {
        // Synchronize runs ReceiveMessages on the user-interface thread and returns false when the
        // stop event fires while it waits, which ends the thread.
        if (!Synchronize(
                Owner.ui_, [this] { Owner.ReceiveMessages(); }, stopEvent_))
            return;
    }
}

// Component

TCustomPeerPlay::TCustomPeerPlay(IUiThread& ui, IPeerPlayService& service)
    : ui_(ui), service_(service), GUID_(GUIDToStr(GUID{}, GuidForm::kBraced)) {}

// Close may rethrow an OnClose error, which a destructor cannot pass on.
TCustomPeerPlay::~TCustomPeerPlay() {
    try {
        Close();
    } catch (...) {
        // an OnClose handler's error has nowhere to go from here
    }
    // Joins any threads that a Close from inside ReceiveMessages set aside.
    stoppedThreads_.clear();
}

void TCustomPeerPlay::SetGUID(const std::string& text) {
    // Equal text is a no-op; other text is parsed and stored in braced form, so a malformed GUID
    // raises and leaves GUID_ unchanged.
    if (text == GUID_) return;
    GUID_ =
        text.empty() ? GUIDToStr(GUID{}, GuidForm::kBraced) : GUIDToStr(ParseGuid(text), GuidForm::kBraced);
}

void TCustomPeerPlay::SetProviderName(const std::string& value) {
    // Any call ends the open session, even one with an empty name. If the connection fails, the
    // name is cleared so ProviderName never names an unconnected provider.
    Close();
    ProviderName_ = value;
    if (value.empty()) return;
    DirectPlay_.Reset();
    try {
        ConnectProvider(value);
    } catch (...) {
        ProviderName_.clear();
        throw;
    }
}

const TNamedGuids& TCustomPeerPlay::Providers() {
    // Enumerated once and cached. The list is built locally first, so an enumeration that throws
    // leaves Providers_ null and the next call retries.
    if (!Providers_) {
        auto list = std::make_unique<TNamedGuids>();
        service_.EnumerateProviders(EnumProvidersCallback, list.get());
        Providers_ = std::move(list);
    }
    return *Providers_;
}

const TNamedGuids& TCustomPeerPlay::Sessions() {
    // Read lazily; ClearSessions and Close reset SessionsRead_, so the next call enumerates again.
    if (!SessionsRead_) EnumSessions();
    return Sessions_;
}

void TCustomPeerPlay::EnumSessions() {
    if (!DirectPlay_) Raise(SNotConnected);
    // A failed enumeration keeps whatever was added but leaves SessionsRead_ false, so Sessions()
    // retries.
    ClearSessions();
    DPSESSIONDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.guidApplication = ParseGuid(GUID_);
    HRESULT hr =
        DirectPlay_->EnumSessions(&desc, 0, EnumSessionsCallback, &Sessions_, DPENUMSESSIONS_AVAILABLE);
    // A cancel becomes EAbort, a timeout becomes EPeerPlayNoAnswer (OpenFromLobby maps it to
    // NoAnswer), and any other failure becomes a plain list error.
    if (hr == DPERR_USERCANCEL) throw EAbort();
    if (hr == DPERR_TIMEOUT) throw EPeerPlayNoAnswer(SHostNoAnswer);
    if (hr != DP_OK) Raise(SSessionListFailed);
    SessionsRead_ = true;
}

void TCustomPeerPlay::ClearSessions() {
    Sessions_.Clear();
    SessionsRead_ = false;
}

void TCustomPeerPlay::ConnectProvider(const std::string& providerName) {
    int index = Providers().IndexOf(providerName);
    if (index < 0) Raise(SProviderNotFound, {providerName});
    const GUID provider = Providers_->Guid(index);
    // The elements point at locals and member strings, which live until ConnectAddress has built
    // the address inside this call.
    std::vector<DPCOMPOUNDADDRESSELEMENT> elements = {{DPAID_ServiceProvider, sizeof(GUID), &provider}};
    // A string element's size counts its terminating NUL: "abc" gives 4.
    auto text = [](const std::string& s) { return static_cast<uint32_t>(s.size() + 1); };
    // The settings apply only when they are enabled and match the chosen provider; any other
    // provider gets just the service-provider element.
    if (provider == DPSPGUID_MODEM && ModemSetting.Enabled) {
        if (!ModemSetting.ModemName.empty())
            elements.push_back({DPAID_Modem, text(ModemSetting.ModemName), ModemSetting.ModemName.c_str()});
        if (!ModemSetting.PhoneNumber.empty())
            elements.push_back(
                {DPAID_Phone, text(ModemSetting.PhoneNumber), ModemSetting.PhoneNumber.c_str()});
    } else if (provider == DPSPGUID_TCPIP && TCPIPSetting.Enabled) {
        if (!TCPIPSetting.HostName.empty())
            elements.push_back({DPAID_INet, text(TCPIPSetting.HostName), TCPIPSetting.HostName.c_str()});
        // A two-byte element holding the uint16_t port; port 0 leaves the element out.
        if (TCPIPSetting.Port != 0) elements.push_back({DPAID_INetPort, 2, &TCPIPSetting.Port});
    }
    DirectPlay_ = ConnectAddress(elements);
}

ComPtr<IDirectPlay4A> TCustomPeerPlay::ConnectAddress(const std::vector<DPCOMPOUNDADDRESSELEMENT>& elements) {
    // Every failing step raises the same "DirectPlay cannot be initialized".
    auto fail = [] { Raise(SCannotInitialize, {SDirectPlay}); };
    IDirectPlayLobby* rawLobby = nullptr;
    HRESULT hr = service_.CreateLobby(&rawLobby);
    // Wrapped before hr is checked, so the ComPtr owns whatever the call returned before fail()
    // can throw.
    ComPtr<IDirectPlayLobby> lobby(rawLobby);
    if (hr != DP_OK) fail();
    auto lobby2 = lobby.Query<IDirectPlayLobby2A>(IID_IDirectPlayLobby2A);
    if (!lobby2) fail();

    auto count = static_cast<uint32_t>(elements.size());
    uint32_t size = 0;
    // Size probe: the first call, with no buffer, has to answer BUFFERTOOSMALL and set size; any
    // other result is a failure.
    if (lobby2->CreateCompoundAddress(elements.data(), count, nullptr, &size) != DPERR_BUFFERTOOSMALL) fail();
    std::vector<uint8_t> address(size, 0);
    if (lobby2->CreateCompoundAddress(elements.data(), count, address.data(), &size) != DP_OK) fail();

    IDirectPlay* rawObject = nullptr;
    hr = service_.Create(nullptr, &rawObject);
    ComPtr<IDirectPlay> object(rawObject);
    if (hr != DP_OK) fail();
    auto directPlay = object.Query<IDirectPlay4A>(IID_IDirectPlay4A);
    if (!directPlay || directPlay->InitializeConnection(address.data(), 0) != DP_OK) fail();
    return directPlay;
}

void TCustomPeerPlay::UpdateCapabilities() {
    // Cleared first so a disconnected component reports no async support; caps is zeroed, so a
    // failing GetCaps also leaves it false.
    AsyncSupported_ = false;
    if (!DirectPlay_) return;
    DPCAPS caps{};
    caps.dwSize = sizeof caps;
    DirectPlay_->GetCaps(&caps, 0);
    AsyncSupported_ = (caps.dwFlags & DPCAPS_ASYNCSUPPORTED) != 0;
}

std::optional<TLaunchFailure> TCustomPeerPlay::OpenFromLobby(const TLobbyLaunch& launch,
                                                             std::string& playerName) {
    // Cleared first, so any failure returns with it empty.
    playerName.clear();
    // A launch always uses TCP/IP; host and port are added only when given.
    std::vector<DPCOMPOUNDADDRESSELEMENT> elements = {{DPAID_ServiceProvider, sizeof(GUID), &DPSPGUID_TCPIP}};
    if (!launch.host.empty())
        elements.push_back({DPAID_INet, static_cast<uint32_t>(launch.host.size() + 1), launch.host.c_str()});
    if (launch.port != 0) elements.push_back({DPAID_INetPort, 2, &launch.port});
    using TReason = TLaunchFailure::TReason;
    // Prefilled as Other with the port used, kDefaultPort when the launch gives 0. An empty Detail
    // at the end is what means success.
    TLaunchFailure failure{TReason::Other, launch.port != 0 ? launch.port : kDefaultPort, {}, launch.host};
    try {
        DirectPlay_ = ConnectAddress(elements);
        HRESULT hr = DP_OK;
        try {
            hr = OpenDescribed(launch.create, launch.sessionName, kLobbySessionFlags);
        } catch (const EPeerPlayNoAnswer&) {  // the host named did not answer the lookup
            failure.Reason = TReason::NoAnswer;
            throw;
        } catch (const EPeerPlayError&) {  // the session is not among those found
            failure.Reason = TReason::SessionNotFound;
            throw;
        }
        // Example: a create answered with CANTCREATESESSION gives PortInUse, and a join answered
        // with TIMEOUT gives NoAnswer. Any other code stays Other, and in every case Detail is
        // filled.
        if (hr != DP_OK) {
            // The host's port is taken; a join found the session but its host did not let it in.
            if (launch.create && hr == DPERR_CANTCREATESESSION) failure.Reason = TReason::PortInUse;
            if (!launch.create && (hr == DPERR_NOSESSIONS || hr == DPERR_TIMEOUT))
                failure.Reason = TReason::NoAnswer;
            failure.Detail = FormatText(SSessionCannotOpen, {launch.sessionName});
        }
    } catch (const EPeerPlayError& e) {
        failure.Detail = e.what();
    }
    if (!failure.Detail.empty()) {
        // The connection is dropped, so Open continues to the wizard with no session object.
        DirectPlay_.Reset();
        return failure;
    }
    UpdateCapabilities();
    SessionName_ = launch.sessionName;
    playerName = launch.playerName;
    return std::nullopt;
}

bool TCustomPeerPlay::OpenWithWizard(std::string& playerName) {
    playerName.clear();
    TPeerPlayWizardResult result;
    // The result's object is adopted whether or not the wizard accepted; with no wizard the result
    // stays default and DirectPlay_ becomes null.
    bool accepted = Wizard() && Wizard()(*this, result);
    DirectPlay_ = ComPtr<IDirectPlay4A>(result.DPlay);
    UpdateCapabilities();
    playerName = result.PlayerName;
    ProviderName_ = result.ProviderName;
    SessionName_ = result.SessionName;
    return accepted;
}

void TCustomPeerPlay::Open() {
    // Close also clears ProviderName_ and the session object, so every Open starts from nothing.
    Close();
    std::string playerName;
    if (const std::optional<TLobbyLaunch>& launch = LobbyLaunch()) {
        const std::optional<TLaunchFailure> failure = OpenFromLobby(*launch, playerName);
        if (!failure) return BeginSession(playerName);
        // Example: a create of session "Arena" is reported as "--session-create Arena".
        const char* option = launch->create ? "--session-create " : "--session-join ";
        if (LaunchFailureNotice()) LaunchFailureNotice()(option + launch->sessionName, *failure);
    }
    if (!OpenWithWizard(playerName)) throw EAbort();
    BeginSession(playerName);
}

void TCustomPeerPlay::OpenSession(bool newSession, const std::string& sessionName,
                                  const std::string& playerName) {
    // TryOpenSession returns false only when the user cancels; every other failure raises.
    if (!TryOpenSession(newSession, sessionName, playerName)) throw EAbort();
    BeginSession(playerName);
}

HRESULT TCustomPeerPlay::OpenDescribed(bool newSession, const std::string& sessionName, uint32_t flags) {
    DPSESSIONDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.guidApplication = ParseGuid(GUID_);
    if (newSession) {
        desc.dwFlags = flags;
        // Points into sessionName and is read only during the Open call below.
        desc.lpszSessionNameA = sessionName.c_str();
        // A negative MaxPlayers is sent as 0.
        desc.dwMaxPlayers = static_cast<uint32_t>(std::max(MaxPlayers, 0));
        return DirectPlay_->Open(&desc, DPOPEN_CREATE);
    }
    // A join finds the session by name, ignoring case, in the cached list (enumerated on first
    // use) and opens it by instance GUID; when names repeat, the first one wins.
    int index = Sessions().IndexOf(sessionName);
    if (index < 0) Raise(SSessionNotFound, {sessionName});
    desc.guidInstance = Sessions_.Guid(index);
    return DirectPlay_->Open(&desc, DPOPEN_JOIN);
}

bool TCustomPeerPlay::TryOpenSession(bool newSession, const std::string& sessionName,
                                     const std::string& playerName) {
    if (!DirectPlay_) Raise(SNotConnected);
    if (sessionName.empty()) Raise(SNoSessionName);
    if (playerName.empty()) Raise(SNoPlayerName);
    HRESULT hr = OpenDescribed(newSession, sessionName, kSessionFlags);
    if (hr == DPERR_USERCANCEL) return false;
    if (hr != DP_OK) Raise(SSessionCannotOpen, {sessionName});
    SessionName_ = sessionName;
    return true;
}

void TCustomPeerPlay::BeginSession(const std::string& playerName) {
    try {
        if (Opened_) Close();
        Opened_ = true;
        // Example: a 1500-character name gives the service its first 1023 characters.
        std::string shortName = playerName.substr(0, kMaxShortName);
        DPNAME name{sizeof(DPNAME), 0, shortName.c_str(), nullptr};
        // A new event for each session: the service signals it for the new player, and the receive
        // thread shares its ownership.
        RecvEvent_ = std::make_shared<TPeerEvent>();
        // Added before CreatePlayer fills its ID; the roster below then skips this ID, so the
        // local player is listed once.
        LocalPlayer_ = &Players_.Add();
        LocalPlayer_->Name = playerName;
        // A null object, as a declining wizard may leave, fails the same way as a refused
        // CreatePlayer.
        if (!DirectPlay_ ||
            DirectPlay_->CreatePlayer(&LocalPlayer_->ID, &name, RecvEvent_.get(), nullptr, 0, 0) != DP_OK)
            Raise(SCannotOpen, {SessionName_});
        // The host is whom the session names: a joining player may see nobody
        // else yet, and is the host only once the session makes him so.
        TRoster roster{&Players_, LocalPlayer_->ID};
        DirectPlay_->EnumPlayers(nullptr, EnumPlayersCallback, &roster, 0);
        // OpeningHostID_ keeps the host seen at opening even after the host moves; SessionHostID
        // asks the session again.
        IsHost_ = roster.host == LocalPlayer_->ID;
        OpeningHostID_ = roster.host;
        // Set before DoOpen, so if OnOpen throws, the Close in the catch still calls the matching
        // DoClose.
        CalledDoOpen_ = true;
        DoOpen();
        // OnAddPlayer fires here only for the local player; remote players from the roster are
        // listed without the event.
        DoAddPlayer(*LocalPlayer_);
        // Started last, so no message is dispatched before OnOpen.
        RecvThread_ = std::make_unique<TPeerPlayRecvThread>(*this);
        RecvThread_->Start();
    } catch (...) {
        // Captured before Close, whose handlers may throw; if Close raises, that error propagates
        // instead of this one.
        auto error = std::current_exception();
        Close();
        std::rethrow_exception(error);
    }
}

void TCustomPeerPlay::Close() {
    // Cleared before DoClose, so OnClose sees the session closed and a SendMessage from it does
    // nothing.
    Opened_ = false;
    SessionsRead_ = false;
    std::exception_ptr handlerError;
    if (CalledDoOpen_) {
        // Cleared before the call, so a Close from inside OnClose does not call DoClose again.
        CalledDoOpen_ = false;
        try {
            DoClose();
        } catch (...) {
            // Held until teardown is done, so a throwing OnClose does not leave the session half
            // closed.
            handlerError = std::current_exception();
        }
    }
    if (DirectPlay_) {
        // The local player is destroyed at the service before the session object closes.
        if (LocalPlayer_) DirectPlay_->DestroyPlayer(LocalPlayer_->ID);
        DirectPlay_->Close();
    }
    ProviderName_.clear();
    SessionName_.clear();
    AsyncSupported_ = false;
    ClearSessions();
    DirectPlay_.Reset();
    UpdateCapabilities();
    // Runs after the session object is gone; inside a receive it only signals and defers.
    StopReceiveThread();
    RecvEvent_.reset();
    Players_.Clear();
    LocalPlayer_ = nullptr;
    OpeningHostID_ = 0;
    if (handlerError) std::rethrow_exception(handlerError);
}

void TCustomPeerPlay::StopReceiveThread() {
    // Here Close was called from a handler running in Synchronize, and the receive thread is
    // waiting for that call, so joining it would never return. It is signalled and parked in
    // stoppedThreads_ until a later Close outside a receive, or the destructor, joins it.
    if (InsideReceive_) {
        // The thread waits for this very run of ReceiveMessages: it ends by itself.
        if (RecvThread_) {
            StopEvent_->Set();
            stoppedThreads_.push_back(std::move(RecvThread_));
        }
        StopEvent_ = nullptr;
        return;
    }
    // Resetting joins the thread, and clearing joins any threads parked earlier.
    RecvThread_.reset();
    stoppedThreads_.clear();
}

void TCustomPeerPlay::SendMessage(uint32_t toId, const void* data, int32_t dataSize) {
    // When closed the message is dropped silently; too short raises only while open.
    if (!Opened_) return;
    if (dataSize < 4) Raise(SIllegalMessage);
    if (!LocalPlayer_ || !DirectPlay_) return;
    // A message to the own ID goes straight to OnMessage, synchronously, without the service.
    if (toId == LocalPlayer_->ID) {
        DoMessage(*LocalPlayer_, data, dataSize);
        return;
    }
    auto size = static_cast<uint32_t>(dataSize);
    // Async only when the caller asks for it and the capabilities report support; both paths use
    // guaranteed delivery.
    if (Async && AsyncSupported_)
        DirectPlay_->SendEx(LocalPlayer_->ID, toId, DPSEND_GUARANTEED | DPSEND_ASYNC, data, size, 0, 0,
                            nullptr, nullptr);
    else
        DirectPlay_->Send(LocalPlayer_->ID, toId, DPSEND_GUARANTEED, data, size);
}

void TCustomPeerPlay::ReceiveMessages() {
    // Tells StopReceiveThread that it must not join the thread from here.
    InsideReceive_ = true;
    // Starts empty: the first Receive answers BUFFERTOOSMALL with the needed size, and the buffer
    // then grows to the largest message so far.
    std::vector<uint8_t> buffer;
    try {
        // A handler may close the session: then nothing more is taken.
        while (DirectPlay_) {
            DPID from = 0, to = 0;
            auto size = static_cast<uint32_t>(buffer.size());
            HRESULT hr = DirectPlay_->Receive(&from, &to, DPRECEIVE_ALL, buffer.data(), &size);
            if (hr == DPERR_BUFFERTOOSMALL) {
                buffer.resize(size);
                hr = DirectPlay_->Receive(&from, &to, DPRECEIVE_ALL, buffer.data(), &size);
            }
            // Any result other than OK, including an empty queue, ends the loop.
            if (hr != DP_OK) break;
            // A message of fewer than 4 bytes has no type word.
            if (size < 4) continue;
            if (from != DPID_SYSMSG)
                DoMessage(Players_.Find(from), buffer.data(), static_cast<int32_t>(size));
            else
                DispatchSystemMessage(buffer.data(), size);
        }
    } catch (...) {
        // Handler errors go to the user interface, and InsideReceive_ is reset after the catch
        // either way.
        ui_.ShowException(std::current_exception());
    }
    InsideReceive_ = false;
}

uint32_t TCustomPeerPlay::SessionHostID() const {
    if (!Opened_ || !DirectPlay_) return 0;
    TRoster roster;
    DirectPlay_->EnumPlayers(nullptr, EnumPlayersCallback, &roster, 0);
    return roster.host;
}

bool TCustomPeerPlay::SessionLive() {
    if (!Opened_ || !DirectPlay_) return false;
    DPMSG_GENERIC head{};
    DPID from = 0, to = 0;
    uint32_t size = sizeof head;
    // The peek reads only the header. When the first waiting message is the system's session-lost,
    // it is taken and dispatched, which raises OnSessionLost and closes, so Opened_ turns false;
    // other messages stay queued.
    if (DirectPlay_->Receive(&from, &to, DPRECEIVE_ALL | DPRECEIVE_PEEK, &head, &size) == DP_OK &&
        from == DPID_SYSMSG && head.dwType == DPSYS_SESSIONLOST &&
        DirectPlay_->Receive(&from, &to, DPRECEIVE_ALL, &head, &size) == DP_OK)
        DispatchSystemMessage(reinterpret_cast<const uint8_t*>(&head), size);
    return Opened_;
}

void TCustomPeerPlay::DispatchSystemMessage(const uint8_t* data, uint32_t size) {
    // 0 when there is no local player.
    const DPID self = LocalPlayer_ ? LocalPlayer_->ID : 0;
    switch (GetMessageType(data)) {
        case DPSYS_CREATEPLAYERORGROUP: {
            DPMSG_CREATEPLAYERORGROUP m;
            // The own creation is ignored because BeginSession already added that player.
            if (!ReadRecord(data, size, m) || m.dpId == self) return;
            TPeerPlayPlayer& player = Players_.Add();
            player.ID = m.dpId;
            player.Remote = true;
            if (m.dpnName.lpszShortNameA) player.Name = m.dpnName.lpszShortNameA;
            DoAddPlayer(player);
            return;
        }
        case DPSYS_DESTROYPLAYERORGROUP: {
            DPMSG_DESTROYPLAYERORGROUP m;
            if (!ReadRecord(data, size, m) || m.dpId == self) return;
            int index = Players_.IndexOf(m.dpId);
            // An unknown ID, such as a group, is ignored.
            if (index < 0) return;
            TPeerPlayPlayer& player = Players_.GetItem(index);
            DoDeletePlayer(player);
            Players_.Delete(player);
            return;
        }
        case DPSYS_SESSIONLOST:
            // OnSessionLost sees the session still open; Close then raises OnClose.
            DoSessionLost();
            Close();
            return;
        case DPSYS_HOST:
            IsHost_ = true;
            return;
        case DPSYS_SENDCOMPLETE: {
            DPMSG_SENDCOMPLETE m;
            // Only completions of sends from the own player count. Example: DPERR_CANCELLED gives
            // scrCancelled, and any other failure gives scrError.
            if (!ReadRecord(data, size, m) || m.idFrom != self) return;
            TPeerPlaySendCompleteResult result = m.hr == DP_OK             ? scrOk
                                                 : m.hr == DPERR_CANCELLED ? scrCancelled
                                                                           : scrError;
            DoSendComplete(m.dwMsgID, result, static_cast<int32_t>(m.dwSendTime));
            return;
        }
        default:
            return;
    }
}

// Events

void TCustomPeerPlay::DoAddPlayer(TPeerPlayPlayer& player) {
    // Each Do method only forwards to its handler when one is set; a subclass can override it to
    // act on the event.
    if (OnAddPlayer) OnAddPlayer(*this, player);
}
void TCustomPeerPlay::DoClose() {
    if (OnClose) OnClose(*this);
}
void TCustomPeerPlay::DoDeletePlayer(TPeerPlayPlayer& player) {
    if (OnDeletePlayer) OnDeletePlayer(*this, player);
}
void TCustomPeerPlay::DoMessage(TPeerPlayPlayer& from, const void* data, int32_t dataSize) {
    if (OnMessage) OnMessage(*this, from, data, dataSize);
}
void TCustomPeerPlay::DoOpen() {
    if (OnOpen) OnOpen(*this);
}
void TCustomPeerPlay::DoSessionLost() {
    if (OnSessionLost) OnSessionLost(*this);
}
void TCustomPeerPlay::DoSendComplete(uint32_t messageId, TPeerPlaySendCompleteResult result,
                                     int32_t sendTime) {
    if (OnSendComplete) OnSendComplete(*this, messageId, result, sendTime);
}

}  // namespace kordalt
