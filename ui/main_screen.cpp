/*
 * Runs the main game screen for one human turn: TMain builds its frame, pages, timers and save
 * dialog once, and each RunTurn shows it modally for CurrentGos. FormActivate refills the pages
 * and status bar from Game and PlayMode each time the window is activated, and FormDeactivate
 * records the open page. The turn ends when PressNext, PressPass, PressExtraExit, ExitClick or the
 * close box sets modalResult_ and MainState.TurnResult and closes the loop through FinishModal or
 * reject. Once a second, TurnClockTick advances the turn clock and may press a button itself. Such
 * presses wait while dialogsOpen_ counts an open box or dialog.
 */
#include "ui/main_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <utility>

#include "controls/button_glyph.h"
#include "controls/draw_grid.h"
#include "controls/list_box.h"
#include "controls/scroll_text_panel.h"
#include "controls/speed_button.h"
#include "game/game_loop.h"
#include "game/language_file.h"
#include "game/new_game.h"
#include "game/play_mode.h"
#include "game/player_actions.h"
#include "game/rules_data.h"
#include "game/saved_game.h"
#include "game/self_test.h"
#include "game/squares.h"
#include "platform/arith.h"
#include "platform/cp1251.h"
#include "platform/fatal.h"
#include "platform/format.h"
#include "platform/program_path.h"
#include "ui/help_window.h"
#include "ui/main_screen_support.h"
#include "ui/picture_store.h"
#include "ui/preference.h"
#include "ui/screens.h"
#include "ui/start.h"

namespace kordalt {

TMainScreenState MainState;

namespace {

// The installed network layer; it stays null in a local game. Every use below checks it first.
TMainNetwork* network = nullptr;

constexpr int kSecondsPerDay = 86400;

bool LocalGame() { return PlayMode.GameMode == kLocalGame; }

}  // namespace

TMainNetwork* MainNetwork() { return network; }

// Swaps in a new layer and returns the old one without deleting it, so the caller keeps ownership
// of both.
TMainNetwork* SetMainNetwork(TMainNetwork* value) {
    TMainNetwork* previous = network;
    network = value;
    return previous;
}

// States are numbered 1..GosCount. For example, with five states of which two are dead, the result
// is 3.
int CountLiveGos() {
    int count = 0;
    for (int i = 1; i <= Game.GosCount; ++i)
        if (Game.mGos[i].Alive != 0) ++count;
    return count;
}

// A human state is a living one whose Player field is nonzero.
int CountHumanGos() {
    int count = 0;
    for (int i = 1; i <= Game.GosCount; ++i)
        if (Game.mGos[i].Alive != 0 && Game.mGos[i].Player != 0) ++count;
    return count;
}

// Eight sunken, fixed-width panels from left to right: year, state name, player name, money,
// research levels, chat lamp, free text and clock.
TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName("StatusBar1");
    static constexpr int widths[8] = {70, 120, 120, 80, 110, 20, 80, 40};
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 8; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QString("StatusBar1Panel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Only panel 6 is left-aligned; every other panel is centred.
        panel->setAlignment(i == 6 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        panel->setFixedWidth(widths[i]);
        layout->addWidget(panel);
        panels_.push_back(panel);
    }
    // The trailing stretch keeps the panels packed at the left edge.
    layout->addStretch();
}

QString TStatusBar::PanelText(int index) const { return Panel(index)->text(); }

// Fixed at 640×480; every control is built at once by FormCreate.
TMain::TMain(QWidget* parent) : QDialog(parent) {
    setObjectName("Main");
    setFixedSize(640, 480);
    setWindowFlags(Qt::Dialog | kFixedSizeFrame);
    FormCreate();
}

TMain::~TMain() {
    // Clears the global window pointer only when it still points to this screen.
    if (Main == this) Main = nullptr;
}

void TMain::BuildFrame() {
    Pages = new QTabWidget(this);
    Pages->setObjectName("PageControl1");
    // The pages fill the top 432 pixels; the button row sits just below at y 434 and the status
    // bar at y 460.
    Pages->setGeometry(0, 0, 640, 432);
    const char* names[6] = {"TabSheet0", "TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheetChat"};
    QWidget** sheets[6] = {&TabSheetInfo,    &TabSheetEconomy, &TabSheetScience,
                           &TabSheetBorders, &TabSheetShop,    &TabSheetChat};
    for (int i = 0; i < 6; ++i) {
        *sheets[i] = new QWidget();
        (*sheets[i])->setObjectName(names[i]);
        // Tab order matters: PageChange, helpContexts and setTabVisible(5) use indices 0..5 in
        // this order, with chat last.
        Pages->addTab(*sheets[i], QString());
    }
    connect(Pages, &QTabWidget::currentChanged, this, [this] { PageChange(); });

    auto makeButton = [this](const char* name, int x) {
        auto* button = new QPushButton(this);
        button->setObjectName(name);
        button->setGeometry(x, 434, 100, 24);
        // Enter in an edit does not end the turn; a focused button takes Enter itself.
        button->setAutoDefault(false);
        // Lets eventFilter turn Return and Enter on the button into a click.
        button->installEventFilter(this);
        return button;
    };
    NextButton = makeButton("BitBtn1", 318);
    PassButton = makeButton("BitBtn3", 424);
    ExitButton = makeButton("BitBtn2", 530);
    HelpButton = makeButton("BitBtn4", 4);
    NextButton->setEnabled(false);
    connect(NextButton, &QPushButton::clicked, this, [this] { PressNext(); });
    connect(PassButton, &QPushButton::clicked, this, [this] { PressPass(); });
    connect(ExitButton, &QPushButton::clicked, this, [this] { ExitClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpContext); });
    // F1 opens the open page's topic, as the help button does.
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, HelpButton, &QPushButton::click);
    ExtraExit = MakeHiddenButton(this, "ExtraExit");
    connect(ExtraExit, &QPushButton::clicked, this, [this] { PressExtraExit(); });

    StatusBar = new TStatusBar(this);
    StatusBar->setGeometry(0, 460, 640, 20);
    ChatSignal = new QFrame(StatusBar);
    ChatSignal->setObjectName("ChatSignal");
    ChatSignal->setAutoFillBackground(true);
    const QRect lamp = StatusBar->Panel(5)->geometry();
    // The lamp is centred in panel 5: the widths of panels 0..4 (500) plus five 2-pixel gaps put
    // the panel at x 510. Adding 5 gives 515, so the 10-pixel lamp sits in the middle of its 20
    // pixels.
    ChatSignal->setGeometry(70 + 120 + 120 + 80 + 110 + 5 * 2 + 5, 6, 10, 10);
    (void)lamp;
    SetPaletteColor(*ChatSignal, QPalette::Window, clRed);

    TurnClock = new QTimer(this);
    TurnClock->setObjectName("Timer1");
    TurnClock->setInterval(1000);
    connect(TurnClock, &QTimer::timeout, this, [this] { TurnClockTick(); });
    KeepAliveTimer = new QTimer(this);
    KeepAliveTimer->setObjectName("Timer2");
    // 300000 ms is five minutes. The timer starts at creation and keeps running between turns;
    // KeepAliveTick decides whether to send.
    KeepAliveTimer->setInterval(300000);
    connect(KeepAliveTimer, &QTimer::timeout, this, [this] { KeepAliveTick(); });
    KeepAliveTimer->start();

    SaveDialog = new QFileDialog(this);
    SaveDialog->setObjectName("SaveDialog1");
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setDefaultSuffix("kordalt");
    FitFileDialog(*SaveDialog);
}

void TMain::FormCreate() {
    BuildFrame();
    BuildInfoPage();
    BuildEconomyPage();
    BuildSciencePage();
    BuildBordersPage();
    BuildShopPage();
    // The battle list starts empty; RebuildBattleList fills it on activation.
    BattleUnits.clear();
    Localize();
    LoadGlyphs();
    SetBackgrounds();
    HelpContext = 10;
    Pages->setCurrentIndex(0);
    // Pass has the focus, so its letter keys in eventFilter work at once.
    PassButton->setFocus();
    // From here on, every activation of the window refills the screen through FormActivate.
    SetActivationHandler(this, [this] { FormActivate(); });
}

void TMain::Localize() {
    DropBorderOnSmallScreen(*this);
    setWindowTitle(Qs(LangText(kMainCaption)));
    QPushButton* buttons[4] = {NextButton, ExitButton, PassButton, HelpButton};
    for (int i = 0; i < 4; ++i) {
        buttons[i]->setToolTip(Qs(LangText(kMainButtonHints[i])));
        buttons[i]->setText(Qs(LangText(kMainButtonCaptions[i])));
    }
    static constexpr TText tabTexts[6] = {kInfoTab,    kEconomyTab, kScienceTab,
                                          kBordersTab, kShopTab,    kChatTab};
    for (int i = 0; i < 6; ++i) Pages->setTabText(i, Qs(LangText(tabTexts[i])));
    LocalizeInfoPage();
    LocalizeEconomyPage();
    LocalizeSciencePage();
    LocalizeBordersPage();
    LocalizeShopPage();
    SaveDialog->setDirectory(QString::fromStdString(ProgramDirectory()));
    SaveDialog->setWindowTitle(Qs(LangText(kSaveDialogTitle)));
    SaveDialog->setNameFilter(DialogFilter(Qs(LangTextRaw(kSavedGameFilter))));
    ApplyLanguageFont(this);
    // These calls run after ApplyLanguageFont, so the line fitting uses the language's font.
    for (TScrollTextPanel* panel : {Shop.HelpScroll, Economy.HelpScroll, Science.HelpScroll})
        FitScrollLines(*panel);
}

void TMain::LoadGlyphs() {
    // Without the picture list, every button keeps its plain look.
    if (!PictureList) return;
    const std::pair<TExSpeedButton*, int> speedButtons[] = {{Borders.ShowGraph, 25}, {Borders.RestAll, 26},
                                                            {Science.RecallAll, 24}, {Shop.Purchase, 27},
                                                            {Info.SaveGame, 17},     {Info.Settings, 10}};
    for (const auto& [button, index] : speedButtons) {
        QImage glyph;
        // Speed buttons get the strip even when the load fails. SetNumGlyphs(2) tells them it
        // holds two pictures side by side.
        PictureList->LoadGlyph(glyph, index);
        button->SetGlyph(glyph);
        button->SetNumGlyphs(2);
        button->SetLayout(blGlyphLeft);
    }
    const std::pair<QPushButton*, int> bitButtons[] = {
        {NextButton, 14}, {HelpButton, 15}, {PassButton, 16}, {ExitButton, 13}};
    for (const auto& [button, index] : bitButtons) {
        QImage glyph;
        PictureList->LoadGlyph(glyph, index);
        if (glyph.isNull()) continue;
        // The first of the glyph's two pictures, its lower-left colour transparent.
        QImage face = glyph.copy(0, 0, glyph.height(), glyph.height()).convertToFormat(QImage::Format_ARGB32);
        // The lower-left pixel's colour is cleared everywhere in the picture, not only at the
        // edges.
        const QRgb transparent = face.pixel(0, face.height() - 1);
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                if (face.pixel(x, y) == transparent) face.setPixel(x, y, qRgba(0, 0, 0, 0));
        button->setIcon(QIcon(QPixmap::fromImage(face)));
    }
}

// The set-up window's background, stretched, behind every page.
void TMain::SetBackgrounds() {
    // Without the set-up window's picture, the pages keep their plain background.
    if (!Start || !Start->SetupBackground || Start->SetupBackground->Picture.isNull()) return;
    const QPixmap picture = QPixmap::fromImage(Start->SetupBackground->Picture.scaled(632, 429));
    const std::pair<QWidget*, const char*> pages[] = {
        {TabSheetInfo, "Image1"},    {TabSheetEconomy, "Image2"}, {TabSheetScience, "Image3"},
        {TabSheetBorders, "Image4"}, {TabSheetShop, "Image5"},    {TabSheetChat, "Image7"}};
    for (const auto& [page, name] : pages) {
        QLabel* image = MakeLabel(page, name, 0, 0, 632, 429);
        image->setPixmap(picture);
        // Lowered below the page's other children, so every control is drawn over the picture.
        image->lower();
    }
}

TTurnResult TMain::RunTurn() {
    // Clears the previous turn's result. FinishModal and reject then act only on presses made in
    // this turn.
    modalResult_ = 0;
    MainState.TurnResult.reset();
    // The turn's clock runs from here to the end of the turn, across dialogs.
    turnClock_ = 0;
    pendingPress_ = TClockPress::None;
    setAttribute(Qt::WA_ShowModal, true);  // shown before exec, so modal from the start
    show();
    // Called directly because FormActivate checks isVisible, which show() has just made true.
    FormActivate();
    const int result = ExecModal(*this);
    // Results 1 and 2 come from Next (and the hidden exit) and Pass. Result 3 (Exit or the close
    // box) and anything else mean Quit.
    if (result == 1) return TTurnResult::Next;
    if (result == 2) return TTurnResult::Pass;
    return TTurnResult::Quit;
}

void TMain::FormActivate() {
    // A hidden window does not become active.
    if (PlayMode.TurnShown != 1 || !isVisible()) return;
    if (Game.MapSize < 50 || Game.MapSize > 100) FatalExit(kBadMapSizeExitCode, "map size out of range");
    const uint8_t gos = Game.CurrentGos;
    // All entries are zeroed first, so neighbours left over from a previous state's turn do not
    // remain. Without a Map, only CurrentGos gets 1.
    for (int j = 1; j <= MaxGos; ++j) MainState.GosBorders[j] = 0;
    for (int j = 1; j <= Game.GosCount; ++j)
        if (j != gos)
            MainState.GosBorders[j] = Map && Map->AreNeighbours(gos, static_cast<uint8_t>(j)) ? 1 : 0;
    MainState.GosBorders[gos] = 1;
    DrawMiniMap();
    // The graph button is offered only at difficulty 0, from the second year on, and in a local
    // game.
    Borders.ShowGraph->setVisible(Game.DifficultyLevel == 0 && Game.Year > 1 && LocalGame());
    Borders.WorldMapItem->setEnabled(WholeWorldVisible());
    Borders.WorldMapItem->setVisible(WholeWorldVisible());
    UpdateStatusPanels(ClockPanelSeconds());
    Pages->setTabVisible(5, !LocalGame());
    if (LocalGame()) ChatSignal->hide();
    if (PlayMode.IsInternetGame && PlayMode.GameMode == kServer && network)
        network->SendGameUpdate(Game.Year, LangText(kWebLanguage));
    Info.SaveGame->setEnabled(PlayMode.MaySave());
    // The grid keeps at least one row even when no state lives.
    Borders.dgrCountries->SetRowCount(std::max(1, CountLiveGos()));
    Borders.dgrCountries->viewport()->update();
    FillKordaltList(gos);
    MainState.TurnResult.reset();
    NextButton->setEnabled(false);
    StatusBar->Panel(0)->setText(Qs(FormatText(LangText(kStatusYear), {Game.Year})));
    StatusBar->Panel(1)->setText(Qs(CurrentRec().Name.Str()));
    StatusBar->Panel(2)->setText(Qs(CurrentRec().PlayerName.Str()));
    Info.EventsText->clear();
    Info.ChronicleText->clear();
    SetFontColor(Info.ChronicleText, clBlack);
    Info.BattleText->clear();
    Info.BattleCharts->hide();
    RebuildBattleList();
    FillEvents();
    ShowChronicle(Info.ChronicleText, Game.BattleChronicle);
    // Marks the science page for rebuilding, so the next PageChange to it refreshes once.
    MainState.ScienceDirty = true;
    StartScrollPanels(ScrollHelpOn());
    RecallIdleFrontSoldiers(Game.CurrentGos);
    const int page = MainState.RememberPage ? LastPage : 0;
    // setCurrentIndex on the page already shown emits no currentChanged, so PageChange is called
    // directly to refresh it.
    if (Pages->currentIndex() == page)
        PageChange();
    else
        Pages->setCurrentIndex(page);
    ShowChronicle(Borders.ChronicleText, Game.BattleChronicle);
    // The guard avoids restarting an active timer, which would shift the tick's phase on every
    // reactivation.
    if (!TurnClock->isActive()) TurnClock->start();
}

void TMain::FormDeactivate() {
    if (PlayMode.TurnShown != 1) return;
    StartScrollPanels(false);
    // RememberPage reopens this page at the next activation.
    LastPage = Pages->currentIndex();
}

// The settings dialog's box; without the dialog, the settings file's key.
bool TMain::ScrollHelpOn() const {
    if (Preference) return Preference->CheckBoxScroll->isChecked();
    return LanguageFile && LanguageFile->ReadBool("Preferences", "ShowScrollHelp", false);
}

void TMain::StartScrollPanels(bool active) {
    Shop.HelpScroll->SetActive(active);
    Economy.HelpScroll->SetActive(active);
    Science.HelpScroll->SetActive(active);
}

void TMain::showEvent(QShowEvent* event) {
    HidePreviousScreen();
    QDialog::showEvent(event);
}

void TMain::hideEvent(QHideEvent* event) {
    // Dropping the held press keeps it from firing at the start of the next turn.
    TurnClock->stop();
    pendingPress_ = TClockPress::None;
    QDialog::hideEvent(event);
}

void TMain::UpdateStatusPanels(int seconds) {
    // For example, 125 seconds gives m 2 and "2:05"; the seconds are padded to two digits.
    const int64_t m = Trunc(seconds / 60.0L);
    StatusBar->Panel(7)->setText(Dec(m) + ":" + QString("%1").arg(seconds - 60 * m, 2, 10, QChar('0')));
    const TGosRec& rec = CurrentRec();
    StatusBar->Panel(3)->setText(Dollars(rec.Money));
    QStringList levels;
    for (const TResearchRec& r : rec.Research) levels << Dec(r.Level);
    // One level per research branch, joined by colons, such as "3:1:2".
    StatusBar->Panel(4)->setText(levels.join(':'));
}

void TMain::TurnClockTick() {
    int s = ClockSeconds();
    // Capped at 86399, so the day fraction stays below 1.
    if (s < kSecondsPerDay - 1) ++s;
    turnClock_ = static_cast<double>(s) / kSecondsPerDay;
    const int minutes = (s / 60) % 60;
    const int seconds = s % 60;
    // A press held back while the player answered a question comes first.
    if (pendingPress_ != TClockPress::None && dialogsOpen_ == 0)
        ClockPress(std::exchange(pendingPress_, TClockPress::None));
    if (MainState.AutoPass[Game.CurrentGos]) ClockPress(TClockPress::Pass);
    // minutes equals the limit during a whole minute, so Next is pressed once TurnMinutes minutes
    // have passed; with a 5-minute limit, that is at second 300.
    if (PlayMode.TurnMinutes > 0 && minutes == PlayMode.TurnMinutes) ClockPress(TClockPress::Next);
    UpdateStatusPanels(ClockPanelSeconds());
    if (!LocalGame()) {
        const TColor lamp = PaletteColor(*ChatSignal, QPalette::Window);
        // The lamp flips between red and blue on each tick, blinking once every two seconds.
        SetPaletteColor(*ChatSignal, QPalette::Window, ColorToRGB(lamp) == clRed ? clBlue : clRed);
        const TExitGame exitGame = network ? network->ExitGame() : TExitGame::None;
        // Losing the game or the session ends the turn through the hidden exit, so RunTurn returns
        // Next.
        if (exitGame == TExitGame::ClosedByServer || exitGame == TExitGame::SessionLost)
            ClockPress(TClockPress::ExtraExit);
        // A client who took the server's role in his turn may save at once.
        Info.SaveGame->setEnabled(PlayMode.MaySave());
        // True at seconds 1, 11, 21 and so on, so the chat's player list is rebuilt every ten
        // seconds.
        if ((seconds + 9) % 10 == 0) RebuildChatPlayers();
    }
}

// While a box or dialog of the screen is open the press waits for the next
// tick after it closes, so the player's answer is acted on first.
void TMain::ClockPress(TClockPress press) {
    // A hidden screen's turn has already ended, so a late tick presses nothing.
    if (!isVisible()) return;
    if (dialogsOpen_ > 0) {
        // Only the first press is held; later ones made while the dialog stays open are dropped.
        if (pendingPress_ == TClockPress::None) pendingPress_ = press;
        return;
    }
    switch (press) {
        case TClockPress::Next:
            PressNext();
            break;
        case TClockPress::Pass:
            PressPass();
            break;
        case TClockPress::ExtraExit:
            PressExtraExit();
            break;
        case TClockPress::None:
            break;
    }
}

int TMain::ExecOver(QDialog& dialog) {
    // Records the open page and stops the scrolling help before the dialog takes the screen.
    FormDeactivate();
    // A counter rather than a flag, so nested dialogs keep presses held until the last one closes.
    ++dialogsOpen_;
    const int result = ExecModal(dialog);
    --dialogsOpen_;
    return result;
}

// Rounds the stored day fraction back to whole seconds. For example, 0.5 gives 43200.
int TMain::ClockSeconds() const { return static_cast<int>(Round(turnClock_ * kSecondsPerDay)); }

// The clock's panel: the time spent in a local game, else the time left
// (the time spent when the turn has no limit).
int TMain::ClockPanelSeconds() const {
    const int spent = ClockSeconds() % 3600;
    // For example, with a 5-minute limit and 90 seconds spent, the panel shows 210 seconds,
    // written "3:30".
    return LocalGame() || PlayMode.TurnMinutes <= 0 ? spent : PlayMode.TurnMinutes * 60 - spent;
}

void TMain::KeepAliveTick() {
    if (PlayMode.IsInternetGame && PlayMode.GameMode == kServer && network)
        network->SendGameUpdate(Game.Year, LangText(kWebLanguage));
}

void TMain::Autosave() {
    std::string name = "autosave";
    if (!LocalGame()) MakeAutosaveName(name);
    // Never saves at difficulty 2 or on a network client; a network game uses the name
    // MakeAutosaveName builds.
    if (Game.DifficultyLevel == 2 || PlayMode.GameMode == kNetworkClient) return;
    SaveReporting(FileSystemName(name + ".kordalt"));
}

void TMain::SaveReporting(const std::string& fileName) {
    try {
        SaveGame(fileName);
    } catch (const ESaveError& e) {
        // A failed save is only reported; the turn goes on.
        Tell(e.what());
    }
}

void TMain::NextClick() {
    Autosave();
    MainState.TurnResult = TTurnResult::Next;
}

void TMain::PassClick() {
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    // Ctrl+Shift+Pass toggles this state's automatic pass. While it is on, the first tick of each
    // of its turns presses Pass.
    if ((mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)) MainState.AutoPass.flip(Game.CurrentGos);
    Autosave();
    MainState.TurnResult = TTurnResult::Pass;
}

void TMain::PressNext() {
    // The modal result is set before the handler, so FinishModal sees it even though the handler
    // may open a box first.
    modalResult_ = 1;
    NextClick();
    FinishModal();
}

void TMain::PressPass() {
    modalResult_ = 2;
    PassClick();
    FinishModal();
}

void TMain::PressExtraExit() {
    // Uses result 1, so the hidden exit ends the turn as Next.
    modalResult_ = 1;
    ExtraExitClick();
    FinishModal();
}

void TMain::ExtraExitClick() { MainState.TurnResult = TTurnResult::Next; }

void TMain::Tell(const std::string& text) {
    FormDeactivate();
    ++dialogsOpen_;
    ShowMessageBox(TMsgType::Plain, Qs(text));
    --dialogsOpen_;
}

bool TMain::Ask(const std::string& text) {
    FormDeactivate();
    ++dialogsOpen_;
    const bool yes = AskYesNo(Qs(text));
    --dialogsOpen_;
    return yes;
}

bool TMain::AskSaveOnExit() {
    // Asks only when the ConfirmSaveGame preference is set and this program holds the game,
    // locally or as the server.
    const bool confirm = LanguageFile && LanguageFile->ReadBool("Preferences", "ConfirmSaveGame", false);
    return confirm && (PlayMode.GameMode == kServer || PlayMode.GameMode == kLocalGame) &&
           Ask(LangText(kSaveBeforeLeavingQuestion));
}

void TMain::ExitClick() {
    if (!Ask(LangText(kEndGameQuestion))) return;
    // An Internet game is never offered a save.
    if (!PlayMode.IsInternetGame && AskSaveOnExit()) SaveGameClick();
    // The Quit result is set before FinishModal, so FormClose lets the window close without asking
    // again.
    MainState.TurnResult = TTurnResult::Quit;
    modalResult_ = 3;
    FinishModal();
}

bool TMain::FormClose() {
    // A button has already decided the turn, so the window closes without asking.
    if (MainState.TurnResult) return true;
    if (!Ask(LangText(kEndGameQuestion))) {
        // The player chose to stay; the cleared result lets the next press start over.
        modalResult_ = 0;
        return false;
    }
    const bool confirm = LanguageFile && LanguageFile->ReadBool("Preferences", "ConfirmSaveGame", false);
    if (confirm && (PlayMode.GameMode == kServer || PlayMode.GameMode == kLocalGame) &&
        Ask(LangText(kSaveBeforeLeavingQuestion)))
        SaveGameClick();
    // Closing by the close box counts as Quit.
    modalResult_ = 3;
    return true;
}

void TMain::FinishModal() {
    // Does nothing after the window is hidden, so a second press in the same turn cannot call done
    // twice.
    if (modalResult_ == 0 || !isVisible()) return;
    if (!FormClose()) return;
    done(modalResult_);
}

// The close box: the close handler asks when no button ended the turn.
void TMain::reject() {
    if (!isVisible()) return;
    if (!MainState.TurnResult && !FormClose()) return;
    // With a result already set by a button, that result is kept; otherwise the close box ends the
    // game as Quit.
    done(modalResult_ != 0 ? modalResult_ : 3);
}

void TMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape passes the turn instead of QDialog's default rejection.
        PressPass();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Return and Enter click the watched button; setAutoDefault(false) keeps them from
            // reaching a default button instead.
            button->click();
            return true;
        }
    }
    if (watched == PassButton && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Only the lower-case keys "a" and "p" pass, and only while Pass has the focus.
        if (text == "a" || text == "p") {
            PressPass();
            return true;
        }
    }
    if (watched == static_cast<QObject*>(Info.ChatEdit) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ChatEditKeyPress(key);
            return true;
        }
    }
    // Keys that NameKeyRefused rejects are swallowed before they reach the name box.
    if (watched == static_cast<QObject*>(Shop.EditName) && event->type() == QEvent::KeyPress &&
        NameKeyRefused(static_cast<QKeyEvent*>(event)))
        return true;
    if (Borders.ChronicleText && watched == Borders.ChronicleText->viewport() &&
        event->type() == QEvent::MouseMove && isActiveWindow())
        Borders.ChronicleText->setFocus();
    if (watched == TabSheetChat && event->type() == QEvent::Hide) TabSheetChatExit();
    return QDialog::eventFilter(watched, event);
}

void TMain::SaveGameClick() {
    if (PlayMode.IsInternetGame) return;
    // Suggests the file name "<player name>_<year>", for example "Ivan_12".
    const std::string name = FormatText(Cp("%s_%d"), {CurrentRec().PlayerName.Str(), Game.Year});
    SaveDialog->selectFile(Qs(name));
    // Runs through ExecOver, so the turn clock cannot end the turn while the dialog is open.
    if (ExecOver(*SaveDialog) != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return;
    SaveReporting(SaveDialog->selectedFiles().first().toStdString());  // a path: UTF-8
}

void TMain::SettingsClick() {
    if (!Preference) return;
    Preference->Prepare(false);
    ExecOver(*Preference);
    // The scrolling help follows the dialog's box at once, not only at the next activation.
    StartScrollPanels(Preference->CheckBoxScroll->isChecked());
}

void TMain::PageChange() {
    const int page = Pages->currentIndex();
    // Help topics for pages 0..5. For example, the shop (page 4) opens topic 14, and the chat page
    // 16.
    static constexpr int helpContexts[6] = {10, 11, 12, 13, 14, 16};
    // No page is current (-1) while the tab widget is empty.
    if (page < 0 || page > 5) return;
    HelpContext = helpContexts[page];
    switch (page) {
        case 1:
            RefreshEconomyPage();
            break;
        case 2:
            if (MainState.ScienceDirty) RefreshSciencePage();
            break;
        case 3:
            RefreshBordersPage();
            break;
        case 4:
            // Each visit to the shop resets the name box to the language's default name.
            Shop.EditName->setText(Qs(LangText(kDefaultKordaltName)));
            RefreshShopPrice();
            break;
        case 5:
            Info.ChatExCheckListBox->show();
            // Opening the chat page turns the blinking lamp off.
            ChatSignal->hide();
            break;
        default:
            break;
    }
}

}  // namespace kordalt
