#pragma once
// One daily mission and its saved form: a JSON object with the members "missionName", "requiredActions",
// "currentProgress" and "completed", in that order, without whitespace.
#include <optional>
#include <string>
#include <string_view>

namespace quorzy {

struct Mission {
    std::string missionName;
    int requiredActions = 1;
    int currentProgress = 0;
    bool completed = false; // no further counting once set
};

std::string missionToJson(const Mission& mission);
// Nothing when the text is not JSON, or not an object holding all four members with their types
// (a text, two whole numbers of which the progress is not below 0, and a true or false).
std::optional<Mission> missionFromJson(std::string_view text);

} // namespace quorzy
