#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/CallStack.h"
#include "platform/core/Component.h"
#include "platform/core/Device.h"
#include "platform/core/DeviceRegion.h"
#include "platform/core/EventTrace.h"
#include "platform/core/GameObject.h"
#include "platform/core/GlobalVariables.h"
#include "platform/core/HookList.h"
#include "platform/core/Input.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/Task.h"
#include "platform/core/TaskScheduler.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/locale/Localization.h"
#include "platform/log/Log.h"

namespace host {

class PreferencesStore;
class Resources;
class HttpClient;
class Gui;
namespace ads {
class MobileAdsSdk;
}

/// The engine host: objects and their components, the frame loop, scenes and services.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Services.
    Log& log() { return log_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    TaskScheduler& tasks() { return tasks_; }
    const TaskScheduler& tasks() const { return tasks_; }
    PreferencesStore& prefs() { return *prefs_; }
    const PreferencesStore& prefs() const { return *prefs_; }
    GlobalVariables& globals() { return globals_; }
    const GlobalVariables& globals() const { return globals_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    /// A new screen (a window resized, a phone turned, a size given): the GUI lays out for it
    /// at once, not only from the next frame.
    void setScreen(Screen screen);
    DeviceClock& clock() { return clock_; }
    /// The device's own region; none unless one is set.
    const DeviceRegion& deviceRegion() const { return *deviceRegion_; }
    void setDeviceRegion(std::unique_ptr<DeviceRegion> region) {
        deviceRegion_ = region ? std::move(region) : std::make_unique<FixedDeviceRegion>();
    }
    /// The language the player reads; English until one is chosen.
    Localization& localization() { return localization_; }
    const Localization& localization() const { return localization_; }
    Application& app() { return app_; }
    Resources& resources() { return *resources_; }
    /// Null before one is set.
    const Resources* resourcesIfSet() const { return resources_.get(); }
    /// Created on first use, without a network, unless the program has set one.
    HttpClient& http();
    /// Null while no request has needed one.
    const HttpClient* httpIfCreated() const { return http_.get(); }
    ads::MobileAdsSdk& ads() { return *ads_; }
    const ads::MobileAdsSdk& ads() const { return *ads_; }
    Gui& gui() { return *gui_; }
    const Gui& gui() const { return *gui_; }
    TypeRegistry& types() { return types_; }
    const TypeRegistry& types() const { return types_; }
    SceneRegistry& scenes() { return scenes_; }
    EventTrace& trace() { return trace_; }

    void setPreferences(std::unique_ptr<PreferencesStore> store);
    void setResources(std::unique_ptr<Resources> resources);
    void setHttp(std::unique_ptr<HttpClient> http);
    /// The ad network SDK (none: one that serves no ads); its update runs once per frame.
    void setAds(std::unique_ptr<ads::MobileAdsSdk> sdk);
    /// Called at the start of every frame, before start hooks (platform services deliver here).
    void addFramePump(std::function<void()> pump);

    // Objects.
    /// A new live object (active unless said otherwise), optionally under a parent.
    GameObject& createObject(std::string name, GameObject* parent = nullptr, bool active = true);
    /// Removes the object, its children and their components at once. Safe inside any hook,
    /// task step or GUI pass: memory is released when the frame ends.
    void destroy(GameObject& object);
    void destroy(Component& component);
    /// Keeps the object (a root; a child is moved to the root) across scene loads.
    void dontDestroyOnLoad(GameObject& object);

    /// Live root objects and their descendants, in creation order.
    const std::vector<GameObject*>& objects() const {
        // Destroyed objects leave in one sweep here, so destroying many costs one pass.
        return orderDirty_ ? sweptObjects() : order_;
    }
    /// Changes whenever a component is added or destroyed, or an object is made, destroyed,
    /// re-tagged, activated, deactivated or re-parented: a lookup cached under one value stays valid while it holds.
    std::uint64_t structureVersion() const { return structureVersion_; }
    /// First active object with the tag. Answers are kept until the structure changes, so a
    /// lookup in every frame does not scan the scene.
    GameObject* findWithTag(std::string_view tag) const;
    /// The active object tagged "MainCamera".
    GameObject* mainCamera() const { return findWithTag("MainCamera"); }
    /// Object by path: names joined by "/" from a root object.
    GameObject* findByPath(std::string_view path) const;
    /// First enabled component of type T on an active object.
    template <class T>
    T* findObjectOfType() const {
        for (GameObject* o : objects()) {
            if (!o->activeInHierarchy()) continue;
            for (const auto& c : o->components()) {
                if (!c->isAlive() || !c->enabled()) continue;
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
            }
        }
        return nullptr;
    }

    // Operations by name.
    /// Calls the operation on every component of the object that has it; false (with a
    /// warning) when none has.
    bool sendMessage(GameObject& object, std::string_view op, const OpArg& arg = {});
    /// Calls nest at most CallStack::kMaxDepth deep; a deeper call is refused with a warning
    /// naming the cycle, and so is every call until the outermost one returns.
    bool invoke(Component& component, std::string_view op, const OpArg& arg = {});
    /// The calls by name running now.
    CallStack& calls() { return calls_; }

    // Scenes.
    /// Replaces the current scene now (outside a frame: start-up and tests). False, with the
    /// current scene kept, for an unknown or malformed scene. Called outside any hook, task step
    /// or GUI pass, it frees the objects that go within the call; inside one, their memory stays
    /// until the frame ends, as for destroy.
    bool loadScene(std::string_view name);
    /// Loads a scene described in memory under a name.
    bool loadScene(std::string_view name, const nlohmann::json& description, std::string_view source);
    /// A value applied to the field of every component of the class in every scene built from
    /// now on, after the scene's own values (settings given on a command line).
    void setFieldOverride(std::string className, std::string field, nlohmann::json value);
    const std::vector<std::tuple<std::string, std::string, nlohmann::json>>& fieldOverrides() const {
        return fieldOverrides_;
    }
    /// Loads the scene when the current frame ends; the last request of a frame wins.
    void requestSceneLoad(std::string_view name);
    const std::string& activeSceneName() const { return sceneName_; }
    /// The scene loaded before the active one (another name; "" at the first), e.g. for a
    /// screen that returns to where the player came from.
    const std::string& previousSceneName() const { return previousSceneName_; }
    /// The error of the last failed scene load, "" after a good one.
    const std::string& lastSceneError() const { return lastSceneError_; }
    /// How many scene loads have been refused so far (missing or malformed scenes).
    std::size_t failedSceneLoads() const { return failedSceneLoads_; }

    // Frame loop.
    /// One frame of `realDeltaSeconds` of wall time (scaled by the time scale for game time).
    void frame(float realDeltaSeconds);
    /// A normal quit: saves the preferences store once.
    void shutdown();

    TaskRef startTask(Component& owner, Task task) { return tasks_.start(owner, std::move(task)); }

    /// One phase of a frame on its own (to measure it): the frame hooks, one fixed step, or the
    /// GUI hooks of one pass outside the GUI's frame.
    void dispatchUpdate();
    void dispatchFixedUpdate();
    void dispatchGuiPass();

private:
    friend class GameObject;
    friend class Component;
    friend class SceneBuilder;
    friend class Transform;

    void registerObject(GameObject& object);
    void scheduleComponent(Component& c);
    /// Puts the component in or out of the hook lists to match its state.
    void refreshHooks(Component& c);
    /// Recomputes active-in-hierarchy under `root` (only where it changed unless `force`).
    void refreshActivity(GameObject& root, bool force);
    void componentsChanged() { ++structureVersion_; }
    void sweepOrder() const;
    const std::vector<GameObject*>& sweptObjects() const;
    void wake(GameObject& object);
    /// Wakes the object's components in order while it stays alive and active.
    void wakeComponentsOf(GameObject& object);
    void wakeComponent(Component& c);
    void destroyRecursive(GameObject& object);
    /// Frees the destroyed objects, near the one freed next asked for ahead.
    void releaseGraveyard();
    /// Destroys every object that does not survive a scene load.
    void unloadScene();
    void releaseComponent(Component& c);
    void runStarts();
    void runFixedSteps();
    void runGui();
    void performSceneLoad();
    void compactLists();
    void collectGarbage();
    void traceObject(std::string_view event, const GameObject& object);

    Log log_;
    Time time_;
    TaskScheduler tasks_;
    EventTrace trace_;
    std::unique_ptr<PreferencesStore> prefs_;
    GlobalVariables globals_;
    Input input_;
    Screen screen_;
    DeviceClock clock_;
    std::unique_ptr<DeviceRegion> deviceRegion_ = std::make_unique<FixedDeviceRegion>();
    Localization localization_;
    Application app_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<ads::MobileAdsSdk> ads_;
    std::unique_ptr<Gui> gui_;
    TypeRegistry types_;
    SceneRegistry scenes_;
    CallStack calls_;
    std::vector<std::function<void()>> pumps_;
    std::vector<std::tuple<std::string, std::string, nlohmann::json>> fieldOverrides_;

    std::vector<std::unique_ptr<GameObject>> owned_;  // live objects, any order
    mutable std::vector<GameObject*> order_;          // live objects in creation order
    mutable bool orderDirty_ = false;                 // order_ still lists destroyed objects
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    bool unloading_ = false;                     // a whole-scene unload: owned_ keeps holes, closed once after
    bool releasing_ = false;                     // ... which frees what it destroys on its way
    mutable std::vector<GameObject*> walkView_;  // objects() while that walk runs destructors
    std::vector<GameObject*> kept_;              // scratch for an unload: the objects that stay, in order
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Component*> pendingStart_;
    HookList updateList_{0};
    HookList fixedList_{1};
    HookList guiList_{2};
    std::uint64_t nextScheduleOrder_ = 0;
    std::uint64_t structureVersion_ = 0;
    std::vector<GameObject*> walk_;  // scratch for hierarchy walks that run no hooks
    struct TagAnswer {
        std::string tag;
        std::uint64_t version;
        GameObject* object;  // null: no active object has the tag
    };
    mutable std::vector<TagAnswer> tagAnswers_;
    int hookDepth_ = 0;

    std::string sceneName_;
    std::string previousSceneName_;
    std::string requestedScene_;
    bool sceneRequested_ = false;
    std::string lastSceneError_;
    std::size_t failedSceneLoads_ = 0;
    bool shutDown_ = false;
    float smoothWindow_[8] = {};
    int smoothCount_ = 0;
};

}  // namespace host
