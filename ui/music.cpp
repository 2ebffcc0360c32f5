/*
 * Supplies the program's music player: MusicPlayer returns the installed player, or a silent one
 * that has no devices and opens nothing. The FluidSynth player probes lazily, making the settings,
 * the synth and an audio driver and loading a soundfont, either on a background thread started by
 * WhenReady or on the calling thread at the first WaveDeviceCount. Open gives each MIDI file its
 * own fluid player under a nonzero 16-bit id. Play starts that player and a 200 ms timer, whose
 * NotifyFinished runs each device's notice once, after the file ends or fails to start. Players
 * are made and freed only while the audio driver is torn down, which WithOutputStopped arranges.
 */
#include "ui/music.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace kordalt {
namespace {

// Stands in whenever no player is installed; Open's 0 is the id that means nothing was opened.
class SilentPlayer final : public TMusicPlayer {
public:
    int WaveDeviceCount() override { return 0; }
    uint16_t Open(const std::string&) override { return 0; }
    void Play(uint16_t, std::function<void()>) override {}
    void Close(uint16_t) override {}
};

SilentPlayer silentPlayer;
// Not owned here; SetMusicPlayer swaps it and hands the previous one back to the caller.
TMusicPlayer* installedPlayer = nullptr;

constexpr const char* kSoundFonts[] = {"/usr/share/sounds/sf2/default-GM.sf2",
                                       "/usr/share/sounds/sf2/TimGM6mb.sf2"};
// Tried after the settings' default driver.
constexpr const char* kAudioDrivers[] = {"pulseaudio", "alsa"};
constexpr int kPollMilliseconds = 200;

// ALSA reports every output it fails to open on stderr; a machine without
// sound is told once, in our own words.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class FluidSynthPlayer final : public TMusicPlayer {
public:
    explicit FluidSynthPlayer(std::map<std::string, std::string> settings)
        : extraSettings_(std::move(settings)) {
        timer_.setInterval(kPollMilliseconds);
        // The timer lives on the constructing thread, so notices and EndProbe run there and not on
        // the prober or the audio thread.
        QObject::connect(&timer_, &QTimer::timeout, [this] { NotifyFinished(); });
    }

    // The prober is joined first so Probe cannot still be writing the pointers below. The driver
    // goes before the players and the synth because it renders from them on its own thread.
    ~FluidSynthPlayer() override {
        if (prober_.joinable()) prober_.join();
        if (driver_) delete_fluid_audio_driver(driver_);
        for (auto& [id, device] : devices_) delete_fluid_player(device.player);
        if (synth_) delete_fluid_synth(synth_);
        if (settings_) delete_fluid_settings(settings_);
    }

    void WhenReady(std::function<void()> ready) override {
        if (probed_) {
            ready();
            return;
        }
        // A second call while the probe runs only queues its callback; one thread serves all of
        // them.
        waiting_.push_back(std::move(ready));
        if (prober_.joinable()) return;
        prober_ = std::thread([this] {
            Probe();
            // Dropped with the timer when the player goes first.
            QMetaObject::invokeMethod(
                &timer_, [this] { EndProbe(); }, Qt::QueuedConnection);
        });
    }

    int WaveDeviceCount() override {
        // While the background probe runs, no device is reported, so Open never touches half-made
        // objects.
        if (prober_.joinable()) return 0;
        if (!probed_) {
            Probe();
            probed_ = true;
        }
        // 1 only while a driver is open; Probe drops the driver when no soundfont loads, so that
        // case also counts 0.
        return driver_ ? 1 : 0;
    }

    uint16_t Open(const std::string& fileName) override {
        if (WaveDeviceCount() == 0 || !fluid_is_midifile(fileName.c_str())) return 0;
        fluid_player_t* player = nullptr;
        WithOutputStopped([&] {
            player = new_fluid_player(synth_);
            if (player && fluid_player_add(player, fileName.c_str()) != FLUID_OK) {
                delete_fluid_player(player);
                player = nullptr;
            }
        });
        if (!player) return 0;
        // Ids wrap past 65535, skipping 0 and ids still open: with lastId_ 65535 and device 1
        // open, the new id is 2.
        do ++lastId_;
        while (lastId_ == 0 || devices_.count(lastId_));
        devices_[lastId_] = Device{player, {}, false};
        return lastId_;
    }

    void Play(uint16_t device, std::function<void()> notify) override {
        auto it = devices_.find(device);
        if (it == devices_.end()) return;
        it->second.notify = std::move(notify);
        // No driver (it failed to reopen) or a failed start marks the device failed, so the next
        // tick notifies as if the file had ended.
        it->second.failed = !driver_ || fluid_player_play(it->second.player) != FLUID_OK;
        timer_.start();
    }

    void Close(uint16_t device) override {
        auto it = devices_.find(device);
        if (it == devices_.end()) return;
        fluid_player_t* player = it->second.player;
        // Erased before the output stops, so a failed reopening marks only the devices that stay
        // open.
        devices_.erase(it);
        WithOutputStopped([&] {
            fluid_player_stop(player);
            delete_fluid_player(player);
            // The reset silences notes the stopped player left sounding.
            fluid_synth_system_reset(synth_);
        });
        if (devices_.empty()) timer_.stop();
    }

private:
    struct Device {
        fluid_player_t* player;
        std::function<void()> notify;
        bool failed = false;  // a start that failed notifies like a finished file
    };

    // Each step stops at the first failure and leaves the later pointers null; extraSettings_ must
    // be applied before the synth is made from them.
    void Probe() {
        settings_ = new_fluid_settings();
        if (!settings_) return;
        for (const auto& [name, value] : extraSettings_)
            fluid_settings_setstr(settings_, name.c_str(), value.c_str());
        synth_ = new_fluid_synth(settings_);
        if (!synth_) return;
        if (!OpenAudioDriver()) {
            std::fputs("kordalt: no audio output opens, the music stays off\n", stderr);
            return;
        }
        if (!LoadSoundFont()) {
            std::fputs("kordalt: no General MIDI soundfont is installed, the music stays off\n", stderr);
            delete_fluid_audio_driver(driver_);
            driver_ = nullptr;
        }
    }

    // The output renders on its own thread and runs every player's timer;
    // a player is made or freed only while no output runs.
    template <class Change>
    void WithOutputStopped(Change change) {
        const bool running = driver_ != nullptr;
        // std::exchange nulls driver_ before the change, so Play during the change sees no output.
        if (running) delete_fluid_audio_driver(std::exchange(driver_, nullptr));
        change();
        // The driver is reopened only if it was running before; if reopening fails, every open
        // device fails and gets its notice at the next tick.
        if (!running || (driver_ = new_fluid_audio_driver(settings_, synth_))) return;
        std::fputs("kordalt: the audio output no longer opens, the music stays off\n", stderr);
        for (auto& [id, device] : devices_) device.failed = true;
    }

    void EndProbe() {
        prober_.join();
        probed_ = true;
        // The queue is swapped out before the callbacks run, and probed_ is already set, so a
        // callback that calls WhenReady runs at once instead of queueing.
        for (auto& ready : std::exchange(waiting_, {})) ready();
    }

    // The settings' driver, else the first of kAudioDrivers that opens.
    bool OpenAudioDriver() {
        // FluidSynth's error and warning logs and ALSA's error output are muted while drivers are
        // tried; the old log functions are restored after.
        fluid_log_function_t err = fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
        fluid_log_function_t warn = fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        snd_lib_error_set_handler(IgnoreAlsaError);
        char* preferred = nullptr;
        fluid_settings_dupstr(settings_, "audio.driver", &preferred);
        // The driver the settings already name is remembered so the fallback loop does not try it
        // twice.
        const std::string tried = preferred ? preferred : "";
        fluid_free(preferred);
        driver_ = new_fluid_audio_driver(settings_, synth_);
        for (const char* name : kAudioDrivers) {
            // Stops once a driver opens. An explicit "audio.driver" in the caller's settings
            // disables the fallbacks: if that driver fails, there is no output.
            if (driver_ || extraSettings_.count("audio.driver")) break;
            if (name == tried || fluid_settings_setstr(settings_, "audio.driver", name) != FLUID_OK) continue;
            driver_ = new_fluid_audio_driver(settings_, synth_);
        }
        snd_lib_error_set_handler(nullptr);
        fluid_set_log_function(FLUID_ERR, err, nullptr);
        fluid_set_log_function(FLUID_WARN, warn, nullptr);
        return driver_ != nullptr;
    }

    bool LoadSoundFont() {
        for (const char* path : kSoundFonts) {
            std::error_code ec;
            // Only existing files are loaded; the first soundfont that loads wins.
            if (std::filesystem::exists(path, ec) && fluid_synth_sfload(synth_, path, 1) != FLUID_FAILED)
                return true;
        }
        return false;
    }

    // Runs the notice of every device that has finished since the last look.
    // A notice may close other devices; theirs then stay silent.
    void NotifyFinished() {
        // Ids are gathered first and notices run in a second pass, because a notice may Close
        // devices and erase them from the map mid-iteration.
        std::vector<uint16_t> finished;
        for (auto& [id, device] : devices_) {
            if (device.notify &&
                (device.failed || fluid_player_get_status(device.player) == FLUID_PLAYER_DONE))
                finished.push_back(id);
        }
        for (uint16_t id : finished) {
            auto it = devices_.find(id);
            // Each id is looked up again and its notice emptied before the call, so it runs only
            // once and a device a previous notice closed is skipped.
            if (it != devices_.end() && it->second.notify) std::exchange(it->second.notify, {})();
        }
    }

    std::map<std::string, std::string> extraSettings_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    bool probed_ = false;
    std::thread prober_;  // runs Probe for WhenReady
    std::vector<std::function<void()>> waiting_;
    std::map<uint16_t, Device> devices_;
    uint16_t lastId_ = 0;
    QTimer timer_;
};

}  // namespace

TMusicPlayer& MusicPlayer() { return installedPlayer ? *installedPlayer : silentPlayer; }

TMusicPlayer* SetMusicPlayer(TMusicPlayer* player) { return std::exchange(installedPlayer, player); }

// Construction does not probe; that waits for WhenReady or the first WaveDeviceCount.
std::unique_ptr<TMusicPlayer> CreateFluidSynthPlayer(const std::map<std::string, std::string>& settings) {
    return std::make_unique<FluidSynthPlayer>(settings);
}

}  // namespace kordalt
