#include "menu/BoardEntries.h"

#include "engine/ui/Utf8.h"
#include "net/ReplyValue.h"

#include <nlohmann/json.hpp>

namespace quorzy {

namespace {

constexpr std::size_t kUserNameCodePoints = 32;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";       // U+2026
constexpr std::string_view kLookAlikeSlash = "\xE2\x88\x95"; // U+2215, drawn like "/"

// The reply cut after its first `maxRows` top-level elements, when it is an array with more: the rest is
// only scanned, never parsed, so a reply of a hundred thousand entries costs little more than one of a
// hundred. Anything else is returned whole, for the parser to judge.
std::string_view firstRows(std::string_view reply, std::size_t maxRows, std::string& cut) {
    const std::size_t open = reply.find_first_not_of(" \t\r\n");
    if (open == std::string_view::npos || reply[open] != '[') return reply;
    std::size_t depth = 0, elements = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = open; i < reply.size(); ++i) {
        const char c = reply[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}') {
            if (depth-- <= 1) return reply;
        } else if (c == ',' && depth == 1 && ++elements == maxRows) {
            cut.assign(reply.substr(0, i));
            cut += ']';
            return cut;
        }
    }
    return reply;
}

} // namespace

std::string boardText(std::string_view text, std::size_t maxCodePoints) {
    std::string clean = engine::utf8::clean(text);
    if (engine::utf8::codePointCount(clean) <= maxCodePoints) return clean;
    return engine::utf8::clean(clean, maxCodePoints > 0 ? maxCodePoints - 1 : 0) + std::string(kEllipsis);
}

std::vector<BoardEntry> readBoard(std::string_view reply, BoardKind kind, std::size_t maxRows) {
    std::vector<BoardEntry> entries;
    std::string cut;
    const std::string_view rows = firstRows(reply, maxRows, cut);
    const ReplyValue board = ReplyValue::read(rows);
    const char* scoreKey = kind == BoardKind::Quorzy ? "highest_score_quorzy" : "highest_score";
    for (std::size_t i = 0; i < maxRows; ++i) {
        // Past the array's end, or a body that is no array (an object, text): no more entries.
        const ReplyValue entry = board[i];
        if (entry.missing() || entry.failed()) break;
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
            if (c == '/')
                out += kLookAlikeSlash;
            else
                out += c;
        }
        return out;
    };
    return std::to_string(rank) + "/ " + withoutSlash(entry.name) + "/ " + withoutSlash(entry.score);
}

} // namespace quorzy
