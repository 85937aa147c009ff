#pragma once
// Shows one of several backgrounds, drawn at random when the level starts.
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace quorzy {

class RandomBackgroundScript : public engine::Component {
public:
    std::vector<std::string> Backgrounds; // sprite names
    void onFirstActive() override;
};

} // namespace quorzy
