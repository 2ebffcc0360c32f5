/*
 * Carries the program's cp1251 text to and from Qt, shapes file dialogs and the Russian locale,
 * and sends every message box and modal dialog through one path. ExecModal and ShowMessageBox both
 * find the window beneath with TopWindow, which prefers the innermost dialog on modalStack. After
 * the run they call ActivateWindow on that window, so its registered handler can refresh it.
 * activationHandlers, modalStack and modalHook are file-wide state shared by these functions, and
 * a ScopedModalHook swaps the hook in and out. TQtGameUi passes the game's messages to the message
 * box and its progress to handlers that a window installs.
 */
#include "ui/ui_support.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTranslator>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "controls/classic.h"
#include "game/language_file.h"
#include "game/saved_game.h"
#include "platform/cp1251.h"
#include "platform/ini_file.h"
#include "session/peer_consts.h"

namespace kordalt {
namespace {

// Set only through ScopedModalHook; when it is empty, ExecModal runs the dialog's own loop.
TModalHook modalHook;
// Keyed by window pointer; SetActivationHandler erases an entry when its window is destroyed, so
// keys of dead widgets do not linger.
std::map<const QWidget*, std::function<void()>> activationHandlers;
// The dialogs ExecModal runs, innermost last.
std::vector<QPointer<QWidget>> modalStack;

// Forgets the modal stack entry of a dialog when its run ends, however it ends.
class ModalStackEntry {
public:
    // The entry is a QPointer, so a dialog deleted during its run reads as null to TopWindow
    // instead of dangling.
    explicit ModalStackEntry(QWidget* dialog) { modalStack.emplace_back(dialog); }
    // Pops the last entry: runs nest, so the last entry is the one this object pushed, even when
    // the run throws.
    ~ModalStackEntry() { modalStack.pop_back(); }
    ModalStackEntry(const ModalStackEntry&) = delete;
    ModalStackEntry& operator=(const ModalStackEntry&) = delete;
};

// A folder's files with their sizes and dates in the default locale: Qt's
// model writes them in the system's. Sizes count in 1024s with the locale's
// own units ("кБ"): the binary units it has only in English ("KiB").
class TLocaleFileList final : public QIdentityProxyModel {
public:
    // Only the display text of the size and date columns is replaced; folders keep the source's
    // size text, and every other role and column passes through. Example: 3 000 000 bytes divide
    // by 1024 twice to about 2.86, written with the locale's megabyte unit and two decimals.
    QVariant data(const QModelIndex& index, int role) const override {
        // qobject_cast gives null when the source is not a QFileSystemModel; then nothing is
        // reformatted.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files) {
            const QModelIndex file = mapToSource(index);
            if (index.column() == kSizeColumn && !files->isDir(file))
                return QLocale().formattedDataSize(files->size(file), 2, QLocale::DataSizeTraditionalFormat);
            if (index.column() == kDateColumn)
                return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    // QFileSystemModel's columns: name 0, size 1, type 2, date modified 3.
    static constexpr int kSizeColumn = 1, kDateColumn = 3;
};

}  // namespace

QString Qs(const std::string& cp1251) { return QString::fromUtf8(Cp1251ToUtf8(cp1251)); }

std::string Cs(const QString& text) { return Utf8ToCp1251(text.toUtf8().toStdString()); }

// Parts are read in pairs, and a trailing description without a pattern is dropped. Example:
// "Saves|*.sav;*.bak" gives "Saves (*.sav *.bak)", while "Saves (*.sav)|*.sav" stays as it is;
// pairs are joined with ";;", and an empty string gives an empty filter.
QString DialogFilter(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString patterns = QLatin1Char('(') + pattern + QLatin1Char(')');
        // Descriptions usually show their patterns already.
        filters << (parts[i].endsWith(patterns) ? parts[i] : parts[i] + QLatin1Char(' ') + patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

bool UseRussianLocale() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Static, so it outlives the installation; the default locale is already Russian even when
    // loading fails.
    static QTranslator translator;
    // Looks in Qt's translation folder for "qtbase", the "_" prefix and the Russian locale's name,
    // such as qtbase_ru.
    if (!translator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

void FitFileDialog(QFileDialog& dialog) {
    // The tree view, sidebar and splitter looked up below exist only in Qt's own dialog, not in a
    // native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new TLocaleFileList);
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    // The tree view's model is the proxy just set, and its source is the file system model that
    // reports each folder read.
    auto* proxy = files ? qobject_cast<QAbstractProxyModel*>(files->model()) : nullptr;
    auto* model = proxy ? qobject_cast<QFileSystemModel*>(proxy->sourceModel()) : nullptr;
    // When any piece is missing, the dialog keeps Qt's layout and only gains the locale proxy.
    if (!files || !places || !splitter || !model) return;
    // Runs on every folder read; the connection's context is the tree view, so it ends when that
    // view is destroyed.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, files, [files, places, splitter] {
        files->header()->resizeSections(QHeaderView::ResizeToContents);
        const QList<int> sizes = splitter->sizes();
        if (sizes.size() != 2) return;
        // The places list is widened to its widest entry plus both frames, and the width is taken
        // from the file pane; it is never narrowed. Example: sizes {120, 480} with 150 wanted move
        // 30, giving {150, 450}; with 100 wanted they move 0.
        const int wanted = places->sizeHintForColumn(0) + 2 * places->frameWidth();
        const int moved = std::max(0, wanted - sizes[0]);
        splitter->setSizes({sizes[0] + moved, sizes[1] - moved});
    });
}

TMsgButton ShowMessageBox(TMsgType type, const QString& text) {
    // Taken before the box opens, because the box's own run changes what TopWindow returns; if the
    // window dies meanwhile, ActivateWindow gets null and does nothing.
    QPointer<QWidget> beneath = TopWindow();
    const TMsgButton pressed = RunMessageBox(type, text, beneath);
    ActivateWindow(beneath);
    return pressed;
}

bool AskYesNo(const QString& text) { return ShowMessageBox(TMsgType::Confirmation, text) == TMsgButton::Yes; }

// ESaveError's text goes through Qs as cp1251, while the ini and peer-play texts are read as
// UTF-8.
void ShowApplicationError(QObject*, std::exception_ptr error) {
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const EIniFileError& e) {
        text = QString::fromUtf8(e.what());
    } catch (const ESaveError& e) {
        text = Qs(e.what());
    } catch (const EPeerPlayError& e) {
        text = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        // Unexpected errors keep their own text on stderr and show the player only the general
        // kActionFailed text.
        std::fprintf(stderr, "kordalt: %s\n", e.what());
        text = QString::fromUtf8(kActionFailed);
    } catch (...) {
        std::fprintf(stderr, "kordalt: an unknown exception\n");
        text = QString::fromUtf8(kActionFailed);
    }
    ShowMessageBox(TMsgType::Error, text);
}

void SetActivationHandler(QWidget* window, std::function<void()> handler) {
    if (!window) return;
    if (!handler) {
        // The destroyed connection stays; erasing a key that is already gone does nothing.
        activationHandlers.erase(window);
        return;
    }
    // The destroyed connection is made only on first registration, so replacing a handler does not
    // add a second one.
    const bool known = activationHandlers.count(window) > 0;
    activationHandlers[window] = std::move(handler);
    if (!known) QObject::connect(window, &QObject::destroyed, [window] { activationHandlers.erase(window); });
}

void ActivateWindow(QWidget* window) {
    if (!window) return;
    const auto it = activationHandlers.find(window);
    if (it == activationHandlers.end()) return;
    const std::function<void()> handler = it->second;  // the handler may replace itself
    handler();
}

// Null entries, left by dialogs deleted while running, are skipped in favour of the next outer
// dialog.
QWidget* TopWindow() {
    for (auto it = modalStack.rbegin(); it != modalStack.rend(); ++it)
        if (*it) return *it;
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("MainForm") && window->isVisible()) return window;
    return nullptr;
}

void MoveWindowTo(QWidget& window, QPoint topLeft) {
    if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();  // as showing it would
    window.setGeometry(QRect(topLeft, window.size()));
    // The geometry a window has already asks for nothing: the window manager would place
    // it anew at its next showing.
    if (QWindow* handle = window.windowHandle()) handle->setPosition(topLeft);
}

void PlaceOver(QWidget& dialog, const QWidget* beneath) {
    if (!beneath || beneath == &dialog) return;
    if (!dialog.testAttribute(Qt::WA_Resized)) dialog.adjustSize();
    QRect placed(QPoint(), dialog.size());
    placed.moveCenter(beneath->geometry().center());
    // The dialog's frame will be the one of the window beneath, when that one has been shown.
    const QRect frame = beneath->frameGeometry(), client = beneath->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    // The margins shrink the available area, so a dialog given the same frame as the window
    // beneath keeps that frame on screen.
    const QRect screen = beneath->screen()->availableGeometry() - margins;
    // Clamps the left edge between screen.left() and the last x at which the whole width fits.
    // Example: a screen 0..1919 and a 400-wide dialog at left 1700 move it to 1520; a dialog wider
    // than the screen starts at screen.left().
    placed.moveLeft(std::max(screen.left(), std::min(placed.left(), screen.right() - placed.width() + 1)));
    placed.moveTop(std::max(screen.top(), std::min(placed.top(), screen.bottom() - placed.height() + 1)));
    MoveWindowTo(dialog, placed.topLeft());
}

QWidget* MainWindow() {
    // Found by object name whether shown or not; only without such a window does the active window
    // answer.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("MainForm")) return widget;
    return QApplication::activeWindow();
}

int ExecModal(QDialog& dialog) {
    // Chosen before the dialog joins the stack; when the dialog is itself the top window, it is
    // neither placed over itself nor reactivated afterwards.
    QPointer<QWidget> beneath = TopWindow();
    if (beneath == &dialog) beneath = nullptr;
    PlaceOver(dialog, beneath);
    int result = 0;
    {
        ModalStackEntry entry(&dialog);
        if (modalHook) {
            result = modalHook(dialog);
            // setResult makes the dialog report the hook's answer as if it had run.
            dialog.setResult(result);
        } else {
            result = dialog.exec();
        }
    }
    ActivateWindow(beneath);
    return result;
}

// std::exchange installs the new hook and keeps the old one, so nested scopes restore in reverse
// order.
ScopedModalHook::ScopedModalHook(TModalHook hook) : previous_(std::exchange(modalHook, std::move(hook))) {}

ScopedModalHook::~ScopedModalHook() { modalHook = std::move(previous_); }

// Each key gets its own QShortcut owned by the window, and each connection's context is the
// window.
void RunOnKeys(QWidget& window, std::initializer_list<Qt::Key> keys, const std::function<void()>& action) {
    for (const Qt::Key key : keys)
        QObject::connect(new QShortcut(QKeySequence(key), &window), &QShortcut::activated, &window, action);
}

// Qt stacks override cursors, so nested objects each undo only their own.
ScopedBusyCursor::ScopedBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

ScopedBusyCursor::~ScopedBusyCursor() { QGuiApplication::restoreOverrideCursor(); }

void TQtGameUi::ShowMessage(const std::string& text) { ShowMessageBox(TMsgType::Plain, Qs(text)); }

void TQtGameUi::StartProgress(TProgressBar bar, int max) {
    if (OnStartProgress) OnStartProgress(bar, max);
}

void TQtGameUi::SetProgress(TProgressBar bar, int position) {
    if (OnSetProgress) OnSetProgress(bar, position);
}

TQtGameUi& QtGameUi() {
    // Built on first use and kept for the program's life.
    static TQtGameUi ui;
    return ui;
}

}  // namespace kordalt
