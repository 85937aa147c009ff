#pragma once
// Switches the post effects of the volume on its object by the saved settings, at its first update and at
// the next one after any saved setting changes: the profile's first effect (bloom) by "bloomtoggle", its
// second (motion blur) by "motiontoggle"; both off while reduced motion is on.
#include "engine/core/Component.h"
#include "game/SettingsWatch.h"

namespace engine {
class PostProcessProfile;
}

namespace quorzy {

class SettingPanel : public engine::Component {
public:
    // The profile of the PostProcessVolume on this object, taken when it first becomes active.
    engine::PostProcessProfile* profile = nullptr;

    void onFirstActive() override;
    void update(float dt) override;

private:
    SettingsWatch settings_;
};

} // namespace quorzy
