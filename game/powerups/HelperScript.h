#pragma once
// The Play & Earn helper companion: circles its target and pulls one pickup at a time toward it,
// drawing a line to the pickup while it pulls. The pull lets go when the pickup's contact with the
// helper's trigger circle ends, or the pickup disappears.
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"

#include <cstdint>

namespace quorzy {

class HelperScript : public engine::Component {
public:
    engine::Object* target = nullptr; // scene value
    float rotationSpeed = 10;         // degrees per second
    float magnetSpeed = 5;            // units per second
    engine::Object* magnetObject = nullptr;
    engine::Object* line = nullptr; // the magnet line, stretched from the helper to the pickup

    void requireReferences(engine::RequiredReferences& need) const override {
        need("target", target);
        need("line", line);
    }
    void onFirstActive() override;
    void update(float dt) override;
    void onTriggerBegin(engine::Object& other) override;
    void onTriggerEnd(engine::Object& other) override;

private:
    void orbit(float dt);
    bool magnetAlive() const;
    std::uint64_t magnetSerial_ = 0; // of magnetObject, which may be removed while it is pulled
    void drawLine(bool visible);
};

} // namespace quorzy
