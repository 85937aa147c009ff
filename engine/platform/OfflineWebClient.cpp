/*
 * Stores a finished failure for each request during the send itself, so polling has nothing to do.
 */
#include "engine/platform/OfflineWebClient.h"

namespace engine {

WebClient::Id OfflineWebClient::send(HttpRequest request) {
    HttpReply& reply = replies_[nextId_];
    reply.outcome = RequestOutcome::ConnectionError;
    reply.error = "no web client installed; cannot send " + request.method + " " + request.url;
    return nextId_++;
}

const HttpReply& OfflineWebClient::reply(Id id) const {
    // Static, so the returned reference stays valid for an id that has no entry.
    static const HttpReply released{RequestOutcome::ConnectionError, 0, {}, "request released", {}};
    const auto found = replies_.find(id);
    return found == replies_.end() ? released : found->second;
}

} // namespace engine
