/*
 * Handles the session's wire frames on both ends: each frame is dispatched by the role of the link
 * it came on. A new link may ask for the offer, join, or rejoin after a host change. A peer link,
 * at the host, carries a node's data, player changes and leave. The host link, at a client,
 * carries the join answer, roster news, data and the host's leave. The host keeps nodes_,
 * players_, peerLinks_ and backlog_, hands out ids from lastId_, sends every change to all nodes
 * and puts it into queue_ for the application. When the host goes, each client computes the same
 * Successor; it becomes host and holds a backlog per node until that node rejoins. Callbacks that
 * run later on the io context take m_ and check shuttingDown_ and the phase again before they
 * touch this state.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/session/net_session.h"

namespace kordalt::dplay {

// ---- frames ----

bool NetSession::HandleFrame(const LinkPtr& link, const uint8_t* body, size_t n) {
    // The type byte comes first; a ping must carry nothing more. A false return from here marks a
    // frame that is damaged or not allowed for the link's role.
    WireReader r(body, n);
    auto type = static_cast<FrameType>(r.U8());
    if (type == FrameType::kPing) return r.Done();
    switch (link->role) {
        case Link::Role::kNew:
            return HandleNew(link, type, r);
        case Link::Role::kPeer: {
            // A frame counts only if this link is still the one registered for its node. After
            // RemoveNode, or after a rejoin that registered a newer link, the old link's frames
            // are ignored without an error.
            auto it = peerLinks_.find(link->node);
            if (it == peerLinks_.end() || it->second != link)
                return true;  // a removed node's link on its way out
            // HandleAtHost reads the body again from its start, so it gets the raw body and not
            // this reader. A peer frame that arrives when this node no longer hosts is treated as
            // an error.
            return phase_ == Phase::kHost && HandleAtHost(link->node, body, n);
        }
        case Link::Role::kHost:
            return HandleAtClient(link, type, r, body, n);
    }
    return false;
}

// Each answer ends the new link, except a join that is accepted and a rejoin that is attached or
// held.
bool NetSession::HandleNew(const LinkPtr& link, FrameType type, WireReader& r) {
    // A refusal is an orderly answer, so it returns true even though the link is closed.
    auto refuse = [&](HRESULT hr) {
        Write(link, Share(WireWriter(FrameType::kRefuse).U32(static_cast<uint32_t>(hr)).Finish()));
        Finish(link);
        return true;
    };
    // A host in its graceful leave neither answers enumeration nor accepts joins.
    bool hosting = phase_ == Phase::kHost && !hostLeaving_;
    if (type == FrameType::kEnum) {
        GUID app = r.Guid();
        if (!r.Done()) return false;
        // A query for another application gets no reply; its link is simply finished.
        if (hosting && app == session_.application) Write(link, Share(EnumReplyFrame(Offer())));
        Finish(link);
        return true;
    }
    if (type == FrameType::kJoin) {
        GUID app = r.Guid(), instance = r.Guid();
        uint16_t listenPort = r.U16();
        if (!r.Done()) return false;
        if (!hosting || !(app == session_.application) || !(instance == session_.instance))
            return refuse(DPERR_NOSESSIONS);
        // Nodes and players are each limited by MemberLimit of the session's maxPlayers.
        if (nodes_.size() >= MemberLimit(session_.maxPlayers)) return refuse(DPERR_NONEWPLAYERS);
        // The address is the IP the link came from; the port is the one the joiner says it listens
        // on, for a later rejoin.
        NodeRec node{NewId(), link->peerIp, listenPort};
        // Sent before the new node is put into nodes_ and peerLinks_, so it goes only to the nodes
        // already there; the joiner learns of itself from the roster below.
        ToAllNodes(Share(
            WireWriter(FrameType::kNodeJoined).U32(node.id).Str(node.address).U16(listenPort).Finish()));
        nodes_[node.id] = node;
        link->role = Link::Role::kPeer;
        link->node = node.id;
        peerLinks_[node.id] = link;
        // The field order must match ReadJoinOk: instance, application, name, flags, maxPlayers,
        // the joiner's new id, the host's id, lastId_, then the roster.
        WireWriter w(FrameType::kJoinOk);
        w.Guid(session_.instance).Guid(session_.application).Str(session_.name).U32(session_.flags);
        w.U32(session_.maxPlayers).U32(node.id).U32(self_).U32(lastId_);
        WriteRoster(w, nodes_, players_, link->localIp);
        Write(link, Share(w.Finish()));
        return true;
    }
    if (type == FrameType::kRejoin) {
        uint32_t node = r.U32(), seen = r.U32();
        if (!r.Done()) return false;
        // This node is host and still holds the node's backlog within its bound, so the node can
        // be given all it missed.
        if (Awaited(node)) {
            AttachRejoin(link, node, seen);
            return true;
        }
        // The host may not have gone yet from this node's view: hold the rejoin.
        if ((phase_ == Phase::kClient || phase_ == Phase::kMigrating) && Successor() == self_ &&
            nodes_.count(node) && !link->held) {
            link->node = node;
            link->seen = seen;
            link->held = true;
            heldRejoins_.push_back(link);
            return true;
        }
        return refuse(DPERR_NOSESSIONS);
    }
    return false;
}

// Called for frames from peer links and, from BecomeHost, for the host's own queued frames with
// node set to self_.
bool NetSession::HandleAtHost(uint32_t node, const uint8_t* body, size_t n) {
    WireReader r(body, n);
    auto type = static_cast<FrameType>(r.U8());
    switch (type) {
        case FrameType::kData: {
            DPID from = r.U32(), to = r.U32();
            // Only the header is checked with Ok(), not Done(), because the payload follows it.
            if (!r.Ok()) return false;
            auto it = players_.find(from);
            // The sender must be a player of the sending node; any other data frame is dropped
            // without an error. The payload starts kDataOverhead bytes into the body.
            if (it != players_.end() && it->second.node == node)
                Route(from, to, body + kDataOverhead, n - kDataOverhead, node);
            return true;
        }
        case FrameType::kCreatePlayer: {
            std::string name = r.Str();
            if (!r.Done()) return false;
            // The id is taken only on success. A refusal goes to the asking node alone.
            if (players_.size() >= MemberLimit(session_.maxPlayers) || name.size() > kMaxPlayerName)
                ToNode(node, RefuseFrame(DPERR_CANTCREATEPLAYER));
            else
                AddPlayer(NewId(), node, name);
            return true;
        }
        case FrameType::kDestroyPlayer: {
            DPID id = r.U32();
            if (!r.Done()) return false;
            // A node may destroy only its own players; dropping others is the host's right.
            auto it = players_.find(id);
            if (it != players_.end() && it->second.node == node) RemovePlayer(id);
            return true;
        }
        case FrameType::kLeave: {
            if (!r.Done()) return false;
            // The link is taken before RemoveNode erases its entry, so it can still be finished
            // afterwards.
            LinkPtr link = peerLinks_[node];
            RemoveNode(node);
            Finish(link);
            // During the host's own leave this may have been the last node it waited for.
            CheckLeaveDone();
            return true;
        }
        case FrameType::kLeaveAck:
            if (!r.Done()) return false;
            // The node acknowledged the host's leave; CheckLeaveDone decides whether the host can
            // go now.
            peerLinks_[node]->leaveAcked = true;
            CheckLeaveDone();
            return true;
        default:
            return false;
    }
}

// Reads in the order written at the join answer. self_ becomes the id the host gave this node and
// host_ the host's id. The roster is bounded by the same limit the host uses, and a zero id for
// either makes the answer fail.
bool NetSession::ReadJoinOk(WireReader& r) {
    session_.instance = r.Guid();
    session_.application = r.Guid();
    session_.name = r.Str();
    session_.flags = r.U32();
    session_.maxPlayers = r.U32();
    self_ = r.U32();
    host_ = r.U32();
    lastId_ = r.U32();
    return ReadRoster(r, nodes_, players_, MemberLimit(session_.maxPlayers)) && r.Done() && self_ && host_;
}

// The host sent more than a session holds: its word is not taken and the
// session ends, as it would with a host gone.
bool NetSession::RefuseHost(const char* what) {
    // Returns true so the caller does not also treat the frame as damaged; the session is ended
    // here instead.
    std::fprintf(stderr,
                 "kordalt: the session host sent %s (at most %u players and nodes, names of %zu bytes); "
                 "the link to it is closed\n",
                 what, MemberLimit(session_.maxPlayers), kMaxPlayerName);
    // While joining, the waiting joiner is woken with DPERR_CONNECTIONLOST and the node goes back
    // to idle.
    if (phase_ == Phase::kJoining) {
        pendingResult_ = DPERR_CONNECTIONLOST;
        phase_ = Phase::kIdle;
        CloseLink(hostLink_);
        cv_.notify_all();
    } else {
        SessionLost();
    }
    return true;
}

bool NetSession::HandleAtClient(const LinkPtr& link, FrameType type, WireReader& r, const uint8_t* body,
                                size_t n) {
    // Frames from any link other than the current host link are errors, such as a link to a former
    // host.
    if (link != hostLink_) return false;
    switch (type) {
        case FrameType::kJoinOk:
            if (phase_ != Phase::kJoining) return false;
            if (!ReadJoinOk(r)) return RefuseHost("a join answer past the bounds or damaged");
            phase_ = Phase::kClient;
            // Wakes the thread that waits for the join result.
            cv_.notify_all();
            return true;
        case FrameType::kRefuse: {
            auto hr = static_cast<HRESULT>(r.U32());
            if (!r.Done()) return false;
            // A refusal answers whatever is pending: a join, a player creation, or a rejoin during
            // migration, which ends the session. A refusal that fits none of these only wakes
            // waiters.
            if (phase_ == Phase::kJoining) {
                pendingResult_ = hr;
                phase_ = Phase::kIdle;
            } else if (creating_) {
                creating_ = false;
                pendingResult_ = hr;
            } else if (phase_ == Phase::kMigrating) {
                SessionLost();
            }
            cv_.notify_all();
            return true;
        }
        case FrameType::kRejoinOk: {
            NodeMap nodes;
            PlayerMap players;
            // The roster is read into fresh maps, so a damaged frame changes none of the current
            // state.
            if (phase_ != Phase::kMigrating) return false;
            if (!ReadRoster(r, nodes, players, MemberLimit(session_.maxPlayers)) || !r.Done())
                return RefuseHost("a roster past the bounds or damaged");
            phase_ = Phase::kClient;
            TakeRoster(std::move(nodes), players);
            // Frames that SendToHost kept during the migration go out only once the new host has
            // accepted this node.
            for (const Frame& f : pendingOut_) Write(hostLink_, f);
            pendingOut_.clear();
            return true;
        }
        case FrameType::kPlayerCreated: {
            PlayerRec p;
            p.id = r.U32();
            p.node = r.U32();
            p.name = r.Str();
            uint32_t count = r.U32();
            // Id 0 is refused: in the queue a sender of 0 marks a system message.
            if (!r.Done() || !p.id) return false;
            if (p.name.size() > kMaxPlayerName) return RefuseHost("a player name too long");
            // A player already known is updated in place and does not count against the limit.
            if (!players_.count(p.id) && players_.size() >= MemberLimit(session_.maxPlayers))
                return RefuseHost("more players than the session holds");
            players_[p.id] = p;
            lastId_ = std::max(lastId_, p.id);
            // This node's own player, while a creation is pending, becomes local_ and starts the
            // queue with the current roster. It is not pushed as a creation message; only other
            // nodes' players are.
            if (p.node == self_ && creating_) {
                local_ = p.id;
                queue_.Begin(p.id, creatingSignal_, Roster());
                creating_ = false;
                pendingResult_ = DP_OK;
                cv_.notify_all();
            } else if (p.node != self_) {
                queue_.PushCreate({p.id, p.name}, count);
            }
            return true;
        }
        case FrameType::kPlayerDestroyed: {
            DPID id = r.U32();
            if (!r.Done()) return false;
            ForgetPlayer(id);
            return true;
        }
        case FrameType::kNodeJoined: {
            NodeRec n;
            n.id = r.U32();
            n.address = r.Str();
            n.listenPort = r.U16();
            if (!r.Done()) return false;
            if (n.address.size() > kMaxAddressText) return RefuseHost("a node address too long");
            // As with players, a node already known does not count against the limit.
            if (!nodes_.count(n.id) && nodes_.size() >= MemberLimit(session_.maxPlayers))
                return RefuseHost("more nodes than the session holds");
            nodes_[n.id] = n;
            lastId_ = std::max(lastId_, n.id);
            return true;
        }
        case FrameType::kNodeLeft: {
            uint32_t id = r.U32();
            if (!r.Done()) return false;
            nodes_.erase(id);
            return true;
        }
        case FrameType::kData: {
            DPID from = r.U32(), to = r.U32();
            if (!r.Ok()) return false;
            // Data is delivered only to an existing local player, never back to its own sender,
            // and only if addressed to everyone or to that player.
            if (local_ && from != local_ && (to == DPID_ALLPLAYERS || to == local_))
                DeliverHere(from, body + kDataOverhead, n - kDataOverhead, host_);
            return true;
        }
        case FrameType::kKick:
            if (!r.Done()) return false;
            SessionLost();
            return true;
        case FrameType::kHostLeaving:
            // The successor's id is read and dropped: each client computes Successor itself. After
            // hostLeaving_ is set, SendToHost keeps new frames in pendingOut_.
            r.U32();
            if (!r.Done()) return false;
            hostLeaving_ = true;
            Write(link, Simple(FrameType::kLeaveAck));
            return true;
        case FrameType::kHostGone:
            if (!r.Done()) return false;
            HostLost();
            return true;
        default:
            return false;
    }
}

// ---- the host's part ----

SessionOffer NetSession::Offer() const {
    // The host's address is its bind address and hostPort_, not the session's stored values.
    SessionOffer o = session_;
    o.currentPlayers = static_cast<uint32_t>(players_.size());
    o.host = opt_.bindAddress;
    o.port = hostPort_;
    return o;
}

uint32_t NetSession::NewId() {
    // Node and player ids share one counter and skip 0 on wrap: lastId_ 0xFFFFFFFF increments to 0
    // and becomes 1.
    if (++lastId_ == 0) lastId_ = 1;
    return lastId_;
}

void NetSession::ToNode(uint32_t node, const Frame& frame) {
    // A node with neither a live link nor a backlog gets nothing.
    if (auto it = peerLinks_.find(node); it != peerLinks_.end())
        Write(it->second, frame);
    else if (auto b = backlog_.find(node); b != backlog_.end())
        Hold(node, b->second, frame);
}

void NetSession::ToAllNodes(const Frame& frame, uint32_t except) {
    for (const auto& [node, link] : peerLinks_)
        if (node != except) Write(link, frame);
    for (auto& [node, held] : backlog_)
        if (node != except) Hold(node, held, frame);
}

// Keeps a frame for a node yet to rejoin. A backlog that outgrows a link's
// bound is given up and its node dropped (after the loop that sends).
void NetSession::Hold(uint32_t node, Backlog& held, const Frame& frame) {
    // A backlog already past its bound takes nothing more. With a bound of 1000, bytes 900 and a
    // 200-byte frame, bytes becomes 1100: the frames are cleared, but bytes stays above the bound,
    // so Awaited fails and later frames stop here.
    if (held.bytes > opt_.maxQueuedBytes) return;
    held.bytes += frame->size();
    held.frames.push_back(frame);
    if (held.bytes <= opt_.maxQueuedBytes) return;
    std::fprintf(stderr,
                 "kordalt: %zu bytes wait for session node %u, which has not rejoined; it is dropped\n",
                 held.bytes, node);
    held.frames.clear();
    // The callback checks again, since by then the node may have rejoined, its backlog may be
    // gone, or this node may no longer host.
    OnIo([this, node] {
        std::lock_guard lock(m_);
        if (!shuttingDown_ && phase_ == Phase::kHost && backlog_.count(node)) RemoveNode(node);
    });
}

// The new host waits for this node to rejoin, and still holds all it missed.
bool NetSession::Awaited(uint32_t node) const {
    auto b = backlog_.find(node);
    return phase_ == Phase::kHost && b != backlog_.end() && b->second.bytes <= opt_.maxQueuedBytes;
}

// Delivers a message: at the host to one player or to every player but the sender; anywhere to the own
// player.
void NetSession::Route(DPID from, DPID to, const uint8_t* data, size_t size, uint32_t origin) {
    auto toNode = [&](uint32_t node) {
        if (auto link = peerLinks_.find(node); link != peerLinks_.end())
            WriteData(link->second, from, to, data, size);
        else
            ToNode(node, DataFrame(from, to, data, size));
    };
    if (to == DPID_ALLPLAYERS) {
        // The set holds each target node once, however many players it has; the origin and this
        // node are left out.
        std::set<uint32_t> targets;
        for (const auto& [id, p] : players_)
            if (p.node != origin && p.node != self_) targets.insert(p.node);
        // A single target is sent to directly; several share one built frame.
        if (targets.size() == 1) {
            toNode(*targets.begin());
        } else if (!targets.empty()) {
            Frame frame = DataFrame(from, to, data, size);
            for (uint32_t node : targets) ToNode(node, frame);
        }
        if (local_ && local_ != from) DeliverHere(from, data, size, origin);  // last: it may take the buffer
        return;
    }
    // A message to an unknown player is dropped; one to a player of this node other than local_ is
    // dropped too.
    auto it = players_.find(to);
    if (it == players_.end()) return;
    if (it->second.node != self_)
        toNode(it->second.node);
    else if (to == local_)
        DeliverHere(from, data, size, origin);
}

void NetSession::DeliverHere(DPID from, const uint8_t* data, size_t size, uint32_t via) {
    // When data lies in the incoming buffer, that buffer is moved into the queue with the data's
    // offset instead of being copied. The move leaves takeable_->in empty, so any later delivery
    // copies.
    if (takeable_ && takeable_->in && data >= takeable_->in.get()) {
        size_t offset = static_cast<size_t>(data - takeable_->in.get());
        queue_.PushData(from, local_, std::move(takeable_->in), takeable_->inSize, offset, size, via);
    } else {
        queue_.PushData(from, local_, data, size, via);
    }
}

void NetSession::AddPlayer(DPID id, uint32_t node, const std::string& name) {
    // The count sent is the number of players after the insert. A player of this node is not
    // queued here.
    players_[id] = {id, node, name};
    auto count = static_cast<uint32_t>(players_.size());
    ToAllNodes(Share(WireWriter(FrameType::kPlayerCreated).U32(id).U32(node).Str(name).U32(count).Finish()));
    if (node != self_) queue_.PushCreate({id, name}, count);
}

void NetSession::RemovePlayer(DPID id) {
    auto it = players_.find(id);
    if (it == players_.end()) return;
    PlayerEntry gone{id, it->second.name};
    players_.erase(it);
    ToAllNodes(WithId(FrameType::kPlayerDestroyed, id));
    // The local player's own removal is never queued for the application.
    if (id != local_) queue_.PushDestroy(gone);
}

void NetSession::RemoveNode(uint32_t node) {
    // The link and backlog go first, so the node's player removals and its kNodeLeft are not sent
    // to the node itself.
    peerLinks_.erase(node);
    backlog_.erase(node);
    std::vector<DPID> gone;
    for (const auto& [id, p] : players_)
        if (p.node == node) gone.push_back(id);
    for (DPID id : gone) RemovePlayer(id);
    // kNodeLeft is sent only if the node was in the roster.
    if (nodes_.erase(node)) ToAllNodes(WithId(FrameType::kNodeLeft, node));
}

void NetSession::Kick(uint32_t node) {
    auto it = peerLinks_.find(node);
    // The link is kept across RemoveNode so the node can still be told it was kicked.
    LinkPtr link = it == peerLinks_.end() ? nullptr : it->second;
    RemoveNode(node);
    if (link) {
        Write(link, Simple(FrameType::kKick));
        Finish(link);
    }
}

// The highest id the rejoining node has seen counts only now that it is accepted.
// The roster comes last: it names what the node missed before the backlog began.
void NetSession::AttachRejoin(const LinkPtr& link, uint32_t node, uint32_t seen) {
    lastId_ = std::max(lastId_, seen);
    link->held = false;
    link->role = Link::Role::kPeer;
    link->node = node;
    peerLinks_[node] = link;
    // Backlog frames go out in the order they were held. The caller has checked Awaited, so the
    // backlog exists.
    for (const Frame& f : backlog_[node].frames) Write(link, f);
    backlog_.erase(node);
    WireWriter w(FrameType::kRejoinOk);
    WriteRoster(w, nodes_, players_, link->localIp);
    Write(link, Share(w.Finish()));
}

// Graceful leave of the host: the others stop sending to it and acknowledge,
// it relays what it still gets, then names the successor and goes.
void NetSession::StartHostLeave() {
    // A second call while leaving does nothing. leaveUntil_ is the deadline for the
    // acknowledgements.
    if (hostLeaving_) return;
    hostLeaving_ = true;
    leaveUntil_ = Clock::now() + opt_.keepAliveTimeout;
    std::vector<DPID> own;
    for (const auto& [id, p] : players_)
        if (p.node == self_) own.push_back(id);
    // The host's own players are removed first, so the others hear of it before the leave.
    for (DPID id : own) RemovePlayer(id);
    // Without host migration, or with no peer links, nobody is waited for.
    if (!(session_.flags & DPSESSION_MIGRATEHOST) || peerLinks_.empty()) {
        FinishHostLeave();
        return;
    }
    ToAllNodes(WithId(FrameType::kHostLeaving, Successor()));
    CheckLeaveDone();
}

void NetSession::CheckLeaveDone() {
    // The leave ends once every peer link has acknowledged or counts as Unanswering.
    if (phase_ != Phase::kHost || !hostLeaving_) return;
    for (const auto& [node, link] : peerLinks_)
        if (!link->leaveAcked && !Unanswering(*link)) return;
    FinishHostLeave();
}

// A link whose acknowledgement the leave does not wait for: its reading waits
// for its budget, which has not been full again for longer than a whole burst
// takes at the budget's rate. Its sender keeps sending past its rate, and an
// acknowledgement would come behind all of that.
bool NetSession::Unanswering(const Link& link) const {
    const auto& b = opt_.readBudget;
    // The burst time is the longer of the two limits: 64 frames at 32 per second give 2 s, 65536
    // bytes at 65536 per second give 1 s, so the burst is 2 s.
    const std::chrono::duration<double> burst{
        std::max(b.burstFrames / b.framesPerSecond, b.burstBytes / b.bytesPerSecond)};
    return link.overBudget && BudgetNow() - link.behindSince > burst;
}

// The port is let go before the others hear that the host is gone: a
// successor on this address listens on it next.
void NetSession::FinishHostLeave() {
    // The links are taken out under the lock and closed later on the io context. The phase
    // kClosing and the connect deadline are set before waiters are woken.
    std::vector<LinkPtr> links;
    for (const auto& [node, link] : peerLinks_) links.push_back(link);
    peerLinks_.clear();
    backlog_.clear();
    hostLeaving_ = false;
    phase_ = Phase::kClosing;
    leaveUntil_ = Clock::now() + opt_.connectTimeout;
    cv_.notify_all();
    OnIo([this, links = std::move(links)] {
        std::lock_guard lock(m_);
        if (shuttingDown_) return;
        StopListening();
        for (const LinkPtr& link : links) {
            // kHostGone is sent only when the host may migrate; otherwise the links are just
            // finished.
            if (session_.flags & DPSESSION_MIGRATEHOST) Write(link, Simple(FrameType::kHostGone));
            Finish(link);
        }
    });
}

// ---- the client's part ----

// A node that rejoins may have missed players who left, or came, while the
// host changed (an intermediate host that died with its news unsent): the
// new host's roster holds.
void NetSession::TakeRoster(NodeMap nodes, const PlayerMap& players) {
    std::vector<DPID> gone;
    // A player missing from the new roster is forgotten, which queues its removal for the
    // application.
    for (const auto& [id, p] : players_)
        if (!players.count(id)) gone.push_back(id);
    for (DPID id : gone) ForgetPlayer(id);
    for (const auto& [id, p] : players) {
        lastId_ = std::max(lastId_, id);
        // An existing entry is not overwritten. Only a new player from another node is queued,
        // with the count after its insert.
        if (!players_.emplace(id, p).second || p.node == self_) continue;
        queue_.PushCreate({id, p.name}, static_cast<uint32_t>(players_.size()));
    }
    // lastId_ is raised past every node and player id, so ids this node gives out as host cannot
    // collide.
    for (const auto& [id, n] : nodes) lastId_ = std::max(lastId_, id);
    nodes_ = std::move(nodes);
}

// The client's counterpart of RemovePlayer: nothing is sent, and the local player's removal is not
// queued.
void NetSession::ForgetPlayer(DPID id) {
    auto it = players_.find(id);
    if (it == players_.end()) return;
    PlayerEntry gone{id, it->second.name};
    players_.erase(it);
    if (id != local_) queue_.PushDestroy(gone);
}

// The node of the latest player outside the host; with no such player, the latest node.
uint32_t NetSession::Successor() const {
    // Each match overwrites best, so the last match in the maps' iteration order wins; only nodes
    // still in nodes_ count. It returns 0 when there is no node other than the host.
    uint32_t best = 0;
    for (const auto& [id, p] : players_)
        if (p.node != host_ && nodes_.count(p.node)) best = p.node;
    if (best) return best;
    for (const auto& [id, n] : nodes_)
        if (id != host_) best = id;
    return best;
}

void NetSession::HostLost() {
    // Only a client in kClient state reacts, so a repeated loss of the host does nothing.
    if (phase_ != Phase::kClient) return;
    if (hostLink_) CloseLink(hostLink_);
    if (!(session_.flags & DPSESSION_MIGRATEHOST)) {
        SessionLost();
        return;
    }
    hostLeaving_ = false;
    MigrateFrom(host_);
}

// The host, or the successor this node was rejoining, is gone: the next
// successor takes its place.
void NetSession::MigrateFrom(uint32_t gone) {
    // The gone node is erased so that Successor skips it. The migration deadline is set afresh on
    // each call.
    nodes_.erase(gone);
    migrateUntil_ = Clock::now() + opt_.keepAliveTimeout * 2;
    uint32_t next = Successor();
    // With no other node left, next is 0 and this node hosts alone.
    if (next == self_ || next == 0) {
        BecomeHost();
    } else {
        phase_ = Phase::kMigrating;
        host_ = next;
        Rejoin(next);
    }
}

void NetSession::BecomeHost() {
    phase_ = Phase::kHost;
    // The host link is dropped, since this node is now the host.
    host_ = self_;
    hostLink_.reset();
    rejoinUntil_ = Clock::now() + opt_.keepAliveTimeout * 2;
    // Each other node gets an empty backlog, and rejoinUntil_ bounds how long it is kept.
    for (const auto& [id, n] : nodes_)
        if (id != self_) backlog_[id];
    std::vector<DPID> orphans;
    for (const auto& [id, p] : players_)
        if (!nodes_.count(p.node)) orphans.push_back(id);
    // Players whose node is no longer in the roster are removed, and the removals are held in the
    // backlogs.
    for (DPID id : orphans) RemovePlayer(id);
    queue_.PushHost();
    for (const LinkPtr& link : heldRejoins_) {
        if (!link->open) continue;
        if (Awaited(link->node)) {
            AttachRejoin(link, link->node, link->seen);
        } else {
            Write(link, RefuseFrame(DPERR_NOSESSIONS));
            Finish(link);
        }
    }
    heldRejoins_.clear();
    // Frames that were meant for the old host are handled as if this node had sent them to itself.
    // Each skips the kFrameHeader bytes before the body.
    for (const Frame& f : pendingOut_)
        HandleAtHost(self_, f->data() + kFrameHeader, f->size() - kFrameHeader);
    pendingOut_.clear();
    OnIo([this, until = Clock::now() + opt_.keepAliveTimeout] {
        std::lock_guard lock(m_);
        ListenAsHost(until);
    });
}

void NetSession::Rejoin(uint32_t node) {
    auto it = nodes_.find(node);
    // An unknown node, or a migration past its deadline, ends the session.
    if (it == nodes_.end() || Clock::now() > migrateUntil_) {
        SessionLost();
        return;
    }
    asio::error_code ec;
    tcp::endpoint ep(asio::ip::make_address_v4(it->second.address, ec), it->second.listenPort);
    OnIo([this, ep, node] {
        std::lock_guard lock(m_);
        // The connect is dropped if the state changed meanwhile, for instance when another
        // successor was chosen.
        if (shuttingDown_ || Frozen() || phase_ != Phase::kMigrating || host_ != node) return;
        auto sock = std::make_shared<tcp::socket>(io_);
        asio::error_code ec;
        sock->open(tcp::v4(), ec);
        if (!opt_.bindAddress.empty())
            sock->bind(tcp::endpoint(asio::ip::make_address_v4(opt_.bindAddress, ec), 0), ec);
        sock->async_connect(ep, [this, sock, node](const asio::error_code& ec) {
            std::lock_guard lock(m_);
            if (shuttingDown_ || Frozen() || phase_ != Phase::kMigrating || host_ != node) return;
            if (ec == asio::error::connection_refused) {
                MigrateFrom(node);  // nothing listens there: that node is gone too
                return;
            }
            if (!ec) {
                hostLink_ = AddLink(std::move(*sock));
                hostLink_->role = Link::Role::kHost;
                StartRead(hostLink_);
                // The rejoin names this node and the highest id it has seen, which AttachRejoin
                // folds into the new host's lastId_.
                Write(hostLink_, Share(WireWriter(FrameType::kRejoin).U32(self_).U32(lastId_).Finish()));
                return;
            }
            // Any other error retries every 20 ms; each Rejoin checks migrateUntil_ again.
            auto retry = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(20));
            retry->async_wait([this, retry, node](const asio::error_code& ec) {
                std::lock_guard lock(m_);
                if (!ec && !shuttingDown_ && !Frozen() && phase_ == Phase::kMigrating && host_ == node)
                    Rejoin(node);
            });
        });
    });
}

void NetSession::SessionLost() {
    // The application is told first; every link in a copy of links_ is then closed, and pending
    // work is cleared.
    queue_.PushSessionLost();
    for (const LinkPtr& l : std::vector<LinkPtr>(links_.begin(), links_.end())) CloseLink(l);
    hostLink_.reset();
    pendingOut_.clear();
    creating_ = false;
    phase_ = Phase::kLost;
    cv_.notify_all();
}

void NetSession::SendToHost(Frame frame) {
    // While the host leaves or a new host is sought, frames are kept. kRejoinOk flushes them, or
    // BecomeHost handles them locally. In any other phase they are dropped.
    if (phase_ == Phase::kClient && !hostLeaving_)
        Write(hostLink_, frame);
    else if (phase_ == Phase::kClient || phase_ == Phase::kMigrating)
        pendingOut_.push_back(std::move(frame));
}

// The player list in players_' iteration order, used to start the queue.
std::vector<PlayerEntry> NetSession::Roster() const {
    std::vector<PlayerEntry> out;
    for (const auto& [id, p] : players_) out.push_back({id, p.name});
    return out;
}

}  // namespace kordalt::dplay
