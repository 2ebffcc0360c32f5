/*
 * Turns the program's arguments into a TLaunchOptions value that holds either a launch or the
 * reason it was refused. One process-wide copy is kept, which SetLobbyLaunch replaces and the two
 * getters read. Parsing skips unknown arguments, takes the next argument as the value of each
 * recognised option, and stops at the first fault.
 */
#include "session/lobby_launch.h"

#include <charconv>
#include <utility>

#include "platform/cp1251.h"

namespace kordalt {
namespace {

bool IsLaunchOption(const std::string& arg) {
    return arg == "--session-create" || arg == "--session-join" || arg == "--session-player" ||
           arg == "--session-host" || arg == "--session-port";
}

TLaunchOptions& CurrentOptions() {
    // Holds neither a launch nor an error until SetLobbyLaunch is called.
    static TLaunchOptions options;
    return options;
}

// The whole text must be a decimal number from 1 to 65535: 0, 70000, 80x and a leading sign or
// space are all refused.
bool ParsePort(const std::string& text, uint16_t& port) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

TLaunchOptions Refused(TLaunchOptionError::TReason reason, std::string option, std::string value = {}) {
    return {std::nullopt, TLaunchOptionError{reason, std::move(option), std::move(value)}};
}

}  // namespace

TLaunchOptions ParseLobbyLaunch(const std::vector<std::string>& args) {
    using TReason = TLaunchOptionError::TReason;
    TLobbyLaunch launch;
    bool haveCreate = false, haveJoin = false, anyOption = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (!IsLaunchOption(option)) continue;
        anyOption = true;
        // The next option is no value: this one has none.
        if (i + 1 >= args.size() || IsLaunchOption(args[i + 1])) return Refused(TReason::NoValue, option);
        const std::string& value = args[++i];
        if (option == "--session-create" || option == "--session-join") {
            (option == "--session-create" ? haveCreate : haveJoin) = true;
            if (value.empty()) return Refused(TReason::EmptyValue, option);
            launch.sessionName = Utf8ToCp1251(value);
        } else if (option == "--session-player") {
            if (value.empty()) return Refused(TReason::EmptyValue, option);
            launch.playerName = Utf8ToCp1251(value);
        } else if (option == "--session-host") {
            launch.host = value;
        } else if (!ParsePort(value, launch.port)) {
            return Refused(TReason::BadPort, option, value);
        }
    }
    // No recognised option at all leaves both fields empty: an ordinary start rather than a
    // refusal.
    if (!anyOption) return {};
    if (haveCreate && haveJoin) return Refused(TReason::BothSessions, "");
    if (!haveCreate && !haveJoin) return Refused(TReason::NoSession, "");
    if (launch.playerName.empty()) return Refused(TReason::NoPlayer, "--session-player");
    launch.create = haveCreate;
    return {launch, std::nullopt};
}

void SetLobbyLaunch(TLaunchOptions options) { CurrentOptions() = std::move(options); }

const std::optional<TLobbyLaunch>& LobbyLaunch() { return CurrentOptions().launch; }

const std::optional<TLaunchOptionError>& LobbyLaunchError() { return CurrentOptions().error; }

}  // namespace kordalt
