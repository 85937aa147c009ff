#pragma once
// The clean-up zone behind the avatar: obstacles, gaps and peanuts that reach it are removed 1 s later.
#include "engine/core/Component.h"

namespace quorzy {

class PipeDestroyerScript : public engine::Component {
public:
    static constexpr float kRemoveSeconds = 1;
    void onTriggerBegin(engine::Object& other) override;
};

} // namespace quorzy
