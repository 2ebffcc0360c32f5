// The main menu: texts from the settings file, the button column, the buttons'
// paths into a game, help and the background music.
#include "ui/main_menu.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <utility>

#include "controls/classic.h"
#include "controls/speed_button.h"
#include "game/capture.h"
#include "game/fake_game_windows.h"
#include "game/game_state.h"
#include "game/language_file.h"
#include "game/new_game.h"
#include "game/random.h"
#include "game/rules_data.h"
#include "game/saved_game.h"
#include "game/self_test.h"
#include "platform/cp1251.h"
#include "platform/ini_file.h"
#include "platform/program_path.h"
#include "session/lobby_launch.h"
#include "session/peer_loader.h"
#include "session/peer_play.h"
#include "support/gallery.h"
#include "support/game_reset.h"
#include "support/hang_limit.h"
#include "support/test_files.h"
#include "ui/connect.h"
#include "ui/dop_info.h"
#include "ui/fake_music_player.h"
#include "ui/help_window.h"
#include "ui/internet_games.h"
#include "ui/main_screen.h"
#include "ui/multi_player.h"
#include "ui/picture_store.h"
#include "ui/select_gos.h"
#include "ui/select_man.h"
#include "ui/select_player.h"
#include "ui/start.h"
#include "ui/ui_support.h"
#include "ui/windows.h"
#include "windows_check/caption_check.h"

namespace kordalt {
namespace {

// Top to bottom.
const char* const kColumn[] = {"ExSpeedButton2", "ExSpeedButton6", "SpeedButton1",
                               "SpeedButton2",   "SpeedButton6",   "ExSpeedButton1",
                               "SpeedButton4",   "SpeedButton5",   "SpeedButton3"};

// Ends with a slash so that shipped file names can be appended directly.
const std::string kBinDir = std::string(KORDALT_BIN_DIR) + "/";

// The shipped [Icons] section, its bitmap named with its full path.
std::string IconsSection() {
    // Copies the shipped [Icons] section, writing only the key "Icons" with the build folder
    // prefixed. For example, Icons=icons.bmp becomes <bin>/icons.bmp, since the scratch folder has
    // no copy of the bitmap. Other keys are copied unchanged.
    const TIniFile shipped(kBinDir + "kordalt.INI");
    std::string section = "[Icons]\n";
    for (const std::string& key : shipped.ReadSection("Icons")) {
        const std::string value = shipped.ReadString("Icons", key, "");
        section += key + "=" + (key == "Icons" ? kBinDir + value : value) + "\n";
    }
    return section;
}

// The main menu over a scratch program folder whose settings file holds
// `language` in its one language section, the shipped pictures and `more`.
class MainMenuTest : public ::testing::Test {
protected:
    ~MainMenuTest() override {
        SetCaptureUi(nullptr);  // the start-up installs the defeat screen
        if (form) form->close();
        // The help window is found through HelpBrowser() and deleted here, so each help test
        // starts without one.
        if (QWidget* help = HelpBrowser() ? HelpBrowser()->window() : nullptr) delete help;
    }

    // The settings file and the rules data of the program folder.
    void WriteSettings(const std::string& language, const std::string& more = "") {
        // The rules data is copied from the build folder, because the language section points to
        // dim.dat in the scratch folder.
        test::WriteFile(dir.Path("dim.dat"), test::ReadFile(kBinDir + "dim.dat"));
        // `language` follows the "[Test]" header and its dim.dat line, so text ids such as
        // 1010=... fall in the one language section. `more` comes last and can add whole sections
        // such as [Music] or [Preferences].
        test::WriteFile(dir.Path("kordalt.INI"),
                        "[Languages]\nCount=1\nDefault=0\n0=Test\n[Test]\ndim.dat=dim.dat\n" + language +
                            "\n" + IconsSection() + more + "\n");
    }

    void Open(const std::string& language, const std::string& more = "") {
        // The settings are written before the form is built, because the tests check captions
        // right after construction.
        WriteSettings(language, more);
        form = std::make_unique<TMainForm>();
    }

    // Returns null for an unknown name, which ButtonsStandInOneColumn asserts against.
    TExSpeedButton* Button(const char* name) const { return form->findChild<TExSpeedButton*>(name); }

    // Presses `name` while the boxes it shows are recorded.
    std::vector<QString> Press(const char* name) {
        // Records the text of each box shown during the click and answers Ok. An empty result
        // means no box appeared.
        std::vector<QString> boxes;
        ScopedMessageBoxHook hook([&](TMsgType, const QString& text) {
            boxes.push_back(text);
            return TMsgButton::Ok;
        });
        Button(name)->Click();
        return boxes;
    }

    test::ScratchDir dir;
    // Points the program file name into the scratch folder, which is where the settings, pictures,
    // help and music files are read from.
    ScopedProgramFileName program{dir.Path("kordalt")};
    // Records the files the menu opens and the devices it closes. It can also simulate a track
    // finishing, no audio output, or an unplayable file.
    FakeMusicPlayer music;
    ScopedGameUi gameUi{QtGameUi()};
    // A box that no test expects fails the test instead of waiting for a click.
    ScopedMessageBoxHook unexpectedBoxes{[](TMsgType, const QString& text) {
        ADD_FAILURE() << "message box: " << text.toStdString();
        return TMsgButton::Ok;
    }};
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainMenuTest, TextsComeFromTheSettingsFileAndMissingOnesTakeTheirDefaults) {
    struct Case {
        const char* name;
        int32_t id;
        const char* given;     // in the settings file
        const char* fallback;  // the built-in default
    };
    // Ids 1001 to 1008 and 1010 label the nine buttons. `given` must replace `fallback` when the
    // id is present.
    const Case cases[] = {
        {"ExSpeedButton2", 1010, "Игра в Сети", "Интернет игра"},
        {"ExSpeedButton6", 1001, "По сети", "Сетевая игра"},
        {"SpeedButton1", 1002, "Начать", "Новая игра"},
        {"SpeedButton2", 1003, "Продолжить", "Загрузить игру"},
        {"SpeedButton6", 1004, "Лучшие", "Зал славы"},
        {"ExSpeedButton1", 1005, "Параметры", "Настройки"},
        {"SpeedButton4", 1006, "Справка", "Помощь"},
        {"SpeedButton5", 1007, "Авторы", "Об авторах"},
        {"SpeedButton3", 1008, "Закрыть", "Выход"},
    };
    // 1000 names the application, 1009 titles the window, and 1011 is the version label, whose %s
    // the version fills.
    std::string texts = "1000=Кордальт\n1009=Меню\n1011=Сборка %s!\n";
    for (const Case& c : cases) texts += std::to_string(c.id) + "=" + c.given + "\n";
    // Ids 1100 to 1110 become Game.KordaltBaseNames[1..11], stored in cp1251.
    for (int i = 0; i < 11; ++i) texts += std::to_string(1100 + i) + "=Имя" + std::to_string(i + 1) + "\n";

    Open(texts);
    for (const Case& c : cases) EXPECT_EQ(Button(c.name)->Caption(), QString::fromUtf8(c.given)) << c.name;
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Меню"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QString::fromUtf8("Кордальт"));
    EXPECT_EQ(form->LabelGameVersion->text(), QString::fromUtf8("Сборка 4.5d!"));
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(Cp1251ToUtf8(Game.KordaltBaseNames[i]), "Имя" + std::to_string(i));
    form->close();

    // The second settings file has no texts, so every caption falls back to its built-in default.
    Open("");
    form->show();
    form->Localize();  // as the settings dialog's language switch does
    EXPECT_TRUE(form->isVisible());
    // The message states the condition this expects: the window is frameless only on a 640 x 480
    // screen.
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::FramelessWindowHint)) << "the screen is not 640 x 480";
    for (const Case& c : cases) EXPECT_EQ(Button(c.name)->Caption(), QString::fromUtf8(c.fallback)) << c.name;
    EXPECT_EQ(form->windowTitle(), "Kordalt");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Kordalt");
    EXPECT_EQ(form->LabelGameVersion->text(), QString::fromUtf8("Версия 4.5d"));
    // Without ids 1100 to 1110, each base name is "?".
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(Game.KordaltBaseNames[i], "?");
}

TEST_F(MainMenuTest, ButtonsStandInOneColumnFromInternetGameToExit) {
    Open("");
    // Starting at -1 lets the first button sit at any y.
    int previousBottom = -1;
    for (const char* name : kColumn) {
        TExSpeedButton* b = Button(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->x(), Button(kColumn[0])->x()) << name;
        // Each button's top must not be above the previous button's bottom, so the buttons run
        // down in kColumn order.
        EXPECT_GE(b->y(), previousBottom) << name << " is not below the button before it";
        previousBottom = b->geometry().bottom();
        EXPECT_TRUE(b->Flat() && b->Transparent()) << name;
        EXPECT_EQ(b->Layout(), blGlyphRight) << name;
    }
    EXPECT_EQ(form->size(), QSize(640, 480));
}

// Also drawn into <build>/gallery to be looked at.
TEST_F(MainMenuTest, ShippedSettingsGiveTheVersionLabel) {
    // The full shipped settings are used. Only the bitmap path is rewritten to point into the
    // build folder.
    test::WriteFile(dir.Path("kordalt.INI"), test::ReadFile(kBinDir + "kordalt.INI"));
    TIniFile(dir.Path("kordalt.INI")).WriteString("Icons", "Icons", kBinDir + "icons.bmp");
    form = std::make_unique<TMainForm>();
    EXPECT_EQ(form->LabelGameVersion->text(), QString::fromUtf8("Версия 4.5d"));
    EXPECT_EQ(Button("SpeedButton1")->Caption(), QString::fromUtf8("Новая игра"));
    const QImage image = form->grab().toImage();
    EXPECT_EQ(image.size(), QSize(640, 480));
    // Saves the rendered menu to the gallery.
    test::SaveToGallery(image, "ui_main_menu");
}

TEST_F(MainMenuTest, ButtonsTakeTheirGlyphFragments) {
    Open("");
    const std::pair<const char*, int> glyphs[] = {
        {"ExSpeedButton2", 5}, {"ExSpeedButton6", 6}, {"SpeedButton1", 7},
        {"SpeedButton2", 8},   {"SpeedButton6", 9},   {"ExSpeedButton1", 10},
        {"SpeedButton4", 11},  {"SpeedButton5", 12},  {"SpeedButton3", 13},
    };
    // Glyph fragments 5 to 13 follow the column order. Each button holds two images of its glyph.
    for (const auto& [name, fragment] : glyphs) {
        QImage expected;
        PictureList->LoadGlyph(expected, fragment);
        ASSERT_FALSE(expected.isNull()) << name;
        // Converted to RGB32 so the comparison is of pixels, not of image formats.
        EXPECT_EQ(Button(name)->Glyph().convertToFormat(QImage::Format_RGB32), expected) << name;
        EXPECT_EQ(Button(name)->NumGlyphs(), 2) << name;
    }
}

TEST_F(MainMenuTest, BackgroundDrawsTheLanguagePicturesOverTheWindowColour) {
    // A blue background the size of the menu.
    QImage base(640, 480, QImage::Format_RGB32);
    base.fill(Qt::blue);
    ASSERT_TRUE(base.save(QString::fromStdString(dir.Path("menu.bmp"))));
    // A red square in a green frame; green is the lower-left colour, left out.
    QImage sign(20, 20, QImage::Format_RGB32);
    sign.fill(Qt::green);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x) sign.setPixel(x, y, qRgb(255, 0, 0));
    ASSERT_TRUE(sign.save(QString::fromStdString(dir.Path("sign.bmp"))));

    // Image3 names a file that does not exist. The unexpected-box hook fails the test if that
    // produces a box.
    Open("Image=menu.bmp\nImage2=sign.bmp\nImage3=missing.bmp\n");
    QImage canvas = form->BackgroundImage->pixmap().toImage();
    EXPECT_EQ(canvas.pixelColor(10, 10), QColor(Qt::blue));
    // This point falls on the sign's green frame, which is left out, so the blue beneath shows.
    EXPECT_EQ(canvas.pixelColor(401, 11), QColor(Qt::blue)) << "the frame colour is left out";
    // This point falls on the sign's red centre.
    EXPECT_EQ(canvas.pixelColor(410, 20), QColor(Qt::red));
    form->close();

    // Without pictures the window colour lies beneath the white captions.
    Open("");
    canvas = form->BackgroundImage->pixmap().toImage();
    EXPECT_EQ(canvas.size(), QSize(640, 480));
    // Opposite corners match, meaning the ground is a single colour.
    EXPECT_EQ(canvas.pixelColor(10, 10), canvas.pixelColor(630, 470));
    form->show();
    // Each caption fault CheckCaptions finds becomes a separate failure.
    for (const std::string& fault : test::CheckCaptions(*form)) ADD_FAILURE() << fault;
}

TEST_F(MainMenuTest, NetworkAndInternetGamesWithoutASessionServiceStayInTheMenu) {
    // Frees a session library loaded by an earlier test, so the check below finds none in this
    // folder.
    FreeDllFunctions();  // a session library an earlier test loaded from another folder
    Open("3139=Нет TCP/IP\n");
    form->show();
    // No session library in this folder: the Internet game finds no TCP/IP provider.
    EXPECT_EQ(Press("ExSpeedButton2"), std::vector<QString>{QString::fromUtf8("Нет TCP/IP")});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(PlayMode.IsInternetGame);
    // Without a connection wizard the network game is cancelled: no box, no lobby.
    EXPECT_TRUE(Press("ExSpeedButton6").empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(Connect->isVisible());
    // The network button sets the difficulty to 1 before the cancelled launch.
    EXPECT_EQ(Game.DifficultyLevel, 1);
    // The presses created these global windows. Deleting them and nulling the pointers keeps them
    // out of later tests.
    delete std::exchange(Connect, nullptr);
    delete std::exchange(MultiPlayer, nullptr);
    delete std::exchange(DopInfo, nullptr);
}

// A loopback address of this process, and a port of it that a listener holds.
// What "Сетевая игра" shows when a launch fails: its boxes, then "wizard" as it
// offers the connection wizard.
struct ShownOnLaunch {
    // The wizard callback records "wizard" and returns false to decline. Together with the box
    // hook, `shown` keeps boxes and the wizard offer in the order they happened.
    ShownOnLaunch() {
        SetPeerPlayWizard([this](TCustomPeerPlay&, TPeerPlayWizardResult&) {
            shown.push_back("wizard");
            return false;
        });
    }
    std::vector<QString> shown;
    ScopedMessageBoxHook boxes{[this](TMsgType, const QString& text) {
        shown.push_back(text);
        return TMsgButton::Ok;
    }};
};

struct HeldPort {
    HeldPort() {
        const pid_t pid = ::getpid();
        // Each middle byte lies in 1..250, so the address stays inside 127/8.
        address = "127." + std::to_string(1 + pid % 250) + "." + std::to_string(1 + pid / 250 % 250) + ".9";
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        socklen_t size = sizeof a;
        // Port 0 in the zeroed address lets bind pick a free port. getsockname then reads which
        // port it chose. listen keeps the port held for the object's lifetime.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0 || ::listen(fd, 1) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            ADD_FAILURE() << "no listener on " << address;
        // The port is stored in decimal text for the command-line options and the expected box
        // texts.
        port = std::to_string(ntohs(a.sin_port));
    }
    // Closing the socket releases the port.
    ~HeldPort() { ::close(fd); }
    // Member initialisers run before the constructor body, so the socket already exists when bind
    // is called.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    std::string address, port;
};

// The session options' failures say so with text 3138 and why, then offer the wizard.
TEST_F(MainMenuTest, SessionOptionsThatFailSayWhyThenOfferTheWizard) {
    Open("3138=Нет связи\n");
    form->show();
    ScopedProgramFileName library{kBinDir + "kordalt"};  // the session library beside the program
    HeldPort held;
    // The expected texts name the held address, so this variable is set to it for the test and
    // unset at the end.
    setenv("KORDALT_DPLAY_BIND", held.address.c_str(), 1);
    // Installs ShowLaunchFailure as the launch failure notice, which produces the box texts
    // checked below.
    SetLaunchFailureNotice(ShowLaunchFailure);
    ShownOnLaunch launch;
    std::vector<QString>& shown = launch.shown;
    // The box says why: the port is another program's, or the host named does not answer.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--session-create", "Первая", "--session-port", held.port},
         "Нет связи\n--session-create Первая\nПорт " + held.port +
             " занят другой программой или игрой.\nДругой порт задаёт --session-port."},
        {{"--session-join", "Нигде", "--session-host", held.address, "--session-port", held.port},
         "Нет связи\n--session-join Нигде\nСервер " + held.address + ", порт " + held.port +
             ", не отвечает."},
    };
    for (const auto& [options, box] : cases) {
        std::vector<std::string> args = options;
        // Every case adds a player name, because a launch without one is refused as malformed.
        args.insert(args.end(), {"--session-player", "anna"});
        SetLobbyLaunch(ParseLobbyLaunch(args));
        shown.clear();
        Button("ExSpeedButton6")->Click();
        // One box with text 3138 and the reason, then the wizard offer. The menu stays up and no
        // session opens.
        EXPECT_EQ(shown, (std::vector<QString>{QString::fromStdString(box), "wizard"}));
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(Connect->Session->Opened());
    }
    // The launch options, hooks and environment variable are cleared, and the globals freed, so
    // later tests start without them.
    SetLobbyLaunch({});
    SetPeerPlayWizard(nullptr);
    SetLaunchFailureNotice(nullptr);
    unsetenv("KORDALT_DPLAY_BIND");
    delete std::exchange(Connect, nullptr);
    delete std::exchange(MultiPlayer, nullptr);
    delete std::exchange(DopInfo, nullptr);
    FreeDllFunctions();
}

// Joining an Internet game whose host is gone says that its server does not
// answer, as a join on the local network does, not only that the link failed.
TEST_F(MainMenuTest, JoiningAnInternetGameWhoseHostIsGoneSaysItsServerDoesNotAnswer) {
    Open("3138=Нет связи\n");
    form->show();
    // MainForm is set so that the failure path can show the menu again. It is cleared before the
    // test ends.
    MainForm = form.get();                               // shown again after the failure
    ScopedProgramFileName library{kBinDir + "kordalt"};  // the session library beside the program
    HeldPort held;  // this process's address, where no session host answers
    setenv("KORDALT_DPLAY_BIND", held.address.c_str(), 1);
    InternetChoice.NetGameName = Cp("Ушедшая");
    InternetChoice.NetPlayerName = "anna";
    InternetChoice.HostAddress = held.address;
    // Answers the Internet games dialog with the join choice. Any other dialog gets -1.
    ScopedModalHook join([](QDialog& dialog) { return &dialog == InternetGames ? kInternetJoin : -1; });
    EXPECT_EQ(Press("ExSpeedButton2"),
              std::vector<QString>{QString::fromUtf8("Нет связи\nСервер игры \"Ушедшая\" не отвечает.")});
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(Connect->Session->Opened());
    unsetenv("KORDALT_DPLAY_BIND");
    // Empties the Internet choice so later tests start with none.
    InternetChoice = {};
    MainForm = nullptr;
    delete std::exchange(Connect, nullptr);
    delete std::exchange(MultiPlayer, nullptr);
    delete std::exchange(DopInfo, nullptr);
    FreeInternetWindows();
    FreeDllFunctions();
}

// Malformed session options are not dropped silently: "Сетевая игра" says
// which option is wrong and why, in a box and on stderr, then offers the wizard.
TEST_F(MainMenuTest, MalformedSessionOptionsSayWhichAndWhyThenOfferTheWizard) {
    Open("");
    form->show();
    ShownOnLaunch launch;
    std::vector<QString>& shown = launch.shown;
    // Every malformed launch box begins with this line, followed by the reason.
    const std::string refused = "Параметры сетевой игры в командной строке не приняты.\n";
    // Covered cases: a port outside 1..65535, a port that is not a number, an option with no value
    // at the end, an option whose value is another option, both create and join, and neither.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--session-create", "g", "--session-player", "a", "--session-port", "99999"},
         "--session-port 99999: порт должен быть целым числом от 1 до 65535."},
        {{"--session-create", "g", "--session-player", "a", "--session-port", "abc"},
         "--session-port abc: порт должен быть целым числом от 1 до 65535."},
        {{"--session-create", "g", "--session-player"}, "У параметра --session-player нет значения."},
        {{"--session-create", "g", "--session-player", "--session-port", "23611"},
         "У параметра --session-player нет значения."},
        {{"--session-create", "g", "--session-join", "g", "--session-player", "a"},
         "Заданы и --session-create, и --session-join: нужен один."},
        {{"--session-player", "a"}, "Не задан ни --session-create, ни --session-join."},
    };
    for (const auto& [args, why] : cases) {
        SCOPED_TRACE(why);
        SetLobbyLaunch(ParseLobbyLaunch(args));
        shown.clear();
        ::testing::internal::CaptureStderr();
        Button("ExSpeedButton6")->Click();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown, (std::vector<QString>{QString::fromStdString(refused + why), "wizard"}));
        EXPECT_NE(log.find(why), std::string::npos) << log;
        EXPECT_TRUE(form->isVisible());
    }
    SetLobbyLaunch({});
    SetPeerPlayWizard(nullptr);
    delete std::exchange(Connect, nullptr);
    delete std::exchange(MultiPlayer, nullptr);
    delete std::exchange(DopInfo, nullptr);
}

TEST_F(MainMenuTest, ExitClosesTheMenuAndStopsTheMusic) {
    // The file only needs to exist for the playlist; the fake player opens it.
    test::WriteFile(dir.Path("a.mid"), "MThd");
    Open("", "[Music]\nCount=1\n0=a.mid\n");
    form->show();
    form->PlayNextMusic();
    // A nonzero device means music is playing.
    ASSERT_NE(form->MusicDevice, 0);
    const uint16_t device = form->MusicDevice;
    Press("SpeedButton3");
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->MusicOn);
    EXPECT_EQ(form->MusicDevice, 0);
    // Exiting closes exactly the device that was playing.
    EXPECT_EQ(music.closed, std::vector<uint16_t>{device});
    // Exiting also frees the language file.
    EXPECT_EQ(LanguageFile, nullptr);
}

TEST_F(MainMenuTest, NewGameShowsTheSetUpWindowModallyInTheMenusPlace) {
    Open("");
    // The test creates the set-up window itself and deletes it at the end.
    Start = new TStart();
    form->show();
    // AutoPass, the Internet flag and game mode 0 are set so that New game can be seen resetting
    // them.
    MainState.AutoPass.set();
    PlayMode.IsInternetGame = true;
    PlayMode.GameMode = 0;
    bool modal = false, menuHidden = false;
    // The zero-delay timer fires once the button's click has shown Start and processes events. The
    // test records whether Start is the active modal widget and the menu is hidden, then closes
    // Start so the click returns.
    QTimer::singleShot(0, Start, [&] {
        modal = QApplication::activeModalWidget() == Start;
        menuHidden = !form->isVisible();
        Start->close();
    });
    EXPECT_TRUE(Press("SpeedButton1").empty());
    EXPECT_TRUE(modal);
    EXPECT_TRUE(menuHidden);
    EXPECT_TRUE(MainState.AutoPass.none());
    EXPECT_FALSE(PlayMode.IsInternetGame);
    EXPECT_EQ(PlayMode.GameMode, kLocalGame);
    // The menu reappears after Start closes.
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(Start->isVisible());
    delete std::exchange(Start, nullptr);
}

TEST_F(MainMenuTest, StartUpMakesTheWindowsAndHandsThemToTheGame) {
    WriteSettings("");
    // Builds the global windows from the scratch settings.
    CreateWindows();
    const std::pair<QWidget*, const char*> windows[] = {
        {MainForm, "MainForm"},   {Start, "Start"}, {SelectPlayer, "SelectPlayer"},
        {SelectGos, "SelectGos"}, {Main, "Main"},   {SelectMan, "SelectMan"},
        {DopInfo, "DopInfo"},
    };
    for (const auto& [window, name] : windows) {
        ASSERT_NE(window, nullptr) << name;
        EXPECT_EQ(window->objectName(), name);
    }
    // The fake game's slider value matching Start's count shows the game was handed the set-up
    // window.
    EXPECT_EQ(GameWindows().StatesSliderValue(), Start->StatesCount())
        << "the game reaches the set-up window";
    MainForm->close();
    FreeWindows();
    // FreeWindows nulls each global window pointer.
    for (QWidget* window : {static_cast<QWidget*>(MainForm), static_cast<QWidget*>(Start),
                            static_cast<QWidget*>(Main), static_cast<QWidget*>(DopInfo)})
        EXPECT_EQ(window, nullptr);
    EXPECT_EQ(LanguageFile, nullptr) << "the menu frees the language file";
}

// A picture bitmap that is missing stops the start-up with a box naming it, in Russian.
TEST_F(MainMenuTest, StartUpWithoutThePictureBitmapSaysSoInABox) {
    // The settings name icons.bmp, which the scratch folder lacks.
    test::WriteFile(dir.Path("kordalt.INI"),
                    "[Languages]\nCount=1\nDefault=0\n0=Test\n[Test]\n"
                    "[Icons]\nIcons=icons.bmp\nCount=0\n");
    std::vector<std::pair<TMsgType, QString>> boxes;
    ScopedMessageBoxHook hook([&](TMsgType type, const QString& text) {
        boxes.emplace_back(type, text);
        return TMsgButton::Ok;
    });
    // Start-up reports failure instead of building windows, and shows one error box.
    EXPECT_FALSE(CreateWindowsReporting());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, TMsgType::Error);
    EXPECT_EQ(boxes[0].second, QString::fromUtf8("Игра не может запуститься.\n"
                                                 "Не удаётся открыть файл \"icons.bmp\"."));
    // FreeWindows runs even after the failed start-up, and MainForm stays null.
    FreeWindows();
    EXPECT_EQ(MainForm, nullptr);
}

// ---- Help ----

TEST_F(MainMenuTest, HelpOpensTheHtmlFileAtTheContentsTheAboutTopicOrTheMenusTopic) {
    // The help page is copied from the build folder into the scratch folder.
    test::WriteFile(dir.Path("kordalt.html"), test::ReadFile(kBinDir + "kordalt.html"));
    Open("help=kordalt.hlp\n");
    // HelpFile keeps the .hlp name from the settings, while the browser opens the .html file
    // beside it.
    EXPECT_EQ(HelpFile(), dir.Path("kordalt.hlp"));

    // The about button opens the page at anchor 26.
    EXPECT_TRUE(Press("SpeedButton5").empty());
    ASSERT_NE(HelpBrowser(), nullptr);
    EXPECT_EQ(HelpBrowser()->source().toLocalFile(), QString::fromStdString(dir.Path("kordalt.html")));
    EXPECT_EQ(HelpBrowser()->source().fragment(), "26");
    EXPECT_TRUE(HelpBrowser()->window()->isVisible());

    // The help button opens the page at its contents, with no anchor.
    EXPECT_TRUE(Press("SpeedButton4").empty());
    EXPECT_EQ(HelpBrowser()->source().fragment(), "");
    EXPECT_TRUE(HelpBrowser()->toPlainText().contains(QString::fromUtf8("Главное меню")));
    test::SaveToGallery(HelpBrowser()->window()->grab().toImage(), "ui_help");

    form->show();
    QApplication::setActiveWindow(form.get());
    // The menu must be the active window so the F1 key reaches it and opens anchor 7.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), test::kHangLimitMs));
    QTest::keyClick(form.get(), Qt::Key_F1);
    EXPECT_EQ(HelpBrowser()->source().fragment(), "7");
}

// Escape or the window's own button closes the help.
TEST_F(MainMenuTest, HelpClosesWithEscapeOrItsButton) {
    test::WriteFile(dir.Path("kordalt.html"), test::ReadFile(kBinDir + "kordalt.html"));
    Open("help=kordalt.hlp\n");
    for (const bool escape : {true, false}) {
        EXPECT_TRUE(Press("SpeedButton4").empty());
        ASSERT_NE(HelpBrowser(), nullptr);
        // QPointer turns null if closing deletes the window, so the check below works whether it
        // is hidden or deleted.
        QPointer<QWidget> help = HelpBrowser()->window();
        QApplication::setActiveWindow(help);
        ASSERT_TRUE(QTest::qWaitForWindowActive(help, test::kHangLimitMs));
        if (escape) {
            QTest::keyClick(HelpBrowser(), Qt::Key_Escape);
        } else {
            auto* close = help->findChild<QPushButton*>("HelpClose");
            ASSERT_NE(close, nullptr);
            // The close button must lie fully inside the help window.
            EXPECT_TRUE(help->rect().contains(QRect(close->mapTo(help, QPoint()), close->size())));
            close->click();
        }
        // Lets the close take effect before the check.
        QCoreApplication::processEvents();
        EXPECT_TRUE(!help || !help->isVisible()) << (escape ? "Escape" : "the button");
    }
}

// The help window opens over the program's window, its title naming the
// program only once (the window system adds the program's name).
TEST_F(MainMenuTest, HelpOpensOverTheMenuTitledOnce) {
    test::WriteFile(dir.Path("kordalt.html"), test::ReadFile(kBinDir + "kordalt.html"));
    Open("help=kordalt.hlp\n");
    // The menu is moved off the origin, so centring on the screen would not pass.
    form->move(40, 20);
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), test::kHangLimitMs));
    EXPECT_TRUE(Press("SpeedButton4").empty());
    ASSERT_NE(HelpBrowser(), nullptr);
    QWidget* help = HelpBrowser()->window();
    EXPECT_FALSE(help->windowTitle().contains(QStringLiteral("Kordalt")))
        << help->windowTitle().toStdString();
    EXPECT_FALSE(help->windowTitle().isEmpty());
    const QPoint offset = help->geometry().center() - form->geometry().center();
    // The help window's centre must be within 4 pixels of the menu's centre.
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
}

TEST_F(MainMenuTest, MissingHelpFileGivesAnErrorBox) {
    Open("help=none.hlp\n");
    const std::vector<QString> boxes = Press("SpeedButton4");
    ASSERT_EQ(boxes.size(), 1u);
    // The box names none.html, the .html file derived from the .hlp name.
    EXPECT_TRUE(boxes[0].contains("none.html")) << boxes[0].toStdString();
}

TEST(HelpFile, ShippedFileHasEveryTopicTheWindowsOpen) {
    const std::string html = test::ReadFile(kBinDir + "kordalt.html");
    ASSERT_FALSE(html.empty());
    // These anchors are the topics the windows open. Each must appear in the shipped page as <a
    // name="N">.
    for (int topic : {7, 8, 10, 11, 12, 13, 14, 15, 16, 18, 20, 26})
        EXPECT_NE(html.find("<a name=\"" + std::to_string(topic) + "\">"), std::string::npos) << topic;
}

// ---- Loading a game ----

// A local game on a fresh map, saved to `file` with human 1 to move.
void SaveLocalGame(const std::string& file) {
    FakeGameWindows windows;
    // Sets the fake windows to 3 states and a map size of 50 before GenerateNewGame.
    windows.states = 3;
    windows.mapSize = 50;
    ResetGame();
    Rules.TroopTypeCount = 3;
    GenerateNewGame();
    for (int i = 1; i <= 3; ++i) {
        // State 1 is the human "P1". States 2 and 3 have player 0 and no name.
        Game.mGos[i].Player = i == 1 ? 1 : 0;
        Game.mGos[i].PlayerName.Assign(i == 1 ? "P1" : "");
        Game.mGos[i].Alive = 1;
    }
    Game.HumanCount = 1;
    Game.CurrentHuman = 1;
    // Year 3 shows the loaded game really came from the file.
    Game.Year = 3;
    SaveGame(file);
    // The map and game state are cleared after saving, so only loading can restore them.
    ReplaceMap(nullptr);
    Game = GameState{};
}

// The menu over a saved local game that the open dialog picks.
class LoadGameTest : public MainMenuTest {
protected:
    LoadGameTest() {
        Open("");
        SaveLocalGame(dir.Path("game.sav"));
        // The open dialog of the fake windows returns the saved file.
        windows.openFileName = dir.Path("game.sav");
        form->show();
    }
    ~LoadGameTest() override { ReplaceMap(nullptr); }

    // A fixed seed.
    ScopedSeed seed{5};
    FakeGameWindows windows;
};

TEST_F(LoadGameTest, LoadedGameRunsTheYearLoopWithTheMenuHidden) {
    bool menuHidden = false;
    windows.onMainScreen = [&] {
        menuHidden = !form->isVisible();
        // The first turn quits, ending the year loop.
        return TTurnResult::Quit;
    };
    EXPECT_TRUE(Press("SpeedButton2").empty());
    EXPECT_EQ(PlayMode.GameMode, kLocalGame);
    EXPECT_FALSE(PlayMode.IsInternetGame);
    EXPECT_EQ(Game.Year, 3);
    EXPECT_NE(std::find(windows.log.begin(), windows.log.end(), "BeginYearLoop"), windows.log.end());
    // A single turn was played, and its entry begins with the saved year 3.
    EXPECT_EQ(windows.turns, std::vector<std::string>{"3:1:1"});
    EXPECT_TRUE(menuHidden);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(LoadGameTest, GameThatFailsReportsTheErrorAndShowsTheMenuAgain) {
    // The failure is thrown from inside the game, and the installed handler catches it as an
    // exception.
    windows.onMainScreen = []() -> TTurnResult { throw std::runtime_error("broken"); };
    std::vector<std::string> errors;
    SetApplicationExceptionHandler([&](QObject*, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    });
    Press("SpeedButton2");
    // The handler is removed at once, so later tests do not record into `errors`.
    SetApplicationExceptionHandler(nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{"broken"});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainMenuTest, FailedLoadRunsNoYearLoopAndKeepsTheMenu) {
    // 300 bytes of 'x' make a save file that does not load.
    test::WriteFile(dir.Path("bad.sav"), std::string(300, 'x'));
    struct Case {
        const char* what;
        std::string file;  // empty: the dialog is cancelled
        size_t boxes;
    };
    const Case cases[] = {{"cancelled", "", 0}, {"damaged file", dir.Path("bad.sav"), 1}};
    Open("");
    form->show();
    for (const Case& c : cases) {
        // New fake windows each round, so each log and turn list starts empty.
        FakeGameWindows windows;
        windows.openFileName = c.file;
        EXPECT_EQ(Press("SpeedButton2").size(), c.boxes) << c.what;
        EXPECT_TRUE(windows.log.empty()) << c.what;
        EXPECT_TRUE(windows.turns.empty()) << c.what;
        EXPECT_TRUE(form->isVisible()) << c.what;
    }
}

// ---- Music ----

class MusicTest : public MainMenuTest {
protected:
    // A playlist of `files` (created when listed in `existing`).
    void OpenPlaylist(const std::vector<std::string>& files, const std::vector<std::string>& existing,
                      const std::string& preferences = "") {
        // Count is set to the number of listed files. Only the names in `existing` are created, so
        // a listed file can be missing.
        std::string section = "[Music]\nCount=" + std::to_string(files.size()) + "\n";
        for (size_t i = 0; i < files.size(); ++i) section += std::to_string(i) + "=" + files[i] + "\n";
        for (const std::string& name : existing) test::WriteFile(dir.Path(name), "MThd");
        // [Preferences] comes first, so a case can switch music off.
        Open("", "[Preferences]\n" + preferences + "\n" + section);
    }
};

TEST_F(MusicTest, PlaylistRepeatsInItsOrder) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> existing;
        int plays;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"a.mid", "b.mid", "c.mid"},
         {"a.mid", "b.mid", "c.mid"},
         5,
         {"a.mid", "b.mid", "c.mid", "a.mid", "b.mid"}},
        {{"a.mid"}, {"a.mid"}, 3, {"a.mid", "a.mid", "a.mid"}},
        {{"a.mid", "gone.mid", "c.mid"}, {"a.mid", "c.mid"}, 3, {"a.mid", "c.mid", "a.mid"}},
    };
    for (const Case& c : cases) {
        music.opened.clear();
        OpenPlaylist(c.files, c.existing);
        EXPECT_TRUE(form->MusicOn);
        form->PlayNextMusic();
        // Each FinishPlaying ends the current track, and the menu opens the next one.
        for (int i = 1; i < c.plays; ++i) ASSERT_TRUE(music.FinishPlaying());
        EXPECT_EQ(music.opened, c.expected);
        EXPECT_EQ(music.playing.size(), 1u) << "each notice closes the device that finished";
        form->close();
    }
}

TEST_F(MusicTest, NoMusicWithoutFilesSwitchOrOutput) {
    struct Case {
        const char* what;
        std::string count;  // [Music] Count line
        std::string preferences;
        int waveDevices;
    };
    // Each case removes one thing music needs: the count, the Count line, the music switch, or an
    // audio output.
    const Case cases[] = {
        {"Count 0", "Count=0", "", 1},
        {"no Count", "", "", 1},
        {"music off", "Count=1", "Music=0", 1},
        {"no audio output", "Count=1", "", 0},
    };
    test::WriteFile(dir.Path("a.mid"), "MThd");
    for (const Case& c : cases) {
        music.waveDevices = c.waveDevices;
        Open("", "[Preferences]\n" + c.preferences + "\n[Music]\n" + c.count + "\n0=a.mid\n");
        form->PlayNextMusic();
        EXPECT_TRUE(music.opened.empty()) << c.what;
        EXPECT_EQ(form->MusicDevice, 0) << c.what;
        form->close();
    }
}

TEST_F(MusicTest, SwitchingOffAndOnResumesWithTheNextFile) {
    OpenPlaylist({"a.mid", "b.mid", "c.mid"}, {"a.mid", "b.mid", "c.mid"});
    form->PlayNextMusic();
    // a has finished and b is playing.
    ASSERT_TRUE(music.FinishPlaying());  // b plays
    // The settings dialog's apply step, off and on.
    form->MusicOn = false;
    form->StopMusic();
    form->PlayNextMusic();
    // With music off, PlayNextMusic starts nothing.
    EXPECT_TRUE(music.playing.empty());
    form->MusicOn = true;
    form->StopMusic();
    form->PlayNextMusic();
    // Switching back on continues with c, not from a.
    EXPECT_EQ(music.opened, (std::vector<std::string>{"a.mid", "b.mid", "c.mid"}));
}

TEST_F(MusicTest, FileThatDoesNotOpenLeavesTheMusicSilentUntilTheNextStart) {
    OpenPlaylist({"a.mid", "b.mid"}, {"a.mid", "b.mid"});
    // a.mid does not open, so the first start leaves no device.
    music.unplayable = {"a.mid"};
    form->PlayNextMusic();
    EXPECT_EQ(form->MusicDevice, 0);
    EXPECT_TRUE(music.playing.empty());
    // With nothing playing, no track can finish, so nothing moves the playlist on.
    EXPECT_FALSE(music.FinishPlaying());
    form->PlayNextMusic();
    // The next start tries b.mid, which plays.
    EXPECT_EQ(music.opened, (std::vector<std::string>{"a.mid", "b.mid"}));
    EXPECT_NE(form->MusicDevice, 0);
}

}  // namespace
}  // namespace kordalt
