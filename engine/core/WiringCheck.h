#pragma once
// Loud wiring mistakes: a component whose required references are unset says so at its first activation,
// one log line per object, component and field for the whole run, and fails our assert.
#include <set>
#include <string>
#include <vector>

namespace engine {

class Component;
class Log;

// "<object>: <component> is missing <field>", one line per unset required reference.
std::vector<std::string> missingReferenceLines(const Component& component);

class WiringCheck {
public:
    void check(const Component& component, Log& log);

private:
    std::set<std::string> reported_;
};

} // namespace engine
