#pragma once
// Local notifications: reminders the device shows on its own, even while the game is not running. The engine's
// default only writes each call to the log (headless runs and tests read them there); the desktop installs a
// real one with Engine::setNotifications.
#include <chrono>
#include <string>

namespace engine {

class Log;

struct RepeatingNotification {
    std::string title;
    std::string text;
    std::chrono::seconds firstDelay{0};
    std::chrono::seconds repeatEvery{0};
    std::string smallIcon; // the name of one of the application's icons
    std::string largeIcon; // empty: none
    std::string customData;
};

class Notifications {
public:
    virtual ~Notifications() = default;
    // Prepares the service; the game calls it once, before the other two.
    virtual void initialise() = 0;
    // Removes every notification this application scheduled, and nothing else.
    virtual void cancelAll() = 0;
    // Shown after `firstDelay`, then once per `repeatEvery`, until cancelled.
    virtual void scheduleRepeating(const RepeatingNotification& notification) = 0;
};

// Writes one log line per cancel and schedule: "notifications: cancel all",
// "notifications: schedule 'TITLE' 'TEXT' in N s, every M s, icon I".
class LoggedNotifications final : public Notifications {
public:
    explicit LoggedNotifications(Log& log) : log_(log) {}
    void initialise() override;
    void cancelAll() override;
    void scheduleRepeating(const RepeatingNotification& notification) override;

private:
    Log& log_;
};

// The log line LoggedNotifications writes for a schedule; the desktop service logs the same.
std::string describeSchedule(const RepeatingNotification& notification);

} // namespace engine
