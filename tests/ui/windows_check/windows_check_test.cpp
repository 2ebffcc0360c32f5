// Every window and page of the program as a player meets it, in a game of 20
// states some years old: the captions fit and stand out (caption_check.h), and
// each picture goes to <build>/gallery/windows/<name>-<W>x<H>.png for a look.
// The test runs once per screen size (see CMakeLists.txt).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "controls/classic.h"
#include "controls/slider.h"
#include "controls/speed_button.h"
#include "game/battle.h"
#include "game/fronts.h"
#include "game/game_loop.h"
#include "game/game_state.h"
#include "game/player_actions.h"
#include "game/random.h"
#include "game/self_test.h"
#include "game/squares.h"
#include "game/turn_report.h"
#include "multiplayer/web_protocol.h"
#include "platform/cp1251.h"
#include "platform/guid.h"
#include "platform/host_address.h"
#include "platform/program_path.h"
#include "session/peer_play_qt.h"
#include "session/peer_test_support.h"
#include "support/game_reset.h"
#include "support/hang_limit.h"
#include "support/test_files.h"
#include "tools/listing_server.h"
#include "ui/connect.h"
#include "ui/dop_info.h"
#include "ui/fake_music_player.h"
#include "ui/graph.h"
#include "ui/help_window.h"
#include "ui/internet_create_game.h"
#include "ui/internet_game_info.h"
#include "ui/internet_games.h"
#include "ui/main_borders_page.h"
#include "ui/main_menu.h"
#include "ui/main_screen.h"
#include "ui/multi_player.h"
#include "ui/preference.h"
#include "ui/proc.h"
#include "ui/record_table.h"
#include "ui/select_gos.h"
#include "ui/select_man.h"
#include "ui/select_player.h"
#include "ui/start.h"
#include "ui/ui_support.h"
#include "ui/windows.h"
#include "ui/wizard/wizard.h"
#include "windows_check/caption_check.h"

namespace kordalt::test {
namespace {

using namespace std::chrono_literals;

// Used only by PlaySomeYears, which asks the map generator for this many states through
// StatesSlider.
constexpr int kStates = 20;
// The year loop runs from 1 while below kYears, so 12 gives 11 calls of ComputeYearSteps, each
// followed by one step of Game.Year.
constexpr int kYears = 12;

// The games the test listing server lists, with the players in each.
struct TListedGame {
    // Written in UTF-8 here and converted with Utf8ToCp1251 before it goes to the listing server.
    const char* name;
    // A GUID in text form: part of the host account name, and read back with StrToGUID by the
    // InternetGameInfo case.
    const char* id;
    const char* address;
    // Sent in GameUpdateRequest together with the address.
    int year;
    // Each name is sent in its own GameUserUpdateRequest.
    std::vector<const char*> players;
};
// The InternetGames case expects exactly as many games as this array holds, and the
// InternetGameInfo case expects the two players of the second entry.
const TListedGame kListedGames[] = {
    {"Дуэль", "5A1D0C3E-1B2F-4C5D-8E9F-0A1B2C3D4E5F", "10.0.0.5", 12, {"Емеля"}},
    {"Северный союз",
     "6B2E1D4F-2C3A-4D6E-9FA0-1B2C3D4E5F60",
     "10.0.0.17",
     103,
     {"Емеля", "Василиса Премудрая"}},
};

// Gives the primary screen's size as "<W>x<H>", for example "640x480", and becomes the last part
// of each picture's name, so runs at different screen sizes write different files.
QString ScreenName() {
    const QSize size = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString GalleryDir() {
    // cleanPath collapses the "/.." so the folder sits beside KORDALT_TEST_TMP, and mkpath creates
    // any missing parents on each call.
    const QString dir = QDir::cleanPath(QStringLiteral(KORDALT_TEST_TMP "/../gallery/windows"));
    QDir().mkpath(dir);
    return dir;
}

// One look at a window: how to bring it up in that state and how to leave it.
struct TWindowCase {
    QString page;  // empty for a window of one page
    // Brings the window into the wanted state and returns the widget that is checked and grabbed.
    std::function<QWidget*()> open;
    // Runs after the picture is saved and must undo whatever open changed, because the next case
    // starts from that state.
    std::function<void()> close = [] {};
};

class WindowsCheck : public ::testing::Test {
protected:
    // Members are set up before this body runs, so savedInternetServer already holds the server
    // the program had before ListGames replaces it.
    WindowsCheck() {
        // Copies the program's data files into the scratch folder; the chdir below then makes
        // relative paths resolve there.
        for (const char* name :
             {"kordalt.INI", "icons.bmp", "dim.dat", "kordalt.html", "menu.bmp", "menu2.bmp", "menu3.bmp",
              "setup.bmp", "setup2.bmp", "fame.gif", "libkordalt_dplay.so"})
            std::filesystem::copy_file(std::string(KORDALT_BIN_DIR "/") + name, folder.Path(name));
        EXPECT_EQ(chdir(folder.Dir().c_str()), 0);
        // An exception of std::exception type reaching the application handler becomes a test
        // failure carrying its message.
        SetApplicationExceptionHandler([](QObject*, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "error: " << e.what();
            }
        });
        PlayMode.GameMode = kLocalGame;
        // CreateWindows must come first: ListGames writes into Preference's edit, and
        // PlaySomeYears works the Start and Graph windows.
        CreateWindows();
        ListGames();
        PlaySomeYears();
    }
    // Undoes the constructor's changes to globals, so the next test, or the next screen size's
    // run, starts from a reset game.
    ~WindowsCheck() override {
        TInternetGames::HostAddressSource = LocalHostAddresses;
        InternetServer = savedInternetServer;
        listing.Stop();
        PlayMode.TurnShown = 0;
        // The help window exists only once HelpBrowser() returns something, and is then deleted
        // before FreeWindows.
        if (QWidget* help = HelpBrowser() ? HelpBrowser()->window() : nullptr) delete help;
        FreeWindows();
        ResetGame();
        SetApplicationExceptionHandler(nullptr);
        // Leaves the scratch folder before the members, folder among them, are destroyed after
        // this body.
        EXPECT_EQ(chdir(KORDALT_TEST_TMP), 0);
    }

    // The Internet windows ask the test listing server, which lists kListedGames.
    void ListGames() {
        InternetServer = "http://127.0.0.1:" + std::to_string(listing.Start(0)) + "/list.php";
        Preference->ServerEdit->setText(QString::fromStdString(InternetServer));  // kept when settings apply
        TInternetGames::HostAddressSource = [](std::vector<std::string>& list) {
            list = {"10.1.2.3"};
            return true;
        };
        // For each game: register the host's account, create the game (which must answer "ok"),
        // send its address and year, then add each player by name.
        for (const TListedGame& g : kListedGames) {
            const std::string host = std::string("Host") + g.id;  // an account names no game's player
            listing.Answer(PlayerNewRequest(host, "pw"));
            EXPECT_EQ(listing.Answer(
                          GameCreateRequest(Utf8ToCp1251(g.name), g.id, g.address, host, "pw", "Russian")),
                      "ok");
            listing.Answer(GameUpdateRequest(g.id, g.address, g.year, "Russian"));
            for (const char* player : g.players)
                listing.Answer(GameUserUpdateRequest(g.id, Utf8ToCp1251(player)));
        }
    }

    // A generated map of 20 states, one human among them, years computed.
    static void PlaySomeYears() {
        // The seed stays 7 until this function returns, covering map generation, the years and the
        // hiring.
        ScopedSeed seed(7);
        Start->StatesSlider->SetValue(kStates);
        // The Start window's sliders are set before GenerateMapClick so the map is generated with
        // kStates states.
        Start->MapSizeSlider->SetValue(100);
        Start->GenerateMapClick();
        // States are indexed from 1 to GosCount; every state is marked alive and state 1 becomes
        // the only human player's.
        for (int i = 1; i <= Game.GosCount; ++i) Game.mGos[i].Alive = 1;
        Game.mGos[1].Player = 1;
        Game.mGos[1].PlayerName.AssignUtf8("Емеля");
        Game.HumanCount = 1;
        Game.CurrentGos = 1;
        // The SelectMan case sets its own value and puts back this "1" when it closes.
        Game.CurrentPlayerName = "1";
        CheckFronts();
        Graph->ResetGraphFilter();
        for (int year = 1; year < kYears; ++year) {
            // Messages are cleared before each year, so only the last computed year's messages
            // remain.
            Messages.Clear();
            ComputeYearSteps();
            ++Game.Year;
        }
        // Hiring comes after the loop, so its battle belongs to the last year.
        HireKordalts();
    }

    // An army and four Kordalts for the player (more rows than the Kordalt
    // grid shows at once), the first attacking a neighbour with the whole
    // army, the last an old one; the neighbour's home front meets them in a
    // battle of the last year.
    static void HireKordalts() {
        // 300 soldiers, all of them in reserve, are later placed on the front against the
        // neighbour.
        Game.mGos[1].Soldiers += 300;
        Game.mGos[1].Reserve += 300;
        std::vector<int> hired;
        // Slots are scanned from 1 and the first four without an owner are taken; the fourth
        // (hired.size() == 3 at that point) gets age 64 and the others 30.
        for (int k = 1; k <= KordaltSlotCount && hired.size() < 4; ++k)
            if (Game.mKordalt[k].Owner == 0) {
                Game.mKordalt[k].Owner = 1;
                Game.mKordalt[k].Age = hired.size() == 3 ? 64 : 30;
                ++Game.mGos[1].KordaltCount;
                hired.push_back(k);
            }
        // Only the first living neighbour of state 1 is used, thanks to the return; it is given
        // 300 soldiers and 300 on its front's entry for state 1 before the attack is made and
        // ProcessBattles runs.
        for (int j = 2; j <= Game.GosCount; ++j)
            if (Game.mGos[j].Alive && Map->AreNeighbours(1, static_cast<uint8_t>(j))) {
                Game.mGos[j].Soldiers += 300;
                Game.mGos[j].Fronts[j].Soldiers[1] += 300;
                AttackWithKordalt(1, hired.front(), static_cast<uint8_t>(j));
                // The whole reserve, 300 plus whatever state 1 had, is placed on the front against
                // that neighbour.
                PlaceFrontSoldiers(1, static_cast<uint8_t>(j), Game.mGos[1].Reserve);
                ProcessBattles();
                return;
            }
    }

    // Shows `window` and lets it settle.
    static QWidget* Shown(QWidget* window) {
        // Waits up to kHangLimitMs for the window to be exposed, names it on failure, then
        // processes pending events so layouts settle before the window is checked or grabbed.
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window, test::kHangLimitMs))
            << window->objectName().toStdString();
        QCoreApplication::processEvents();
        return window;
    }

    // With network set the game mode is kServer while the page is shown; closing always returns to
    // kLocalGame and TurnShown 0.
    static TWindowCase MainPage(const char* page, int index, bool network = false) {
        return {page,
                [index, network] {
                    PlayMode.GameMode = network ? kServer : kLocalGame;
                    PlayMode.TurnShown = 1;
                    Shown(Main);
                    // FormActivate runs after the window is shown and before the page is chosen.
                    Main->FormActivate();
                    Main->Pages->setCurrentIndex(index);
                    Main->Borders.dgrKordalts->SetRow(1);  // the attacker, with his front's slider
                    // Refreshes the borders page after the row change so it shows the attacker's
                    // data.
                    Main->RefreshBordersPage();
                    QCoreApplication::processEvents();
                    return static_cast<QWidget*>(Main);
                },
                [] {
                    PlayMode.TurnShown = 0;
                    Main->hide();
                    PlayMode.GameMode = kLocalGame;
                }};
    }

    // Built anew on each call; CheckAndDraw and the borderless test open and close the cases
    // strictly one after another in this order.
    std::vector<TWindowCase> Cases() {
        // The captureless lambdas below convert to plain function pointers, which plain turns into
        // a case that shows the returned window and hides it again.
        auto plain = [](QWidget* (*window)()) {
            return TWindowCase{{}, [window] { return Shown(window()); }, [window] { window()->hide(); }};
        };
        return {
            plain([]() -> QWidget* { return MainForm; }),
            SetupPage("setup", 0),
            SetupPage("setup-normal", 1),
            SetupPage("setup-expert", 2),
            {"progress",
             [] {
                 // Switches Start to its progress page, filled with a year line and a bar at 40;
                 // closing switches back.
                 Start->ShowProgressPage(true);
                 Start->ShowYear(QString::fromUtf8("Год: 12"));
                 Start->ComputersMoveBar->setValue(40);
                 return Shown(Start);
             },
             [] {
                 Start->hide();
                 Start->ShowProgressPage(false);
             }},
            plain([]() -> QWidget* { return SelectPlayer; }),
            {{},
             [] {
                 // PrepareStateChoice runs before the window is shown, and the click at (200, 200)
                 // on the map then picks a state so the window shows a choice.
                 GameWindows().PrepareStateChoice();
                 Shown(SelectGos);
                 QTest::mouseClick(SelectGos->MapPicture, Qt::LeftButton, {}, QPoint(200, 200));
                 return static_cast<QWidget*>(SelectGos);
             },
             [] { SelectGos->hide(); }},
            {{},
             [] {
                 // A second human is needed for this window; every field set here is restored when
                 // it closes.
                 Game.HumanCount = 2;
                 Game.mGos[2].Player = 2;
                 Game.mGos[2].PlayerName.AssignUtf8("Василиса");
                 Game.CurrentPlayerName = Game.mGos[1].PlayerName.Str();
                 return Shown(SelectMan);
             },
             [] {
                 SelectMan->hide();
                 Game.HumanCount = 1;
                 Game.mGos[2].Player = 0;
                 Game.mGos[2].PlayerName.Assign("");
                 Game.CurrentPlayerName = "1";
             }},
            MainPage("info", 0),
            MainPage("economy", 1),
            MainPage("science", 2),
            MainPage("borders", 3),
            MainPage("kordalts", 4),
            MainPage("chat", 5, true),
            {"lose",
             [] {
                 // The defender set here (2 for losing, 1 for winning) is what the result page
                 // reads.
                 Proc->Pages->setCurrentIndex(TProc::kLosePage);
                 SetBattleDefender(2);
                 return Shown(Proc);
             },
             [] { Proc->hide(); }},
            {"win",
             [] {
                 Proc->Pages->setCurrentIndex(TProc::kWinPage);
                 SetBattleDefender(1);
                 return Shown(Proc);
             },
             [] { Proc->hide(); }},
            {{},
             [] {
                 Shown(Graph);
                 Graph->CriterionGroup->SetItemIndex(11);  // the population, which differs most
                 Graph->RefreshGraph();
                 return static_cast<QWidget*>(Graph);
             },
             [] { Graph->hide(); }},
            {"3d",
             [] {
                 Shown(Graph);
                 // The click toggles the 3D view on; closing clicks again, so later cases see the
                 // flat graph.
                 Graph->DepthViewBox->click();
                 return static_cast<QWidget*>(Graph);
             },
             [] {
                 Graph->DepthViewBox->click();
                 Graph->hide();
             }},
            plain([]() -> QWidget* { return Preference; }),
            plain([]() -> QWidget* { return RecordTable; }),
            plain([]() -> QWidget* { return DopInfo; }),
            {{},
             [] {
                 ShowHelpContents();
                 // Of the help, the enclosing top-level window is shown and checked.
                 return Shown(HelpBrowser()->window());
             },
             [] { HelpBrowser()->window()->hide(); }},
            Lobby("server", true),
            Lobby("client", false),
            Waiting("client", TMultiPlayer::ClientWait),
            Waiting("server", TMultiPlayer::ServerWait),
            {{},
             [] {
                 InternetGames->EditName->setText(QString::fromUtf8("Емеля"));
                 Shown(InternetGames);
                 // Waits for the update timer to stop, taken as the sign that the listing has been
                 // read, and then expects both listed games.
                 EXPECT_TRUE(QTest::qWaitFor([] { return !InternetGames->TimerUpdate->isActive(); },
                                             test::kHangLimitMs));
                 EXPECT_EQ(InternetGames->Games.size(), std::size(kListedGames));
                 return static_cast<QWidget*>(InternetGames);
             },
             [] { InternetGames->hide(); }},
            {{},
             [] {
                 InternetCreateGame->EditName->setText(QString::fromUtf8("Дуэль"));
                 return Shown(InternetCreateGame);
             },
             [] { InternetCreateGame->hide(); }},
            {{},
             [] {
                 // The second listed game, with its two players, is the one the info window shows.
                 InternetGameInfo->GameGUID = StrToGUID(kListedGames[1].id);
                 Shown(InternetGameInfo);
                 EXPECT_EQ(InternetGameInfo->Users.size(), 2U);
                 return static_cast<QWidget*>(InternetGameInfo);
             },
             [] { InternetGameInfo->hide(); }},
            WizardPage("provider", TPeerPlayForm::SelectProvider),
            WizardPage("type", TPeerPlayForm::SessionType),
            WizardPage("new", TPeerPlayForm::SessionNew),
            WizardPage("join", TPeerPlayForm::SessionJoin),
        };
    }

    // The set-up page at one difficulty level, which shows that level's description.
    static TWindowCase SetupPage(const char* page, int level) {
        // Closing puts the level back at 0 and applies it, so later cases see the first level.
        return {page,
                [level] {
                    Start->RadioGroupDiffLevel->SetItemIndex(level);
                    Start->ApplyDifficulty();
                    Start->ShowProgressPage(false);
                    Shown(Start);
                    // EndMapGeneration runs on the shown window.
                    Start->EndMapGeneration();
                    return static_cast<QWidget*>(Start);
                },
                [] {
                    Start->hide();
                    Start->RadioGroupDiffLevel->SetItemIndex(0);
                    Start->ApplyDifficulty();
                }};
    }

    // The lobby of a live session over the in-memory service, as seen by its
    // server or by the client who joined it.
    TWindowCase Lobby(const char* page, bool server) {
        // Each open builds a new pair of peers over sessions; closing destroys guest before host
        // and returns to local play.
        return {page,
                [this, server] {
                    OpenLiveSession();
                    PlayMode.GameMode = server ? kServer : kNetworkClient;
                    Shown(server ? host.get() : guest.get());
                    // The peers share one game state: the client takes the turn's length as a client.
                    if (!server) host->SendTurnDelayClick();
                    // Lets the peers' messages arrive for 300 ms before the window is checked.
                    test::Pump(300ms);
                    return static_cast<QWidget*>(server ? host.get() : guest.get());
                },
                [this] {
                    guest.reset();
                    host.reset();
                    PlayMode.GameMode = kLocalGame;
                }};
    }

    // Емеля opens a session, Василиса joins it.
    void OpenLiveSession() {
        // Creates the host lobby first (create = true) and then the joining guest, both over the
        // same in-memory service; any start of the game becomes a failure through RunLoop.
        for (auto [lobby, create, name] :
             {std::tuple{&host, true, "Емеля"}, std::tuple{&guest, false, "Василиса"}}) {
            *lobby = std::make_unique<TConnect>(nullptr, sessions);
            (*lobby)->RunLoop = [](TConnect&) { ADD_FAILURE() << "the game started"; };
            (*lobby)->Session->SetProviderName("TCP/IP");
            (*lobby)->Session->OpenSession(create, Utf8ToCp1251("Дуэль"), Utf8ToCp1251(name));
        }
        // Both player lists must show two players, so each peer has seen the other.
        EXPECT_TRUE(test::WaitFor([this] {
            return host->PlayerList->Items().Count() == 2 && guest->PlayerList->Items().Count() == 2;
        }));
        test::Pump(300ms);  // the greetings arrive
    }

    static TWindowCase Waiting(const char* page, TMultiPlayer::TPage shown) {
        return {page,
                [shown] {
                    // The page is set and the two players filled in before the window is shown.
                    MultiPlayer->SetPage(shown);
                    MultiPlayer->SetPlayers({Utf8ToCp1251("Емеля"), Utf8ToCp1251("Василиса")});
                    return Shown(MultiPlayer);
                },
                [] { MultiPlayer->hide(); }};
    }

    // The connection wizard over this program's session service, on one of its pages.
    TWindowCase WizardPage(const char* page, TPeerPlayForm::TPage shown) {
        return {page,
                [this, shown] {
                    // A new form over peer on each open, with names and one list entry filled so
                    // each page shows its fields; closing destroys it.
                    wizard = std::make_unique<TPeerPlayForm>(peer);
                    wizard->FormShow();
                    wizard->Notebook->setCurrentIndex(shown);
                    wizard->NewGameSessionName->setText(QString::fromUtf8("Дуэль"));
                    wizard->NewGamePlayerName->setText(QString::fromUtf8("Емеля"));
                    wizard->JoinGamePlayerName->setText(QString::fromUtf8("Василиса"));
                    wizard->JoinGameSessionList->addItem(QString::fromUtf8("Дуэль"));
                    wizard->JoinGamePlayerList->addItem(QString::fromUtf8("Емеля"));
                    return Shown(wizard.get());
                },
                [this] { wizard.reset(); }};
    }

    ListingServer listing;
    // Taken when the fixture is built, before ListGames overwrites InternetServer; the destructor
    // writes it back.
    std::string savedInternetServer = InternetServer;
    TPeerPlay peer;
    test::MemoryService sessions;
    std::unique_ptr<TConnect> host, guest;
    std::unique_ptr<TPeerPlayForm> wizard;
    ScratchDir folder;
    // Points the program's own file name at the scratch folder, next to the copied files.
    ScopedProgramFileName program{folder.Path("kordalt")};
    FakeMusicPlayer music;
    ScopedGameUi gameUi{QtGameUi()};
    // Any message box during a test is a failure and is answered with Ok so the test can go on.
    ScopedMessageBoxHook boxes{[](TMsgType, const QString& text) {
        ADD_FAILURE() << "message box: " << text.toStdString();
        return TMsgButton::Ok;
    }};
};

// Checks and draws the windows of `cases`, their names followed by `suffix`.
void CheckAndDraw(const std::vector<TWindowCase>& cases, const QString& suffix = {}) {
    // The name is objectName, then "-page" and "-suffix" when present, then the screen; Main on
    // the borders page at 640x480 with hidden graphics gives Main-borders-nographics-640x480.png.
    for (const TWindowCase& c : cases) {
        QWidget* window = c.open();
        QString name = window->objectName();
        if (!c.page.isEmpty()) name += u'-' + c.page;
        if (!suffix.isEmpty()) name += u'-' + suffix;
        SCOPED_TRACE(name.toStdString());
        // Each fault CheckCaptions returns becomes its own failure, under the trace with the
        // window's name.
        for (const std::string& fault : CheckCaptions(*window)) ADD_FAILURE() << fault;
        const QString file = GalleryDir() + u'/' + name + u'-' + ScreenName() + QStringLiteral(".png");
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
        // Close runs even when checks failed, so the next case starts from the restored state.
        c.close();
    }
}

TEST_F(WindowsCheck, EveryCaptionFitsAndStandsOut) { CheckAndDraw(Cases()); }

// On a screen of exactly 640 x 480 the windows as tall as the screen have no
// border and lie wholly on the screen: the main game screen with its status
// bar, the lobby with its chat input and ready switch, the waiting window, the
// help (a title bar would stand above the screen).
TEST_F(WindowsCheck, FullScreenWindowsLoseTheirBorderOnASmallScreen) {
    // Runs only on a 640 x 480 primary screen and is skipped on any other size.
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    if (desktop.size() != QSize(640, 480)) GTEST_SKIP() << "a larger screen keeps the borders";
    const QStringList borderless = {"MainForm",    "Start",       "SelectPlayer", "SelectGos",
                                    "SelectMan",   "Main",        "Proc",         "Connect",
                                    "MultiPlayer", "RecordTable", "Graph",        "HelpWindow"};
    QStringList checked;
    // Cases whose window is not in the list are only opened and closed, keeping the same sequence
    // of states as the other tests.
    for (const TWindowCase& c : Cases()) {
        QWidget* window = c.open();
        const QString name = window->objectName();
        if (borderless.contains(name)) {
            SCOPED_TRACE(name.toStdString() + " " + c.page.toStdString());
            EXPECT_TRUE(window->windowHandle()->flags().testFlag(Qt::FramelessWindowHint));
            // Equal frame and client geometry means the window has no frame around it.
            EXPECT_EQ(window->frameGeometry(), window->geometry());
            EXPECT_TRUE(desktop.contains(window->frameGeometry()))
                << window->frameGeometry().x() << "," << window->frameGeometry().y();
            checked.append(name);
        }
        c.close();
    }
    // Main, Graph and others are met on several pages, so duplicates are removed and the count
    // must equal the list's 12, proving each listed window was checked at least once.
    checked.removeDuplicates();
    EXPECT_EQ(checked.size(), borderless.size()) << checked.join(u' ').toStdString();
}

TEST_F(WindowsCheck, EveryCaptionFitsAndStandsOutWithGraphicsHidden) {
    // Hides pictures and applies all settings before the cases are built and opened, then restores
    // both at the end, so these pictures carry the "nographics" suffix.
    Preference->CheckBoxHidePictures->setChecked(true);
    Preference->ApplyAll();
    CheckAndDraw(Cases(), QStringLiteral("nographics"));
    Preference->CheckBoxHidePictures->setChecked(false);
    Preference->ApplyAll();
}

}  // namespace
}  // namespace kordalt::test
