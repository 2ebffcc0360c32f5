/*
 * A four-page dialog that sets up a peer-to-peer game session: choose a provider, choose new or
 * join, then name a new session or pick one. NextButtonClick drives the pages: it makes DPlay once
 * a provider is chosen, lists sessions and opens the chosen one, setting Tag to 1 and accepting.
 * Selecting a session starts a timer whose expiry opens it on a worker thread to read player
 * names. previewing_, previewAgain_ and finishAfterPreview_ make a new selection or Finish wait
 * for PreviewDone on the GUI thread. ShowPeerPlayWizard runs the dialog, joins any preview and
 * hands out DPlay with the names.
 */
#include "ui/wizard/wizard.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <utility>

#include "controls/classic.h"
#include "game/language_file.h"
#include "platform/cp1251.h"
#include "platform/format.h"
#include "session/paint_box.h"
#include "session/peer_consts.h"
#include "ui/screens.h"
#include "ui/ui_support.h"

// Q_INIT_RESOURCE must be used outside any namespace, so the wizard's resources are registered
// through this wrapper.
static void InitWizardResources() { Q_INIT_RESOURCE(wizard); }

namespace kordalt {

using namespace dplay;

namespace {

// A longer typed session name is cut to this many cp1251 bytes.
constexpr size_t kMaxSessionName = 1024;

// Formats a language text with its arguments and throws it as the wizard's own error, which
// ShowError shows in a box.
[[noreturn]] void Raise(const char* format, std::initializer_list<FormatArg> args = {}) {
    throw EPeerPlayError(FormatText(Cp(format), args));  // cp1251, as the names
}

struct SessionListContext {
    QListWidget* list;
    std::vector<GUID>* guids;
};

// Returning false on the time-out call ends the enumeration. Each other call adds one row and its
// GUID, so row i and sessionGuids_[i] name the same session; a nameless session shows as an empty
// row.
bool WizardEnumSessionsCallback(const DPSESSIONDESC2* desc, uint32_t*, uint32_t flags, void* context) {
    if (flags & DPESC_TIMEDOUT) return false;
    auto* target = static_cast<SessionListContext*>(context);
    target->list->addItem(Qs(desc->lpszSessionNameA ? desc->lpszSessionNameA : ""));
    target->guids->push_back(desc->guidInstance);
    return true;
}

// Players without a short name are skipped, and enumeration always goes on.
bool WizardEnumPlayersCallback(DPID, uint32_t, const DPNAME* name, uint32_t, void* context) {
    if (name && name->lpszShortNameA)
        static_cast<std::vector<std::string>*>(context)->push_back(name->lpszShortNameA);
    return true;
}

// The new widget is a child of parent, which owns it; coordinates are fixed pixels within the
// parent.
template <class T>
T* Place(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// Every prompt sits at x 8, is 320 wide and wraps its text.
QLabel* PlaceLabel(QWidget* parent, const char* name, int y, int h) {
    auto* label = Place<QLabel>(parent, name, 8, y, 320, h);
    label->setWordWrap(true);
    return label;
}

}  // namespace

TPeerPlayForm::TPeerPlayForm(TCustomPeerPlay& peerPlay, QWidget* parent)
    : QDialog(parent), PeerPlay(peerPlay) {
    setObjectName(QStringLiteral("PeerPlayForm"));
    // Fixed size, because every child is placed at fixed pixel positions.
    setFixedSize(500, 282);

    Picture = Place<TDibPaintBox>(this, "DibPaintBox1", 9, 11, 138, 208);
    InitWizardResources();
    QFile picture(QStringLiteral(":/wizard/wizard_picture.dib"));
    // An unreadable picture is simply not loaded, and the dialog goes on without it.
    if (picture.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = picture.readAll();
        TDibReadStream stream({reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())});
        Picture->DIB().ReadData(stream);
    }

    Notebook = Place<QStackedWidget>(this, "Notebook", 156, 8, 336, 224);
    // Must come before the connections below, which name widgets that BuildPages creates.
    BuildPages();

    BackButton = Place<QPushButton>(this, "BackButton", 246, 248, 75, 25);
    NextButton = Place<QPushButton>(this, "NextButton", 321, 248, 75, 25);
    CancelButton = Place<QPushButton>(this, "CancelButton", 409, 248, 75, 25);
    // No button becomes the default, so Enter in a field reaches eventFilter instead of pressing a
    // button.
    for (QPushButton* button : {BackButton, NextButton, CancelButton}) button->setAutoDefault(false);

    JoinGameGetPlayerListTimer = new QTimer(this);
    JoinGameGetPlayerListTimer->setObjectName(QStringLiteral("JoinGameGetPlayerListTimer"));
    JoinGameGetPlayerListTimer->setSingleShot(true);
    // Single-shot at 200 ms: every change of selection restarts it, so only a selection held that
    // long starts a preview.
    JoinGameGetPlayerListTimer->setInterval(200);

    // Errors of the session service are shown and the dialog stays on its page.
    auto guarded = [this](void (TPeerPlayForm::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (...) {
                ShowError(std::current_exception());
            }
        };
    };
    connect(NextButton, &QPushButton::clicked, this, guarded(&TPeerPlayForm::NextButtonClick));
    connect(BackButton, &QPushButton::clicked, this, guarded(&TPeerPlayForm::BackButtonClick));
    connect(CancelButton, &QPushButton::clicked, this, &TPeerPlayForm::CancelButtonClick);
    connect(JoinGameGetPlayerListTimer, &QTimer::timeout, this,
            &TPeerPlayForm::JoinGameGetPlayerListTimerTimer);
    connect(ProviderList, &QListWidget::itemSelectionChanged, this, &TPeerPlayForm::NotebookPageChanged);
    connect(NewGame, &QRadioButton::toggled, this, &TPeerPlayForm::NotebookPageChanged);
    connect(JoinGameSessionList, &QListWidget::itemSelectionChanged, this,
            &TPeerPlayForm::JoinGameSessionListClick);
    for (QLineEdit* edit : {NewGameSessionName, NewGamePlayerName, JoinGamePlayerName})
        connect(edit, &QLineEdit::textChanged, this, &TPeerPlayForm::NotebookPageChanged);
    // Enter in these fields is handled by eventFilter through EnterPressed.
    for (QWidget* field :
         std::initializer_list<QWidget*>{ProviderList, NewGame, JoinGame, NewGameSessionName,
                                         NewGamePlayerName, JoinGameSessionList, JoinGamePlayerName})
        field->installEventFilter(this);
}

// Joins a running preview thread before the members it uses are destroyed.
TPeerPlayForm::~TPeerPlayForm() { EndPreview(); }

void TPeerPlayForm::BuildPages() {
    auto page = [this](const char* name) {
        auto* widget = new QWidget(Notebook);
        widget->setObjectName(QString::fromLatin1(name));
        Notebook->addWidget(widget);
        return widget;
    };
    QWidget* provider = page("SelectProvider");
    ProviderPrompt = PlaceLabel(provider, "Label1", 8, 32);
    ProviderList = Place<QListWidget>(provider, "ProviderList", 8, 48, 320, 168);

    QWidget* type = page("SessionType");
    SessionTypePrompt = PlaceLabel(type, "Label2", 8, 32);
    NewGame = Place<QRadioButton>(type, "NewGame", 16, 56, 300, 20);
    // Checked from the start, so Next is enabled on the type page.
    NewGame->setChecked(true);
    JoinGame = Place<QRadioButton>(type, "JoinGame", 16, 84, 300, 20);

    QWidget* created = page("SessionNew");
    NewGamePrompt = PlaceLabel(created, "Label3", 8, 48);
    NewGameSessionNameLabel = PlaceLabel(created, "Label4", 64, 16);
    NewGameSessionName = Place<QLineEdit>(created, "NewGameSessionName", 8, 82, 320, 22);
    NewGamePlayerNameLabel = PlaceLabel(created, "Label5", 116, 16);
    NewGamePlayerName = Place<QLineEdit>(created, "NewGamePlayerName", 8, 134, 320, 22);
    NewGameSessionNameLabel->setBuddy(NewGameSessionName);
    NewGamePlayerNameLabel->setBuddy(NewGamePlayerName);

    QWidget* join = page("SessionJoin");
    JoinGamePrompt = PlaceLabel(join, "Label8", 8, 48);
    JoinGameSessionList = Place<QListWidget>(join, "JoinGameSessionList", 8, 60, 156, 112);
    JoinGamePlayerList = Place<QListWidget>(join, "JoinGamePlayerList", 172, 60, 156, 112);
    // Disabled so it takes no focus or selection; it only shows a preview's names.
    JoinGamePlayerList->setEnabled(false);
    // It takes no input, yet its names read as those of an enabled list.
    QPalette names = JoinGamePlayerList->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base})
        names.setColor(QPalette::Disabled, role, names.color(QPalette::Active, role));
    JoinGamePlayerList->setPalette(names);
    JoinGamePlayerNameLabel = PlaceLabel(join, "Label7", 178, 16);
    JoinGamePlayerName = Place<QLineEdit>(join, "JoinGamePlayerName", 8, 196, 320, 22);
    JoinGamePlayerNameLabel->setBuddy(JoinGamePlayerName);
}

void TPeerPlayForm::FormShow() {
    // Must run before the dialog is shown: it sets every text and fills the provider list, and
    // nextCaption_ and finishCaption_ stay empty until then.
    setWindowTitle(Qs(LangText(kWizardCaption)));
    ProviderPrompt->setText(Qs(LangText(kWizardProviderPrompt)));
    BackButton->setText(Qs(LangText(kWizardBack)));
    nextCaption_ = Qs(LangText(kWizardNext));
    NextButton->setText(nextCaption_);
    CancelButton->setText(Qs(LangText(kWizardCancel)));
    SessionTypePrompt->setText(Qs(LangText(kWizardSessionTypePrompt)));
    NewGame->setText(Qs(LangText(kWizardNewGame)));
    JoinGame->setText(Qs(LangText(kWizardJoinGame)));
    NewGamePrompt->setText(Qs(LangText(kWizardNewSessionPrompt)));
    NewGameSessionNameLabel->setText(Qs(LangText(kWizardSessionName)));
    NewGamePlayerNameLabel->setText(Qs(LangText(kWizardPlayerName)));
    JoinGamePlayerNameLabel->setText(Qs(LangText(kWizardPlayerName)));
    NewGameSessionName->setText(Qs(LangText(kWizardProposedSessionName)));
    JoinGamePrompt->setText(Qs(LangText(kWizardJoinPrompt)));
    finishCaption_ = Qs(LangText(kWizardFinish));

    const TNamedGuids& providers = PeerPlay.Providers();
    ProviderList->clear();
    // Row i is provider i, which NextButtonClick relies on when it calls Guid(row).
    for (int i = 0; i < providers.Count(); ++i) ProviderList->addItem(Qs(providers.Name(i)));
    // The only connection there is needs no choosing: "Next" goes on with it.
    if (ProviderList->count() == 1) ProviderList->setCurrentRow(0);
    NotebookPageChanged();
    ApplyLanguageFont(this);
}

// Page numbers are the stack's indexes, so TPage must list the pages in the order BuildPages adds
// them.
TPeerPlayForm::TPage TPeerPlayForm::Page() const { return static_cast<TPage>(Notebook->currentIndex()); }

// The name field takes the focus when its page is shown, not on every change
// of a name (that would pull it out of the field being typed in).
void TPeerPlayForm::ShowPage(TPage page) {
    Notebook->setCurrentIndex(page);
    NotebookPageChanged();
    if (page == SessionNew) NewGamePlayerName->setFocus();
    if (page == SessionJoin) JoinGamePlayerName->setFocus();
}

// A current row that is not selected counts as no session and gives -1, as does an empty list.
int TPeerPlayForm::SelectedSession() const {
    const int row = JoinGameSessionList->currentRow();
    return JoinGameSessionList->currentItem() && JoinGameSessionList->currentItem()->isSelected() ? row : -1;
}

// Runs on every page change and field edit. It only sets Back, Next and Next's caption and never
// changes the page. Example: on the join page, a selected session and an empty player name leave
// Next disabled, with the caption Finish.
void TPeerPlayForm::NotebookPageChanged() {
    switch (Page()) {
        case SelectProvider:
            BackButton->setEnabled(false);
            NextButton->setEnabled(!ProviderList->selectedItems().isEmpty());
            NextButton->setText(nextCaption_);
            break;
        case SessionType:
            BackButton->setEnabled(true);
            NextButton->setEnabled(NewGame->isChecked() || JoinGame->isChecked());
            NextButton->setText(nextCaption_);
            break;
        case SessionNew:
            BackButton->setEnabled(true);
            NextButton->setEnabled(!NewGameSessionName->text().isEmpty() &&
                                   !NewGamePlayerName->text().isEmpty());
            NextButton->setText(finishCaption_);
            break;
        case SessionJoin:
            BackButton->setEnabled(true);
            NextButton->setEnabled(SelectedSession() >= 0 && !JoinGamePlayerName->text().isEmpty());
            NextButton->setText(finishCaption_);
            break;
    }
}

// The created object goes into a ComPtr before the result is checked. An empty pointer comes back
// when Create fails; otherwise the result is the query for IDirectPlay4A.
ComPtr<IDirectPlay4A> TPeerPlayForm::NewSessionObject() const {
    IDirectPlay* object = nullptr;
    const HRESULT hr = PeerPlay.Service().Create(&ProviderGUID, &object);
    ComPtr<IDirectPlay> created(object);
    if (hr != DP_OK) return {};
    return created.Query<IDirectPlay4A>(IID_IDirectPlay4A);
}

void TPeerPlayForm::CreateSessionObject() {
    // Replaces any earlier object in DPlay.
    DPlay = NewSessionObject();
    if (!DPlay) Raise(kWizardCannotInitialize, {SDirectPlay});
}

// session is a row of the session list; at() throws std::out_of_range when that row has no GUID.
DPSESSIONDESC2 TPeerPlayForm::JoinDescription(int session) const {
    DPSESSIONDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.guidInstance = sessionGuids_.at(size_t(session));
    desc.guidApplication = ParseGuid(PeerPlay.GetGUID());
    return desc;
}

// The list and sessionGuids_ are rebuilt together so rows match GUIDs. The busy cursor covers only
// the blocking enumeration. A cancel in the provider's own prompt stays on the type page without
// an error.
void TPeerPlayForm::ListSessions() {
    JoinGameSessionList->clear();
    sessionGuids_.clear();
    DPSESSIONDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.guidApplication = ParseGuid(PeerPlay.GetGUID());
    SessionListContext context{JoinGameSessionList, &sessionGuids_};
    HRESULT hr;
    {
        const ScopedBusyCursor busy;
        hr = DPlay->EnumSessions(&desc, 0, WizardEnumSessionsCallback, &context, DPENUMSESSIONS_AVAILABLE);
    }
    if (hr == DPERR_USERCANCEL) return;
    if (hr != DP_OK) Raise(kWizardSessionListFailed);
    ShowPage(SessionJoin);
}

// For a new game the name comes from the field, cut to kMaxSessionName bytes. For a join it comes
// from the selected row, with JoinDescription's description. A join needs a selected row, which
// NextButtonClick checks first.
void TPeerPlayForm::OpenSession(bool create) {
    if (!DPlay) CreateSessionObject();
    const std::string name = create ? Cs(NewGameSessionName->text()).substr(0, kMaxSessionName)
                                    : Cs(JoinGameSessionList->item(SelectedSession())->text());
    DPSESSIONDESC2 desc{};
    if (create) {
        desc.dwSize = sizeof desc;
        desc.guidApplication = ParseGuid(PeerPlay.GetGUID());
        desc.dwFlags = DPSESSION_MIGRATEHOST | DPSESSION_KEEPALIVE;
        // Points into name, which lives until the function returns, past the call to Open.
        desc.lpszSessionNameA = name.c_str();
        desc.dwMaxPlayers = static_cast<uint32_t>(PeerPlay.MaxPlayers);
    } else {
        desc = JoinDescription(SelectedSession());
    }
    HRESULT hr;
    {
        const ScopedBusyCursor busy;
        hr = DPlay->Open(&desc, create ? DPOPEN_CREATE : DPOPEN_JOIN);
    }
    if (hr == DPERR_USERCANCEL) return;
    if (hr != DP_OK) {
        // On failure the object is dropped, so the next attempt makes a fresh one at the top of
        // this method.
        DPlay.Reset();
        Raise(kWizardSessionCannotOpen, {name});
    }
    PlayerName = Cs((create ? NewGamePlayerName : JoinGamePlayerName)->text());
    ProviderName = Cs(ProviderList->currentItem()->text());
    SessionName = name;
    // Tag 1 is what ShowPeerPlayWizard reports as success.
    Tag = 1;
    accept();
}

void TPeerPlayForm::NextButtonClick() {
    switch (Page()) {
        case SelectProvider: {
            const int row = ProviderList->currentRow();
            if (row < 0) return;
            // A new provider gets its object at once, so a failure shows while still on the
            // provider page.
            ProviderGUID = PeerPlay.Providers().Guid(row);
            CreateSessionObject();
            ShowPage(SessionType);
            break;
        }
        case SessionType:
            // Going back from a name page drops DPlay, so it is made again here.
            if (!DPlay) CreateSessionObject();
            if (NewGame->isChecked())
                ShowPage(SessionNew);
            else
                ListSessions();
            break;
        case SessionNew:
            OpenSession(true);
            break;
        case SessionJoin:
            // While a preview thread has the session open, Finish only sets finishAfterPreview_,
            // and PreviewDone calls this method again when the thread ends.
            if (previewing_)
                finishAfterPreview_ = true;
            else if (SelectedSession() >= 0)
                OpenSession(false);
            break;
    }
}

void TPeerPlayForm::BackButtonClick() {
    // Stopping the timer and clearing the flags drops a pending preview and a deferred Finish; a
    // thread already running still ends in PreviewDone, which then only fills names if its session
    // is still selected.
    JoinGameGetPlayerListTimer->stop();
    previewAgain_ = finishAfterPreview_ = false;
    if (Page() == SessionNew || Page() == SessionJoin) {
        // Both name pages go back to the type page directly: by index, the join page would lead
        // back to the new-game page.
        DPlay.Reset();
        ShowPage(SessionType);
    } else if (Page() > SelectProvider) {
        ShowPage(static_cast<TPage>(Page() - 1));
    }
}

void TPeerPlayForm::CancelButtonClick() { reject(); }

void TPeerPlayForm::JoinGameSessionListClick() {
    NotebookPageChanged();
    JoinGamePlayerList->clear();
    // Example: choosing row 2 clears the old names and starts the 200 ms wait; choosing another
    // row within it restarts the wait, so only the last row is previewed.
    if (SelectedSession() >= 0) {
        JoinGameGetPlayerListTimer->stop();
        JoinGameGetPlayerListTimer->start();
    }
}

void TPeerPlayForm::JoinGameGetPlayerListTimerTimer() {
    JoinGameGetPlayerListTimer->stop();
    JoinGamePlayerList->clear();
    // Only one preview runs at a time; a session chosen meanwhile is previewed once the running
    // preview ends.
    if (previewing_) {
        previewAgain_ = true;
        return;
    }
    const int session = SelectedSession();
    if (session < 0) return;
    // When an object already exists, the thread shares it, and AddRef gives the thread's ComPtr
    // its own reference; otherwise a new object is made for the preview alone.
    if (DPlay) DPlay->AddRef();
    ComPtr<IDirectPlay4A> directPlay = DPlay ? ComPtr<IDirectPlay4A>(DPlay.Get()) : NewSessionObject();
    // Without an object there is no preview, and previewing_ stays false.
    if (!directPlay) return;
    previewing_ = true;
    preview_ =
        std::thread([this, directPlay = std::move(directPlay), desc = JoinDescription(session)]() mutable {
            std::vector<std::string> names;
            if (directPlay->Open(&desc, DPOPEN_JOIN) == DP_OK) {
                directPlay->EnumPlayers(nullptr, WizardEnumPlayersCallback, &names, DPENUMPLAYERS_REMOTE);
                directPlay->Close();
            }
            // The thread's reference is released before posting back, so it is gone when
            // PreviewDone joins the thread.
            directPlay.Reset();
            // Queued to run on the GUI thread, with this dialog as its context; the GUID and the
            // names are copied into the call.
            QMetaObject::invokeMethod(
                this, [this, session = desc.guidInstance, names] { PreviewDone(session, names); },
                Qt::QueuedConnection);
        });
}

void TPeerPlayForm::EndPreview() {
    // Blocks until the worker ends; when no thread runs or it was already joined, there is nothing
    // to join.
    if (preview_.joinable()) preview_.join();
    previewing_ = false;
}

// The preview's names, when its session is still the one selected; then what
// waited for it.
void TPeerPlayForm::PreviewDone(const GUID& session, const std::vector<std::string>& names) {
    // Joins the finished thread first, so a deferred Finish or a new preview starts with no thread
    // running.
    EndPreview();
    if (std::exchange(finishAfterPreview_, false)) {
        try {
            NextButtonClick();
        } catch (...) {
            ShowError(std::current_exception());
        }
        return;
    }
    if (std::exchange(previewAgain_, false)) {
        JoinGameGetPlayerListTimerTimer();
        return;
    }
    const int selected = SelectedSession();
    // Names are dropped when the user left the page or chose another session meanwhile; GUIDs, not
    // rows, are compared, so a re-listed session list cannot receive the wrong names.
    if (Page() != SessionJoin || selected < 0 || !(sessionGuids_.at(size_t(selected)) == session)) return;
    for (const std::string& name : names) JoinGamePlayerList->addItem(Qs(name));
}

// Returns true when Enter is consumed. Example: Enter in the session name field, with a name
// typed, an empty player name and Next disabled, moves focus to the player name; with both names
// filled it runs Next.
bool TPeerPlayForm::EnterPressed(QObject* field) {
    const bool nextEnabled = NextButton->isEnabled();
    auto act = [&](bool acts, QWidget* emptyTarget, bool targetEmpty) {
        if (!acts) return false;
        if (nextEnabled)
            NextButtonClick();
        else if (targetEmpty)
            emptyTarget->setFocus();
        return true;
    };
    // On the provider and type pages Enter is always consumed, and it runs Next when Next is
    // enabled.
    if (field == ProviderList || field == NewGame || field == JoinGame) return act(true, nullptr, false);
    if (field == NewGameSessionName)
        return act(!NewGameSessionName->text().isEmpty(), NewGamePlayerName,
                   NewGamePlayerName->text().isEmpty());
    if (field == NewGamePlayerName)
        return act(!NewGamePlayerName->text().isEmpty(), NewGameSessionName,
                   NewGameSessionName->text().isEmpty());
    if (field == JoinGameSessionList)
        return act(SelectedSession() >= 0, JoinGamePlayerName, JoinGamePlayerName->text().isEmpty());
    if (field == JoinGamePlayerName)
        return act(!JoinGamePlayerName->text().isEmpty(), JoinGameSessionList, SelectedSession() < 0);
    return false;
}

bool TPeerPlayForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            try {
                // Errors are caught here so they do not pass out through Qt's event handling; the
                // key then counts as consumed.
                return EnterPressed(watched);
            } catch (...) {
                ShowError(std::current_exception());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The wizard's own errors in a box centred over it; any other error goes to
// the application's handler.
void TPeerPlayForm::ShowError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EPeerPlayError& e) {
        // The error's text is cp1251, as Raise builds it, so it goes through Qs.
        ShowMessageBox(TMsgType::Error, Qs(e.what()));
    } catch (...) {
        HandleApplicationException(this, std::current_exception());
    }
}

bool ShowPeerPlayWizard(TCustomPeerPlay& peerPlay, TPeerPlayWizardResult& result) {
    // Opened over the current top window, which ExecModal also finds as the window beneath.
    TPeerPlayForm form(peerPlay, TopWindow());
    form.FormShow();
    ExecModal(form);
    // A preview may still run after the dialog closes, so it is joined before DPlay is read.
    form.EndPreview();
    result.DPlay = form.DPlay.Get();
    // The caller gets its own reference to the object, apart from the one the form holds.
    if (result.DPlay) result.DPlay->AddRef();
    result.PlayerName = form.PlayerName;
    result.ProviderName = form.ProviderName;
    result.SessionName = form.SessionName;
    // True only when OpenSession set Tag after opening a session.
    return form.Tag == 1;
}

}  // namespace kordalt
