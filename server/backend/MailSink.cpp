/*
 * Puts a mail together as plain UTF-8 text, with its headers, the current time in UTC as its date,
 * and the body converted to CRLF line ends.
 */
#include "server/backend/MailSink.h"

#include <ctime>

namespace quorzy::backend {

namespace {

std::string withCrlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Bodies must use bare "\n": one that already holds "\r\n" would come out as "\r\r\n".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string dateHeader() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &parts);
    return text;
}

} // namespace

std::string mailMessageText(const std::string& from, const Mail& mail) {
    return "From: " + from + "\r\nTo: " + mail.to + "\r\nSubject: " + mail.subject + "\r\nDate: " + dateHeader() +
           "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + withCrlf(mail.body);
}

} // namespace quorzy::backend
