#pragma once
// The camera: follows the avatar along x only, at a fixed height of 0, and fits the view to phones
// and tablets by the screen's size and DPI.
#include "engine/core/Component.h"

namespace quorzy {

class CameraFollow : public engine::Component {
public:
    enum class device { Phone = 0, Tablet = 1 };

    engine::Object* Player = nullptr;
    float offset = 2.5f; // how far the view's centre is ahead of the avatar

    void onFirstActive() override;
    void update(float dt) override;

    device GetDeviceType() const;
    float DeviceDiagonalSizeInInches() const;
    void PlayerSizes_OnDifferentResolution();

    static constexpr float kPhoneOrthographicSize = 2.16f;
    static constexpr float kTabletOrthographicSize = 3;

private:
    float cameraZ = 0;
};

} // namespace quorzy
