/*
 * Builds two pieces of menu UI: the leaderboard card with its two scrolling lists, and the ticker
 * strip. The builders create and place the objects and fill in the fields of LeaderBoard,
 * ScrollToPlayerRank, BoardRace and Ticker. Rows and ticker items are handed over as templates,
 * functions that make one object per call. The loading hint and the race each hold a pointer to
 * the LeaderBoard, while a row finds the race through the world when it is clicked. Placements
 * give anchor, offset, size and pivot, with y growing downwards.
 */
#include "scenes/LeaderBoardPanel.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIScrollView.h"
#include "menu/BoardLoadingHint.h"
#include "menu/BoardRace.h"
#include "menu/LeaderBoard.h"
#include "menu/MainMenuScript.h"
#include "menu/ScrollToPlayerRank.h"
#include "menu/Ticker.h"
#include "scenes/MenuPanelBuilders.h"
#include "scenes/TextColors.h"

#include <string>

namespace quorzy::scenes {

namespace {

using engine::Object;
using engine::World;
using Align = engine::DrawCommand::Align;

constexpr engine::Color kQuiet{0.75f, 0.72f, 0.85f, 1};
constexpr engine::Color kInk{0.14f, 0.1f, 0.23f, 1};
constexpr engine::Color kRowBack{0, 0, 0, 0.28f};
constexpr engine::Color kListBack{0, 0, 0, 0.2f};
// Rows are 36 high at a pitch of 40, which leaves a gap of 4 between neighbours.
constexpr float kRowSpacing = 40;
constexpr float kRowHeight = 36;
// The titles take y 88 to 122 and the lists 128 to 528; the line under them begins at 560.
constexpr float kListTop = 128, kListHeight = 400;
// Both boards share one row template, so they are as wide as each other.
constexpr float kListWidth = 565;
// With lists 565 wide, one spans 30 to 595 and the other 625 to 1190, so the 1220-wide card has
// margins and a middle gap of 30. A new list width has to move these too.
constexpr float kQuorzyLeft = 30, kMegaLeft = 625;
constexpr float kOwnLineY = 560;

// Anchor and pivot are both the top left corner, so x and y are the distances between the parent's
// corner and the item's.
Placement topLeft(float x, float y, engine::Vec2 size) { return {{0, 0}, {x, y}, size, {0, 0}}; }

// A board row; its children stand in the order the leaderboard reads them (see menu/BoardRow.h).
engine::Template boardRow(float width) {
    // The width is captured by copy because the lambda runs after boardRow has returned.
    return [width](World& world) -> Object& {
        Object& row = world.create("BoardRow");
        auto& rect = row.addComponent<engine::UIRect>();
        rect.anchor = {0.5f, 0};
        rect.pivot = {0.5f, 0};
        rect.size = {width, kRowHeight};
        row.addComponent<engine::UIImage>().color = kRowBack;
        // Choosing a row races its player's verified run.
        row.addComponent<engine::UIButton>().onClick = [&row] {
            // The race is looked up at click time, since the row template is set before the panel
            // gets its BoardRace; without one the click does nothing.
            if (auto* race = row.world().findComponent<BoardRace>()) race->raceRow(row);
        };
        // For the 549-wide rows used here this gives the name about 264 and the score about 132.
        // The user name gets what is left after them and 86 units of spacing, about 68.
        const float nameWidth = width * 0.48f, scoreWidth = width * 0.24f;
        Object& badge = makeImage(world, row, "Badge", {{0, 0.5f}, {6, 0}, {32, 32}, {0, 0.5f}}, "ui/badge_green");
        makeText(world, badge, "Rank", {{0.5f, 0.5f}, {0, -1}, {30, 30}}, "", 15, kInk);
        makeImage(world, row, "Divider", {{0, 0.5f}, {46, 0}, {2, 24}, {0, 0.5f}}, "", {1, 1, 1, 0.25f});
        makeText(world, row, "Name", {{0, 0.5f}, {56, 0}, {nameWidth, 28}, {0, 0.5f}}, "", 20, kCreamText, Align::Left);
        // It is 8 wider than the score text and 4 closer to the edge, so the tint shows 4 units on
        // both sides of the text.
        makeImage(world, row, "ScoreBack", {{1, 0.5f}, {-6, 0}, {scoreWidth + 8, 28}, {1, 0.5f}}, "",
                  {1, 0.85f, 0.2f, 0.12f});
        makeImage(world, row, "Underline", {{0.5f, 1}, {}, {width - 12, 1}, {0.5f, 1}}, "", {1, 1, 1, 0.12f});
        makeText(world, row, "Score", {{1, 0.5f}, {-10, 0}, {scoreWidth, 28}, {1, 0.5f}}, "", 20, kGoldText,
                 Align::Right);
        makeText(world, row, "UserName",
                 {{0, 0.5f}, {62 + nameWidth, 0}, {width - nameWidth - scoreWidth - 86, 24}, {0, 0.5f}}, "", 14, kQuiet,
                 Align::Left);
        // Shown by the leaderboard on the rows of verified runs only.
        makeImage(world, row, "VerifiedMark", {{1, 0.5f}, {-(scoreWidth + 20), 0}, {24, 24}, {1, 0.5f}}, "ui/verified")
            .setActive(false);
        return row;
    };
}

// References into the list's own objects, so a BoardList is usable only while those exist.
struct BoardList {
    engine::UIScrollView& view;
    engine::UIRect& content;
};

BoardList makeBoardList(World& world, Object& card, const std::string& name, const std::string& title, float left,
                        float width) {
    makeText(world, card, name + "Title", topLeft(left, kListTop - 40, {width, 34}), title, 28, kGoldText, Align::Left);
    Object& frame =
        makeImage(world, card, name + "ScrollView", topLeft(left, kListTop, {width, kListHeight}), "", kListBack);
    auto& view = frame.addComponent<engine::UIScrollView>();
    // The step equals the row pitch, so scrolling moves by whole rows.
    view.scrollStep = kRowSpacing;
    Object& content = world.create(name + "Content", &frame);
    auto& rect = content.addComponent<engine::UIRect>();
    rect.anchor = {0.5f, 0};
    rect.pivot = {0.5f, 0};
    // There are no rows yet, so the height starts at 0. The width leaves 8 units free on either
    // side and must match the width given to boardRow.
    rect.size = {width - 16, 0};
    view.content = &rect;
    return {view, rect};
}

// The columns of 70, 70, 280 and 145 units add up to the list's 565. The empty texts go to the
// ScrollToPlayerRank as text pointers; the not-found line, whose wording is fixed, goes as an
// object.
void buildOwnRankLine(World& world, Object& card, ScrollToPlayerRank& scroll) {
    makeText(world, card, "OwnRankLabel", topLeft(kQuorzyLeft, kOwnLineY, {70, 34}), "You", 24, kGoldText, Align::Left);
    scroll.rankNo = &makeText(world, card, "OwnRankNo", topLeft(kQuorzyLeft + 70, kOwnLineY, {70, 34}), "", 24,
                              kCreamText, Align::Left);
    scroll.Name = &makeText(world, card, "OwnRankName", topLeft(kQuorzyLeft + 140, kOwnLineY, {280, 34}), "", 24,
                            kCreamText, Align::Left);
    scroll.score = &makeText(world, card, "OwnRankScore", topLeft(kQuorzyLeft + 420, kOwnLineY, {kListWidth - 420, 34}),
                             "", 24, kGoldText, Align::Right);
    scroll.entryNotFound =
        &makeText(world, card, "EntryNotFound", topLeft(kQuorzyLeft, kOwnLineY + 36, {kListWidth, 30}),
                  "You are not among the top 100 yet", 20, kQuiet, Align::Left)
             .object();
}

constexpr float kTickerHeight = 40;
constexpr int kTickerFont = 24;
constexpr float kTickerSeconds = 12; // to cross the strip

// Shown until the Quorzy board's top ten take the first ten lines; the rest stay.
const char* const kFillerLines[] = {
    "1/ Quorzy Mellox/ tap to rise",
    "2/ Peanuts/ buy boosters and characters",
    "3/ M-E-G-A/ more points per gap",
    "4/ Boss/ ten hits or one grenade",
    "5/ Missions/ three new ones each day",
    "6/ Shield/ one hit for free",
    "7/ Drone/ a second gun beside you",
    "8/ Continue/ once per run",
    "9/ Play & Earn/ for NFT owners",
    "10/ Leaderboards/ log in to climb them",
    "//",
    "NEWS/ Five worlds/ space, beach, hell, graveyard",
};

Object& tickerItem(World& world) {
    Object& item = world.create("TickerItem");
    auto& rect = item.addComponent<engine::UIRect>();
    // Position 0 puts the item just right of the strip, growing to the right.
    rect.anchor = {1, 0.5f};
    rect.pivot = {0, 0.5f};
    // The 1280-wide strip has room for four items side by side.
    rect.size = {320, kTickerHeight};
    auto& items = item.addComponent<TickerItems>();
    items.glyphWidth = 0.66f; // the widest names of the menu's font still fit their slot at full size
    // The loop below runs to the size of items.parts, so this array needs at least that many
    // entries, in the order rank, name, score.
    const std::pair<const char*, engine::Color> parts[] = {{"TickerRank", {1, 0.3f, 0.25f, 1}},
                                                           {"TickerName", {1, 0.9f, 0.2f, 1}},
                                                           {"TickerScore", {0.35f, 0.95f, 0.4f, 1}}};
    for (std::size_t i = 0; i < items.parts.size(); ++i)
        items.parts[i] = &makeText(world, item, parts[i].first, {{0, 0.5f}, {}, {0, kTickerHeight}, {0, 0.5f}}, "",
                                   kTickerFont, parts[i].second, Align::Left);
    return item;
}

} // namespace

Object& buildTicker(World& world, Object& canvas) {
    // Above the version line in the bottom corner.
    Object& strip =
        makeImage(world, canvas, "Ticker", {{0.5f, 1}, {0, -72}, {1280, kTickerHeight}}, "", {0, 0, 0, 0.35f});
    // Items start beyond the strip's right edge, so clipping keeps them unseen until they enter
    // it.
    strip.getComponent<engine::UIRect>()->clipChildren = true;
    strip.getComponent<engine::UIImage>()->raycastTarget = false; // taps on it still reach the menu
    auto& ticker = strip.addComponent<Ticker>();
    ticker.tickerItemsTemplate = tickerItem;
    ticker.itemDuration = kTickerSeconds;
    ticker.fillerItems.assign(std::begin(kFillerLines), std::end(kFillerLines));
    return strip;
}

void buildLeaderBoardPanel(World& world, Object& canvas, MainMenuScript& menu) {
    // makePanel has to come first: the card it returns takes the visible parts, and the menu's
    // entry read on the next line must exist by then.
    Object& card = makePanel(world, canvas, menu, MenuPanelId::leaderBoardPanel, {1220, 690}, "Leaderboards");
    Object& panel = *menu.panels[MenuPanelId::leaderBoardPanel];
    auto& board = panel.addComponent<LeaderBoard>();
    board.entryTemplate = boardRow(kListWidth - 16);
    board.rowSpacing = kRowSpacing;
    board.goldBadge = "ui/badge_gold";
    board.silverBadge = "ui/badge_silver";
    board.bronzeBadge = "ui/badge_bronze";
    board.greenBadge = "ui/badge_green";

    const BoardList quorzy = makeBoardList(world, card, "Quorzy", "Quorzy board", kQuorzyLeft, kListWidth);
    board.QuorzyContent = &quorzy.content.object();
    // Only the Quorzy list gets this component. It has to exist before buildOwnRankLine, which
    // fills its text fields.
    auto& scroll = quorzy.view.object().addComponent<ScrollToPlayerRank>();
    scroll.scrollRect = &quorzy.view;
    scroll.content = &quorzy.content;
    buildOwnRankLine(world, card, scroll);

    const BoardList mega = makeBoardList(world, card, "Mega", "MEGA board", kMegaLeft, kListWidth);
    board.MegaContent = &mega.content.object();

    makeText(world, card, "MyHighScoreLabel", topLeft(kMegaLeft, kOwnLineY, {240, 34}), "Your best", 24, kGoldText,
             Align::Left);
    board.myHighScoreText =
        &makeText(world, card, "MyHighScoreText", topLeft(kMegaLeft + 240, kOwnLineY, {kListWidth - 240, 34}), "", 24,
                  kCreamText, Align::Right);
    // In the right column at y 596, level with the not-found line in the left one.
    Object& loading = makeText(world, card, "BoardLoadingText", topLeft(kMegaLeft, kOwnLineY + 36, {kListWidth, 30}),
                               "Loading...", 20, kQuiet, Align::Left)
                          .object();
    loading.addComponent<BoardLoadingHint>().board = &board;
    loading.setActive(false);
    board.loadingPanel = &loading;

    auto& race = panel.addComponent<BoardRace>();
    race.board = &board;
    race.message = &makeText(world, card, "RaceMessage", {{0.5f, 1}, {0, -96}, {1100, 30}},
                             "Choose a row to race its verified run as a ghost", 20, kQuiet);

    // The click action keeps a reference to the menu, so the menu must outlive this button.
    makeButton(world, card, "LeaderBoardCloseButton", {{0.5f, 1}, {0, -44}, {220, 60}}, "Close",
               [&menu] { menu.OnClick_CloseLeaderBoard(); });
}

} // namespace quorzy::scenes
