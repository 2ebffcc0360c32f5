// The Internet game list against a listing server on loopback.
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "controls/draw_grid.h"
#include "controls/speed_button.h"
#include "internet_fixture.h"
#include "support/hang_limit.h"

namespace kordalt {
namespace {

using test::U;

constexpr char kId1[] = "11111111-2222-4333-8444-555555555555";
constexpr char kId2[] = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";

class InternetGamesTest : public test::InternetTest {};

// Checks the window while it is hidden, then after show(). The update timer is idle until show()
// starts it.
TEST_F(InternetGamesTest, TextsAndControls) {
    TInternetGames& w = *InternetGames;
    EXPECT_EQ(w.objectName(), "InternetGames");
    EXPECT_EQ(w.windowTitle(), U("Зал Интернет"));
    EXPECT_EQ(w.size(), QSize(415, 336));
    EXPECT_EQ(w.EditName->maxLength(), 12);
    EXPECT_EQ(w.EditPassword->maxLength(), 15);
    EXPECT_EQ(w.EditPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.TimerUpdate->interval(), 300);
    EXPECT_FALSE(w.TimerUpdate->isActive());
    EXPECT_EQ(w.GridGameList->ColCount(), 4);
    // Expected widths of the four grid columns, in column order; the index is streamed into any
    // failure message.
    const int widths[] = {32, 110, 64, 60};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(w.GridGameList->ColWidths(c), widths[c]) << c;
    EXPECT_TRUE(w.GridGameList->Options() & goRowSelect);

    w.show();
    EXPECT_EQ(w.GroupAddress->title(), U("   Адрес компьютера   "));
    EXPECT_EQ(w.GroupPlayer->title(), U("   Игрок   "));
    EXPECT_EQ(w.GroupGames->title(), U("   Игры на сервере   "));
    EXPECT_EQ(w.SpeedPlayerNew->Caption(), U("Регистрация"));
    EXPECT_EQ(w.SpeedUpdate->Caption(), U("Обновить"));
    EXPECT_EQ(w.ButNewGame->text(), U("Новая игра"));
    EXPECT_EQ(w.ButJoin->text(), U("Присоединиться"));
    EXPECT_EQ(w.btnClose->text(), U("Закрыть"));
    QStringList labels;
    for (const QLabel* label : w.GroupPlayer->findChildren<QLabel*>()) labels << label->text();
    // The labels are looked up among GroupPlayer's children by text, so their order and names do
    // not matter.
    EXPECT_TRUE(labels.contains(U("Имя")) && labels.contains(U("Пароль"))) << labels.join(',').toStdString();
    // The update runs at once: the update and join buttons hide while it lasts.
    EXPECT_TRUE(w.TimerUpdate->isActive());
    EXPECT_FALSE(w.SpeedUpdate->isVisible());
    EXPECT_EQ(w.LabelCom->text(), U("Обновление ...."));
    // The timer stopping marks the end of the update, after which SpeedUpdate shows again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.TimerUpdate->isActive(); }, test::kHangLimitMs));
    EXPECT_TRUE(w.SpeedUpdate->isVisible());
}

TEST_F(InternetGamesTest, AddressListStartsWithLoopbackAndSelectsTheLast) {
    struct Case {
        std::vector<std::string> host;
        bool resolves;
        QStringList listed;
    };
    const Case cases[] = {
        {{}, true, {"127.0.0.1"}},
        {{"10.1.2.3"}, true, {"127.0.0.1", "10.1.2.3"}},
        {{"127.0.0.1", "192.168.0.7", "10.0.0.2"}, true, {"127.0.0.1", "192.168.0.7", "10.0.0.2"}},
        {{"192.168.0.7", "127.0.0.1"}, true, {"127.0.0.1", "192.168.0.7", "127.0.0.1"}},
        {{"10.1.2.3"}, false, {}},
    };
    // Each case closes the window with kInternetClose, so the next show() rebuilds the combo from
    // the new host list.
    for (const Case& c : cases) {
        hostAddresses_ = c.host;
        hostResolves_ = c.resolves;
        // A marker value, so the failing case can prove that show() left LocalAddress alone.
        InternetChoice.LocalAddress = "unset";
        InternetGames->show();
        QStringList listed;
        for (int i = 0; i < InternetGames->CBAddress->count(); ++i)
            listed << InternetGames->CBAddress->itemText(i);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(InternetGames->TimerUpdate->isActive(), c.resolves)
            << "an update starts only with addresses";
        if (c.resolves) {
            EXPECT_EQ(InternetGames->CBAddress->currentIndex(), listed.size() - 1);
            EXPECT_EQ(QString::fromStdString(InternetChoice.LocalAddress), listed.back());
        } else {
            EXPECT_EQ(InternetChoice.LocalAddress, "unset");
            // With no update started, no worker thread exists.
            EXPECT_EQ(InternetGames->ListThread, nullptr);
        }
        InternetGames->done(kInternetClose);
    }
    hostAddresses_ = {"10.1.2.3", "10.9.9.9"};
    hostResolves_ = true;
    InternetGames->show();
    InternetGames->CBAddress->setCurrentIndex(1);
    InternetGames->CBAddressChange();
    EXPECT_EQ(InternetChoice.LocalAddress, "10.1.2.3");
}

// Battle's year and language are changed after seeding, and its host is added as a player, so its
// Players count is expected to be 1.
TEST_F(InternetGamesTest, ListedGamesFillTheGrid) {
    SeedGame("Duel", kId1, "10.0.0.5");
    SeedGame("Battle", kId2, "10.0.0.6");
    listing_.Answer(std::string("gameupdate;") + kId2 + ";10.0.0.6;17;English");
    listing_.Answer(std::string("gameuserupdate;") + kId2 + ";HostBattle;0");
    ShowList();
    const TInternetGames& w = *InternetGames;
    EXPECT_EQ(w.LabelCom->text(), U("Найдено игр : 2"));
    EXPECT_TRUE(w.LabelCom->isVisible());
    EXPECT_TRUE(w.ButJoin->isVisible());
    EXPECT_TRUE(w.ButNewGame->isVisible());
    EXPECT_TRUE(w.SpeedPlayerNew->isVisible());
    EXPECT_EQ(w.GridGameList->RowCount(), 3);
    ASSERT_EQ(w.Games.size(), 2u);
    // The server's order of games is not fixed, so Battle is picked by name.
    const TInternetGamesUnit& battle = w.Games[0].Name == "Battle" ? w.Games[0] : w.Games[1];
    EXPECT_EQ(GUIDToStr(battle.GameId), kId2);
    EXPECT_EQ(battle.Address, "10.0.0.6");
    EXPECT_EQ(battle.Year, 17);
    EXPECT_EQ(battle.Language, "English");
    EXPECT_EQ(battle.Players, 1);
}

// No games are seeded, so the reply lists none.
TEST_F(InternetGamesTest, EmptyListOffersCreateAndRegisterButNotJoin) {
    ShowList();
    const TInternetGames& w = *InternetGames;
    EXPECT_EQ(w.LabelCom->text(), U("Найдено игр : 0"));
    EXPECT_FALSE(w.ButJoin->isVisible());
    EXPECT_TRUE(w.ButNewGame->isVisible());
    EXPECT_TRUE(w.SpeedPlayerNew->isVisible());
    EXPECT_EQ(w.GridGameList->RowCount(), 2);

    // A double click on the empty grid and a join do nothing.
    InternetGames->GridGameList->SetRow(1);
    // Row 1 is the blank row. The game-info dialog must not open, which the modal hook would
    // record in shownPlayers_, and no message box may appear.
    InternetGames->GridGameListDblClick();
    InternetGames->ButJoinClick();
    EXPECT_TRUE(shownPlayers_.empty());
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(w.isVisible());
}

// Points InternetServer at a server whose reply body each case sets. The fixture's destructor
// restores the saved address.
TEST_F(InternetGamesTest, BadListRepliesShowTheirTexts) {
    test::ReplyServer server;
    InternetServer = server.Url();
    // In order: an empty body, one without markers, an empty payload, the version error, a
    // four-field record, a record with a bad id, and a full record lacking the closing ~, which
    // lists no games.
    const std::pair<std::string, const char*> cases[] = {
        {"", "Ошибка соединения"},
        {"<html>no markers</html>", "Ошибка соединения"},
        {"msg=msgend", "Ошибка соединения"},
        {"msg=error versionmsgend", "Некорректная версия"},
        {"msg=Duel;" + std::string(kId1) + ";10.0.0.5;3~msgend", "Ошибка соединения"},
        {"msg=Duel;not-a-guid;10.0.0.5;3;Russian;2~msgend", "Ошибка соединения"},
        {"msg=Duel;" + std::string(kId1) + ";10.0.0.5;3;Russian;2msgend", "Найдено игр : 0"},
    };
    for (const auto& [body, text] : cases) {
        server.SetBody(body);
        ShowList();
        EXPECT_EQ(InternetGames->LabelCom->text(), U(text)) << body;
        EXPECT_TRUE(InternetGames->SpeedUpdate->isVisible()) << body;
        // Only the game-count text counts as a list read; ButNewGame shows only then. ButJoin
        // stays hidden because no case yields a game.
        const bool listed = QString::fromUtf8(text).startsWith(U("Найдено"));
        EXPECT_EQ(InternetGames->ButNewGame->isVisible(), listed) << body;
        EXPECT_FALSE(InternetGames->ButJoin->isVisible()) << body;
        // Closing lets the next ShowList show the window again and start a fresh update.
        InternetGames->done(kInternetClose);
    }
}

TEST_F(InternetGamesTest, UnreachableServerShowsConnectionError) {
    // With the listing server stopped before show(), the exchange fails to connect.
    listing_.Stop();
    ShowList();
    EXPECT_EQ(InternetGames->LabelCom->text(), U("Ошибка соединения"));
    EXPECT_FALSE(InternetGames->SpeedPlayerNew->isVisible());
}

// Closing stops the request the server holds and frees the worker after its
// run: it neither waits for the reply nor leaves the worker running.
TEST_F(InternetGamesTest, UpdateWhileRunningIsIgnoredAndClosingStopsTheWorker) {
    // The body is never sent during the test, because Hold stays set. ReplyServer lifts the
    // exchange time limits, so only a cancel or the reply ends the worker's exchange.
    test::ReplyServer server;
    server.SetBody("msg=none~msgend");
    server.Hold = true;
    InternetServer = server.Url();
    InternetGames->show();
    // Waits until the worker's request has reached the held server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests == 1; }, test::kHangLimitMs));
    // The status line blinks while the worker waits.
    bool hidden = false;
    // `hidden` latches once LabelCom is seen hidden, so a blink between polls still counts after
    // it shows again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hidden = hidden || !InternetGames->LabelCom->isVisible(); },
                                test::kHangLimitMs));
    // Two update clicks while the worker runs. After 100 ms the server has still seen one request,
    // so both were ignored.
    InternetGames->SpeedUpdateClick();
    InternetGames->SpeedUpdateClick();
    QTest::qWait(100);
    EXPECT_EQ(server.Requests, 1);

    // The exchange has no time limit: a close that waited for it would end only
    // when the server gives up holding the reply.
    InternetGames->done(kInternetClose);
    // The close returned before the held reply was sent. ReplyServer's stopping flag keeps the
    // reply sent at teardown out of `answered_`.
    EXPECT_FALSE(server.Answered(1)) << "the close waited for the held reply";
    EXPECT_EQ(InternetGames->ListThread, nullptr);
    EXPECT_FALSE(InternetGames->TimerUpdate->isActive());
    // No list was read, so ButNewGame never showed.
    EXPECT_FALSE(InternetGames->ButNewGame->isVisible());
}

// Invalid entries: an empty name, a blank name, a Cyrillic name, a ';' in the name, an empty
// password and a ';' in the password. ';' separates fields in the listing protocol lines used
// here. Each entry gives that one message.
TEST_F(InternetGamesTest, RegisterChecksNamesAsksAndStoresTheName) {
    ShowList();
    TInternetGames& w = *InternetGames;
    const std::pair<const char*, const char*> invalid[] = {{"", "pw"},    {"   ", "pw"}, {"Иван", "pw"},
                                                           {"a;b", "pw"}, {"Ivan", ""},  {"Ivan", "p;w"}};
    for (const auto& [name, password] : invalid) {
        SetAccount(name, password);
        w.SpeedPlayerNewClick();
        EXPECT_EQ(TakeMessages(), std::vector<QString>{U("Указано неправильное имя или пароль")})
            << name << password;
    }
    // Proves the invalid attempts registered nothing on the server.
    EXPECT_EQ(listing_.Answer("playercheck;Ivan;pw"), "error_player");

    // The padded name and password are trimmed back into the edits even when the player declines,
    // and nothing is registered.
    SetAccount("  Ivan ", " pw  ");
    answer_ = TMsgButton::No;
    w.SpeedPlayerNewClick();
    EXPECT_EQ(TakeMessages(), std::vector<QString>{U("Зарегистрировать ?")});
    EXPECT_EQ(w.EditName->text(), "Ivan");
    EXPECT_EQ(w.EditPassword->text(), "pw");
    EXPECT_EQ(listing_.Answer("playercheck;Ivan;pw"), "error_player");

    // On Yes, the confirmation is followed by the success text, and the name is written to
    // kordalt.INI in the scratch folder.
    answer_ = TMsgButton::Yes;
    w.SpeedPlayerNewClick();
    EXPECT_EQ(TakeMessages(),
              (std::vector<QString>{U("Зарегистрировать ?"), U("Игрок успешно зарегистрирован")}));
    EXPECT_NE(listing_.Answer("playercheck;Ivan;pw"), "error_player");
    EXPECT_EQ(Setting("PlayerName"), "Ivan");

    // A taken name leaves the stored name alone.
    LanguageFile->WriteString("Preferences", "PlayerName", "Old");
    // "IVAN" counts as the taken "Ivan", so the server compares names without case.
    SetAccount("IVAN", "other");
    w.SpeedPlayerNewClick();
    EXPECT_EQ(TakeMessages(),
              (std::vector<QString>{U("Зарегистрировать ?"), U("Игрок с эти именем уже существует")}));
    EXPECT_EQ(Setting("PlayerName"), "Old");

    // With the server gone, the confirmation is still asked before the connection error shows.
    listing_.Stop();
    SetAccount("Petr", "pw");
    w.SpeedPlayerNewClick();
    EXPECT_EQ(TakeMessages(), (std::vector<QString>{U("Зарегистрировать ?"), U("Ошибка соединения")}));
}

// The stored name is trimmed into an empty edit on show(). A typed name survives a close and a
// second show().
TEST_F(InternetGamesTest, StoredPlayerNameFillsAnEmptyNameEdit) {
    LanguageFile->WriteString("Preferences", "PlayerName", "  Stored ");
    InternetGames->show();
    EXPECT_EQ(InternetGames->EditName->text(), "Stored");
    InternetGames->done(kInternetClose);
    InternetGames->EditName->setText("Typed");
    InternetGames->show();
    EXPECT_EQ(InternetGames->EditName->text(), "Typed");
}

// Each refusal comes before the name dialog: unknown player, wrong password, then a game named
// "Duel", which is newGameName_'s default and is already seeded.
TEST_F(InternetGamesTest, CreateGameRegistersItOnTheServer) {
    hostAddresses_ = {"10.1.2.3"};
    ShowList();
    TInternetGames& w = *InternetGames;
    SetAccount("Ivan", "pw");
    w.ButNewGameClick();
    EXPECT_EQ(TakeMessages(), std::vector<QString>{U("Игрок не найден. Зарегистрируйтесь!")});
    listing_.Answer("playernew;Ivan;pw");
    SetAccount("Ivan", "bad");
    w.ButNewGameClick();
    EXPECT_EQ(TakeMessages(), std::vector<QString>{U("Неправильный пароль")});
    SeedGame("Duel", kId1, "10.0.0.5");
    SetAccount("Ivan", "pw");
    w.ButNewGameClick();
    EXPECT_EQ(TakeMessages(), std::vector<QString>{U("Игра с таким именем уже существует")});
    EXPECT_TRUE(w.isVisible());

    // Cancel in the name dialog sends nothing; an invalid name keeps that dialog open.
    const std::string before = listing_.Answer("gamelist;4.5d");
    newGameName_.clear();
    w.ButNewGameClick();
    newGameName_ = U("Дуэль");
    w.ButNewGameClick();
    EXPECT_EQ(TakeMessages(), std::vector<QString>{U("Имя не правельно")});
    EXPECT_EQ(listing_.Answer("gamelist;4.5d"), before);

    // A valid name closes the window with kInternetCreate and fills InternetChoice. The host
    // address and the local address are both the selected last address, and the server lists the
    // game under its new id.
    newGameName_ = U("Revenge");
    w.ButNewGameClick();
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(w.result(), kInternetCreate);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(InternetChoice.NetGameName, "Revenge");
    EXPECT_EQ(InternetChoice.HostAddress, "10.1.2.3");
    EXPECT_EQ(InternetChoice.LocalAddress, "10.1.2.3");
    EXPECT_EQ(InternetChoice.NetPlayerName, "Ivan");
    EXPECT_EQ(InternetChoice.NetPassword, "pw");
    EXPECT_EQ(Setting("PlayerName"), "Ivan");
    const std::string listed = listing_.Answer("gamelist;4.5d");
    EXPECT_NE(listed.find("Revenge;" + GUIDToStr(InternetChoice.NetGameGUID) + ";10.1.2.3;"),
              std::string::npos)
        << listed;
    // The created game gets a fresh id, not the seeded game's.
    EXPECT_NE(GUIDToStr(InternetChoice.NetGameGUID), kId1);
}

// The list was read while the server ran, then the server is stopped, so only the create click's
// exchange fails.
TEST_F(InternetGamesTest, CreateWithoutServerShowsConnectionError) {
    ShowList();
    listing_.Stop();
    SetAccount("Ivan", "pw");
    InternetGames->ButNewGameClick();
    EXPECT_EQ(TakeMessages(), std::vector<QString>{U("Ошибка соединения")});
    EXPECT_TRUE(InternetGames->isVisible());
}

// Row 1 selects the one seeded game. Each refused join gives one message and leaves the window
// open.
TEST_F(InternetGamesTest, JoinChecksThePlayerAndTakesTheSelectedGame) {
    SeedGame("Duel", kId1, "10.0.0.5");
    ShowList();
    TInternetGames& w = *InternetGames;
    ASSERT_EQ(w.Games.size(), 1u);
    w.GridGameList->SetRow(1);
    SetAccount("Petr", "pw");
    w.ButJoinClick();
    EXPECT_EQ(TakeMessages(), std::vector<QString>{U("Игрок не найден. Зарегистрируйтесь!")});
    listing_.Answer("playernew;Petr;pw");
    SetAccount("Petr", "bad");
    w.ButJoinClick();
    EXPECT_EQ(TakeMessages(), std::vector<QString>{U("Неправильный пароль")});
    SetAccount("Petr", "");
    w.ButJoinClick();
    EXPECT_EQ(TakeMessages(), std::vector<QString>{U("Указано неправильное имя или пароль")});
    EXPECT_TRUE(w.isVisible());

    // The padded values are trimmed. The join closes with kInternetJoin and copies the selected
    // game's address, id and name.
    SetAccount(" Petr", "pw ");
    w.ButJoinClick();
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(w.result(), kInternetJoin);
    EXPECT_EQ(InternetChoice.HostAddress, "10.0.0.5");
    EXPECT_EQ(GUIDToStr(InternetChoice.NetGameGUID), kId1);
    EXPECT_EQ(InternetChoice.NetGameName, "Duel");
    EXPECT_EQ(InternetChoice.NetPlayerName, "Petr");
    EXPECT_EQ(InternetChoice.NetPassword, "pw");
    EXPECT_EQ(Setting("PlayerName"), "Petr");
    // Closing the window empties Games.
    EXPECT_TRUE(w.Games.empty()) << "closing frees the list";
}

// Two players are added to Duel. The modal hook records the game-info dialog's Users in order and
// then closes it.
TEST_F(InternetGamesTest, DoubleClickShowsThePlayersOfTheSelectedGame) {
    SeedGame("Duel", kId1, "10.0.0.5");
    listing_.Answer(std::string("gameuserupdate;") + kId1 + ";HostDuel;0");
    listing_.Answer("playernew;Petr;pw");
    listing_.Answer(std::string("gameuserupdate;") + kId1 + ";Petr;0");
    ShowList();
    InternetGames->GridGameList->SetRow(1);
    InternetGames->GridGameListDblClick();
    EXPECT_EQ(GUIDToStr(InternetGameInfo->GameGUID), kId1);
    EXPECT_EQ(shownPlayers_, (std::vector<std::string>{"HostDuel", "Petr"}));
    // Hiding the dialog empties its user list.
    EXPECT_TRUE(InternetGameInfo->Users.empty()) << "hiding frees the list";
}

// A click that asks the listing server waits for it off the window's thread:
// while the server holds its answer the window's events go on, the hourglass
// shows, and the player's cancel ends the wait with nothing reported.
TEST_F(InternetGamesTest, ClicksThatAskTheServerCanBeCancelledWhileItHoldsTheAnswer) {
    // The list and the selection come from the real listing server. Only the later clicks go to
    // the held one.
    SeedGame("Duel", kId1, "10.0.0.5");
    ShowList();
    TInternetGames& w = *InternetGames;
    SetAccount("Ivan", "pw");
    w.GridGameList->SetRow(1);
    // The info dialog is given the game's id, so its update click has a game to ask about.
    InternetGameInfo->GameGUID = StrToGUID(kId1);
    test::ReplyServer held;
    held.Hold = true;
    InternetServer = held.Url();
    // Four clicks times two cancel ways gives eight runs.
    const std::pair<const char*, std::function<void()>> clicks[] = {
        {"register", [&] { w.SpeedPlayerNewClick(); }},
        {"new game", [&] { w.ButNewGameClick(); }},
        {"join", [&] { w.ButJoinClick(); }},
        {"the game's players", [] { InternetGameInfo->ButUpdateClick(); }},
    };
    // The player's two ways to cancel the box.
    const std::pair<const char*, std::function<void(QProgressDialog&)>> cancels[] = {
        {"its button", [](QProgressDialog& box) { box.findChild<QPushButton*>()->click(); }},
        {"Escape", [](QProgressDialog& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
    };
    // The exchange has no time limit: without the cancel, the click would end only
    // when the server gives up holding the reply.
    for (const auto& [way, cancel] : cancels) {
        for (const auto& [what, click] : clicks) {
            SCOPED_TRACE(std::string(what) + ", cancelled by " + way);
            // The watch acts only after this click's request has raised the count and a
            // QProgressDialog is the active modal window.
            const int asked = held.Requests;
            bool hourglass = false, cancelled = false;
            // Runs only while the window's thread is free during the click; the player
            // answers the box once it has the keyboard.
            QTimer watch;
            // The timer fires only while the event loop runs during the click, so `cancelled`
            // shows that the click did not block the window's thread.
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
                if (held.Requests == asked || !box || !box->isActiveWindow()) return;
                watch.stop();
                // The cursor is read just before the cancel, while the wait is still on.
                hourglass = QApplication::overrideCursor() &&
                            QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                cancel(*box);
                cancelled = true;
            });
            watch.start(10);
            click();
            watch.stop();
            EXPECT_TRUE(cancelled);
            // This click's request never got its reply before the click returned.
            EXPECT_FALSE(held.Answered(asked + 1)) << "the click waited for the held exchange";
            EXPECT_TRUE(hourglass);
            // The wait cursor is removed once the click ends.
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            // Messages such as a confirmation may still appear, but none may report an error.
            for (const QString& shown : TakeMessages()) EXPECT_FALSE(shown.contains(U("Ошибка")));
            EXPECT_TRUE(w.isVisible());
        }
    }
}

}  // namespace
}  // namespace kordalt
