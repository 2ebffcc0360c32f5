// The node that takes over a session listens on the session's port, where a
// newcomer looks for it, also when the host before it used the same address.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "raw_client.h"
#include "session_peer.h"

namespace kordalt::dplay::test {
namespace {

// Whatever the process writes to stderr while it lives, read as it comes.
class StderrWatch {
public:
    StderrWatch() {
        if (::pipe(pipe_) != 0) return;
        saved_ = ::dup(2);
        ::dup2(pipe_[1], 2);
        reader_ = std::thread([this] {
            char chunk[512];
            for (ssize_t n; (n = ::read(pipe_[0], chunk, sizeof chunk)) > 0;) {
                std::lock_guard lock(m_);
                text_.append(chunk, static_cast<size_t>(n));
                cv_.notify_all();
            }
        });
    }
    ~StderrWatch() {
        ::dup2(saved_, 2);
        ::close(pipe_[1]);
        reader_.join();
        ::close(pipe_[0]);
        ::close(saved_);
        std::fputs(text_.c_str(), stderr);
    }
    bool WaitFor(const std::string& part, std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, timeout, [&] { return text_.find(part) != std::string::npos; });
    }

private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
    std::thread reader_;
    std::mutex m_;
    std::condition_variable cv_;
    std::string text_;
};

void ExpectNewcomerJoins(Peer& heir, int n) {
    Peer newcomer(n);
    DPSESSIONDESC2 sd{};
    ASSERT_EQ(newcomer.Find(heir.options().bindAddress, sd), DP_OK);  // again until the heir listens
    ASSERT_EQ(newcomer.OpenJoin(sd), DP_OK);
    ASSERT_EQ(newcomer.CreatePlayer("n"), DP_OK);
    EXPECT_TRUE(heir.NextWhere([&](const Received& r) { return r.player == newcomer.id(); }));
    ASSERT_EQ(heir.Send(newcomer.id(), "welcome"), DP_OK);
    EXPECT_TRUE(newcomer.NextWhere([&](const Received& r) { return r.Text() == "welcome"; }));
}

// The host leaves gracefully while a guest that took its leave keeps the link
// open, so the leaving host lingers; its heir, on the same address, listens on
// the session's port all the same, and a newcomer finds it there and joins.
TEST(SessionSuccessorPort, AHostLeavingGracefullyLetsAnHeirOnItsAddressListenOnItsPort) {
    auto options = [](int n) {
        auto o = TestOptions(n, 20s);
        o.connectTimeout = 60s;  // how long the leaving host lingers on the open link
        return o;
    };
    Peer host(options(1));
    host.HostWithPlayer("h");
    RawClient lingering(TestAddress(2), TestAddress(1), host.options().port);
    ASSERT_NE(lingering.JoinWithPlayer("g"), 0u);
    Peer heir(options(1));
    heir.JoinWithPlayer(TestAddress(1), "l");
    ASSERT_EQ(host.dp()->DestroyPlayer(host.id()), DP_OK);
    std::thread leaving([&] { host.dp()->Close(); });
    ASSERT_TRUE(lingering.ReadFrame(FrameType::kHostLeaving));
    lingering.SendBytes(WireWriter(FrameType::kLeaveAck).Finish());
    ASSERT_TRUE(lingering.ReadFrame(FrameType::kHostGone));
    ASSERT_TRUE(heir.NextSystem(DPSYS_HOST, 10s));
    ExpectNewcomerJoins(heir, 3);
    lingering.Reset();
    leaving.join();
}

// After the host's crash the heir's port is held by another program: the heir
// tries again, and listens once the port is free; held past its keep-alive
// time, the heir says on stderr that nobody can find the session.
TEST(SessionSuccessorPort, AnHeirWhosePortIsHeldTriesAgainThenSaysSo) {
    struct Case {
        const char* what;
        bool letGo;
        std::chrono::milliseconds keepAlive;  // as long as the heir tries
    } cases[] = {{"let go", true, 60s}, {"held", false, kShortKeepAlive}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StderrWatch said;
        Peer host(1, c.keepAlive), heir(2, c.keepAlive);
        host.HostWithPlayer("h");
        heir.JoinWithPlayer(TestAddress(1), "l");
        int holder = ::socket(AF_INET, SOCK_STREAM, 0), reuse = 1;
        ::setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in port = Endpoint(TestAddress(2), heir.options().port);
        ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&port), sizeof port), 0);
        ASSERT_EQ(::listen(holder, 1), 0);
        host.dp()->Abort();
        ASSERT_TRUE(heir.NextSystem(DPSYS_HOST));
        if (c.letGo) {
            ::close(holder);
            ExpectNewcomerJoins(heir, 3);
        } else {
            EXPECT_TRUE(said.WaitFor("cannot listen on port", 30s));
            ::close(holder);
        }
    }
}

}  // namespace
}  // namespace kordalt::dplay::test
