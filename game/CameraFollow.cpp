/*
 * Keeps the camera a limited distance ahead of the avatar. When first active it finds the avatar,
 * scales it for the screen's shape and picks the view size by device type. Each update then
 * recomputes the offset from the current screen, so a resized window takes effect at once.
 */
#include "game/CameraFollow.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/platform/Application.h"
#include "engine/render/Render.h"
#include "game/MultiplayerLink.h"

#include <algorithm>
#include <cmath>

namespace quorzy {

void CameraFollow::onFirstActive() {
    // The avatar must be set before PlayerSizes_OnDifferentResolution(), which does nothing
    // without one.
    if (multiplayer::gameStart()) Player = multiplayer::localPlayer();
    cameraZ = object().position().z;
    PlayerSizes_OnDifferentResolution();
    if (auto* camera = object().getComponent<engine::Camera>())
        camera->orthographicSize = GetDeviceType() == device::Phone ? kPhoneOrthographicSize : kTabletOrthographicSize;
}

void CameraFollow::update(float) {
    if (!Player) return;
    object().setPosition({Player->position().x + shownOffset(), 0, cameraZ});
}

float CameraFollow::shownOffset() const {
    // A view narrower than the offset (a portrait or nearly square window, a 4:3 phone after a swipe)
    // would leave the avatar outside it: the shown offset stops where the avatar still fits. Wider views
    // show `offset` as it is.
    const auto* camera = object().getComponent<engine::Camera>();
    const engine::Screen& screen = engine().screen();
    if (!camera || screen.height <= 0) return offset;
    // orthographicSize is half the view's height, so the aspect ratio gives half its width: 2.16
    // at 1280 x 720 gives 3.84.
    const float halfWidth =
        camera->orthographicSize * static_cast<float>(screen.width) / static_cast<float>(screen.height);
    // At scale 1 that leaves a reach of 3.49, so an offset of 2.5 is kept. At 720 x 1280 and scale
    // 0.5 the reach is 1.04, which becomes the offset. The max keeps the clamp's bounds in order.
    const float reach = std::max(0.0f, halfWidth - playerHalfWidth * std::abs(Player->lossyScale().x));
    return std::clamp(offset, -reach, reach);
}

void CameraFollow::PlayerSizes_OnDifferentResolution() {
    if (!Player) return;
    const engine::Screen& screen = engine().screen();
    // A square screen takes the portrait branch below: half scale and x moved to -2, with y and z
    // kept.
    if (screen.width > screen.height) {
        Player->localScale = {1, 1, 1};
        return;
    }
    engine::Vec3 p = Player->position();
    p.x = -2;
    Player->setPosition(p);
    Player->localScale = {0.5f, 0.5f, 0.5f};
}

CameraFollow::device CameraFollow::GetDeviceType() const {
    const engine::Screen& screen = engine().screen();
    const int longSide = std::max(screen.width, screen.height);
    const int shortSide = std::max(1, std::min(screen.width, screen.height));
    // Integer division drops the fraction: 2400 x 1080 gives 2 and counts as a phone whatever its
    // diagonal, while 2048 x 1536 gives 1 and the diagonal decides.
    const int ratio = longSide / shortSide;
    return DeviceDiagonalSizeInInches() > 6.5f && ratio < 2 ? device::Tablet : device::Phone;
}

float CameraFollow::DeviceDiagonalSizeInInches() const {
    const engine::Screen& screen = engine().screen();
    // Without a reported DPI, 96 is assumed, so 1280 x 720 measures about 15.3 inches.
    const float dpi = screen.dpi > 0 ? screen.dpi : 96;
    const float w = static_cast<float>(screen.width) / dpi;
    const float h = static_cast<float>(screen.height) / dpi;
    return std::sqrt(w * w + h * h);
}

} // namespace quorzy
