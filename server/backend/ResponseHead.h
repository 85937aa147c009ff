#pragma once
// The status line and header fields of a reply, laid out byte for byte as Beast's serializer writes them, in
// one string: the reply then leaves in one gather write of head and body, without the serializer's
// buffer-sequence machinery, which costs more than answering a board read from memory.

#include <boost/beast/http/message.hpp>

#include <string>

namespace quorzy::backend {

void appendResponseHead(std::string& out, const boost::beast::http::response_header<>& head);

} // namespace quorzy::backend
