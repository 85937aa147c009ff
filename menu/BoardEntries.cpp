#include "menu/BoardEntries.h"

#include "engine/ui/Utf8.h"
#include "net/ReplyValue.h"

#include <nlohmann/json.hpp>

namespace quorzy {

namespace {

constexpr std::size_t kUserNameCodePoints = 32;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";   // U+2026
constexpr std::string_view kLookAlikeSlash = "\xE2\x88\x95"; // U+2215, drawn like "/"

// The reply as JSON with only its first `maxRows` top-level elements kept: the rest is scanned but never
// built, so a reply of a hundred thousand entries costs no more memory than one of a hundred.
std::string firstRows(std::string_view reply, std::size_t maxRows) {
    std::size_t kept = 0;
    const nlohmann::json::parser_callback_t keepFirst = [&kept, maxRows](int depth, nlohmann::json::parse_event_t event,
                                                                         nlohmann::json&) {
        using Event = nlohmann::json::parse_event_t;
        if (depth != 1) return true;
        const bool starts = event == Event::object_start || event == Event::array_start;
        const bool scalar = event == Event::value;
        if (!starts && !scalar) return true;
        if (kept >= maxRows) return false; // a container is counted when it starts
        ++kept;
        return true;
    };
    const nlohmann::json doc = nlohmann::json::parse(reply, keepFirst, false);
    return doc.is_array() ? doc.dump() : std::string();
}

} // namespace

std::string boardText(std::string_view text, std::size_t maxCodePoints) {
    std::string clean = engine::utf8::clean(text);
    if (engine::utf8::codePointCount(clean) <= maxCodePoints) return clean;
    return engine::utf8::clean(clean, maxCodePoints > 0 ? maxCodePoints - 1 : 0) + std::string(kEllipsis);
}

std::vector<BoardEntry> readBoard(std::string_view reply, BoardKind kind, std::size_t maxRows) {
    std::vector<BoardEntry> entries;
    const std::string rows = firstRows(reply, maxRows);
    if (rows.empty()) return entries;
    const ReplyValue board = ReplyValue::read(rows);
    const char* scoreKey = kind == BoardKind::Quorzy ? "highest_score_quorzy" : "highest_score";
    for (std::size_t i = 0; !board[i].missing(); ++i) {
        const ReplyValue entry = board[i];
        BoardEntry e{.name = boardText(entry["name"].text(), kBoardNameCodePoints),
                     .score = boardText(entry[scoreKey].text(), kBoardScoreCodePoints),
                     .username = {}};
        if (kind == BoardKind::Quorzy) e.username = boardText(entry["username"].text(), kUserNameCodePoints);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string tickerLine(int rank, const BoardEntry& entry) {
    const auto withoutSlash = [](std::string_view text) {
        std::string out;
        for (char c : text) {
            if (c == '/') out += kLookAlikeSlash;
            else out += c;
        }
        return out;
    };
    return std::to_string(rank) + "/ " + withoutSlash(entry.name) + "/ " + withoutSlash(entry.score);
}

} // namespace quorzy
