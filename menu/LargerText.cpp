/*
 * Finds or adds the scale component once, then copies the saved setting into it each frame; any
 * value but 1 gives normal size.
 */
#include "menu/LargerText.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UI.h"
#include "names/SavedKeys.h"

namespace quorzy {

void LargerText::onFirstActive() {
    scale_ = object().getComponent<engine::UITextScale>();
    if (!scale_) scale_ = &object().addComponent<engine::UITextScale>();
}

void LargerText::update(float) { scale_->scale = engine().prefs().getInt(keys::kLargerText, 0) == 1 ? kScale : 1.0f; }

} // namespace quorzy
