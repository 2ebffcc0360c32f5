/*
 * Wraps the peer-play session in a QObject. Each event hook runs the TCustomPeerPlay handler first
 * and only then emits EventHandled, so a connected slot sees the state that handler left.
 */
#include "session/peer_play_qt.h"

#include "session/qt_ui_thread.h"

namespace kordalt {

// Binds the base session to ApplicationUiThread(); a non-null owner becomes the Qt parent.
TPeerPlay::TPeerPlay(QObject* owner, IPeerPlayService& service)
    : QObject(owner), TCustomPeerPlay(ApplicationUiThread(), service) {}

void TPeerPlay::DoAddPlayer(TPeerPlayPlayer& player) {
    TCustomPeerPlay::DoAddPlayer(player);
    emit EventHandled();
}

void TPeerPlay::DoClose() {
    TCustomPeerPlay::DoClose();
    emit EventHandled();
}

void TPeerPlay::DoDeletePlayer(TPeerPlayPlayer& player) {
    TCustomPeerPlay::DoDeletePlayer(player);
    emit EventHandled();
}

void TPeerPlay::DoMessage(TPeerPlayPlayer& from, const void* data, int32_t dataSize) {
    TCustomPeerPlay::DoMessage(from, data, dataSize);
    emit EventHandled();
}

void TPeerPlay::DoOpen() {
    TCustomPeerPlay::DoOpen();
    emit EventHandled();
}

void TPeerPlay::DoSessionLost() {
    TCustomPeerPlay::DoSessionLost();
    emit EventHandled();
}

}  // namespace kordalt
