#pragma once
// Reminders on the Linux desktop. With a systemd user manager each schedule is a transient user timer that
// runs notify-send with the game's own title, text and icon (no shell), so it fires after the game has quit.
// Without one, the schedule is kept in the data folder as "reminder.json" and a reminder that came due while
// the game was away is shown through libnotify at the next start. Commands run on a worker thread, in order,
// so the frame never waits for them.
#include "engine/platform/Notifications.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Log;

class DesktopNotifications final : public Notifications {
public:
    struct Settings {
        std::filesystem::path dataDir;    // the fallback schedule lives here; its path also names the timer
        std::filesystem::path runtimeDir; // where the user manager listens; empty: $XDG_RUNTIME_DIR
        bool userTimers = true;           // false: always keep the schedule in the data folder
    };

    DesktopNotifications(Settings settings, Log& log);
    ~DesktopNotifications() override; // waits for the commands already asked for
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    void initialise() override;
    void cancelAll() override;
    void scheduleRepeating(const RepeatingNotification& notification) override;

    // The transient unit this data folder's reminder runs as ("quorzy-reminder-<hash>"), without suffix.
    const std::string& unitName() const { return unit_; }
    // Whether schedules become user timers (known after initialise).
    bool usesUserTimers() const { return timers_; }
    // Blocks until every command asked for so far has finished (tests, and before quitting).
    void flush();

private:
    struct Command {
        std::vector<std::string> args;
        bool reportFailure;
    };
    void run(Command command);
    void reportFailures();
    void work();
    void showOverdueReminder();

    Settings settings_;
    Log& log_;
    std::string unit_;
    bool timers_ = false;
    std::string notifySend_, systemdRun_, systemctl_; // absolute paths found on PATH

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Command> queue_;
    std::vector<std::string> failures_; // reported to the log on the main thread
    bool busy_ = false, stopping_ = false;
    std::thread worker_;
};

} // namespace engine
