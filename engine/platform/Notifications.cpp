#include "engine/platform/Notifications.h"

#include "engine/core/Log.h"

namespace engine {

// Nothing to prepare, and nothing worth a line in every run's log.
void LoggedNotifications::initialise() {}

void LoggedNotifications::cancelAll() { log_.line("notifications: cancel all"); }

void LoggedNotifications::scheduleRepeating(const RepeatingNotification& notification) {
    log_.line(describeSchedule(notification));
}

std::string describeSchedule(const RepeatingNotification& n) {
    return "notifications: schedule '" + n.title + "' '" + n.text + "' in " + std::to_string(n.firstDelay.count()) +
           " s, every " + std::to_string(n.repeatEvery.count()) + " s, icon " + n.smallIcon;
}

} // namespace engine
