/*
 * Keeps one repeating reminder per data folder, either as a timer handed to the user's service
 * manager or as a small file looked at on start. The constructor starts a worker that takes
 * commands off a queue; callers only add to it, and the worker leaves failure texts that a later
 * call on the caller's side writes to the log. initialise finds the programs and picks between the
 * two ways, so until it has run every schedule goes to the file. One mutex guards the queue, the
 * failure texts and the busy and stopping flags.
 */
#include "engine/backend/notify/DesktopNotifications.h"

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

#include <libnotify/notify.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kAppName = "Quorzy Mellox";
constexpr const char* kScheduleFile = "reminder.json";
// A larger schedule file is left alone without being parsed.
constexpr std::uintmax_t kMaxScheduleBytes = 4096;

// The application's icon resources by the names the game uses, as the desktop's icon theme knows them.
std::string desktopIcon(const std::string& resource) { return resource == "icon_0" ? "quorzy" : resource; }

// FNV-1a: stable from run to run, so a later start can cancel what an earlier one scheduled.
std::string folderHash(const fs::path& folder) {
    // Normalising makes "a/./b" and "a/b" give the same name. It works on the text alone: links
    // are not followed and a relative path is not made absolute.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : folder.lexically_normal().string()) hash = (hash ^ c) * 1099511628211ull;
    // Sixteen hex digits for 64 bits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The first executable match in PATH order, or an empty string, which initialise takes as "not
// installed".
std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry means the current directory.
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// Wall-clock time, because the due time is written to disk and compared in a later run, where a
// steady clock's value would mean nothing.
std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs a command with no shell and waits for it; its output goes nowhere. The exit code, or -1.
int runAndWait(const std::vector<std::string>& command, const std::string& runtimeDir) {
    // The child gets this process's environment with XDG_RUNTIME_DIR replaced, so it never sees
    // two values. With an empty runtimeDir the variable is left out altogether.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) env.emplace_back(*e);
    if (!runtimeDir.empty()) env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
    // These pointers borrow from command and env, so env must be complete before they are taken:
    // growing it later could move the strings.
    std::vector<char*> argv, envp;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] has to be a path such as onPath returns.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // Waiting also reaps the child, which would otherwise stay behind as a zombie.
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit code and counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void writeSchedule(const fs::path& file, const nlohmann::json& schedule, Log& log) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (auto kept = writeFileAtomically(file, schedule.dump() + "\n"); !kept)
        log.line("notifications: the reminder could not be kept in " + file.string() + ": " + kept.error());
}

} // namespace

// unit_ is built from settings_, not from the moved-from parameter; this works because settings_
// is declared, and so initialised, first.
DesktopNotifications::DesktopNotifications(Settings settings, Log& log)
    : settings_(std::move(settings)), log_(log), unit_("quorzy-reminder-" + folderHash(settings_.dataDir)) {
    // A directory given in the settings wins over the environment. It is settled before the thread
    // starts, as the worker reads it without the lock.
    if (settings_.runtimeDir.empty())
        if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) settings_.runtimeDir = dir;
    worker_ = std::thread([this] { work(); });
}

DesktopNotifications::~DesktopNotifications() {
    {
        // Set under the lock so that the worker cannot test the flag, miss the wake-up and then
        // sleep for good. It still empties the queue before it returns, so join may take as long
        // as those commands do.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
    if (notify_is_initted()) notify_uninit();
}

void DesktopNotifications::initialise() {
    notifySend_ = onPath("notify-send");
    systemdRun_ = onPath("systemd-run");
    systemctl_ = onPath("systemctl");
    std::error_code error;
    // The manager's private socket in the runtime directory is taken as the sign that it is
    // running. An error while looking counts as no.
    const bool manager =
        !settings_.runtimeDir.empty() && fs::exists(settings_.runtimeDir / "systemd" / "private", error);
    // All three programs are needed: systemd-run creates the timer, systemctl stops it and
    // notify-send is what it runs.
    timers_ = settings_.userTimers && manager && !notifySend_.empty() && !systemdRun_.empty() && !systemctl_.empty();
    if (!timers_)
        log_.line("notifications: no user service manager with systemd-run and notify-send; reminders are kept in " +
                  (settings_.dataDir / kScheduleFile).string() + " and shown at the next start");
    if (!notify_init(kAppName)) log_.line("notifications: the notification service could not be prepared");
    // Done with timers too, since an earlier run without them may have left a file. It comes after
    // notify_init, which libnotify needs before anything can be shown.
    showOverdueReminder();
}

// Clears both forms whichever is in use, as the file may date from a run without timers. Call it
// before scheduling again: systemd-run refuses a unit name that is still loaded, and the queue's
// order makes the stop finish first.
void DesktopNotifications::cancelAll() {
    std::error_code error;
    fs::remove(settings_.dataDir / kScheduleFile, error);
    reportFailures();
    // Stopping a timer that is not there fails harmlessly: nothing is reported.
    if (timers_) run({{systemctl_, "--user", "stop", unit_ + ".timer", unit_ + ".service"}, false});
}

void DesktopNotifications::scheduleRepeating(const RepeatingNotification& n) {
    reportFailures();
    log_.line(describeSchedule(n));
    const std::string icon = desktopIcon(n.smallIcon);
    if (!timers_) {
        // The delay becomes an absolute time: at 1000 with a first delay of 600, due is 1600. A
        // new schedule replaces the one in the file.
        writeSchedule(settings_.dataDir / kScheduleFile,
                      {{"title", n.title},
                       {"text", n.text},
                       {"icon", icon},
                       {"due", unixNow() + n.firstDelay.count()},
                       {"every", n.repeatEvery.count()}},
                      log_);
        return;
    }
    // The first delay counts from now and the repeats from the service's last activation: 3600 and
    // 86400 give one reminder after an hour, then one a day. --collect unloads the unit even after
    // a failure, which frees its name.
    run({{systemdRun_, "--user", "--collect", "--unit=" + unit_, "--description=" + std::string(kAppName) + " reminder",
          "--on-active=" + std::to_string(n.firstDelay.count()) + "s",
          "--on-unit-active=" + std::to_string(n.repeatEvery.count()) + "s", "--timer-property=AccuracySec=1min", "--",
          notifySend_, "--app-name=" + std::string(kAppName), "--icon=" + icon, n.title, n.text},
         true});
}

void DesktopNotifications::showOverdueReminder() {
    const fs::path file = settings_.dataDir / kScheduleFile;
    std::error_code error;
    // On an error file_size returns the largest possible value, so that case returns here too.
    if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > kMaxScheduleBytes) return;
    std::ifstream in(file);
    // With exceptions off, malformed text gives a discarded value, which is no object and so fails
    // the checks below.
    nlohmann::json schedule = nlohmann::json::parse(in, nullptr, false);
    const auto number = [&](const char* key) {
        return schedule.is_object() && schedule.contains(key) && schedule[key].is_number_integer();
    };
    const auto text = [&](const char* key) {
        return schedule.is_object() && schedule.contains(key) && schedule[key].is_string();
    };
    // every must be above zero because it is the divisor when the next due time is worked out.
    if (!number("due") || !number("every") || !text("title") || !text("text") || !text("icon") ||
        schedule["every"].get<std::int64_t>() <= 0) {
        log_.line("notifications: " + file.string() + " cannot be read; it is dropped");
        fs::remove(file, error);
        return;
    }
    const std::int64_t now = unixNow(), every = schedule["every"].get<std::int64_t>();
    std::int64_t due = schedule["due"].get<std::int64_t>();
    // Not due yet: the file stays as it is for a later start.
    if (due > now) return;
    const std::string title = schedule["title"], body = schedule["text"], icon = schedule["icon"];
    NotifyNotification* shown = notify_notification_new(title.c_str(), body.c_str(), icon.c_str());
    GError* failure = nullptr;
    if (!shown || !notify_notification_show(shown, &failure))
        log_.line(std::string("notifications: the reminder could not be shown: ") +
                  (failure ? failure->message : "no notification service"));
    else
        log_.line("notifications: shown '" + title + "'");
    if (failure) g_error_free(failure);
    if (shown) g_object_unref(shown);
    // With due 100, every 60 and now 250 this adds (150 / 60 + 1) * 60 = 180, giving 280. When now
    // equals due it still moves one whole period on. The step is taken even if showing the
    // reminder failed.
    due += ((now - due) / every + 1) * every; // the next one still to come, once however long the game was away
    schedule["due"] = due;
    writeSchedule(file, schedule, log_);
}

void DesktopNotifications::run(Command command) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(command));
    }
    wake_.notify_one();
}

void DesktopNotifications::flush() {
    {
        std::unique_lock lock(mutex_);
        // An empty queue is not enough: the command being run has already been taken off it, and
        // only busy_ tells of it.
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }
    reportFailures();
}

void DesktopNotifications::reportFailures() {
    std::vector<std::string> failures;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that the log is written without holding up the worker.
        failures.swap(failures_);
    }
    for (const std::string& failure : failures) log_.line(failure);
}

void DesktopNotifications::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition is tested before sleeping, so a command queued before the worker got here
        // is not missed.
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return; // stopping, with nothing left to do
        Command command = std::move(queue_.front());
        queue_.pop_front();
        // Set before the lock is released, or flush could find the queue empty and return while
        // the command is still to run.
        busy_ = true;
        // Released while the child runs, so run can queue more commands without waiting for it.
        lock.unlock();
        const int code = runAndWait(command.args, settings_.runtimeDir.string());
        lock.lock();
        busy_ = false;
        if (code != 0 && command.reportFailure)
            failures_.push_back("notifications: " + fs::path(command.args[0]).filename().string() +
                                " failed (exit code " + std::to_string(code) + ")");
        if (queue_.empty()) idle_.notify_all();
    }
}

} // namespace engine
