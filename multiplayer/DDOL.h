#pragma once
// Marks its object to survive scene loads.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace quorzy {

class DDOL : public engine::Component {
public:
    void onCreate() override { object().dontDestroyOnLoad(); }
};

} // namespace quorzy
