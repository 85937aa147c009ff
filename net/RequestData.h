#pragma once
// What a request carries: named fields in declaration order. They become the query string of a GET, the
// members of a JSON body, the fields of a url-encoded form, or (when they are form sections) the
// sections of a multipart form.
#include "engine/platform/WebClient.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace quorzy {

using FieldValue = std::variant<std::nullptr_t, bool, std::int64_t, std::string, engine::FormSection>;

struct Field {
    std::string name;
    FieldValue value;
};

using RequestData = std::vector<Field>;

// The text form of a value: integers in decimal, booleans "True" or "False", text as it reads, an empty
// value as empty text, a form section as its data.
std::string textOf(const FieldValue& value);

// The fields as one JSON object, members in field order.
nlohmann::ordered_json toJson(const RequestData& data);

// Percent-encodes everything but the unreserved characters (letters, digits, "-", ".", "_", "~").
std::string percentEncode(std::string_view text);

} // namespace quorzy
