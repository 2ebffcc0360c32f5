// The network year loop's windows: the boxes that end a game stand over the
// window the player was in, not over an empty screen.
#include <QTimer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/texts.h"
#include "multiplayer/net_game.h"
#include "session/peer_test_support.h"
#include "setup_windows_fixture.h"
#include "ui/connect.h"
#include "ui/connect_controls.h"
#include "ui/multi_player.h"

namespace kordalt {
namespace {

class NetLoopWindows : public SetupWindows {
protected:
    NetLoopWindows() {
        Generate(4, 50);
        Game.CurrentGos = 1;
        MultiPlayer = new TMultiPlayer;
    }
    ~NetLoopWindows() override { delete std::exchange(MultiPlayer, nullptr); }

    // The visible windows standing where `screen` stands.
    static std::vector<QWidget*> WindowsAt(const QWidget& screen) {
        std::vector<QWidget*> found;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->geometry().topLeft() == screen.geometry().topLeft())
                found.push_back(window);
        return found;
    }

    // The network event that ends a wait comes while a box stands over it: the
    // window's watch asks; true when the window is still open.
    static bool WatchAsksBeneathTheBox() {
        MultiPlayer->WaitWatch->Poke();
        EXPECT_TRUE(QTest::qWaitFor([] { return !MultiPlayer->WaitWatch->Due(); }, test::kHangLimitMs));
        return MultiPlayer->isVisible();
    }

    TNetLoopWindows windows;
    // The waits end through the modal hook, never by what they await.
    const TWaitCheck nothingYet = [] { return TWaitEnd::None; };
};

TEST_F(NetLoopWindows, BoxesThatEndAGameStandOverTheWindowThePlayerWasIn) {
    struct Case {
        const char* name;
        std::function<void()> run;
        QWidget* screen;
        std::function<void()> box;
    };
    const Case cases[] = {
        {"the server leaves from his turn", [this] { windows.PlayTurn(); }, Main,
         [this] { windows.AskOthersContinue(); }},
        {"the session is lost while waiting", [this] { windows.WaitForYear(nothingYet); }, MultiPlayer,
         [this] { windows.GameLost(false); }},
        {"the session is lost while the others play", [this] { windows.WaitForOthers({"anna"}, nothingYet); },
         MultiPlayer, [this] { windows.GameLost(false); }},
    };
    // Every run ends at once, as a lost session ends it, and hides its window.
    ScopedModalHook runs([](QDialog& dialog) {
        dialog.show();
        dialog.done(3);
        return 3;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveWindowTo(*c.screen, {12, 34});
        c.run();
        ASSERT_FALSE(c.screen->isVisible());
        const QImage left = c.screen->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<QImage> beneath;
        ScopedMessageBoxHook boxes([&](TMsgType, const QString&) {
            for (QWidget* window : WindowsAt(*c.screen))
                beneath.push_back(window->grab().toImage().convertToFormat(QImage::Format_RGB32));
            return TMsgButton::No;
        });
        c.box();
        ASSERT_EQ(beneath.size(), 1u);
        EXPECT_TRUE(beneath[0] == left) << "the window as the player left it";
        EXPECT_TRUE(WindowsAt(*c.screen).empty()) << "gone with the box";
    }
}

// The others' turns end while the player is asked whether he leaves the game:
// the question belongs to the wait, which ends only after the answer, as the
// answer says. The window never closes beneath the box, and leaving tells no
// one yet: the year loop does.
TEST_F(NetLoopWindows, AWaitThatEndsWhileTheLeaveQuestionIsOpenWaitsForTheAnswer) {
    const std::string leave = LangText(kAbortGameQuestion);
    struct Case {
        const char* name;
        uint8_t mode;
        std::function<void()> ask;  // opens the question
        std::vector<TMsgButton> answers;
        int result;
        TExitGame exitGame;
        uint8_t modeAfter;
        std::vector<std::string> questions;
    };
    auto click = [] { MultiPlayer->AbortButton->Click(); };
    auto escape = [] { QTest::keyClick(MultiPlayer, Qt::Key_Escape); };
    auto closeBox = [] { MultiPlayer->close(); };
    const Case cases[] = {
        {"a client stays",
         kNetworkClient,
         click,
         {TMsgButton::No},
         QDialog::Accepted,
         TExitGame::None,
         kNetworkClient,
         {leave}},
        {"a client leaves",
         kNetworkClient,
         escape,
         {TMsgButton::Yes},
         kAbortResult,
         TExitGame::AbortedHere,
         kNetworkClient,
         {leave}},
        {"the server stays",
         kServer,
         closeBox,
         {TMsgButton::No},
         QDialog::Accepted,
         TExitGame::None,
         kServer,
         {leave}},
        // The year loop then asks whether the others go on without him.
        {"the server leaves",
         kServer,
         click,
         {TMsgButton::Yes},
         kAbortResult,
         TExitGame::AbortedHere,
         kServer,
         {leave}},
    };
    for (int gos = 1; gos <= 2; ++gos) {
        Game.mGos[gos].Player = 10u + static_cast<uint32_t>(gos);
        Game.mGos[gos].Alive = 1;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayMode.GameMode = c.mode;
        Net.ExitGame = TExitGame::None;
        bool othersDone = false;
        bool askedOnce = false;
        const TWaitCheck ended = [&] {
            if (!std::exchange(askedOnce, true)) QTimer::singleShot(0, MultiPlayer, c.ask);
            return othersDone ? TWaitEnd::Arrived : TWaitEnd::None;
        };
        std::vector<std::string> questions;
        bool openThroughTicks = false;
        ScopedMessageBoxHook boxes([&](TMsgType, const QString& text) {
            questions.push_back(Cs(text));
            if (questions.size() == 1) {
                // The last turn ends now: the window's watch asks beneath the box.
                othersDone = true;
                openThroughTicks = WatchAsksBeneathTheBox();
            }
            return c.answers.at(questions.size() - 1);
        });
        EXPECT_EQ(MultiPlayer->RunWait(TMultiPlayer::ServerWait, ended), c.result);
        EXPECT_TRUE(openThroughTicks) << "the window closed beneath the question";
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(Net.ExitGame, c.exitGame);
        EXPECT_EQ(PlayMode.GameMode, c.modeAfter);
    }
    Net.ExitGame = TExitGame::None;
}

// The server is not found while the player is asked whether he leaves the
// game: the window stays open beneath the question, and the wait ends after
// the answer, as the answer says.
TEST_F(NetLoopWindows, AServerNotFoundDuringTheLeaveQuestionEndsTheWaitAfterTheAnswer) {
    test::MemoryService service;
    TConnect lobby(nullptr, service);
    const std::string leave = LangText(kAbortGameQuestion);
    const std::string notFound = "Error. Server not found.";
    const struct {
        const char* name;
        TMsgButton answer;
        int result;
        TExitGame exitGame;
    } cases[] = {
        {"he stays", TMsgButton::No, QDialog::Rejected, TExitGame::None},
        {"he leaves", TMsgButton::Yes, kAbortResult, TExitGame::AbortedHere},
    };
    PlayMode.GameMode = kNetworkClient;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Net.ExitGame = TExitGame::None;
        bool asked = false;
        const TWaitCheck ended = [&] {
            if (!std::exchange(asked, true))
                QTimer::singleShot(0, MultiPlayer, [] { MultiPlayer->AbortButton->Click(); });
            return TWaitEnd::None;
        };
        std::vector<std::string> boxes;
        bool openBeneath = false;
        ScopedMessageBoxHook hook([&](TMsgType, const QString& text) {
            boxes.push_back(Cs(text));
            if (boxes.size() > 1) return TMsgButton::Ok;
            lobby.ServerNotFound();
            openBeneath = MultiPlayer->isVisible() && WatchAsksBeneathTheBox();
            return c.answer;
        });
        EXPECT_EQ(MultiPlayer->RunWait(TMultiPlayer::ServerWait, ended), c.result);
        EXPECT_TRUE(openBeneath) << "the window closed beneath the question";
        EXPECT_EQ(boxes, (std::vector<std::string>{leave, notFound}));
        EXPECT_EQ(Net.ExitGame, c.exitGame);
    }
    Net.ExitGame = TExitGame::None;
    PlayMode.GameMode = kLocalGame;
}

}  // namespace
}  // namespace kordalt
