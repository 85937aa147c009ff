/*
 * Turns a Placement and a few looks into UI objects hung from a parent. Images and texts both
 * start as a bare rectangle from makeRect and add one component; a button is an image with a click
 * component and a text child. makeText returns the text component, for callers who change the
 * wording later, while the others return the object, for callers who add to it.
 */
#include "scenes/UiBuilders.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace quorzy::scenes {

namespace {
engine::Object& makeRect(engine::World& world, engine::Object& parent, std::string name, const Placement& at) {
    engine::Object& o = world.create(std::move(name), &parent);
    auto& rect = o.addComponent<engine::UIRect>();
    rect.anchor = at.anchor;
    rect.offset = at.offset;
    rect.size = at.size;
    rect.pivot = at.pivot;
    return o;
}
} // namespace

engine::Object& makeCanvas(engine::World& world) {
    engine::Object& canvas = world.create("Canvas");
    // The root takes no placement: it stretches instead, and the placements of its children are
    // relative to it.
    canvas.addComponent<engine::UIRect>().stretch = true;
    return canvas;
}

engine::Object& makeImage(engine::World& world, engine::Object& parent, std::string name, const Placement& at,
                          std::string sprite, engine::Color color) {
    engine::Object& o = makeRect(world, parent, std::move(name), at);
    auto& image = o.addComponent<engine::UIImage>();
    image.sprite = std::move(sprite);
    image.color = color;
    return o;
}

engine::UIText& makeText(engine::World& world, engine::Object& parent, std::string name, const Placement& at,
                         std::string text, int fontSize, engine::Color color, engine::DrawCommand::Align align) {
    engine::Object& o = makeRect(world, parent, std::move(name), at);
    auto& label = o.addComponent<engine::UIText>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = color;
    label.align = align;
    return label;
}

engine::Object& makeButton(engine::World& world, engine::Object& parent, std::string name, const Placement& at,
                           std::string label, std::function<void()> onClick) {
    // The name is copied here, not moved, because the cancel test and the label's name below still
    // need it.
    engine::Object& o = makeImage(world, parent, name, at, "ui/button");
    auto& button = o.addComponent<engine::UIButton>();
    button.onClick = std::move(onClick);
    // "...BackButton" and "...CloseButton" lead out of their panel, which is where a controller's B goes.
    button.cancel = name.ends_with("BackButton") || name.ends_with("CloseButton");
    // Other builders find this child by the suffix "Label". The font is 45 per cent of the
    // button's height, cut to a whole number: a height of 54 gives 24.
    makeText(world, o, name + "Label", {{0.5f, 0.5f}, {0, -2}, at.size}, std::move(label),
             static_cast<int>(at.size.y * 0.45f));
    return o;
}

} // namespace quorzy::scenes
