/*
 * Works in two states: listen() arms the button, and update() takes the first key that counts. The
 * label is rebuilt every frame from the saved value, so a new binding or keyboard layout shows
 * without a further call.
 */
#include "menu/KeyBindingButton.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"

namespace quorzy {

void KeyBindingButton::listen() {
    listening_ = true;
    // Armed on frame 100, it takes keys from frame 101, which skips the key that pressed the
    // button.
    listenFrom_ = engine().time().frameCount + 1;
}

void KeyBindingButton::update(float) {
    engine::Preferences& prefs = engine().prefs();
    const int pressed = engine().input().frame().scancodePressed;
    if (listening_ && pressed != 0 && engine().time().frameCount >= listenFrom_) {
        listening_ = false;
        if (pressed != engine::KeyBindings::kEscape) {
            prefs.setInt(key, pressed);
            // Written at once, like every setting of the panel.
            prefs.save();
        }
    }
    label->text = caption + ": " +
                  (listening_ ? std::string("press a key") : engine().app().keyName(prefs.getInt(key, defaultCode)));
}

} // namespace quorzy
