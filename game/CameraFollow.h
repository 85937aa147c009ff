#pragma once
// The camera: follows the avatar along x only, at a fixed height of 0, and fits the view to phones
// and tablets by the screen's size and DPI. Whatever the window's shape, the avatar stays in the view.
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"

namespace quorzy {

class CameraFollow : public engine::Component {
public:
    enum class device { Phone = 0, Tablet = 1 };

    engine::Object* Player = nullptr;
    // The multiplayer level's camera: it takes the local player's avatar from the session when it first
    // becomes active, so the scene gives it no Player.
    bool playerFromSession = false;
    float offset = 2.5f;           // how far the view's centre is ahead of the avatar
    float playerHalfWidth = 0.35f; // of the avatar's body at scale 1: how far inside the view's edge it stays

    void requireReferences(engine::RequiredReferences& need) const override {
        if (!playerFromSession) need("Player", Player);
    }
    void onFirstActive() override;
    void update(float dt) override;

    device GetDeviceType() const;
    float DeviceDiagonalSizeInInches() const;
    void PlayerSizes_OnDifferentResolution();

    static constexpr float kPhoneOrthographicSize = 2.16f;
    static constexpr float kTabletOrthographicSize = 3;

    // The offset the view shows this frame: `offset`, limited so the avatar stays inside the view.
    float shownOffset() const;

private:
    float cameraZ = 0;
};

} // namespace quorzy
