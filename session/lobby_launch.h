// A network game started from the command line: the session to create or
// join and the player's name, in place of a lobby application's settings.
//
//   --session-create NAME | --session-join NAME
//   --session-player NAME
//   [--session-host HOST] [--session-port PORT]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kordalt {

struct TLobbyLaunch {
    bool create = false;
    std::string sessionName;  // program text (cp1251), from the UTF-8 arguments
    std::string playerName;
    std::string host;   // empty: the service's own choice (broadcast when joining)
    uint16_t port = 0;  // 0: the service's port
    bool operator==(const TLobbyLaunch&) const = default;
};

// Why the launch options were refused.
struct TLaunchOptionError {
    enum class TReason {
        NoValue,       // the option is the last argument, or another option follows it
        EmptyValue,    // a session or player name is empty
        BadPort,       // not a whole number from 1 to 65535
        BothSessions,  // --session-create and --session-join
        NoSession,     // neither of them
        NoPlayer,      // no --session-player
    };
    TReason reason = TReason::NoValue;
    std::string option;  // the option at fault; empty for BothSessions and NoSession
    std::string value;   // as given (UTF-8), for BadPort
    bool operator==(const TLaunchOptionError&) const = default;
};

// The program's launch options: none, a launch, or why they were refused.
struct TLaunchOptions {
    std::optional<TLobbyLaunch> launch;
    std::optional<TLaunchOptionError> error;
    bool operator==(const TLaunchOptions&) const = default;
};

// The launch among the program's arguments; other arguments are ignored.
TLaunchOptions ParseLobbyLaunch(const std::vector<std::string>& args);

// The launch the session component opens with, or why the options given were
// refused (told when a network game is asked for); set once at start-up.
void SetLobbyLaunch(TLaunchOptions options);
const std::optional<TLobbyLaunch>& LobbyLaunch();
const std::optional<TLaunchOptionError>& LobbyLaunchError();

}  // namespace kordalt
