// Control makers shared by the lobby and the waiting window, and their watch
// over the network.
#pragma once

#include <QObject>
#include <QRect>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QTextEdit;
class QTimer;

namespace kordalt {

class TExCheckListBox;

// A control of `parent` with its object name and place.
template <class Control>
Control* MakeControl(QWidget* parent, const char* name, const QRect& r) {
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(r);
    return control;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& r);
// A read-only chat or text pane without a scroll bar.
QTextEdit* MakePane(QWidget* parent, const char* name, const QRect& r);
// The line a chat message is typed in; `keys` sees its key presses first.
QLineEdit* MakeChatInput(QWidget* parent, const QRect& r, QObject* keys);
// The list of the session's players, ticked when ready or done; the player cannot change it.
TExCheckListBox* MakePlayerList(QWidget* parent, const QRect& r, int columns);

// Asks what a window awaits from the network while it is on: once when it is
// started and once after each poke (a network event was handled), from the
// event loop. Pokes that come before it asked make one ask; between them it
// never wakes the program.
class TNetWatch final : public QObject {
public:
    TNetWatch(QObject* parent, const char* name, std::function<void()> ask);

    void Start();
    void Stop();
    bool IsOn() const { return on_; }
    // What the ask reads may have changed: it asks soon, once.
    void Poke();
    // An ask is due.
    bool Due() const;

private:
    std::function<void()> ask_;
    QTimer* soon_;
    bool on_ = false;
};

}  // namespace kordalt
