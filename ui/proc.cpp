/*
 * A modal dialog that ends a player's game, with a lose page and a win page in a stacked widget on
 * the left and the last battle's coloured log on the right. ShowDefeat, ShowVictory and
 * ShowLocalDefeat pick the page, set the battle defender where needed and align the screens. They
 * then run the dialog on the instance held in Proc and realign the full-screen windows to it
 * afterwards. Every activation or show recolours the background by the current page and refills
 * the names and the log from CurrentBattleDefender. Either close button, or Return, Enter or
 * Space, ends the dialog with result 2.
 */
#include "ui/proc.h"

#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextEdit>

#include "controls/classic.h"
#include "controls/speed_button.h"
#include "game/game_state.h"
#include "game/game_windows.h"
#include "game/language_file.h"
#include "game/player_actions.h"
#include "ui/picture_store.h"
#include "ui/screens.h"
#include "ui/ui_support.h"
#include "ui/windows.h"

namespace kordalt {
namespace {

// The dialog's fixed size; kHeight also sets the height of the page area and of the battle log.
constexpr int kWidth = 640, kHeight = 480;
// Window colours that FormActivate gives the dialog's background, the first for the lose page and
// the second for the win page.
constexpr TColor kLoseColor = 0x0000C1;
constexpr TColor kWinColor = 0xC08000;
// The value done() returns for both close buttons, so the caller sees the same result after a
// defeat and after a victory.
constexpr int kCloseResult = 2;

// Builds a centred, word-wrapped, bold label with the given point size and text colour, owned by
// parent.
QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, int pointSize, TColor colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    SetPaletteColor(*label, QPalette::WindowText, colour);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Both close buttons get the same place, each on its own page; only one page shows at a time, so
// they never overlap.
TExSpeedButton* MakeButton(QWidget* parent, const char* name) {
    auto* button = new TExSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(40, 400, 220, 40);
    button->SetLayout(blGlyphLeft);
    return button;
}

}  // namespace

TProc::TProc(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Proc"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    // The pages cover only the left 300 pixels; the battle log takes the strip from 310 to 630.
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Notebook1"));
    Pages->setGeometry(0, 0, 300, kHeight);

    // The page has no parent until addWidget, which hands it to the stacked widget.
    auto* lose = new QWidget;
    lose->setObjectName(QStringLiteral("lose"));
    LoseBefore = MakeLabel(lose, "Label1", {10, 30, 280, 30}, 16, clWhite);
    LoseStateName = MakeLabel(lose, "Label2", {10, 70, 280, 40}, 22, clYellow);
    LoseAfter = MakeLabel(lose, "Label3", {10, 120, 280, 30}, 16, clWhite);
    LosePlayerName = MakeLabel(lose, "Label4", {10, 170, 280, 40}, 20, clYellow);
    LoseVerdict = MakeLabel(lose, "Label5", {10, 230, 280, 140}, 28, clWhite);
    LoseClose = MakeButton(lose, "SpeedButton3");
    // The order of addWidget calls fixes the page indices, so kLosePage and kWinPage must follow
    // this order: lose first, then win.
    Pages->addWidget(lose);

    auto* win = new QWidget;
    win->setObjectName(QStringLiteral("win"));
    WinGreeting = MakeLabel(win, "Label7", {10, 30, 280, 40}, 22, clYellow);
    WinPlayerName = MakeLabel(win, "Label9", {10, 80, 280, 40}, 20, clWhite);
    WinMessage = MakeLabel(win, "Label6", {10, 140, 280, 100}, 14, clWhite);
    WinBanner = MakeLabel(win, "Label10", {10, 260, 280, 100}, 26, clYellow);
    WinClose = MakeButton(win, "SpeedButton1");
    Pages->addWidget(win);

    LastBattle = new QTextEdit(this);
    LastBattle->setObjectName(QStringLiteral("LastBattle"));
    LastBattle->setGeometry(310, 10, 320, kHeight - 20);
    LastBattle->setReadOnly(true);
    LastBattle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    connect(WinClose, &TExSpeedButton::OnClick, this, &TProc::CloseClick);
    connect(LoseClose, &TExSpeedButton::OnClick, this, &TProc::CloseClick);
    // The keys click the current page's close button, so a keyboard close takes the same path
    // through CloseClick as a mouse close.
    RunOnKeys(*this, {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space},
              [this] { (Pages->currentIndex() == kLosePage ? LoseClose : WinClose)->Click(); });
    // Runs after every widget exists, because ApplyLanguageFont walks the children present at that
    // moment.
    Localize();
    LoadGlyphs();
    SetActivationHandler(this, [this] { FormActivate(); });
}

TProc::~TProc() {
    // Clears the global pointer so that the Show functions' checks of Proc never reach a destroyed
    // dialog.
    if (Proc == this) Proc = nullptr;
}

void TProc::Localize() {
    DropBorderOnSmallScreen(*this);
    setWindowTitle(Qs(LangText(kProcCaption)));
    LoseBefore->setText(NormalizeLineBreaks(Qs(LangText(kProcLoseBefore))));
    LoseAfter->setText(NormalizeLineBreaks(Qs(LangText(kProcLoseAfter))));
    LoseVerdict->setText(NormalizeLineBreaks(Qs(LangText(kProcLoseVerdict))));
    LoseClose->SetCaption(Qs(LangText(kProcLoseClose)));
    WinGreeting->setText(NormalizeLineBreaks(Qs(LangText(kProcWinGreeting))));
    WinMessage->setText(NormalizeLineBreaks(Qs(LangText(kProcWinMessage))));
    WinBanner->setText(NormalizeLineBreaks(Qs(LangText(kProcWinBanner))));
    WinClose->SetCaption(Qs(LangText(kProcWinClose)));
    ApplyLanguageFont(this);
}

void TProc::LoadGlyphs() {
    if (!PictureList) return;
    QImage glyph;
    PictureList->LoadGlyph(glyph, 28);
    WinClose->SetGlyph(glyph);
    PictureList->LoadGlyph(glyph, 29);
    LoseClose->SetGlyph(glyph);
}

void TProc::FormActivate() {
    // The colour follows the page that is current, so callers set the page before the dialog
    // shows.
    SetPaletteColor(*this, QPalette::Window, Pages->currentIndex() == kLosePage ? kLoseColor : kWinColor);
    const uint8_t defender = CurrentBattleDefender();
    // Names are refreshed only for a defender from 1 to MaxGos; for any other value, 0 for
    // example, the labels keep their previous text.
    if (defender >= 1 && defender <= MaxGos) {
        const TGosRec& gos = Game.mGos[defender];
        LosePlayerName->setText(Qs(gos.PlayerName.Str()));
        WinPlayerName->setText(Qs(gos.PlayerName.Str()));
        LoseStateName->setText(Qs(gos.Name.Str()));
    }
    FillLastBattle();
}

void TProc::FillLastBattle() {
    // Repainting stays off while the log is rebuilt, so it is drawn once and not once per line.
    LastBattle->setUpdatesEnabled(false);
    LastBattle->clear();
    QTextCursor cursor(LastBattle->document());
    bool first = true;
    for (const TBattleLine& line : BattleLinesOf(CurrentBattleDefender())) {
        // A new block comes before every line except the first: three lines give two insertBlock
        // calls, and no empty paragraph is left at the end.
        if (!first) cursor.insertBlock();
        first = false;
        QTextCharFormat format;
        // Each line becomes its own paragraph in its own colour.
        format.setForeground(ToQColor(line.Color));
        cursor.insertText(line.Text, format);
    }
    LastBattle->setUpdatesEnabled(true);
}

void TProc::CloseClick() { done(kCloseResult); }

void TProc::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Refreshes after the base handler, so each show displays the current defender's names and
    // log.
    FormActivate();
}

void TProc::ShowDefeat(uint8_t Gos) {
    // The screens are aligned even when no dialog exists; only the dialog part is skipped.
    SetCurrentPlayerName(Gos);
    GameWindows().AlignScreens(TScreen::MainScreen, true);
    GameWindows().ShowTurnBanner();
    GameWindows().AlignScreens(TScreen::TurnBanner, true);
    if (!Proc) return;
    Proc->Pages->setCurrentIndex(kLosePage);
    // The defender is set before ExecModal, because the show handler reads it to fill the names
    // and the log.
    SetBattleDefender(Gos);
    ExecModal(*Proc);
    // Moves the windows to the dialog without marking it, so the next full-screen window does not
    // hide it.
    AlignScreensKeep(Proc);
}

void TProc::ShowVictory(uint8_t Gos) {
    SetCurrentPlayerName(Gos);
    GameWindows().AlignScreens(TScreen::MainScreen, true);
    GameWindows().ShowTurnBanner();
    // In a victory the defender is set before the turn banner is aligned, and in every case before
    // the dialog runs.
    SetBattleDefender(Gos);
    GameWindows().AlignScreens(TScreen::TurnBanner, true);
    if (!Proc) return;
    Proc->Pages->setCurrentIndex(kWinPage);
    ExecModal(*Proc);
    AlignScreensKeep(Proc);
}

void TProc::ShowLocalDefeat() {
    // No player name or defender is set here, so the dialog shows the battle that is already
    // current; without a dialog the lose page is not set, and the function returns before
    // ShowSetup.
    if (Proc) Proc->Pages->setCurrentIndex(kLosePage);
    // The set-up screen is aligned before and after the turn banner.
    GameWindows().AlignScreens(TScreen::Setup, false);
    GameWindows().ShowTurnBanner();
    GameWindows().AlignScreens(TScreen::TurnBanner, false);
    GameWindows().AlignScreens(TScreen::Setup, false);
    if (!Proc) return;
    ExecModal(*Proc);
    // Unlike the other two paths, this one marks the dialog, so the next full-screen window hides
    // it when it shows.
    AlignScreens(Proc);
    // The year goes on in the set-up window, which the turn banner hid; the
    // boxes that end the game show over it.
    GameWindows().ShowSetup();
}

}  // namespace kordalt
