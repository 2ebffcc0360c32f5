/*
 * The main menu window shows a column of nine image buttons over a background built from the
 * language's pictures, with a version label below. The kButtons table drives building, captioning,
 * glyph loading and click wiring, so each button's field, name, text, glyph and handler all come
 * from one entry. Clicks start local games, LAN or Internet sessions through RunSession, or open
 * settings, help and the record table. Music plays from a list in the program's ini file, and the
 * end of each piece starts the next. Free functions create and free all the program's windows and
 * report launch failures on stderr and in a message box.
 */
#include "ui/main_menu.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QTextEdit>
#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

#include "controls/classic.h"
#include "controls/scroll_text_panel.h"
#include "controls/speed_button.h"
#include "game/game_loop.h"
#include "game/game_state.h"
#include "game/language_file.h"
#include "game/new_game.h"
#include "game/player_actions.h"
#include "game/random.h"
#include "game/saved_game.h"
#include "game/self_test.h"
#include "game/turn_report.h"
#include "multiplayer/net_roles.h"
#include "platform/cp1251.h"
#include "platform/format.h"
#include "platform/ini_file.h"
#include "platform/program_path.h"
#include "session/lobby_launch.h"
#include "session/peer_consts.h"
#include "session/peer_play.h"
#include "ui/connect.h"
#include "ui/dop_info.h"
#include "ui/game_windows_impl.h"
#include "ui/graph.h"
#include "ui/help_window.h"
#include "ui/internet_games.h"
#include "ui/main_screen.h"
#include "ui/multi_player.h"
#include "ui/music.h"
#include "ui/picture_store.h"
#include "ui/preference.h"
#include "ui/proc.h"
#include "ui/record_table.h"
#include "ui/screens.h"
#include "ui/select_gos.h"
#include "ui/select_man.h"
#include "ui/select_player.h"
#include "ui/start.h"
#include "ui/ui_support.h"
#include "ui/windows.h"

namespace kordalt {

namespace {

constexpr int kFormWidth = 640;
constexpr int kFormHeight = 480;
constexpr int kMenuHelpTopic = 7;
constexpr int kAboutHelpTopic = 26;

constexpr int kColumnLeft = 24;
constexpr int kColumnTop = 64;
constexpr int kButtonWidth = 240;
constexpr int kButtonHeight = 38;
constexpr int kButtonStep = 42;
// Beneath the pictures, and in their place when there are none: dark, so the
// white captions stand out.
constexpr TColor kMenuColour = 0x302810;

// One button of the column: its text and glyph fragment.
struct MenuButton {
    // Member pointer to the form field that receives the created button, so loops over kButtons
    // reach each button through this->*button.
    TExSpeedButton* TMainForm::*button;
    const char* name;
    TText text;
    // Fragment index passed to PictureList->LoadGlyph.
    int glyph;
    // Member function run when the button's OnClick fires.
    void (TMainForm::*click)();
};

// Top to bottom.
const std::array<MenuButton, 9> kButtons = {{
    {&TMainForm::InternetGameButton, "ExSpeedButton2", kMenuInternetGame, 5, &TMainForm::InternetGameClick},
    {&TMainForm::NetworkGameButton, "ExSpeedButton6", kMenuNetworkGame, 6, &TMainForm::NetworkGameClick},
    {&TMainForm::NewGameButton, "SpeedButton1", kMenuNewGame, 7, &TMainForm::NewGameClick},
    {&TMainForm::LoadGameButton, "SpeedButton2", kMenuLoadGame, 8, &TMainForm::LoadGameClick},
    {&TMainForm::HallOfFameButton, "SpeedButton6", kMenuHallOfFame, 9, &TMainForm::HallOfFameClick},
    {&TMainForm::SettingsButton, "ExSpeedButton1", kMenuSettings, 10, &TMainForm::SettingsClick},
    {&TMainForm::HelpButton, "SpeedButton4", kMenuHelp, 11, &TMainForm::HelpClick},
    {&TMainForm::AboutButton, "SpeedButton5", kMenuAbout, 12, &TMainForm::AboutClick},
    {&TMainForm::ExitButton, "SpeedButton3", kMenuExit, 13, &TMainForm::ExitClick},
}};

// The background pictures of the language: number, position, transparent.
struct Background {
    // Number passed to LanguageFile->GetImageFileName.
    int32_t picture;
    int x, y;
    bool transparent;
};
// Drawn in this order, so the opaque picture at 0,0 lies under the two transparent ones.
constexpr std::array<Background, 3> kBackgrounds = {
    {{0, 0, 0, false}, {2, 400, 10, true}, {3, 520, 90, true}}};

// The chat panes of the lobby, the main game screen and the waiting window.
void ClearChatPanes() {
    // Any of these windows may not exist yet, so each one is checked for null.
    if (Connect) Connect->ChatPane->clear();
    if (Main) Main->Info.ChatRichEdit->clear();
    if (MultiPlayer) MultiPlayer->RichEditInWaitEOT->clear();
}

// Opens a session with `open` and, when one is open, shows the lobby in the
// menu's place. A cancel ends silently; other failures show text 3138, and
// why when the server of the session to join did not answer.
template <class Open>
void RunSession(Open open, const std::string& sessionName = {}) {
    try {
        ClearChatPanes();
        // A throw from open lands in the handlers below, and EAbort is dropped silently.
        open(*Connect->Session);
        // Returning without an open session and without a throw leaves the menu as it was.
        if (!Connect->Session->Opened()) return;
        MainForm->hide();
        AlignScreensKeep(MainForm);
        ShowLobby();
        AlignScreensKeep(Connect);
        MainForm->show();
    } catch (const EAbort&) {
    } catch (const EPeerPlayNoAnswer&) {
        // The throw may come after the menu was hidden, so it is shown again before the message.
        MainForm->show();
        ShowMessageBox(TMsgType::Error, Qs(LangText(kConnectionLost)) + QLatin1Char('\n') +
                                            QString::fromUtf8(kLaunchNoAnswer).arg(Qs(sessionName)));
    } catch (const std::exception&) {
        MainForm->show();
        ShowMessageBox(TMsgType::Error, Qs(LangText(kConnectionLost)));
    }
}

// The first provider whose name contains "tcp/ip" (any case); "" when there is
// none or the session service cannot be loaded.
std::string TcpIpProvider(TCustomPeerPlay& peer) {
    try {
        // Providers() may throw when the session service cannot load, and that ends in the empty
        // result.
        const TNamedGuids& providers = peer.Providers();
        // Only the comparison is lowercased; the provider's own name is returned unchanged.
        for (int i = 0; i < providers.Count(); ++i)
            if (Qs(providers.Name(i)).toLower().contains(QStringLiteral("tcp/ip"))) return providers.Name(i);
    } catch (const std::exception&) {
    }
    return {};
}

// `picture` with the pixels of its lower-left colour left out.
QImage WithoutAutoTransparentColour(const QImage& picture) {
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // The key is the bottom-left pixel: if it is magenta, every magenta pixel anywhere becomes
    // fully transparent. The picture must not be null, which DrawBackground checks.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        // After the ARGB32 conversion every pixel is one QRgb, so a scan line can be walked as an
        // array of them.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == key) line[x] = qRgba(0, 0, 0, 0);
    }
    return image;
}

// A local game begins: no auto-pass, not on the Internet.
void BeginLocalGame() {
    // Shared with LoadGameClick; NetworkGameClick and InternetGameClick set the same fields
    // themselves.
    MainState.AutoPass.reset();
    PlayMode.IsInternetGame = false;
    TNetRoles::PlayLocally();
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
    setObjectName("MainForm");
    setWindowFlags(Qt::Window | kFixedSizeFrame);
    setFixedSize(kFormWidth, kFormHeight);
    BuildControls();
    InstallHelpKey(this, kMenuHelpTopic);

    // The language file must exist before Localize and the picture list, which both read
    // LanguageFile.
    Randomize();
    CreateLanguageFile();
    Localize();
    PictureList = std::make_unique<TPictureFragmentList>(LanguageFile->FileName(), "Icons");
    // Needs both the buttons from BuildControls and PictureList.
    LoadGlyphs();
    MusicList.clear();
    MusicOn = false;
    // LoadMusicList clears the list again and sets MusicOn from the ini file.
    LoadMusicList();
    ClearYearReport();
}

// Closes any open music device when the form is destroyed.
TMainForm::~TMainForm() { StopMusic(); }

void TMainForm::BuildControls() {
    BackgroundImage = new QLabel(this);
    BackgroundImage->setObjectName("Image1");
    BackgroundImage->setGeometry(0, 0, kFormWidth, kFormHeight);

    // The buttons go down in steps of 42: the first is at y 64 and the ninth at 64 + 8 × 42 = 400,
    // ending at 438, above the version label at 452.
    int top = kColumnTop;
    for (const MenuButton& b : kButtons) {
        auto* button = new TExSpeedButton(this);
        button->setObjectName(b.name);
        button->setGeometry(kColumnLeft, top, kButtonWidth, kButtonHeight);
        button->SetFlat(true);
        button->SetTransparent(true);
        button->SetLayout(blGlyphRight);
        button->SetNumGlyphs(2);
        button->SetFontColor(clWhite);
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
        // The member function pointer is captured by value, and any exception is caught so it does
        // not leave the click signal.
        connect(button, &TExSpeedButton::OnClick, this, [this, click = b.click] {
            try {
                (this->*click)();
            } catch (...) {
                HandleApplicationException(this, std::current_exception());
            }
        });
        this->*b.button = button;
        top += kButtonStep;
    }

    LabelGameVersion = new QLabel(this);
    LabelGameVersion->setObjectName("LabelGameVersion");
    QFont font(FontFamilyFor("Arial"));
    font.setBold(true);
    font.setItalic(true);
    LabelGameVersion->setFont(font);
    QPalette palette = LabelGameVersion->palette();
    palette.setColor(QPalette::WindowText, ToQColor(clFuchsia));
    LabelGameVersion->setPalette(palette);
    // y = 480 - 28 = 452, near the bottom edge.
    LabelGameVersion->setGeometry(8, kFormHeight - 28, 300, 20);
}

void TMainForm::Localize() {
    DropBorderOnSmallScreen(*this);
    QGuiApplication::setApplicationDisplayName(Qs(LangText(kAppTitle)));
    SetHelpFile(LanguageFile->GetHelpFileName());

    // Captions come from the current language, so Localize must run after BuildControls.
    for (const MenuButton& b : kButtons) (this->*b.button)->SetCaption(Qs(LangText(b.text)));
    setWindowTitle(Qs(LangText(kMenuCaption)));
    LabelGameVersion->setText(Qs(FormatText(LangText(kMenuVersion), {FormatArg(std::string(kGameVersion))})));
    // i runs from 1 to 11 and reads kKordaltBaseNames[0] to [10].
    for (int i = 1; i <= 11; ++i) SetKordaltBaseName(i, LangText(kKordaltBaseNames[i - 1]));

    // The background depends on the language's pictures, so it is redrawn with the texts.
    DrawBackground();
    ApplyLanguageFont(this);
}

void TMainForm::DrawBackground() {
    QImage canvas(kFormWidth, kFormHeight, QImage::Format_RGB32);
    // Pictures that are missing or fail to load leave this colour showing.
    canvas.fill(ToQColor(kMenuColour));
    QPainter painter(&canvas);
    for (const Background& b : kBackgrounds) {
        const QString file = QString::fromUtf8(LanguageFile->GetImageFileName(b.picture));
        if (file.isEmpty() || !QFileInfo::exists(file)) continue;
        const QImage picture(file);
        if (picture.isNull()) continue;
        painter.drawImage(b.x, b.y, b.transparent ? WithoutAutoTransparentColour(picture) : picture);
    }
    // The painter must finish before the canvas is turned into a pixmap.
    painter.end();
    BackgroundImage->setPixmap(QPixmap::fromImage(canvas));
}

void TMainForm::LoadGlyphs() {
    for (const MenuButton& b : kButtons) {
        QImage glyph;
        PictureList->LoadGlyph(glyph, b.glyph);
        (this->*b.button)->SetGlyph(glyph);
    }
}

void TMainForm::LoadMusicList() {
    MusicList.clear();
    MusicIndex = 0;
    MusicDevice = 0;
    const std::string directory = ProgramDirectory();
    const TIniFile ini(directory + DefaultIniFileName());
    // Music is on when the key is absent.
    MusicOn = ini.ReadBool("Preferences", "Music", true);
    // A missing Count gives -1, so nothing is loaded. Entries that are not regular files are
    // skipped, so the list can be shorter than Count.
    const int32_t count = ini.ReadInteger("Music", "Count", -1);
    for (int32_t i = 0; i < count; ++i) {
        // Names are stored in CP1251 and are relative to the program directory.
        const std::string name = directory + Cp1251ToUtf8(ini.ReadString("Music", std::to_string(i), ""));
        std::error_code ec;
        if (std::filesystem::is_regular_file(name, ec)) MusicList.push_back(name);
    }
}

void TMainForm::PlayNextMusic() {
    TMusicPlayer& player = MusicPlayer();
    // Nothing plays when music is off, the list is empty or there is no wave device.
    if (!MusicOn || MusicList.empty() || player.WaveDeviceCount() < 1) return;
    const std::string name = MusicList[static_cast<size_t>(MusicIndex)];
    // The index moves on before Open, so with three pieces the order is 0, 1, 2, 0, and a piece
    // that fails to open is passed over next time.
    if (++MusicIndex >= static_cast<int32_t>(MusicList.size())) MusicIndex = 0;
    const uint16_t device = player.Open(name);
    // A device of 0 means Open failed; MusicDevice keeps its old value, which is 0 after
    // StopMusic.
    if (device == 0) return;
    MusicDevice = device;
    // When the piece ends, MMMciNotify closes it and starts the next.
    player.Play(device, [this] { MMMciNotify(); });
}

void TMainForm::StopMusic() {
    // 0 stands for no open device.
    if (MusicDevice != 0) MusicPlayer().Close(MusicDevice);
    MusicDevice = 0;
}

void TMainForm::MMMciNotify() {
    // The finished device is closed before the next piece opens a new one.
    StopMusic();
    PlayNextMusic();
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    HidePreviousScreen();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Cleared before stopping so no further piece can start.
    MusicOn = false;
    StopMusic();
    ClearYearReport();
    event->accept();
    PictureList.reset();
    MusicList.clear();
    FreeLanguageFile();
    // Resources go before quitting: music, report, pictures, music list and language file.
    QCoreApplication::quit();  // the menu is the main window
}

void TMainForm::NewGameClick() {
    BeginLocalGame();
    AlignScreens(this);
    Start->ApplyDifficulty();
    // The intro scroll is turned on only when the settings window exists and its scroll box is
    // checked.
    if (Preference && Preference->CheckBoxScroll->isChecked()) Start->IntroScroll->SetActive(true);
    ExecModal(*Start);
    AlignScreens(Start);
    show();
}

void TMainForm::LoadGameClick() {
    BeginLocalGame();
    // When LoadGame returns false, the menu is just shown again.
    if (LoadGame()) {
        AlignScreens(this);
        // The menu stays hidden while the loaded game runs.
        hide();
        try {
            GameLoop();
        } catch (...) {
            // A game that failed must not leave the program without a window.
            AlignScreens(Main);
            show();
            // Rethrown so the click handler passes it to HandleApplicationException.
            throw;
        }
        AlignScreens(Main);
    }
    show();
}

void TMainForm::ExitClick() { close(); }

void TMainForm::HelpClick() { ShowHelpContents(); }

void TMainForm::AboutClick() { ShowHelpTopic(kAboutHelpTopic); }

void TMainForm::HallOfFameClick() {
    AlignScreens(this);
    TRecordTable::ShowModalTable();
    AlignScreens(RecordTable);
    show();
}

void TMainForm::NetworkGameClick() {
    AlignScreensKeep(this);
    MainState.AutoPass.reset();
    PlayMode.IsInternetGame = false;
    // LAN games always start at difficulty level 1.
    SetDifficultyLevel(1);
    CreateNetworkWindows();
    // A launch option error is reported, but the session is still opened.
    if (const std::optional<TLaunchOptionError>& error = LobbyLaunchError()) ShowLaunchOptionError(*error);
    RunSession([](TCustomPeerPlay& peer) { peer.Open(); });
}

void TMainForm::InternetGameClick() {
    AlignScreensKeep(this);
    MainState.AutoPass.reset();
    PlayMode.IsInternetGame = true;
    CreateNetworkWindows();
    const std::string provider = TcpIpProvider(*Connect->Session);
    // Without a TCP/IP provider the message is shown and no session is opened.
    if (provider.empty()) {
        ShowMessageBox(TMsgType::Information, Qs(LangText(kNoTcpIp)));
        return;
    }
    // The callback gets the result of the Internet dialog, and kInternetCreate means host a new
    // game.
    RunInternetGame([provider](int result) {
        SetDifficultyLevel(1);
        const bool create = result == kInternetCreate;
        RunSession(
            [&](TCustomPeerPlay& peer) {
                // A host name is set only when joining, taken from the chosen host address.
                peer.TCPIPSetting.HostName = create ? std::string() : InternetChoice.HostAddress;
                peer.TCPIPSetting.Enabled = !create;
                peer.SetProviderName(provider);
                // The busy cursor lasts until OpenSession returns or throws.
                const ScopedBusyCursor busy;
                peer.OpenSession(create, InternetChoice.NetGameName, InternetChoice.NetPlayerName);
            },
            InternetChoice.NetGameName);
    });
}

void TMainForm::SettingsClick() { TPreference::Execute(true); }

// Each window is stored in its global pointer; FreeWindows deletes them and resets the pointers.
void CreateWindows() {
    MainForm = new TMainForm();
    Start = new TStart();
    SelectPlayer = new TSelectPlayer();
    SelectGos = new TSelectGos();
    Main = new TMain();
    SelectMan = new TSelectMan();
    Proc = new TProc();
    Graph = new TGraph();
    CreateNetworkWindows();  // Connect, MultiPlayer, DopInfo
    Preference = new TPreference();
    RecordTable = new TRecordTable();
    CreateInternetWindows();
    InstallGameWindows();
    InstallDefeatScreen();
}

// Returns false after the failure has been written to stderr and shown in a box.
bool CreateWindowsReporting() {
    try {
        CreateWindows();
        return true;
    } catch (const EFOpenError& e) {
        std::fprintf(stderr, "kordalt: %s\n", e.what());
        const QString why = QString::fromUtf8(kCannotOpenFile).arg(QString::fromStdString(e.FileName));
        ShowMessageBox(TMsgType::Error, QString::fromUtf8(kCannotStart).arg(why));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kordalt: %s\n", e.what());
        // No file name is known, so the placeholder is filled with nothing and the spaces left
        // over are trimmed.
        ShowMessageBox(TMsgType::Error, QString::fromUtf8(kCannotStart).arg(QString()).trimmed());
    }
    return false;
}

void ShowLaunchFailure(const std::string& launch, const TLaunchFailure& failure) {
    const QString text = Qs(LangText(kConnectionLost));
    // The session is the text after the first space: "join Alpha" gives "Alpha". With no space,
    // find gives npos, npos + 1 wraps to 0, and the whole string is used.
    const QString session = Qs(launch.substr(launch.find(' ') + 1));
    QString why;
    switch (failure.Reason) {
        case TLaunchFailure::TReason::PortInUse:
            why = QString::fromUtf8(kLaunchPortInUse).arg(failure.Port);
            break;
        case TLaunchFailure::TReason::SessionNotFound:
            why = QString::fromUtf8(kLaunchSessionNotFound).arg(session);
            break;
        case TLaunchFailure::TReason::NoAnswer:
            // When the host is known, the message names the host and port; otherwise it names the
            // session.
            why = failure.Host.empty() ? QString::fromUtf8(kLaunchNoAnswer).arg(session)
                                       : QString::fromUtf8(kLaunchHostNoAnswer)
                                             .arg(QString::fromStdString(failure.Host))
                                             .arg(failure.Port);
            break;
        case TLaunchFailure::TReason::Other:
            why = QString::fromUtf8(kLaunchFailed).arg(session);
            break;
    }
    // One line on stderr.
    const QString line = QString(why).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "kordalt: %s: %s: %s (%s)\n", text.toUtf8().constData(),
                 Cp1251ToUtf8(launch).c_str(), line.toUtf8().constData(),
                 Cp1251ToUtf8(failure.Detail).c_str());
    // The box shows the general text, the launch string and the reason on three lines.
    ShowMessageBox(TMsgType::Error, text + QLatin1Char('\n') + Qs(launch) + QLatin1Char('\n') + why);
}

void ShowLaunchOptionError(const TLaunchOptionError& error) {
    using TReason = TLaunchOptionError::TReason;
    const QString option = QString::fromStdString(error.option);
    QString why;
    switch (error.reason) {
        case TReason::NoValue:
            why = QString::fromUtf8(kLaunchNoValue).arg(option);
            break;
        case TReason::EmptyValue:
            why = QString::fromUtf8(kLaunchEmptyValue).arg(option);
            break;
        case TReason::BadPort:
            // The two-argument arg fills %1 with the option and %2 with its value.
            why = QString::fromUtf8(kLaunchBadPort).arg(option, QString::fromStdString(error.value));
            break;
        case TReason::BothSessions:
            why = QString::fromUtf8(kLaunchBothSessions);
            break;
        case TReason::NoSession:
            why = QString::fromUtf8(kLaunchNoSession);
            break;
        case TReason::NoPlayer:
            why = QString::fromUtf8(kLaunchNoPlayer);
            break;
    }
    const QString text = QString::fromUtf8(kLaunchOptionsRefused);
    std::fprintf(stderr, "kordalt: %s %s\n", text.toUtf8().constData(), why.toUtf8().constData());
    ShowMessageBox(TMsgType::Error, text + QLatin1Char('\n') + why);
}

void FreeWindows() {
    // Game windows are detached first, then each window is deleted and its pointer set to null,
    // with MainForm last.
    SetGameWindows(nullptr);
    FreeInternetWindows();
    delete std::exchange(RecordTable, nullptr);
    delete std::exchange(Preference, nullptr);
    delete std::exchange(MultiPlayer, nullptr);
    delete std::exchange(Connect, nullptr);
    delete std::exchange(Graph, nullptr);
    delete std::exchange(Proc, nullptr);
    delete std::exchange(DopInfo, nullptr);
    delete std::exchange(SelectMan, nullptr);
    delete std::exchange(Main, nullptr);
    delete std::exchange(SelectGos, nullptr);
    delete std::exchange(SelectPlayer, nullptr);
    delete std::exchange(Start, nullptr);
    delete std::exchange(MainForm, nullptr);
}

}  // namespace kordalt
