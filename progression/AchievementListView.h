#pragma once
// The achievement list of the main menu: one item per achievement, built from a template whose children
// are "Name", "Description" and "Status" (texts) and, optionally, "Progress" (an image whose fill shows
// the progress). The list of the loaded menu registers itself in `current`.
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"
#include "engine/core/World.h"
#include "progression/Achievement.h"

#include <vector>

namespace quorzy {

class AchievementListView : public engine::Component {
public:
    static inline AchievementListView* current = nullptr;

    // Scene values.
    engine::Object* itemParent = nullptr;
    engine::Template itemTemplate;
    float itemSpacing = 48; // reference pixels from one item's top to the next

    void requireReferences(engine::RequiredReferences& need) const override {
        need("itemParent", itemParent);
        need("itemTemplate", itemTemplate);
    }
    void onCreate() override;
    void onDestroy() override;

    // Replaces every item by a fresh one per achievement, in list order.
    void populate(const std::vector<Achievement>& achievements);
    // Updates status and progress of the items there are, matched by their "Name" text.
    void refresh(const std::vector<Achievement>& achievements);
};

} // namespace quorzy
