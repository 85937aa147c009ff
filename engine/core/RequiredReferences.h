#pragma once
// The scene references a component can't work without, listed by its `requireReferences` so the engine
// can name the unset ones when the component first becomes active.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RequiredReferences {
public:
    // Any reference that tests false when unset: a pointer, a template, a callback.
    template <class Reference> void operator()(std::string_view field, const Reference& reference) {
        if (!reference) missing_.emplace_back(field);
    }
    const std::vector<std::string>& missing() const { return missing_; }

private:
    std::vector<std::string> missing_;
};

} // namespace engine
