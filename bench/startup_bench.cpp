// The program's start-up as the player waits for it: from starting the process
// to the first paint of the main menu, beside a bare Qt window of six buttons,
// a separate program built with the same flags (bare_window), in the same run.
// Each start is a child process (run it under an X server, or with
// QT_QPA_PLATFORM=offscreen); BM_StartUp/music:1 and music:0 report both times
// and their ratio with the music setting on and off.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/program_run.h"
#include "first_paint.h"
#include "game/random.h"
#include "platform/ini_file.h"
#include "platform/program_path.h"
#include "ui/main_menu.h"
#include "ui/windows.h"

extern char** environ;

namespace kordalt {
namespace {

constexpr const char* kChildOption = "--start-child=";

// The program's start-up from the program folder `folder`.
int RunProgram(int argc, char** argv, const std::string& folder) {
    Randomize();
    QApplication app(argc, argv);
    const ScopedProgramFileName program(folder + "/kordalt");
    FirstPaint paint;
    const TProgramRun run({});
    if (!run.Started()) return 1;
    MainForm->installEventFilter(&paint);
    return app.exec();
}

// The build's program folder with the music setting on or off: links to all
// it holds but the settings file, which is a copy. Removed with the links.
class ProgramFolder {
public:
    explicit ProgramFolder(bool music) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "startup_bench.XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        path_ = pattern;
        const std::string settings = IniFileNameFor("kordalt");
        for (const auto& entry : fs::directory_iterator(KORDALT_BIN_DIR)) {
            const fs::path name = entry.path().filename();
            if (name == settings)
                fs::copy_file(entry.path(), path_ / name);
            else
                fs::create_symlink(entry.path(), path_ / name);
        }
        TIniFile((path_ / settings).string()).WriteBool("Preferences", "Music", music);
    }
    ~ProgramFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Milliseconds from spawning `program` with `argument` to its first paint;
// negative on failure.
double StartChild(const std::string& program, std::string argument) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), argument.empty() ? nullptr : argument.data(),
                    nullptr};
    pid_t child = 0;
    const int64_t start = MonotonicNs();
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[64];
    ssize_t n;
    while (spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (spawned == 0) waitpid(child, &status, 0);
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return -1;
    return static_cast<double>(std::stoll(text) - start) / 1e6;
}

// Arg: the music setting, 1 on, 0 off. The time is the program's.
void BM_StartUp(benchmark::State& state) {
    const ProgramFolder folder(state.range(0) != 0);
    double program = 0, bare = 0;
    for (auto _ : state) {
        const double p = StartChild("/proc/self/exe", kChildOption + folder.Path());
        const double b = StartChild(KORDALT_BARE_WINDOW, "");
        if (p < 0 || b < 0) {
            state.SkipWithError("a start failed (is there an X server, or QT_QPA_PLATFORM=offscreen?)");
            return;
        }
        state.SetIterationTime(p / 1e3);
        program += p;
        bare += b;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["program_ms"] = program / n;
    state.counters["bare_qt_ms"] = bare / n;
    state.counters["ratio"] = program / bare;
}
BENCHMARK(BM_StartUp)->ArgName("music")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kordalt

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], kordalt::kChildOption, std::strlen(kordalt::kChildOption)) == 0) {
        int childArgc = 1;
        return kordalt::RunProgram(childArgc, argv, argv[1] + std::strlen(kordalt::kChildOption));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
