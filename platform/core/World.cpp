#include "platform/core/World.h"

#include <algorithm>

#include "platform/ads/MobileAdsSdk.h"
#include "platform/ads/SimulatedAdsSdk.h"
#include "platform/core/SceneBuilder.h"
#include "platform/gui/Gui.h"
#include "platform/http/HttpClient.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/resources/Resources.h"

namespace host {

namespace {
constexpr int kMaxFixedStepsPerFrame = 8;

template <class T>
void nullOut(std::vector<T*>& list, const T* item) {
    for (auto& p : list) {
        if (p == item) p = nullptr;
    }
}
}  // namespace

World::World()
    : tasks_(time_, log_),
      prefs_(std::make_unique<PreferencesStore>(std::make_unique<MemoryPreferencesBackend>(), log_)),
      resources_(std::make_unique<Resources>(std::filesystem::path(), log_)),
      gui_(std::make_unique<Gui>()) {
    app_.setTrace(&trace_);
    auto sdk = std::make_unique<ads::SimulatedAdsSdk>();
    // Through the world, so that a replaced store is the one read.
    sdk->setPreferences([this]() -> const PreferencesStore* { return prefs_.get(); });
    ads_ = std::move(sdk);
    pendingStart_.reserve(64);
}

World::~World() {
    // Task frames first: their locals may hold requests into services and refs to objects.
    tasks_.clear();
    for (GameObject* o : order_) o->markDestroyed();
    order_.clear();
    owned_.clear();
    componentGraveyard_.clear();
    graveyard_.clear();
}

HttpClient& World::http() {
    if (!http_) http_ = std::make_unique<HttpClient>();
    return *http_;
}

void World::setPreferences(std::unique_ptr<PreferencesStore> store) { prefs_ = std::move(store); }
void World::setResources(std::unique_ptr<Resources> resources) { resources_ = std::move(resources); }
void World::setHttp(std::unique_ptr<HttpClient> http) { http_ = std::move(http); }

void World::setAds(std::unique_ptr<ads::MobileAdsSdk> sdk, std::function<void()> pump) {
    if (auto* simulated = dynamic_cast<ads::SimulatedAdsSdk*>(sdk.get()))
        simulated->setPreferences([this]() -> const PreferencesStore* { return prefs_.get(); });
    ads_ = std::move(sdk);
    if (pump) pumps_.push_back(std::move(pump));
}

void World::addFramePump(std::function<void()> pump) { pumps_.push_back(std::move(pump)); }

// ---------------------------------------------------------------------------------------------
// Objects

GameObject& World::createObject(std::string name, GameObject* parent, bool active) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    object->activeSelf_ = active;
    if (parent != nullptr) object->transform().setParent(&parent->transform(), false);
    GameObject& ref = *object;
    owned_.push_back(std::move(object));
    registerObject(ref);
    return ref;
}

void World::registerObject(GameObject& object) {
    object.live_ = true;
    order_.push_back(&object);
    for (const auto& c : object.components_) scheduleComponent(*c);
}

void World::scheduleComponent(Component& c) {
    if (c.scheduled_) return;
    c.scheduled_ = true;
    if (c.hooks_ & kHookUpdate) updateList_.push_back(&c);
    if (c.hooks_ & kHookFixedUpdate) fixedList_.push_back(&c);
    if (c.hooks_ & kHookOnGui) guiList_.push_back(&c);
}

void World::wakeComponent(Component& c) {
    if (c.awoken_ || !c.isAlive()) return;
    c.awoken_ = true;
    pendingStart_.push_back(&c);
    ++hookDepth_;
    c.awake();
    --hookDepth_;
}

void World::wakeComponentsOf(GameObject& object) {
    auto& list = object.components_;
    std::size_t i = 0;
    while (object.isAlive() && object.activeInHierarchy() && i < list.size()) {
        Component* c = list[i].get();
        wakeComponent(*c);
        // An awake hook that destroyed a component shifted the rest down: stay at this slot.
        if (i < list.size() && list[i].get() == c) ++i;
    }
}

void World::wake(GameObject& object) {
    if (!object.isAlive() || !object.activeInHierarchy()) return;
    // Index loops: a hook may add components or children while we walk.
    wakeComponentsOf(object);
    if (!object.isAlive()) return;
    std::vector<Ref<GameObject>> children;
    children.reserve(object.transform().children().size());
    for (Transform* t : object.transform().children()) children.emplace_back(&t->gameObject());
    for (auto& child : children) {
        if (child) wake(*child);
    }
}

void World::destroy(GameObject& object) {
    if (!object.isAlive() || !object.live_) return;
    traceObject("destroyed", object);
    if (Transform* parent = object.transform().parent()) parent->detachChild(&object.transform());
    object.transform().parent_ = nullptr;
    destroyRecursive(object);
}

void World::destroyRecursive(GameObject& object) {
    object.markDestroyed();
    for (Transform* child : object.transform().children()) destroyRecursive(child->gameObject());
    for (const auto& c : object.components_) releaseComponent(*c);
    order_.erase(std::remove(order_.begin(), order_.end(), &object), order_.end());
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& p) { return p.get() == &object; });
    if (it != owned_.end()) {
        graveyard_.push_back(std::move(*it));
        owned_.erase(it);
    }
}

void World::destroy(Component& component) {
    if (!component.isAlive()) return;
    releaseComponent(component);
    auto& list = component.gameObject().components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &component; });
    if (it != list.end()) {
        componentGraveyard_.push_back(std::move(*it));
        list.erase(it);
    }
}

void World::releaseComponent(Component& c) {
    if (!c.isAlive() && !c.scheduled_ && !c.awoken_) return;
    c.markDestroyed();
    tasks_.dropOwnedBy(c);
    nullOut(updateList_, &c);
    nullOut(fixedList_, &c);
    nullOut(guiList_, &c);
    nullOut(pendingStart_, &c);
    c.scheduled_ = false;
    listsDirty_ = true;
}

void World::dontDestroyOnLoad(GameObject& object) {
    if (!object.isAlive()) return;
    if (object.transform().parent() != nullptr) object.transform().setParent(nullptr, true);
    object.survives_ = true;
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (GameObject* o : order_) {
        if (o->compareTag(tag) && o->activeInHierarchy()) return o;
    }
    return nullptr;
}

GameObject* World::findByPath(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (GameObject* o : order_) {
        if (o->transform().parent() != nullptr || o->name() != rootName) continue;
        Transform* t = &o->transform();
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        while (t != nullptr && !rest.empty()) {
            const auto next = rest.find('/');
            const std::string_view part = rest.substr(0, next);
            Transform* found = nullptr;
            for (Transform* c : t->children()) {
                if (c->gameObject().name() == part) {
                    found = c;
                    break;
                }
            }
            t = found;
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        }
        if (t != nullptr) return &t->gameObject();
    }
    return nullptr;
}

void World::traceObject(std::string_view event, const GameObject& object) {
    if (trace_.enabled()) trace_.emit(event, {{"object", object.name()}});
}

// ---------------------------------------------------------------------------------------------
// Operations by name

bool World::invoke(Component& component, std::string_view op, const OpArg& arg) {
    bool tripped = false;
    if (!calls_.enter(component, op, tripped)) {
        if (tripped) log_.warning(calls_.describeRefusal(component, op, types_));
        return false;
    }
    std::string error;
    bool ok = false;
    {
        const CallStack::Scope scope(calls_);
        ok = types_.invoke(component, op, arg, error);
    }
    if (!ok) log_.warning(error);
    return ok;
}

bool World::sendMessage(GameObject& object, std::string_view op, const OpArg& arg) {
    bool any = false;
    auto& list = object.components_;
    std::size_t i = 0;
    while (object.isAlive() && i < list.size()) {
        Component& c = *list[i];
        const TypeInfo* info = types_.typeOf(c);
        if (c.isAlive() && info != nullptr && info->operation(op) != nullptr) {
            any = true;
            invoke(c, op, arg);
        }
        // An operation that destroyed a component shifted the rest down: stay at this slot.
        if (i < list.size() && list[i].get() == &c) ++i;
    }
    if (!any) log_.warning("No component of '" + object.name() + "' has an operation '" + std::string(op) + "'");
    return any;
}

// ---------------------------------------------------------------------------------------------
// Scenes

bool World::loadScene(std::string_view name) {
    std::string error;
    auto found = scenes_.find(name, error);
    if (!found) {
        lastSceneError_ = error;
        log_.warning(error);
        return false;
    }
    return loadScene(name, found->description, found->source);
}

bool World::loadScene(std::string_view name, const nlohmann::json& description, std::string_view source) {
    std::vector<std::unique_ptr<GameObject>> staged;
    std::string error;
    if (!SceneBuilder::build(*this, description, source, staged, error)) {
        lastSceneError_ = error;
        log_.warning(error);
        return false;
    }
    lastSceneError_.clear();

    ++hookDepth_;
    // Everything that does not survive goes, then the new objects come to life.
    std::vector<Ref<GameObject>> roots;
    for (GameObject* o : order_) {
        if (o->transform().parent() == nullptr && !o->survives_) roots.emplace_back(o);
    }
    for (auto& r : roots) {
        if (r) destroy(*r);
    }
    gui_->closeKeyboard();  // nothing of the old scene reads it any more
    sceneName_ = std::string(name);
    if (trace_.enabled()) trace_.emit("scene_loaded", {{"scene", sceneName_}});

    std::vector<Ref<GameObject>> created;
    created.reserve(staged.size());
    for (auto& o : staged) {
        GameObject& ref = *o;
        owned_.push_back(std::move(o));
        registerObject(ref);
        created.emplace_back(&ref);
    }
    for (auto& r : created) {
        if (r) wakeComponentsOf(*r);
    }
    --hookDepth_;
    return true;
}

void World::setFieldOverride(std::string className, std::string field, nlohmann::json value) {
    for (auto& [cls, name, v] : fieldOverrides_) {
        if (cls == className && name == field) {
            v = std::move(value);
            return;
        }
    }
    fieldOverrides_.emplace_back(std::move(className), std::move(field), std::move(value));
}

void World::requestSceneLoad(std::string_view name) {
    requestedScene_ = std::string(name);
    sceneRequested_ = true;
}

void World::performSceneLoad() {
    if (!sceneRequested_) return;
    sceneRequested_ = false;
    const std::string name = std::move(requestedScene_);
    requestedScene_.clear();
    loadScene(name);
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void World::frame(float realDeltaSeconds) {
    if (!(realDeltaSeconds >= 0.0f)) realDeltaSeconds = 0.0f;
    time_.realtime_ += realDeltaSeconds;
    const float dt = realDeltaSeconds * time_.timeScale_;
    time_.deltaTime_ = dt;
    time_.time_ += static_cast<double>(dt);
    ++time_.frameCount_;
    smoothWindow_[smoothCount_ % 8] = dt;
    ++smoothCount_;
    const int n = std::min(smoothCount_, 8);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += smoothWindow_[i];
    time_.smoothDeltaTime_ = sum / static_cast<float>(n);
    trace_.setClock(time_.frameCount_, time_.time_);

    ++hookDepth_;
    if (http_) http_->pump();
    if (ads_) ads_->update(time_.time());
    for (std::size_t i = 0; i < pumps_.size(); ++i) pumps_[i]();
    runStarts();
    runFixedSteps();
    runHook(updateList_, &Component::update);
    tasks_.resumeReady();
    runGui();
    --hookDepth_;

    input_.endFrame();
    performSceneLoad();
    compactLists();
    collectGarbage();
}

void World::runStarts() {
    // Index loop: a start hook may wake more components, which start in this phase too.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (c == nullptr || !c->isAlive()) {
            pendingStart_[i] = nullptr;
            continue;
        }
        if (!c->isActiveAndEnabled()) continue;
        pendingStart_[i] = nullptr;
        c->started_ = true;
        c->start();
    }
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
}

void World::runFixedSteps() {
    const float step = time_.fixedDeltaTime_;
    time_.fixedAccumulator_ += static_cast<double>(time_.deltaTime_);
    int steps = 0;
    // A small tolerance keeps a 50 Hz step on a 50 Hz frame from slipping through rounding.
    while (time_.fixedAccumulator_ + 1e-7 >= static_cast<double>(step)) {
        time_.fixedAccumulator_ -= static_cast<double>(step);
        if (++steps > kMaxFixedStepsPerFrame) {
            time_.fixedAccumulator_ = 0.0;
            break;
        }
        time_.inFixedStep_ = true;
        runHook(fixedList_, &Component::fixedUpdate);
        time_.inFixedStep_ = false;
    }
    if (time_.fixedAccumulator_ < 0.0) time_.fixedAccumulator_ = 0.0;
}

void World::runHook(std::vector<Component*>& list, void (Component::*hook)()) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c == nullptr || !c->started_ || !c->isActiveAndEnabled()) continue;
        (c->*hook)();
    }
}

void World::runGui() {
    Gui& gui = *gui_;
    gui.setScreenSize(Vec2(static_cast<float>(screen_.width), static_cast<float>(screen_.height)));
    gui.beginFrame();
    for (std::size_t pass = 0; pass < gui.passCount(); ++pass) {
        gui.beginPass(pass);
        for (std::size_t i = 0; i < guiList_.size(); ++i) {
            Component* c = guiList_[i];
            if (c == nullptr || !c->started_ || !c->isActiveAndEnabled()) continue;
            // Each hook starts from the identity matrix, whatever the previous one set.
            gui.beginHook();
            c->onGui();
        }
        gui.endPass();
    }
    gui.endFrame();
}

void World::compactLists() {
    if (!listsDirty_) return;
    for (auto* list : {&updateList_, &fixedList_, &guiList_}) {
        list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
    }
    listsDirty_ = false;
}

void World::collectGarbage() {
    if (hookDepth_ != 0) return;
    tasks_.collect();
    componentGraveyard_.clear();
    graveyard_.clear();
}

void World::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    prefs_->save();
}

}  // namespace host
