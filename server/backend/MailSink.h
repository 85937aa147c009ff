#pragma once
// Where outgoing mail goes: a folder of mail files on one machine, or an SMTP server.

#include "server/backend/Result.h"

#include <string>

namespace quorzy::backend {

struct Mail {
    std::string to;
    std::string subject;
    std::string body;
};

class MailSink {
public:
    virtual ~MailSink() = default;
    virtual Result<Done> send(const Mail& mail) = 0;
};

// The RFC 5322 text of a mail: headers, a blank line, the body with CRLF line ends.
std::string mailMessageText(const std::string& from, const Mail& mail);

} // namespace quorzy::backend
