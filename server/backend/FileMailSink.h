#pragma once
// Writes each mail as one .eml file, readable by the owner only, into a folder (by default <data-dir>/mail):
// the mail of a server that runs on a player's own machine.

#include "server/backend/MailSink.h"

#include <atomic>
#include <filesystem>

namespace quorzy::backend {

class FileMailSink final : public MailSink {
public:
    FileMailSink(std::filesystem::path folder, std::string from);
    Result<Done> send(const Mail& mail) override;

private:
    std::filesystem::path folder_;
    std::string from_;
    std::atomic<unsigned> sequence_{0};
};

} // namespace quorzy::backend
