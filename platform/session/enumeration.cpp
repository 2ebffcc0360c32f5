/*
 * Finds the sessions of one application, either by a TCP query to one named host or by a UDP
 * broadcast to broadcast addresses; both send the same request frame. Replies from either path go
 * into one FoundSessions. It checks their framing, keeps each instance once with the reply's
 * sender as its host, and tells the queries when it holds enough. FindSessions runs a private
 * io_context for at most the capped timeout. The query objects stay alive only through the
 * handlers they have pending, so they end when their chain stops or the context is destroyed.
 */
#include "platform/session/enumeration.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <asio.hpp>
#include <memory>

namespace kordalt::dplay {
namespace {

using asio::ip::tcp;
using asio::ip::udp;

asio::ip::address_v4 LocalAddress(const ServiceOptions& options) {
    asio::error_code ec;
    auto a = asio::ip::make_address_v4(options.bindAddress, ec);
    return ec ? asio::ip::address_v4::any() : a;
}

class TcpQuery : public std::enable_shared_from_this<TcpQuery> {
public:
    TcpQuery(asio::io_context& io, const ServiceOptions& options, FoundSessions& found)
        : socket_(io), options_(options), found_(found) {}

    void Start(const tcp::endpoint& host, const GUID& application) {
        asio::error_code ec;
        socket_.open(tcp::v4(), ec);
        // A local address is bound only when one is configured. An error ends the query before any
        // handler exists, so the object is freed once Start returns.
        if (!options_.bindAddress.empty()) socket_.bind(tcp::endpoint(LocalAddress(options_), 0), ec);
        if (ec) return;
        host_ = host.address().to_string();
        // Kept in a member because async_write still reads the buffer after Start has returned.
        request_ = EnumRequestFrame(application);
        // Each handler captures the owning shared_ptr, which is why Start must run on an object
        // made by make_shared.
        socket_.async_connect(host, [self = shared_from_this()](const asio::error_code& ec) {
            if (!ec)
                asio::async_write(self->socket_, asio::buffer(self->request_),
                                  [self](const asio::error_code& ec, size_t) {
                                      if (!ec) self->Read();
                                  });
        });
    }

private:
    // Reads replies until the host closes the link, they are damaged, or the
    // lookup has enough; the link closes with the last handler.
    void Read() {
        socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](const asio::error_code& ec,
                                                                                  size_t n) {
            // An orderly close counts as an answer even when no reply came, so a host with no
            // session is told apart from one that never replied.
            if (ec == asio::error::eof) self->found_.HostAnswered();
            // Reading goes on only while the link works, the bytes frame well and the limits are
            // not reached. Otherwise no new handler holds the object, and the socket closes with
            // it.
            if (!ec && self->found_.TakeStream(self->chunk_.data(), n, self->host_) && !self->found_.Enough())
                self->Read();
        });
    }

    tcp::socket socket_;
    const ServiceOptions& options_;
    FoundSessions& found_;
    std::string host_;
    std::vector<uint8_t> request_;
    // A frame may be split across reads; TakeStream keeps the unfinished part until the rest
    // arrives.
    std::array<uint8_t, 4096> chunk_;
};

void QueryHost(asio::io_context& io, const ServiceOptions& options, const ConnectionAddress& where,
               const GUID& application, FoundSessions& found) {
    asio::error_code ec;
    tcp::resolver resolver(io);
    auto results =
        resolver.resolve(tcp::v4(), where.host, std::to_string(where.port ? where.port : options.port), ec);
    if (ec || results.empty()) return;
    std::make_shared<TcpQuery>(io, options, found)->Start(*results.begin(), application);
}

class UdpQuery : public std::enable_shared_from_this<UdpQuery> {
public:
    UdpQuery(asio::io_context& io, FoundSessions& found) : socket_(io), found_(found) {}

    void Start(const ServiceOptions& options, uint16_t port, const GUID& application) {
        asio::error_code ec;
        socket_.open(udp::v4(), ec);
        socket_.set_option(asio::socket_base::broadcast(true), ec);
        socket_.bind(udp::endpoint(LocalAddress(options), 0), ec);
        if (ec) return;
        auto request = EnumRequestFrame(application);
        // The request goes to each target with a blocking send_to. A target that fails to parse or
        // to send is skipped, and listening starts either way.
        for (const auto& t : BroadcastTargets(options)) {
            auto a = asio::ip::make_address_v4(t, ec);
            if (!ec) socket_.send_to(asio::buffer(request), udp::endpoint(a, port), 0, ec);
        }
        Receive();
    }

private:
    void Receive() {
        socket_.async_receive_from(
            asio::buffer(in_), from_, [self = shared_from_this()](const asio::error_code& ec, size_t n) {
                if (ec) return;
                self->found_.TakeDatagram(self->in_.data(), n, self->from_.address().to_string());
                if (!self->found_.Enough()) self->Receive();
            });
    }

    udp::socket socket_;
    FoundSessions& found_;
    std::array<uint8_t, kFrameHeader + kMaxOfferFrame> in_;  // a longer datagram arrives cut and is dropped
    udp::endpoint from_;
};

}  // namespace

std::vector<uint8_t> EnumRequestFrame(const GUID& application) {
    return WireWriter(FrameType::kEnum).Guid(application).Finish();
}

std::vector<uint8_t> EnumReplyFrame(const SessionOffer& o) {
    return WireWriter(FrameType::kEnumReply)
        .Guid(o.instance)
        .Guid(o.application)
        .Str(o.name)
        .U32(o.flags)
        .U32(o.maxPlayers)
        .U32(o.currentPlayers)
        .Str(o.host)
        .U16(o.port)
        .Finish();
}

bool ReadEnumReply(WireReader& r, SessionOffer& o) {
    o.instance = r.Guid();
    o.application = r.Guid();
    o.name = r.Str();
    o.flags = r.U32();
    o.maxPlayers = r.U32();
    o.currentPlayers = r.U32();
    r.Str();
    o.port = r.U16();
    // The host text is read only to move past it. The result is false when the reader reports a
    // failure or the name is longer than kMaxSessionName.
    return r.Ok() && o.name.size() <= kMaxSessionName;
}

void FoundSessions::TakeDatagram(const uint8_t* p, size_t n, const std::string& sender) {
    bytes_ += n;
    uint32_t size = 0;
    // The length word is copied in native byte order.
    if (n >= kFrameHeader) std::memcpy(&size, p, 4);
    // bytes_ already counts dropped datagrams, so junk traffic also moves the lookup toward
    // Enough. The length must equal the rest of the datagram exactly: with header h, a datagram of
    // h + 100 bytes is taken only if its word says 100.
    if (n >= kFrameHeader && size == n - kFrameHeader && size <= kMaxOfferFrame)
        TakeReply(p + kFrameHeader, size, sender);
}

bool FoundSessions::TakeStream(const uint8_t* p, size_t n, const std::string& sender) {
    bytes_ += n;
    stream_.insert(stream_.end(), p, p + n);
    size_t at = 0;
    bool ok = true;
    // Takes whole frames from the front. A zero or oversized length marks the stream damaged. A
    // frame whose body has not fully arrived stops the loop: length 50 with 30 body bytes leaves
    // `at` unchanged and waits for the next chunk.
    while (ok && stream_.size() - at >= kFrameHeader) {
        uint32_t size;
        std::memcpy(&size, stream_.data() + at, 4);
        ok = size != 0 && size <= kMaxOfferFrame;
        if (!ok || stream_.size() - at - kFrameHeader < size) break;
        ok = TakeReply(stream_.data() + at + kFrameHeader, size, sender);
        // A whole frame arrived, so the host counts as answered even if its body proves damaged.
        answered_ = true;
        at += kFrameHeader + size;
    }
    // Only the frames already taken are dropped; an unfinished one stays in front for the next
    // call.
    stream_.erase(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(at));
    return ok;
}

bool FoundSessions::TakeReply(const uint8_t* body, size_t n, const std::string& sender) {
    WireReader r(body, n);
    SessionOffer offer;
    // The body must start with the reply type byte, parse, and be read to its end; otherwise the
    // reply counts as damaged.
    if (r.U8() != static_cast<uint8_t>(FrameType::kEnumReply) || !ReadEnumReply(r, offer) || !r.Done())
        return false;
    bool known = std::any_of(offers_.begin(), offers_.end(),
                             [&](const SessionOffer& o) { return o.instance == offer.instance; });
    // Offers of other applications, repeated instances and any beyond kMaxListedSessions are
    // dropped, yet they still count as well-formed replies.
    if (offer.application == application_ && !known && offers_.size() < kMaxListedSessions) {
        offer.host = sender;
        offers_.push_back(std::move(offer));
    }
    return true;
}

namespace {

// The broadcast address of every IPv4 interface that has one, or only of the
// interface holding `only` when that is given.
std::vector<std::string> BroadcastAddresses(const std::string& only) {
    std::vector<std::string> out;
    in_addr wanted{};
    if (!only.empty() && inet_pton(AF_INET, only.c_str(), &wanted) != 1) return out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        if (!only.empty() && reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr != wanted.s_addr)
            continue;
        in_addr a{};
        if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr) {
            a = reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr;
        } else if ((i->ifa_flags & IFF_LOOPBACK) && i->ifa_netmask) {
            a.s_addr = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr |
                       ~reinterpret_cast<sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr;
        } else {
            continue;
        }
        char text[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &a, text, sizeof text)) out.emplace_back(text);
    }
    freeifaddrs(list);
    return out;
}

}  // namespace

std::vector<std::string> InterfaceBroadcastAddresses() { return BroadcastAddresses(""); }

std::vector<std::string> BroadcastTargets(const ServiceOptions& options) {
    if (!options.broadcastAddresses.empty()) return options.broadcastAddresses;
    if (options.bindAddress.empty()) return InterfaceBroadcastAddresses();
    asio::error_code ec;
    auto bound = asio::ip::make_address_v4(options.bindAddress, ec);
    // An unparsable bind address gives no targets, so the broadcast sends nothing.
    if (ec) return {};
    // A loopback bind address uses the loopback network's broadcast address without reading the
    // interface list.
    if (bound.is_loopback()) return {"127.255.255.255"};
    return BroadcastAddresses(options.bindAddress);
}

std::vector<SessionOffer> FindSessions(const ServiceOptions& options, const ConnectionAddress& where,
                                       const GUID& application, std::chrono::milliseconds timeout,
                                       bool* answered) {
    FoundSessions found(application);
    // Declared after found, so it is destroyed first: pending handlers, and the query objects they
    // keep alive, go before the FoundSessions they refer to.
    asio::io_context io;
    if (where.host.empty()) {
        // A broadcast has no named host, so it counts as answered from the start.
        found.HostAnswered();
        std::make_shared<UdpQuery>(io, found)->Start(options, where.port ? where.port : options.port,
                                                     application);
    } else {
        QueryHost(io, options, where, application, found);
    }
    io.run_for(std::min<std::chrono::milliseconds>(timeout, kLongestLookup));
    if (answered) *answered = found.Answered();
    return std::move(found.Offers());
}

}  // namespace kordalt::dplay
