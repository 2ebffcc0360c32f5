// A player joining a session, reading what the host sends: the input is the
// host's side of the join link, as frames. A stand-in host answers the lookup,
// takes the join, and sends the input's first frame; when that is a join's
// answer, it waits until the player asks for its own player. Then it sends the
// rest, and ends the link; as a session host does, it ends it early once the
// player takes nothing for half the keep-alive time. Only then does the
// player's application take its messages: a player reads not its host while
// more than a bound waits for it. The player must close the link, and close
// the session, within a time limit.
//
// Each frame is given by a 16-bit length and that many bytes of a script for
// its body (the length word is computed). Script bytes are body bytes, except
// that kEscape starts a directive, so that a small input makes frames up to
// the frame limit and floods of them:
//   kEscape 0              a byte kEscape
//   kEscape 1 n:u32 b:u8   a string field: the length n, then n bytes b
//   kEscape 2 k:u8 n:u32   the body's last k bytes n times more, the first
//                          32-bit word of each copy one above the copy before
//   kEscape 3 n:u32        the frame sent n times more, the 32-bit word after
//                          its type one above each time
//   kEscape 4 n:u32        the length word says n
// A body stops growing at the frame limit.
// fuzz/seeds/client_seed.py turns a recorded host's stream into such an input.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "fuzz/session_fuzz_common.h"
#include "platform/session/enumeration.h"
#include "platform/session/net_directplay.h"
#include "support/auto_reset_signal.h"

using namespace kordalt;
using namespace kordalt::dplay;

namespace {

constexpr char kHostIp[] = "127.0.0.1", kPlayerIp[] = "127.0.0.2";
constexpr uint16_t kPort = 24101;
constexpr std::chrono::milliseconds kKeepAlive{1000};
constexpr uint8_t kEscape = 0xFE;
const size_t kMaxBody = ServiceOptions{}.maxFrameSize;
// What one input may send in all: past what a player may keep under the
// fuzzer's memory limit.
constexpr uint64_t kMaxSent = uint64_t{4} << 30;

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return at_ >= size_; }
    uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t{U8()} << (8 * i);
        return v;
    }
    // The next `n` bytes (fewer at the input's end) as an input of their own.
    Input Take(size_t n) {
        n = std::min(n, size_ - at_);
        at_ += n;
        return Input(data_ + at_ - n, n);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

struct Frame {
    std::vector<uint8_t> bytes;  // the length word and the body
    uint32_t copies = 0;
};

void Put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }
uint32_t Get32(const uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// Runs one frame's script.
Frame Build(Input script) {
    Frame f;
    std::vector<uint8_t>& b = f.bytes;
    b.resize(kFrameHeader);
    std::optional<uint32_t> lengthWord;
    const auto room = [&] { return kFrameHeader + kMaxBody - b.size(); };
    while (!script.AtEnd() && room() > 0) {
        const uint8_t c = script.U8();
        if (c != kEscape) {
            b.push_back(c);
            continue;
        }
        switch (script.U8()) {
            case 0:
                b.push_back(kEscape);
                break;
            case 1: {
                const uint32_t n = script.U32();
                b.resize(b.size() + 4);
                Put32(b.data() + b.size() - 4, n);
                b.resize(b.size() + std::min<size_t>(n, room()), script.U8());
                break;
            }
            case 2: {
                const size_t k = std::min<size_t>(script.U8(), b.size() - kFrameHeader);
                const uint32_t n = script.U32();
                const size_t from = b.size() - k;
                for (uint32_t i = 1; i <= n && k && room() >= k; ++i) {
                    b.resize(b.size() + k);
                    std::memcpy(b.data() + b.size() - k, b.data() + from, k);
                    if (k >= 4) Put32(b.data() + b.size() - k, Get32(b.data() + from) + i);
                }
                break;
            }
            case 3:
                f.copies = script.U32();
                break;
            case 4:
                lengthWord = script.U32();
                break;
            default:
                break;
        }
    }
    Put32(b.data(), lengthWord.value_or(static_cast<uint32_t>(b.size() - kFrameHeader)));
    return f;
}

std::optional<Frame> NextFrame(Input& in) {
    if (in.AtEnd()) return std::nullopt;
    const size_t length = in.U8() | size_t{in.U8()} << 8;
    return Build(in.Take(length));
}

// Sends the frame and its copies; false once the player has dropped the link,
// has taken nothing for half the keep-alive time, or the input has sent kMaxSent.
bool Send(int fd, Frame& f, uint64_t& sent) {
    for (uint32_t i = 0;; ++i) {
        if (sent + f.bytes.size() > kMaxSent) return false;
        if (!fuzz::SendAll(fd, f.bytes.data(), f.bytes.size(), kKeepAlive / 2)) return false;
        sent += f.bytes.size();
        if (i == f.copies) return true;
        if (f.bytes.size() >= kFrameHeader + 5) {
            uint8_t* word = f.bytes.data() + kFrameHeader + 1;
            Put32(word, Get32(word) + 1);
        }
    }
}

// The type of the next whole frame on `fd` (bytes after it are dropped);
// nothing when the link ends first.
std::optional<FrameType> ReadFrame(int fd) {
    const auto until = std::chrono::steady_clock::now() + fuzz::kHangLimit;
    std::vector<uint8_t> in;
    uint8_t chunk[4096];
    for (;;) {
        uint32_t n = 0;
        if (in.size() >= kFrameHeader) std::memcpy(&n, in.data(), 4);
        if (in.size() > kFrameHeader && in.size() >= kFrameHeader + n)
            return static_cast<FrameType>(in[kFrameHeader]);
        ssize_t got = fuzz::ReadBefore(fd, chunk, sizeof chunk, until);
        if (got <= 0) return std::nullopt;
        in.insert(in.end(), chunk, chunk + got);
    }
}

// Accepts links until one opens with a frame of `type`; the others are
// closed. Gives up (-1) once `over` holds and no link waits: a join that
// timed out may connect late, or not at all.
int AcceptOpeningWith(int listener, FrameType type, const std::atomic<bool>& over) {
    const auto until = std::chrono::steady_clock::now() + fuzz::kHangLimit;
    for (;;) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) {
            if (over) return -1;
            if (std::chrono::steady_clock::now() > until) std::abort();
            continue;
        }
        int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        if (ReadFrame(fd) == type) return fd;
        ::close(fd);
    }
}

struct Player {
    Player() {
        ServiceOptions o;
        o.bindAddress = kPlayerIp;
        o.port = kPort;
        o.broadcastAddresses = {"127.255.255.255"};
        // Time to take a join's answer at the frame limit on a loaded machine.
        o.keepAliveTimeout = kKeepAlive;
        o.connectTimeout = std::chrono::milliseconds(1000);
        o.enumTimeout = fuzz::kHangLimit;
        dp = new NetDirectPlay(o, nullptr);
        auto where = fuzz::TcpConnection(kHostIp, kPort);
        if (dp->InitializeConnection(where.data(), 0) != DP_OK) std::abort();
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = fuzz::Endpoint(kHostIp, kPort);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 16) != 0)
            std::abort();
        offer.instance.D1 = 7;
        offer.application = fuzz::GameApplication();
        offer.name = "fuzz";
        offer.flags = DPSESSION_MIGRATEHOST | DPSESSION_KEEPALIVE;
        offer.port = kPort;
    }
    NetDirectPlay* dp;
    // Set by each message for the player, and by the stand-in host.
    test::AutoResetSignal signal;
    int listener;
    SessionOffer offer;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(1024);
};

Player& ThePlayer() {
    static Player player;
    return player;
}

struct Run {
    std::atomic<bool> opened{false};  // the player's join has returned
    std::atomic<bool> ended{false};   // the stand-in host has ended the link
    std::atomic<bool> served{false};  // the stand-in host is done
};

// The stand-in host's part of one run.
void Serve(Player& player, const uint8_t* data, size_t size, Run& run) {
    Input in(data, size);
    std::optional<Frame> answer = NextFrame(in);
    int lookup = AcceptOpeningWith(player.listener, FrameType::kEnum, std::atomic<bool>(false));
    auto reply = EnumReplyFrame(player.offer);
    fuzz::SendAll(lookup, reply.data(), reply.size());
    ::close(lookup);
    int join = AcceptOpeningWith(player.listener, FrameType::kJoin, run.opened);
    if (join < 0) return;
    uint64_t sent = 0;
    if (answer && Send(join, *answer, sent)) {
        // After a join's answer the rest waits until the player asks for its own player.
        std::optional<FrameType> asked = FrameType::kJoinOk;
        if (answer->bytes.size() > kFrameHeader && answer->bytes[kFrameHeader] == uint8_t(FrameType::kJoinOk))
            while ((asked = ReadFrame(join)) == FrameType::kPing) {
            }
        for (std::optional<Frame> f; asked && (f = NextFrame(in)) && Send(join, *f, sent);) {
        }
    }
    ::shutdown(join, SHUT_WR);
    run.ended = true;
    player.signal.Set();
    if (!fuzz::ReadUntilClosed(join, fuzz::kHangLimit)) std::abort();
    ::close(join);
}

// The application takes the player's messages once the stand-in host has
// ended the link, until the run is over.
void TakeMessages(Player& player, const Run& run) {
    while (!run.ended && !run.served) player.signal.Wait();
    for (;;) {
        DPID from, to;
        uint32_t size = static_cast<uint32_t>(player.buffer.size());
        const HRESULT hr = player.dp->Receive(&from, &to, 0, player.buffer.data(), &size);
        if (hr == DPERR_BUFFERTOOSMALL) player.buffer.resize(size);
        if (hr == DP_OK || hr == DPERR_BUFFERTOOSMALL) continue;
        if (run.served) return;
        player.signal.Wait();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterOwnNetworkOrExit();
    ThePlayer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Player& player = ThePlayer();
    Run run;
    std::thread host([&] {
        Serve(player, data, size, run);
        run.served = true;
        player.signal.Set();
    });
    DPSESSIONDESC2 sd{};
    sd.dwSize = sizeof sd;
    sd.guidApplication = player.offer.application;
    auto first = [](const DPSESSIONDESC2* d, uint32_t*, uint32_t flags, void* ctx) {
        if (!(flags & DPESC_TIMEDOUT)) static_cast<DPSESSIONDESC2*>(ctx)->guidInstance = d->guidInstance;
        return false;
    };
    if (player.dp->EnumSessions(&sd, 0, first, &sd, 0) != DP_OK ||
        !(sd.guidInstance == player.offer.instance))
        std::abort();
    const HRESULT joined = player.dp->Open(&sd, DPOPEN_JOIN);
    run.opened = true;
    if (joined == DP_OK) {
        DPID id;
        DPNAME name{sizeof(DPNAME), 0, "player", nullptr};
        player.dp->CreatePlayer(&id, &name, &player.signal, nullptr, 0, 0);
        TakeMessages(player, run);
    }
    host.join();
    player.dp->Close();
    return 0;
}
