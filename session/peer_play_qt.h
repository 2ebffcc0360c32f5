// The session component of a Qt program: its wake-ups reach the application's
// user-interface thread.
#pragma once

#include <QObject>

#include "session/peer_play.h"

namespace kordalt {

class TPeerPlay : public QObject, public TCustomPeerPlay {
    Q_OBJECT
public:
    explicit TPeerPlay(QObject* owner = nullptr, IPeerPlayService& service = LoadedSessionService());

signals:
    // The handler of an event has run: a message, a player who came or left,
    // the session opened, closed or lost. What waits on the network asks again.
    void EventHandled();

protected:
    void DoAddPlayer(TPeerPlayPlayer& player) override;
    void DoClose() override;
    void DoDeletePlayer(TPeerPlayPlayer& player) override;
    void DoMessage(TPeerPlayPlayer& from, const void* data, int32_t dataSize) override;
    void DoOpen() override;
    void DoSessionLost() override;
};

}  // namespace kordalt
