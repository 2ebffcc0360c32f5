/*
 * Keeps a single help window that shows an HTML help file in a read-only text browser. ShowHelp
 * first checks that the file exists, then builds the window or moves it under the window now on
 * top. It then loads the file at the requested anchor and brings the window forward. SetHelpFile
 * names the file, and HelpUrl turns a ".hlp" name into its ".html" twin. InstallHelpKey gives a
 * window an F1 key that opens a numbered topic, whose anchor is the topic number.
 */
#include "ui/help_window.h"

#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "game/texts.h"
#include "ui/screens.h"
#include "ui/ui_support.h"

namespace kordalt {
namespace {

std::string helpFile;
// QPointer turns null once the window is deleted on close (WA_DeleteOnClose), so the next
// OpenHelpWindow builds a fresh window instead of using a dangling one.
QPointer<QWidget> helpWindow;

constexpr int kHelpWidth = 560;
constexpr int kHelpHeight = 480;

// The help window, made on first use. It hangs below the innermost open window,
// so a modal dialog does not block it. As tall as the full-screen windows, it
// has no border where they have none: a title bar would stand above the screen.
QTextBrowser* OpenHelpWindow() {
    QWidget* owner = TopWindow();
    if (!helpWindow) {
        helpWindow = new QWidget(owner, Qt::Window);
        helpWindow->setObjectName("HelpWindow");
        helpWindow->setAttribute(Qt::WA_DeleteOnClose);
        helpWindow->resize(kHelpWidth, kHelpHeight);
        // Done before the browser and button are added, so the layout below is built inside
        // whatever frame this leaves.
        DropBorderOnSmallScreen(*helpWindow);
        auto* browser = new QTextBrowser(helpWindow);
        browser->setObjectName("HelpBrowser");
        browser->setOpenExternalLinks(false);
        auto* close = new QPushButton(QString::fromUtf8(kHelpClose), helpWindow);
        close->setObjectName("HelpClose");
        QObject::connect(close, &QPushButton::clicked, helpWindow, &QWidget::close);
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), helpWindow);
        QObject::connect(escape, &QShortcut::activated, helpWindow, &QWidget::close);
        auto* layout = new QVBoxLayout(helpWindow);
        layout->setContentsMargins(0, 0, 0, 6);
        layout->addWidget(browser);
        layout->addWidget(close, 0, Qt::AlignHCenter);
    } else if (owner && owner != helpWindow && helpWindow->parentWidget() != owner) {
        // Moves an existing window under the window now on top, keeping its flags so it stays a
        // separate top-level window; setParent hides the widget, and ShowHelp shows it again.
        helpWindow->setParent(owner, helpWindow->windowFlags());
    }
    return HelpBrowser();
}

void ShowHelp(const QString& fragment) {
    const QUrl url = HelpUrl(helpFile);
    if (!QFileInfo::exists(url.toLocalFile())) {
        ShowMessageBox(TMsgType::Error, QString::fromUtf8(kHelpFileMissing).arg(url.toLocalFile()));
        return;
    }
    // Read before the help window is built or raised, so a newly shown window is placed over the
    // window the user was in.
    QWidget* over = TopWindow();
    QTextBrowser* browser = OpenHelpWindow();
    QUrl target = url;
    target.setFragment(fragment);
    browser->setSource(target);
    if (fragment.isEmpty()) browser->scrollToAnchor({});
    // The window system adds the program's name to the title itself.
    helpWindow->setWindowTitle(browser->documentTitle());
    // Only a hidden window is placed, so a help window the user has already moved stays where it
    // is.
    if (!helpWindow->isVisible()) PlaceOver(*helpWindow, over);
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
}

}  // namespace

void SetHelpFile(const std::string& fileName) { helpFile = fileName; }

const std::string& HelpFile() { return helpFile; }

QUrl HelpUrl(const std::string& file) {
    QString name = QString::fromUtf8(file);
    // Example: "game.HLP" becomes "game.html"; a name without the ".hlp" ending passes unchanged.
    if (name.endsWith(".hlp", Qt::CaseInsensitive)) name = name.left(name.size() - 4) + ".html";
    return QUrl::fromLocalFile(name);
}

void ShowHelpContents() { ShowHelp({}); }

// Topic 12 opens the help file at the anchor "12".
void ShowHelpTopic(int topic) { ShowHelp(QString::number(topic)); }

void InstallHelpKey(QWidget* window, int topic) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    // WindowShortcut makes F1 fire only while this window is active, so each window can carry its
    // own topic.
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, [topic] { ShowHelpTopic(topic); });
}

QTextBrowser* HelpBrowser() {
    return helpWindow ? helpWindow->findChild<QTextBrowser*>("HelpBrowser") : nullptr;
}

}  // namespace kordalt
