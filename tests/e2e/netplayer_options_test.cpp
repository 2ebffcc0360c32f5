// The automatic player's command line, as the tests and a person give it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kordalt::test {
namespace {

struct TRun {
    int status = -1;
    std::string out;  // stdout, and stderr when asked for
};

// Runs kordalt_netplayer with `args` (quoted by the caller where needed).
TRun RunNetPlayer(const std::string& args, bool withErrors = false) {
    const std::string command =
        KORDALT_BIN_DIR "/kordalt_netplayer " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
    TRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Every option the tests give.
const char* const kOptions[] = {"--create",       "--join",   "--player",   "--bind",      "--port",
                                "--players",      "--states", "--side",     "--years",     "--seed",
                                "--turn-seconds", "--chat",   "--die-year", "--die-after", "--die-stopped",
                                "--load",         "--listing"};

// --help, wherever it stands, prints a usage line and one line for each
// option, to stdout, and ends with status 0.
TEST(NetPlayerOptions, HelpListsEveryOptionOnALineOfItsOwn) {
    std::map<std::string, int> lines;
    for (const char* args : {"--help", "--create e2e --help", "--join --help"}) {
        SCOPED_TRACE(args);
        const TRun run = RunNetPlayer(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("usage: kordalt_netplayer ", 0), 0u) << run.out;
        lines.clear();
        std::istringstream help(run.out);
        for (std::string line; std::getline(help, line);)
            if (line.rfind("  --", 0) == 0) ++lines[line.substr(2, line.find(' ', 2) - 2)];
        for (const char* option : kOptions) EXPECT_EQ(lines[option], 1) << option;
        EXPECT_EQ(lines["--help"], 1);
    }
    // Whatever else it lists is an option it takes.
    for (const auto& [option, count] : lines) {
        if (option == "--help") continue;
        const TRun given = RunNetPlayer(option + " 1", true);
        EXPECT_EQ(given.out.find("unknown option"), std::string::npos) << option << ": " << given.out;
    }
}

// A command line it cannot take gives one line on stderr and status 2.
TEST(NetPlayerOptions, AWrongCommandLineSaysWhy) {
    const struct {
        std::string args, error;
    } cases[] = {
        {"--colour red", "unknown option --colour (see --help)"},
        {"--create e2e --player", "missing value of --player"},
        {"--create e2e --player anna --side 49", "bad value of --side: 49"},
        {"--create e2e --join e2e --player anna", "give one of --create NAME and --join NAME"},
        {"--create e2e", "give --player NAME"},
    };
    for (const auto& c : cases) {
        const TRun run = RunNetPlayer(c.args, true);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_EQ(run.out, "kordalt_netplayer: " + c.error + "\n") << c.args;
    }
}

}  // namespace
}  // namespace kordalt::test
