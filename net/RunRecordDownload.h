#pragma once
// Fetches a board's verified run of one player from the backend (GET /api/run-records/<board>/<username>,
// Endpoints.h) through WebRequest, on `host`. The record's bytes reach `onRecord` unread; anything else
// reaches `onRefused` with a line fit to show the player: the backend's "msg" when it refuses (404
// {"success":false,"msg":"No verified run"}), or what went wrong on the way.
#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Component;
}

namespace quorzy {

using OnRunRecord = std::function<void(const std::string& bytes)>;
using OnRunRefused = std::function<void(const std::string& why)>;

void downloadRunRecord(engine::Component& host, std::string_view board, std::string_view username, OnRunRecord onRecord,
                       OnRunRefused onRefused);

} // namespace quorzy
