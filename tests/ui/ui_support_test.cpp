// Text conversion, the message box, the modal runner and the game's interface.
#include "ui/ui_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/language_file.h"
#include "platform/cp1251.h"
#include "support/hang_limit.h"
#include "support/test_files.h"

namespace kordalt {
namespace {

TEST(TextTest, Cp1251RoundTripsThroughQt) {
    // ё, Ё and № lie apart from the main block of letters in code page 1251, so they test the
    // conversion at its edges.
    const std::string cp = Cp("Выбор территории ё Ё №");
    EXPECT_EQ(Qs(cp), QString::fromUtf8("Выбор территории ё Ё №"));
    EXPECT_EQ(Cs(Qs(cp)), cp);
    // Each character code page 1251 lacks becomes one question mark, two here.
    EXPECT_EQ(Cs(QString::fromUtf8("日本")), "??");
}

TEST(TextTest, LanguageTextFallsBackToTheDefaultWithLineBreaks) {
    // With the language file moved out, LangText has no loaded text for id 3119 and must use the
    // default it carries, turning each | into CRLF.
    std::unique_ptr<TLanguageFile> saved = std::move(LanguageFile);
    EXPECT_EQ(Qs(LangText(TText{3119, "Раз|два"})), QString::fromUtf8("Раз\r\nдва"));
    // Put back so that later tests see the loaded language file.
    LanguageFile = std::move(saved);
}

// Stored filters are description|pattern pairs joined by |; Qt's form is "description (patterns)"
// joined by ";;". A description that already shows its pattern keeps it once, ";" between patterns
// becomes a space, and a text with no pattern gives an empty filter.
TEST(TextTest, DialogFiltersShowEachPatternOnce) {
    const std::pair<const char*, const char*> cases[] = {
        {"Сохранённые игры (*.kordalt)|*.kordalt|Все файлы (*.*)|*.*",
         "Сохранённые игры (*.kordalt);;Все файлы (*.*)"},
        {"Игры|*.kordalt", "Игры (*.kordalt)"},
        {"Картинки|*.bmp;*.gif", "Картинки (*.bmp *.gif)"},
        {"без шаблона", ""},
        {"", ""},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(DialogFilter(QString::fromUtf8(stored)), QString::fromUtf8(shown)) << stored;
}

// The places and the columns of files show their texts whole, however long a
// saved game's name and however narrow Qt's dialog was left the last time
// (it keeps its widths in the user's settings).
TEST(FileDialogTest, PlacesAndColumnsFitWhatTheyShow) {
    ASSERT_TRUE(UseRussianLocale());
    test::ScratchDir folder;
    // A long Russian name, so that the name column's content is far wider than its title.
    test::WriteFile(folder.Path("Кордалия, год 117, перед решающим сражением с Бурбонией.kordalt"), "x");
    QFileDialog dialog;
    // The splitter and the 30-pixel columns set below are narrower than what they show, and set
    // after FitFileDialog, so the fitting has to happen once the files are listed.
    FitFileDialog(dialog);
    dialog.setViewMode(QFileDialog::Detail);
    // Found by the object names of Qt's widget-based dialog; if one is missing, the test stops
    // rather than check nothing.
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    ASSERT_NE(files, nullptr);
    ASSERT_NE(places, nullptr);
    ASSERT_NE(splitter, nullptr);
    splitter->setSizes({40, 560});
    for (int column = 0; column < files->header()->count(); ++column)
        files->header()->resizeSection(column, 30);
    dialog.setDirectory(QString::fromStdString(folder.Dir()));
    dialog.show();
    // The file system model lists the folder in the background, so wait until its one file
    // appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->model()->rowCount(files->rootIndex()) == 1; },
                                test::kHangLimitMs));
    // A further 50 ms lets the widths set after the listing settle.
    QTest::qWait(50);
    QHeaderView* header = files->header();
    for (int column = 0; column < header->count(); ++column) {
        // Hidden columns have no width to check.
        if (header->isSectionHidden(column)) continue;
        SCOPED_TRACE(header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << "the title";
        const QModelIndex file = files->model()->index(0, column, files->rootIndex());
        // Each visible column must fit both its title and the one file's entry.
        EXPECT_GE(header->sectionSize(column), files->sizeHintForIndex(file).width()) << "the file";
    }
    // The places list must be as wide as its widest entry.
    EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0)) << "the places";
}

// A saved game's type, size and date read in Russian, as Qt's Russian locale writes them.
TEST(FileDialogTest, FilesShowTheirTypeSizeAndDateInRussian) {
    ASSERT_TRUE(UseRussianLocale());
    test::ScratchDir folder;
    // 3000 bytes is 3000 / 1024 = 2.9296... KiB, which the Russian locale rounds to "2,93" with a
    // decimal comma before the unit.
    test::WriteFile(folder.Path("notes.txt"), std::string(3000, 'x'));
    QFileDialog dialog;
    FitFileDialog(dialog);
    dialog.setViewMode(QFileDialog::Detail);
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(files, nullptr);
    dialog.setDirectory(QString::fromStdString(folder.Dir()));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->model()->rowCount(files->rootIndex()) == 1; },
                                test::kHangLimitMs));
    const auto cell = [&](int column) {
        return files->model()->index(0, column, files->rootIndex()).data().toString();
    };
    // Any Latin letter in the type or the size would mean Qt's English text came through.
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    EXPECT_FALSE(cell(2).contains(latin)) << "type " << cell(2).toStdString();
    // The expected date is built from the file's own modification time in the Russian
    // day.month.year form.
    const QString date = QFileInfo(QString::fromStdString(folder.Path("notes.txt")))
                             .lastModified()
                             .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    EXPECT_EQ(cell(3), date);
    EXPECT_TRUE(cell(1).startsWith(QStringLiteral("2,93 "))) << "size " << cell(1).toStdString();
    EXPECT_FALSE(cell(1).contains(latin)) << "size " << cell(1).toStdString();
}

// Qt's own dialogs speak Russian once the translation is installed.
TEST(TextTest, QtsOwnTextsAreRussian) {
    // The message names the package whose absence makes this fail.
    ASSERT_TRUE(UseRussianLocale()) << "qt6-translations-l10n is missing";
    QFileDialog dialog;
    // The non-native dialog builds its labels as Qt widgets with the names looked up below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const auto russian = [](const QString& text) {
        // A text counts as Russian if any one of its characters is Cyrillic.
        return std::any_of(text.begin(), text.end(),
                           [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
    };
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto* label = dialog.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(russian(label->text())) << name << ": " << label->text().toStdString();
    }
    // In save mode the button box holds two buttons, both of which must be translated.
    const QList<QAbstractButton*> buttons = dialog.findChild<QDialogButtonBox*>()->buttons();
    ASSERT_EQ(buttons.size(), 2);
    for (QAbstractButton* button : buttons)
        EXPECT_TRUE(russian(button->text())) << button->text().toStdString();
}

// Records the boxes and answers them from a script.
struct BoxRecorder {
    // Every box shown while the recorder lives is logged here with its type and text.
    std::vector<std::pair<TMsgType, QString>> boxes;
    std::vector<TMsgButton> answers;
    // The hook lasts as long as the recorder, and each box takes the next scripted answer, first
    // to last.
    ScopedMessageBoxHook hook{[this](TMsgType type, const QString& text) {
        boxes.emplace_back(type, text);
        TMsgButton answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }};
};

TEST(MessageBoxTest, HookAnswersEveryBox) {
    BoxRecorder recorder;
    recorder.answers = {TMsgButton::Yes, TMsgButton::No, TMsgButton::Ok};
    // AskYesNo asks with a confirmation box and is true on Yes.
    EXPECT_TRUE(AskYesNo(QStringLiteral("q1")));
    EXPECT_EQ(ShowMessageBox(TMsgType::Confirmation, QStringLiteral("q2")), TMsgButton::No);
    EXPECT_EQ(ShowMessageBox(TMsgType::Error, QStringLiteral("e")), TMsgButton::Ok);
    // All three boxes went through the hook, none to the screen.
    ASSERT_EQ(recorder.boxes.size(), 3u);
    EXPECT_EQ(recorder.boxes[0], std::make_pair(TMsgType::Confirmation, QStringLiteral("q1")));
    EXPECT_EQ(recorder.boxes[2], std::make_pair(TMsgType::Error, QStringLiteral("e")));
}

TEST(MessageBoxTest, HooksNestAndRestore) {
    BoxRecorder outer;
    outer.answers = {TMsgButton::Yes};
    {
        // The inner recorder's hook takes over for its scope only.
        BoxRecorder inner;
        inner.answers = {TMsgButton::No};
        EXPECT_FALSE(AskYesNo(QStringLiteral("inner")));
    }
    // Once the inner hook is gone the outer one answers again, and it saw just this box.
    EXPECT_TRUE(AskYesNo(QStringLiteral("outer")));
    ASSERT_EQ(outer.boxes.size(), 1u);
    EXPECT_EQ(outer.boxes[0].second, QStringLiteral("outer"));
}

// Presses the button captioned `caption` of the next message box; a box still up
// after two seconds is closed, so no test waits for ever.
class BoxPresser {
public:
    explicit BoxPresser(const QString& caption) {
        // ShowMessageBox blocks in the box's loop, so a zero timer fires once the box is the
        // active modal widget.
        QTimer::singleShot(0, &guard_, [caption] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // Buttons are matched by caption, so the caption must be the box's translated text.
            for (QAbstractButton* button : box->buttons())
                if (button->text() == caption) button->click();
        });
        // After two seconds any modal widget still up is closed, so a caption that matches nothing
        // cannot hang the test.
        QTimer::singleShot(2000, &guard_, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
    }

private:
    // Timers with guard_ as context die with the presser, so one case's timer never reaches the
    // next case's box.
    QObject guard_;  // its timers end with it
};

TEST(MessageBoxTest, RealBoxReturnsTheButtonPressed) {
    // Confirmation buttons read "Нет" and "Да", while the warning's button stays "OK".
    const std::vector<std::tuple<TMsgType, const char*, TMsgButton>> cases = {
        {TMsgType::Confirmation, "Нет", TMsgButton::No},
        {TMsgType::Confirmation, "Да", TMsgButton::Yes},
        {TMsgType::Warning, "OK", TMsgButton::Ok},
    };
    for (const auto& [type, caption, button] : cases) {
        BoxPresser presser(QString::fromUtf8(caption));
        EXPECT_EQ(ShowMessageBox(type, QStringLiteral("?")), button) << caption;
    }
}

TEST(ModalTest, ExecModalReturnsTheResultAndActivatesTheWindowBeneath) {
    QDialog outer, inner;
    std::vector<std::string> log;
    // Each handler logs its dialog's name when the dialog is activated.
    SetActivationHandler(&outer, [&] { log.push_back("outer"); });
    SetActivationHandler(&inner, [&] { log.push_back("inner"); });
    // Runs inside the outer dialog's loop, where a nested ExecModal runs the inner dialog and a
    // zero timer of its own ends it with 5.
    QTimer::singleShot(0, [&] {
        // While a dialog's loop runs, TopWindow reports that dialog.
        EXPECT_EQ(TopWindow(), &outer);
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(TopWindow(), &inner);
            inner.done(5);
        });
        EXPECT_EQ(ExecModal(inner), 5);
        outer.done(3);
    });
    QObject guard;
    // A fallback ends the outer loop after three seconds if the nested steps never run; guard
    // drops it once the test returns.
    QTimer::singleShot(3000, &guard, [&] { outer.done(0); });
    EXPECT_EQ(ExecModal(outer), 3);
    // Only the outer handler ran, once, when the inner dialog closed and left it on top; nothing
    // ran when the outer closed with no dialog beneath.
    EXPECT_EQ(log, std::vector<std::string>{"outer"});
    // Once its loop has ended, the outer dialog is no longer the top window.
    EXPECT_NE(TopWindow(), &outer);
}

TEST(ModalTest, BoxesOverAModalDialogActivateIt) {
    QDialog dialog;
    int activations = 0;
    SetActivationHandler(&dialog, [&] { ++activations; });
    BoxRecorder recorder;
    recorder.answers = {TMsgButton::Yes, TMsgButton::Ok};
    // The modal hook replaces the dialog's loop: its return value becomes both ExecModal's result
    // and the dialog's result.
    ScopedModalHook hook([&](QDialog& d) {
        EXPECT_EQ(&d, &dialog);
        EXPECT_TRUE(AskYesNo(QStringLiteral("sure?")));
        // A box answered over the dialog activates the dialog again afterwards: one activation per
        // box, so 1 here and 2 after the next.
        EXPECT_EQ(activations, 1);
        ShowMessageBox(TMsgType::Information, QStringLiteral("done"));
        EXPECT_EQ(activations, 2);
        return 2;
    });
    EXPECT_EQ(ExecModal(dialog), 2);
    EXPECT_EQ(dialog.result(), 2);
    // An empty handler clears the dialog's, so a later activation counts nothing.
    SetActivationHandler(&dialog, {});
    ActivateWindow(&dialog);
    EXPECT_EQ(activations, 2);
}

TEST(ModalTest, OutsideAnyDialogTheMainMenuIsBeneath) {
    // With no dialog running, the widget named MainForm is what a box reactivates when it closes.
    QWidget mainForm;
    mainForm.setObjectName(QStringLiteral("MainForm"));
    mainForm.show();
    int activations = 0;
    SetActivationHandler(&mainForm, [&] { ++activations; });
    BoxRecorder recorder;
    recorder.answers = {TMsgButton::Ok};
    ShowMessageBox(TMsgType::Warning, QStringLiteral("!"));
    EXPECT_EQ(activations, 1);
}

TEST(GameUiTest, MessagesBecomePlainBoxesAndProgressGoesToTheHandlers) {
    BoxRecorder recorder;
    recorder.answers = {TMsgButton::Ok};
    ScopedGameUi installed(QtGameUi());
    // ShowMessage takes single-byte text and shows it in a plain box in Unicode, CRLF kept.
    ShowMessage(Cp("Игра окончена.\r\nНичья"));
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0],
              std::make_pair(TMsgType::Plain, QString::fromUtf8("Игра окончена.\r\nНичья")));

    GameUi().StartProgress(TProgressBar::Battles, 7);  // no handlers yet: dropped
    std::vector<std::pair<int, int>> calls;
    // Both handlers log into one list; the set call stores its position negated so that it can be
    // told from the start call.
    QtGameUi().OnStartProgress = [&](TProgressBar bar, int max) {
        calls.emplace_back(static_cast<int>(bar), max);
    };
    QtGameUi().OnSetProgress = [&](TProgressBar bar, int pos) {
        calls.emplace_back(static_cast<int>(bar), -pos);
    };
    GameUi().StartProgress(TProgressBar::ComputerTurns, 19);
    GameUi().SetProgress(TProgressBar::ComputerTurns, 4);
    // Cleared so that the shared interface holds no lambdas capturing this test's local list.
    QtGameUi().OnStartProgress = nullptr;
    QtGameUi().OnSetProgress = nullptr;
    const std::vector<std::pair<int, int>> expected = {{static_cast<int>(TProgressBar::ComputerTurns), 19},
                                                       {static_cast<int>(TProgressBar::ComputerTurns), -4}};
    // Only the two calls made while the handlers were set reach them, in order: start with 19,
    // then set with 4.
    EXPECT_EQ(calls, expected);
}

}  // namespace
}  // namespace kordalt
