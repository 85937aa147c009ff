#pragma once
// The engine's default web client until the application installs a real one: no network is reachable
// and every request ends at once with a connection error.
#include "engine/platform/WebClient.h"

#include <map>

namespace engine {

class OfflineWebClient final : public WebClient {
public:
    bool networkReachable(const std::string&) override { return false; }
    Id send(HttpRequest request) override;
    const HttpReply& reply(Id id) const override;
    void release(Id id) override { replies_.erase(id); }
    void poll() override {}

private:
    std::map<Id, HttpReply> replies_;
    Id nextId_ = 1;
};

} // namespace engine
