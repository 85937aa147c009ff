/*
 * Spells out a request outcome for display; a value outside the enum, possible through a cast,
 * falls past the switch and reads as "InProgress".
 */
#include "engine/platform/WebClient.h"

namespace engine {

const char* outcomeName(RequestOutcome outcome) {
    switch (outcome) {
    case RequestOutcome::InProgress: return "InProgress";
    case RequestOutcome::Success: return "Success";
    case RequestOutcome::ConnectionError: return "ConnectionError";
    case RequestOutcome::ProtocolError: return "ProtocolError";
    case RequestOutcome::DataProcessingError: return "DataProcessingError";
    }
    return "InProgress";
}

} // namespace engine
