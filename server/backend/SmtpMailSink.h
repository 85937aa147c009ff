#pragma once
// Sends mail through an SMTP server with libcurl; smtps:// or STARTTLS when the server offers it, with
// certificate checks on.

#include "server/backend/MailSink.h"

namespace quorzy::backend {

class SmtpMailSink final : public MailSink {
public:
    struct Settings {
        std::string url; // smtp://host:587 or smtps://host:465
        std::string user;
        std::string password;
        std::string from;
    };

    // Sets libcurl up; construct it before any thread sends.
    explicit SmtpMailSink(Settings settings);
    Result<Done> send(const Mail& mail) override;

private:
    Settings settings_;
};

} // namespace quorzy::backend
