// The turn banner, the player hand-over and the sending notice.
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

#include "game/self_test.h"
#include "setup_windows_fixture.h"
#include "support/hang_limit.h"

namespace kordalt {
namespace {

using TurnWindows = SetupWindows;

// Hours, minutes and seconds of a time text, whatever the locale's separators.
QList<int> TimeParts(const QString& text) {
    QList<int> parts;
    // Each run of non-digits counts as one separator and empty pieces are skipped, so "03:25:07"
    // and "3.25.07" both give {3, 25, 7}, and toInt drops the leading zeros.
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("\\D+")), Qt::SkipEmptyParts))
        parts << part.toInt();
    return parts;
}

// Each case pairs a span in days with the hours, minutes and seconds expected: 25/24 days is a day
// and an hour and shows 1, 0, 0, 1.5 shows 12, 0, 0, two days plus 86399 seconds shows 23, 59, 59,
// and NAN shows as midnight.
TEST(TimeOfDay, WholeDaysAreDropped) {
    struct Case {
        double days;
        QList<int> parts;
    };
    for (const Case& c :
         {Case{0, {0, 0, 0}}, Case{25.0 / 24, {1, 0, 0}}, Case{1.5, {12, 0, 0}},
          Case{(3 * 3600 + 25 * 60 + 7) / 86400.0, {3, 25, 7}},
          Case{2 + (23 * 3600 + 59 * 60 + 59) / 86400.0, {23, 59, 59}}, Case{NAN, {0, 0, 0}}}) {
        // The message adds the input and the raw text, so a failing case also shows the locale's
        // separators.
        EXPECT_EQ(TimeParts(TimeOfDayText(c.days)), c.parts)
            << c.days << " " << TimeOfDayText(c.days).toStdString();
    }
}

TEST_F(TurnWindows, BannerOfASingleHuman) {
    // Three states but one human, so the time table and its label must stay hidden.
    Game.GosCount = 3;
    Game.HumanCount = 1;
    Game.Year = 17;
    // Cp gives the name in the game's single-byte encoding, and the banner must show it back in
    // Unicode.
    Game.CurrentPlayerName = Cp("Емеля");
    ActivateWindow(SelectMan);
    EXPECT_EQ(SelectMan->windowTitle(), QString::fromUtf8("Выбор игрока"));
    EXPECT_EQ(SelectMan->PlayerName->Caption(), QString::fromUtf8("Емеля"));
    EXPECT_EQ(SelectMan->Banner->Caption(), QString::fromUtf8("ВАШ ХОД"));
    EXPECT_EQ(SelectMan->YearLabel->text(), QString::fromUtf8("Год"));
    EXPECT_EQ(SelectMan->Year->text(), QStringLiteral("17"));
    EXPECT_EQ(SelectMan->OkButton->Caption(), QStringLiteral("OK"));
    // isVisibleTo is relative to the window, so the check holds whether or not the window itself
    // is on screen.
    EXPECT_FALSE(SelectMan->TimeTable->isVisibleTo(SelectMan));
    EXPECT_FALSE(SelectMan->TimesLabel->isVisibleTo(SelectMan));
}

class HotSeat : public TurnWindows {
protected:
    HotSeat() {
        Game.GosCount = 5;
        Game.HumanCount = 3;
        // Human 1 plays states 2 and 4, human 2 state 5, human 3 state 1.
        const struct {
            int gos, player;
            const char* name;
            double days;
        } states[] = {{1, 3, "Третий", 0.5},
                      {2, 1, "Первый", 25.0 / 24},
                      {4, 1, "Первый-2", 2.0 / 24},
                      {5, 2, "Второй", 0}};
        for (const auto& s : states) {
            Game.mGos[s.gos].Player = static_cast<uint32_t>(s.player);
            Game.mGos[s.gos].PlayerName.AssignUtf8(s.name);
            // TimeSpent is in days: 0.5 is twelve hours, 2/24 two hours, and 25/24 a day and an
            // hour, which shows as one hour.
            Game.mGos[s.gos].TimeSpent = s.days;
        }
        // State 5 is human 2's, so the banner should select the second row.
        Game.CurrentGos = 5;
        Game.CurrentPlayerName = Cp("Второй");
    }
};

TEST_F(HotSeat, BannerShowsEveryHumansTime) {
    ActivateWindow(SelectMan);
    TStringGrid& grid = *SelectMan->TimeTable;
    ASSERT_TRUE(grid.isVisibleTo(SelectMan));
    EXPECT_EQ(Shown(SelectMan->TimesLabel->text()), QString::fromUtf8("Время\nпотраченное на игру :"));
    // One row per human, in order of human number, though four states carry names.
    ASSERT_EQ(grid.RowCount(), 3);
    // A human with two states shows the later one.
    EXPECT_EQ(grid.Cell(0, 0), QString::fromUtf8("Первый-2"));
    // Human 1's row takes state 4's 2/24 days, 2:00:00, not state 2's 25/24.
    EXPECT_EQ(TimeParts(grid.Cell(1, 0)), (QList<int>{2, 0, 0}));
    EXPECT_EQ(grid.Cell(0, 1), QString::fromUtf8("Второй"));
    EXPECT_EQ(grid.Cell(0, 2), QString::fromUtf8("Третий"));
    EXPECT_EQ(TimeParts(grid.Cell(1, 2)), (QList<int>{12, 0, 0}));
    EXPECT_EQ(grid.Row(), 1);

    // Activating again picks the row anew from Game.CurrentGos: state 2 belongs to human 1, row 0.
    Game.CurrentGos = 2;
    ActivateWindow(SelectMan);
    EXPECT_EQ(grid.Row(), 0);
}

// The same three humans, but in a server game neither the table nor its label shows.
TEST_F(HotSeat, NetworkGameShowsNoTimes) {
    PlayMode.GameMode = kServer;
    ActivateWindow(SelectMan);
    EXPECT_FALSE(SelectMan->TimeTable->isVisibleTo(SelectMan));
    EXPECT_FALSE(SelectMan->TimesLabel->isVisibleTo(SelectMan));
}

TEST_F(TurnWindows, BannerAndHandOverCloseWithOk) {
    Game.CurrentPlayerName = "2";
    // ExecModal blocks in the dialog's own loop, so the check and click are queued by a zero timer
    // that fires once that loop spins; with SelectPlayer as context, the timer is dropped if the
    // window is destroyed first.
    QTimer::singleShot(0, SelectPlayer, [] {
        EXPECT_EQ(SelectPlayer->PlayerName->Caption(), QStringLiteral("2"));
        QTest::mouseClick(SelectPlayer->ReadyButton, Qt::LeftButton);
    });
    // The ready button ends the hand-over with result 1.
    EXPECT_EQ(ExecModal(*SelectPlayer), 1);
    EXPECT_EQ(SelectPlayer->ReadyButton->Caption(), QString::fromUtf8("Я готов"));
    EXPECT_EQ(SelectPlayer->windowTitle(), QString::fromUtf8("Передача хода"));
    EXPECT_TRUE(SelectPlayer->RequestLabel->Caption().startsWith(QString::fromUtf8("Все остальные")));
    EXPECT_TRUE(SelectPlayer->windowFlags() & Qt::WindowStaysOnTopHint);

    // The banner's OK button must likewise end its loop with 1.
    QTimer::singleShot(0, SelectMan, [] { QTest::mouseClick(SelectMan->OkButton, Qt::LeftButton); });
    EXPECT_EQ(ExecModal(*SelectMan), 1);
    EXPECT_TRUE(SelectMan->windowFlags() & Qt::WindowStaysOnTopHint);
}

// In hot seat too, where the time table takes the focus.
TEST_F(HotSeat, BannerClosesWithEnterSpaceOrEscape) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}) {
        QTimer::singleShot(0, SelectMan, [key] {
            QApplication::setActiveWindow(SelectMan);
            ASSERT_TRUE(QTest::qWaitForWindowActive(SelectMan, test::kHangLimitMs));
            // Focus goes to the table, so each key has to close the banner from a child widget,
            // not only from the button.
            SelectMan->TimeTable->setFocus();
            QTest::keyClick(QApplication::focusWidget(), key);
            // A key that did nothing leaves the banner up: the button ends it with another result.
            if (SelectMan->isVisible()) SelectMan->done(0);
        });
        // Every key must give 1, the result OK gives; the key's name labels a failure.
        EXPECT_EQ(ExecModal(*SelectMan), 1) << QKeySequence(key).toString().toStdString();
    }
}

TEST_F(TurnWindows, SendingNoticeCentresOverTheMainWindow) {
    // The notice has a fixed 249 x 83 size and no frame.
    EXPECT_EQ(DopInfo->size(), QSize(249, 83));
    EXPECT_TRUE(DopInfo->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(DopInfo->SendingLabel->text(), QString::fromUtf8("Идёт отправка данных..."));
    QWidget mainForm;
    // Named like the game's main window, so that ShowNotice has a window to centre over.
    mainForm.setObjectName(QStringLiteral("MainForm"));
    mainForm.setGeometry(100, 60, 640, 480);
    mainForm.show();
    DopInfo->ShowNotice();
    EXPECT_TRUE(DopInfo->isVisible());
    // 249 and 83 are odd, so the centres can differ by rounding; a Manhattan distance of 2 allows
    // a pixel each way.
    EXPECT_LE((DopInfo->frameGeometry().center() - mainForm.frameGeometry().center()).manhattanLength(), 2);
    // Hidden again so that the shared notice does not stay up into later tests.
    DopInfo->hide();
}

}  // namespace
}  // namespace kordalt
