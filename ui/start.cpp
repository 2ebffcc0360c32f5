/*
 * Holds the shared pieces of the game's full-screen windows together with the new-game window
 * TStart. TScreenDialog gives each screen a fixed size and ignores Escape, TImage paints a
 * picture, TRadioGroup wraps a button group, and the Make helpers build the common labels, buttons
 * and panel. TStart stacks a progress page under a set-up page and raises one or the other. Its
 * set-up controls feed StatesCount, MapSide and HumanCount, while BeginMapGeneration and
 * EndMapGeneration frame a map generation. Progress reaches the bars through the hooks that
 * InstallProgress puts into QtGameUi.
 */
#include "ui/start.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>
#include <vector>

#include "controls/classic.h"
#include "controls/ex_label.h"
#include "controls/scroll_text_panel.h"
#include "controls/slider.h"
#include "controls/speed_button.h"
#include "controls/spin_edit.h"
#include "game/game_state.h"
#include "game/language_file.h"
#include "game/new_game.h"
#include "game/player_actions.h"
#include "game/rules_data.h"
#include "platform/program_path.h"
#include "ui/help_window.h"
#include "ui/map_drawing.h"
#include "ui/picture_store.h"
#include "ui/screens.h"
#include "ui/ui_support.h"
#include "ui/windows.h"

namespace kordalt {

// These hold the digits 1 to 3 until Localize replaces them with the language texts;
// ApplyDifficulty shows the entry of the chosen level.
std::array<QString, 3> DifficultyTexts{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};

namespace {

constexpr int kWidth = TScreenDialog::kWidth, kHeight = TScreenDialog::kHeight;
constexpr int kPreviewSide = 300;
// The range of the states count; HumansEdit's upper bound and the difficulty percentage both
// follow from it.
constexpr int kMinStates = 2, kMaxStates = 20;
// Map sides run from 50 to 100 in steps of 5, which gives eleven positions.
constexpr int kMinSide = 50, kMaxSide = 100, kSideStep = 5;
constexpr unsigned kIntroInterval = 70;
// The item index of the expert level in the difficulty group.
constexpr int kExpert = 2;
constexpr int kHelpTopic = 8;
constexpr qint64 kProgressFrameMs = 40;  // 25 frames a second

// A label's text: line breaks of every kind shown as such.
QString LabelText(TText text) { return NormalizeLineBreaks(Qs(LangText(text))); }

QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

TExSlider* MakeSlider(QWidget* parent, const char* name, QRect geometry, int minValue, int maxValue,
                      int step) {
    auto* slider = new TExSlider(parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setGeometry(geometry);
    slider->SetMinValue(minValue);
    slider->SetMaxValue(maxValue);
    slider->SetIncrement(step);
    // Every slider starts at its maximum.
    slider->SetValue(maxValue);
    return slider;
}

QProgressBar* MakeProgressBar(QWidget* parent, const char* name, QRect geometry) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(geometry);
    // A range of 0 to 100 holds only until OnStartProgress sets the real maximum.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

// The language picture `key`, null when it is not configured or cannot be read.
QImage LanguagePicture(int32_t n) {
    // The result is null without a language file, with an empty file name, or when the file cannot
    // be read as an image.
    if (!LanguageFile) return {};
    const std::string file = LanguageFile->GetImageFileName(n);
    return file.empty() ? QImage() : QImage(Qs(file));
}

}  // namespace

TScreenDialog::TScreenDialog(const char* name, QWidget* parent) : QDialog(parent) {
    setObjectName(QString::fromLatin1(name));
    // Every screen derived from this class has the fixed size of 640 x 480.
    setFixedSize(kWidth, kHeight);
}

void TScreenDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is swallowed here so that QDialog does not reject the window; all other keys go the
    // usual way.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

TExSpeedButton* MakeGameButton(QWidget* parent, const char* name, QRect geometry) {
    auto* button = new TExSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->SetFlat(true);
    button->SetTransparent(true);
    button->SetLayout(blGlyphRight);
    button->SetWordWrap(true);
    button->SetFontColor(clWhite);
    return button;
}

TExLabel* MakeShadowLabel(QWidget* parent, const char* name, QRect geometry, int pointSize, TColor colour) {
    auto* label = new TExLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->SetAutoSize(false);
    label->setGeometry(geometry);
    label->SetAlignment(taCenter);
    label->SetTransparent(true);
    label->SetWordWrap(true);
    label->SetShadowColor(clBlack);
    label->SetFontColor(colour);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QWidget* MakeButtonPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("ButtonPanel"));
    panel->setGeometry(kButtonPanelRect);
    panel->setAutoFillBackground(true);
    SetPaletteColor(*panel, QPalette::Window, kButtonPanelColour);
    return panel;
}

void LoadButtonGlyph(TExSpeedButton& button, int fragment) {
    // Without the picture store the button keeps whatever glyph it had.
    if (!PictureList) return;
    QImage glyph;
    PictureList->LoadGlyph(glyph, fragment);
    button.SetGlyph(glyph);
    button.SetNumGlyphs(2);
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::paintEvent(QPaintEvent*) {
    // A null picture draws nothing, so the parent's background shows through.
    if (Picture.isNull()) return;
    QPainter painter(this);
    // With Stretch the picture is scaled to the control's whole rectangle. Otherwise it keeps its
    // own size at the top left and is cut off where it is larger than the control.
    if (Stretch)
        painter.drawImage(rect(), Picture);
    else
        painter.drawImage(0, 0, Picture);
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    // Reports the released button and the position in whole pixels, relative to this control.
    emit OnMouseUp(event->button(), event->position().toPoint().x(), event->position().toPoint().y());
}

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), buttons_(new QButtonGroup(this)) {
    // The box owns this layout; SetItems adds each radio button to it, one under the other.
    new QVBoxLayout(this);
    // Only clicks by the user reach OnClick; a check made through SetItemIndex does not emit it.
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int) { emit OnClick(); });
}

void TRadioGroup::SetItems(const QStringList& items) {
    // The chosen index survives a rebuild, for example a change of language: with item 1 chosen,
    // item 1 of the new list is chosen again. If the new list has no such item, nothing stays
    // chosen.
    const int index = ItemIndex();
    // Deleting a button also takes it out of the group and out of the layout.
    for (QAbstractButton* button : buttons_->buttons()) delete button;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setObjectName(QStringLiteral("Item%1").arg(i));
        buttons_->addButton(button, i);
        layout()->addWidget(button);
    }
    SetItemIndex(index);
}

int TRadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    // An index that names no button, such as -1, clears the choice instead.
    if (QAbstractButton* button = buttons_->button(index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = buttons_->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that one step.
        buttons_->setExclusive(false);
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
}

int TRadioGroup::ItemCount() const { return static_cast<int>(buttons_->buttons().size()); }

TStart::TStart(QWidget* parent) : TScreenDialog("Start", parent) {
    // The progress page is created first and the set-up page second, so the set-up page starts in
    // front and ProgressPageShown starts false.
    BuildProgressPage();
    BuildSetupPage();
    ConnectEvents();
    // Localize needs the built controls and fills the radio group, so only after it can item 0 be
    // chosen.
    Localize();
    RadioGroupDiffLevel->SetItemIndex(0);
    LoadGlyphs();
    // The hooks installed here capture this window; the destructor removes them.
    InstallProgress();
    StatesSlider->SetValue(kMaxStates);
    StatesMin->setText(QString::number(kMinStates));
    StatesMax->setText(QString::number(kMaxStates));
    StatesValue->setText(QString::number(kMaxStates));
    MapSizeSlider->SetValue(kMaxSide);
    MapSizeMin->setText(QString::number(kMinSide));
    MapSizeMax->setText(QString::number(kMaxSide));
    MapSizeValue->setText(QString::number(kMaxSide));
    InstallHelpKey(this, kHelpTopic);
    SetActivationHandler(this, [this] { FormActivate(); });
}

TStart::~TStart() {
    // Both hooks capture this window, so they are cleared before it is destroyed.
    QtGameUi().OnStartProgress = nullptr;
    QtGameUi().OnSetProgress = nullptr;
}

void TStart::BuildSetupPage() {
    SetupPage = new QWidget(this);
    SetupPage->setObjectName(QStringLiteral("Panel4"));
    SetupPage->setGeometry(0, 0, kWidth, kHeight);
    // The page covers the progress page also when its picture is hidden.
    SetupPage->setAutoFillBackground(true);
    // The paper colour shows wherever the set-up picture is null or hidden.
    SetPaletteColor(*SetupPage, QPalette::Window, kPaperColour);
    SetupBackground = new TImage(SetupPage);
    SetupBackground->setObjectName(QStringLiteral("Image3"));
    SetupBackground->setGeometry(0, 0, kWidth, kHeight);
    // Over the picture, which other windows show without the panel.
    MakeButtonPanel(SetupPage);

    LabelDiffLevel = MakeLabel(SetupPage, "LabelDiffLevel", {10, 10, 300, 20});
    LabelDiffLevel->setAlignment(Qt::AlignCenter);
    LabelDiffLevel->setAutoFillBackground(true);
    SetPaletteColor(*LabelDiffLevel, QPalette::Window, clNavy);
    SetPaletteColor(*LabelDiffLevel, QPalette::WindowText, clWhite);
    RadioGroupDiffLevel = new TRadioGroup(SetupPage);
    RadioGroupDiffLevel->setObjectName(QStringLiteral("RadioGroupDiffLevel"));
    RadioGroupDiffLevel->setGeometry(10, 30, 300, 80);
    DifficultyAbout = MakeLabel(SetupPage, "Label16", {10, 112, 300, 60});
    DifficultyAbout->setWordWrap(true);
    DifficultyAbout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    StatesLabel = MakeLabel(SetupPage, "Label1", {10, 172, 250, 16});
    StatesSlider = MakeSlider(SetupPage, "ExSlider1", {10, 188, 250, 30}, kMinStates, kMaxStates, 1);
    StatesMin = MakeLabel(SetupPage, "Label2", {10, 218, 40, 14});
    StatesMax = MakeLabel(SetupPage, "Label3", {220, 218, 40, 14});
    StatesMax->setAlignment(Qt::AlignRight);
    StatesValue = MakeLabel(SetupPage, "Label4", {268, 194, 40, 18});

    MapSizeLabel = MakeLabel(SetupPage, "Label5", {10, 236, 250, 16});
    MapSizeSlider = MakeSlider(SetupPage, "ExSlider2", {10, 252, 250, 30}, kMinSide, kMaxSide, kSideStep);
    MapSizeMin = MakeLabel(SetupPage, "Label6", {10, 282, 40, 14});
    MapSizeMax = MakeLabel(SetupPage, "Label7", {220, 282, 40, 14});
    MapSizeMax->setAlignment(Qt::AlignRight);
    MapSizeValue = MakeLabel(SetupPage, "Label8", {268, 258, 40, 18});

    HumansLabel = MakeLabel(SetupPage, "Label9", {10, 300, 160, 32});
    HumansEdit = new TExSpinEdit(SetupPage);
    HumansEdit->setObjectName(QStringLiteral("ExSpinEdit1"));
    HumansEdit->setGeometry(180, 304, 60, 22);
    HumansEdit->SetEditorEnabled(false);
    HumansEdit->SetMinValue(1);
    // The states count bounds the human count from the start.
    HumansEdit->SetMaxValue(kMaxStates);
    HumansEdit->SetValue(1);
    DifficultyLabel = MakeLabel(SetupPage, "Label14", {10, 336, 160, 16});
    DifficultyPercent = MakeLabel(SetupPage, "Label15", {180, 336, 80, 16});
    // With the slider at its maximum of 20 states, the percentage starts at 20 * 5 = 100 %.
    DifficultyPercent->setText(QString::number(kMaxStates * 5) + QStringLiteral(" %"));

    IntroScroll = new TScrollTextPanel(SetupPage);
    IntroScroll->setObjectName(QStringLiteral("ScrollTextPanel1"));
    IntroScroll->setGeometry(10, 358, 300, 112);
    IntroScroll->SetCycled(true);
    IntroScroll->SetInterval(kIntroInterval);
    IntroScroll->SetAlignment(taCenter);

    // The status label runs from y = 12 down to y = 334, past the preview's lower edge at 310, and
    // its bottom-aligned text shows below the preview.
    MapStatus = MakeLabel(SetupPage, "Label12", {325, 12, kPreviewSide, 322});
    MapStatus->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    PreviewFrame = new QFrame(SetupPage);
    PreviewFrame->setObjectName(QStringLiteral("Shape1"));
    PreviewFrame->setGeometry(323, 8, kPreviewSide + 4, kPreviewSide + 4);
    PreviewFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    PreviewFrame->setLineWidth(2);
    Preview = new TImage(SetupPage);
    Preview->setObjectName(QStringLiteral("Image1"));
    Preview->setGeometry(325, 10, kPreviewSide, kPreviewSide);
    // The preview gets its own white picture at once, so DrawPreview always has a picture to paint
    // into; the preview stays hidden until EndMapGeneration.
    Preview->Picture = QImage(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
    Preview->Picture.fill(Qt::white);
    Preview->hide();

    GenerateMapButton = MakeGameButton(SetupPage, "ExSpeedButton1", {325, 340, 148, 62});
    ChooseTerritoryButton = MakeGameButton(SetupPage, "ExSpeedButton2", {477, 340, 148, 62});
    // The territory button shows only after a map has been made, when EndMapGeneration reveals it.
    ChooseTerritoryButton->hide();
    ExitButton = MakeGameButton(SetupPage, "SpeedButton3", {325, 406, 148, 62});
    HelpButton = MakeGameButton(SetupPage, "SpeedButton4", {477, 406, 148, 62});
}

void TStart::BuildProgressPage() {
    ProgressPage = new QWidget(this);
    ProgressPage->setObjectName(QStringLiteral("Panel5"));
    ProgressPage->setGeometry(0, 0, kWidth, kHeight);
    // The page fills its own background, so it covers the set-up page whenever it is raised, even
    // without a picture.
    ProgressPage->setAutoFillBackground(true);
    ProgressBackground = new TImage(ProgressPage);
    ProgressBackground->setObjectName(QStringLiteral("Image2"));
    ProgressBackground->setGeometry(0, 0, kWidth, kHeight);
    ProgressBackground->Stretch = true;
    PleaseWait = MakeShadowLabel(ProgressPage, "ExLabel1", {0, 130, kWidth, 40}, 16, clBlack);
    PleaseWait->SetShadowColor(clBtnHighlight);
    ComputersMoveLabel = MakeLabel(ProgressPage, "Label11", {120, 200, 400, 16});
    ComputersMoveBar = MakeProgressBar(ProgressPage, "ProgressBar2", {120, 218, 400, 18});
    BattlesLabel = MakeLabel(ProgressPage, "Label10", {120, 256, 400, 16});
    BattlesBar = MakeProgressBar(ProgressPage, "ProgressBar1", {120, 274, 400, 18});
    YearLabel = MakeLabel(ProgressPage, "Label13", {120, 316, 400, 20});
    // One open dialog lives with the window and is reused by ChooseSavedGame; Localize sets its
    // folder, title and filter.
    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog1"));
    FitFileDialog(*OpenDialog);
    OpenDialog->setOption(QFileDialog::ReadOnly);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setDefaultSuffix(QStringLiteral("kordalt"));
}

void TStart::ConnectEvents() {
    connect(RadioGroupDiffLevel, &TRadioGroup::OnClick, this, &TStart::DifficultyClick);
    connect(StatesSlider, &TExSlider::OnChange, this, &TStart::StatesSliderChange);
    connect(MapSizeSlider, &TExSlider::OnChange, this, &TStart::MapSizeSliderChange);
    connect(HumansEdit, &TExSpinEdit::OnChange, this, &TStart::HumanCountChange);
    connect(GenerateMapButton, &TExSpeedButton::OnClick, this, &TStart::GenerateMapClick);
    connect(ChooseTerritoryButton, &TExSpeedButton::OnClick, this, &TStart::ChooseTerritoryClick);
    connect(ExitButton, &TExSpeedButton::OnClick, this, &TStart::ExitClick);
    connect(HelpButton, &TExSpeedButton::OnClick, this, &TStart::HelpClick);
}

// A bar is drawn at once when it starts and when it ends; in between at most
// once a frame, as drawing at once waits for the display (a progress bar draws
// itself at once whenever its value changes what it shows).
void TStart::InstallProgress() {
    QtGameUi().OnStartProgress = [this](TProgressBar bar, int max) {
        // Any bar value other than Battles selects the computers' move bar.
        QProgressBar* progress = Progress(bar);
        progress->setUpdatesEnabled(false);  // drawn once below
        progress->setRange(0, max);
        progress->setValue(0);
        progress->setUpdatesEnabled(true);
        progress->show();
        // repaint draws at once instead of waiting for the event loop, and restarting the timer
        // counts the next frame from this drawing.
        progress->repaint();
        progressDrawn_.start();
    };
    QtGameUi().OnSetProgress = [this](TProgressBar bar, int position) {
        QProgressBar* progress = Progress(bar);
        // A bar is drawn at once on its last step, when it has never been drawn, or when more than
        // 40 ms have passed. With a step every 10 ms, about every fifth step is drawn at once.
        const bool draw = position >= progress->maximum() || !progressDrawn_.isValid() ||
                          progressDrawn_.hasExpired(kProgressFrameMs);
        progress->setUpdatesEnabled(draw);  // otherwise drawn with the next frame or event
        progress->setValue(position);
        progress->setUpdatesEnabled(true);
        if (draw) progressDrawn_.start();
    };
}

void TStart::Localize() {
    DropBorderOnSmallScreen(*this);
    setWindowTitle(Qs(LangText(kStartCaption)));
    // SetItems keeps the chosen level across a change of language.
    RadioGroupDiffLevel->SetItems(
        {Qs(LangText(kStartTraining)), Qs(LangText(kStartNormal)), Qs(LangText(kStartExpert))});
    DifficultyTexts = {LabelText(kStartTrainingAbout), LabelText(kStartNormalAbout),
                       LabelText(kStartExpertAbout)};
    StatesLabel->setText(LabelText(kStartStates));
    MapSizeLabel->setText(LabelText(kStartMapSize));
    HumansLabel->setText(LabelText(kStartHumans));
    DifficultyLabel->setText(LabelText(kStartDifficulty));
    MapStatus->setText(LabelText(kStartMap));
    GenerateMapButton->SetCaption(Qs(LangText(kStartGenerateMap)));
    ChooseTerritoryButton->SetCaption(Qs(LangText(kStartChooseTerritory)));
    ExitButton->SetCaption(Qs(LangText(kStartExit)));
    HelpButton->SetCaption(Qs(LangText(kStartHelp)));
    PleaseWait->SetCaption(Qs(LangText(kStartPleaseWait)));
    ComputersMoveLabel->setText(LabelText(kStartComputersMove));
    BattlesLabel->setText(LabelText(kStartBattles));
    // Without a readable language picture, the previous progress picture stays.
    if (const QImage progress = LanguagePicture(4); !progress.isNull())
        ProgressBackground->Picture = progress;
    if (LanguageFile) {
        std::vector<std::string> lines;
        // The intro's current lines go to LoadIntro as plain strings, and whatever it leaves in
        // the list becomes the intro's new text.
        for (const QString& line : IntroScroll->Lines()) lines.push_back(Cs(line));
        LanguageFile->LoadIntro(0, lines);
        QStringList intro;
        for (const std::string& line : lines) intro << Qs(line);
        IntroScroll->SetLines(intro);
    }
    OpenDialog->setDirectory(Qs(ProgramDirectory()));
    OpenDialog->setWindowTitle(Qs(LangText(kOpenDialogTitle)));
    OpenDialog->setNameFilter(DialogFilter(Qs(LangTextRaw(kSavedGameFilter))));
    // Each localization reads the rules data again.
    LoadRulesData();
    if (const QImage background = LanguagePicture(5); !background.isNull()) {
        // The first time, a button-face canvas the size of the window is made. Later calls paint
        // the language picture over the picture already there.
        if (SetupBackground->Picture.isNull()) {
            SetupBackground->Picture = QImage(kWidth, kHeight, QImage::Format_RGB32);
            SetupBackground->Picture.fill(ToQColor(clBtnFace));
        }
        QPainter painter(&SetupBackground->Picture);
        // The language picture is stretched to the full 640 x 480.
        painter.drawImage(QRect(0, 0, kWidth, kHeight), background);
    }
    ApplyLanguageFont(this);
}

void TStart::LoadGlyphs() {
    // The four game buttons take their glyphs from the picture store by fragment number; without a
    // store, none of them gets a glyph.
    LoadButtonGlyph(*GenerateMapButton, 18);
    LoadButtonGlyph(*ChooseTerritoryButton, 19);
    LoadButtonGlyph(*ExitButton, 20);
    LoadButtonGlyph(*HelpButton, 21);
}

void TStart::ApplyDifficulty() {
    int i = RadioGroupDiffLevel->ItemIndex();
    // With no choice (-1), or an index beyond the three levels, the level falls back to the first
    // one and that item is checked.
    if (i < 0 || i > 2) {
        i = 0;
        RadioGroupDiffLevel->SetItemIndex(0);
    }
    static constexpr TText kLevelNames[] = {kLevelTraining, kLevelNormal, kLevelExpert};
    LabelDiffLevel->setText(LabelText(kLevelNames[i]));
    SetDifficultyLevel(i);
    // Expert play sets the map to its largest side of 100 and locks the slider. The other levels
    // unlock the slider but keep its value.
    if (i == kExpert) MapSizeSlider->SetValue(MapSizeSlider->MaxValue());
    MapSizeSlider->setEnabled(i != kExpert);
    DifficultyAbout->setText(DifficultyTexts[static_cast<size_t>(i)]);
    GenerateMapButton->show();
}

void TStart::DifficultyClick() {
    ApplyDifficulty();
    // A new level hides the territory button until the next map generation shows it again.
    ChooseTerritoryButton->hide();
}

void TStart::StatesSliderChange() {
    const int n = StatesSlider->Value();
    StatesValue->setText(QString::number(n));
    // The percentage is five times the states count, so 8 states show 40 %.
    DifficultyPercent->setText(QString::number(n * 5) + QStringLiteral(" %"));
    // The human count goes back to 1 whenever the states count changes.
    HumansEdit->SetValue(1);
    ChooseTerritoryButton->hide();
}

void TStart::MapSizeSliderChange() {
    MapSizeValue->setText(QString::number(MapSizeSlider->Value()));
    ChooseTerritoryButton->hide();
}

// Each change of the human count caps it at the current states count: with 6 states the spin edit
// allows at most 6.
void TStart::HumanCountChange() { HumansEdit->SetMaxValue(StatesSlider->Value()); }

void TStart::FormActivate() {
    // Every showing and activation starts without a preview or a territory button.
    Preview->hide();
    ChooseTerritoryButton->hide();
}

void TStart::Guarded(void (*action)()) {
    try {
        action();
    } catch (...) {
        HandleApplicationException(this, std::current_exception());
    }
}

void TStart::GenerateMapClick() { Guarded(GenerateNewGame); }

void TStart::ChooseTerritoryClick() { Guarded(HandOutStates); }

void TStart::ExitClick() { close(); }

void TStart::HelpClick() { ShowHelpTopic(kHelpTopic); }

int TStart::StatesCount() const { return StatesSlider->Value(); }

int TStart::MapSide() const { return MapSizeSlider->Value(); }

int TStart::HumanCount() const { return HumansEdit->GetSpinIntValue(); }

void TStart::BeginMapGeneration(const QString& status) {
    GenerateMapButton->hide();
    ChooseTerritoryButton->hide();
    Preview->hide();
    // The label's text is kept here and put back by EndMapGeneration. The two calls must pair,
    // because a second Begin would keep the status in place of the label's text.
    keptStatus_ = MapStatus->text();
    MapStatus->setText(NormalizeLineBreaks(status));
    // repaint draws the page at once, so the status shows before the caller goes on.
    SetupPage->repaint();
}

void TStart::EndMapGeneration() {
    MapStatus->setText(keptStatus_);
    DrawPreview();
    Preview->show();
    GenerateMapButton->show();
    ChooseTerritoryButton->show();
}

void TStart::DrawPreview() {
    // The map is painted over the picture's earlier content, and the control repaints at the next
    // event.
    QPainter painter(&Preview->Picture);
    painter.setFont(Preview->font());
    DrawMapPreview(painter, TRect{1, 1, kPreviewSide, kPreviewSide});
    Preview->update();
}

void TStart::ShowProgressPage(bool progress) {
    if (progress)
        ProgressPage->raise();
    else
        SetupPage->raise();
}

bool TStart::ProgressPageShown() const {
    // raise moves a page to the end of the window's child list, so the page later in that list is
    // the one in front.
    const QObjectList& pages = children();
    return pages.indexOf(ProgressPage) > pages.indexOf(SetupPage);
}

void TStart::ShowYear(const QString& caption) {
    YearLabel->setText(caption);
    ProgressPage->repaint();
}

QProgressBar* TStart::Progress(TProgressBar bar) const {
    // Any value other than Battles selects the computers' move bar.
    return bar == TProgressBar::Battles ? BattlesBar : ComputersMoveBar;
}

bool TStart::ChooseSavedGame(QString& fileName) {
    PlaceOver(*OpenDialog, TopWindow());  // this window is hidden while a game runs or the menu shows
    // A cancelled dialog, or one with no file chosen, returns false and leaves fileName as it was.
    if (ExecModal(*OpenDialog) != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty()) return false;
    fileName = OpenDialog->selectedFiles().constFirst();
    return true;
}

int TStart::exec() {
    // Without rules data no game can be computed: the window closes at once
    // (a file mended meanwhile is read again; a failure is shown again).
    if (Rules.DimLoadFailed) LoadRulesData();
    if (Rules.DimLoadFailed) return QDialog::Rejected;
    int result;
    // QDialog::exec returns once the window is hidden. If the window is visible again by then, the
    // modal run starts again, and the result of the last run is returned.
    do result = QDialog::exec();
    while (isVisible());
    return result;
}

void TStart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    HidePreviousScreen();
    // The base handling and the hiding of the previous screen come first; then the preview and the
    // territory button are reset.
    FormActivate();
}

void TStart::closeEvent(QCloseEvent* event) {
    // The intro stops scrolling before the window closes.
    IntroScroll->SetActive(false);
    QDialog::closeEvent(event);
}

}  // namespace kordalt
