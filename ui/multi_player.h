// The waiting window of a network game: a client waits for the year's result
// (page ClientWait), every peer waits for the others' turns (page ServerWait).
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_windows.h"
#include "multiplayer/net_game_loop.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTextEdit;
class QTimer;

namespace kordalt {

class TExCheckListBox;
class TExSpeedButton;
class TNetWatch;

// The modal result of the abort button.
constexpr int kAbortResult = 3;

class TMultiPlayer : public QDialog {
    Q_OBJECT
public:
    enum TPage { ClientWait = 0, ServerWait = 1 };

    explicit TMultiPlayer(QWidget* parent = nullptr);
    ~TMultiPlayer() override;

    void FormCreate();
    void Localize();
    void LoadGlyphs();
    void FormShow();
    void FormActivate();
    void FormClose();
    void WatchTheWait();
    void TimerSecTimer();
    void AbortGameClick();
    void ShowMapClick();

    void SetPage(TPage page);
    TPage Page() const;
    // Page ServerWait: the humans' names, sorted, none ticked.
    void SetPlayers(const std::vector<std::string>& names);
    // Shows the page modally until `ended` answers, asked at every tick; the modal result.
    int RunWait(TPage page, TWaitCheck ended);
    // Ends the wait without its awaited thing (the server was not found),
    // once the player has answered the question open over it.
    void CloseWait();

    uint8_t WaitDone = 0;
    int WaitSeconds = 0;
    TWaitCheck WaitEnded;  // what ends the wait shown

    QStackedWidget* Notebook = nullptr;
    QLabel* SendingLabel = nullptr;
    QLabel* ClientSecondsLabel = nullptr;
    QLabel* MapImage = nullptr;
    QTextEdit* ChroniclePane = nullptr;  // the battles' chronicle
    QTextEdit* RichEditInWaitEOT = nullptr;
    QLineEdit* ChatInput = nullptr;
    QLabel* OthersPlayLabel = nullptr;
    QLabel* ServerSecondsLabel = nullptr;
    TExCheckListBox* PlayerList = nullptr;
    TExSpeedButton* AbortButton = nullptr;
    TNetWatch* WaitWatch = nullptr;  // asks WaitEnded
    QTimer* TimerSec = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // Escape and the close box ask to leave the game, as the abort button does.
    void reject() override;

private:
    QLabel* SecondsLabel() const;
    // A question asked during the wait belongs to it: the wait's end is held
    // while it is open and taken after the answer.
    bool AskDuringWait(const QString& question);
    // The player leaves the game, as from his turn.
    void LeaveGame();

    int questionsOpen_ = 0;
    bool closeAsked_ = false;  // by CloseWait, taken once no question is open
};

// The network year loop's windows: the waiting window, the main game screen,
// the defeat screen and the charts.
class TNetLoopWindows final : public INetLoopUi {
public:
    void BeginNetGame() override;
    void WaitForYear(const TWaitCheck& ended) override;
    TTurnResult PlayTurn() override;
    void WaitForOthers(const std::vector<std::string>& humanNames, const TWaitCheck& ended) override;
    void ShowDefeat(uint8_t gos) override;
    bool AskOthersContinue() override;
    void GameLost(bool canSave) override;

private:
    // Keeps the picture of `screen` (the main screen or the waiting window)
    // as its run ends: the questions that end a game show over it.
    void KeepPicture(QWidget* screen);

    QPixmap lastScreen_;
    QPoint lastPlace_;
};

}  // namespace kordalt
