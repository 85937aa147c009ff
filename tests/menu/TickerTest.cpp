// The menu's news ticker as the scene builds it: the order its lines come in, items edge to edge while
// they cross the strip, and each item gone once it has left it.
#include "menu/Ticker.h"
#include "engine/core/Object.h"
#include "engine/ui/UI.h"
#include "scenes/LeaderBoardPanel.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using quorzy::Ticker;
using quorzy::TickerItems;

// Sets up the ticker with the scene's own builder in a headless engine, then steps frames and
// watches the items among the ticker's children. Lines and duration are set before the first
// frame. Both tests know an item from frame to frame by its address together with a weak liveness
// flag; one collects the text of every new item, the other follows positions and widths. The
// pointers handed out belong to the engine's world, so none may be used after the run is gone, and
// an item pointer not beyond its frame.
struct TickerRun {
    testing_support::HeadlessEngine game;
    Ticker* ticker = nullptr;

    explicit TickerRun(std::vector<std::string> lines, float itemDuration) {
        engine::Object& canvas = game.world().create("Canvas");
        canvas.addComponent<engine::UIRect>().stretch = true;
        ticker = quorzy::scenes::buildTicker(game.world(), canvas).getComponent<Ticker>();
        ticker->fillerItems = std::move(lines);
        ticker->itemDuration = itemDuration;
    }

    // The items on the strip, left to right.
    std::vector<TickerItems*> items() {
        std::vector<TickerItems*> found;
        // An item waiting to be destroyed is still among the children; it is left out so that it
        // counts as gone.
        for (engine::Object* child : ticker->object().children())
            if (!child->destroyPending()) found.push_back(child->getComponent<TickerItems>());
        // Sorting by position lets the tests treat items[i + 1] as the right-hand neighbour
        // without relying on the order of the children.
        std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->GetXPosition() < b->GetXPosition(); });
        return found;
    }
};

// A bar follows each part, so the borders between parts are compared as well: "1/ Ann/ 950" reads
// "1:| Ann:| 950|", and a blank item with three empty parts reads "|||".
std::string shown(const TickerItems& item) {
    std::string text;
    for (const engine::UIText* part : item.parts) text += part->text + "|";
    return text;
}

TEST(Ticker, LinesFollowInOrderWithBlanksSkipsAndTheFirstLineTwice) {
    // Five lines make four different items: the empty line is skipped, "//" becomes a blank item,
    // and a fourth field is not shown.
    TickerRun run({"1/ Ann/ 950", "//", "2/ Bo/ 800/ dropped", "", "3/ Cy/ 7"}, 2);
    std::vector<std::string> seen;
    std::map<const TickerItems*, std::weak_ptr<const bool>> known; // a freed item's address may come back
    for (int frame = 0; frame < 60 * 8; ++frame) {
        run.game.frame();
        // An item is new when its flag has expired or turned false. For an unknown address
        // known[item] creates an empty weak_ptr, whose lock() gives null, so a first sight needs
        // no separate case.
        for (TickerItems* item : run.items())
            if (const auto alive = known[item].lock(); !alive || !*alive) {
                known[item] = item->aliveFlag();
                seen.push_back(shown(*item));
            }
    }
    const std::vector<std::string> cycle{"1:| Ann:| 950|", "|||", "2:| Bo:| 800|", "3:| Cy:| 7|"};
    // Nine items are the one shown at the start plus two full rounds of four.
    ASSERT_GE(seen.size(), 9u);
    EXPECT_EQ(cycle[0], seen[0]) << "the start shows line 0, and the first addition shows it again";
    for (std::size_t i = 1; i < 9; ++i) EXPECT_EQ(cycle[(i - 1) % cycle.size()], seen[i]) << "item " << i;
}

TEST(Ticker, ItemsCrossEdgeToEdgeAtTheStripsSpeedAndGoOnceTheyHaveLeft) {
    TickerRun run({"1/ Ann/ 950", "//", "22/ A much longer name/ 123456", "", "3/ Cy/ 7"}, 4);
    run.game.frame();
    ASSERT_EQ(1280.0f, run.ticker->width);
    // 1280 / 4 is 320 pixels a second, or about 5.33 a frame at 60 frames a second, the step
    // checked in the loop.
    EXPECT_FLOAT_EQ(1280.0f / 4, run.ticker->pixelPerSecond);
    struct Seen {
        std::weak_ptr<const bool> alive; // a freed item's address may come back
        float x = 0;
    };
    std::map<const TickerItems*, Seen> last;
    std::size_t most = 0;
    // Twenty seconds are five crossings of the strip, enough for items to leave it and be removed.
    for (int frame = 0; frame < 60 * 20; ++frame) {
        run.game.frame();
        const std::vector<TickerItems*> items = run.items();
        most = std::max(most, items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            TickerItems& item = *items[i];
            // Positions are left edges measured from the strip's right end, so the strip runs from
            // -1280 to 0. An item 100 wide has left it completely at -1380.
            EXPECT_GT(item.GetXPosition(), -1280.0f - item.GetWidth()) << "an item that has left the strip stays";
            Seen& seen = last[&item];
            if (const auto alive = seen.alive.lock(); alive && *alive) {
                EXPECT_NEAR(seen.x - 1280.0f / 4 / 60, item.GetXPosition(), 1e-2f);
            }
            // Stored after the step check, which needs the position of the frame before. A new
            // item has an empty flag there, so its first position is recorded without being
            // compared.
            seen = {item.aliveFlag(), item.GetXPosition()};
            if (i + 1 < items.size()) {
                ASSERT_NEAR(item.GetXPosition() + item.GetWidth(), items[i + 1]->GetXPosition(), 1e-2f)
                    << "a gap or an overlap after item " << i << " in frame " << frame;
            }
        }
        ASSERT_FALSE(items.empty());
        EXPECT_LE(items.back()->GetXPosition(), 0.0f) << "the newest item has entered the strip";
    }
    EXPECT_LT(most, 16u) << "items pile up";
}

} // namespace
