// Replies to a session lookup as the looking player reads them: the input is
// taken as one TCP reply, in pieces whose sizes its first byte chooses, and
// as datagrams cut at the frames' length words. The looker asks for the
// application the first reply names. Whatever comes, the list keeps its
// bounds, lists an instance once, and names the sender as every offer's host.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/session/enumeration.h"

using namespace kordalt::dplay;

namespace {

const char kSender[] = "127.0.0.9";

GUID AskedApplication(const uint8_t* data, size_t size) {
    GUID g{};
    if (size >= kFrameHeader + 1 + 2 * sizeof g)
        std::memcpy(&g, data + kFrameHeader + 1 + sizeof g, sizeof g);
    return g;
}

void Check(FoundSessions& found, const GUID& application) {
    std::set<std::vector<uint8_t>> instances;
    if (found.Offers().size() > kMaxListedSessions) std::abort();
    for (const SessionOffer& o : found.Offers()) {
        std::vector<uint8_t> id(reinterpret_cast<const uint8_t*>(&o.instance),
                                reinterpret_cast<const uint8_t*>(&o.instance) + sizeof o.instance);
        if (o.name.size() > kMaxSessionName || o.host != kSender || !(o.application == application) ||
            !instances.insert(id).second)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const GUID application = AskedApplication(data, size);

    FoundSessions stream(application);
    const size_t piece = size ? data[size - 1] % 97 + 1 : 1;
    for (size_t at = 0; at < size && !stream.Enough(); at += piece)
        if (!stream.TakeStream(data + at, std::min(piece, size - at), kSender)) break;
    Check(stream, application);

    FoundSessions datagrams(application);
    for (size_t at = 0; at < size && !datagrams.Enough();) {
        uint32_t length = 0;
        if (size - at >= kFrameHeader) std::memcpy(&length, data + at, 4);
        const size_t n = std::min<size_t>(size - at, kFrameHeader + size_t{length});
        datagrams.TakeDatagram(data + at, n, kSender);
        at += std::max<size_t>(n, 1);
    }
    Check(datagrams, application);
    return 0;
}
