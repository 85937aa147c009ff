/*
 * Turns the references a component reports as unset into text lines, then logs and asserts on each
 * line the first time it turns up. World::startPending runs the check just before onFirstActive,
 * so the message comes before the hook that would use the reference.
 */
#include "engine/core/WiringCheck.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/RequiredReferences.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace engine {

namespace {
// The component's class name without its namespaces.
std::string typeName(const Component& component) {
    const char* mangled = typeid(component).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                         &std::free);
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter; if it fails, the
    // raw name is used.
    std::string name = status == 0 && readable ? readable.get() : mangled;
    const auto scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}
} // namespace

std::vector<std::string> missingReferenceLines(const Component& component) {
    RequiredReferences need;
    component.requireReferences(need);
    std::vector<std::string> lines;
    if (need.missing().empty()) return lines;
    const std::string prefix = component.object().name + ": " + typeName(component) + " is missing ";
    for (const std::string& field : need.missing()) lines.push_back(prefix + field);
    return lines;
}

void WiringCheck::check(const Component& component, Log& log) {
    for (std::string& line : missingReferenceLines(component)) {
        // The text itself is the key, so two objects with the same name, component and field share
        // one report.
        if (!reported_.insert(line).second) continue;
        log.line(line);
        QUORZY_ASSERT(false, line);
    }
}

} // namespace engine
