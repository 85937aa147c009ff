#pragma once
// Undoes the Content-Encoding of a request body while it is inflated, so that a small compressed body can
// never grow past the body cap in memory.

#include "server/backend/HttpReply.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quorzy::backend {

// "identity" (or none) passes the body through; "gzip" and "deflate" inflate it to at most maxBytes (413
// beyond); a damaged stream is 400 and any other encoding 415.
ApiResult<std::string> decodedBody(std::string_view contentEncoding, std::string body, std::size_t maxBytes);

} // namespace quorzy::backend
