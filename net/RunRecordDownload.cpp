/*
 * Requests a run record without a token and turns a failure into one line for the player, chosen
 * by whether the server answered at all.
 */
#include "net/RunRecordDownload.h"

#include "net/Endpoints.h"
#include "net/ReplyValue.h"
#include "net/ServerURL.h"
#include "net/WebRequest.h"

namespace quorzy {

void downloadRunRecord(engine::Component& host, std::string_view board, std::string_view username, OnRunRecord onRecord,
                       OnRunRefused onRefused) {
    WebRequest(host, std::nullopt, net::runRecordURL(net::serverURL, board, username), RequestMethod::GET,
               EncodeMethod::JSON, std::move(onRecord),
               [onRefused = std::move(onRefused)](const std::string& error, RequestOutcome outcome) {
                   if (!onRefused) return;
                   if (outcome != RequestOutcome::ProtocolError) {
                       onRefused("No connection to the server");
                       return;
                   }
                   // On a protocol error the text is the reply body. If it is not JSON, or has no
                   // "msg", the lookup yields empty text and the general line is used.
                   const std::string msg = ReplyValue::read(error)["msg"].text();
                   onRefused(msg.empty() ? "The server would not send that run" : msg);
               });
}

} // namespace quorzy
