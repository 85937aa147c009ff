#pragma once
// The quest reminder: each time the game goes to the background (after having been in the foreground) any
// pending reminder is replaced by a new one, first shown 20 hours later and then every 20 hours.
#include "engine/core/Component.h"

namespace quorzy {

class NotificationHandler : public engine::Component {
public:
    // A reminder has been scheduled since the game last came to the foreground.
    bool notificationSent = false;

    void onFirstActive() override;
    void onFocus(bool focused) override;
};

} // namespace quorzy
