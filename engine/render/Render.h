#pragma once
// World-space drawing: sprites seen through an orthographic camera. The Renderer turns the scene into a
// RenderList of screen-space commands each frame; a backend draws the list (the window) or drops it. The
// headless runners' backend shows nothing, so their lists carry only the clear colour and the effects.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/PostProcess.h"

#include <string>
#include <vector>

namespace engine {

class World;
struct Screen;

// A sprite drawn at its object's position, stretched to `size` world units (times the object's scale).
class SpriteRenderer : public Component {
public:
    std::string sprite; // asset name under assets/sprites without ".svg", e.g. "characters/character0"
    Vec2 size{1, 1};
    int sortOrder = 0;
    Color color;
    bool flipX = false;
    // Scrolls the texture sideways: the image starts this fraction of its width in and wraps around
    // (wrapped to 0..1 when drawn).
    float uvOffsetX = 0;
};

// The view: centred on its object, `orthographicSize` world units from the centre to the top edge.
class Camera : public Component {
public:
    float orthographicSize = 5;
    Color background{0.1f, 0.1f, 0.15f, 1};
};

struct DrawCommand {
    enum class Kind { Sprite, Rect, Text };
    enum class Align { Left, Center, Right };
    Kind kind = Kind::Sprite;
    std::string asset; // sprite asset name, or the text for Kind::Text
    // Destination in screen pixels, origin top-left.
    float x = 0, y = 0, w = 0, h = 0;
    float rotation = 0; // degrees, counter-clockwise on screen
    Color color;
    float fill = 1; // horizontal fill for images, 0..1
    float u0 = 0;   // first source column drawn, as a fraction of the image width; columns u0 .. u0 + fill
    bool flipX = false;
    int fontSize = 0; // pixels, for Kind::Text
    Align align = Align::Center;
    // Text: drawn at a smaller size when wider than the rect, and never outside it.
    bool shrinkToFit = false;
    // Text: byte offset of a caret to draw; the text scrolls sideways to keep it in view. -1: none.
    int caret = -1;
    // Drawn only inside this screen rect (a scroll view's frame); clipW < 0: not clipped.
    float clipX = 0, clipY = 0, clipW = -1, clipH = -1;
    friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

struct RenderList {
    Color clear{0, 0, 0, 1};
    std::vector<DrawCommand> commands;
    // The first `worldCommands` commands draw the world; `effects` apply to them, not to the UI after them.
    std::size_t worldCommands = 0;
    PostEffects effects;
    friend bool operator==(const RenderList&, const RenderList&) = default;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void present(const RenderList& list) = 0;
    // False for a backend that shows nothing: its lists are built without draw commands.
    virtual bool drawsCommands() const { return true; }
};

// Drops each full list; tests read the last one back.
class NullRenderBackend final : public RenderBackend {
public:
    void present(const RenderList&) override {}
};

// The headless runners': no one sees the frame, and a dump reports only its effects.
class HeadlessRenderBackend final : public RenderBackend {
public:
    void present(const RenderList&) override {}
    bool drawsCommands() const override { return false; }
};

class Renderer {
public:
    explicit Renderer(RenderBackend& backend) : backend_(backend) {}
    // Builds this frame's list: world sprites by sort order, the active effects of the first live
    // PostProcessVolume, then the screen-space UI.
    const RenderList& build(World& world, const Screen& screen);
    void present() { backend_.present(list_); }
    // Dims the whole frame built last and writes `message` across its middle, over the UI.
    void addOverlay(const std::string& message, const Screen& screen);
    const RenderList& list() const { return list_; }

    // World position to screen pixels through the first active camera.
    static Vec2 worldToScreen(Vec2 world, Vec2 cameraCentre, float orthographicSize, const Screen& screen);

private:
    // A world sprite in view, placed on the screen.
    struct InView {
        const SpriteRenderer* sprite;
        Vec2 centre;
        float w, h, rotation;
        bool mirrored; // its world scale is negative along x
    };
    RenderBackend& backend_;
    RenderList list_;
    std::vector<InView> inView_; // kept between frames
};

} // namespace engine
