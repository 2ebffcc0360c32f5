/*
 * Runs the network lobby dialog, which builds its own controls, answers session events, relays
 * chat, the map and the turn length, and starts the game once every listed player is ready.
 * Session events (opened, joined, left, lost) update the player list and the listing server. A
 * TNetWatch timer calls StartWhenAllReady until all ready marks are set. RunGame hides the dialog
 * for the game, which ends ExecModal's loop, and ShowLobby reruns the modal while reshow_ is set.
 * State is shared through globals such as Connect, LobbyHost, PlayMode, Net and Map.
 * RunNetworkGame fixes the order: create the windows, open the session, then show the lobby.
 */
#include "ui/connect.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "controls/classic.h"
#include "controls/list_box.h"
#include "controls/slider.h"
#include "controls/speed_button.h"
#include "controls/spin_edit.h"
#include "controls/switch.h"
#include "game/fronts.h"
#include "game/game_loop.h"
#include "game/game_state.h"
#include "game/language_file.h"
#include "game/player_actions.h"
#include "game/random.h"
#include "game/saved_game.h"
#include "game/seats.h"
#include "game/self_test.h"
#include "game/squares.h"
#include "multiplayer/net_codes.h"
#include "multiplayer/net_game.h"
#include "multiplayer/net_game_loop.h"
#include "multiplayer/net_messages.h"
#include "multiplayer/net_senders.h"
#include "multiplayer/player_addresses.h"
#include "multiplayer/web_protocol.h"
#include "platform/ansi_text.h"
#include "platform/format.h"
#include "platform/guid.h"
#include "session/com_ptr.h"
#include "session/peer_loader.h"
#include "ui/connect_chat.h"
#include "ui/connect_controls.h"
#include "ui/dop_info.h"
#include "ui/help_window.h"
#include "ui/internet_games.h"
#include "ui/internet_support.h"
#include "ui/main_menu.h"
#include "ui/map_drawing.h"
#include "ui/multi_player.h"
#include "ui/picture_store.h"
#include "ui/screens.h"
#include "ui/start.h"
#include "ui/ui_support.h"

namespace kordalt {

// This is 1 while this peer serves the lobby and 0 otherwise. SessionOpened, BecomeServer and
// FormShow set it.
uint8_t LobbyHost = 0;

void InstallCaptureChat(bool on);

// With no lobby window the message is dropped.
void ConnectSendAllMessage(const std::string& text, uint32_t colour) {
    if (Connect) Connect->SendAllMessage(text, colour);
}

// Chat capture is on for exactly the lifetime of the guard.
ScopedCaptureChat::ScopedCaptureChat() { InstallCaptureChat(true); }
ScopedCaptureChat::~ScopedCaptureChat() { InstallCaptureChat(false); }

namespace {

constexpr TColor kReadyColour = 0xFF8080;
constexpr int kLobbyHelpTopic = 20;

// A spin edit or slider of the server's page, with its range and first value.
template <class Control>
Control* MakeRangeControl(QWidget* parent, const char* name, const QRect& r, int min, int max, int value) {
    // The range is set before the value. The states slider, for example, gets 2..20 and then 20.
    auto* control = MakeControl<Control>(parent, name, r);
    control->SetMinValue(min);
    control->SetMaxValue(max);
    control->SetValue(value);
    return control;
}

QString StyleColour(TColor c) { return ToQColor(c).name(); }

std::string Formatted(TText text, const std::string& arg) { return FormatText(LangText(text), {arg}); }

// The game's id in the listing server's requests.
std::string GameId() { return GUIDToStr(InternetChoice.NetGameGUID); }

std::string LanguageName() { return LangText(kWebLanguage); }

// The server of an Internet game tells the listing server.
bool ListedServer() { return PlayMode.IsInternetGame && PlayMode.GameMode == kServer; }

}  // namespace

// Creates its own TPeerPlay over the given service and hands it to the main constructor.
TConnect::TConnect(QWidget* parent, IPeerPlayService& service)
    : TConnect(parent, std::make_unique<TPeerPlay>(nullptr, service)) {}

// Session keeps the raw pointer taken before the unique_ptr moves into Network, which holds the
// peer from then on.
TConnect::TConnect(QWidget* parent, std::unique_ptr<TPeerPlay> peer)
    : QDialog(parent),
      Session(peer.get()),
      Network(std::move(peer), *this, *this, *this),
      NetQueue(Network.Queue()) {
    setObjectName("Connect");
    setFixedSize(640, 480);
    // RunGame calls this stored callable to play the network game's years.
    RunLoop = [](TConnect& lobby) {
        TNetLoopWindows windows;
        lobby.Network.PlayYears(windows);
    };
    BuildControls();
    // After each handled session event, the ready watch and the multiplayer window's wait watch
    // are poked.
    connect(Session, &TPeerPlay::EventHandled, this, [this] { NetworkEventHandled(); });
    InstallHelpKey(this, kLobbyHelpTopic);
    FormCreate();
}

// The network game closes the session as it goes, after the lobby's own
// parts: the lobby hears no more of it.
TConnect::~TConnect() {
    disconnect(Session, nullptr, this, nullptr);
    // The global is cleared only when it still points at this dialog.
    if (Connect == this) Connect = nullptr;
}

void TConnect::NetworkEventHandled() {
    ReadyWatch->Poke();
    if (MultiPlayer) MultiPlayer->WaitWatch->Poke();
}

void TConnect::BuildControls() {
    // The map picture and its caption share one rectangle. The caption shows until a map picture
    // is raised over it.
    Background = MakeLabel(this, "Image2", rect());
    Background->setScaledContents(true);
    MapPicture = MakeLabel(this, "Image1", {8, 8, 300, 300});
    MapPicture->hide();
    MapCaption = MakeLabel(this, "MapCaption", {8, 8, 300, 300});
    MapCaption->setAlignment(Qt::AlignCenter);
    QFont big = MapCaption->font();
    big.setPointSize(20);
    big.setBold(true);
    MapCaption->setFont(big);
    // The chat takes the map's width: the player list lies to its right.
    ChatPane = MakePane(this, "RichEdit1", {8, 316, 300, 128});
    ChatInput = MakeChatInput(this, {8, 448, 300, 24}, this);

    // Page 0 is the server's settings and page 1 the client's view. FormShow and BecomeServer
    // choose between them.
    RolePages = new QStackedWidget(this);
    RolePages->setObjectName("Notebook1");
    RolePages->setGeometry(316, 8, 316, 170);
    auto* serverPage = new QWidget;
    serverPage->setObjectName("Server");
    auto* clientPage = new QWidget;
    clientPage->setObjectName("Client");
    RolePages->addWidget(serverPage);
    RolePages->addWidget(clientPage);
    ServerLabel = MakeLabel(serverPage, "Label4", {0, 0, 316, 20});
    TurnLengthLabel = MakeLabel(serverPage, "Label1", {0, 24, 240, 20});
    // The turn length runs from 0 to 10 and starts at 2. With the editor off, only the spin arrows
    // change it.
    TurnLengthEdit = MakeRangeControl<TExSpinEdit>(serverPage, "SpinEdit1", {248, 22, 60, 22}, 0, 10, 2);
    TurnLengthEdit->SetEditorEnabled(false);
    connect(TurnLengthEdit, &TExSpinEdit::OnChange, this, [this] { TurnLengthChange(); });
    StatesLabel = MakeLabel(serverPage, "Label6", {0, 52, 200, 20});
    CntGosCaption = MakeLabel(serverPage, "CntGosCaption", {248, 52, 60, 20});
    StatesSlider = MakeRangeControl<TExSlider>(serverPage, "ExSlider1", {0, 74, 308, 30}, 2, 20, 20);
    connect(StatesSlider, &TExSlider::OnChange, this, [this] { StateCountChange(); });
    CreateMap = MakeControl<TExSpeedButton>(serverPage, "CreateMap", {0, 110, 150, 56});
    connect(CreateMap, &TExSpeedButton::OnClick, this, [this] { CreateMapClick(); });
    LoadGame = MakeControl<TExSpeedButton>(serverPage, "LoadGame", {158, 110, 150, 56});
    connect(LoadGame, &TExSpeedButton::OnClick, this, [this] { LoadGameClick(); });
    ClientLabel = MakeLabel(clientPage, "Label5", {0, 0, 316, 20});
    ClientTurnLengthLabel = MakeLabel(clientPage, "Label2", {0, 24, 240, 20});
    ClientTurnLength = MakeLabel(clientPage, "Label3", {248, 24, 60, 20});
    ClientTurnLength->setStyleSheet("color: #b00000");  // a red that stands out from the map
    WaitingInfo = MakePane(clientPage, "RichEdit4", {0, 50, 316, 116});

    PlayersLabel = MakeLabel(this, "Label9", {316, 184, 316, 20});
    PlayerList = MakePlayerList(this, {316, 206, 316, 150}, 2);
    // Clicks fall through to the picture beneath (the drop-player menu).
    PlayerList->setAttribute(Qt::WA_TransparentForMouseEvents);
    mnuOffUser = new QMenu(this);
    mnuOffUser->setObjectName("mnuOffUser");
    StartShape = new QFrame(this);
    StartShape->setObjectName("StartShape");
    StartShape->setGeometry(400, 376, 70, 90);
    StartCheck = new TExSwitch(StartShape);
    StartCheck->setObjectName("StartCheck");
    StartCheck->setGeometry(10, 10, 50, 70);
    StartCheck->SetTextPosition(tpAbove);
    // Any click on the switch clears the auto pass. The on and off handlers send the new state.
    connect(StartCheck, &TExSwitch::OnClick, this, [] { MainState.AutoPass.reset(); });
    connect(StartCheck, &TExSwitch::OnOn, this, [this] { StartCheckOn(); });
    connect(StartCheck, &TExSwitch::OnOff, this, [this] { StartCheckOff(); });
    LeaveButton = MakeControl<TExSpeedButton>(this, "SpeedButton1", {482, 414, 150, 58});
    connect(LeaveButton, &TExSpeedButton::OnClick, this, [this] { LeaveClick(); });
    // The watch calls StartWhenAllReady. FormShow starts it and FormHide stops it.
    ReadyWatch = new TNetWatch(this, "Timer1", [this] { StartWhenAllReady(); });
}

void TConnect::FormCreate() {
    if (Start && Start->SetupBackground)
        Background->setPixmap(QPixmap::fromImage(Start->SetupBackground->Picture));
    Localize();
    LoadGlyphs();
}

void TConnect::Localize() {
    DropBorderOnSmallScreen(*this);
    setWindowTitle(Qs(LangText(kLobbyCaption)));
    LeaveButton->SetCaption(Qs(LangText(kLobbyExit)));
    CreateMap->SetCaption(Qs(LangText(kLobbyNewGame)));
    LoadGame->SetCaption(Qs(LangText(kLobbyLoadGame)));
    StartCheck->SetCaption(Qs(LangText(kLobbyReady)));
    ChatInput->setText(Qs(LangText(kLobbyGreeting)));
    MapCaption->setText(Qs(LangText(kLobbyMap)));
    ServerLabel->setText(Qs(LangText(kLobbyServer)));
    TurnLengthLabel->setText(Qs(LangText(kLobbyTurnLength)));
    ClientTurnLengthLabel->setText(TurnLengthLabel->text());
    StatesLabel->setText(Qs(LangText(kLobbyStates)));
    ClientLabel->setText(Qs(LangText(kLobbyClient)));
    PlayersLabel->setText(Qs(LangText(kLobbyPlayers)));
    ApplyLanguageFont(this);
}

void TConnect::LoadGlyphs() {
    // Without a picture list the buttons keep no glyphs. Each button is paired with its glyph
    // index.
    if (!PictureList) return;
    for (auto [button, index] : {std::pair{CreateMap, 7}, {LoadGame, 8}, {LeaveButton, 13}}) {
        QImage glyph;
        PictureList->LoadGlyph(glyph, index);
        button->SetGlyph(glyph);
    }
}

void TConnect::ColourStartCheck(TColor colour) {
    StartCheck->SetColor(colour);
    // The frame around the switch takes the same colour as the switch, with rounded corners.
    StartShape->setStyleSheet("QFrame#StartShape { background: " + StyleColour(colour) +
                              "; border-radius: 22px; }");
}

void TConnect::FormShow() {
    // A listed server announces its game at year 0 each time the lobby shows.
    if (ListedServer())
        QueryServerAsync(InternetServer,
                         GameUpdateRequest(GameId(), InternetChoice.LocalAddress, 0, LanguageName()));
    // Nobody is ready before a map: a switch left on by the last lobby goes off.
    StartCheck->SetStateOn(false);
    StartCheck->setEnabled(false);
    ColourStartCheck(clBtnFace);
    MapPicture->hide();
    StatesSlider->SetMinValue(2);
    StatesSlider->SetMaxValue(20);
    StatesSlider->SetValue(20);
    CntGosCaption->setText("20");
    // A network client sees the client page, and every other mode sees the server page.
    RolePages->setCurrentIndex(PlayMode.GameMode == kNetworkClient ? 1 : 0);
    // After a game the lobby's server serves it, whoever served the game.
    if (PlayMode.GameMode == kServer && LobbyHost != 1) BecomeServer();
    // A client never serves the lobby, so LobbyHost is reset here.
    if (PlayMode.GameMode == kNetworkClient) LobbyHost = 0;
    // A non-client pushes the current turn length to the session at once.
    if (PlayMode.GameMode != kNetworkClient) TurnLengthChange();
    Net.AcceptHalfInf = 0;
    Net.AcceptFullInf = 0;
    ReadyWatch->Start();
}

void TConnect::FormHide() { ReadyWatch->Stop(); }

// Called from done, so every way of closing the dialog leaves the session.
void TConnect::FormClose() { Network.LeaveSession(); }

// ---- Session events ----

void TConnect::SessionOpened() {
    // Each opening resets the refusal, sets the lobby host by mode and starts a fresh player list
    // and chat.
    Refused = false;
    LobbyHost = PlayMode.GameMode == kServer ? 1 : 0;
    PlayerList->Items().Clear();
    ChatPane->clear();
    AppendChatLine(ChatPane, Qs(LangText(kChatFirstLine)), clBlack, false, kLobbyChatLines);
    // An Internet player whose address is already in the session is refused before any player is
    // listed.
    if (PlayMode.IsInternetGame && AddressTaken(*Session)) {
        SendAllMessage(LangText(kAddressNotUniqueNotice), clOlive);
        Refuse(Qs(LangText(kAddressNotUnique)));
        return;
    }
    const TPeerPlayPlayer* own = Session->LocalPlayer();
    for (int i = 0; i < Session->Players().Count(); ++i) {
        const TPeerPlayPlayer& p = Session->Players().GetItem(i);
        PlayerList->Items().Add(Qs(p.Name));
        // The remote player is listed before the check. A remote name equal to the local one,
        // ignoring case, refuses this peer and stops the listing.
        if (p.Remote && own && AnsiSameText(p.Name, own->Name)) {
            RejectDuplicateName();
            return;
        }
        if (&p == own)
            AppendChatLine(ChatPane, Qs(Formatted(kChatGreeting, p.Name)), clGreen, false, kLobbyChatLines);
    }
    // Announces the join with this build's game version.
    SendAllMessage(Formatted(kPlayerJoined, kGameVersion), clBlue);
    // An Internet game also registers the local player's name with the listing server.
    if (PlayMode.IsInternetGame && own)
        QueryServerAsync(InternetServer, GameUserUpdateRequest(GameId(), own->Name));
}

// The session cannot close inside its own opening: right after it, the
// refused player leaves, and only then reads why.
void TConnect::Refuse(const QString& reason) {
    // Refused is set at once so ShowLobby does not start the modal. The zero-delay timer runs the
    // close after the opening has returned.
    Refused = true;
    QTimer::singleShot(0, this, [this, reason] {
        Session->Close();
        ShowMessageBox(TMsgType::Warning, reason);
        reject();
    });
}

void TConnect::RejectDuplicateName() {
    SendAllMessage(LangText(kNameTakenNotice), clOlive);
    Refuse(Qs(LangText(kNameTaken)));
}

void TConnect::SessionClosed() {
    if (ListedServer()) QueryServerAsync(InternetServer, GameDestroyRequest(GameId()));
}

void TConnect::PlayerJoined(const TPeerPlayPlayer& player) {
    // Only remote players are added here, since SessionOpened listed the local one.
    if (player.Remote) PlayerList->Items().Add(Qs(player.Name));
    const TPeerPlayPlayer* own = Session->LocalPlayer();
    // The rest runs only on the peer that the rules name as lobby server.
    if (!own || Network.Rules().LobbyServer() != own->ID) return;
    // The switch is enabled only once a map exists, so a newcomer receives the current map.
    if (Network.Rules().ServesLobby() && StartCheck->isEnabled()) SendMapClick();
    // Also before the map, and during a game (that game's): who joined then
    // would never learn the turn duration otherwise. Only he is told: the
    // players of a running game take no lobby message, and the server itself
    // (joining its own session) refuses it.
    if (Session->Opened() && player.Remote) SendTurnDelay(*Session, PlayMode.TurnMinutes, player.ID);
}

void TConnect::PlayerLeft(const TPeerPlayPlayer& player) {
    if (PlayMode.IsInternetGame) {
        // The listing entry goes only when the session's list holds exactly one player of that
        // name. With two "bob"s the count is 2 and the listing is left alone.
        int sameName = 0;
        for (int i = 0; i < Session->Players().Count(); ++i)
            sameName += Session->Players().GetItem(i).Name == player.Name ? 1 : 0;
        if (sameName == 1) QueryServerAsync(InternetServer, GameUserDeleteRequest(GameId(), player.Name));
    }
    // The row is removed only if LeaverRow finds one, but the leave is always shown in the chat.
    if (const int row = LeaverRow(player); row >= 0) PlayerList->Items().Delete(row);
    ShowChatMessage(player.Name, LangText(kPlayerLeftSession), clNavy);
}

// The rows follow the session's player list: his row is at his index there,
// else the first with exactly his name; -1 when none.
int TConnect::LeaverRow(const TPeerPlayPlayer& player) {
    // For players anna, bob and carl, with bob at index 1, row 1 holds "bob" and 1 is returned. If
    // that row holds another name, the first row with exactly "bob" is used.
    const TExListBoxStrings& items = PlayerList->Items();
    auto his = [&](int row) {
        return row >= 0 && row < items.Count() && Cs(items.Strings(row)) == player.Name;
    };
    if (const int at = Session->Players().IndexOf(player.ID); his(at)) return at;
    for (int row = 0; row < items.Count(); ++row)
        if (his(row)) return row;
    return -1;
}

void TConnect::SessionLost() {
    // During a game the year loop says it, with the offer to save.
    if (!Net.GameRunning) ShowMessageBox(TMsgType::Error, Qs(LangText(kSessionLostText)));
}

void TConnect::ShowNetError(const std::string& text) { ShowMessageBox(TMsgType::Error, Qs(text)); }

// ---- Map, turn duration, ready switch ----

void TConnect::CreateMapClick() {
    // A new map clears the auto pass and enables the ready switch in the ready colour.
    MainState.AutoPass.reset();
    StartCheck->setEnabled(true);
    ColourStartCheck(kReadyColour);
    MapPicture->hide();
    const QString caption = MapCaption->text();
    MapCaption->setText(Qs(LangText(kGeneratingMap)));
    // repaint draws the generating caption at once, because generation runs on this thread before
    // the event loop paints again.
    MapCaption->repaint();
    GenerateNetworkGame(StatesSlider->Value(), 100);
    // The saved caption comes back for whenever the map picture is hidden again.
    MapCaption->setText(caption);
    ShowMapClick();
    SendAllMessage(Formatted(kNewMapNotice, kGameVersion), clBlack);
    SendMapClick();
}

void TConnect::ShowMapClick() {
    // The preview is 302 by 302 pixels, with the map drawn inside a one-pixel white margin. With
    // no map it stays blank white.
    QPixmap picture(302, 302);
    picture.fill(Qt::white);
    if (Map) {
        QPainter canvas(&picture);
        DrawMapPreview(canvas, TRect{1, 1, 301, 301});
    }
    MapPicture->setPixmap(picture);
    MapPicture->raise();
    MapPicture->show();
}

void TConnect::SendMapClick() {
    // Nothing is sent without both a map and an open session.
    if (Map && Session->Opened()) SendMap(*Session);
}

void TConnect::StateCountChange() { CntGosCaption->setText(QString::number(StatesSlider->Value())); }

void TConnect::TurnLengthChange() {
    // The spin value becomes the game's turn length and is then broadcast.
    PlayMode.TurnMinutes = TurnLengthEdit->GetSpinIntValue();
    SendTurnDelayClick();
}

void TConnect::SendTurnDelayClick() {
    if (Session->Opened()) SendTurnDelay(*Session, PlayMode.TurnMinutes);
}

// A red caption marks this peer as ready, and the others are told.
void TConnect::StartCheckOn() {
    StartCheck->SetFontColor(clRed);
    SendStartNewGame(*Session, true);
}

// A peer that left a running game was not ready for a new one: the players
// still in it would refuse the switch.
void TConnect::StartCheckOff() {
    StartCheck->SetFontColor(clBlack);
    // During the Waiting stage the off state is shown only locally and never sent.
    if (Network.Rules().Stage() != TLobbyRules::TStage::Waiting) SendStartNewGame(*Session, false);
}

void TConnect::LeaveClick() { reject(); }

// ---- INetLobbyUi ----

void TConnect::ShowChatMessage(const std::string& name, const std::string& text, uint32_t colour) {
    // With no local player, an empty own name is passed.
    ShowChatLine(ChatPane, Session->LocalPlayer() ? Session->LocalPlayer()->Name : "", name, text, colour);
}

void TConnect::SetReadyMark(const std::string& name, bool ready, int rows) {
    TExListBoxStrings& items = PlayerList->Items();
    // Checks at most rows rows, clamped to the list's size, and marks every row whose name matches
    // ignoring case.
    for (int row = 0; row < std::min(rows, items.Count()); ++row)
        if (AnsiSameText(Cs(items.Strings(row)), name)) PlayerList->SetItemChecked(row, ready);
}

bool TConnect::AllReady(int rows) {
    // Asking about more rows than the list holds means it is not complete, so the answer is false.
    // rows 0 gives true, and StartWhenAllReady rules that case out.
    if (rows > PlayerList->Items().Count()) return false;
    for (int row = 0; row < rows; ++row)
        if (!PlayerList->GetItemChecked(row)) return false;
    return true;
}

void TConnect::MarkAllReady(int rows) {
    for (int row = 0; row < std::min(rows, PlayerList->Items().Count()); ++row)
        PlayerList->SetItemChecked(row, true);
}

void TConnect::ShowTurnDelay(int minutes) { ClientTurnLength->setText(QString::number(minutes)); }

void TConnect::LobbyMapReceived() {
    ShowMapClick();
    // A received map enables the switch in the ready colour but leaves it off, so every player
    // confirms the new map.
    StartCheck->setEnabled(true);
    ColourStartCheck(kReadyColour);
    StartCheck->SetStateOn(false);
}

// A lobby server who took over shows the turn duration in force and, as the
// first server did, sends it (and the map) to every newcomer.
void TConnect::BecomeServer() {
    LobbyHost = 1;
    TurnLengthEdit->SetSpinIntValue(PlayMode.TurnMinutes);
    RolePages->setCurrentIndex(0);
}

void TConnect::ShowMapForWaiting() { ShowMapClick(); }

void TConnect::ShowWaitingInfo(const std::string& text) {
    // The pane is always cleared first and stays empty for an empty text.
    WaitingInfo->clear();
    if (!text.empty()) WaitingInfo->setPlainText(Qs(text));
}

void TConnect::WaitingEnded() {
    MapPicture->hide();
    WaitingInfo->clear();
}

// ---- INetSendUi ----

void TConnect::ShowSendingNotice(bool visible) {
    // With no info window the notice is skipped.
    if (!DopInfo) return;
    if (visible)
        DopInfo->ShowNotice();
    else
        DopInfo->hide();
}

void TConnect::ServerNotFound() {
    ShowMessageBox(TMsgType::Error, "Error. Server not found.");
    if (MultiPlayer && MultiPlayer->isVisible()) MultiPlayer->CloseWait();
}

// ---- TMainNetwork ----

TExitGame TConnect::ExitGame() const { return Net.ExitGame; }

std::vector<TMainNetwork::TSessionPlayer> TConnect::SessionPlayers() const {
    std::vector<TSessionPlayer> players;
    // Copies each player's id and name in the session's order.
    for (int i = 0; i < Session->Players().Count(); ++i) {
        const TPeerPlayPlayer& p = Session->Players().GetItem(i);
        players.push_back({p.ID, p.Name});
    }
    return players;
}

void TConnect::SendAllMessage(const std::string& text, TColor color) {
    // While the session is closed the message is dropped.
    if (Session->Opened()) kordalt::SendAllMessage(*Session, text, color);
}

void TConnect::SendGameUpdate(int year, const std::string& language) {
    QueryServerAsync(InternetServer,
                     GameUpdateRequest(GameId(), InternetChoice.LocalAddress, year, language));
}

// ---- Game start ----

bool TConnect::DealStates() {
    // Dealing needs a map. Without one, or when fewer states are free than players, a warning is
    // shown and the start is refused.
    if (Map && DealNetStates(*Session)) return true;
    ShowMessageBox(TMsgType::Warning, QString::fromUtf8(kFewerFreeStatesThanPlayers));
    return false;
}

void TConnect::StartWhenAllReady() {
    // With three players and rows 0 to 2 checked, the game starts. An empty session never starts.
    const bool ready = AllReady(Session->Players().Count()) && Session->Players().Count() > 0;
    if (!ready) return;
    // The watch stops so it cannot fire again during the game.
    ReadyWatch->Stop();
    AlignScreens(this);
    PreviousScreen = nullptr;
    // Every non-client deals the states. If dealing fails, the switch goes off and the watch
    // resumes.
    if (PlayMode.GameMode != kNetworkClient && !DealStates()) {
        StartCheck->SetStateOn(false);
        ReadyWatch->Start();
        return;
    }
    RunGame();
}

void TConnect::RunGame() {
    // reshow_ is set before hide, because hiding ends ExecModal's loop and ShowLobby only reruns
    // the modal while it is set.
    reshow_ = true;
    hide();
    Network.RunGame([this] {
        // For the game's duration, chat is captured and this lobby serves as the main network. The
        // previous main network is restored afterwards.
        ScopedCaptureChat chat;
        TMainNetwork* previous = SetMainNetwork(this);
        RunLoop(*this);
        SetMainNetwork(previous);
        // By the game's server, before the lobby's rules set this peer's role again.
        ReportGameEnd();
    });
    // When the server is lost, the session closes and the lobby ends without being reshown.
    if (Net.ServerLost) {
        Session->Close();
        reshow_ = false;
        reject();
        return;
    }
    // Back in the lobby: nobody ready (the network game said so for this
    // peer), the watch waits for the next game.
    {
        // The blocker keeps OnOff silent, so resetting the switch sends no not-ready message.
        const QSignalBlocker quiet(StartCheck);
        StartCheck->SetStateOn(false);
    }
    StartCheck->SetFontColor(clBlack);
    // The client page shows the turn duration of the game just played.
    ShowTurnDelay(PlayMode.TurnMinutes);
    show();
    MapPicture->hide();
    // Every ready mark is cleared, and the watch waits for the next round.
    for (int row = 0; row < PlayerList->Items().Count(); ++row) PlayerList->SetItemChecked(row, false);
    ReadyWatch->Start();
    // A player who left a game the others play on sees it as it was, until its
    // server's news.
    if (Network.Rules().Stage() == TLobbyRules::TStage::Waiting) {
        ShowMapForWaiting();
        ShowWaitingInfo(WaitingInfoText());
    }
}

void TConnect::LoadGameClick() {
    MainState.AutoPass.reset();
    MapPicture->hide();
    StartCheck->SetStateOn(false);
    StartCheck->setEnabled(false);
    ColourStartCheck(clBtnFace);
    // A failed or cancelled load leaves the lobby with the switch disabled.
    if (!kordalt::LoadGame()) return;
    const int humans = CountHumanStates();
    std::string listA, listB;
    int k = 0, kb = 0;
    // States are numbered from 1. listA holds the living states with a player, and listB the
    // living, unplayed states that carry a name.
    for (int i = 1; i <= Game.GosCount; ++i) {
        const TGosRec& g = Game.mGos[i];
        if (g.Player != 0 && g.Alive != 0)
            listA += std::to_string(++k) + ". " + g.PlayerName.Str() + "\r";
        else if (g.Alive != 0 && !g.PlayerName.Str().empty() && g.Player == 0)
            listB += std::to_string(++kb) + ". " + g.PlayerName.Str() + "\r";
    }
    std::string text = LangText(kSavedGamePlayers) + listA;
    if (!listB.empty()) text += LangText(kSavedGameLeftPlayers) + listB;
    const int matches = SeatSessionPlayers(*Session);
    // A mismatch occurs when the seated players differ from the session's count or from the human
    // states, for example 3 in the session against 2 humans. The list is then shown, and loading
    // goes on only if the local name is among the saved states and the player confirms.
    if (matches != Session->Players().Count() || matches != humans) {
        ShowMessageBox(TMsgType::Information, Qs(text));
        bool ownSaved = false;
        const std::string own = Session->LocalPlayer() ? Session->LocalPlayer()->Name : "";
        for (int i = 1; i <= Game.GosCount; ++i)
            ownSaved = ownSaved || AnsiSameText(Game.mGos[i].PlayerName.Str(), own);
        if (!ownSaved || !AskYesNo(Qs(LangText(kPlayersDifferQuestion)))) return;
    }
    // Every peer is told to load, the watch stops, and the game runs.
    SendAllLoadGame(*Session);
    ReadyWatch->Stop();
    RunGame();
}

// ---- Dropping a player ----

namespace {

// Dropping players is allowed only when the language file's Debug section enables BreakPlayers.
bool BreakPlayersOption() { return LanguageFile && LanguageFile->ReadBool("Debug", "BreakPlayers", false); }

}  // namespace

void TConnect::PlayerListMouseUp(Qt::MouseButton button, int x, int y) {
    if (button != Qt::RightButton || PlayMode.GameMode != kServer || !BreakPlayersOption()) return;
    // The list ignores the mouse, so its clicks reach the dialog, which tests the point against
    // the list's geometry.
    if (!IsPointInRect(QPoint(x, y), TRect::FromQRect(PlayerList->geometry()))) return;
    mnuOffUserPopup();
    // The menu pops up only if some player can be dropped.
    if (!mnuOffUser->isEmpty()) mnuOffUser->popup(mapToGlobal(QPoint(x, y)));
}

void TConnect::mnuOffUserPopup() {
    // The menu is rebuilt on each popup. The local player, and every player the listing server
    // refuses, are left out.
    mnuOffUser->clear();
    if (PlayMode.GameMode != kServer || !BreakPlayersOption()) return;
    const std::string own = Session->LocalPlayer() ? Session->LocalPlayer()->Name : "";
    for (int i = 0; i < Session->Players().Count(); ++i) {
        const std::string name = Session->Players().GetItem(i).Name;
        if (AnsiSameText(name, own) || !CanBreakPlayer(AnsiLowerCase(name))) continue;
        QAction* item = mnuOffUser->addAction(Qs(Formatted(kLobbyDisconnect, name)));
        // The index is captured at popup time, so MenuOnClick checks it again against the current
        // list.
        connect(item, &QAction::triggered, this, [this, i] { MenuOnClick(i); });
    }
}

void TConnect::MenuOnClick(int index) {
    // Returns without action when the index is out of range or there is no DirectPlay object.
    if (index < 0 || index >= Session->Players().Count() || !Session->DirectPlay()) return;
    const TPeerPlayPlayer& player = Session->Players().GetItem(index);
    SendAllMessage(Formatted(kLobbyDisconnected, player.Name), clBlue);
    Session->DirectPlay()->DestroyPlayer(player.ID);
}

bool TConnect::CanBreakPlayer(const std::string& lowerName) {
    // An unlisted game lets any player be dropped. A listed one asks the listing server and
    // refuses when the request fails.
    if (!ListedServer()) return true;
    std::string reply;
    return AskListingServer(CanBreakPlayerRequest(GameId(), lowerName), reply) && CanBreakPlayerReply(reply);
}

void TConnect::ReportGameEnd() {
    // Only the servers and hosts of Internet games report a game's end.
    if (!PlayMode.IsInternetGame || PlayMode.GameMode == kNetworkClient) return;
    EndUndecidedGame();
    // If sending the report fails, the player is asked whether to retry.
    SendGameEnd(InternetServer, GameEndRequest(Game, Net.ExitGame == TExitGame::ClosedByServer),
                [] { return AskYesNo(Qs(LangText(kRetryEndReport))); });
}

// ---- Window ----

void TConnect::mouseReleaseEvent(QMouseEvent* event) {
    // Passes the release point to the drop-player handling before the default handling runs.
    PlayerListMouseUp(event->button(), event->position().toPoint().x(), event->position().toPoint().y());
    QDialog::mouseReleaseEvent(event);
}

bool TConnect::eventFilter(QObject* watched, QEvent* event) {
    // ChatInputKeyPress handles the chat input's key presses, and its result decides whether each
    // key is consumed.
    if (watched == ChatInput && event->type() == QEvent::KeyPress)
        return ChatInputKeyPress(ChatInput, static_cast<QKeyEvent*>(event), this);
    return QDialog::eventFilter(watched, event);
}

void TConnect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs the lobby setup on every show, including the reshow after a game.
    FormShow();
}

void TConnect::hideEvent(QHideEvent* event) {
    FormHide();
    QDialog::hideEvent(event);
}

void TConnect::done(int result) {
    // closing_ guards against re-entry. If FormClose leads back into done, the nested call skips
    // FormClose and only ends the dialog.
    if (!closing_) {
        closing_ = true;
        FormClose();
        closing_ = false;
    }
    QDialog::done(result);
}

void CreateNetworkWindows() {
    // Each window is created once, parented to the top window, and reused afterwards.
    if (!Connect) Connect = new TConnect(TopWindow());
    if (!MultiPlayer) MultiPlayer = new TMultiPlayer(TopWindow());
    if (!DopInfo) DopInfo = new TDopInfo(TopWindow());
}

void ShowLobby() {
    // The lobby is not shown after a refusal or when the session did not open.
    if (!Connect || Connect->Refused || !Connect->Session->Opened()) return;
    // Hiding the lobby for a game ends its modal loop; it goes on afterwards.
    do {
        // reshow_ is cleared before each run, so only a RunGame during that run brings the lobby
        // back.
        Connect->reshow_ = false;
        ExecModal(*Connect);
    } while (Connect->reshow_ && Connect->isVisible());
}

void RunNetworkGame() {
    // The order matters: the windows exist before the session opens, because opening calls into
    // Connect.
    CreateNetworkWindows();
    Connect->Session->Open();
    ShowLobby();
}

}  // namespace kordalt
