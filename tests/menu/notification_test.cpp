// The quest reminder: the handler's calls on focus changes in a real scene (the engine's default service
// logs them), and the desktop service's two roads: the schedule kept in the data folder, always, and a real
// user timer where this machine has a user service manager.
#include "engine/backend/notify/DesktopNotifications.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "scenes/SceneTable.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing_support::HeadlessEngine;
using testing_support::TempDir;

// Checks the reminder in two layers. First the main menu runs in a headless engine, focus is
// switched, and the logged calls are compared in order with the expected ones. Then
// DesktopNotifications is used directly, and the runtime folder given to it decides its road:
// without a user manager it keeps reminder.json, with one it sets up a timer that systemctl is
// asked about. In these tests initialise comes before any other call on the service, because the
// choice of road is read right after it.
const std::string kSchedule =
    "notifications: schedule 'Quorzy Mellox' 'New quest for the Opaly Club' in 72000 s, every 72000 s, icon icon_0";
// The cancel stands before the schedule in every expected pair, so a later trip replaces the
// earlier reminder instead of adding a second one.
const std::string kCancel = "notifications: cancel all";

std::vector<std::string> notificationLines(const engine::Log& log) {
    std::vector<std::string> lines;
    // rfind with start position 0 can match at the beginning alone, so this is a prefix test; a
    // line that mentions notifications further on is left out.
    for (const std::string& line : log.lines())
        if (line.rfind("notifications: ", 0) == 0) lines.push_back(line);
    return lines;
}

TEST(NotificationHandler, EachTripToTheBackgroundReplacesTheReminderOnce) {
    enum Focus { Lost, Gained };
    // A second Lost in a row adds no calls, and neither does Gained without a Lost before it, so
    // one pair of calls stands for one real trip to the background.
    const struct {
        const char* name;
        std::vector<Focus> changes;
        std::vector<std::string> calls;
    } cases[] = {
        {"started and left at once", {Lost}, {kCancel, kSchedule}},
        {"background twice without coming back", {Lost, Lost}, {kCancel, kSchedule}},
        {"background, foreground, background", {Lost, Gained, Lost}, {kCancel, kSchedule, kCancel, kSchedule}},
        {"foreground only", {Gained, Gained}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessEngine game;
        quorzy::scenes::registerAll(game->scenes());
        game->scenes().load(std::string(quorzy::scenes::kMainMenu.name));
        // The requested scene is put in place at once, and the two frames after it let its objects
        // start before the first focus change.
        game->scenes().applyPending();
        game.frames(2);
        for (Focus change : c.changes) {
            game->setFocus(change == Gained);
            // A frame follows each change, so Lost, Gained, Lost is met as three changes and not
            // just as the last state.
            game.frame();
        }
        EXPECT_EQ(c.calls, notificationLines(game->log()));
    }
}

// Wall-clock time in Unix seconds, the unit of `due` in the saved schedule. A steady clock would
// not do, since its values mean nothing to a later start of the game.
std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// With exceptions switched off, a missing or broken file gives a discarded value, for which
// is_object() is false, so the test reports a failed assertion.
nlohmann::json readSchedule(const fs::path& dataDir) {
    std::ifstream in(dataDir / "reminder.json");
    return nlohmann::json::parse(in, nullptr, false);
}

// The delay and the interval are both 20 hours, 20 * 3600 = 72000 seconds, the figure found in the
// log line and in the saved file.
engine::RepeatingNotification reminder() {
    using namespace std::chrono_literals;
    return {.title = "Quorzy Mellox",
            .text = "New quest for the Opaly Club",
            .firstDelay = 20h,
            .repeatEvery = 20h,
            .smallIcon = "icon_0",
            .largeIcon = "",
            .customData = ""};
}

TEST(DesktopNotifications, WithoutAServiceManagerTheScheduleIsKeptAndShownWhenDue) {
    TempDir dir;
    const fs::path data = dir.path() / "data", noManager = dir.path() / "run";
    fs::create_directories(noManager);
    engine::Log log;
    log.setEcho(false);
    {
        // User timers are allowed here as well, so it is the empty runtime folder, not the option,
        // that sends the service down the file road.
        engine::DesktopNotifications service({.dataDir = data, .runtimeDir = noManager, .userTimers = true}, log);
        service.initialise();
        EXPECT_FALSE(service.usesUserTimers());
        const std::int64_t before = unixNow();
        service.scheduleRepeating(reminder());
        const nlohmann::json kept = readSchedule(data);
        ASSERT_TRUE(kept.is_object());
        // `before` was read ahead of the call, so the due time can lie slightly later than this
        // sum; 5 seconds leave room for a slow machine.
        EXPECT_NEAR(static_cast<double>(before + 72000), kept.value("due", 0.0), 5);
        EXPECT_EQ(72000, kept.value("every", 0));
        EXPECT_EQ("quorzy", kept.value("icon", "")) << "the icon resource names the launcher icon";
        service.cancelAll();
        EXPECT_FALSE(fs::exists(data / "reminder.json"));
    }

    // Away for three and a half intervals: shown once at the start, the next one due within an interval.
    const std::int64_t now = unixNow();
    // The reminder was due 3 * 72000 + 36000 = 252000 seconds ago. Four intervals on from there is
    // now + 36000, the first due time in the future and inside the bounds checked below. The
    // stream is a temporary, closed at the end of the statement, so the file is complete before
    // the service opens it.
    std::ofstream(data / "reminder.json") << nlohmann::json{
        {"title", "Quorzy Mellox"},
        {"text", "New quest for the Opaly Club"},
        {"icon", "quorzy"},
        {"due", now - 72000 * 3 - 36000},
        {"every", 72000}}.dump();
    engine::DesktopNotifications later({.dataDir = data, .runtimeDir = noManager, .userTimers = true}, log);
    later.initialise();
    // Either message counts as one attempt. A machine without a desktop can't display the
    // reminder, and the test is about how often it is tried.
    const auto shown = std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& line) {
        return line.find("notifications: shown") != std::string::npos ||
               line.find("could not be shown") != std::string::npos;
    });
    EXPECT_EQ(1, shown) << "an overdue reminder is shown once, however long the game was away";
    // A missing due time falls back to 0, which fails the comparison with `now`.
    const std::int64_t due = readSchedule(data).value("due", std::int64_t{0});
    EXPECT_GT(due, now);
    EXPECT_LE(due, now + 72000);

    // Three kinds of damage: valid JSON with text where a number belongs, an array cut short, and
    // an empty file.
    for (const char* damaged : {"{\"due\": \"soon\"}", "[1, 2", ""}) {
        SCOPED_TRACE(damaged);
        std::ofstream(data / "reminder.json") << damaged;
        engine::DesktopNotifications again({.dataDir = data, .runtimeDir = noManager, .userTimers = true}, log);
        again.initialise();
        EXPECT_FALSE(fs::exists(data / "reminder.json")) << "an unreadable schedule is dropped";
    }
}

// The user manager of whoever runs the tests, not the private test environment's (which has none).
fs::path userManagerRuntimeDir() {
    // Built from the user id, giving /run/user/1000 for user 1000, because XDG_RUNTIME_DIR may
    // point at the tests' own folder. With the error code, a path that can't be examined counts as
    // no manager instead of throwing.
    const fs::path dir = fs::path("/run/user") / std::to_string(::getuid());
    std::error_code error;
    return fs::exists(dir / "systemd" / "private", error) ? dir : fs::path();
}

// Lets systemctl write its list to a file and looks for the unit's name in it. XDG_RUNTIME_DIR is
// changed for the whole process and left that way, so the caller has to put it back.
bool timerListed(const fs::path& runtimeDir, const std::string& unit) {
    const fs::path out = runtimeDir.empty() ? fs::path("/dev/null") : fs::temp_directory_path() / (unit + ".list");
    fs::remove(out);
    ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    const pid_t pid = testing_support::spawnProcess(
        {"/usr/bin/systemctl", "--user", "list-timers", "--all", "--no-legend", unit + ".timer"}, out);
    testing_support::waitForExit(pid);
    std::ifstream in(out);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string listed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(out);
    return listed.find(unit) != std::string::npos;
}

TEST(DesktopNotifications, WithAUserServiceManagerTheReminderIsARealTimerUntilCancelled) {
    const fs::path runtimeDir = userManagerRuntimeDir();
    if (runtimeDir.empty()) GTEST_SKIP() << "this machine has no systemd user manager; the timer road is not tried";
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied into a string at once, because the pointer from getenv may go stale when timerListed
    // calls setenv.
    const std::string restore = saved ? saved : "";
    TempDir dir;
    engine::Log log;
    log.setEcho(false);
    engine::DesktopNotifications service({.dataDir = dir.path(), .runtimeDir = runtimeDir, .userTimers = true}, log);
    service.initialise();
    ASSERT_TRUE(service.usesUserTimers());
    // Starts from no timer, even if an interrupted run left one behind under the same unit name.
    service.cancelAll();
    service.scheduleRepeating(reminder());
    // Flushed before systemctl is asked, here and after the cancel below, so that the answer
    // reflects the request just made.
    service.flush();
    EXPECT_TRUE(timerListed(runtimeDir, service.unitName()));
    EXPECT_FALSE(fs::exists(dir.path() / "reminder.json"));
    service.cancelAll();
    service.flush();
    EXPECT_FALSE(timerListed(runtimeDir, service.unitName()));
    ::setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
}

} // namespace
