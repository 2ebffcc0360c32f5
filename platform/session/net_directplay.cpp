/*
 * Implements the application-facing session operations of NetSession, plus NetDirectPlay, which
 * owns one NetSession and forwards each call to it. Each operation checks its arguments, takes m_,
 * and then works on the guarded state directly or passes work to the I/O thread: RunOnIo runs it
 * and waits, while OnIo only posts it and the caller then waits on cv_ until the I/O side changes
 * phase_ or clears creating_. InitializeConnection must come first. EnumSessions fills known_,
 * which a joining Open searches, and CreatePlayer needs an open session. Close and Abort both end
 * in Reset on the I/O thread.
 */
#include "platform/session/net_directplay.h"

#include "platform/session/net_session.h"

namespace kordalt::dplay {

// ---- operations ----

HRESULT NetSession::InitializeConnection(const void* address, uint32_t flags) {
    if (flags) return DPERR_INVALIDFLAGS;
    ConnectionAddress a;
    // A null or unparsable address fails before m_ is taken, so where_ and bound_ are left as they
    // were.
    if (!address || !ParseConnectionAddress(address, a)) return DPERR_INVALIDPARAMS;
    std::lock_guard lock(m_);
    // Binding happens once: any later call fails while bound_ stays set.
    if (bound_) return DPERR_ALREADYINITIALIZED;
    // Only the TCP/IP provider is accepted; on refusal where_ is not written and bound_ stays
    // false.
    if (!(a.provider == DPSPGUID_TCPIP)) return DPERR_UNSUPPORTED;
    where_ = a;
    bound_ = true;
    return DP_OK;
}

HRESULT NetSession::EnumSessions(DPSESSIONDESC2* sd, uint32_t timeout, LPDPENUMSESSIONSCALLBACK2 callback,
                                 void* context, uint32_t flags) {
    // dwSize must match exactly; a larger or smaller struct is refused.
    if (!sd || !callback || sd->dwSize != sizeof(DPSESSIONDESC2)) return DPERR_INVALIDPARAMS;
    if (flags & ~DPENUMSESSIONS_AVAILABLE) return DPERR_INVALIDFLAGS;
    ConnectionAddress where;
    {
        std::lock_guard lock(m_);
        // where_ is copied under the lock so FindSessions can wait for replies without holding m_.
        if (!bound_) return DPERR_NOCONNECTION;
        where = where_;
    }
    GUID app = sd->guidApplication;
    // A timeout of 0 means the configured opt_.enumTimeout; for example, 1500 waits 1500 ms per
    // round.
    auto wait = timeout ? std::chrono::milliseconds(timeout) : opt_.enumTimeout;
    // Each pass is one search round; rounds repeat until a callback returns false.
    for (;;) {
        bool answered = true;
        // answered starts true, and its value after the call decides whether ending at the
        // timed-out callback returns DP_OK or DPERR_TIMEOUT.
        auto found = FindSessions(opt_, where, app, wait, &answered);
        {
            std::lock_guard lock(m_);
            // known_ is replaced every round, even by an empty list, so a later join only sees
            // offers from the latest round.
            known_ = found;
        }
        for (const SessionOffer& s : found) {
            // maxPlayers 0 means no limit, so such a session is never full; with max 4 and current
            // 4 it is full and skipped under DPENUMSESSIONS_AVAILABLE.
            bool full = s.maxPlayers && s.currentPlayers >= s.maxPlayers;
            if ((flags & DPENUMSESSIONS_AVAILABLE) && full) continue;
            DPSESSIONDESC2 d{};
            d.dwSize = sizeof d;
            d.dwFlags = s.flags;
            d.guidInstance = s.instance;
            d.guidApplication = s.application;
            d.dwMaxPlayers = s.maxPlayers;
            d.dwCurrentPlayers = s.currentPlayers;
            // The name points into found, which the next round replaces, so it is only valid
            // during this callback.
            d.lpszSessionNameA = s.name.c_str();
            // The callback gets a local copy of the wait, so any value it writes back is ignored.
            auto t = static_cast<uint32_t>(wait.count());
            if (!callback(&d, &t, 0, context)) return DP_OK;
        }
        auto t = static_cast<uint32_t>(wait.count());
        // The DPESC_TIMEDOUT call closes each round; returning true starts another search.
        if (!callback(nullptr, &t, DPESC_TIMEDOUT, context)) return answered ? DP_OK : DPERR_TIMEOUT;
    }
}

HRESULT NetSession::Open(DPSESSIONDESC2* sd, uint32_t flags) {
    if (!sd || sd->dwSize != sizeof(DPSESSIONDESC2)) return DPERR_INVALIDPARAMS;
    if (flags != DPOPEN_CREATE && flags != DPOPEN_JOIN) return DPERR_INVALIDFLAGS;
    Lock lock(m_);
    if (!bound_) return DPERR_NOCONNECTION;
    if (phase_ != Phase::kIdle) return DPERR_ALREADYINITIALIZED;
    HRESULT hr = DP_OK;
    if (flags == DPOPEN_CREATE) {
        // Creation runs on the I/O thread, since asio objects are touched only there; hr is
        // captured by reference and read after RunOnIo returns.
        RunOnIo(lock, [&] {
            session_ = {RandomGuid(),
                        sd->guidApplication,
                        sd->lpszSessionNameA ? sd->lpszSessionNameA : "",
                        sd->dwFlags,
                        sd->dwMaxPlayers,
                        0,
                        "",
                        0};
            // If the listener cannot open, session_ is cleared and phase_ stays kIdle, so Open can
            // be tried again.
            if (!OpenPortListener()) {
                hr = DPERR_CANTCREATESESSION;
                session_ = {};
                return;
            }
            OpenEnumSocket();
            // lastId_ is seeded from random_device and reduced to below 0x40000000 before NewId
            // hands out the host's own node id.
            lastId_ = std::random_device()() % 0x40000000u;
            self_ = host_ = NewId();
            // The host's own node record carries the bind address and hostPort_, the port
            // listener's port.
            nodes_[self_] = {self_, opt_.bindAddress, hostPort_};
            phase_ = Phase::kHost;
        });
        return hr;
    }
    // A join can only use an offer from the last EnumSessions, and both instance and application
    // GUIDs must match.
    auto offer = std::find_if(known_.begin(), known_.end(), [&](const SessionOffer& s) {
        return s.instance == sd->guidInstance && s.application == sd->guidApplication;
    });
    if (offer == known_.end()) return DPERR_NOSESSIONS;
    asio::error_code ec;
    tcp::endpoint ep(asio::ip::make_address_v4(offer->host, ec), offer->port);
    if (ec) return DPERR_NOSESSIONS;
    // phase_ is set to kJoining before posting, and each step below re-checks it, giving up if a
    // timeout or Reset has already moved it.
    phase_ = Phase::kJoining;
    pendingResult_ = DPERR_TIMEOUT;
    GUID app = offer->application, instance = offer->instance;
    // OnIo only posts, so this lambda takes m_ itself once Open's wait_for has released it.
    OnIo([this, ep, app, instance] {
        std::lock_guard inner(m_);
        if (phase_ != Phase::kJoining) return;
        asio::error_code ec;
        auto local = opt_.bindAddress.empty() ? asio::ip::address_v4::any()
                                              : asio::ip::make_address_v4(opt_.bindAddress, ec);
        // The node listener takes an ephemeral port, port 0, for connections from other nodes; its
        // port is sent to the host in kJoin.
        nodeListener_ = std::make_shared<tcp::acceptor>(io_);
        nodeListener_->open(tcp::v4(), ec);
        if (!ec) nodeListener_->bind(tcp::endpoint(local, 0), ec);
        if (!ec) nodeListener_->listen(asio::socket_base::max_listen_connections, ec);
        auto sock = std::make_shared<tcp::socket>(io_);
        if (!ec) sock->open(tcp::v4(), ec);
        if (!ec && !opt_.bindAddress.empty()) sock->bind(tcp::endpoint(local, 0), ec);
        // Any error in listener or socket setup ends the join with DPERR_CANTCREATEPLAYER and
        // wakes Open.
        if (ec) {
            pendingResult_ = DPERR_CANTCREATEPLAYER;
            phase_ = Phase::kIdle;
            cv_.notify_all();
            return;
        }
        uint16_t listenPort = nodeListener_->local_endpoint(ec).port();
        Accept(nodeListener_);
        // The completion handler takes m_ again and re-checks phase_, because Open may have timed
        // out and reset meanwhile.
        sock->async_connect(ep, [this, sock, app, instance, listenPort](const asio::error_code& ec) {
            std::lock_guard lock(m_);
            if (phase_ != Phase::kJoining) return;
            if (ec) {
                pendingResult_ = DPERR_NOSESSIONS;
                phase_ = Phase::kIdle;
                cv_.notify_all();
                return;
            }
            // phase_ stays kJoining here; Open keeps waiting until frames read on this link move
            // it on.
            hostLink_ = AddLink(std::move(*sock));
            hostLink_->role = Link::Role::kHost;
            StartRead(hostLink_);
            Write(hostLink_,
                  Share(WireWriter(FrameType::kJoin).Guid(app).Guid(instance).U16(listenPort).Finish()));
        });
    });
    // wait_for releases m_ while waiting, which lets the I/O thread run the join steps above.
    cv_.wait_for(lock, opt_.connectTimeout, [&] { return phase_ != Phase::kJoining; });
    if (phase_ == Phase::kClient) return DP_OK;
    // Still kJoining after the wait means a timeout; otherwise pendingResult_ holds the failure
    // the I/O thread stored.
    hr = phase_ == Phase::kJoining ? DPERR_TIMEOUT : pendingResult_;
    // Every failed join is torn down by Reset, which drops the half-made listener and links.
    RunOnIo(lock, [this] { Reset(); });
    return hr;
}

HRESULT NetSession::Close() {
    Lock lock(m_);
    // Closing an idle session does nothing and succeeds.
    if (phase_ == Phase::kIdle) return DP_OK;
    if (phase_ == Phase::kHost) {
        StartHostLeave();
    } else if (phase_ == Phase::kClient) {
        // A client skips kLeave when the host has already said it is leaving.
        if (!hostLeaving_) Write(hostLink_, Simple(FrameType::kLeave));
        Finish(hostLink_);
        phase_ = Phase::kClosing;
        leaveUntil_ = Clock::now() + opt_.connectTimeout;
    }
    // A host waits for the others to take over, a client for the host to see it go.
    auto saidGoodbye = [&] {
        // Still kHost or kClient means leaving has not started or finished yet.
        if (phase_ == Phase::kHost || phase_ == Phase::kClient) return false;
        if (phase_ != Phase::kClosing) return true;  // nobody to say it to
        // While closing, the wait ends once every link is back to role kNew, or no links remain.
        return std::none_of(links_.begin(), links_.end(),
                            [](const LinkPtr& l) { return l->role != Link::Role::kNew; });
    };
    // The wait is bounded, and Reset runs whether or not the goodbye completed.
    cv_.wait_for(lock, opt_.keepAliveTimeout + opt_.connectTimeout, saidGoodbye);
    RunOnIo(lock, [this] { Reset(); });
    return DP_OK;
}

HRESULT NetSession::CreatePlayer(DPID* id, const DPNAME* name, IDPSignal* signal, uint32_t flags) {
    if (!id) return DPERR_INVALIDPARAMS;
    if (flags) return DPERR_INVALIDFLAGS;
    // A null name or null short name becomes an empty name.
    std::string text = name && name->lpszShortNameA ? name->lpszShortNameA : "";
    if (text.size() > kMaxPlayerName) return DPERR_INVALIDPARAMS;
    Lock lock(m_);
    if ((phase_ != Phase::kHost && phase_ != Phase::kClient) || hostLeaving_) return DPERR_NOSESSIONS;
    // At most one local player, and only one creation in flight.
    if (local_ || creating_) return DPERR_CANTCREATEPLAYER;
    if (phase_ == Phase::kHost) {
        if (players_.size() >= MemberLimit(session_.maxPlayers)) return DPERR_CANTCREATEPLAYER;
        DPID pid = NewId();
        AddPlayer(pid, self_, text);
        local_ = pid;
        // The receive queue starts with a roster snapshot that already includes the new player.
        queue_.Begin(pid, signal, Roster());
        *id = pid;
        return DP_OK;
    }
    // On a client the host assigns the id: its reply clears creating_ and sets pendingResult_ and
    // local_.
    creating_ = true;
    creatingSignal_ = signal;
    pendingResult_ = DPERR_TIMEOUT;
    Write(hostLink_, Share(WireWriter(FrameType::kCreatePlayer).Str(text).Finish()));
    cv_.wait_for(lock, opt_.connectTimeout, [&] { return !creating_; });
    // Both fields are cleared after the wait, whether a reply came or the wait timed out.
    creating_ = false;
    creatingSignal_ = nullptr;
    if (pendingResult_ == DP_OK) *id = local_;
    return pendingResult_;
}

HRESULT NetSession::DestroyPlayer(DPID id) {
    std::lock_guard lock(m_);
    // Id 0 never matches, even when there is no local player.
    if (id && id == local_) {
        queue_.End();
        local_ = 0;
        if (phase_ == Phase::kHost) {
            RemovePlayer(id);
        } else {
            players_.erase(id);
            SendToHost(WithId(FrameType::kDestroyPlayer, id));
        }
        return DP_OK;
    }
    // Other players may only be removed by the host, and Kick is given the player's node rather
    // than the player id.
    if (!InSession()) return DPERR_NOSESSIONS;
    auto it = players_.find(id);
    if (it == players_.end()) return DPERR_INVALIDPLAYER;
    if (phase_ != Phase::kHost) return DPERR_ACCESSDENIED;
    Kick(it->second.node);
    return DP_OK;
}

HRESULT NetSession::EnumPlayers(const GUID* instance, LPDPENUMPLAYERSCALLBACK2 callback, void* context,
                                uint32_t flags) {
    // instance must be null: only the current session can be listed.
    if (instance || !callback) return DPERR_INVALIDPARAMS;
    if (flags & ~DPENUMPLAYERS_REMOTE) return DPERR_INVALIDFLAGS;
    std::vector<PlayerEntry> list;
    std::set<DPID> onHost;
    DPID self;
    {
        std::lock_guard lock(m_);
        if (!InSession()) return DPERR_NOSESSIONS;
        // The queue's view is used while it is active; otherwise the roster is used.
        list = queue_.Active() ? queue_.View() : Roster();
        self = local_;
        // The player list and host flags are collected under m_, so the callbacks below run
        // without the lock.
        for (const auto& [id, p] : players_)
            if (p.node == host_) onHost.insert(id);
    }
    for (const PlayerEntry& p : list) {
        if ((flags & DPENUMPLAYERS_REMOTE) && p.id == self) continue;
        // An empty name is passed as a null pointer.
        DPNAME name{sizeof(DPNAME), 0, p.name.empty() ? nullptr : p.name.c_str(), nullptr};
        const uint32_t playerFlags = onHost.contains(p.id) ? DPPLAYER_SESSIONHOST : 0;
        if (!callback(p.id, DPPLAYERTYPE_PLAYER, &name, playerFlags, context)) break;
    }
    return DP_OK;
}

HRESULT NetSession::GetCaps(DPCAPS* caps, uint32_t) {
    if (!caps || caps->dwSize != sizeof(DPCAPS)) return DPERR_INVALIDPARAMS;
    std::lock_guard lock(m_);
    if (!bound_) return DPERR_NOCONNECTION;
    *caps = {};
    caps->dwSize = sizeof(DPCAPS);
    // For example, a maxFrameSize of 4096 gives 4096 - 9 = 4087 bytes.
    caps->dwMaxBufferSize = opt_.maxFrameSize - kDataOverhead;
    // This is 0 when no session has been created.
    caps->dwMaxPlayers = session_.maxPlayers;
    caps->dwMaxLocalPlayers = 1;
    caps->dwHeaderLength = kFrameHeader + kDataOverhead;
    caps->dwTimeout = static_cast<uint32_t>(opt_.keepAliveTimeout.count());
    return DP_OK;
}

HRESULT NetSession::GetPlayerAddress(DPID id, void* data, uint32_t* size) {
    std::lock_guard lock(m_);
    if (!InSession()) return DPERR_NOSESSIONS;
    auto p = players_.find(id);
    if (p == players_.end()) return DPERR_INVALIDPLAYER;
    auto n = nodes_.find(p->second.node);
    // A player whose node has no record gets an empty address here.
    std::string ip = n == nodes_.end() ? "" : n->second.address;
    // An empty address falls back to the local IP of the first peer link, or to loopback when
    // there are none.
    if (ip.empty()) ip = peerLinks_.empty() ? "127.0.0.1" : peerLinks_.begin()->second->localIp;
    return CopyOut(PlayerAddress(ip), data, size);
}

HRESULT NetSession::Send(DPID from, DPID to, uint32_t flags, const void* data, uint32_t size) {
    if (flags & ~DPSEND_GUARANTEED) return DPERR_INVALIDFLAGS;
    // The size limit is the same one GetCaps reports as dwMaxBufferSize.
    if ((size && !data) || size > opt_.maxFrameSize - kDataOverhead) return DPERR_INVALIDPARAMS;
    auto bytes = static_cast<const uint8_t*>(data);
    std::lock_guard lock(m_);
    // A freeze noticed here turns the phase to kLost before the check below.
    LostToFreeze();
    if (phase_ == Phase::kLost) return DPERR_CONNECTIONLOST;
    if (!InSession()) return DPERR_NOSESSIONS;
    // from must be the own player; to must be a known player or DPID_ALLPLAYERS.
    if (!from || from != local_ || (to != DPID_ALLPLAYERS && !players_.count(to))) return DPERR_INVALIDPLAYER;
    // A host, or a send to oneself, routes locally with self_ as origin; a steady client writes
    // straight to its host link; otherwise the frame goes through SendToHost.
    if (phase_ == Phase::kHost || to == local_)
        Route(from, to, bytes, size, self_);
    else if (phase_ == Phase::kClient && !hostLeaving_)
        WriteData(hostLink_, from, to, bytes, size);
    else
        SendToHost(DataFrame(from, to, bytes, size));
    return DP_OK;
}

// The application thread may run before the I/O thread after a stop: it looks
// for the freeze itself (taking the lock only then).
HRESULT NetSession::Receive(DPID* from, DPID* to, uint32_t flags, void* data, uint32_t* size) {
    // StoodStill is checked without the lock, and m_ is taken only when it reports a freeze.
    if (StoodStill()) {
        std::lock_guard lock(m_);
        LostToFreeze();
    }
    // queue_.Receive is called without m_ held.
    HRESULT hr = queue_.Receive(from, to, flags, data, size);
    // The links left unread look again whether the own player has taken enough.
    if (readsWait_ && readsWait_.exchange(false))
        OnIo([this] {
            std::lock_guard lock(m_);
            ReadOn();
        });
    return hr;
}

void NetSession::Abort() {
    Lock lock(m_);
    // Unlike Close, this resets straight away in any phase, with no goodbye.
    RunOnIo(lock, [this] { Reset(); });
}

// ---- the interface object ----

NetDirectPlay::NetDirectPlay(const ServiceOptions& options, const GUID* provider)
    : session_(std::make_unique<NetSession>(options, provider)) {}

NetDirectPlay::~NetDirectPlay() = default;

HRESULT NetDirectPlay::InitializeConnection(const void* lpConnection, uint32_t dwFlags) {
    return session_->InitializeConnection(lpConnection, dwFlags);
}
HRESULT NetDirectPlay::EnumSessions(DPSESSIONDESC2* lpsd, uint32_t dwTimeout,
                                    LPDPENUMSESSIONSCALLBACK2 lpCallback, void* lpContext, uint32_t dwFlags) {
    return session_->EnumSessions(lpsd, dwTimeout, lpCallback, lpContext, dwFlags);
}
HRESULT NetDirectPlay::Open(DPSESSIONDESC2* lpsd, uint32_t dwFlags) { return session_->Open(lpsd, dwFlags); }
HRESULT NetDirectPlay::Close() { return session_->Close(); }
// The data pointer, its size and the flags before dwFlags are ignored.
HRESULT NetDirectPlay::CreatePlayer(DPID* lpidPlayer, const DPNAME* lpPlayerName, IDPSignal* hEvent,
                                    const void*, uint32_t, uint32_t dwFlags) {
    return session_->CreatePlayer(lpidPlayer, lpPlayerName, hEvent, dwFlags);
}
HRESULT NetDirectPlay::DestroyPlayer(DPID idPlayer) { return session_->DestroyPlayer(idPlayer); }
HRESULT NetDirectPlay::EnumPlayers(const GUID* lpguidInstance, LPDPENUMPLAYERSCALLBACK2 lpCallback,
                                   void* lpContext, uint32_t dwFlags) {
    return session_->EnumPlayers(lpguidInstance, lpCallback, lpContext, dwFlags);
}
HRESULT NetDirectPlay::GetCaps(DPCAPS* lpDPCaps, uint32_t dwFlags) {
    return session_->GetCaps(lpDPCaps, dwFlags);
}
HRESULT NetDirectPlay::GetPlayerAddress(DPID idPlayer, void* lpData, uint32_t* lpdwDataSize) {
    return session_->GetPlayerAddress(idPlayer, lpData, lpdwDataSize);
}
HRESULT NetDirectPlay::Send(DPID idFrom, DPID idTo, uint32_t dwFlags, const void* lpData,
                            uint32_t dwDataSize) {
    return session_->Send(idFrom, idTo, dwFlags, lpData, dwDataSize);
}
HRESULT NetDirectPlay::SendEx(DPID idFrom, DPID idTo, uint32_t dwFlags, const void* lpData,
                              uint32_t dwDataSize, uint32_t, uint32_t, void*, uint32_t* lpdwMsgID) {
    // Async sending is refused; other flags go on to Send, which accepts only DPSEND_GUARANTEED.
    if (dwFlags & DPSEND_ASYNC) return DPERR_UNSUPPORTED;
    // The message id is always 0, and priority, timeout and context are ignored.
    if (lpdwMsgID) *lpdwMsgID = 0;
    return session_->Send(idFrom, idTo, dwFlags, lpData, dwDataSize);
}
HRESULT NetDirectPlay::Receive(DPID* lpidFrom, DPID* lpidTo, uint32_t dwFlags, void* lpData,
                               uint32_t* lpdwDataSize) {
    return session_->Receive(lpidFrom, lpidTo, dwFlags, lpData, lpdwDataSize);
}
void NetDirectPlay::Abort() { session_->Abort(); }

}  // namespace kordalt::dplay
