// The set-up window: its texts, the difficulty and count controls, the map
// generation and preview, the progress page and the open dialog.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>
#include <set>
#include <vector>

#include "controls/scroll_text_panel.h"
#include "controls/slider.h"
#include "controls/spin_edit.h"
#include "game/rules_data.h"
#include "game/saved_game.h"
#include "setup_windows_fixture.h"
#include "support/hang_limit.h"
#include "support/test_files.h"
#include "ui/help_window.h"
#include "ui/map_drawing.h"

namespace kordalt {
namespace {

using StartWindow = SetupWindows;

// Labels are looked up by object name, so these names must match the names the window gives its
// children; a missing child fails at once and reports the name it was looking for.
TEST_F(StartWindow, TextsComeFromTheLanguage) {
    struct Case {
        const char* label;
        const char* text;
    };
    for (const Case& c : {Case{"Label1", "Количество государств"}, Case{"Label5", "Размер территории"},
                          Case{"Label9", "Количество людей\nна карте:"}, Case{"Label14", "Сложность игры:"},
                          Case{"Label12", "Карта"}, Case{"Label11", "Ходят компьютерные игроки"},
                          Case{"Label10", "Просчитываются сражения"}, Case{"Label2", "2"},
                          Case{"Label3", "20"}, Case{"Label4", "20"}, Case{"Label6", "50"},
                          Case{"Label7", "100"}, Case{"Label8", "100"}, Case{"Label15", "100 %"}}) {
        auto* label = Start->findChild<QLabel*>(c.label);
        ASSERT_NE(label, nullptr) << c.label;
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text)) << c.label;
    }
    // Button captions go through Shown, which normalizes line breaks the way a control shows them,
    // so a settings text with a different line-break form still equals these "\n" captions.
    for (const auto& [name, text] :
         {std::pair{"ExSpeedButton1", "Генерация\nновой карты"},
          std::pair{"ExSpeedButton2", "Выбор\nтерритории"}, std::pair{"SpeedButton3", "Выход"},
          std::pair{"SpeedButton4", "Помощь"}}) {
        auto* button = Start->findChild<TExSpeedButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(Shown(button->Caption()), QString::fromUtf8(text)) << name;
    }
    EXPECT_EQ(Start->windowTitle(), QString::fromUtf8("Новая игра"));
    // findChildren lists the items in the order they were made, so items[0] and items[2] are the
    // first and last levels; a fourth radio button in the group fails the size check.
    const QList<QRadioButton*> items = Start->RadioGroupDiffLevel->findChildren<QRadioButton*>();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(Start->RadioGroupDiffLevel->ItemIndex(), 0);
    EXPECT_EQ(items[0]->text(), QString::fromUtf8("Тренировка"));
    EXPECT_EQ(items[2]->text(), QString::fromUtf8("Эксперт"));
    EXPECT_EQ(Start->PleaseWait->Caption(), QString::fromUtf8("Пожалуйста подождите..."));
    // The intro scrolls the language's first introduction, one step every 70 ms.
    ASSERT_EQ(Start->IntroScroll->Lines().size(), 14);
    EXPECT_EQ(Start->IntroScroll->Lines().front(), QString::fromUtf8("Добро пожаловать в мир Kordalt!"));
    EXPECT_EQ(Start->IntroScroll->Interval(), 70u);
    EXPECT_EQ(Start->size(), QSize(640, 480));
}

// Fragments 18 to 23 are indices into the picture store loaded from the settings file's Icons
// section. Each button's glyph must equal the fragment loaded directly, and each button holds two
// glyphs.
TEST_F(StartWindow, ButtonsShowTheirFragments) {
    for (const auto& [button, fragment] :
         {std::pair{Start->GenerateMapButton, 18}, std::pair{Start->ChooseTerritoryButton, 19},
          std::pair{Start->ExitButton, 20}, std::pair{Start->HelpButton, 21},
          std::pair{SelectGos->ConfirmButton, 22}, std::pair{SelectGos->RejectButton, 23}}) {
        QImage expected;
        PictureList->LoadGlyph(expected, fragment);
        // If the expected image were null, the equality below would also pass for a button with no
        // glyph, so this check protects that comparison.
        EXPECT_FALSE(expected.isNull());
        EXPECT_EQ(button->Glyph(), expected) << fragment;
        EXPECT_EQ(button->NumGlyphs(), 2);
    }
}

// Expert (item 2) is clicked first, which forces the slider to 100 and disables it. The later
// items then show that the value stays at 100 while the slider is enabled again. Every level
// change hides the territory-choice button, so a new map must be generated before a state can be
// chosen.
TEST_F(StartWindow, DifficultyLevels) {
    struct Case {
        int item;
        const char* name;
        bool mapSliderEnabled;
    };
    // The side starts at 50, so the check for 100 below proves that the value was forced rather
    // than left at a default.
    Start->MapSizeSlider->SetValue(50);
    for (const Case& c : {Case{2, "Профессиональная игра", false}, Case{0, "Тренировочная игра", true},
                          Case{1, "Нормальная игра", true}}) {
        SCOPED_TRACE(c.item);
        // The button is shown again before each click, so each level proves on its own that it
        // hides the button.
        Start->ChooseTerritoryButton->show();
        QTest::mouseClick(
            Start->RadioGroupDiffLevel->findChild<QRadioButton*>(QStringLiteral("Item%1").arg(c.item)),
            Qt::LeftButton);
        EXPECT_EQ(Start->LabelDiffLevel->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(Game.DifficultyLevel, c.item);
        EXPECT_EQ(Start->DifficultyAbout->text(), DifficultyTexts[static_cast<size_t>(c.item)]);
        EXPECT_EQ(Start->MapSizeSlider->isEnabled(), c.mapSliderEnabled);
        // Expert forces the largest map; going back keeps it.
        EXPECT_EQ(Start->MapSizeSlider->Value(), 100);
        EXPECT_EQ(Start->MapSizeValue->text(), QStringLiteral("100"));
        EXPECT_FALSE(Start->ChooseTerritoryButton->isVisibleTo(Start));
        EXPECT_TRUE(Start->GenerateMapButton->isVisibleTo(Start));
    }
    // After the loop the last level chosen is Normal (item 1), and its description is shown.
    EXPECT_TRUE(Start->DifficultyAbout->text().startsWith(QString::fromUtf8("Обычная игра")));
}

// An item index of -1 means no radio button is checked. ApplyDifficulty then checks the first item
// and sets Game.DifficultyLevel to 0, overwriting the 2 stored just before.
TEST_F(StartWindow, ApplyDifficultyRepairsAMissingChoice) {
    Start->RadioGroupDiffLevel->SetItemIndex(-1);
    Game.DifficultyLevel = 2;
    Start->ApplyDifficulty();
    EXPECT_EQ(Start->RadioGroupDiffLevel->ItemIndex(), 0);
    EXPECT_EQ(Game.DifficultyLevel, 0);
    EXPECT_EQ(Start->LabelDiffLevel->text(), QString::fromUtf8("Тренировочная игра"));
}

// Two StepUp calls from the starting count of one human give three. Moving the states slider
// resets the humans to one and hides the choice button. The percent label follows the state count:
// 5 states show 25 % and 2 states show 10 %.
TEST_F(StartWindow, StatesCountResetsHumansAndBoundsThem) {
    Start->HumansEdit->StepUp();
    Start->HumansEdit->StepUp();
    ASSERT_EQ(Start->HumanCount(), 3);
    Start->ChooseTerritoryButton->show();
    Start->StatesSlider->SetValue(5);
    EXPECT_EQ(Start->StatesValue->text(), QStringLiteral("5"));
    EXPECT_EQ(Start->DifficultyPercent->text(), QStringLiteral("25 %"));
    EXPECT_EQ(Start->HumanCount(), 1);
    EXPECT_FALSE(Start->ChooseTerritoryButton->isVisibleTo(Start));
    // Only the arrows change the count.
    EXPECT_FALSE(Start->HumansEdit->EditorEnabled());

    Start->StatesSlider->SetValue(3);
    // Five clicks at (2, 2) on the spin button try to raise the count past three. With three
    // states the count stops at three, so there are never more humans than states.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(Start->HumansEdit->Button(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(Start->HumanCount(), 3);
    Start->StatesSlider->SetValue(2);
    EXPECT_EQ(Start->DifficultyPercent->text(), QStringLiteral("10 %"));
    EXPECT_EQ(Start->HumanCount(), 1);
}

// Stepping the slider updates both the side and its label and hides the choice button. The sides
// checked, 95 and 50, are both multiples of five.
TEST_F(StartWindow, MapSliderMovesInStepsOfFive) {
    Start->ChooseTerritoryButton->show();
    Start->MapSizeSlider->setFocus();
    Start->MapSizeSlider->StepValue(4);
    EXPECT_EQ(Start->MapSide(), 95);
    EXPECT_EQ(Start->MapSizeValue->text(), QStringLiteral("95"));
    EXPECT_FALSE(Start->ChooseTerritoryButton->isVisibleTo(Start));
    Start->MapSizeSlider->StepValue(1);
    EXPECT_EQ(Start->MapSide(), 50);
}

// HumanCountValue reads the spin edit through the game-windows interface, so the count of two is
// visible there before Generate. Generation then takes its counts from the controls: four states,
// side 60, a map 60 wide and year 1. The human count is kept, not reset.
TEST_F(StartWindow, GenerationReadsTheCountsAndShowsThePreview) {
    Start->StatesSlider->SetValue(4);
    Start->HumansEdit->StepUp();
    EXPECT_EQ(GameWindows().HumanCountValue(), 2);
    Generate(4, 60);
    ASSERT_NE(Map, nullptr);
    EXPECT_EQ(Game.GosCount, 4);
    EXPECT_EQ(Game.MapSize, 60);
    EXPECT_EQ(Map->Width, 60);
    EXPECT_EQ(Game.Year, 1);
    EXPECT_EQ(Start->HumanCount(), 2);
    EXPECT_TRUE(Start->Preview->isVisibleTo(Start));
    EXPECT_TRUE(Start->GenerateMapButton->isVisibleTo(Start));
    EXPECT_TRUE(Start->ChooseTerritoryButton->isVisibleTo(Start));
    // The status label has its caption back.
    EXPECT_EQ(Start->MapStatus->text(), QString::fromUtf8("Карта"));
    // The preview shows every state in its colour.
    std::set<QRgb> colours;
    const QImage& preview = Start->Preview->Picture;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x) colours.insert(preview.pixel(x, y));
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(colours.count(ToQRgb(GosColors[i]))) << "state " << i;
}

TEST_F(StartWindow, MapGenerationShowsItsStatusMeanwhile) {
    Start->ChooseTerritoryButton->show();
    Start->Preview->show();
    // BeginMapGeneration turns the "\r" of a language text into "\n" for the status label. It also
    // hides the preview and both map buttons while the map is being made.
    Start->BeginMapGeneration(QString::fromUtf8("Подождите\rсоздается карта"));
    EXPECT_EQ(Start->MapStatus->text(), QString::fromUtf8("Подождите\nсоздается карта"));
    EXPECT_FALSE(Start->Preview->isVisibleTo(Start));
    EXPECT_FALSE(Start->GenerateMapButton->isVisibleTo(Start));
    EXPECT_FALSE(Start->ChooseTerritoryButton->isVisibleTo(Start));
}

TEST_F(StartWindow, ActivationHidesThePreviewAndTheChoice) {
    Generate(3, 50);
    ASSERT_TRUE(Start->ChooseTerritoryButton->isVisibleTo(Start));
    // Activating the window hides a preview and choice button left from an earlier map. The second
    // Generate followed by show checks that showing the window hides the choice button as well.
    ActivateWindow(Start);
    EXPECT_FALSE(Start->Preview->isVisibleTo(Start));
    EXPECT_FALSE(Start->ChooseTerritoryButton->isVisibleTo(Start));
    Generate(3, 50);
    Start->show();
    EXPECT_FALSE(Start->ChooseTerritoryButton->isVisible());
    Start->close();
}

// The exit button both closes the window and deactivates the intro scroll.
TEST_F(StartWindow, ExitClosesAndStopsTheIntro) {
    Start->show();
    Start->IntroScroll->SetActive(true);
    QTest::mouseClick(Start->ExitButton, Qt::LeftButton);
    EXPECT_FALSE(Start->isVisible());
    EXPECT_FALSE(Start->IntroScroll->Active());
}

// The help button opens the help file at fragment "8". The current help file is saved first and
// restored at the end, so later tests keep theirs.
TEST_F(StartWindow, HelpOpensItsTopic) {
    const std::string previous = HelpFile();
    SetHelpFile(KORDALT_BIN_DIR "/kordalt.html");
    QTest::mouseClick(Start->HelpButton, Qt::LeftButton);
    ASSERT_NE(HelpBrowser(), nullptr);
    EXPECT_EQ(HelpBrowser()->source().fragment(), QStringLiteral("8"));
    HelpBrowser()->window()->close();
    // F1 opens the same topic.
    delete HelpBrowser()->window();
    Start->show();
    QApplication::setActiveWindow(Start);
    // The key press goes to the active window, so the test waits, up to the hang limit, until
    // Start is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Start, test::kHangLimitMs));
    QTest::keyClick(Start, Qt::Key_F1);
    ASSERT_NE(HelpBrowser(), nullptr);
    EXPECT_EQ(HelpBrowser()->source().fragment(), QStringLiteral("8"));
    delete HelpBrowser()->window();
    Start->hide();
    SetHelpFile(previous);
    // No message box was raised while opening help either way.
    EXPECT_TRUE(messages.empty());
}

// BeginYearLoop switches the set-up window to its progress page. StartProgress sets a bar's
// maximum and resets its value, which is why the computer-turns bar reads 0.
TEST_F(StartWindow, ProgressPage) {
    EXPECT_FALSE(Start->ProgressPageShown());
    GameWindows().BeginYearLoop();
    EXPECT_TRUE(Start->ProgressPageShown());
    GameWindows().ShowYear(Cp("Год: 7"));
    EXPECT_EQ(Start->YearLabel->text(), QString::fromUtf8("Год: 7"));
    GameUi().StartProgress(TProgressBar::Battles, 12);
    GameUi().SetProgress(TProgressBar::Battles, 5);
    GameUi().StartProgress(TProgressBar::ComputerTurns, 3);
    EXPECT_EQ(Start->BattlesBar->maximum(), 12);
    EXPECT_EQ(Start->BattlesBar->value(), 5);
    EXPECT_EQ(Start->ComputersMoveBar->maximum(), 3);
    EXPECT_EQ(Start->ComputersMoveBar->value(), 0);
    Start->ShowProgressPage(false);
    EXPECT_FALSE(Start->ProgressPageShown());
}

// Drawing a bar at once waits for the display, so a year's hundreds of steps
// draw it when it starts, at most once a frame, and at its end.
TEST_F(StartWindow, ProgressBarsAreDrawnAtTheirStartAndEndNotAtEveryStep) {
    Start->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Start, test::kHangLimitMs));
    GameWindows().BeginYearLoop();
    GameWindows().ShowYear(Cp("Год: 7"));
    struct PaintRecorder : QObject {
        std::vector<int> values;
        // Returning false lets every paint through, so the recorder only watches the bar.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                values.push_back(static_cast<QProgressBar*>(watched)->value());
            return false;
        }
    } painted;
    Start->BattlesBar->installEventFilter(&painted);
    QElapsedTimer clock;
    clock.start();
    GameUi().StartProgress(TProgressBar::Battles, 300);
    for (int step = 1; step <= 300; ++step) {
        GameUi().SetProgress(TProgressBar::Battles, step);
        // The value is stored at every step even when it is not painted, so it already reads 150
        // halfway through.
        if (step == 150) {
            EXPECT_EQ(Start->BattlesBar->value(), 150);
        }
    }
    // A frame is taken as 40 ms. The paint count may be at most one per elapsed frame plus the
    // paints at the start and the end, so 300 steps finished in a few milliseconds give only a few
    // paints.
    const qint64 frames = clock.elapsed() / 40;
    Start->BattlesBar->removeEventFilter(&painted);
    EXPECT_TRUE(Start->BattlesBar->isVisible());
    ASSERT_GE(painted.values.size(), 2u);
    EXPECT_LE(static_cast<qint64>(painted.values.size()), 2 + frames);
    // The first paint shows the start value 0 and the last shows the end value 300, which proves
    // the bar is drawn at both ends.
    EXPECT_EQ(painted.values.front(), 0);
    EXPECT_EQ(painted.values.back(), 300);
    Start->hide();
}

TEST_F(StartWindow, OpenDialogForSavedGames) {
    QFileDialog* dialog = Start->OpenDialog;
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Загрузить сохранённую игру"));
    EXPECT_EQ(dialog->nameFilters(), (QStringList{QString::fromUtf8("Сохранённые игры (*.kordalt)"),
                                                  QString::fromUtf8("Все файлы (*.*)")}));
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("kordalt"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // canonicalPath resolves links and relative parts, so the two folders compare equal however
    // each path is written.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
              QDir(QStringLiteral(KORDALT_BIN_DIR)).canonicalPath());
    std::string fileName = "unchanged";
    // The dialog is rejected from the event loop as soon as it runs. A rejected dialog makes
    // OpenGameDialog return false and leaves the passed name unchanged.
    QTimer::singleShot(0, dialog, &QDialog::reject);
    EXPECT_FALSE(GameWindows().OpenGameDialog(fileName));
    EXPECT_EQ(fileName, "unchanged");
}

// The set-up window is hidden while the menu or the game shows: the dialog
// opens over the window in sight, not where its hidden owner was.
TEST_F(StartWindow, OpenDialogOpensOverTheWindowInSight) {
    // The set-up window sits at (300, 200) and the menu at (0, 0), so a dialog centred on the
    // hidden owner would land far from the menu. The dialog's centre must be within 8 pixels
    // (Manhattan distance) of the menu's centre.
    Start->move(300, 200);
    Main->move(0, 0);
    Main->show();
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main, test::kHangLimitMs));
    QPoint centre;
    // The centre is read while the dialog is open. The dialog is then rejected, so OpenGameDialog
    // returns.
    QTimer::singleShot(0, Start->OpenDialog, [&centre] {
        centre = Start->OpenDialog->frameGeometry().center();
        Start->OpenDialog->reject();
    });
    std::string fileName;
    EXPECT_FALSE(GameWindows().OpenGameDialog(fileName));
    EXPECT_LE((centre - Main->frameGeometry().center()).manhattanLength(), 8);
    Main->hide();
}

// A game saved and loaded again through the open dialog.
TEST_F(StartWindow, LoadGameThroughTheOpenDialog) {
    test::ScratchDir dir;
    Generate(3, 50);
    for (int i = 1; i <= 3; ++i) Game.mGos[i].Alive = 1;
    Game.mGos[2].Player = 1;
    Game.HumanCount = 1;
    Game.CurrentHuman = 1;
    // The file name contains non-ASCII letters, so the path has to pass intact through the dialog
    // and the loader.
    const std::string file = dir.Path("Сохранение.kordalt");
    SaveGame(file);
    // The checksum is taken before Year is changed to 9. Finding year 1 and an equal checksum
    // afterwards shows that the load replaced the whole state.
    const int64_t checksum = GameChecksum();
    Game.Year = 9;
    QTimer::singleShot(0, Start->OpenDialog, [file] {
        Start->OpenDialog->selectFile(QString::fromStdString(file));
        static_cast<QDialog*>(Start->OpenDialog)->accept();
    });
    ASSERT_TRUE(LoadGame());
    EXPECT_EQ(Game.Year, 1);
    EXPECT_EQ(GameChecksum(), checksum);
    EXPECT_TRUE(messages.empty());
}

// A program folder whose settings name pictures that exist and no rules data.
class StartPictures : public SetupWindows {
protected:
    // The program folder is deleted and recreated on each run, and the settings and icon files are
    // copied into it. Two plain-colour bitmaps are written as setup.bmp and setup2.bmp, so each
    // page's background can be recognised by its colour. The function returns the program file
    // path inside that folder.
    static std::string Folder() {
        const std::string dir = KORDALT_TEST_TMP "/start_pictures";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const char* file : {"/kordalt.INI", "/icons.bmp"})
            std::filesystem::copy_file(KORDALT_BIN_DIR + std::string(file), dir + file);
        QImage progress(64, 48, QImage::Format_RGB32);
        progress.fill(QColor(10, 200, 30));
        progress.save(QString::fromStdString(dir + "/setup.bmp"));
        QImage background(320, 240, QImage::Format_RGB32);
        background.fill(QColor(200, 20, 20));
        background.save(QString::fromStdString(dir + "/setup2.bmp"));
        return dir + "/kordalt";
    }
    // Folder is evaluated before the base constructor runs, so the files exist when the windows
    // are made.
    StartPictures() : SetupWindows(Folder()) {}
};

TEST_F(StartPictures, BackgroundsAndMissingRulesData) {
    EXPECT_EQ(Start->ProgressBackground->Picture.pixelColor(5, 5), QColor(10, 200, 30));
    // The 320 by 240 bitmap fills the 640 by 480 picture, so even the corner pixel (639, 479)
    // shows its colour.
    ASSERT_EQ(Start->SetupBackground->Picture.size(), QSize(640, 480));
    EXPECT_EQ(Start->SetupBackground->Picture.pixelColor(639, 479), QColor(200, 20, 20));
    // The other windows copy them.
    EXPECT_EQ(SelectGos->Background->Picture.pixelColor(320, 240), QColor(200, 20, 20));
    EXPECT_EQ(SelectMan->Background->Picture.pixelColor(5, 5), QColor(10, 200, 30));
    // The folder has no rules data file: its text was shown while the window was made.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(Start->isVisible());
    // New game: the window closes at once, saying why again.
    bool waited = false;
    // The guard ends exec after 3 seconds if the window waits for the player. Instead, exec must
    // return Rejected on its own after repeating the same message, and Rules.DimLoadFailed records
    // the failed load.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, Start, [&] {
        waited = true;
        Start->done(0);
    });
    guard.start(3000);
    EXPECT_EQ(Start->exec(), QDialog::Rejected);
    EXPECT_FALSE(waited) << "the window waited for the player";
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages.back(), messages.front());
    EXPECT_TRUE(Rules.DimLoadFailed);
}

// A program folder with the shipped settings and rules data but none of the
// pictures they name.
class StartWithoutPictures : public SetupWindows {
protected:
    // This folder has the rules data but no background bitmaps. Every background therefore stays
    // null, and no message box appears, because missing pictures are not reported.
    static std::string Folder() {
        const std::string dir = KORDALT_TEST_TMP "/start_without_pictures";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const char* file : {"/kordalt.INI", "/icons.bmp", "/dim.dat"})
            std::filesystem::copy_file(KORDALT_BIN_DIR + std::string(file), dir + file);
        return dir + "/kordalt";
    }
    StartWithoutPictures() : SetupWindows(Folder()) {}
};

TEST_F(StartWithoutPictures, PagesStayBare) {
    EXPECT_TRUE(Start->ProgressBackground->Picture.isNull());
    EXPECT_TRUE(Start->SetupBackground->Picture.isNull());
    EXPECT_TRUE(SelectGos->Background->Picture.isNull());
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace kordalt
