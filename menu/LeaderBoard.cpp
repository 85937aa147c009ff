/*
 * Fills two leaderboards through one sequence: it waits, checks the login and the connection, then
 * sends four requests, two for the rows and two for the verified marks. The replies may come in
 * any order, so the verified entries are kept per board and the marks are redrawn after either
 * kind of reply. awaiting_ tells the loading hint when the first answer is in. The sequence and
 * its callbacks test the shared alive_ flag before they touch the component after a wait.
 */
#include "menu/LeaderBoard.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UI.h"
#include "menu/BoardRow.h"
#include "menu/MainMenuScript.h"
#include "menu/Ticker.h"
#include "names/SavedKeys.h"
#include "net/ConnectivityGate.h"
#include "net/NetworkAPImanager.h"

namespace quorzy {

namespace {

constexpr double kRefreshDelaySeconds = 2;
// A reply may be megabytes long; the log keeps its start.
constexpr std::size_t kLoggedReplyBytes = 2048;

void setShown(engine::Object* o, bool shown) {
    if (o) o->setActive(shown);
}

void setText(engine::UIText* text, const std::string& value) {
    if (text) text->text = value;
}

// The line break keeps pairs apart: without it "Ann" with "12" and "Ann1" with "2" would both read
// "Ann12". Board text holds no control characters, so the separator cannot occur inside a part.
std::string entryKey(const std::string& name, const std::string& score) { return name + '\n' + score; }

std::string logExcerpt(const std::string& reply) {
    if (reply.size() <= kLoggedReplyBytes) return reply;
    // A reply of 5000 bytes is logged as its first 2048, then "... (5000 bytes)".
    return reply.substr(0, kLoggedReplyBytes) + "... (" + std::to_string(reply.size()) + " bytes)";
}

} // namespace

void LeaderBoard::onCreate() { Instance = this; }

void LeaderBoard::onFirstActive() { startSequence(leaderboard(*this)); }

void LeaderBoard::onDestroy() {
    *alive_ = false;
    // A newer board may have taken over the pointer in its onCreate, and must keep it.
    if (Instance == this) Instance = nullptr;
}

void LeaderBoard::say(const std::string& line) { engine().log().line(line); }

engine::Sequence LeaderBoard::leaderboard(engine::Component& host) {
    // The host may outlive this component; every step after a wait first checks that it is still here.
    const std::weak_ptr<bool> alive = alive_;
    // Two tests, because the flag may already be freed with its owner, or still exist but be set
    // to false by onDestroy.
    const auto here = [alive] {
        const auto flag = alive.lock();
        return flag && *flag;
    };
    setShown(loadingPanel, true);
    // Set before the wait, since the loading hint hides itself on the first frame that finds no
    // answer awaited.
    awaiting_ = true;
    co_await engine::wait(kRefreshDelaySeconds);
    if (!here()) co_return;
    if (engine().prefs().getString(keys::kLoggedIn) != keys::kYes) {
        awaiting_ = false;
        co_return;
    }
    // Started outside the co_await: the compiler destroys a temporary that owns a weak_ptr twice there.
    const engine::SequenceHandle check = startConnectivityCheck(host, [here, this](bool connected) {
        if (here()) CheckInternet(connected);
    });
    co_await check;
    // Called ahead of the liveness test, so it runs even when the board went away during the
    // check.
    hideInternetLoadingPanel();
    if (!here()) co_return;
    MainMenuScript* menu = MainMenuScript::Instance;
    // Without a connection or a manager no request is sent, so no callback would ever end the
    // waiting.
    awaiting_ = Internet && NetworkAPImanager::instance;
    if (!Internet) {
        if (menu) menu->setPanel(MenuPanelId::ErrorPanel, true);
        co_return;
    }
    if (menu) setShown(menu->ticker, true);
    NetworkAPImanager* api = NetworkAPImanager::instance;
    if (!api) co_return;
    // Whichever of the two row requests finishes first, by reply or by failure, ends the waiting;
    // the requests for marks leave it alone.
    api->GetLeaderboardQuorzy(
        [here, this](const std::string& reply) {
            if (here()) fillBoard(BoardKind::Quorzy, reply);
        },
        [here, this] {
            if (here()) awaiting_ = false;
        });
    api->GetLeaderboard(
        [here, this](const std::string& reply) {
            if (here()) fillBoard(BoardKind::Mega, reply);
        },
        [here, this] {
            if (!here()) return;
            awaiting_ = false;
            say("Leaderboard not found");
        });
    // The marks come from reads of their own, so the two replies above stay what they always were.
    api->GetVerifiedLeaderboardQuorzy(
        [here, this](const std::string& reply) {
            if (here()) markVerified(BoardKind::Quorzy, reply);
        },
        {});
    api->GetVerifiedLeaderboard(
        [here, this](const std::string& reply) {
            if (here()) markVerified(BoardKind::Mega, reply);
        },
        {});
}

void LeaderBoard::markVerified(BoardKind kind, const std::string& reply) {
    std::set<std::string>& verified = kind == BoardKind::Quorzy ? verifiedQuorzy_ : verifiedMega_;
    verified.clear();
    // Read with the same limits as the rows, so a name or score that was cut short still gives the
    // same key.
    for (const BoardEntry& entry : readBoard(reply, kind, kMaxRows)) verified.insert(entryKey(entry.name, entry.score));
    // Marks the rows already on show; if the rows arrive later, fillBoard applies the set stored
    // here.
    showMarks(kind);
}

void LeaderBoard::showMarks(BoardKind kind) {
    engine::Object* rows = content(kind);
    if (!rows) return;
    const std::set<std::string>& verified = kind == BoardKind::Quorzy ? verifiedQuorzy_ : verifiedMega_;
    for (engine::Object* row : rows->children()) {
        const engine::UIText* name = boardRowText(*row, BoardRowPart::Name);
        const engine::UIText* score = boardRowText(*row, BoardRowPart::Score);
        if (engine::Object* mark = boardRowVerifiedMark(*row); mark && name && score)
            mark->setActive(verified.contains(entryKey(name->text, score->text)));
    }
}

const std::string& LeaderBoard::badgeFor(int rank) const {
    switch (rank) {
    case 1: return goldBadge;
    case 2: return bronzeBadge;
    case 3: return silverBadge;
    default: return greenBadge;
    }
}

void LeaderBoard::fillBoard(BoardKind kind, const std::string& reply) {
    say(logExcerpt(reply));
    // Ahead of the early return below, so a board with no content or template does not leave the
    // hint waiting.
    awaiting_ = false;
    engine::Object* content = this->content(kind);
    if (!content || !entryTemplate) return;
    const std::vector<BoardEntry> entries = readBoard(reply, kind, kMaxRows);
    engine::World& world = object().world();
    // Old rows go out of sight at once; they are removed at the end of the frame.
    for (engine::Object* old : content->children()) {
        old->setActive(false);
        world.destroy(*old);
    }
    int rank = 0;
    for (const BoardEntry& entry : entries) {
        ++rank;
        engine::Object& row = world.instantiate(entryTemplate, {}, content);
        // With a rowSpacing of 40, ranks 1, 2 and 3 get offsets 0, 40 and 80.
        if (auto* rect = row.getComponent<engine::UIRect>()) rect->offset.y = rowSpacing * static_cast<float>(rank - 1);
        fillRow(row, kind, rank, entry);
    }
    // rank now equals the number of rows: three at a spacing of 40 give a height of 120, and an
    // empty reply gives 0.
    if (auto* rect = content->getComponent<engine::UIRect>()) rect->size.y = rowSpacing * static_cast<float>(rank);
    showMarks(kind);
}

void LeaderBoard::fillRow(engine::Object& row, BoardKind kind, int rank, const BoardEntry& entry) {
    if (engine::UIImage* badge = boardRowBadge(row)) badge->sprite = badgeFor(rank);
    engine::UIText* rankText = boardRowText(row, BoardRowPart::Rank);
    const bool topThree = rank <= 3;
    if (kind == BoardKind::Quorzy) {
        // The badge alone marks the top three; the hidden text still holds the rank for the own-rank line.
        setText(rankText, std::to_string(rank));
        if (rankText && topThree) rankText->object().setActive(false);
    } else if (!topThree) {
        // On the MEGA board the top three keep the text the template came with; numbering is
        // written from rank 4 on.
        setText(rankText, std::to_string(rank));
    }
    setText(boardRowText(row, BoardRowPart::Name), entry.name);
    setText(boardRowText(row, BoardRowPart::Score), entry.score);
    if (kind != BoardKind::Quorzy) return;
    setText(boardRowText(row, BoardRowPart::UserName), entry.username);
    // Ranks count from 1 and ticker slots from 0, so rank 1 fills slot 0. The size test keeps a
    // short fillerItems list from being indexed past its end, and slots beyond the last entry keep
    // their earlier text.
    if (Ticker* ticker = Ticker::Instance;
        ticker && rank <= kTickerRanks && static_cast<std::size_t>(rank) <= ticker->fillerItems.size())
        ticker->fillerItems[static_cast<std::size_t>(rank - 1)] = tickerLine(rank, entry);
}

} // namespace quorzy
