/*
 * Starts kordalt_netplayer child processes and turns what they print into year records that tests
 * can wait on. Each child writes stdout into a non-blocking pipe and stderr into a file in its own
 * folder. PollPlayers waits on every running player's pipe at once, then calls Read on each
 * player. Read parses complete lines and hands the child to Reap, which uses waitpid to take stops
 * as well as ends, so Freeze, KillWhenItStops and Kill all depend on it. EnterOwnNetwork should
 * run before any player starts, so that the players share a private loopback-only network.
 */
#include "e2e/player_processes.h"

#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kordalt::test {
namespace {

// Checks good() after close, so a write that fails only when flushed also gives false.
bool WriteFile(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.close();
    return out.good();
}

bool EnterNewNetwork() {
    // The ids are read before unshare because the maps written below must name the ids the process
    // had outside the new user namespace.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
    // Writing "deny" to setgroups comes first because an unprivileged process may not write
    // gid_map without it; each map makes id 0 inside stand for the caller's id outside.
    if (!WriteFile("/proc/self/setgroups", "deny") ||
        !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return false;
    // A new network namespace starts with loopback down: read its flags, add IFF_UP, write them
    // back; any datagram socket can carry these ioctls.
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return false;
    ifreq ifr{};
    std::snprintf(ifr.ifr_name, IFNAMSIZ, "lo");
    bool up = ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP;
    up = up && ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    close(s);
    return up;
}

}  // namespace

// Entered once: user namespaces nest at most 32 deep.
bool EnterOwnNetwork() {
    // The static runs EnterNewNetwork once; every later call returns that first result, false
    // included.
    static const bool entered = EnterNewNetwork();
    return entered;
}

PlayerProcess::PlayerProcess(std::string name, const std::string& folder,
                             const std::vector<std::string>& args)
    : name_(std::move(name)), folder_(folder) {
    std::filesystem::create_directories(folder_);
    const std::string program = KORDALT_BIN_DIR "/kordalt_netplayer";
    const std::string errors = folder_ + "/stderr.txt";
    // execv takes char* but does not write through it; the strings stay alive in the child's copy
    // of this frame until exec.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    // Both pipe ends are close-on-exec; dup2 onto fd 1 gives the child a copy without that flag,
    // so the program keeps only stdout.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        // The stderr file is opened before chdir, so a relative folder still resolves from the
        // parent's working directory; _exit skips destructors in the forked copy.
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (chdir(folder_.c_str()) != 0 || err < 0 || dup2(out[1], 1) < 0 || dup2(err, 2) < 0) _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent drops the write end, so read returns 0 once the child's stdout closes.
    close(out[1]);
    if (pid_ < 0) {
        close(out[0]);
        throw std::runtime_error("fork");
    }
    fd_ = out[0];
    // Non-blocking, so Read's loop stops with -1 when nothing is waiting instead of hanging.
    fcntl(fd_, F_SETFL, O_NONBLOCK);
}

PlayerProcess::~PlayerProcess() {
    if (running_) Kill();
    if (fd_ >= 0) close(fd_);
}

std::string PlayerProcess::Errors() const {
    std::ifstream in(folder_ + "/stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void PlayerProcess::Kill() {
    if (!running_) return;
    kill(pid_, SIGKILL);
    // A stop not seen yet comes before the end.
    while (running_ && Reap(true)) {
    }
}

void PlayerProcess::Freeze(bool stop) {
    if (running_) kill(pid_, stop ? SIGSTOP : SIGCONT);
}

bool PlayerProcess::Reap(bool wait) {
    int status = 0;
    // WUNTRACED also reports a stop; under WNOHANG a child with nothing to report gives 0, which
    // returns false.
    if (waitpid(pid_, &status, (wait ? 0 : WNOHANG) | WUNTRACED) != pid_) return false;
    if (WIFSTOPPED(status)) {
        if (killWhenItStops_) Kill();
        return true;
    }
    running_ = false;
    // For example, a SIGKILL gives -9, and a normal exit with code 3 gives 3.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return true;
}

void PlayerProcess::Read() {
    char buffer[4096];
    ssize_t n;
    // The loop drains the pipe until it is empty (-1) or closed (0); partial_ carries an
    // unfinished line over to the next call.
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
        partial_.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = partial_.find('\n')) != std::string::npos) {
            YearLine line;
            // Each complete line is tried against all three formats; a format stops at its first
            // literal mismatch, so only the matching one assigns anything.
            if (std::sscanf(partial_.c_str(), "year %d checksum %lld", &line.year, &line.checksum) == 2) {
                line.at = Clock::now();
                years_.push_back(line);
            }
            std::sscanf(partial_.c_str(), "server in year %d", &serverInYear_);
            std::sscanf(partial_.c_str(), "game over in year %d checksum %lld", &end_.year, &end_.checksum);
            // The line and its newline are dropped, and the next one moves to the front.
            partial_.erase(0, end + 1);
        }
    }
    // At end of file the child is taken as ending and is waited for; otherwise only a status that
    // is already waiting is taken.
    if (n == 0 && running_)
        Reap(true);
    else if (running_)
        Reap(false);
}

std::string Describe(const std::vector<std::unique_ptr<PlayerProcess>>& players) {
    std::string text;
    for (auto& p : players) {
        text += "\n" + p->Name() + ": status " + std::to_string(p->ExitStatus()) + ", years";
        for (const YearLine& y : p->Years())
            text += " " + std::to_string(y.year) + ":" + std::to_string(y.checksum);
        text += "\n" + p->Errors();
    }
    return text;
}

bool PollPlayers(std::vector<std::unique_ptr<PlayerProcess>>& players, std::chrono::milliseconds slice) {
    std::vector<pollfd> fds;
    // Players that have ended get fd -1, which poll skips. Every player is then read anyway,
    // because Read never blocks and it also reaps.
    for (auto& p : players) fds.push_back({p->Running() ? p->Fd() : -1, POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), static_cast<int>(slice.count()));
    for (auto& p : players) p->Read();
    return ready > 0;
}

}  // namespace kordalt::test
