// The connection wizard over the in-memory session service: page order, Next
// and Back, the session and player lists, errors, and the component's Open.
#include "ui/wizard/wizard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "controls/classic.h"
#include "platform/session/com_object.h"
#include "session/paint_box.h"
#include "session/peer_play_qt.h"
#include "session/peer_test_support.h"
#include "support/gallery.h"
#include "support/hang_limit.h"
#include "ui/ui_support.h"
#include "windows_check/caption_check.h"

namespace kordalt::test {
namespace {

using namespace dplay;

// The contrast of a list's first name, its darkest pixel, against the list's background.
double NameContrast(QListWidget& list) {
    // Grabs the viewport as an image and clips the first item's row rectangle to the image, so
    // every pixel read stays inside the grab.
    const QImage image = list.viewport()->grab().toImage();
    const QRect row = list.visualItemRect(list.item(0)) & image.rect();
    // The scan starts from white. A row with no darker pixel therefore compares white against the
    // background, which gives a ratio near 1.
    QColor darkest = Qt::white;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            if (qGray(image.pixel(x, y)) < qGray(darkest.rgb())) darkest = image.pixelColor(x, y);
    // The pixel two in from the bottom-right corner is taken as the list's background.
    return ContrastRatio(darkest, image.pixelColor(image.width() - 2, image.height() - 2));
}

// A session object offering one session whose host is slow: the first join
// waits until the test lets it through (or 10 s pass).
class SlowHostObject final : public ComObject<IDirectPlay4A> {
public:
    // Connection setup always succeeds, so the provider page can move on with this object.
    HRESULT InitializeConnection(const void*, uint32_t) override { return DP_OK; }
    HRESULT EnumSessions(DPSESSIONDESC2* sd, uint32_t, LPDPENUMSESSIONSCALLBACK2 callback, void* context,
                         uint32_t) override {
        // Reports exactly one session, "Slow". It copies the caller's application GUID, so the
        // session carries whatever game the wizard asks about.
        DPSESSIONDESC2 d{};
        d.dwSize = sizeof d;
        d.guidInstance = GUID{5, 5, 5, {5}};
        d.guidApplication = sd->guidApplication;
        d.lpszSessionNameA = "Slow";
        uint32_t timeout = 0;
        // If the callback wants more, a second call with a null description and DPESC_TIMEDOUT
        // ends the enumeration. The test's own collect callback stops on that flag in the same
        // way.
        if (callback(&d, &timeout, 0, context)) callback(nullptr, &timeout, DPESC_TIMEDOUT, context);
        return DP_OK;
    }
    // Every call is counted. While blocked, joining_ is true, so the test can see a join in
    // progress from its own thread.
    HRESULT Open(DPSESSIONDESC2*, uint32_t) override {
        std::unique_lock lock(m_);
        ++opens_;
        joining_ = true;
        // The predicate form rechecks letThrough_, so an Open after LetThrough returns at once.
        // When kHangLimit passes first, Open returns DPERR_TIMEOUT.
        const bool through = cv_.wait_for(lock, test::kHangLimit, [&] { return letThrough_; });
        joining_ = false;
        return through ? DP_OK : DPERR_TIMEOUT;
    }
    HRESULT Close() override { return DP_OK; }
    // Every enumeration yields the same single player, "bob", with id 7.
    HRESULT EnumPlayers(const GUID*, LPDPENUMPLAYERSCALLBACK2 callback, void* context, uint32_t) override {
        DPNAME name{sizeof(DPNAME), 0, "bob", nullptr};
        callback(7, DPPLAYERTYPE_PLAYER, &name, 0, context);
        return DP_OK;
    }
    // The remaining calls refuse with DPERR_UNSUPPORTED, and Receive always reports no messages.
    HRESULT CreatePlayer(DPID*, const DPNAME*, IDPSignal*, const void*, uint32_t, uint32_t) override {
        return DPERR_UNSUPPORTED;
    }
    HRESULT DestroyPlayer(DPID) override { return DPERR_UNSUPPORTED; }
    HRESULT GetCaps(DPCAPS*, uint32_t) override { return DPERR_UNSUPPORTED; }
    HRESULT GetPlayerAddress(DPID, void*, uint32_t*) override { return DPERR_UNSUPPORTED; }
    HRESULT Send(DPID, DPID, uint32_t, const void*, uint32_t) override { return DPERR_UNSUPPORTED; }
    HRESULT SendEx(DPID, DPID, uint32_t, const void*, uint32_t, uint32_t, uint32_t, void*,
                   uint32_t*) override {
        return DPERR_UNSUPPORTED;
    }
    HRESULT Receive(DPID*, DPID*, uint32_t, void*, uint32_t*) override { return DPERR_NOMESSAGES; }

    // The accessors lock m_ because Open runs off the test's thread while the test polls these
    // values.
    bool Joining() {
        std::lock_guard lock(m_);
        return joining_;
    }
    int Opens() {
        std::lock_guard lock(m_);
        return opens_;
    }
    // The flag is set under the lock before notify_all, so no waiting Open can miss it. Every
    // blocked Open then returns DP_OK.
    void LetThrough() {
        std::lock_guard lock(m_);
        letThrough_ = true;
        cv_.notify_all();
    }

protected:
    // A function-local static array keeps the returned span valid after the call.
    std::span<const GUID* const> Ids() const override {
        static const GUID* const ids[] = {&IID_IUnknown, &IID_IDirectPlay, &IID_IDirectPlay4A};
        return ids;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool joining_ = false, letThrough_ = false;
    int opens_ = 0;
};

class Wizard : public ::testing::Test {
protected:
    // Every test runs under the same game GUID with room for six players.
    Wizard() {
        peer.SetGUID(kGameGuid);
        peer.MaxPlayers = 6;
    }
    // A session of another machine with one player.
    ComPtr<IDirectPlay4A> HostSession(const char* name, const char* player) {
        ComPtr<IDirectPlay4A> host(service.network.CreateDirectPlay("127.0.0.2", true));
        DPSESSIONDESC2 desc{};
        desc.dwSize = sizeof desc;
        desc.guidApplication = ParseGuid(kGameGuid);
        desc.lpszSessionNameA = name;
        EXPECT_EQ(host->Open(&desc, DPOPEN_CREATE), DP_OK);
        DPNAME playerName{sizeof(DPNAME), 0, player, nullptr};
        DPID id = 0;
        EXPECT_EQ(host->CreatePlayer(&id, &playerName, nullptr, nullptr, 0, 0), DP_OK);
        return host;
    }
    // The next session object the wizard makes is bound to the network.
    void BindNextObject() { service.nextObject = service.network.CreateDirectPlay("127.0.0.1", true); }
    // The provider page makes its session object on Next, so the network-bound object is queued
    // before the click.
    void SelectProvider(TPeerPlayForm& form) {
        form.ProviderList->setCurrentRow(form.ProviderList->count() - 1);  // "TCP/IP"
        BindNextObject();
        form.NextButton->click();
    }

    // The members are built in declaration order, so service exists before peer takes a reference
    // to it.
    MemoryService service;
    ShownErrors shown;
    // The wizard's own errors come as boxes.
    std::vector<QString> boxes;
    // Every box the wizard shows is expected to be an error. Each one is recorded and answered
    // with Ok.
    ScopedMessageBoxHook boxHook{[this](TMsgType type, const QString& text) {
        EXPECT_EQ(type, TMsgType::Error);
        boxes.push_back(text);
        return TMsgButton::Ok;
    }};
    TPeerPlay peer{nullptr, service};
};

TEST_F(Wizard, NewSessionNeedsAProviderAndBothNames) {
    TPeerPlayForm form(peer);
    form.FormShow();
    // There are two providers, and the last row is the one SelectProvider picks.
    ASSERT_EQ(form.ProviderList->count(), 2);
    EXPECT_EQ(form.Notebook->currentIndex(), TPeerPlayForm::SelectProvider);
    EXPECT_FALSE(form.NextButton->isEnabled());
    EXPECT_FALSE(form.BackButton->isEnabled());
    EXPECT_FALSE(form.Picture->DIB().Empty());
    EXPECT_EQ(form.Picture->DIB().Width(), 138);
    EXPECT_TRUE(form.Picture->DIB().Image()->Compressed());

    SelectProvider(form);
    EXPECT_EQ(form.Notebook->currentIndex(), TPeerPlayForm::SessionType);
    EXPECT_TRUE(form.DPlay);
    EXPECT_TRUE(form.NewGame->isChecked());
    form.NextButton->click();
    EXPECT_EQ(form.Notebook->currentIndex(), TPeerPlayForm::SessionNew);
    EXPECT_EQ(service.created.size(), 1u);  // the object of the provider page is kept

    // Next turns on only when both the session name and the player name are non-empty. Clearing
    // either one turns it off again.
    form.NewGameSessionName->setText("Alpha");
    EXPECT_FALSE(form.NextButton->isEnabled());
    form.NewGamePlayerName->setText("anna");
    EXPECT_TRUE(form.NextButton->isEnabled());
    form.NewGameSessionName->clear();
    EXPECT_FALSE(form.NextButton->isEnabled());
    form.NewGameSessionName->setText("Alpha");
    test::SaveToGallery(form.grab().toImage(), "dib_wizard");
    form.NextButton->click();
    // Tag becomes 1 only on a successful finish. The later tests check that it stays 0 when the
    // wizard stays open.
    EXPECT_EQ(form.Tag, 1);
    EXPECT_EQ(form.SessionName, "Alpha");
    EXPECT_EQ(form.PlayerName, "anna");
    EXPECT_EQ(form.ProviderName, "TCP/IP");

    // Another machine sees the session.
    ComPtr<IDirectPlay4A> other(service.network.CreateDirectPlay("127.0.0.3", true));
    DPSESSIONDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.guidApplication = ParseGuid(kGameGuid);
    std::vector<std::string> names;
    // Collects each offered session name and stops at the timed-out call.
    auto collect = [](const DPSESSIONDESC2* d, uint32_t*, uint32_t flags, void* context) {
        if (flags & DPESC_TIMEDOUT) return false;
        static_cast<std::vector<std::string>*>(context)->push_back(d->lpszSessionNameA);
        return true;
    };
    ASSERT_EQ(other->EnumSessions(&desc, 0, collect, &names, DPENUMSESSIONS_AVAILABLE), DP_OK);
    EXPECT_EQ(names, std::vector<std::string>{"Alpha"});
}

TEST_F(Wizard, JoinListsSessionsAndPlayersAndBackDropsTheSessionObject) {
    auto host = HostSession("Beta", "bob");
    TPeerPlayForm form(peer);
    form.FormShow();
    SelectProvider(form);
    form.JoinGame->setChecked(true);
    bool busyWhileListing = false;
    // Records whether the wait cursor was up at the moment a session row was inserted.
    QObject::connect(form.JoinGameSessionList->model(), &QAbstractItemModel::rowsInserted, [&] {
        busyWhileListing =
            QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    form.NextButton->click();
    EXPECT_TRUE(busyWhileListing) << "the hourglass shows during the search";
    // After the search the override cursor is removed completely, not left stacked.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(form.Notebook->currentIndex(), TPeerPlayForm::SessionJoin);
    ASSERT_EQ(form.JoinGameSessionList->count(), 1);
    EXPECT_EQ(form.JoinGameSessionList->item(0)->text(), "Beta");
    // The player list is shown disabled and only displays the players.
    EXPECT_FALSE(form.JoinGamePlayerList->isEnabled());

    form.JoinGameSessionList->setCurrentRow(0);
    EXPECT_EQ(form.JoinGamePlayerList->count(), 0);  // fetched 200 ms later
    ASSERT_TRUE(WaitFor([&] { return form.JoinGamePlayerList->count() == 1; }));
    EXPECT_EQ(form.JoinGamePlayerList->item(0)->text(), "bob");
    form.show();
    EXPECT_GE(NameContrast(*form.JoinGamePlayerList), kMinContrast) << "the disabled list's names read";
    // Waiting past the fetch delay proves the list is not fetched a second time.
    Pump(300ms);
    EXPECT_EQ(form.JoinGamePlayerList->count(), 1);

    // Back returns to the type page and drops the session object, so DPlay is empty.
    form.BackButton->click();
    EXPECT_EQ(form.Notebook->currentIndex(), TPeerPlayForm::SessionType);
    EXPECT_FALSE(form.DPlay);
    // Next makes a new session object, so another bound object has to be queued first. created
    // grows to 2.
    BindNextObject();
    form.NextButton->click();
    EXPECT_EQ(service.created.size(), 2u);
    ASSERT_EQ(form.Notebook->currentIndex(), TPeerPlayForm::SessionJoin);
    form.JoinGameSessionList->setCurrentRow(0);
    // With a session selected, Next still waits for a player name.
    EXPECT_FALSE(form.NextButton->isEnabled());
    form.JoinGamePlayerName->setText("boris");
    EXPECT_TRUE(form.NextButton->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return form.JoinGamePlayerList->count() == 1; }));  // joined and left again
    form.NextButton->click();
    EXPECT_EQ(form.Tag, 1);
    EXPECT_EQ(form.SessionName, "Beta");
    EXPECT_EQ(form.PlayerName, "boris");
    EXPECT_TRUE(shown.texts.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Wizard, SessionThatWentAwayIsReportedAndTheWizardStays) {
    auto host = HostSession("Gamma", "bob");
    TPeerPlayForm form(peer);
    form.FormShow();
    SelectProvider(form);
    form.JoinGame->setChecked(true);
    form.NextButton->click();
    ASSERT_EQ(form.JoinGameSessionList->count(), 1);
    // The host closes after the listing, so the selected session no longer exists.
    host->Close();
    form.JoinGameSessionList->setCurrentRow(0);
    form.JoinGamePlayerName->setText("boris");
    // 400 ms covers the delayed player fetch, which then finds nothing.
    Pump(400ms);
    EXPECT_EQ(form.JoinGamePlayerList->count(), 0);  // the list stays empty
    form.NextButton->click();
    EXPECT_EQ(boxes,
              std::vector<QString>{QString::fromUtf8("Не удаётся открыть игру Gamma: возможно, её уже нет")});
    EXPECT_TRUE(shown.texts.empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A failed join leaves Tag at 0 and the join page open, and no session object is held.
    EXPECT_EQ(form.Tag, 0);
    EXPECT_EQ(form.Notebook->currentIndex(), TPeerPlayForm::SessionJoin);
    EXPECT_FALSE(form.DPlay);

    // Without a session object the player list is fetched with a temporary one.
    const size_t made = service.created.size();
    // Clearing the selection first makes the next setCurrentRow a real change, so a fetch starts
    // again.
    form.JoinGameSessionList->clearSelection();
    form.JoinGameSessionList->setCurrentRow(0);
    ASSERT_TRUE(WaitFor([&] { return service.created.size() == made + 1; }));
    EXPECT_EQ(form.JoinGamePlayerList->count(), 0);
    EXPECT_FALSE(form.DPlay);
    EXPECT_EQ(boxes.size(), 1u);
}

// The player list of a selected session is fetched off the window's thread:
// the window goes on while a slow host keeps the join waiting, and "Finish"
// clicked meanwhile follows once the list is in.
TEST_F(Wizard, ASlowHostsPlayerListLeavesTheWindowFree) {
    auto* slow = new SlowHostObject;
    slow->AddRef();  // one reference for the wizard, one for the test
    ComPtr<SlowHostObject> held(slow);
    TPeerPlayForm form(peer);
    form.FormShow();
    form.ProviderList->setCurrentRow(form.ProviderList->count() - 1);
    // The slow object is handed over directly instead of a network-bound one.
    service.nextObject = slow;
    form.NextButton->click();
    form.JoinGame->setChecked(true);
    form.NextButton->click();
    ASSERT_EQ(form.JoinGameSessionList->count(), 1);
    form.JoinGamePlayerName->setText("boris");
    form.JoinGameSessionList->setCurrentRow(0);
    // Joining is true while Open blocks on another thread. The test thread getting here shows the
    // window was not held up.
    ASSERT_TRUE(WaitFor([&] { return slow->Joining(); })) << "the window's thread waited for the host";
    // Finish clicked during the preview's join does not finish yet, and only the preview's Open
    // has run.
    form.NextButton->click();
    EXPECT_EQ(form.Tag, 0) << "the join waits for the preview";
    EXPECT_EQ(slow->Opens(), 1);
    slow->LetThrough();
    // Once the preview's Open returns, the deferred finish makes its own Open, which makes two in
    // all.
    ASSERT_TRUE(WaitFor([&] { return form.Tag == 1; }));
    EXPECT_EQ(slow->Opens(), 2);
    EXPECT_EQ(form.SessionName, "Slow");
    EXPECT_EQ(form.PlayerName, "boris");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Wizard, EnterInTheSessionNameMovesToAnEmptyPlayerName) {
    TPeerPlayForm form(peer);
    form.FormShow();
    form.show();
    QApplication::setActiveWindow(&form);
    // Focus checks need the window to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, test::kHangLimitMs));
    SelectProvider(form);
    form.NextButton->click();
    // Entering the new-session page puts the focus on the empty player name.
    EXPECT_TRUE(form.NewGamePlayerName->hasFocus());
    form.NewGameSessionName->setFocus();
    ASSERT_TRUE(WaitFor([&] { return form.NewGameSessionName->hasFocus(); }));
    QTest::keyClicks(form.NewGameSessionName, "Delta");  // the focus stays while typing
    EXPECT_EQ(form.NewGameSessionName->text(), "Delta");
    // Return in the session name moves the focus on instead of finishing.
    QTest::keyClick(form.NewGameSessionName, Qt::Key_Return);
    EXPECT_TRUE(form.NewGamePlayerName->hasFocus());
    EXPECT_EQ(form.Tag, 0);
    QTest::keyClicks(form.NewGamePlayerName, "anna");
    // Return in the player name, with both names filled in, finishes the wizard.
    QTest::keyClick(form.NewGamePlayerName, Qt::Key_Return);
    EXPECT_EQ(form.Tag, 1);
}

TEST_F(Wizard, ComponentOpensThroughTheWizardAndCancelAborts) {
    // Installs the real wizard as the component's wizard. It is cleared at the end so later tests
    // start without it.
    SetPeerPlayWizard(ShowPeerPlayWizard);
    {
        // The modal hook clicks Cancel and returns the dialog's result, so Open throws EAbort and
        // leaves the component closed.
        ScopedModalHook cancel([](QDialog& dialog) {
            static_cast<TPeerPlayForm&>(dialog).CancelButton->click();
            return dialog.result();
        });
        EXPECT_THROW(peer.Open(), EAbort);
        EXPECT_FALSE(peer.Opened());
    }
    // The second hook walks the new-session path, so Open succeeds and makes this peer the host
    // with player "anna".
    ScopedModalHook create([this](QDialog& dialog) {
        auto& form = static_cast<TPeerPlayForm&>(dialog);
        SelectProvider(form);
        form.NextButton->click();
        form.NewGameSessionName->setText("Epsilon");
        form.NewGamePlayerName->setText("anna");
        form.NextButton->click();
        return dialog.result();
    });
    peer.Open();
    EXPECT_TRUE(peer.Opened());
    EXPECT_TRUE(peer.IsHost());
    EXPECT_EQ(peer.SessionName(), "Epsilon");
    EXPECT_EQ(peer.ProviderName(), "TCP/IP");
    ASSERT_NE(peer.LocalPlayer(), nullptr);
    EXPECT_EQ(peer.LocalPlayer()->Name, "anna");
    peer.Close();
    SetPeerPlayWizard(nullptr);
}

}  // namespace
}  // namespace kordalt::test
