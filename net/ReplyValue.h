#pragma once
// The reading rules for backend replies, shared by the API client and the leaderboard panel.
// A body that is a JSON object or array is read as JSON; any other body reads as one text value.
// Looking up a member that is not there (or a name in an array, or an index past its end) reads as
// missing, and so does everything below it. Looking up anything inside text, a number, a boolean or
// null fails: a success handler then stops, a failure handler skips that step.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quorzy {

class ReplyValue {
public:
    static ReplyValue read(std::string_view body);

    ReplyValue operator[](std::string_view name) const;
    ReplyValue operator[](std::size_t index) const;

    bool failed() const { return kind_ == Kind::Failed; }
    bool missing() const { return kind_ == Kind::Missing; }
    bool isContainer() const;

    // A string's content; a number's decimal text; "True" or "False"; "null"; empty for an object, an
    // array, a missing or failed value. A body read as text gives that text.
    std::string text() const;
    // A JSON boolean's value; false when missing or null; otherwise "true"/"false" in any letter case
    // decide, other non-empty text is true and empty text false.
    bool boolean() const;
    // A number, or text holding a number, truncated toward zero and held to the int range; else 0.
    int integer() const;

private:
    enum class Kind { Json, Text, Missing, Failed };
    ReplyValue(Kind kind, std::shared_ptr<const void> owner, const nlohmann::json* node, std::string_view text)
        : kind_(kind), owner_(std::move(owner)), node_(node), text_(text) {}
    ReplyValue with(Kind kind, const nlohmann::json* node = nullptr) const { return {kind, owner_, node, {}}; }

    Kind kind_;
    std::shared_ptr<const void> owner_; // keeps the parsed document or the body text alive
    const nlohmann::json* node_;
    std::string_view text_;
};

} // namespace quorzy
