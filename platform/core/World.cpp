#include "platform/core/World.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/ads/MobileAdsSdk.h"
#include "platform/ads/NullAdsSdk.h"
#include "platform/core/SceneBuilder.h"
#include "platform/gui/Gui.h"
#include "platform/http/HttpClient.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/resources/Resources.h"

namespace host {

namespace {
constexpr int kMaxFixedStepsPerFrame = 8;

/// Asks for the memory of an object a few steps ahead of a walk that destroys or releases a
/// scene: an object built with its scene lies in the scene's arena with its components and
/// lists right behind it, so the lines from its start cover them; the walk then rarely waits.
constexpr std::size_t kAhead = 8;
void prefetchObject(const GameObject* o) {
    constexpr std::size_t kLines = 6;
    const char* at = reinterpret_cast<const char*>(o);
    for (std::size_t line = 0; line < kLines; ++line) __builtin_prefetch(at + 64 * line, 1);
}
}  // namespace

World::World()
    : tasks_(time_, log_),
      prefs_(std::make_unique<PreferencesStore>(std::make_unique<MemoryPreferencesBackend>(), log_)),
      resources_(std::make_unique<Resources>(std::filesystem::path(), log_)),
      gui_(std::make_unique<Gui>()) {
    app_.setTrace(&trace_);
    ads_ = std::make_unique<ads::NullAdsSdk>();
    // The services' own per-frame work comes first, in this order, whichever backends are set.
    pumps_.emplace_back([this] {
        if (http_) http_->pump();
    });
    pumps_.emplace_back([this] { ads_->update(time_.time()); });
    pendingStart_.reserve(64);
}

World::~World() {
    // Task frames first: their locals may hold requests into services and refs to objects.
    tasks_.clear();
    for (const auto& o : owned_) o->markDestroyed();
    order_.clear();
    owned_.clear();
    componentGraveyard_.clear();
    releaseGraveyard();
}

HttpClient& World::http() {
    if (!http_) http_ = std::make_unique<HttpClient>();
    return *http_;
}

void World::setPreferences(std::unique_ptr<PreferencesStore> store) { prefs_ = std::move(store); }
void World::setResources(std::unique_ptr<Resources> resources) { resources_ = std::move(resources); }
void World::setHttp(std::unique_ptr<HttpClient> http) { http_ = std::move(http); }

void World::setAds(std::unique_ptr<ads::MobileAdsSdk> sdk) {
    ads_ = sdk ? std::move(sdk) : std::make_unique<ads::NullAdsSdk>();
}

void World::addFramePump(std::function<void()> pump) { pumps_.push_back(std::move(pump)); }

// ---------------------------------------------------------------------------------------------
// Objects

GameObject& World::createObject(std::string name, GameObject* parent, bool active) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    object->activeSelf_ = active;
    if (parent != nullptr) object->transform().setParent(&parent->transform(), false);
    refreshActivity(*object, true);
    GameObject& ref = *object;
    owned_.push_back(std::move(object));
    registerObject(ref);
    return ref;
}

void World::registerObject(GameObject& object) {
    object.live_ = true;
    object.ownedSlot_ = owned_.size() - 1;
    order_.push_back(&object);
    for (const auto& c : object.components_) scheduleComponent(*c);
    componentsChanged();
}

void World::scheduleComponent(Component& c) {
    if (c.scheduled_) return;
    c.scheduled_ = true;
    c.scheduleOrder_ = ++nextScheduleOrder_;
    refreshHooks(c);
}

void World::refreshHooks(Component& c) {
    if (!c.scheduled_) return;
    const bool runs = c.started_ && c.enabled_ && c.object_->activeInHierarchy_ && c.isAlive();
    HookList* lists[3] = {&updateList_, &fixedList_, &guiList_};
    for (int k = 0; k < 3; ++k) {
        if ((c.hooks_ & (1u << k)) == 0) continue;
        const bool listed = HookList::listed(c.hookSlot_[k]);
        if (runs && !listed) lists[k]->insert(c);
        if (!runs && listed) lists[k]->remove(c);
    }
}

void World::refreshActivity(GameObject& root, bool force) {
    componentsChanged();
    // Iterative: a deep chain must not exhaust the call stack. No hook runs in here.
    walk_.clear();
    walk_.push_back(&root);
    while (!walk_.empty()) {
        GameObject* o = walk_.back();
        walk_.pop_back();
        const Transform* parent = o->transform().parent();
        const bool active =
            o->activeSelf_ && o->isAlive() && (parent == nullptr || parent->gameObject().activeInHierarchy_);
        if (active == o->activeInHierarchy_ && !force) continue;
        o->activeInHierarchy_ = active;
        for (const auto& c : o->components_) refreshHooks(*c);
        for (Transform* child : o->transform().children()) walk_.push_back(&child->gameObject());
    }
}

const std::vector<GameObject*>& World::sweptObjects() const {
    if (releasing_) {
        // An unload's walk is under way (a destructor asks): its list keeps its places and
        // holds the freed as empty entries, so the live ones are copied out.
        walkView_.clear();
        for (GameObject* o : order_) {
            if (o != nullptr && o->live_) walkView_.push_back(o);
        }
        return walkView_;
    }
    sweepOrder();
    return order_;
}

void World::sweepOrder() const {
    std::erase_if(order_, [](const GameObject* o) { return !o->live_; });
    orderDirty_ = false;
}

void World::wakeComponent(Component& c) {
    if (c.awoken_ || !c.isAlive()) return;
    c.awoken_ = true;
    c.pendingSlot_ = static_cast<std::int32_t>(pendingStart_.size());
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
    // Depth first, parents before children, without recursion. Hooks may destroy or add objects
    // while we walk; a destroyed object's memory stays until the frame ends, so it reads as
    // destroyed here. Children are taken after their parent has woken.
    std::vector<GameObject*> stack;
    stack.push_back(&object);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->isAlive() || !o->activeInHierarchy()) continue;
        wakeComponentsOf(*o);
        if (!o->isAlive()) continue;
        const auto& children = o->transform().children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
}

void World::destroy(GameObject& object) {
    if (!object.isAlive() || !object.live_) return;
    traceObject("destroyed", object);
    if (Transform* parent = object.transform().parent()) parent->detachChild(&object.transform());
    object.transform().parent_ = nullptr;
    destroyRecursive(object);
}

void World::destroyRecursive(GameObject& root) {
    // Iterative and constant work per object: unloading a large or deep scene stays linear.
    componentsChanged();
    walk_.clear();
    walk_.push_back(&root);
    while (!walk_.empty()) {
        GameObject* o = walk_.back();
        walk_.pop_back();
        o->markDestroyed();
        o->live_ = false;
        o->activeInHierarchy_ = false;
        for (Transform* child : o->transform().children()) walk_.push_back(&child->gameObject());
        bool tasks = false;
        for (const auto& c : o->components_) {
            tasks = tasks || !c->tasks_.empty();
            releaseComponent(*c);
        }
        const std::size_t slot = o->ownedSlot_;
        if (slot < owned_.size() && owned_[slot].get() == o) {
            // The unload frees it when its walk comes to it. A dropped task's frame, released
            // with the frame's garbage, may still refer to its components: such an object waits.
            if (releasing_ && !tasks) continue;
            graveyard_.push_back(std::move(owned_[slot]));
            // Filling the hole from the back would touch an object far off in memory for every
            // object; an unload closes all the holes in one pass instead.
            if (unloading_) continue;
            if (slot + 1 != owned_.size()) {
                owned_[slot] = std::move(owned_.back());
                owned_[slot]->ownedSlot_ = slot;
            }
            owned_.pop_back();
        }
        orderDirty_ = true;
    }
}

void World::unloadScene() {
    if (trace_.enabled()) {
        // The trace's sink is outside code that may make or destroy objects: the roots are
        // taken first and each destroyed as on its own.
        std::vector<Ref<GameObject>> roots;
        for (GameObject* o : objects()) {
            if (o->transform().parent() == nullptr && !o->survives_) roots.emplace_back(o);
        }
        for (auto& r : roots) {
            if (r) destroy(*r);
        }
        return;
    }
    // One walk in creation order finds the roots and destroys each with its subtree, in the same
    // order as above, and lists what stays on the way: no separate sweep of the creation order
    // and no refilling of the owning list per object. With no hook, task step or pass below this
    // load, nothing can still be using what goes, so the walk also frees each object as it
    // reaches it, while its memory is near from being destroyed, instead of sweeping the whole
    // scene's memory a second time when the frame ends. Destructors run then: the walk's own
    // place in the list holds still under them (see objects()).
    componentsChanged();
    graveyard_.reserve(graveyard_.size() + owned_.size());
    kept_.clear();
    unloading_ = true;
    releasing_ = hookDepth_ == 1;
    orderDirty_ = true;  // the walk empties entries: objects() must not hand out the list as it is
    // Objects a destructor makes during the walk come after these and stay.
    const std::size_t listed = order_.size();
    for (std::size_t i = 0; i < order_.size(); ++i) {
        if (i + kAhead < order_.size()) prefetchObject(order_[i + kAhead]);
        GameObject* o = order_[i];
        if (o->live_) {
            if (i >= listed || o->transform().parent() != nullptr || o->survives_) {
                kept_.push_back(o);  // a child whose root comes later in the order may still go
                continue;
            }
            destroyRecursive(*o);
        }
        // Destroyed by this unload and left in the owning list: freed here. Moved out first,
        // as its destructors may make or destroy objects.
        const std::size_t slot = o->ownedSlot_;
        if (releasing_ && slot < owned_.size() && owned_[slot].get() == o) {
            order_[i] = nullptr;
            const std::unique_ptr<GameObject> dead = std::move(owned_[slot]);
        }
    }
    unloading_ = false;
    releasing_ = false;
    std::erase_if(kept_, [](const GameObject* o) { return !o->live_; });
    order_.swap(kept_);
    kept_.clear();
    orderDirty_ = false;
    // Close the holes in one pass. What this unload destroyed without freeing (a child listed
    // before its root, one a destructor destroyed) goes with the frame's garbage.
    std::size_t out = 0;
    for (std::size_t i = 0; i < owned_.size(); ++i) {
        if (!owned_[i]) continue;
        if (!owned_[i]->live_) {
            graveyard_.push_back(std::move(owned_[i]));
            continue;
        }
        owned_[i]->ownedSlot_ = out;
        if (out != i) owned_[out] = std::move(owned_[i]);
        ++out;
    }
    owned_.resize(out);
}

void World::destroy(Component& component) {
    if (!component.isAlive()) return;
    componentsChanged();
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
    updateList_.remove(c);
    fixedList_.remove(c);
    guiList_.remove(c);
    if (c.pendingSlot_ >= 0) {
        pendingStart_[static_cast<std::size_t>(c.pendingSlot_)] = nullptr;
        c.pendingSlot_ = -1;
    }
    c.scheduled_ = false;
}

void World::dontDestroyOnLoad(GameObject& object) {
    if (!object.isAlive()) return;
    if (object.transform().parent() != nullptr) object.transform().setParent(nullptr, true);
    object.survives_ = true;
}

GameObject* World::findWithTag(std::string_view tag) const {
    const auto scan = [this, tag]() -> GameObject* {
        for (GameObject* o : objects()) {
            if (o->compareTag(tag) && o->activeInHierarchy()) return o;
        }
        return nullptr;
    };
    for (TagAnswer& a : tagAnswers_) {
        if (a.tag != tag) continue;
        if (a.version != structureVersion_) {
            a.object = scan();
            a.version = structureVersion_;
        }
        return a.object;
    }
    // A few tags are looked up over and over; any others are scanned for without being kept.
    constexpr std::size_t kKept = 16;
    GameObject* found = scan();
    if (tagAnswers_.size() < kKept) tagAnswers_.push_back({std::string(tag), structureVersion_, found});
    return found;
}

GameObject* World::findByPath(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (GameObject* o : objects()) {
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
    nlohmann::json description;
    std::string source;
    if (!scenes_.find(name, description, source, error)) {
        lastSceneError_ = error;
        ++failedSceneLoads_;
        log_.warning(error);
        return false;
    }
    return loadScene(name, description, source);
}

bool World::loadScene(std::string_view name, const nlohmann::json& description, std::string_view source) {
    if (releasing_) {
        // A destructor of the scene going: the walk under it cannot be restarted.
        lastSceneError_ = "Scene '" + std::string(name) +
                          "' was not loaded: a destructor asked for it while a scene unloads (requestSceneLoad loads "
                          "it when the frame ends)";
        ++failedSceneLoads_;
        log_.warning(lastSceneError_);
        return false;
    }
    std::vector<std::unique_ptr<GameObject>> staged;
    std::string error;
    if (!SceneBuilder::build(*this, description, source, staged, error)) {
        lastSceneError_ = error;
        ++failedSceneLoads_;
        log_.warning(error);
        return false;
    }
    lastSceneError_.clear();

    ++hookDepth_;
    // Everything that does not survive goes, then the new objects come to life.
    unloadScene();
    gui_->closeKeyboard();  // nothing of the old scene reads it any more
    // The staged objects' activity was not tracked while the loader set their flags.
    for (auto& o : staged) {
        if (o->transform().parent() == nullptr) refreshActivity(*o, true);
    }
    if (sceneName_ != name) previousSceneName_ = sceneName_;
    sceneName_ = std::string(name);
    if (trace_.enabled()) trace_.emit("scene_loaded", {{"scene", sceneName_}});

    // Plain pointers: an awake hook may destroy objects, whose memory stays until the frame ends.
    std::vector<GameObject*> created;
    created.reserve(staged.size());
    for (auto& o : staged) {
        GameObject& ref = *o;
        owned_.push_back(std::move(o));
        registerObject(ref);
        created.push_back(&ref);
    }
    for (GameObject* o : created) {
        if (o->isAlive()) wakeComponentsOf(*o);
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
    const float dt = realDeltaSeconds * time_.timeScale_;
    time_.deltaTime_ = dt;
    time_.time_ += static_cast<double>(dt);
    ++time_.frameCount_;
    tasks_.beginFrame();
    smoothWindow_[smoothCount_ % 8] = dt;
    ++smoothCount_;
    const int n = std::min(smoothCount_, 8);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += smoothWindow_[i];
    time_.smoothDeltaTime_ = sum / static_cast<float>(n);
    trace_.setClock(time_.frameCount_, time_.time_);

    ++hookDepth_;
    for (std::size_t i = 0; i < pumps_.size(); ++i) pumps_[i]();
    runStarts();
    runFixedSteps();
    dispatchUpdate();
    tasks_.resumeReady();
    runGui();
    --hookDepth_;

    input_.endFrame();
    if (sceneRequested_) performSceneLoad();
    compactLists();
    collectGarbage();
}

void World::dispatchUpdate() {
    updateList_.compact();
    updateList_.each([](Component& c) { c.update(); });
}

void World::dispatchFixedUpdate() {
    fixedList_.compact();
    fixedList_.each([](Component& c) { c.fixedUpdate(); });
}

void World::dispatchGuiPass() {
    Gui& gui = *gui_;
    guiList_.compact();
    guiList_.each([&gui](Component& c) {
        gui.beginHook();
        c.onGui();
    });
}

void World::runStarts() {
    if (pendingStart_.empty()) return;
    // Index loop: a start hook may wake more components, which start in this phase too.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (c == nullptr) continue;
        if (!c->isAlive()) {
            pendingStart_[i] = nullptr;
            c->pendingSlot_ = -1;
            continue;
        }
        if (!c->isActiveAndEnabled()) continue;
        pendingStart_[i] = nullptr;
        c->pendingSlot_ = -1;
        c->started_ = true;
        refreshHooks(*c);
        c->start();
    }
    std::size_t out = 0;
    for (Component* c : pendingStart_) {
        if (c == nullptr) continue;
        c->pendingSlot_ = static_cast<std::int32_t>(out);
        pendingStart_[out++] = c;
    }
    pendingStart_.resize(out);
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
        dispatchFixedUpdate();
        time_.inFixedStep_ = false;
    }
    if (time_.fixedAccumulator_ < 0.0) time_.fixedAccumulator_ = 0.0;
}

void World::setScreen(Screen screen) {
    screen_ = screen;
    gui_->setScreenSize(Vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)));
}

void World::runGui() {
    Gui& gui = *gui_;
    gui.setScreenSize(Vec2(static_cast<float>(screen_.width), static_cast<float>(screen_.height)));
    // No hook to run: no code runs in the passes that could add one, so only their outcome is
    // left to make.
    if (guiList_.size() == 0) return gui.emptyFrame();
    gui.beginFrame();
    for (std::size_t pass = 0; pass < gui.passCount(); ++pass) {
        gui.beginPass(pass);
        // Each hook starts from the identity matrix, whatever the previous one set.
        dispatchGuiPass();
        gui.endPass();
    }
    gui.endFrame();
}

void World::compactLists() {
    updateList_.compact();
    fixedList_.compact();
    guiList_.compact();
    if (orderDirty_) sweepOrder();
}

void World::releaseGraveyard() {
    for (std::size_t i = 0; i < graveyard_.size(); ++i) {
        if (i + kAhead < graveyard_.size()) prefetchObject(graveyard_[i + kAhead].get());
        // Moved out first: a destructor that destroys more objects may grow the list.
        const std::unique_ptr<GameObject> dead = std::move(graveyard_[i]);
    }
    graveyard_.clear();
}

void World::collectGarbage() {
    if (hookDepth_ != 0) return;
    tasks_.collect();
    if (!componentGraveyard_.empty()) componentGraveyard_.clear();
    if (!graveyard_.empty()) releaseGraveyard();
}

void World::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    prefs_->save();
}

}  // namespace host
