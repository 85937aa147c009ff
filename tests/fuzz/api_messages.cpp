// The backend's request bodies: any bytes through the JSON object check and every message decoder.
#include "server/backend/ApiMessages.h"
#include "server/backend/JsonRequest.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Parses the input as one JSON object and passes that same object to each request decoder,
// ignoring the results: only a crash or a sanitizer report fails a run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorzy::backend;
    auto body = parseJsonObject(std::string(reinterpret_cast<const char*>(data), size));
    // Input the parser rejects ends here, so the decoders see only accepted bodies.
    if (!body) return 0;
    (void)LoginRequest::decode(*body);
    (void)RegisterRequest::decode(*body);
    (void)EmailRequest::decode(*body);
    (void)CredentialsRequest::decode(*body);
    (void)ScoreRequest::decode(*body, "highest_score");
    (void)ScoreRequest::decode(*body, "highest_score_quorzy");
    (void)PeanutsRequest::decode(*body);
    (void)PasswordResetRequest::decode(*body);
    return 0;
}
