#pragma once
// Loads the session's scenes on this peer; it sits on the runner's object and is named in StartGameArgs.
// The runner raises OnSceneLoadStart before calling it and OnSceneLoadDone once the engine's active
// scene is the one asked for.
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"

namespace net {

class NetworkSceneManager : public engine::Component {
public:
    virtual void loadScene(int buildIndex) { engine().scenes().load(buildIndex); }
};

} // namespace net
