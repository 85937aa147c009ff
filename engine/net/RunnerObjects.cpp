// The runner's networked objects and the session's scene.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkSceneManager.h"
#include "engine/net/NetworkedString.h"
#include "engine/scene/SceneManager.h"

namespace net {

using namespace wire;

NetworkObject* NetworkRunner::build(std::uint16_t templateId, engine::Vec3 position, float rotation) {
    const auto found = templates.find(templateId);
    if (found == templates.end()) {
        engine().log().line("Network: no template has id " + std::to_string(templateId));
        return nullptr;
    }
    // Set only around instantiate, so code that runs while the template is built can ask
    // buildingSpawn() and tell a spawned object from one its scene builds.
    buildingSpawn_ = true;
    engine::Object& root = object().world().instantiate(found->second, position);
    buildingSpawn_ = false;
    root.setRotation(rotation);
    auto* networkObject = root.getComponent<NetworkObject>();
    if (!networkObject) {
        engine().log().line("Network: template " + std::to_string(templateId) + " has no NetworkObject on its root");
        object().world().destroy(root);
    }
    return networkObject;
}

NetworkObject* NetworkRunner::spawn(std::uint16_t templateId, engine::Vec3 position, float rotation,
                                    PlayerRef inputAuthority) {
    if (!isHost()) {
        engine().log().line("Network: only the host spawns networked objects");
        return nullptr;
    }
    const auto id = ids_.allocate();
    NetworkObject* spawned = id ? build(templateId, position, rotation) : nullptr;
    if (!spawned) {
        if (id) ids_.release(*id);
        return nullptr;
    }
    spawned->attach(*this, *id, inputAuthority, templateId);
    objects_[id->value] = spawned;
    // Forwarded before the spawned() hooks run, so an RPC or property change made in a hook
    // follows the Spawn; receivers ignore those messages for ids they do not know.
    forward(kAllPeers, Spawn{.id = *id,
                             .templateId = templateId,
                             .inputAuthority = static_cast<std::uint8_t>(inputAuthority.id),
                             .x = position.x,
                             .y = position.y,
                             .rotation = rotation}
                           .encode());
    for (NetworkBehaviour* b : spawned->behaviours()) b->spawned();
    return spawned;
}

void NetworkRunner::handleSpawn(PlayerRef, const Spawn& spawn) {
    // A repeated Spawn keeps the first object; building again would overwrite the map entry and
    // leave the first one untracked.
    if (objects_.contains(spawn.id.value)) return;
    NetworkObject* spawned = build(spawn.templateId, {spawn.x, spawn.y, 0}, spawn.rotation);
    if (!spawned) return;
    spawned->attach(*this, spawn.id, {spawn.inputAuthority}, spawn.templateId);
    objects_[spawn.id.value] = spawned;
    for (NetworkBehaviour* b : spawned->behaviours()) b->spawned();
}

void NetworkRunner::despawn(NetworkObject& object) {
    // removeObject clears the object's runner, so despawning the same object again stops here.
    if (!isHost() || object.runner() != this) return;
    forward(kAllPeers, Despawn{object.id()}.encode());
    removeObject(object);
}

// Takes the object out of the session and destroys it (spawned ones) or leaves it to its scene.
void NetworkRunner::removeObject(NetworkObject& object) {
    // Erased before the object is destroyed, so objectDestroyed finds nothing to erase and
    // returns; otherwise despawned() would run twice and the host would release the id twice.
    objects_.erase(object.id().value);
    for (NetworkBehaviour* b : object.behaviours()) b->despawned();
    object.runner_ = nullptr;
    if (!object.id().isSceneObject()) {
        if (isHost()) ids_.release(object.id());
        object.despawning_ = true;
        object.object().world().destroy(object.object());
    }
}

void NetworkRunner::objectDestroyed(NetworkObject& object) {
    if (objects_.erase(object.id().value) == 0) return;
    for (NetworkBehaviour* b : object.behaviours()) b->despawned();
    // The host's object went with its scene: it goes for everyone.
    if (isHost() && !object.id().isSceneObject()) {
        forward(kAllPeers, Despawn{object.id()}.encode());
        ids_.release(object.id());
    }
}

NetworkObject* NetworkRunner::find(NetworkObjectRef ref) const {
    const auto found = objects_.find(ref.id.value);
    return found == objects_.end() ? nullptr : found->second;
}

void NetworkRunner::setPlayerObject(PlayerRef player, NetworkObject* object) {
    // The id is stored, not the pointer, so getPlayerObject looks it up afresh and gives null once
    // the object has left objects_. An object outside this runner clears the entry, as null does.
    if (object && object->runner() == this)
        playerObjects_[player.id] = {object->id()};
    else
        playerObjects_.erase(player.id);
}

NetworkObject* NetworkRunner::getPlayerObject(PlayerRef player) const {
    const auto found = playerObjects_.find(player.id);
    return found == playerObjects_.end() ? nullptr : find(found->second);
}

// Scene objects are numbered in the order the scene builds them, the same on every peer that builds it.
void NetworkRunner::attachSceneObject(NetworkObject& object) {
    if (!isRunning() || object.runner()) return;
    const bool anySceneObject =
        std::any_of(objects_.begin(), objects_.end(), [](auto& o) { return o.second->id().isSceneObject(); });
    // Numbering restarts once no scene object is left, so a late joiner agrees with the host.
    // After a scene with three objects, the next would otherwise start three slots later on the
    // host than on a peer that built only that next scene.
    if (!anySceneObject) nextSceneSlot_ = NetworkId::kFirstSceneSlot;
    // Slot 0xFFFE is the last one given out; the counter then rests at 0xFFFF and cannot wrap to
    // 0.
    if (nextSceneSlot_ == 0xFFFF) return;
    // Taken from the active scene rather than counted, so peers that joined at different times
    // build the same id.
    const auto generation = static_cast<std::uint16_t>(engine().scenes().activeIndex());
    const NetworkId id = NetworkId::of(nextSceneSlot_++, generation);
    object.attach(*this, id, {0}, 0);
    objects_[id.value] = &object;
    for (NetworkBehaviour* b : object.behaviours()) b->spawned();
}

// Catches up on objects that attachSceneObject turned away because the session was not running
// yet; slots follow the order findComponents returns.
void NetworkRunner::attachPendingSceneObjects() {
    for (NetworkObject* object : object().world().findComponents<NetworkObject>())
        if (!object->runner()) attachSceneObject(*object);
}

// The scene goes first so the receiver holds the rest until it has loaded, then the spawns, then
// the properties, which would be ignored if their object did not exist yet.
void NetworkRunner::sendSnapshot(PlayerRef player) {
    const auto to = static_cast<std::uint8_t>(player.id);
    if (sessionScene_ >= 0) forward(to, Scene{sessionScene_}.encode());
    for (auto& [id, object] : objects_) {
        // A joiner builds these with its scene; only their properties are sent.
        if (object->id().isSceneObject()) continue;
        const engine::Vec3 at = object->object().position();
        forward(to, Spawn{.id = object->id(),
                          .templateId = object->templateId(),
                          .inputAuthority = static_cast<std::uint8_t>(object->inputAuthority().id),
                          .x = at.x,
                          .y = at.y,
                          .rotation = object->object().rotation()}
                        .encode());
    }
    for (auto& [id, object] : objects_)
        for (NetworkBehaviour* b : object->behaviours())
            for (auto& [index, property] : b->properties())
                forward(to, Property{object->id(), b->componentId(), index, property->value()}.encode());
}

bool NetworkRunner::setActiveScene(int buildIndex) {
    if (!isHost() || !engine().scenes().has(buildIndex)) return false;
    sessionScene_ = buildIndex;
    // Forwarded before loadScene, whose OnSceneLoadStart callbacks may spawn objects; those Spawns
    // must follow the Scene message.
    forward(kAllPeers, Scene{buildIndex}.encode());
    loadScene(buildIndex);
    return true;
}

void NetworkRunner::loadScene(int buildIndex) {
    raise([&](INetworkRunnerCallbacks& c) { c.OnSceneLoadStart(*this); });
    loadingScene_ = buildIndex;
    if (args_.sceneManager)
        args_.sceneManager->loadScene(buildIndex);
    else
        engine().scenes().load(buildIndex);
}

void NetworkRunner::checkSceneLoad() {
    if (loadingScene_ < 0 || engine().scenes().loadPending()) return;
    // While another scene is active, loadingScene_ stays set and later calls test again.
    if (engine().scenes().activeIndex() == loadingScene_) {
        // Cleared before the callbacks, so a new load started from OnSceneLoadDone keeps its own
        // target.
        loadingScene_ = -1;
        raise([&](INetworkRunnerCallbacks& c) { c.OnSceneLoadDone(*this); });
    }
}

} // namespace net
