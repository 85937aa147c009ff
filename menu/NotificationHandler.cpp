/*
 * Prepares notifications on first activation, then swaps the reminder on focus changes. The
 * notificationSent flag lets only the first focus loss after a gain reschedule, so a repeated loss
 * does not restart the 20 hour wait.
 */
#include "menu/NotificationHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/platform/Notifications.h"

#include <chrono>

namespace quorzy {

namespace {

using namespace std::chrono_literals;

engine::RepeatingNotification questReminder() {
    return {.title = "Quorzy Mellox",
            .text = "New quest for the Opaly Club",
            .firstDelay = 20h,
            .repeatEvery = 20h,
            .smallIcon = "icon_0",
            .largeIcon = "",
            .customData = ""};
}

engine::Notifications& notifications(engine::Component& c) { return c.object().world().engine().notifications(); }

} // namespace

void NotificationHandler::onFirstActive() { notifications(*this).initialise(); }

void NotificationHandler::onFocus(bool focused) {
    if (focused) {
        notificationSent = false;
        return;
    }
    if (notificationSent) return;
    // Cancelling has to come before scheduling, or it would remove the new reminder too.
    notifications(*this).cancelAll();
    notifications(*this).scheduleRepeating(questReminder());
    notificationSent = true;
}

} // namespace quorzy
