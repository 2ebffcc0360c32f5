/*
 * Runs the modal waiting dialog of a network game and the window steps of the year loop.
 * TMultiPlayer has two pages: ClientWait, with a message and a seconds counter, and ServerWait,
 * with the map, chronicle, chat, the player list and an abort button. RunWait stores a TWaitCheck
 * and runs the dialog modally; a TNetWatch set to call WatchTheWait is poked by a one-second
 * timer. WatchTheWait ticks finished players and ends the dialog once the check reports an end. It
 * waits while questionsOpen_ counts an open question, and closeAsked_ holds a close request until
 * then. TNetLoopWindows drives these windows for the loop and keeps a grab of the last screen to
 * show beneath later messages.
 */
#include "ui/multi_player.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "controls/list_box.h"
#include "controls/speed_button.h"
#include "game/game_state.h"
#include "game/language_file.h"
#include "game/new_game.h"
#include "game/self_test.h"
#include "multiplayer/net_game.h"
#include "multiplayer/net_messages.h"
#include "multiplayer/net_senders.h"
#include "platform/ansi_text.h"
#include "ui/connect.h"
#include "ui/connect_chat.h"
#include "ui/connect_controls.h"
#include "ui/graph.h"
#include "ui/main_screen.h"
#include "ui/map_drawing.h"
#include "ui/picture_store.h"
#include "ui/proc.h"
#include "ui/screens.h"
#include "ui/ui_support.h"

namespace kordalt {

namespace {

// The picture of the window the player was in, in its place for as long as
// this lives, beneath a box that ends the game.
class TScreenPicture {
public:
    TScreenPicture(const QPixmap& picture, QPoint place) {
        // With no grab to show, no window is made.
        if (picture.isNull()) return;
        // A frameless top-level label owned here, so the picture disappears when this object goes
        // out of scope.
        window_ = std::make_unique<QLabel>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window_->setObjectName(QStringLiteral("ScreenPicture"));
        window_->setPixmap(picture);
        window_->resize(picture.size());
        MoveWindowTo(*window_, place);
        window_->show();
    }

private:
    std::unique_ptr<QLabel> window_;
};

}  // namespace

TMultiPlayer::TMultiPlayer(QWidget* parent) : QDialog(parent) {
    setObjectName("MultiPlayer");
    setFixedSize(640, 480);
    setWindowFlags(Qt::Window | kFixedSizeFrame);
    Notebook = new QStackedWidget(this);
    Notebook->setGeometry(0, 0, 640, 480);
    auto* client = new QWidget;
    client->setObjectName("ClientWait");
    auto* server = new QWidget;
    server->setObjectName("ServerWait");
    // Added client first, so the stack indexes 0 and 1 must match the TPage values ClientWait and
    // ServerWait that SetPage passes straight through.
    Notebook->addWidget(client);
    Notebook->addWidget(server);
    SendingLabel = MakeLabel(client, "Label1", {120, 200, 400, 40});
    SendingLabel->setWordWrap(true);
    SendingLabel->setAlignment(Qt::AlignCenter);
    ClientSecondsLabel = MakeLabel(client, "Label2", {120, 250, 400, 20});
    ClientSecondsLabel->setAlignment(Qt::AlignCenter);
    MapImage = MakeLabel(server, "MapImage", {8, 8, 202, 202});
    // Hidden until ShowMapClick draws into it.
    MapImage->hide();
    ChroniclePane = MakePane(server, "RichEdit1", {218, 8, 414, 202});
    RichEditInWaitEOT = MakePane(server, "RichEditInWaitEOT", {8, 218, 414, 222});
    ChatInput = MakeChatInput(server, {8, 446, 414, 24}, this);
    OthersPlayLabel = MakeLabel(server, "Label3", {430, 218, 202, 40});
    OthersPlayLabel->setWordWrap(true);
    ServerSecondsLabel = MakeLabel(server, "Label4", {430, 262, 202, 20});
    PlayerList = MakePlayerList(server, {430, 288, 202, 120}, 3);
    PlayerList->SetSorted(true);
    AbortButton = new TExSpeedButton(server);
    AbortButton->setObjectName("SpeedButton1");
    AbortButton->setGeometry(430, 414, 202, 56);
    connect(AbortButton, &TExSpeedButton::OnClick, this, [this] { AbortGameClick(); });
    WaitWatch = new TNetWatch(this, "Timer1", [this] { WatchTheWait(); });
    TimerSec = new QTimer(this);
    TimerSec->setObjectName("TimerSec");
    TimerSec->setInterval(1000);
    connect(TimerSec, &QTimer::timeout, this, [this] { TimerSecTimer(); });
    SetActivationHandler(this, [this] { FormActivate(); });
    // Runs last, after every widget Localize and LoadGlyphs touch exists.
    FormCreate();
}

TMultiPlayer::~TMultiPlayer() {
    // Clears the global pointer only while it still points to this dialog.
    if (MultiPlayer == this) MultiPlayer = nullptr;
}

void TMultiPlayer::FormCreate() {
    Localize();
    LoadGlyphs();
}

void TMultiPlayer::Localize() {
    DropBorderOnSmallScreen(*this);
    setWindowTitle(Qs(LangText(kMultiPlayerCaption)));
    SendingLabel->setText(Qs(LangText(kMultiPlayerSending)));
    OthersPlayLabel->setText(Qs(LangText(kMultiPlayerOthersPlay)));
    AbortButton->SetCaption(Qs(LangText(kMultiPlayerAbort)));
    ApplyLanguageFont(this);
}

void TMultiPlayer::LoadGlyphs() {
    if (!PictureList) return;
    QImage glyph;
    PictureList->LoadGlyph(glyph, 13);
    AbortButton->SetGlyph(glyph);
}

void TMultiPlayer::SetPage(TPage page) { Notebook->setCurrentIndex(page); }

TMultiPlayer::TPage TMultiPlayer::Page() const { return static_cast<TPage>(Notebook->currentIndex()); }

QLabel* TMultiPlayer::SecondsLabel() const {
    return Page() == ClientWait ? ClientSecondsLabel : ServerSecondsLabel;
}

void TMultiPlayer::SetPlayers(const std::vector<std::string>& names) {
    PlayerList->Items().Clear();
    for (const std::string& name : names) PlayerList->Items().Add(Qs(name));
    // Up to three columns hold twenty names, but cut all but the shortest: no more columns than needed.
    constexpr int kMaxColumns = 3;
    // Floored at 1 so an empty list or zero-height rows can't divide by zero.
    const int rowHeight = std::max(1, PlayerList->ItemBounds(0).Height());
    const int rows = std::max(1, (PlayerList->height() - 2 * PlayerList->frameWidth()) / rowHeight);
    const int count = static_cast<int>(names.size());
    // Columns are rows rounded up, from 1 to 3. With 7 rows, 10 names need 2 columns, and 25 names
    // would need 4 but get 3.
    PlayerList->SetColumns(std::clamp((count + rows - 1) / rows, 1, kMaxColumns));
}

void TMultiPlayer::FormShow() { SecondsLabel()->clear(); }

void TMultiPlayer::FormActivate() {
    // Restarts the seconds count each time the dialog is shown or activated.
    WaitSeconds = 0;
    WaitWatch->Start();
    TimerSec->start();
}

void TMultiPlayer::FormClose() {
    // Stops the watch and the counter; done runs this before closing.
    WaitWatch->Stop();
    TimerSec->stop();
}

// The wait's bounds that pass with time (a successor's wait for the
// survivors) are asked with the seconds.
void TMultiPlayer::TimerSecTimer() {
    ++WaitSeconds;
    SecondsLabel()->setText(QString::number(WaitSeconds));
    WaitWatch->Poke();
}

void TMultiPlayer::WatchTheWait() {
    if (Page() == ServerWait) {
        // A row once ticked stays ticked: a later year clears the marks.
        TExListBoxStrings& items = PlayerList->Items();
        for (const std::string& name : FinishedPlayerNames())
            for (int row = 0; row < items.Count(); ++row)
                if (AnsiSameText(Cs(items.Strings(row)), name)) PlayerList->SetItemChecked(row, true);
    }
    // The loop is not asked while a question is open: the answer comes first.
    if (questionsOpen_ > 0) return;
    // The request is consumed here, so it closes the dialog once.
    if (std::exchange(closeAsked_, false)) {
        done(QDialog::Rejected);
        return;
    }
    // With no check set the wait never ends on its own.
    const TWaitEnd end = WaitEnded ? WaitEnded() : TWaitEnd::None;
    // WaitDone is 1 once the check reports any end.
    WaitDone = end == TWaitEnd::None ? 0 : 1;
    if (end == TWaitEnd::GameOver || end == TWaitEnd::Quit)
        done(QDialog::Rejected);
    else if (end != TWaitEnd::None)
        done(QDialog::Accepted);
}

void TMultiPlayer::AbortGameClick() {
    // After a "no", the wait is checked at once, so an end or close request held back while the
    // question was open takes effect now.
    if (AskDuringWait(Qs(LangText(kAbortGameQuestion))))
        LeaveGame();
    else
        WatchTheWait();
}

void TMultiPlayer::CloseWait() {
    // When a question is open the request waits in closeAsked_ until WatchTheWait runs after the
    // answer.
    closeAsked_ = true;
    WatchTheWait();
}

bool TMultiPlayer::AskDuringWait(const QString& question) {
    // A counter rather than a flag, so nested questions keep the wait held until the last one
    // closes.
    ++questionsOpen_;
    const bool yes = AskYesNo(question);
    --questionsOpen_;
    return yes;
}

// The player leaves the game; the year loop tells the others (a server first
// asks whether they go on without it).
void TMultiPlayer::LeaveGame() {
    Net.ExitGame = TExitGame::AbortedHere;
    // A result apart from Accepted and Rejected, so the caller can tell the player left.
    done(kAbortResult);
}

void TMultiPlayer::ShowMapClick() {
    QPixmap picture(202, 202);
    picture.fill(Qt::white);
    if (Map) {
        QPainter canvas(&picture);
        // The map fills the picture 1 pixel in from each edge.
        DrawMap(canvas, TRect{1, 1, 201, 201});
    }
    MapImage->setPixmap(picture);
    MapImage->show();
}

int TMultiPlayer::RunWait(TPage page, TWaitCheck ended) {
    SetPage(page);
    WaitEnded = std::move(ended);
    const int result = ExecModal(*this);
    // Cleared so no tick after the dialog closes can call a stale check.
    WaitEnded = nullptr;
    return result;
}

bool TMultiPlayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ChatInput && event->type() == QEvent::KeyPress)
        return ChatInputKeyPress(ChatInput, static_cast<QKeyEvent*>(event), Connect);
    return QDialog::eventFilter(watched, event);
}

void TMultiPlayer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
    FormActivate();
}

void TMultiPlayer::done(int result) {
    // Clears a pending close request so it can't end the next wait at once.
    closeAsked_ = false;
    FormClose();
    QDialog::done(result);
}

void TMultiPlayer::reject() {
    // QDialog sends Escape and the close box here; instead of closing, the player is asked whether
    // to leave, and nothing happens while hidden.
    if (isVisible()) AbortGameClick();
}

// ---- The year loop's windows ----

void TNetLoopWindows::BeginNetGame() {
    if (Main) Main->LastPage = 0;
    if (Graph) Graph->ResetGraphFilter();
}

void TNetLoopWindows::WaitForYear(const TWaitCheck& ended) {
    if (!MultiPlayer) return;
    // Grabbed after the wait so later messages can be shown over this window's picture.
    MultiPlayer->RunWait(TMultiPlayer::ClientWait, ended);
    KeepPicture(MultiPlayer);
}

TTurnResult TNetLoopWindows::PlayTurn() {
    // Without a main window the turn counts as Quit.
    const TTurnResult result = Main ? Main->RunTurn() : TTurnResult::Quit;
    if (Main) AlignScreensKeep(Main);
    KeepPicture(Main);
    return result;
}

void TNetLoopWindows::WaitForOthers(const std::vector<std::string>& humanNames, const TWaitCheck& ended) {
    // The list, chronicle and map are filled before the modal run, because RunWait blocks until
    // the wait ends.
    if (!MultiPlayer) return;
    MultiPlayer->SetPlayers(humanNames);
    if (Main) Main->ShowChronicle(MultiPlayer->ChroniclePane, Game.BattleChronicle);
    MultiPlayer->ShowMapClick();
    MultiPlayer->RunWait(TMultiPlayer::ServerWait, ended);
    AlignScreensKeep(MultiPlayer);
    KeepPicture(MultiPlayer);
}

void TNetLoopWindows::ShowDefeat(uint8_t gos) {
    TProc::ShowDefeat(gos);
    TGraph::ShowModalGraph();
}

bool TNetLoopWindows::AskOthersContinue() {
    // Keeps the last screen's picture under the question until AskYesNo returns.
    const TScreenPicture beneath(lastScreen_, lastPlace_);
    return AskYesNo(Qs(LangText(kServerLeavesQuestion)));
}

void TNetLoopWindows::GameLost(bool canSave) {
    const TScreenPicture beneath(lastScreen_, lastPlace_);
    const QString text = Qs(LangText(kSessionLostText));
    // Only a plain error when saving is impossible: no save allowed, an internet game, or no main
    // window.
    if (!canSave || PlayMode.IsInternetGame || !Main) {
        ShowMessageBox(TMsgType::Error, text);
        return;
    }
    if (AskYesNo(text + "\n" + Qs(LangText(kSaveBeforeLeavingQuestion)))) Main->SaveGameClick();
}

void TNetLoopWindows::KeepPicture(QWidget* screen) {
    if (!screen) return;
    // Stores the window's picture and its top-left corner for TScreenPicture.
    lastScreen_ = screen->grab();
    lastPlace_ = screen->geometry().topLeft();
}

}  // namespace kordalt
