/*
 * Turns the world into one frame's draw list: the camera gives the clear colour and scale, sprites
 * are culled, sorted and turned into pixel rects, and the UI is appended after them. The list is a
 * member that build() empties and refills, so an overlay has to be added again after each build
 * and before present().
 */
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A sprite whose texture is scrolled by `offset` is drawn in two pieces: the image from the offset to its
// right edge on the left of the rect, then the image's start filling the rest.
void appendScrolled(RenderList& list, DrawCommand cmd, float offset) {
    // Subtracting the floor also wraps negative offsets: -0.25 becomes 0.75. A tiny negative
    // offset can round up to exactly 1, which counts as unscrolled.
    const float u = offset - std::floor(offset);
    if (u <= 0 || u >= 1) {
        list.commands.push_back(std::move(cmd));
        return;
    }
    DrawCommand tail = cmd;
    cmd.u0 = u;
    cmd.fill = 1 - u;
    tail.u0 = 0;
    tail.fill = u;
    // The tail starts where the shortened first piece ends: with a width of 100 and u 0.25, the
    // first piece covers 75 pixels and the tail the last 25.
    tail.x += cmd.w * cmd.fill;
    list.commands.push_back(std::move(cmd));
    list.commands.push_back(std::move(tail));
}

} // namespace

Vec2 Renderer::worldToScreen(Vec2 world, Vec2 cameraCentre, float orthographicSize, const Screen& screen) {
    // Half the screen height spans orthographicSize units: a height of 720 and a size of 5 give 72
    // pixels per unit. World y points up and screen y down, hence the subtraction below.
    const float pixelsPerUnit = static_cast<float>(screen.height) / (2 * orthographicSize);
    return {(world.x - cameraCentre.x) * pixelsPerUnit + static_cast<float>(screen.width) / 2,
            static_cast<float>(screen.height) / 2 - (world.y - cameraCentre.y) * pixelsPerUnit};
}

// Both commands land after the worldCommands count taken by build(), so the frame's effects leave
// the overlay alone.
void Renderer::addOverlay(const std::string& message, const Screen& screen) {
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    DrawCommand dim;
    dim.kind = DrawCommand::Kind::Rect;
    dim.w = w;
    dim.h = h;
    dim.color = {0, 0, 0, 0.6f};
    list_.commands.push_back(dim);
    DrawCommand text;
    text.kind = DrawCommand::Kind::Text;
    text.asset = message;
    text.x = 0.05f * w;
    text.y = 0.42f * h;
    text.w = 0.9f * w;
    text.h = 0.16f * h;
    text.color = {1, 0.95f, 0.8f, 1};
    text.fontSize = std::max(1, screen.height / 16);
    text.shrinkToFit = true;
    list_.commands.push_back(std::move(text));
}

const RenderList& Renderer::build(World& world, const Screen& screen) {
    list_.commands.clear();
    list_.effects = {};
    Camera* camera = world.findComponent<Camera>();
    if (camera) {
        list_.clear = camera->background;
        if (const auto* volume = world.findComponent<PostProcessVolume>())
            list_.effects = volume->profile.activeEffects();
        if (!backend_.drawsCommands()) return list_;
        const Vec3 c = camera->object().position();
        // A zero or negative size would divide by zero or turn the view upside down, so 1 stands
        // in for it.
        const float size = camera->orthographicSize > 0 ? camera->orthographicSize : 1;
        const float pixelsPerUnit = static_cast<float>(screen.height) / (2 * size);
        // What lies wholly outside the view is culled first, so only the sprites in view are sorted.
        inView_.clear();
        world.forEachComponent<SpriteRenderer>([&](const SpriteRenderer& s) {
            const Object::WorldPose pose = s.object().worldPose();
            const float w = s.size.x * std::abs(pose.scale.x) * pixelsPerUnit;
            const float h = s.size.y * std::abs(pose.scale.y) * pixelsPerUnit;
            const Vec2 centre = worldToScreen({pose.position.x, pose.position.y}, {c.x, c.y}, size, screen);
            // A rotated sprite fits in its diagonal.
            const float reach = (w + h) / 2;
            // Half the diagonal is never longer than (w + h) / 2, so no rotation can bring a
            // culled sprite into view: 30 by 40 pixels gives a reach of 35 against a half diagonal
            // of 25.
            if (centre.x + reach < 0 || centre.x - reach > static_cast<float>(screen.width) || centre.y + reach < 0 ||
                centre.y - reach > static_cast<float>(screen.height))
                return;
            inView_.push_back({&s, centre, w, h, pose.rotation, pose.scale.x < 0});
        });
        // Sprites sort by order, then by creation; stable_sort keeps the creation order within an order.
        std::stable_sort(inView_.begin(), inView_.end(),
                         [](const InView& a, const InView& b) { return a.sprite->sortOrder < b.sprite->sortOrder; });
        for (const auto& [s, centre, w, h, rotation, mirrored] : inView_) {
            DrawCommand cmd;
            cmd.kind = DrawCommand::Kind::Sprite;
            cmd.asset = s->sprite;
            cmd.x = centre.x - w / 2;
            cmd.y = centre.y - h / 2;
            cmd.w = w;
            cmd.h = h;
            cmd.rotation = rotation;
            cmd.color = s->color;
            // The width was taken from the absolute scale, so a negative x scale has to show up as
            // a flip; together with flipX the two cancel out.
            cmd.flipX = s->flipX != mirrored;
            appendScrolled(list_, std::move(cmd), s->uvOffsetX);
        }
    }
    // Counted before the UI is appended, as this marks where the effects stop; it is 0 without a
    // camera.
    list_.worldCommands = list_.commands.size();
    if (backend_.drawsCommands()) appendUi(world, screen, list_);
    return list_;
}

} // namespace engine
