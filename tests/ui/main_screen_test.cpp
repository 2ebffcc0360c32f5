// Turn control of the main game screen: the ways a turn ends, autosaves, the
// turn clock, the status bar, and the year loop showing the screen.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>

#include "controls/list_box.h"
#include "controls/scroll_text_panel.h"
#include "controls/speed_button.h"
#include "game/game_windows.h"
#include "main_screen_fixture.h"
#include "support/hang_limit.h"
#include "ui/graph.h"
#include "ui/help_window.h"
#include "ui/preference.h"
#include "ui/start.h"

namespace kordalt::test {
namespace {

// Adds helpers for playing one turn of the fixture's screen and checking its autosave.
class TurnControl : public MainScreenTest {
protected:
    // Runs the turn; `play` acts on the shown window in place of the user.
    TTurnResult Run(const std::function<void()>& play) {
        // RunTurn's modal showing goes through this hook instead of a real event loop. `play` runs
        // while the screen is up, and the dialog's result becomes the modal outcome that RunTurn
        // turns into a turn result.
        ScopedModalHook hook([&](QDialog& dialog) {
            play();
            return dialog.result();
        });
        return screen->RunTurn();
    }
    // Clicking this shape counts as sowing, which the cases that press Next need first, since Next
    // stays disabled until then.
    void Sow() { Click("Shape28"); }
    // Alt and a letter of the Russian keyboard in the active window; a button
    // clicks a moment after its shortcut.
    void AltKey(char16_t letter) {
        // Shortcuts reach only the active window, so the test fails if the screen is not active
        // within the hang limit.
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get(), test::kHangLimitMs));
        // For a letter, Qt's key code is its upper-case Unicode value, while the text typed is the
        // lower-case letter.
        QTest::sendKeyEvent(QTest::Click, screen.get(), Qt::Key(letter), QString(QChar(letter)).toLower(),
                            Qt::AltModifier);
        // The button acts some time after its shortcut, so the test waits for the screen to hide
        // instead of checking at once.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !screen->isVisible(); }, test::kHangLimitMs));
    }
    // The default name is the local autosave; network tests pass the file named after the player.
    bool Autosaved(const std::string& name = "autosave.kordalt") {
        return std::filesystem::exists(scratch.Path(name));
    }
};

TEST_F(TurnControl, NextPassAndEscEndTheTurnWithAnAutosave) {
    struct Case {
        const char* how;
        std::function<void()> press;
        TTurnResult result;
    };
    // Next, Alt+Д, Pass, Alt+П, Esc, p and Enter on Pass must all close the screen with the
    // expected result and an autosave.
    const Case cases[] = {
        {"Next after sowing",
         [this] {
             OpenPage(1);
             Sow();
             screen->NextButton->click();
         },
         TTurnResult::Next},
        {"Alt+Д after sowing",
         [this] {
             OpenPage(1);
             Sow();
             AltKey(u'Д');
         },
         TTurnResult::Next},
        {"Pass", [this] { screen->PassButton->click(); }, TTurnResult::Pass},
        {"Alt+П", [this] { AltKey(u'П'); }, TTurnResult::Pass},
        {"Esc", [this] { QTest::keyClick(screen.get(), Qt::Key_Escape); }, TTurnResult::Pass},
        {"p on Pass", [this] { QTest::keyClick(screen->PassButton, Qt::Key_P); }, TTurnResult::Pass},
        {"Enter on Pass",
         [this] {
             // Enter in the name edit must not press any button, so focus is moved to Pass before
             // Enter is sent there.
             QTest::keyClick(Find("EditName"), Qt::Key_Return);
             EXPECT_TRUE(screen->isVisible()) << "Enter in an edit goes on";
             screen->PassButton->setFocus();
             QTest::keyClick(screen->PassButton, Qt::Key_Return);
         },
         TTurnResult::Pass},
    };
    // The previous case's autosave is removed first, so each case must write its own.
    for (const Case& c : cases) {
        std::filesystem::remove(scratch.Path("autosave.kordalt"));
        // The returned result and the one kept in MainState must agree.
        EXPECT_EQ(Run(c.press), c.result) << c.how;
        EXPECT_EQ(MainState.TurnResult, c.result) << c.how;
        EXPECT_TRUE(Autosaved()) << c.how;
        EXPECT_FALSE(screen->isVisible()) << c.how;
    }
}

TEST_F(TurnControl, NextStaysDisabledUntilSowing) {
    const TTurnResult result = Run([&] {
        // A disabled button ignores the click, so the screen stays up until Pass ends the turn.
        EXPECT_FALSE(screen->NextButton->isEnabled());
        screen->NextButton->click();
        EXPECT_TRUE(screen->isVisible()) << "a disabled Next does nothing";
        screen->PassButton->click();
    });
    EXPECT_EQ(result, TTurnResult::Pass);
}

TEST_F(TurnControl, ExitAsksAndTheTurnClockRunsOnAcrossTheBox) {
    const TTurnResult result = Run([&] {
        OpenPage(1);
        Sow();
        // One tick before the box makes the clock read 0:01. The box must leave it there, and the
        // next tick moves it on to 0:02.
        screen->TurnClockTick();
        answer = TMsgButton::No;
        screen->ExitButton->click();
        EXPECT_EQ(boxes.back(), "Вы уверены, что хотите закончить игру ?");
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(screen->StatusBar->PanelText(7), "0:01") << "the box does not restart the clock";
        screen->TurnClockTick();
        EXPECT_EQ(screen->StatusBar->PanelText(7), "0:02");
        EXPECT_EQ(MainState.TurnResult, std::nullopt) << "the turn is open";
        answer = TMsgButton::Yes;
        screen->ExitButton->click();
    });
    EXPECT_EQ(result, TTurnResult::Quit);
    EXPECT_EQ(MainState.TurnResult, TTurnResult::Quit);
    // Quitting ends the turn without writing any autosave.
    EXPECT_FALSE(Autosaved()) << "leaving writes no autosave";
}

TEST_F(TurnControl, EscapeOnTheRealExitQuestionAnswersNo) {
    // A null hook restores the real message box for this test.
    ScopedMessageBoxHook realBoxes{nullptr};
    QString question;
    const TTurnResult result = Run([&] {
        // The real box blocks in its own event loop, so the Escape is queued on a zero timer. It
        // is delivered once the box is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            question = box->text();
            // Escape closes the box as No, so the game goes on and the turn is ended by Pass.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        screen->ExitButton->click();
        EXPECT_TRUE(screen->isVisible()) << "the game goes on";
        EXPECT_EQ(MainState.TurnResult, std::nullopt);
        screen->PassButton->click();
    });
    EXPECT_EQ(question, "Вы уверены, что хотите закончить игру ?");
    EXPECT_EQ(result, TTurnResult::Pass);
}

// A limit that runs out while the exit question is open waits for the answer:
// Yes leaves the game, No lets the clock end the turn at its next tick.
TEST_F(TurnControl, TheExitQuestionsAnswerWinsOverTheTimeLimit) {
    // With a one-minute limit the turn lasts 60 ticks.
    PlayMode.GameMode = kServer;
    PlayMode.TurnMinutes = 1;
    for (const auto& [yes, expected] :
         {std::pair{true, TTurnResult::Quit}, std::pair{false, TTurnResult::Next}}) {
        ScopedMessageBoxHook ticking([&](TMsgType, const QString&) {
            // Three ticks inside the box take the count from 59 to 62, past the limit, but nothing
            // is pressed while the box is open.
            for (int i = 0; i < 3; ++i) screen->TurnClockTick();  // the limit runs out meanwhile
            EXPECT_TRUE(screen->isVisible()) << "the clock waits for the answer";
            return yes ? TMsgButton::Yes : TMsgButton::No;
        });
        const TTurnResult result = Run([&] {
            // After 59 ticks one second is left when the exit question opens.
            for (int i = 0; i < 59; ++i) screen->TurnClockTick();
            screen->ExitButton->click();
            if (!yes) {
                EXPECT_TRUE(screen->isVisible());
                // After No, the overdue limit presses Next at the first tick after the box, so the
                // result is Next.
                screen->TurnClockTick();
            }
        });
        EXPECT_EQ(result, expected) << yes;
        EXPECT_EQ(MainState.TurnResult, expected) << yes;
    }
}

// The clock of a turn runs on while the save dialog, the settings and the
// charts are open; a press that falls due meanwhile waits for their closing.
TEST_F(TurnControl, TheTurnClockRunsAcrossDialogsAndTheirButtonsWork) {
    // The two-minute limit gives 120 seconds, and with a limit the panel shows the time left.
    // After 30 ticks on the screen and 40 in the save dialog, 120 − 70 = 50, which is shown as
    // "0:50". The settings then take the count to 110 and the charts to 150, so the limit runs out
    // under the charts.
    PlayMode.GameMode = kServer;
    PlayMode.TurnMinutes = 2;
    Game.Year = 3;
    TPreference preference;
    Preference = &preference;
    TGraph graph;
    Graph = &graph;
    std::vector<QDialog*> opened;
    auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) screen->TurnClockTick();
    };
    ScopedModalHook hook([&](QDialog& dialog) {
        // Any dialog other than the screen is recorded, passes 40 seconds, and closes with result
        // 0.
        if (&dialog != screen.get()) {
            opened.push_back(&dialog);
            if (&dialog == Preference) {
                // The language cannot be changed while a game is running.
                EXPECT_FALSE(Preference->LanguageList->isEnabled());
            }
            tick(40);
            EXPECT_TRUE(screen->isVisible()) << "nothing is pressed under a dialog";
            return 0;
        }
        tick(30);
        screen->Info.SaveGame->Click();  // save
        EXPECT_EQ(screen->StatusBar->PanelText(7), "0:50") << "the dialog did not restart the clock";
        screen->Info.Settings->Click();  // settings
        // The charts are pressed in a local game at level 0, with FormActivate run first so the
        // screen refreshes in that state. Server mode is restored straight after, so the clock's
        // limit applies again.
        Game.DifficultyLevel = 0;
        PlayMode.GameMode = kLocalGame;
        screen->FormActivate();
        screen->Borders.ShowGraph->Click();  // charts
        PlayMode.GameMode = kServer;
        EXPECT_TRUE(screen->isVisible()) << "the limit ran out under the charts";
        tick(1);
        return dialog.result();
    });
    EXPECT_EQ(screen->RunTurn(), TTurnResult::Next);
    // Each button opened its own dialog exactly once, in the order pressed.
    EXPECT_EQ(opened, (std::vector<QDialog*>{screen->SaveDialog, &preference, &graph}));
    Preference = nullptr;
    Graph = nullptr;
}

// With the settings' box checked every activation starts the three help
// panels; they cycle, and every line fits its panel.
TEST_F(TurnControl, ScrollHelpRunsEveryTimeAndItsLinesFit) {
    TPreference preference;
    Preference = &preference;
    preference.CheckBoxScroll->setChecked(true);
    struct Case {
        TScrollTextPanel* panel;
        int group;
        unsigned interval;
    };
    const Case cases[] = {{screen->Shop.HelpScroll, 3, 30},
                          {screen->Economy.HelpScroll, 1, 70},
                          {screen->Science.HelpScroll, 2, 60}};
    // The loop activates twice to show that a second activation restarts panels the deactivation
    // stopped.
    for (int activation = 0; activation < 2; ++activation) {
        screen->FormActivate();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.panel->objectName().toStdString());
            EXPECT_TRUE(c.panel->Active());
            EXPECT_TRUE(c.panel->Cycled()) << "it never runs out";
            EXPECT_EQ(c.panel->Interval(), c.interval);
            // The room is the panel's width less its frame and 3 pixels on each side.
            const int room = c.panel->width() - 2 * (c.panel->FrameWidth() + 3);
            const QFontMetrics metrics(c.panel->font());
            for (const QString& line : c.panel->Lines())
                EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString();
            // Wrapping may only move words between lines. Splitting the intro and the joined panel
            // lines on blanks must give the same words in the same order.
            std::vector<std::string> intro;
            LanguageFile->LoadIntro(c.group, intro);
            QStringList words;
            for (const std::string& line : intro) words << Qs(line).split(' ', Qt::SkipEmptyParts);
            EXPECT_EQ(c.panel->Lines().join(' ').split(' ', Qt::SkipEmptyParts), words) << "no word is lost";
        }
        screen->FormDeactivate();
        for (const Case& c : cases) EXPECT_FALSE(c.panel->Active());
    }
    Preference = nullptr;
}

TEST_F(TurnControl, CloseBoxAsksBeforeLeaving) {
    const TTurnResult result = Run([&] {
        answer = TMsgButton::No;
        // Closing goes through the screen's close handling, which asks first; No keeps the screen
        // up.
        screen->close();
        EXPECT_TRUE(screen->isVisible());
        answer = TMsgButton::Yes;
        screen->close();
    });
    EXPECT_EQ(result, TTurnResult::Quit);
    // One box is shown for each close attempt.
    EXPECT_EQ(boxes.size(), 2);
}

TEST_F(TurnControl, NoAutosaveAtExpertLevelOrOnANetworkClient) {
    struct Case {
        uint8_t difficulty, mode;
    };
    // Expert level 2 in a local game and a network client at level 0 both pass without an
    // autosave. The directory listing shows that no file of any name was written either.
    for (const Case& c : {Case{2, kLocalGame}, Case{0, kNetworkClient}}) {
        Game.DifficultyLevel = c.difficulty;
        PlayMode.GameMode = c.mode;
        EXPECT_EQ(Run([&] { screen->PassButton->click(); }), TTurnResult::Pass);
        EXPECT_FALSE(Autosaved());
        EXPECT_TRUE(QDir(QString::fromStdString(scratch.Dir())).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(TurnControl, AutoPassPassesAtTheFirstTick) {
    // The automatic pass is a set of flags indexed by human, and flag 1 belongs to the only human.
    // The first tick passes the turn and leaves the flag set.
    MainState.AutoPass.set(1);
    EXPECT_EQ(Run([&] { screen->TurnClockTick(); }), TTurnResult::Pass);
    EXPECT_TRUE(MainState.AutoPass[1]);
}

// Two minutes give exactly 120 ticks before Next is pressed. The cap of 200 only stops the loop if
// the limit never fires.
TEST_F(TurnControl, TimeLimitPressesNextAfterExactlyTheMinutes) {
    PlayMode.GameMode = kServer;
    PlayMode.TurnMinutes = 2;
    int ticks = 0;
    const TTurnResult result = Run([&] {
        while (screen->isVisible() && ticks < 200) {
            screen->TurnClockTick();
            ++ticks;
        }
    });
    EXPECT_EQ(result, TTurnResult::Next);
    EXPECT_EQ(ticks, 120);
    // A server's autosave is named after the player, here "Ivan".
    EXPECT_TRUE(Autosaved("autosave_Ivan.kordalt"));
}

// A network autosave named after a Cyrillic player is a UTF-8 file name, the
// form the game's own load dialog lists.
TEST_F(TurnControl, ANetworkAutosaveOfACyrillicNameIsListedUnderThatName) {
    PlayMode.GameMode = kServer;
    Game.mGos[1].PlayerName.Assign(Cp("Альфа"));
    EXPECT_EQ(Run([&] { screen->PassButton->click(); }), TTurnResult::Pass);
    EXPECT_TRUE(Autosaved("autosave_Альфа.kordalt"));
    // Exactly one file must be listed, with the UTF-8 spelling of the name.
    EXPECT_EQ(QDir(QString::fromStdString(scratch.Dir())).entryList({"*.kordalt"}, QDir::Files),
              QStringList{QString::fromUtf8("autosave_Альфа.kordalt")});
}

TEST_F(TurnControl, StatusBarAndTurnClock) {
    Game.Year = 7;
    Gos().Money = 1234;
    // Research levels 1 to 6 are joined with colons into "1:2:3:4:5:6".
    for (int k = 0; k < 6; ++k) Gos().Research[k].Level = k + 1;
    Run([&] {
        EXPECT_EQ(screen->StatusBar->PanelText(0), "Год 7");
        EXPECT_EQ(screen->StatusBar->PanelText(1), Qs(Gos().Name.Str()));
        EXPECT_EQ(screen->StatusBar->PanelText(2), "Ivan");
        EXPECT_EQ(screen->StatusBar->PanelText(3), "1234 $");
        EXPECT_EQ(screen->StatusBar->PanelText(4), "1:2:3:4:5:6");
        // Without a limit the clock counts up, so 65 ticks read "1:05".
        for (int i = 0; i < 65; ++i) screen->TurnClockTick();
        EXPECT_EQ(screen->StatusBar->PanelText(7), "1:05");
        EXPECT_TRUE(screen->TurnClock->isActive());
        // Tab 5 is the chat page.
        EXPECT_FALSE(screen->Pages->isTabVisible(5)) << "no chat in a local game";
        screen->PassButton->click();
    });
    EXPECT_FALSE(screen->TurnClock->isActive()) << "hiding stops the clock";
}

TEST_F(TurnControl, HelpButtonAndF1OpenThePagesTopic) {
    // The topic of each page is 10 plus its index: page 1 gives 11, page 3 gives 13 and page 4
    // gives 14. The page 3 fragment is checked even though the file has no anchor 13.
    WriteFile(scratch.Path("help.html"),
              "<html><body><a name=\"11\">x</a><a name=\"14\">y</a></body></html>");
    SetHelpFile(scratch.Path("help.hlp"));
    for (const auto& [page, topic] : {std::pair{1, "11"}, {4, "14"}}) {
        OpenPage(page);
        screen->HelpButton->click();
        ASSERT_NE(HelpBrowser(), nullptr);
        EXPECT_EQ(HelpBrowser()->source().fragment(), topic);
    }
    // The help window is deleted so the screen can become active again and receive F1.
    delete HelpBrowser()->window();
    screen->activateWindow();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get(), test::kHangLimitMs));
    for (const auto& [page, topic] : {std::pair{3, "13"}, {1, "11"}}) {
        OpenPage(page);
        QTest::keyClick(screen.get(), Qt::Key_F1);
        ASSERT_NE(HelpBrowser(), nullptr);
        EXPECT_EQ(HelpBrowser()->source().fragment(), topic);
    }
    SetHelpFile("");
    HelpBrowser()->window()->close();
}

TEST_F(TurnControl, PagesShowTheSetupWindowsBackground) {
    TStart start;
    // A 640×480 dark cyan background in the setup window is copied into each page's image at
    // 632×429. The pixel at 300,200 lies inside every copy.
    start.SetupBackground->Picture = QImage(640, 480, QImage::Format_RGB32);
    start.SetupBackground->Picture.fill(Qt::darkCyan);
    Start = &start;
    TMain main;
    // Start is needed only while the TMain is being built.
    Start = nullptr;
    for (const char* name : {"Image1", "Image2", "Image3", "Image4", "Image5", "Image7"}) {
        auto* image = main.findChild<QLabel*>(name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->pixmap().size(), QSize(632, 429));
        EXPECT_EQ(image->pixmap().toImage().pixelColor(300, 200), QColor(Qt::darkCyan));
    }
}

TEST_F(TurnControl, MapSideOutsideTheRangeStopsTheProgram) {
    // A map side of 49 is outside the accepted range. With fatal exits made to throw, activation
    // must end with code 50100. The side is restored for teardown.
    Game.MapSize = 49;
    try {
        screen->FormActivate();
        FAIL() << "no exit";
    } catch (const FatalExitCalled& e) {
        EXPECT_EQ(e.code, 50100);
    }
    Game.MapSize = 50;
}

// Stands in for the network: it returns the set players and exit state and records every chat
// message, colour and game update the screen sends.
class FakeNetwork final : public TMainNetwork {
public:
    TExitGame ExitGame() const override { return exitGame; }
    std::vector<TSessionPlayer> SessionPlayers() const override { return players; }
    void SendAllMessage(const std::string& text, uint32_t colour) override {
        sent.push_back(text);
        colours.push_back(colour);
    }
    void SendGameUpdate(int year, const std::string& language) override {
        // Each update is recorded as "year;language".
        updates.push_back(std::to_string(year) + ";" + language);
    }
    TExitGame exitGame = TExitGame::None;
    std::vector<TSessionPlayer> players;
    std::vector<std::string> sent, updates;
    std::vector<uint32_t> colours;
};

TEST_F(TurnControl, NetworkGameThroughItsInterface) {
    FakeNetwork network;
    TMainNetwork* previous = SetMainNetwork(&network);
    PlayMode.GameMode = kServer;
    PlayMode.IsInternetGame = true;
    // Player 77 is the first session player and is listed checked, while 88 belongs to no state
    // and is listed with the "вне игры: " prefix.
    Gos().Player = 77;
    Gos().CapturedThisTurn = 39;
    network.players = {{77, Cp("Иван")}, {88, Cp("Пётр")}};
    const TTurnResult result = Run([&] {
        // At the start of the turn, the screen sends one update with year 1 and language
        // "Russian".
        EXPECT_EQ(network.updates, std::vector<std::string>{"1;Russian"});
        EXPECT_FALSE(screen->Info.SaveGame->isEnabled()) << "no saving in an Internet game";
        EXPECT_TRUE(screen->Pages->isTabVisible(5));
        OpenPage(5);
        auto* chat = Find<QLineEdit>("ChatEdit");
        chat->setText("  привет  ");
        QTest::keyClick(chat, Qt::Key_Return);
        // The text is trimmed before sending, and the line is reset to a single blank.
        EXPECT_EQ(chat->text(), " ") << "the line holds one blank again";
        chat->setText("   ");
        QTest::keyClick(chat, Qt::Key_Return);
        EXPECT_EQ(network.sent, std::vector<std::string>{Cp("привет")});
        // A line of blanks sends nothing and stays as typed.
        EXPECT_EQ(chat->text(), "   ") << "a blank line is not sent";
        screen->TurnClockTick();  // second 1 rebuilds the player list
        auto* players = Find<TExCheckListBox>("ChatExCheckListBox");
        ASSERT_EQ(players->Items().Count(), 2);
        EXPECT_EQ(players->Items().Strings(0), "Иван");
        EXPECT_TRUE(players->GetItemChecked(0));
        EXPECT_EQ(players->Items().Strings(1), "вне игры: Пётр");
        // A lost session ends the turn at the next tick as Next, without an autosave.
        network.exitGame = TExitGame::SessionLost;
        screen->TurnClockTick();
    });
    EXPECT_EQ(result, TTurnResult::Next) << "the lost session ends the turn as Next";
    EXPECT_FALSE(Autosaved("autosave_Ivan.kordalt")) << "the hidden exit writes no autosave";
    SetMainNetwork(previous);
    PlayMode.IsInternetGame = false;
}

// A client whose server died in his turn serves the game from then on (the
// year loop made him the server): he may save it at once, not only next year.
TEST_F(TurnControl, AClientWhoTakesTheServersRoleInHisTurnMaySaveAtOnce) {
    FakeNetwork network;
    TMainNetwork* previous = SetMainNetwork(&network);
    // Whether saving is allowed is checked again at every tick: it stays off while a client and
    // turns on at the first tick after becoming the server.
    PlayMode.GameMode = kNetworkClient;
    Run([&] {
        EXPECT_FALSE(screen->Info.SaveGame->isEnabled());
        screen->TurnClockTick();
        EXPECT_FALSE(screen->Info.SaveGame->isEnabled());
        PlayMode.GameMode = kServer;
        screen->TurnClockTick();
        EXPECT_TRUE(screen->Info.SaveGame->isEnabled());
        screen->PassButton->click();
    });
    SetMainNetwork(previous);
}

// The year loop shows the screen for the human's turns through the windows
// interface; Pass lets the computer play the year, Exit ends the game.
class ScreenWindows final : public TInertGameWindows {
public:
    explicit ScreenWindows(FakeGameWindows& fake, TMain& screen) : fake_(fake), screen_(screen) {}
    int StatesSliderValue() override { return fake_.StatesSliderValue(); }
    int MapSizeSliderValue() override { return fake_.MapSizeSliderValue(); }
    int HumanCountValue() override { return fake_.HumanCountValue(); }
    void BeginMapGeneration(const std::string& s) override { fake_.BeginMapGeneration(s); }
    int ShowStateChoice(int human) override { return fake_.ShowStateChoice(human); }
    TTurnResult ShowMainScreen() override {
        years.push_back(Game.Year);
        return screen_.RunTurn();
    }
    void ReturnToMainMenu() override { returned = true; }

    std::vector<int> years;
    bool returned = false;

private:
    FakeGameWindows& fake_;
    TMain& screen_;
};

// One human gets one turn in year 1, where Pass lets the year run, and one in year 2, where Exit
// is answered Yes by the fixture's default. The loop must then return to the menu and clear the
// shown turn.
TEST_F(TurnControl, TheYearLoopRunsTheScreen) {
    PlayMode.TurnShown = 0;
    Game = GameState{};
    ScopedSeed seed(5);
    FakeGameWindows fake;
    fake.humans = 1;
    ScreenWindows windows(fake, *screen);
    ScopedGameWindows installed(windows);
    GenerateNewGame();
    ScopedModalHook hook([&](QDialog& dialog) {
        EXPECT_EQ(PlayMode.TurnShown, 1);
        if (Game.Year == 1)
            screen->PassButton->click();
        else
            screen->ExitButton->click();  // answered Yes
        return dialog.result();
    });
    HandOutStates();
    EXPECT_EQ(windows.years, (std::vector<int>{1, 2}));
    EXPECT_TRUE(windows.returned);
    EXPECT_EQ(PlayMode.TurnShown, 0);
}

// A turn in hot seat: whether the clock's first tick ended it.
struct HotSeatTurn {
    // `human` is Game.CurrentHuman during the turn; `passedByTheClock` is whether the screen had
    // hidden after the first tick.
    int year, human;
    bool passedByTheClock;
    bool operator==(const HotSeatTurn&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const HotSeatTurn& t) {
        return os << "{year " << t.year << ", human " << t.human << ", passed " << t.passedByTheClock << "}";
    }
};

// In hot seat the automatic pass is the switch of the human who set it: the
// next human's turn does not pass by itself, his own next turn does.
TEST_F(TurnControl, TheAutomaticPassPassesOnlyTheTurnsOfTheHumanWhoSetIt) {
    PlayMode.TurnShown = 0;
    Game = GameState{};
    ScopedSeed seed(5);
    FakeGameWindows fake;
    fake.humans = 2;
    ScreenWindows windows(fake, *screen);
    ScopedGameWindows installed(windows);
    GenerateNewGame();
    // Each turn after the first.
    std::vector<HotSeatTurn> turns;
    ScopedModalHook hook([&](QDialog& dialog) {
        if (Game.Year == 1 && Game.CurrentHuman == 1) {
            // Ctrl+Shift on Pass sets human 1's automatic pass and ends his turn.
            QTest::mouseClick(screen->PassButton, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
            // He lets go of the keys before the next human sits down.
            QTest::keyRelease(screen.get(), Qt::Key_Shift);
            QTest::keyRelease(screen.get(), Qt::Key_Control);
            return dialog.result();
        }
        screen->TurnClockTick();
        turns.push_back({Game.Year, Game.CurrentHuman, !screen->isVisible()});
        // A turn the clock already passed is over, so nothing more is pressed.
        if (!screen->isVisible()) return dialog.result();
        if (Game.Year == 1)
            screen->PassButton->click();
        else
            screen->ExitButton->click();  // answered Yes
        return dialog.result();
    });
    HandOutStates();
    // Two humans give two screen turns in each of years 1 and 2. Human 1's year-1 turn is not
    // recorded, leaving three entries, and only human 1's year-2 turn passes by the clock.
    EXPECT_EQ(windows.years, (std::vector<int>{1, 1, 2, 2}));
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_EQ(turns[0], (HotSeatTurn{1, 2, false}));
    EXPECT_EQ(turns[1], (HotSeatTurn{2, 1, true}));
    EXPECT_EQ(turns[2], (HotSeatTurn{2, 2, false}));
}

}  // namespace
}  // namespace kordalt::test
