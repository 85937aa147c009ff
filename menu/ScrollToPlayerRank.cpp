/*
 * Enabling the view starts a sequence that waits for the end of the frame, looks up the player's
 * row and turns its offset into a target, towards which a second sequence moves the list. The
 * lookup also writes the own-rank line and switches entryNotFound as it goes, so calling it has
 * visible effects. The player's name is read from the preferences once, on first activation, and
 * later lookups reuse it.
 */
#include "menu/ScrollToPlayerRank.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIScrollView.h"
#include "menu/BoardRow.h"
#include "names/SavedKeys.h"

#include <algorithm>
#include <cmath>

namespace quorzy {

namespace {

std::string textOf(const engine::UIText* text) { return text ? text->text : std::string(); }

// A missing source text clears the target, so no value from the previous row lingers.
void copyText(engine::UIText* to, const engine::UIText* from) {
    if (to) to->text = textOf(from);
}

void setShown(engine::Object* o, bool shown) {
    if (o) o->setActive(shown);
}

} // namespace

void ScrollToPlayerRank::onFirstActive() { playerName = engine().prefs().getString(keys::kUserName); }

void ScrollToPlayerRank::onEnable() { startSequence(DelayedScrollToPlayer()); }

engine::Sequence ScrollToPlayerRank::DelayedScrollToPlayer() {
    co_await engine::endOfFrame();
    ScrollToPlayer();
}

engine::Object* ScrollToPlayerRank::FindPlayerEntry() {
    if (!content) return nullptr;
    for (engine::Object* row : content->object().children()) {
        if (row->destroyPending()) continue; // a row being replaced
        // Copied before the test, so on a match the line already holds the player's row and the
        // log lines below can read Name.
        copyText(rankNo, boardRowText(*row, BoardRowPart::Rank));
        copyText(Name, boardRowText(*row, BoardRowPart::Name));
        copyText(score, boardRowText(*row, BoardRowPart::Score));
        // A player without a saved name has no row, even beside rows without a user name.
        if (!playerName.empty() && textOf(boardRowText(*row, BoardRowPart::UserName)) == playerName) {
            engine::Log& log = engine().log();
            log.line(textOf(Name) + " is name");
            log.line("Matching player entry found: " + textOf(Name));
            setShown(entryNotFound, false);
            return row;
        }
        setShown(entryNotFound, true);
    }
    return nullptr;
}

void ScrollToPlayerRank::ScrollToPlayer() {
    engine::Object* row = FindPlayerEntry();
    if (!row) {
        engine().log().line("Player entry not found!");
        return;
    }
    const auto* rect = row->getComponent<engine::UIRect>();
    // How far down the row's top lies, against the furthest a row's top can lie: the last row then scrolls
    // fully into view, not just its top edge.
    const float rowHeight = rect ? rect->size.y : 0;
    const float travel = content->size.y - rowHeight;
    const float distance = rect ? std::fabs(rect->offset.y) : 0;
    // With content 1000 high and rows of 100, travel is 900: a row at offset 450 gives 0.5 and the
    // last, at 900, gives 1. Without travel, dividing is avoided and any row below the top counts
    // as 1.
    const float target = travel > 0 ? engine::clamp01(distance / travel) : (distance > 0 ? 1.0f : 0.0f);
    // Stopping the earlier scroll keeps two sequences from moving the list against each other.
    scrolling_.stop();
    scrolling_ = startSequence(SmoothScroll(target));
}

engine::Sequence ScrollToPlayerRank::SmoothScroll(float targetNormalizedPosition) {
    if (!scrollRect) co_return;
    const float start = scrollRect->verticalNormalizedPosition();
    // The target counts down from the top while the scroll position counts up from the bottom, so
    // 0.25 becomes 0.75.
    const float end = 1 - targetNormalizedPosition;
    float elapsed = 0;
    // A duration of zero or less skips the loop, and the list jumps to its end position.
    while (elapsed < scrollDuration) {
        elapsed += engine().time().deltaTime;
        const float t = scrollDuration > 0 ? engine::clamp01(elapsed / scrollDuration) : 1;
        scrollRect->setVerticalNormalizedPosition(start + (end - start) * t);
        co_await engine::nextFrame();
    }
    scrollRect->setVerticalNormalizedPosition(end);
}

} // namespace quorzy
