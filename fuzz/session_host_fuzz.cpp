// A session host reading a link from a stranger: the input is all the
// stranger sends (a lookup, or a join and then a joined node's frames; a join
// that opens it names the host's session), and the link ends with it. After each run the host has closed the
// link, still answers a lookup, and holds its own player only.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/session_fuzz_common.h"
#include "platform/session/enumeration.h"
#include "platform/session/net_directplay.h"

using namespace kordalt;
using namespace kordalt::dplay;

namespace {

constexpr char kHostIp[] = "127.0.0.1", kStrangerIp[] = "127.0.0.2";
constexpr uint16_t kPort = 24100;

struct Host {
    Host() {
        ServiceOptions o;
        o.bindAddress = kHostIp;
        o.port = kPort;
        o.broadcastAddresses = {"127.255.255.255"};
        dp = new NetDirectPlay(o, nullptr);
        auto where = fuzz::TcpConnection("", kPort);
        DPSESSIONDESC2 sd{};
        sd.dwSize = sizeof sd;
        sd.dwFlags = DPSESSION_MIGRATEHOST | DPSESSION_KEEPALIVE;
        sd.guidApplication = fuzz::GameApplication();
        sd.lpszSessionNameA = "fuzz";
        DPNAME name{sizeof(DPNAME), 0, "host", nullptr};
        if (dp->InitializeConnection(where.data(), 0) != DP_OK || dp->Open(&sd, DPOPEN_CREATE) != DP_OK ||
            dp->CreatePlayer(&player, &name, &signal, nullptr, 0, 0) != DP_OK)
            std::abort();
        auto found = LookUp();
        if (found.size() != 1) std::abort();
        instance = found[0].instance;
    }
    std::vector<SessionOffer> LookUp() const {
        ServiceOptions looker;
        looker.bindAddress = kStrangerIp;
        return FindSessions(looker, ConnectionAddress{DPSPGUID_TCPIP, kHostIp, kPort},
                            fuzz::GameApplication(), fuzz::kHangLimit);
    }
    // Takes every message the stranger's frames left for the host's player.
    void Drain() {
        DPID from, to;
        uint32_t size = static_cast<uint32_t>(buffer.size());
        for (HRESULT hr; (hr = dp->Receive(&from, &to, 0, buffer.data(), &size)) != DPERR_NOMESSAGES;) {
            if (hr == DPERR_BUFFERTOOSMALL) buffer.resize(size);
            size = static_cast<uint32_t>(buffer.size());
        }
    }
    NetDirectPlay* dp;
    fuzz::NoSignal signal;
    DPID player = 0;
    GUID instance{};
    std::vector<uint8_t> buffer = std::vector<uint8_t>(1024);
};

Host& TheHost() {
    static Host host;
    return host;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterOwnNetworkOrExit();
    TheHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Host& host = TheHost();
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local = fuzz::Endpoint(kStrangerIp, 0), remote = fuzz::Endpoint(kHostIp, kPort);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0)
        std::abort();
    // A join that opens the input names the host's session, as after a lookup.
    std::vector<uint8_t> bytes(data, data + size);
    constexpr size_t kInstanceAt = kFrameHeader + 1 + sizeof(GUID);
    if (size >= kInstanceAt + sizeof(GUID) && data[kFrameHeader] == static_cast<uint8_t>(FrameType::kJoin))
        std::memcpy(bytes.data() + kInstanceAt, &host.instance, sizeof(GUID));
    fuzz::SendAll(fd, bytes.data(), bytes.size());
    ::shutdown(fd, SHUT_WR);
    if (!fuzz::ReadUntilClosed(fd, fuzz::kHangLimit)) std::abort();
    ::close(fd);
    host.Drain();

    auto found = host.LookUp();
    if (found.size() != 1 || found[0].currentPlayers != 1) std::abort();
    return 0;
}
