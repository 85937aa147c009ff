#pragma once
// Scenes registered by name and build index. A load is deferred to the end of the frame; then every
// object that is not persistent is destroyed and the scene's builder function builds the new one.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

using SceneBuilder = std::function<void(Engine&)>;

// Told around each scene build: before the old scene's objects go, and once they are gone, just before
// the builder runs (what a recorder needs to end one run and to capture the start of the next).
class SceneListener {
public:
    virtual ~SceneListener() = default;
    virtual void sceneLeaving() = 0;
    virtual void sceneBuilding(const std::string& name, int buildIndex) = 0;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}

    void add(std::string name, int buildIndex, SceneBuilder builder);
    bool has(std::string_view name) const;
    bool has(int buildIndex) const;

    // Asks for a load at the end of this frame. An unknown scene is logged and ignored (returns false).
    bool load(std::string_view name);
    bool load(int buildIndex);
    // Loads at once; for start-up and tests, outside a frame.
    bool loadNow(std::string_view name);

    bool loadPending() const { return pending_.has_value(); }
    // Runs a pending load; called at the end of the frame.
    void applyPending();

    // One listener at most; null removes it. It must outlive the manager or be removed first.
    void setListener(SceneListener* listener) { listener_ = listener; }

    const std::string& activeName() const { return activeName_; }
    int activeIndex() const { return activeIndex_; }
    std::vector<std::string> names() const;

private:
    struct Entry {
        std::string name;
        int buildIndex;
        SceneBuilder builder;
    };
    const Entry* byName(std::string_view name) const;
    const Entry* byIndex(int buildIndex) const;
    void build(const Entry& entry);

    Engine& engine_;
    std::vector<Entry> scenes_;
    std::optional<std::size_t> pending_;
    std::string activeName_;
    int activeIndex_ = -1;
    SceneListener* listener_ = nullptr;
};

} // namespace engine
