#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/session/net_session.h"

namespace kordalt::dplay {

namespace {

// How often a link held by its read budget is read on.
constexpr double kBudgetBatchesPerSecond = 8;
// The most queued frames one send takes.
constexpr size_t kFramesASend = 64;

}  // namespace

NetSession::NetSession(const ServiceOptions& options, const GUID* provider)
    : opt_(options), work_(asio::make_work_guard(io_)), acceptRetry_(io_), tick_(io_) {
    bound_ = provider && !IsNullGuid(*provider);
    if (bound_) where_.provider = *provider;
    lastAwake_ = StillNow();
    tick_.expires_after(TickInterval());
    tick_.async_wait([this](const asio::error_code& ec) {
        if (!ec) Tick();
    });
    thread_ = std::thread([this] { io_.run(); });
}

NetSession::~NetSession() {
    Close();
    Lock lock(m_);
    RunOnIo(lock, [this] {
        shuttingDown_ = true;
        Reset();
        tick_.cancel();
        acceptRetry_.cancel();
    });
    lock.unlock();
    work_.reset();
    thread_.join();
}

void NetSession::RunOnIo(Lock& lock, std::function<void()> f) {
    bool done = false;
    OnIo([this, &f, &done] {
        std::lock_guard inner(m_);
        f();
        done = true;
        cv_.notify_all();
    });
    cv_.wait(lock, [&] { return done; });
}

// ---- I/O ----

void NetSession::Tick() {
    std::lock_guard lock(m_);
    if (shuttingDown_) return;
    Frozen();
    auto now = Clock::now();
    bool keepAlive = session_.flags & DPSESSION_KEEPALIVE;
    auto ping = Share(WireWriter(FrameType::kPing).Finish());
    for (const LinkPtr& link : std::vector<LinkPtr>(links_.begin(), links_.end())) {
        if (!link->open) continue;
        bool silent = now - link->lastRecv > opt_.keepAliveTimeout && !link->unread;
        if (link->finishing && now > link->lingerUntil)
            CloseLink(link);
        else if ((!link->unread && Overdue(*link, now)) ||
                 (silent && (keepAlive || link->role == Link::Role::kNew)))
            LinkDown(link);
        else if (Stuck(*link, now))
            DropStuck(link);
        else if (!link->finishing && now - link->lastSend >= TickInterval())
            Write(link, ping);
    }
    if (phase_ == Phase::kHost && !backlog_.empty() && now > rejoinUntil_) {
        if (peerLinks_.empty()) {
            // Nobody came back to the new host: it is the one cut off.
            backlog_.clear();
            SessionLost();
        }
        while (!backlog_.empty()) RemoveNode(backlog_.begin()->first);
    }
    std::erase_if(heldRejoins_, [&](const LinkPtr& l) {
        if (l->open && now - l->lastRecv <= opt_.keepAliveTimeout * 2) return false;
        CloseLink(l);
        return true;
    });
    if (phase_ == Phase::kMigrating && now > migrateUntil_) SessionLost();
    if (phase_ == Phase::kHost && hostLeaving_) {
        if (now > leaveUntil_)
            FinishHostLeave();
        else
            CheckLeaveDone();
    }
    if (phase_ == Phase::kClosing && now > leaveUntil_) {
        for (const LinkPtr& l : std::vector<LinkPtr>(links_.begin(), links_.end())) CloseLink(l);
    }
    tick_.expires_after(TickInterval());
    tick_.async_wait([this](const asio::error_code& ec) {
        if (!ec) Tick();
    });
}

// The I/O thread (its own caller) notes that it runs; true when it had stood
// still so long that the others may have dropped this node (see LostToFreeze).
bool NetSession::Frozen() {
    bool lost = LostToFreeze();
    lastAwake_ = StillNow();
    return lost;
}

// The I/O thread could not run for so long that the others may have found this
// node silent past the keep-alive time (the process was stopped). Either thread
// may ask, the application's first when it runs first.
bool NetSession::StoodStill() const {
    return StillNow() - lastAwake_.load() > opt_.keepAliveTimeout - TickInterval();
}

// A node that stood still in a keep-alive session has lost it before it acts on
// anything: what it received before is dropped, and the loss is all its player
// takes from then on. True when the session ended so.
bool NetSession::LostToFreeze() {
    if (!StoodStill() || !InSession() || !(session_.flags & DPSESSION_KEEPALIVE)) return false;
    queue_.DropWaiting();
    SessionLost();
    return true;
}

// A link that has not joined in time, or whose frame in hand does not finish
// within the keep-alive time (a held rejoin waits for the host to go instead).
bool NetSession::Overdue(const Link& link, Clock::time_point now) const {
    bool unjoined = link.role == Link::Role::kNew && !link.held && !link.finishing;
    if (unjoined && now - link.opened > opt_.connectTimeout) return true;
    return link.inUsed && now - link.frameStarted > (unjoined ? opt_.connectTimeout : opt_.keepAliveTimeout);
}

void NetSession::Accept(const std::shared_ptr<tcp::acceptor>& acceptor) {
    acceptor->async_accept([this, acceptor](const asio::error_code& ec, tcp::socket socket) {
        std::lock_guard lock(m_);
        if (shuttingDown_ || (acceptor != nodeListener_ && acceptor != portListener_)) return;
        if (ec) {
            AcceptLater(acceptor);
            return;
        }
        acceptBackoff_ = {};
        LinkPtr link = AddLink(std::move(socket));
        CapUnjoined(link->peerIp);
        if (link->open) StartRead(link);
        Accept(acceptor);
    });
}

// Out of descriptors (or another failure): try again later, waiting longer each time.
void NetSession::AcceptLater(const std::shared_ptr<tcp::acceptor>& acceptor) {
    using std::chrono::milliseconds;
    acceptWaiting_.push_back(acceptor);
    if (acceptWaiting_.size() > 1) return;  // the timer runs already
    acceptBackoff_ = std::clamp(acceptBackoff_ * 2, milliseconds(10), milliseconds(1000));
    acceptRetry_.expires_after(acceptBackoff_);
    acceptRetry_.async_wait([this](const asio::error_code& ec) {
        std::lock_guard lock(m_);
        if (ec || shuttingDown_) return;
        for (const auto& waiting : std::exchange(acceptWaiting_, {}))
            if (waiting == nodeListener_ || waiting == portListener_) Accept(waiting);
    });
}

// Over a cap of the links that have not joined, the oldest of the address
// holding most goes (of `ip`, the newest link's, when that is over its own cap):
// links flooding in from a few addresses do not shut a newcomer out.
void NetSession::CapUnjoined(const std::string& ip) {
    std::map<std::string, std::vector<LinkPtr>> byIp;
    size_t all = 0;
    for (const LinkPtr& l : links_) {
        if (l->role != Link::Role::kNew || l->held) continue;
        byIp[l->peerIp].push_back(l);
        ++all;
    }
    auto older = [](const LinkPtr& a, const LinkPtr& b) { return a->opened < b->opened; };
    auto oldest = [&](const std::vector<LinkPtr>& v) { return *std::min_element(v.begin(), v.end(), older); };
    const std::vector<LinkPtr>* from = nullptr;
    if (byIp[ip].size() > opt_.maxUnjoinedPerAddress) {
        from = &byIp[ip];
    } else if (all > opt_.maxUnjoinedLinks) {
        for (const auto& [address, v] : byIp)
            if (!v.empty() && (!from || v.size() > from->size() ||
                               (v.size() == from->size() && older(oldest(v), oldest(*from)))))
                from = &v;
    }
    if (from) CloseLink(oldest(*from));
}

LinkPtr NetSession::AddLink(tcp::socket socket) {
    auto link = std::make_shared<Link>(std::move(socket));
    asio::error_code ec;
    link->fd = link->sock.native_handle();
    link->sock.set_option(tcp::no_delay(true), ec);
    auto remote = link->sock.remote_endpoint(ec);
    if (!ec) link->peerIp = remote.address().to_string();
    auto local = link->sock.local_endpoint(ec);
    if (!ec) link->localIp = local.address().to_string();
    link->budgetFrames = opt_.readBudget.burstFrames;
    link->budgetBytes = opt_.readBudget.burstBytes;
    link->budgetAt = BudgetNow();
    links_.insert(link);
    return link;
}

// Reads into the link's buffer. The rest of a large frame is read alone into
// a buffer of its exact size, which then goes to the receive queue uncopied.
void NetSession::StartRead(const LinkPtr& link) {
    constexpr size_t kChunk = 16 * 1024;
    size_t want = kChunk;
    if (link->inUsed >= kFrameHeader) {
        uint32_t size;
        std::memcpy(&size, link->in.get(), 4);
        if (size >= kChunk) want = kFrameHeader + size - link->inUsed;
    }
    if (link->inSize < link->inUsed + want) {
        size_t capacity;
        auto grown = queue_.TakeBlock(link->inUsed + want, capacity);
        if (link->inUsed) std::memcpy(grown.get(), link->in.get(), link->inUsed);
        link->in = std::move(grown);
        link->inSize = capacity;
    }
    link->sock.async_read_some(asio::buffer(link->in.get() + link->inUsed, want),
                               [this, link](const asio::error_code& ec, size_t n) { OnRead(link, ec, n); });
}

void NetSession::OnRead(const LinkPtr& link, const asio::error_code& ec, size_t n) {
    std::lock_guard lock(m_);
    if (shuttingDown_ || Frozen() || !link->open) return;
    if (ec) {
        LinkDown(link);
        return;
    }
    link->lastRecv = Clock::now();
    const bool hadPartial = link->inUsed > 0;
    link->inUsed += n;
    TakeFrames(link, hadPartial);
}

// Handles the whole frames in the link's buffer; what they make the host
// write to other links goes out together after them, a send a link.
void NetSession::TakeFrames(const LinkPtr& link, bool hadPartial) {
    corked_ = true;
    TakeWholeFrames(link, hadPartial);
    corked_ = false;
    FlushCorked();
}

// Handles the whole frames in the link's buffer as far as its budget goes,
// then reads on unless its reading waits: for the budget, or for the own
// player to take what this link brought it.
void NetSession::TakeWholeFrames(const LinkPtr& link, bool hadPartial) {
    const uint8_t* in = link->in.get();
    size_t at = 0;
    bool broke = false;
    while (link->open && link->inUsed - at >= kFrameHeader) {
        uint32_t size;
        std::memcpy(&size, in + at, 4);
        uint32_t limit = link->role == Link::Role::kNew ? opt_.maxUnjoinedFrame : opt_.maxFrameSize;
        if (size == 0 || size > limit) {
            LinkDown(link);
            return;
        }
        if (link->inUsed - at - kFrameHeader < size) break;
        if (!Affords(*link)) {
            broke = true;
            break;
        }
        link->budgetFrames -= 1;
        link->budgetBytes -= kFrameHeader + size;
        // A large frame alone in the buffer may be queued without a copy.
        if (at == 0 && kFrameHeader + size == link->inUsed && size >= 16 * 1024) takeable_ = link.get();
        bool ok = HandleFrame(link, in + at + kFrameHeader, size);
        takeable_ = nullptr;
        if (!ok) {
            LinkDown(link);
            return;
        }
        at += kFrameHeader + size;
        if (!link->in) {
            link->inSize = link->inUsed = at = 0;
            break;
        }
    }
    if (!link->open) return;
    link->inUsed -= at;
    if (link->inUsed && at) std::memmove(link->in.get(), in + at, link->inUsed);
    if (link->inUsed && (at || !hadPartial)) link->frameStarted = link->lastRecv;
    if (broke)
        WaitForBudget(link);
    else if (!WaitForQueue(link))
        StartRead(link);
}

// Refills the link's read budget for the time gone by; true when it affords
// another frame. A client reads its host unbudgeted.
bool NetSession::Affords(Link& link) {
    if (link.role == Link::Role::kHost) return true;
    const auto& b = opt_.readBudget;
    const auto now = BudgetNow();
    if (now > link.budgetAt) {
        const double s = std::chrono::duration<double>(now - link.budgetAt).count();
        link.budgetFrames = std::min(b.burstFrames, link.budgetFrames + s * b.framesPerSecond);
        link.budgetBytes = std::min(b.burstBytes, link.budgetBytes + s * b.bytesPerSecond);
        link.budgetAt = now;
        if (link.budgetFrames >= b.burstFrames && link.budgetBytes >= b.burstBytes) link.behindSince = {};
    }
    return link.budgetFrames >= 1 && link.budgetBytes > 0;
}

// The link's reading waits until its budget affords a frame again.
void NetSession::WaitForBudget(const LinkPtr& link) {
    using std::chrono::duration;
    const auto& b = opt_.readBudget;
    // A held link is read on a batch of frames at a time: one wake-up a batch.
    const double batch = std::clamp(b.framesPerSecond / kBudgetBatchesPerSecond, 1.0, b.burstFrames);
    const double s =
        std::max((batch - link->budgetFrames) / b.framesPerSecond, -link->budgetBytes / b.bytesPerSecond);
    const auto wait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(duration<double>(s)),
                                 std::chrono::milliseconds(1), std::chrono::milliseconds(1000));
    link->unread = link->overBudget = true;
    if (link->behindSince == Clock::time_point{}) link->behindSince = BudgetNow();
    link->readLater.expires_after(wait);
    link->readLater.async_wait([this, link](const asio::error_code& ec) {
        std::lock_guard lock(m_);
        if (!ec && !shuttingDown_ && !Frozen() && link->open) ResumeRead(link);
    });
}

// The link's reading waits while what it brought the own player is over its
// share; true when it does. The own player's next take then looks again.
bool NetSession::WaitForQueue(const LinkPtr& link) {
    if (!ReadWaits(*link)) return false;
    readsWait_ = true;  // before looking again: a take after this wakes ReadOn
    if (!ReadWaits(*link)) return false;
    link->unread = true;
    unread_.push_back(link);
    return true;
}

// At the host a node's link waits while what it brought the own player is over
// the node's share of the bound; a client does not read its host while its
// own player has more than the bound waiting.
bool NetSession::ReadWaits(const Link& link) const {
    if (link.role == Link::Role::kPeer && phase_ == Phase::kHost)
        return queue_.BytesVia(link.node) > opt_.maxQueuedBytes / std::max<size_t>(1, peerLinks_.size());
    return link.role == Link::Role::kHost && queue_.Bytes() > opt_.maxQueuedBytes;
}

// A wait of the link's reading ends; it counts neither as its silence nor
// against its frame in hand.
void NetSession::ResumeRead(const LinkPtr& link) {
    link->unread = link->overBudget = false;
    link->lastRecv = Clock::now();
    if (link->inUsed) link->frameStarted = link->lastRecv;
    TakeFrames(link, true);
}

// A data frame sent straight from the caller's buffer when the link is idle;
// only what the socket does not take at once is copied.
void NetSession::WriteData(const LinkPtr& link, DPID from, DPID to, const uint8_t* data, size_t size) {
    if (!link->open) return;
    if (!link->out.empty() || corked_) {
        Write(link, DataFrame(from, to, data, size));
        return;
    }
    auto head = DataHead(from, to, size);
    iovec parts[2] = {{head.data(), head.size()}, {const_cast<uint8_t*>(data), size}};
    msghdr msg{};
    msg.msg_iov = parts;
    msg.msg_iovlen = size ? 2 : 1;
    ssize_t n;
    do n = ::sendmsg(link->fd, &msg, MSG_DONTWAIT | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        WriteFailed(link);
        return;
    }
    size_t sent = n < 0 ? 0 : static_cast<size_t>(n);
    if (sent) link->lastSend = Clock::now();
    if (sent == head.size() + size) return;
    std::vector<uint8_t> rest;
    rest.reserve(head.size() + size - sent);
    if (sent < head.size())
        rest.insert(rest.end(), head.begin() + static_cast<std::ptrdiff_t>(sent), head.end());
    size_t from_data = sent < head.size() ? 0 : sent - head.size();
    rest.insert(rest.end(), data + from_data, data + size);
    link->outAt = 0;
    Queue(link, Share(std::move(rest)));
    if (link->open) ArmWrite(link);
}

void NetSession::Write(const LinkPtr& link, const Frame& frame) {
    if (!link->open) return;
    Queue(link, frame);
    if (!link->open || link->out.size() != 1) return;
    if (corked_)
        corkedLinks_.push_back(link);
    else
        Flush(link);
}

// Adds a frame to the link's queue. Past twice the bound its far side reads
// far too little, and the link is dropped as a silent one is.
void NetSession::Queue(const LinkPtr& link, Frame frame) {
    const bool over = link->queued > opt_.maxQueuedBytes;
    link->queued += frame->size();
    link->out.push_back(std::move(frame));
    if (!over && link->queued > opt_.maxQueuedBytes) link->overSince = Clock::now();
    if (link->queued <= opt_.maxQueuedBytes * 2) return;
    std::fprintf(stderr, "kordalt: the session link to %s lets %zu bytes wait for it; it is dropped\n",
                 link->peerIp.c_str(), link->queued);
    WriteFailed(link);
}

// Over the bound for half the keep-alive time: the far side reads next to nothing.
bool NetSession::Stuck(const Link& link, Clock::time_point now) const {
    return link.queued > opt_.maxQueuedBytes && now - link.overSince > opt_.keepAliveTimeout / 2;
}

void NetSession::DropStuck(const LinkPtr& link) {
    std::fprintf(stderr,
                 "kordalt: the session link to %s has read too little of %zu bytes queued for it; it is "
                 "dropped\n",
                 link->peerIp.c_str(), link->queued);
    LinkDown(link);
}

// The own player took messages: the links no longer over their share are read again.
void NetSession::ReadOn() {
    if (shuttingDown_) return;
    readsWait_ = true;  // before looking: a take after this wakes ReadOn again
    std::vector<LinkPtr> ready;
    std::erase_if(unread_, [&](const LinkPtr& link) {
        if (link->open && ReadWaits(*link)) return false;
        ready.push_back(link);
        return true;
    });
    if (unread_.empty()) readsWait_ = false;
    for (const LinkPtr& link : ready)
        if (link->open) ResumeRead(link);
}

// Sends what the socket takes now; the rest when it becomes writable.
void NetSession::Flush(const LinkPtr& link) {
    while (!link->out.empty()) {
        // The queued frames go out in one call, as many as fit in it.
        std::array<iovec, kFramesASend> parts;
        size_t count = 0;
        for (auto it = link->out.begin(); it != link->out.end() && count < parts.size(); ++it, ++count) {
            const size_t skip = count == 0 ? link->outAt : 0;
            parts[count] = {const_cast<uint8_t*>((*it)->data()) + skip, (*it)->size() - skip};
        }
        msghdr msg{};
        msg.msg_iov = parts.data();
        msg.msg_iovlen = count;
        ssize_t n = ::sendmsg(link->fd, &msg, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            ArmWrite(link);
            return;
        }
        if (n < 0) {
            WriteFailed(link);
            return;
        }
        link->lastSend = Clock::now();
        link->queued -= static_cast<size_t>(n);
        for (auto sent = static_cast<size_t>(n); sent > 0;) {
            const size_t rest = link->out.front()->size() - link->outAt;
            if (sent < rest) {
                link->outAt += sent;
                break;
            }
            sent -= rest;
            link->out.pop_front();
            link->outAt = 0;
        }
    }
    if (link->finishing) ::shutdown(link->fd, SHUT_WR);
}

void NetSession::FlushCorked() {
    for (const LinkPtr& link : std::exchange(corkedLinks_, {}))
        if (link->open) Flush(link);
}

void NetSession::ArmWrite(const LinkPtr& link) {
    if (link->writeArmed) return;
    link->writeArmed = true;
    OnIo([this, link] {
        std::lock_guard lock(m_);
        if (!link->open) return;
        link->sock.async_wait(tcp::socket::wait_write, [this, link](const asio::error_code& ec) {
            std::lock_guard lock(m_);
            link->writeArmed = false;
            if (!ec && !Frozen() && link->open) Flush(link);
        });
    });
}

// Sends what is queued, then ends the sending side; the link closes when the far side ends too.
void NetSession::Finish(const LinkPtr& link) {
    if (!link->open || link->finishing) return;
    link->finishing = true;
    link->lingerUntil = Clock::now() + std::min<Clock::duration>(opt_.keepAliveTimeout, opt_.connectTimeout);
    if (link->out.empty()) ::shutdown(link->fd, SHUT_WR);
}

void NetSession::CloseLink(const LinkPtr& link) {
    if (!link->open) return;
    link->open = false;
    links_.erase(link);
    link->queued = 0;
    OnIo([link] {
        asio::error_code ec;
        link->sock.close(ec);
        link->readLater.cancel();
    });
    cv_.notify_all();
}

void NetSession::LinkDown(const LinkPtr& link) {
    if (!link->open) return;
    CloseLink(link);
    LinkLost(link);
}

// Writes go on inside loops over the links and nodes, which the loss of a link
// changes: a link a write finds dead is closed at once and its loss taken later.
void NetSession::WriteFailed(const LinkPtr& link) {
    if (!link->open) return;
    CloseLink(link);
    OnIo([this, link] {
        std::lock_guard lock(m_);
        if (!shuttingDown_ && !Frozen()) LinkLost(link);
    });
}

// What the loss of a closed link means: a node gone at the host, the host gone at a client.
void NetSession::LinkLost(const LinkPtr& link) {
    if (link->role == Link::Role::kPeer && phase_ == Phase::kHost) {
        auto it = peerLinks_.find(link->node);
        if (it != peerLinks_.end() && it->second == link) RemoveNode(link->node);
        CheckLeaveDone();
    } else if (link->role == Link::Role::kHost && link == hostLink_) {
        if (phase_ == Phase::kJoining) {
            pendingResult_ = DPERR_CONNECTIONLOST;
            phase_ = Phase::kIdle;
        } else if (phase_ == Phase::kClient) {
            HostLost();
        } else if (phase_ == Phase::kMigrating) {
            MigrateFrom(host_);  // a refusal ends the session before this
        }
    }
}

bool NetSession::OpenPortListener() {
    asio::error_code ec;
    auto a = asio::ip::make_address_v4(opt_.bindAddress.empty() ? "0.0.0.0" : opt_.bindAddress, ec);
    if (ec) return false;
    auto acceptor = std::make_shared<tcp::acceptor>(io_);
    tcp::endpoint ep(a, where_.port ? where_.port : opt_.port);
    acceptor->open(tcp::v4(), ec);
    if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor->bind(ep, ec);
    if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return false;
    portListener_ = std::move(acceptor);
    hostPort_ = portListener_->local_endpoint(ec).port();
    Accept(portListener_);
    return true;
}

// Answers enumeration on the session port; several hosts on one machine share
// it. A host bound to an address takes queries sent to that address, and the
// broadcasts of its network on a second socket bound to their address (a socket
// bound to one address does not see them); it answers from the first.
void NetSession::OpenEnumSocket() {
    auto open = [this](const asio::ip::address_v4& address) {
        asio::error_code ec;
        auto port = std::make_shared<EnumPort>(io_);
        port->socket.open(udp::v4(), ec);
        if (!ec) port->socket.set_option(udp::socket::reuse_address(true), ec);
        if (!ec) port->socket.bind(udp::endpoint(address, hostPort_), ec);
        return ec ? nullptr : port;
    };
    asio::error_code ec;
    auto local = opt_.bindAddress.empty() ? asio::ip::address_v4::any()
                                          : asio::ip::make_address_v4(opt_.bindAddress, ec);
    if (ec || !(enumSocket_ = open(local))) return;
    ReceiveEnum(enumSocket_);
    if (opt_.bindAddress.empty()) return;
    for (const std::string& target : BroadcastTargets(opt_)) {
        auto broadcast = asio::ip::make_address_v4(target, ec);
        if (ec || broadcast == local) continue;
        if ((enumBroadcast_ = open(broadcast))) {
            ReceiveEnum(enumBroadcast_);
            break;
        }
    }
}

void NetSession::ReceiveEnum(const std::shared_ptr<EnumPort>& port) {
    port->socket.async_receive_from(
        asio::buffer(port->in), port->from, [this, port](const asio::error_code& ec, size_t n) {
            std::lock_guard lock(m_);
            if (ec || (port != enumSocket_ && port != enumBroadcast_) || shuttingDown_) return;
            Frozen();
            uint32_t size = 0;
            if (n >= kFrameHeader) std::memcpy(&size, port->in.data(), 4);
            WireReader r(port->in.data() + kFrameHeader, n >= kFrameHeader ? n - kFrameHeader : 0);
            bool request = n >= kFrameHeader && size == n - kFrameHeader &&
                           r.U8() == static_cast<uint8_t>(FrameType::kEnum);
            GUID app = r.Guid();
            if (request && r.Done() && phase_ == Phase::kHost && !hostLeaving_ &&
                app == session_.application) {
                auto reply = EnumReplyFrame(Offer());
                asio::error_code ignored;
                enumSocket_->socket.send_to(asio::buffer(reply), port->from, 0, ignored);
            }
            ReceiveEnum(port);
        });
}

// A node that became host listens on the session's port. The host that left
// from the same address may hold it a moment yet: it tries again until `until`.
void NetSession::ListenAsHost(Clock::time_point until) {
    if (shuttingDown_ || phase_ != Phase::kHost || portListener_) return;
    if (OpenPortListener()) {
        OpenEnumSocket();
        return;
    }
    if (Clock::now() > until) {
        std::fprintf(stderr,
                     "kordalt: the new session host cannot listen on port %u at %s; nobody can find or join "
                     "the session\n",
                     where_.port ? where_.port : opt_.port,
                     opt_.bindAddress.empty() ? "any address" : opt_.bindAddress.c_str());
        return;
    }
    auto retry = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(20));
    retry->async_wait([this, retry, until](const asio::error_code& ec) {
        std::lock_guard lock(m_);
        if (!ec) ListenAsHost(until);
    });
}

void NetSession::StopListening() {
    asio::error_code ec;
    for (auto* a : {&nodeListener_, &portListener_})
        if (*a) (*a)->close(ec), a->reset();
    for (auto* s : {&enumSocket_, &enumBroadcast_})
        if (*s) (*s)->socket.close(ec), s->reset();
}

void NetSession::Reset() {
    for (const LinkPtr& l : std::vector<LinkPtr>(links_.begin(), links_.end())) CloseLink(l);
    for (const LinkPtr& l : heldRejoins_) CloseLink(l);
    StopListening();
    queue_.End();
    acceptWaiting_.clear();
    acceptBackoff_ = {};
    unread_.clear();
    readsWait_ = false;
    phase_ = Phase::kIdle;
    session_ = {};
    self_ = host_ = 0;
    nodes_.clear();
    players_.clear();
    local_ = 0;
    creating_ = false;
    creatingSignal_ = nullptr;
    hostLink_.reset();
    peerLinks_.clear();
    backlog_.clear();
    heldRejoins_.clear();
    pendingOut_.clear();
    hostLeaving_ = false;
    cv_.notify_all();
}

}  // namespace kordalt::dplay
