/*
 * Writes the missions' lines and ticks into the menu's widgets, one slot per call.
 */
#include "progression/MissionListView.h"

#include "engine/ui/UI.h"

namespace quorzy {

void MissionListView::onCreate() { current = this; }

void MissionListView::onDestroy() {
    if (current == this) current = nullptr;
}

void MissionListView::showSlot(std::size_t slot, const std::string& text, const std::string& tickSprite) {
    // Text and image are tested separately, so a slot with just one of them still shows it.
    if (slot < missionsText.size() && missionsText[slot]) missionsText[slot]->text = text;
    if (slot < missionCompletionImage.size() && missionCompletionImage[slot])
        missionCompletionImage[slot]->sprite = tickSprite;
}

} // namespace quorzy
