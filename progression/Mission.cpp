/*
 * Converts one mission to its saved JSON text and back; reading yields a whole mission or nothing,
 * so a caller never receives one that is half filled.
 */
#include "progression/Mission.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace quorzy {

namespace {

std::optional<int> wholeNumber(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    // A number written as 3.0 is a float to the JSON library and is refused.
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    const auto n = it->get<long long>();
    // Compared before narrowing: 3000000000 is refused instead of turning into a negative int.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
}

} // namespace

std::string missionToJson(const Mission& mission) {
    // The ordered type keeps the members as inserted; the plain one would sort them by name.
    nlohmann::ordered_json json;
    json["missionName"] = mission.missionName;
    json["requiredActions"] = mission.requiredActions;
    json["currentProgress"] = mission.currentProgress;
    json["completed"] = mission.completed;
    return json.dump();
}

std::optional<Mission> missionFromJson(std::string_view text) {
    // With exceptions off, malformed or empty text gives a discarded value, which fails the object
    // test below.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto name = json.find("missionName");
    const auto completed = json.find("completed");
    const auto required = wholeNumber(json, "requiredActions");
    const auto progress = wholeNumber(json, "currentProgress");
    if (name == json.end() || !name->is_string() || completed == json.end() || !completed->is_boolean() || !required ||
        !progress || *progress < 0)
        return std::nullopt;
    return Mission{name->get<std::string>(), *required, *progress, completed->get<bool>()};
}

} // namespace quorzy
