/*
 * Builds the achievement items of the menu and keeps them up to date. `populate` creates the items
 * and writes their "Name" texts, and `refresh` later finds the achievement of an item by that same
 * text. Both leave the changing part, status and fill, to one helper, and a child that an item
 * lacks is skipped.
 */
#include "progression/AchievementListView.h"

#include "engine/core/Object.h"
#include "engine/ui/UI.h"

#include <algorithm>

namespace quorzy {

namespace {

engine::UIText* textOf(const engine::Object& item, std::string_view child) {
    engine::Object* o = item.findChild(child);
    return o ? o->getComponent<engine::UIText>() : nullptr;
}

void showProgress(engine::Object& item, const Achievement& a) {
    if (auto* status = textOf(item, "Status")) status->text = statusName(a.status);
    // The casts keep the fraction: 3 of 10 fills 0.3, where integer division would give 0. The
    // target must be above 0.
    if (engine::Object* bar = item.findChild("Progress"))
        if (auto* image = bar->getComponent<engine::UIImage>())
            image->fillAmount = static_cast<float>(a.currentProgress) / static_cast<float>(a.targetProgress);
}

} // namespace

void AchievementListView::onCreate() { current = this; }

void AchievementListView::onDestroy() {
    // Another view may have registered since, and its pointer must survive this one's destruction.
    if (current == this) current = nullptr;
}

void AchievementListView::populate(const std::vector<Achievement>& achievements) {
    if (!itemParent || !itemTemplate) return;
    engine::World& world = object().world();
    for (engine::Object* old : itemParent->children()) world.destroy(*old);
    float top = 0;
    for (const Achievement& a : achievements) {
        engine::Object& item = world.instantiate(itemTemplate, {}, itemParent);
        if (auto* rect = item.getComponent<engine::UIRect>()) rect->offset.y = top;
        if (auto* name = textOf(item, "Name")) name->text = a.name;
        if (auto* description = textOf(item, "Description")) description->text = a.description;
        showProgress(item, a);
        // Advances even when an item has no rectangle to move: with a spacing of 48 the offsets
        // are 0, 48, 96.
        top += itemSpacing;
    }
}

void AchievementListView::refresh(const std::vector<Achievement>& achievements) {
    if (!itemParent) return;
    for (engine::Object* item : itemParent->children()) {
        const engine::UIText* name = textOf(*item, "Name");
        if (!name) continue;
        // The first achievement of that name wins; an item that matches none keeps what it shows.
        const auto found = std::find_if(achievements.begin(), achievements.end(),
                                        [&](const Achievement& a) { return a.name == name->text; });
        if (found != achievements.end()) showProgress(*item, *found);
    }
}

} // namespace quorzy
