// The incoming queue and its gate.
#include "multiplayer/net_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/play_mode.h"
#include "multiplayer/net_codes.h"
#include "multiplayer/net_envelope.h"
#include "multiplayer/net_game.h"
#include "multiplayer/net_messages.h"
#include "multiplayer/network_game.h"
#include "net_test_support.h"
#include "session/peer_play_qt.h"
#include "session/peer_test_support.h"
#include "silent_lobby.h"

namespace kordalt {
namespace {

// An 8-byte message with the code in the first four bytes and every other byte set to tag.
std::vector<uint8_t> Message(uint32_t code, uint8_t tag = 0) {
    std::vector<uint8_t> m(8, tag);
    std::memcpy(m.data(), &code, 4);
    return m;
}

void PutU32(std::vector<uint8_t>& m, size_t offset, uint32_t value) {
    std::memcpy(m.data() + offset, &value, 4);
}

// An envelope whose inner message has `code` and says it holds `size` bytes,
// as a bomb of zeros does, but whose compressed data end a little past the
// code: opened whole, it is damaged.
std::vector<uint8_t> Bomb(uint32_t code, uint32_t size) {
    // 4096 bytes of zeros after the code compress well; the envelope is then cut to its header
    // plus 24 bytes of compressed data.
    std::vector<uint8_t> inner = Message(code);
    inner.resize(4096, 0);
    std::vector<uint8_t> envelope = CompressMessage(inner.data(), inner.size());
    envelope.resize(kEnvelopeHeaderSize + 8 + 16);
    // The size field at byte 4 is rewritten to the cut length, so the outer header still matches
    // and only the inner claim is false.
    PutU32(envelope, 4, static_cast<uint32_t>(envelope.size()));
    // This field, four bytes past the header, now claims size bytes; it can be read on arrival
    // without opening the envelope.
    PutU32(envelope, kEnvelopeHeaderSize + 4, size);
    return envelope;
}

// Records what the queue does through its three callbacks: the dispatched codes and senders, the
// texts shown to the user, and the codes whose admission was asked.
struct Fixture {
    std::vector<uint32_t> dispatched;
    std::vector<uint32_t> senders;
    std::vector<std::string> shown;
    std::function<void(const NetQueueItem&)> onDispatch;
    // The senders whose compressed messages are refused before they are opened.
    std::set<uint32_t> refusedSenders;
    std::vector<uint32_t> admissionsAsked;  // their codes
    // Declared after the vectors and set it fills, so they exist before the queue can call back.
    TNetQueue queue{[this](const NetQueueItem& item) {
                        dispatched.push_back(NetMessageCode(item.Data));
                        senders.push_back(item.SenderID);
                        if (onDispatch) onDispatch(item);
                    },
                    [this](const std::string& text) { shown.push_back(text); },
                    [this](uint32_t sender, uint32_t code) -> std::optional<size_t> {
                        admissionsAsked.push_back(code);
                        if (refusedSenders.contains(sender)) return std::nullopt;
                        return MaxNetMessageSize(code);
                    }};

    // Delivers an 8-byte message of code, from sender 5 unless told otherwise.
    void Arrive(uint32_t code, uint32_t from = 5) {
        auto m = Message(code);
        queue.PeerPlayMessage(from, m.data(), static_cast<int32_t>(m.size()));
    }
    // Pops everything still queued, in order, and returns their codes.
    std::vector<uint32_t> Left() {
        std::vector<uint32_t> codes;
        while (auto item = queue.PopNetMessage()) codes.push_back(NetMessageCode(item->Data));
        return codes;
    }
};

TEST(NetGate, AcceptedSetsLetMessagesThroughAndKeepTheOthersInOrder) {
    // In each case messages arrive under one accepted set, then the set changes. What a set lets
    // through is dispatched at once in arrival order, and the rest wait in order. In the first
    // top-of-year case 13 waits while 11 passes, and the later set takes 13.
    const TNetCodeSet none;
    struct Case {
        const char* what;
        TNetCodeSet atArrival;
        std::vector<uint32_t> arriving;
        std::vector<uint32_t> dispatchedOnArrival;
        TNetCodeSet later;
        std::vector<uint32_t> dispatchedLater;
        std::vector<uint32_t> left;
    } cases[] = {
        {"nothing accepted: they pile up", none, {13, 0, 11}, {}, none, {}, {13, 0, 11}},
        {"lobby: all in order", AllMessageCodes, {0, 3, 1, 4, 0}, {0, 3, 1, 4, 0}, none, {}, {}},
        {"top of year: the result passes an early end of turn",
         TurnTopMessages,
         {13, 11},
         {11},
         LocalTurnMessages,
         {13},
         {}},
        {"top of year: held ones keep their order",
         TurnTopMessages,
         {13, 0, 12, 11, 13},
         {0, 11},
         LocalTurnMessages,
         {13, 12, 13},
         {}},
        {"own turn: the next result waits",
         LocalTurnMessages,
         {10, 13, 11, 12},
         {13, 12},
         TurnTopMessages,
         {10, 11},
         {}},
        {"codes never sent are dropped on arrival", none, {6, 255, 300, 17}, {}, AllMessageCodes, {17}, {}},
        {"empty set keeps everything", none, {1, 2}, {}, AllMessageCodes, {1, 2}, {}},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, so no queue state carries over.
        Fixture f;
        f.queue.SetAcceptedMessages(c.atArrival);
        for (uint32_t code : c.arriving) f.Arrive(code);
        EXPECT_EQ(f.dispatched, c.dispatchedOnArrival) << c.what;
        f.dispatched.clear();
        f.queue.SetAcceptedMessages(c.later);
        EXPECT_EQ(f.dispatched, c.dispatchedLater) << c.what;
        EXPECT_EQ(f.Left(), c.left) << c.what;
    }
}

TEST(NetGate, PeekPopAndClear) {
    Fixture f;
    // An empty queue peeks as 255 and pops nothing.
    EXPECT_EQ(f.queue.PeekNetMessageCode(), 255u);
    EXPECT_FALSE(f.queue.PopNetMessage());
    for (uint32_t code : {13u, 11u, 0u}) f.Arrive(code);
    EXPECT_EQ(f.queue.PeekNetMessageCode(), 13u);
    EXPECT_EQ(f.queue.Count(), 3u);
    f.queue.ClearNetQueue();
    EXPECT_EQ(f.queue.Count(), 0u);
    EXPECT_EQ(f.queue.PeekNetMessageCode(), 255u);
    const uint8_t tiny[3] = {1, 0, 0};
    f.queue.QueueNetMessage(tiny, sizeof tiny, 5);  // shorter than a code
    // Not kept.
    EXPECT_EQ(f.queue.Count(), 0u);
}

TEST(NetGate, CompressedMessageIsQueuedOpenedWithItsSender) {
    Fixture f;
    std::vector<uint8_t> inner = Message(11, 0x5A);
    // 20000 bytes starting with code 11, so the envelope is much smaller than its message.
    inner.resize(20000, 0x5A);
    auto envelope = CompressMessage(inner.data(), inner.size());
    std::vector<uint8_t> got;
    f.onDispatch = [&](const NetQueueItem& item) { got = item.Data; };
    // TurnTopMessages takes code 11, so the opened message is dispatched on arrival.
    f.queue.SetAcceptedMessages(TurnTopMessages);
    f.queue.PeerPlayMessage(77, envelope.data(), static_cast<int32_t>(envelope.size()));
    EXPECT_EQ(f.dispatched, std::vector<uint32_t>{11});
    EXPECT_EQ(f.senders, std::vector<uint32_t>{77});
    // The dispatched item is the opened message, and its sender is the envelope's sender.
    EXPECT_TRUE(got == inner);

    // A flipped byte and a cut tail: this envelope is dropped, with nothing dispatched or queued
    // and one error shown.
    envelope[envelope.size() / 2] ^= 0x55;
    envelope.resize(envelope.size() - 10);
    f.queue.PeerPlayMessage(77, envelope.data(), static_cast<int32_t>(envelope.size()));
    EXPECT_EQ(f.dispatched.size(), 1u);
    EXPECT_EQ(f.queue.Count(), 0u);
    EXPECT_EQ(f.shown.size(), 1u);
}

TEST(NetGate, MessagesLongerThanTheirCodeCanHoldAreDroppedOnArrival) {
    struct Case {
        uint32_t code;
        size_t size;
        bool kept;
    } cases[] = {
        {13, 8, true},
        {13, 9, false},
        {12, 1136, true},
        {12, 1137, false},
        {3, 10412, true},
        {16, 10413, false},
        {0, 12 + kChatLineLength, true},
        {0, 12 + kChatLineLength + 1, false},
        {10, kFullInfSize + 264 * 65535, true},
        {10, kFullInfSize + 264 * 65535 + 1, false},
        {11, kHalfInfSize + 264 * 65535, true},
        {11, kHalfInfSize + 264 * 65535 + 1, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::vector<uint8_t> m(c.size, 0);
        std::memcpy(m.data(), &c.code, 4);
        f.queue.PeerPlayMessage(5, m.data(), static_cast<int32_t>(m.size()));
        EXPECT_EQ(f.queue.Count(), c.kept ? 1u : 0u) << c.code << ", " << c.size << " bytes";
        // Bytes() counts only the kept message.
        EXPECT_EQ(f.queue.Bytes(), c.kept ? c.size : 0u);
    }
}

// A small envelope that opens into a large message of a code nobody accepts
// (or more than its code holds) leaves nothing behind.
TEST(NetGate, AnEnvelopeOpeningIntoAnUnacceptableMessageKeepsNothing) {
    for (uint32_t code : {7u, 13u, 1000u}) {
        Fixture f;
        // A megabyte of zeros compresses below 64 KB, so only the opened message, not the
        // envelope's size, shows what the queue must refuse; both Count and Bytes must stay at
        // zero.
        std::vector<uint8_t> inner(1 << 20, 0);
        std::memcpy(inner.data(), &code, 4);
        auto envelope = CompressMessage(inner.data(), inner.size());
        ASSERT_LT(envelope.size(), 64u * 1024);
        f.queue.PeerPlayMessage(5, envelope.data(), static_cast<int32_t>(envelope.size()));
        EXPECT_EQ(f.queue.Count(), 0u) << code;
        EXPECT_EQ(f.queue.Bytes(), 0u);
    }
}

// Of an envelope only the code and size are read on arrival: one larger than
// its code holds is dropped unopened, and one the step holds waits in its
// envelope. It is opened when its step comes, only after its sender is
// admitted, and never past its code's largest size.
TEST(NetGate, AnEnvelopeIsOpenedOnlyWhenItsStepTakesItFromAnAdmittedSender) {
    // Both bombs claim 17,000,000 bytes: within what a full snapshot may hold, far beyond a chat
    // line.
    const std::vector<uint8_t> fullBomb = Bomb(dx_Game_SendFull, 17'000'000);
    const std::vector<uint8_t> chatBomb = Bomb(dx_Connect_Msg, 17'000'000);
    // Opened whole, the bomb is damaged, so any opening shows as a decompression error.
    ASSERT_FALSE(DecompressMessage(fullBomb.data(), fullBomb.size()));
    ASSERT_LE(17'000'000u, MaxNetMessageSize(dx_Game_SendFull));
    Fixture f;
    f.refusedSenders = {6};
    // LocalTurnMessages holds full snapshots (see the own-turn case above), so they wait.
    f.queue.SetAcceptedMessages(LocalTurnMessages);
    testing::internal::CaptureStderr();
    f.queue.PeerPlayMessage(5, chatBomb.data(), static_cast<int32_t>(chatBomb.size()));
    for (uint32_t from : {6u, 5u})
        f.queue.PeerPlayMessage(from, fullBomb.data(), static_cast<int32_t>(fullBomb.size()));
    std::string err = testing::internal::GetCapturedStderr();
    // The chat bomb is dropped on arrival for its claimed size and logged with code 0 and the
    // claimed bytes.
    EXPECT_NE(err.find("dropped a message of player 5: code 0 of 17000000 bytes"), std::string::npos) << err;
    EXPECT_TRUE(f.shown.empty());
    // While envelopes wait, no admission is asked and nothing is opened or shown.
    EXPECT_TRUE(f.admissionsAsked.empty());
    EXPECT_TRUE(f.queue.Holds(dx_Game_SendFull, 6));
    // Waiting envelopes count at their compressed size, not their claimed one.
    EXPECT_EQ(f.queue.Bytes(), 2 * fullBomb.size());

    testing::internal::CaptureStderr();
    // Now the step takes full snapshots, so admission is asked for each waiting envelope in
    // arrival order.
    f.queue.SetAcceptedMessages(TurnTopMessages);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.admissionsAsked, (std::vector<uint32_t>{dx_Game_SendFull, dx_Game_SendFull}));
    // Only the admitted sender's envelope was opened, and found damaged.
    EXPECT_EQ(f.shown.size(), 1u);
    // The refused sender's envelope is dropped without a log line or an error box.
    EXPECT_EQ(err.find("player 6"), std::string::npos) << err;
    EXPECT_NE(err.find("dropped a message of player 5: ELzrw1Exception"), std::string::npos) << err;
    // Nothing was dispatched, and both envelopes are gone.
    EXPECT_TRUE(f.dispatched.empty());
    EXPECT_EQ(f.queue.Count(), 0u);
    EXPECT_EQ(f.queue.Bytes(), 0u);
}

TEST(NetGate, ASendersWaitingMessagesHoldNoMoreThanItsByteLimit) {
    // The default limit leaves room for at least two of the largest snapshots.
    EXPECT_GE(kNetQueueByteLimit, 2 * MaxNetMessageSize(dx_Game_SendFull));
    Fixture f;
    // A limit of three maps: of five maps from one sender, the last two are dropped.
    f.queue.ByteLimit = 3 * kMapMessageSize;
    std::vector<uint8_t> map(kMapMessageSize, 0);
    const uint32_t code = dx_Connect_SendMap;
    std::memcpy(map.data(), &code, 4);
    for (int i = 0; i < 5; ++i) f.queue.PeerPlayMessage(5, map.data(), static_cast<int32_t>(map.size()));
    EXPECT_EQ(f.queue.Count(), 3u);
    EXPECT_EQ(f.queue.Bytes(), 3 * kMapMessageSize);
    // Dispatching makes room again; clearing empties it.
    f.queue.PumpNetQueue(AllMessageCodes);
    EXPECT_EQ(f.queue.Bytes(), 0u);
    f.queue.PeerPlayMessage(5, map.data(), static_cast<int32_t>(map.size()));
    f.Arrive(13);
    // One map and one 8-byte message.
    EXPECT_EQ(f.queue.Bytes(), kMapMessageSize + 8);
    f.queue.ClearNetQueue();
    EXPECT_EQ(f.queue.Bytes(), 0u);
    EXPECT_EQ(f.queue.Count(), 0u);
}

// One sender's flood of messages the step holds fills only its own share: the
// others' messages still wait, and what the step takes always passes.
TEST(NetGate, OneSendersFloodKeepsNothingElseOut) {
    Fixture f;
    // The limit is per sender: sender 5's ten messages coded as full snapshots keep three and log
    // a drop, and sender 6's one still fits.
    f.queue.ByteLimit = 3 * kMapMessageSize;
    f.queue.SetAcceptedMessages(LocalTurnMessages);
    std::vector<uint8_t> full(kMapMessageSize, 0);
    const uint32_t code = dx_Game_SendFull;
    std::memcpy(full.data(), &code, 4);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 10; ++i) f.queue.PeerPlayMessage(5, full.data(), static_cast<int32_t>(full.size()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.queue.Count(), 3u);
    EXPECT_NE(err.find("dropped a message of player 5"), std::string::npos) << err;
    f.queue.PeerPlayMessage(6, full.data(), static_cast<int32_t>(full.size()));
    // Messages the step takes pass at once, even from the flooding sender, since they never wait.
    f.Arrive(dx_Game_EndOfTurn, 5);
    f.Arrive(dx_Connect_Msg, 5);
    f.Arrive(dx_Game_CloseAll, 6);
    EXPECT_EQ(f.dispatched, (std::vector<uint32_t>{dx_Game_EndOfTurn, dx_Connect_Msg, dx_Game_CloseAll}));
    EXPECT_EQ(f.queue.Count(), 4u);
    EXPECT_EQ(f.queue.Bytes(), 4 * kMapMessageSize);
    f.queue.SetAcceptedMessages(TurnTopMessages);
    // Once the set takes full snapshots, all four waiting ones are dispatched and their bytes
    // freed.
    EXPECT_EQ(f.queue.Count(), 0u);
    EXPECT_EQ(f.queue.Bytes(), 0u);
}

// A sender's chat lines pass in a burst, then at a steady rate; the first
// dropped line is noted at once and the others counted till the session ends,
// and the others talk on.
TEST(NetGate, ChatLinesOfOneSenderAreLimitedToABurstAndARate) {
    Fixture f;
    std::chrono::steady_clock::time_point now{};
    // An injected clock: time moves only when now is changed.
    f.queue.Clock = [&] { return now; };
    f.queue.SetAcceptedMessages(AllMessageCodes);
    testing::internal::CaptureStderr();
    // 40 lines at one instant, so only the burst passes; a second later the rate lets
    // kChatLinesPerSecond more through.
    for (int i = 0; i < 40; ++i) f.Arrive(dx_Connect_Msg, 5);
    // Sender 6 has its own allowance.
    f.Arrive(dx_Connect_Msg, 6);
    now += std::chrono::seconds(1);
    for (int i = 0; i < 5; ++i) f.Arrive(dx_Connect_Msg, 5);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(f.senders.begin(), f.senders.end(), 5u), kChatBurst + kChatLinesPerSecond);
    EXPECT_EQ(std::count(f.senders.begin(), f.senders.end(), 6u), 1);
    // One stderr line for the first dropped line; later drops are only counted.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    testing::internal::CaptureStderr();
    f.queue.ClearNetQueue();
    const std::string end = testing::internal::GetCapturedStderr();
    // Clearing ends the session and writes the count: the 12 counted plus the one noted at once
    // are the 13 lines of sender 5 that did not pass.
    EXPECT_EQ(
        end,
        "net queue: dropped a message of player 5: chat lines come faster than 2 a second (12 like it since "
        "the last line)\n");
}

// Damaged envelopes: one box for each sender; each sender's first is written to
// standard error at once, the others are counted till the session ends.
TEST(NetGate, DamagedEnvelopesShowOneBoxPerSender) {
    Fixture f;
    // An envelope is opened when its step takes it.
    f.queue.SetAcceptedMessages(AllMessageCodes);
    std::vector<uint8_t> inner = Message(11);
    // 5000 bytes with code 11. The envelope is cut in half and the two low bytes of its size field
    // at 4 are set to the new length, so the header agrees and the data are damaged.
    inner.resize(5000, 0x33);
    auto envelope = CompressMessage(inner.data(), inner.size());
    envelope.resize(envelope.size() / 2);
    envelope[4] = static_cast<uint8_t>(envelope.size());
    envelope[5] = static_cast<uint8_t>(envelope.size() >> 8);
    testing::internal::CaptureStderr();
    // Arrivals from 5, 5, 6, 5, 6: each sender's first gets one box and one log line, and two more
    // from 5 and one more from 6 are counted.
    for (uint32_t from : {5u, 5u, 6u, 5u, 6u})
        f.queue.PeerPlayMessage(from, envelope.data(), static_cast<int32_t>(envelope.size()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.shown.size(), 2u);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("dropped a message of player 5"), std::string::npos) << err;
    EXPECT_NE(err.find("dropped a message of player 6"), std::string::npos) << err;
    EXPECT_EQ(f.queue.Count(), 0u);
    // A new session shows again, and the counts of the last are written.
    testing::internal::CaptureStderr();
    f.queue.ClearNetQueue();
    const std::string end = testing::internal::GetCapturedStderr();
    // The counts match: two more from sender 5, one more from sender 6.
    EXPECT_NE(end.find("(2 like it since the last line)"), std::string::npos) << end;
    EXPECT_NE(end.find("(1 like it since the last line)"), std::string::npos) << end;
    // After clearing, sender 5's next damaged envelope shows a box again.
    f.queue.PeerPlayMessage(5, envelope.data(), static_cast<int32_t>(envelope.size()));
    EXPECT_EQ(f.shown.size(), 3u);
}

TEST(NetGate, RunningPumpKeepsItsCopyOfTheSet) {
    Fixture f;
    // Codes 1 and 2 wait under the empty set.
    f.Arrive(1);
    f.Arrive(2);
    // Dispatching code 1 empties the accepted set in the middle of the pump.
    f.onDispatch = [&](const NetQueueItem& item) {
        if (NetMessageCode(item.Data) == 1) f.queue.SetAcceptedMessages(TNetCodeSet{});
    };
    f.queue.SetAcceptedMessages(AllMessageCodes);
    f.Arrive(0);  // under the new, empty set
    // The running pump still dispatches 2 with the set it started with; code 0, arriving
    // afterwards, meets the empty set and waits.
    EXPECT_EQ(f.dispatched, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(f.Left(), std::vector<uint32_t>{0});
}

TEST(NetGate, MessagesArrivingDuringADispatchAreDispatchedInOrder) {
    Fixture f;
    f.queue.SetAcceptedMessages(AllMessageCodes);
    // Messages arriving inside a dispatch are queued and dispatched after it, before the later
    // arrival 2, giving the order 13, 0, 14, 2.
    f.onDispatch = [&](const NetQueueItem& item) {
        if (NetMessageCode(item.Data) == 13) {
            f.Arrive(0, 9);  // a send to the own player inside the dispatch
            f.Arrive(14, 9);
        }
    };
    f.Arrive(13);
    f.Arrive(2);
    EXPECT_EQ(f.dispatched, (std::vector<uint32_t>{13, 0, 14, 2}));
    EXPECT_EQ(f.senders, (std::vector<uint32_t>{5, 9, 9, 5}));
}

// Records the error texts shown; the other session callbacks do nothing.
class ErrorsShown final : public INetSessionUi {
public:
    void SessionOpened() override {}
    void PlayerJoined(const TPeerPlayPlayer&) override {}
    void PlayerLeft(const TPeerPlayPlayer&) override {}
    void ShowNetError(const std::string& text) override { errors.push_back(text); }

    std::vector<std::string> errors;
};

// A send UI that shows nothing.
class NoSendUi final : public INetSendUi {
public:
    void ShowSendingNotice(bool) override {}
    void ServerNotFound() override {}
};

// Anna's network game as the program makes it, a client of the game Boris
// serves; Clara plays in it too.
class ReceivingClient : public NetGame {
protected:
    // Three peers open one session on the shared test service, the serving peer as host. The
    // receiving peer must see all three players before the network state is set: client mode, a
    // running game, and the serving peer's player ID as both lobby and game server.
    ReceivingClient() {
        for (auto [peer, name] : {std::pair<TCustomPeerPlay*, const char*>{boris.get(), "boris"},
                                  {&anna->Peer(), "anna"},
                                  {clara.get(), "clara"}}) {
            peer->SetGUID(test::kGameGuid);
            peer->SetProviderName("TCP/IP");
            peer->OpenSession(peer == boris.get(), "receiving", name);
        }
        EXPECT_TRUE(test::WaitFor([&] { return anna->Peer().Players().Count() == 3; }));
        PlayMode.GameMode = kNetworkClient;
        Net.GameRunning = 1;
        Net.LobbyServerID = Net.GameServerID = Id(*boris);
    }
    // The peer's own player ID, which the queue sees as the sender.
    static uint32_t Id(const TCustomPeerPlay& peer) { return peer.LocalPlayer()->ID; }
    // Delivers to the receiving peer's queue as if sent by from.
    void Arrive(const TCustomPeerPlay& from, const std::vector<uint8_t>& m) {
        anna->Queue().PeerPlayMessage(Id(from), m.data(), static_cast<int32_t>(m.size()));
    }

    // Declared before the peers that take it, so it is built before them and destroyed after them.
    test::MemoryService service;
    ErrorsShown session;
    test::SilentLobby lobby;
    NoSendUi send;
    // The receiving peer owns its TPeerPlay through TNetworkGame; the other two are plain peers.
    std::unique_ptr<TNetworkGame> anna =
        std::make_unique<TNetworkGame>(std::make_unique<TPeerPlay>(nullptr, service), session, lobby, send);
    std::unique_ptr<TPeerPlay> boris = std::make_unique<TPeerPlay>(nullptr, service);
    std::unique_ptr<TPeerPlay> clara = std::make_unique<TPeerPlay>(nullptr, service);
};

// A client's bomb at another client is refused for its code and sender before
// it is opened (opened, it would be found damaged), whether it arrives in the
// step that takes its code or waits for it; the server's full state is taken.
TEST_F(ReceivingClient, RefusesABombUnopenedAndTakesTheServersFullState) {
    const std::vector<uint8_t> fullBomb = Bomb(dx_Game_SendFull, 17'000'000);
    const std::vector<uint8_t> chatBomb = Bomb(dx_Connect_Msg, 17'000'000);
    testing::internal::CaptureStderr();
    // First under LocalTurnMessages, where the full bomb waits; then under TurnTopMessages, where
    // the waiting one and a new one are refused for their sender.
    anna->Queue().SetAcceptedMessages(LocalTurnMessages);
    Arrive(*clara, fullBomb);
    // The chat bomb is dropped on arrival for its claimed size.
    Arrive(*clara, chatBomb);
    anna->Queue().SetAcceptedMessages(TurnTopMessages);
    Arrive(*clara, fullBomb);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("message 10 (full state) from clara refused: the sender is not the game's server"),
              std::string::npos)
        << err;
    EXPECT_NE(
        err.find("dropped a message of player " + std::to_string(Id(*clara)) + ": code 0 of 17000000 bytes"),
        std::string::npos)
        << err;
    // No decompression error, so no bomb was opened.
    EXPECT_EQ(err.find("ELzrw1Exception"), std::string::npos) << err;
    EXPECT_TRUE(session.errors.empty());
    EXPECT_EQ(anna->Queue().Count(), 0u);
    // No full snapshot was taken.
    EXPECT_EQ(Net.AcceptFullInf, 0);

    testing::internal::CaptureStderr();
    // The server key arrives before the signed snapshot that is checked against it.
    Arrive(*boris, MakeServerKey(TestKey().Public()));
    // Signed with the test key, carrying the current turn minutes, then sent compressed.
    const TNetMessage full = Signed(MakeFullInf(Id(*boris), static_cast<uint8_t>(PlayMode.TurnMinutes)));
    Arrive(*boris, CompressMessage(full.data(), full.size()));
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("refused"), std::string::npos) << err;
    EXPECT_EQ(err.find("dropped"), std::string::npos) << err;
    // Now one full snapshot was taken.
    EXPECT_EQ(Net.AcceptFullInf, 1);
}

}  // namespace
}  // namespace kordalt
