/*
 * Appends a status line, the fields in their stored order and a closing blank line to the caller's
 * string, keeping what it already holds.
 */
#include "server/backend/ResponseHead.h"

namespace quorzy::backend {

void appendResponseHead(std::string& out, const boost::beast::http::response_header<>& head) {
    const unsigned version = head.version();
    const unsigned status = head.result_int();
    // Beast writes the version and the status as their digits.
    out += "HTTP/";
    // Beast keeps the version as ten times major plus minor, so 11 gives '1', '.', '1'.
    out += static_cast<char>('0' + version / 10);
    out += '.';
    out += static_cast<char>('0' + version % 10);
    out += ' ';
    // Three digits are always written: 404 gives 4, then 40 % 10 = 0, then 4.
    out += static_cast<char>('0' + status / 100);
    out += static_cast<char>('0' + status / 10 % 10);
    out += static_cast<char>('0' + status % 10);
    out += ' ';
    const auto reason = head.reason();
    out.append(reason.data(), reason.size());
    out += "\r\n";
    for (const auto& field : head) {
        const auto name = field.name_string();
        const auto value = field.value();
        out.append(name.data(), name.size());
        out += ": ";
        out.append(value.data(), value.size());
        out += "\r\n";
    }
    out += "\r\n";
}

} // namespace quorzy::backend
