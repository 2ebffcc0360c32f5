// The network year loop's windows: the boxes that end a game stand over the
// window the player was in, not over an empty screen.
#include <functional>
#include <utility>
#include <vector>

#include "setup_windows_fixture.h"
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

}  // namespace
}  // namespace kordalt
