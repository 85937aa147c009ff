#pragma once
// The daily missions of the main menu: one text line and one tick image per slot. The view of the loaded
// menu registers itself in `current`.
#include "engine/core/Component.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class UIImage;
class UIText;
} // namespace engine

namespace quorzy {

class MissionListView : public engine::Component {
public:
    static inline MissionListView* current = nullptr;

    // Scene values: entry i shows slot i.
    std::vector<engine::UIText*> missionsText;
    std::vector<engine::UIImage*> missionCompletionImage;

    void onCreate() override;
    void onDestroy() override;

    // Shows one slot; a slot without a line or image of its own is not shown.
    void showSlot(std::size_t slot, const std::string& text, const std::string& tickSprite);
};

} // namespace quorzy
