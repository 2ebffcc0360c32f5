// The keyboard on the windows with one obvious action: each key, pressed
// where the window puts the focus or in its edit, and what it does.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "platform/ini_file.h"
#include "session/peer_play_qt.h"
#include "session/peer_test_support.h"
#include "setup_windows_fixture.h"
#include "support/hang_limit.h"
#include "support/test_files.h"
#include "ui/preference.h"
#include "ui/proc.h"
#include "ui/wizard/wizard.h"

namespace kordalt {
namespace {

// A copy of the program folder: the settings dialog writes its settings file.
struct ProgramCopy {
    // Copies the settings file and two data files from the build's bin folder into the fresh
    // scratch folder.
    ProgramCopy() {
        for (const char* name : {"kordalt.INI", "icons.bmp", "dim.dat"})
            std::filesystem::copy_file(std::string(KORDALT_BIN_DIR "/") + name, folder.Path(name));
    }
    test::ScratchDir folder;
};

// ProgramCopy comes first among the bases, so its folder exists before SetupWindows is given a
// path inside it. Bases are built in the order they are declared.
class Keyboard : protected ProgramCopy, public SetupWindows {
protected:
    Keyboard() : SetupWindows(folder.Path("kordalt")) {
        // The global dialogs are created here and deleted in the destructor, then reset to nullptr
        // so no later code reaches freed windows.
        Proc = new TProc;
        Preference = new TPreference;
        // Set before FormShow, so the wizard is shown with this service setting in place.
        sessions.tcpIpOnly = true;
        wizard.FormShow();
    }
    ~Keyboard() override {
        delete Preference;
        Preference = nullptr;
        delete Proc;
        Proc = nullptr;
    }

    // Runs `dialog` modally, presses `key` in `field` (else where the dialog
    // has put the focus) and tells what happened: "closes with <result>" or
    // "stays open", then what `state` shows.
    static QString Press(QDialog& dialog, Qt::Key key, QWidget* field,
                         const std::function<QString()>& state) {
        // The single shot runs once ExecModal's event loop has started. `open` is read before
        // done(-1), so a forced close is not taken for the key's own result.
        bool open = false;
        QTimer::singleShot(0, &dialog, [&] {
            QApplication::setActiveWindow(&dialog);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, test::kHangLimitMs));
            if (field) field->setFocus();
            QWidget* target = QApplication::focusWidget();
            // Falls back to the dialog when nothing has focus.
            QTest::keyClick(target ? target : &dialog, key);
            open = dialog.isVisible();
            if (open) dialog.done(-1);
        });
        const int result = ExecModal(dialog);
        // When the dialog stayed open, the -1 from the forced close is not reported.
        const QString outcome =
            open ? QStringLiteral("stays open") : QStringLiteral("closes with %1").arg(result);
        return state ? outcome + u' ' + state() : outcome;
    }

    // Declared in this order because peer takes sessions and wizard takes peer, and members are
    // built in declaration order.
    test::MemoryService sessions;
    TPeerPlay peer{nullptr, sessions};
    TPeerPlayForm wizard{peer};
};

// Each case runs `prepare`, presses the key and compares the outcome text, with `state` appended
// when the case has one.
TEST_F(Keyboard, TheOneObviousActionTakesItsKeys) {
    const auto onPage = [](int page) { return [page] { Proc->Pages->setCurrentIndex(page); }; };
    // The settings dialog with a server typed in; what the settings file holds afterwards.
    const auto typeServer = [] {
        Preference->ServerEdit->setText(QStringLiteral("http://127.0.0.1:18780/"));
    };
    // Reads InternetServer from the copied settings file, giving "saved []" when nothing was
    // written.
    const std::function<QString()> saved = [this] {
        const TIniFile ini(folder.Path("kordalt.INI"));
        return QString::fromStdString("saved [" + ini.ReadString("Preferences", "InternetServer", "") + "]");
    };
    // Reports the object name of the wizard's current page.
    const std::function<QString()> page = [this] { return wizard.Notebook->currentWidget()->objectName(); };
    const struct {
        const char* window;
        QDialog* dialog;
        std::function<void()> prepare;
        QWidget* field;
        Qt::Key key;
        const char* outcome;
        std::function<QString()> state = {};
    } cases[] = {
        {"hand-over", SelectPlayer, {}, nullptr, Qt::Key_Return, "closes with 1"},
        {"hand-over", SelectPlayer, {}, nullptr, Qt::Key_Enter, "closes with 1"},
        {"hand-over", SelectPlayer, {}, nullptr, Qt::Key_Space, "closes with 1"},
        {"hand-over", SelectPlayer, {}, nullptr, Qt::Key_Escape, "stays open"},
        {"defeat", Proc, onPage(TProc::kLosePage), nullptr, Qt::Key_Return, "closes with 2"},
        {"defeat", Proc, onPage(TProc::kLosePage), nullptr, Qt::Key_Space, "closes with 2"},
        {"defeat", Proc, onPage(TProc::kLosePage), Proc->LastBattle, Qt::Key_Enter, "closes with 2"},
        {"defeat", Proc, onPage(TProc::kLosePage), nullptr, Qt::Key_Escape, "closes with 0"},
        {"victory", Proc, onPage(TProc::kWinPage), nullptr, Qt::Key_Return, "closes with 2"},
        {"victory", Proc, onPage(TProc::kWinPage), Proc->LastBattle, Qt::Key_Space, "closes with 2"},
        {"victory", Proc, onPage(TProc::kWinPage), nullptr, Qt::Key_Escape, "closes with 0"},
        {"settings", Preference, typeServer, nullptr, Qt::Key_Escape, "closes with 0 saved []", saved},
        {"settings", Preference, typeServer, Preference->CheckBoxMusic, Qt::Key_Space, "stays open saved []",
         saved},
        {"settings", Preference, typeServer, Preference->ServerEdit, Qt::Key_Return,
         "closes with 1 saved [http://127.0.0.1:18780/]", saved},
        {"settings", Preference, typeServer, Preference->CheckBoxMusic, Qt::Key_Enter,
         "closes with 1 saved [http://127.0.0.1:18780/]", saved},
        {"wizard", &wizard, {}, nullptr, Qt::Key_Return, "stays open SessionType", page},
    };
    for (const auto& c : cases) {
        // Names the window and the key in any failure.
        SCOPED_TRACE(std::string(c.window) + " " + QKeySequence(c.key).toString().toStdString());
        // `prepare` runs before every press, because the same global dialogs are reused from case
        // to case.
        if (c.prepare) c.prepare();
        EXPECT_EQ(Press(*c.dialog, c.key, c.field, c.state), QString::fromUtf8(c.outcome));
    }
}

// The only connection is chosen already: "Next" goes on with it.
TEST_F(Keyboard, TheWizardOpensWithItsOnlyConnectionChosen) {
    // One connection, already selected, so Next is enabled at once.
    ASSERT_EQ(wizard.ProviderList->count(), 1);
    EXPECT_TRUE(wizard.ProviderList->item(0)->isSelected());
    EXPECT_TRUE(wizard.NextButton->isEnabled());
}

}  // namespace
}  // namespace kordalt
