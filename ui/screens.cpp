/*
 * Keeps the 640 x 480 game windows at one position and passes the screen from one window to the
 * next. AlignScreens moves every listed top-level window to a form's corner and marks that form in
 * PreviousScreen. The next window's show handler calls HidePreviousScreen to hide it;
 * AlignScreensKeep leaves no mark, so the form stays visible. The font half reads the language's
 * font from the settings file, maps the name to an installed family and sets it on every nested
 * control.
 */
#include "ui/screens.h"

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <QWidget>
#include <array>

#include "game/language_file.h"
#include "platform/ini_file.h"
#include "ui/ui_support.h"

namespace kordalt {

// A QPointer becomes null when its window is destroyed, so HidePreviousScreen never touches a
// deleted widget.
QPointer<QWidget> PreviousScreen;

namespace {

// The windows that move together, in the order they are moved.
constexpr std::array<const char*, 10> kFullScreenWindows = {
    "MainForm", "SelectGos", "SelectMan", "Main",        "MultiPlayer",
    "Start",    "Proc",      "Connect",   "RecordTable", "Graph"};

// What a window's frame shows; a frameless window asks for none of it.
constexpr Qt::WindowFlags kDecorations =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
    Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint | Qt::WindowShadeButtonHint;

}  // namespace

void DropBorderOnSmallScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Acts only when the primary screen is exactly 640 x 480; with no screen, nothing changes.
    if (!screen || screen->size() != QSize(640, 480)) return;
    const Qt::WindowFlags wanted = (window.windowFlags() & ~kDecorations) | Qt::FramelessWindowHint;
    // Skips setWindowFlags when the flags are already right, since that call hides the window.
    if (wanted == window.windowFlags()) return;
    const bool shown = window.isVisible();
    window.setWindowFlags(wanted);  // hides the window
    if (shown) window.show();
}

bool IsSmallFonts() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Rounds before comparing: 96.0 gives true, 120 gives false.
    return screen && qRound(screen->logicalDotsPerInchX()) == 96;
}

void CopyFormPos(QWidget* Source, QWidget* Target) {
    if (!Source || !Target || Target == Source) return;
    MoveWindowTo(*Target, Source->geometry().topLeft());
}

void AlignScreens(QWidget* Form) {
    PreviousScreen = Form;
    // Windows move in list order; a window is moved once for each list name it matches, and Form
    // itself is skipped by CopyFormPos.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const char* name : kFullScreenWindows)
        for (QWidget* window : windows)
            if (window->objectName() == QLatin1String(name)) CopyFormPos(Form, window);
}

void AlignScreensKeep(QWidget* Form) {
    AlignScreens(Form);
    PreviousScreen = nullptr;
}

void HidePreviousScreen() {
    if (PreviousScreen) PreviousScreen->hide();
    PreviousScreen = nullptr;
}

TLanguageFont LanguageFont(const TIniFile& ini, std::string_view section, bool smallFonts) {
    std::string name = ini.ReadString(section, "FontName", "MS Sans Serif");
    const std::string replacement = ini.ReadString(section, "TTFFontName", "Arial");
    const auto charset = static_cast<uint8_t>(ini.ReadInteger(section, "Charset", 1));
    // The replacement font is used only when FontDefence is on and the screen does not have small
    // fonts.
    if (ini.ReadBool("Preferences", "FontDefence", true) && !smallFonts) name = replacement;
    return {Qs(name), charset};
}

QString FontFamilyFor(const QString& fontName) {
    // Matching ignores case and surrounding spaces: " Arial " gives "Liberation Sans"; an unknown
    // name comes back unchanged, spaces included.
    const QString key = fontName.trimmed().toLower();
    if (key == QLatin1String("ms sans serif")) return QStringLiteral("DejaVu Sans");
    if (key == QLatin1String("arial")) return QStringLiteral("Liberation Sans");
    if (key == QLatin1String("times new roman")) return QStringLiteral("Liberation Serif");
    return fontName;
}

void ApplyLanguageFont(QWidget* Form) {
    if (!LanguageFile || !Form) return;
    const TLanguageFont font = LanguageFont(*LanguageFile, LanguageFile->LanguageSection, IsSmallFonts());
    ApplyFontToControls(Form, font.Name, font.Charset);
}

void ApplyFontToControls(QObject* Owner, const QString& FontName, uint8_t Charset) {
    const QString family = FontFamilyFor(FontName);
    for (QObject* child : Owner->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // Child windows keep their own font; nested controls are handled before their parent.
        if (!control || control->isWindow()) continue;
        if (!control->children().isEmpty()) ApplyFontToControls(control, FontName, Charset);
        QFont font = control->font();
        font.setFamily(family);
        control->setFont(font);
        // The character set is stored only as the dynamic property "Charset".
        control->setProperty("Charset", Charset);
    }
}

}  // namespace kordalt
