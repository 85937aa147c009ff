#pragma once
// The connectivity check: does a real request to the backend (its first leaderboard) succeed right now?
// One per scene that needs it; it registers itself as `instance` when created.
#include "engine/core/Component.h"
#include "engine/sequence/Sequence.h"
#include "net/ServerURL.h"

#include <functional>
#include <string>

namespace engine {
class Object;
}

namespace quorzy {

class InternetChecker : public engine::Component {
public:
    static inline InternetChecker* instance = nullptr;
    static inline std::string& serverURL = net::serverURL;
    static std::string HighScore_URL();

    // Scene value: the loading indicator callers show while a check runs.
    engine::Object* internetLoadingPanel = nullptr;

    void onCreate() override;
    void onDestroy() override;

    // A plain GET of HighScore_URL; `callback(true)` when it succeeds, else a log line and
    // `callback(false)`. The caller starts it on its own component and waits for it to end; the check
    // holds nothing of this component, so it may outlive it.
    engine::Sequence CheckInternetConnection(std::function<void(bool)> callback);
};

} // namespace quorzy
