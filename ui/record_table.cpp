/*
 * A hall-of-fame dialog that shows the record file as a grid of labels and writes it back through
 * its buttons. Each activation reads the file again and fills every cell through CellText.
 * Reading, writing and entering a finished game go through ReadRecordFile, WriteRecordFile and
 * UpdateRecordFile; a damaged file falls back to the default table. File errors show in a message
 * box at most once per showing, a latch that hideEvent and ResetClick clear. The cup animation is
 * loaded from the program directory at construction, and a load failure is kept and shown once,
 * queued after the window first shows.
 */
#include "ui/record_table.h"

#include <QLabel>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <utility>

#include "controls/animated_gif.h"
#include "controls/classic.h"
#include "controls/ex_label.h"
#include "controls/speed_button.h"
#include "game/language_file.h"
#include "platform/program_path.h"
#include "ui/picture_store.h"
#include "ui/screens.h"
#include "ui/ui_support.h"
#include "ui/windows.h"

namespace kordalt {
namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kCloseResult = 2;
// The first row's top, the row pitch, and the extra gap before the last-game row; row 3, for
// example, starts at 110 + 3 * 30 = 200.
constexpr int kTop = 110, kRowHeight = 30, kLastRowGap = 40;
// Left edges and widths go together by column; each column ends at or before the next one begins,
// and the last ends at 635, inside the 640-pixel window.
constexpr int kColumnLeft[TRecordTable::kColumns] = {40, 210, 275, 340, 405, 470, 570};
constexpr int kColumnWidth[TRecordTable::kColumns] = {165, 65, 65, 65, 65, 100, 65};
// Header object names in column order.
constexpr const char* kHeaderNames[TRecordTable::kColumns] = {"Label60", "Label61", "Label62", "Label64",
                                                              "Label63", "Label65", "Label77"};
// The cup fills the top-right corner: its left edge is at 640 - 59.
constexpr int kAnimationWidth = 59, kAnimationHeight = 65;
constexpr char kAnimationFile[] = "fame.gif";

QLabel* MakeLabel(QWidget* parent, const QString& name, QRect geometry, TColor colour, Qt::Alignment align) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(align);
    SetPaletteColor(*label, QPalette::WindowText, colour);
    return label;
}

// A zero shows as "-" and any other value as its number: 0 gives "-", 12 gives "12".
QString Number(int32_t value) { return value == 0 ? QStringLiteral("-") : QString::number(value); }

}  // namespace

TRecordTable::TRecordTable(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RecordTable"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    SetPaletteColor(*this, QPalette::Window, 0x202020);

    Title = new TExLabel(this);
    Title->setObjectName(QStringLiteral("ExLabel1"));
    Title->SetAutoSize(false);
    Title->setGeometry(20, 10, 540, 50);
    Title->SetAlignment(taCenter);
    Title->SetTransparent(true);
    Title->SetFontColor(clYellow);
    Title->SetShadowColor(clMaroon);
    Title->SetShadowSize(2);
    QFont title = Title->font();
    title.setPointSize(22);
    title.setBold(true);
    Title->setFont(title);

    const Qt::Alignment header = Qt::AlignHCenter | Qt::AlignBottom;
    // Headers sit at the bottom of a 40-pixel band from 66 to 106, just above the first row at
    // 110.
    for (int column = 0; column < kColumns; ++column)
        Headers[column] = MakeLabel(this, QString::fromLatin1(kHeaderNames[column]),
                                    {kColumnLeft[column], 66, kColumnWidth[column], 40}, clSilver, header);

    for (int row = 0; row < kRecordRows; ++row) {
        // The last-game row is pushed down by the extra gap; if kLastGameRow were 10, its top
        // would be 110 + 300 + 40 = 450.
        const int top = kTop + row * kRowHeight + (row == kLastGameRow ? kLastRowGap : 0);
        // Only ranked rows get a number, starting at 1, in the left margin.
        if (row < kLastGameRow)
            MakeLabel(this, QStringLiteral("Number%1").arg(row), {8, top, 28, kRowHeight}, clSilver,
                      Qt::AlignCenter)
                ->setText(QString::number(row + 1));
        for (int column = 0; column < kColumns; ++column) {
            const Qt::Alignment align = Qt::AlignVCenter | (column == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
            Cells[row][column] = MakeLabel(this, QStringLiteral("Cell%1_%2").arg(row).arg(column),
                                           {kColumnLeft[column], top, kColumnWidth[column], kRowHeight},
                                           row == 0 ? clYellow : clWhite, align);
        }
    }
    const int lastTop = kTop + kLastGameRow * kRowHeight + kLastRowGap;
    // The caption sits 22 pixels above the last-game row, inside the gap left for it.
    LastGameLabel = MakeLabel(this, QStringLiteral("Label75"), {kColumnLeft[0], lastTop - 22, 300, 20},
                              clAqua, Qt::AlignLeft | Qt::AlignVCenter);

    for (int i = 0; i < kRecordButtonCount; ++i) {
        auto* button = new TExSpeedButton(this);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        // Only three buttons are visible; the hidden ones still get the handlers below.
        button->setVisible(i == rbClose || i == rbReset || i == rbWebSite);
        Buttons[static_cast<size_t>(i)] = button;
    }
    Buttons[rbClose]->setGeometry(500, 430, 130, 40);
    Buttons[rbClose]->SetLayout(blGlyphLeft);
    Buttons[rbReset]->setGeometry(10, 440, 30, 30);
    Buttons[rbReset]->SetCaption(QString::fromUtf8(kRecordsDefaultButton));
    Buttons[rbReset]->setToolTip(QString::fromUtf8(kRecordsDefaultHint));
    Buttons[rbWebSite]->setGeometry(200, 440, 60, 30);
    Buttons[rbWebSite]->SetCaption(QStringLiteral("WWW"));
    ResetPointer = MakeLabel(this, QStringLiteral("Label59"), {50, 440, 145, 30}, clSilver,
                             Qt::AlignRight | Qt::AlignVCenter);

    // The handlers are listed in button index order, so each rb value must point to its handler's
    // position here.
    const std::array<void (TRecordTable::*)(), kRecordButtonCount> handlers = {
        &TRecordTable::CloseClick,   &TRecordTable::WriteFile,        &TRecordTable::ReadAndIgnore,
        &TRecordTable::ResetClick,   &TRecordTable::ShowTable,        &TRecordTable::EnterGameAndWrite,
        &TRecordTable::WebSiteClick, &TRecordTable::LoadDefaultTable,
    };
    for (size_t i = 0; i < handlers.size(); ++i)
        connect(Buttons[i], &TExSpeedButton::OnClick, this,
                [this, handler = handlers[i]] { (this->*handler)(); });

    BuildAnimation();
    Localize();
    LoadGlyphs();
    SetActivationHandler(this, [this] { FormActivate(); });
}

void TRecordTable::BuildAnimation() {
    Cup = new TExGIFAnimator(this);
    Cup->setObjectName(QStringLiteral("ExGIFAnimator1"));
    Cup->SetAutoSize(false);
    Cup->setGeometry(kWidth - kAnimationWidth, 4, kAnimationWidth, kAnimationHeight);
    Cup->SetStretch(true);
    Cup->SetLoop(true);
    // A missing picture leaves the place empty; a damaged one too, and it is
    // reported once, when the window first shows.
    const std::string path = ProgramDirectory() + kAnimationFile;
    // A missing file leaves the cup empty and reports nothing.
    if (!std::filesystem::exists(path)) return;
    try {
        Cup->LoadFromFile(QString::fromStdString(path));
    } catch (const std::exception& error) {
        // Drops any partly loaded image and keeps the message, with path and exception text, for
        // showEvent.
        Cup->SetImage(nullptr);
        pictureError_ = QString::fromUtf8(kRecordsPictureNotLoaded)
                            .arg(QString::fromStdString(path), QString::fromUtf8(error.what()));
    }
}

TRecordTable::~TRecordTable() {
    // Clears the global pointer so EnterHallOfFame and ShowModalTable never reach a destroyed
    // dialog.
    if (RecordTable == this) RecordTable = nullptr;
}

void TRecordTable::Localize() {
    DropBorderOnSmallScreen(*this);
    setWindowTitle(Qs(LangText(kRecordsCaption)));
    Title->SetCaption(Qs(LangText(kRecordsTitle)));
    Buttons[rbClose]->SetCaption(Qs(LangText(kRecordsClose)));
    ResetPointer->setText(Qs(LangText(kRecordsResetPointer)));
    for (int column = 0; column < kColumns; ++column)
        Headers[column]->setText(NormalizeLineBreaks(Qs(LangText(kRecordsHeaders[column]))));
    LastGameLabel->setText(Qs(LangText(kRecordsLastGame)));
    ApplyLanguageFont(this);
}

void TRecordTable::LoadGlyphs() {
    if (!PictureList) return;
    QImage glyph;
    PictureList->LoadGlyph(glyph, 13);
    Buttons[rbClose]->SetGlyph(glyph);
}

void TRecordTable::FormActivate() {
    // The file is read fresh on each activation, so the table picks up entries written since the
    // last one.
    ReadFile();
    ShowTable();
}

void TRecordTable::ReportFileError(const QString& text) {
    // After the first error, later ones are dropped until the latch is cleared.
    if (fileErrorShown_) return;
    fileErrorShown_ = true;
    ShowMessageBox(TMsgType::Error, text);
}

void TRecordTable::CloseClick() { done(kCloseResult); }

void TRecordTable::WriteFile() {
    // A non-zero return from WriteRecordFile counts as a failed write.
    if (WriteRecordFile(RecordFileName, RecordEntries) != 0) ReportFileError(WriteErrorText());
}

bool TRecordTable::ReadFile() {
    try {
        int writeError = 0;
        // Reading can also involve a write that fails; that failure is reported, yet the read
        // still counts as a success because the entries were obtained.
        RecordEntries = ReadRecordFile(RecordFileName, writeError);
        if (writeError != 0) ReportFileError(WriteErrorText());
        return true;
    } catch (const ERecordFileError& error) {
        ReportDamagedFile(error);
        return false;
    }
}

void TRecordTable::ReportDamagedFile(const ERecordFileError& error) {
    // The technical text goes to stderr; the user sees the localized message with the file name.
    std::fprintf(stderr, "kordalt: %s\n", error.what());
    RecordEntries = DefaultRecordTable();
    ReportFileError(QString::fromUtf8(kRecordsFileDamaged).arg(QString::fromStdString(RecordFileName)));
}

void TRecordTable::ResetClick() {
    if (!AskYesNo(Qs(LangText(kRecordsResetQuestion)))) return;
    fileErrorShown_ = false;  // the reset reports its own failure
    // Defaults go to memory and then to disk, and are read back, so the table shows what the file
    // really holds even when the write failed.
    LoadDefaultTable();
    WriteFile();
    ReadFile();
    ShowTable();
}

QString TRecordTable::WriteErrorText() { return Qs(LangText(kRecordsNotWritten)); }

QString TRecordTable::CellText(int row, int column) const {
    // No bounds check: row must be below the size of RecordEntries.
    const TRecordEntry& e = RecordEntries[static_cast<size_t>(row)];
    switch (column) {
        case 0:
            return Qs(e.PlayerName.Str());
        case 1:
            return Number(e.Points);
        case 2:
            return Number(e.GosCount);
        case 3:
            return Number(e.Destroyed);
        case 4:
            return Number(e.Year);
        case 5:
            return Number(e.ResearchSum);
        default:
            // The last column shows the save count only when Difficulty is 2; otherwise it shows
            // "-".
            return e.Difficulty == 2 ? Number(e.Saves) : QStringLiteral("-");
    }
}

void TRecordTable::ShowTable() {
    for (int row = 0; row < kRecordRows; ++row)
        for (int column = 0; column < kColumns; ++column) Cells[row][column]->setText(CellText(row, column));
}

void TRecordTable::EnterGameAndWrite() {
    // When the file is damaged, ReadFile has already loaded the defaults and reported the problem,
    // and no game is entered.
    if (!ReadFile()) return;
    // Read again and written under the file's lock: another copy of the game may be entering its game too.
    try {
        // The lambda adds the finished game to the entries UpdateRecordFile passes it; a non-zero
        // return is a failed write.
        if (UpdateRecordFile(
                RecordFileName, [](TRecordEntries& entries) { EnterFinishedGame(entries); }, RecordEntries) !=
            0)
            ReportFileError(WriteErrorText());
    } catch (const ERecordFileError& error) {
        ReportDamagedFile(error);
    }
}

void TRecordTable::WebSiteClick() {
    // Both texts are joined before the line breaks are normalized, so a break can span the two
    // parts.
    ShowMessageBox(TMsgType::Information,
                   NormalizeLineBreaks(Qs(LangText(kRecordsWwwFirst)) + Qs(LangText(kRecordsWwwSecond))));
}

void TRecordTable::LoadDefaultTable() { RecordEntries = DefaultRecordTable(); }

void TRecordTable::EnterHallOfFame() {
    // Does nothing when no record table exists.
    if (RecordTable) RecordTable->EnterGameAndWrite();
}

void TRecordTable::ShowModalTable() {
    if (RecordTable) ExecModal(*RecordTable);
}

void TRecordTable::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The animation restarts from its first frame on every show.
    Cup->SetFrameIndex(0);
    Cup->SetAnimate(true);
    // Hides the window that the last AlignScreens marked, so this one takes its place.
    HidePreviousScreen();
    FormActivate();
    // The window reaches the screen only after this handler: its box waits until then.
    if (!pictureError_.isEmpty())
        QMetaObject::invokeMethod(
            this, [this] { ShowMessageBox(TMsgType::Error, std::exchange(pictureError_, QString())); },
            Qt::QueuedConnection);
}

// The cup plays only while the window shows; a file error is told again next time.
void TRecordTable::hideEvent(QHideEvent* event) {
    // Clearing the latch lets the next showing report a file error again.
    fileErrorShown_ = false;
    Cup->SetAnimate(false);
    QDialog::hideEvent(event);
}

}  // namespace kordalt
