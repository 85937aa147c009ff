#pragma once
// Reading request bodies: the body must be one JSON object, and every member is checked for presence, type
// and size before it is used.

#include "server/backend/HttpReply.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorzy::backend {

ApiResult<nlohmann::json> parseJsonObject(const std::string& body);

ApiResult<std::string> textMember(const nlohmann::json& object, std::string_view name, std::size_t maxBytes);
ApiResult<std::int64_t> integerMember(const nlohmann::json& object, std::string_view name, std::int64_t min,
                                      std::int64_t max);
ApiResult<bool> booleanMember(const nlohmann::json& object, std::string_view name);

} // namespace quorzy::backend
