/*
 * Builds named, placed controls and runs TNetWatch. Its single-shot zero-interval timer calls the
 * ask function from the event loop after Start, or after a Poke while the watch is on.
 */
#include "ui/connect_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <utility>

#include "controls/list_box.h"
#include "multiplayer/net_messages.h"

namespace kordalt {

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& r) {
    return MakeControl<QLabel>(parent, name, r);
}

QTextEdit* MakePane(QWidget* parent, const char* name, const QRect& r) {
    auto* edit = MakeControl<QTextEdit>(parent, name, r);
    edit->setReadOnly(true);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return edit;
}

QLineEdit* MakeChatInput(QWidget* parent, const QRect& r, QObject* keys) {
    auto* edit = MakeControl<QLineEdit>(parent, "Edit1", r);
    edit->setMaxLength(kChatLineLength);
    edit->installEventFilter(keys);
    return edit;
}

TExCheckListBox* MakePlayerList(QWidget* parent, const QRect& r, int columns) {
    auto* list = MakeControl<TExCheckListBox>(parent, "ExCheckListBox1", r);
    list->SetColumns(columns);
    list->setEnabled(false);
    return list;
}

TNetWatch::TNetWatch(QObject* parent, const char* name, std::function<void()> ask)
    : QObject(parent), ask_(std::move(ask)), soon_(new QTimer(this)) {
    setObjectName(name);
    soon_->setSingleShot(true);
    // An interval of 0 fires on the next pass of the event loop, once the events already queued
    // are handled, never inside the caller of Start or Poke.
    soon_->setInterval(0);
    connect(soon_, &QTimer::timeout, this, [this] { ask_(); });
}

void TNetWatch::Start() {
    on_ = true;
    soon_->start();
}

void TNetWatch::Stop() {
    on_ = false;
    // Stopping also drops an ask that was already scheduled, so nothing fires after Stop.
    soon_->stop();
}

void TNetWatch::Poke() {
    // A poke while an ask is already scheduled changes nothing, so any number of pokes before the
    // timer fires give one ask; pokes while off are dropped.
    if (on_ && !soon_->isActive()) soon_->start();
}

bool TNetWatch::Due() const { return soon_->isActive(); }

}  // namespace kordalt
