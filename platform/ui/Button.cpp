/*
 * Runs a button's click and converts the entries of its call list from and to JSON. Reading goes
 * in stages: the shape of the entry is checked, then the target id is looked up in the scene being
 * built, then the operation and its argument are checked against the registered types. The first
 * stage that fails sets the error text and ends the read. A click later walks the finished calls,
 * through World::invoke for a component and World::sendMessage for an object.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/NearestNames.h"
#include "platform/core/World.h"
#include "platform/text/Numbers.h"

namespace host {

void Button::click() {
    if (!isActiveAndEnabled()) return;
    World& w = world();
    for (std::size_t i = 0; i < calls_.size() && isAlive(); ++i) {
        const Call& call = calls_[i];
        // A component call whose component is gone does nothing; it does not fall back to a
        // message to the object, since the else belongs to toComponent.
        if (call.toComponent) {
            if (Component* c = call.component.get()) w.invoke(*c, call.operation, call.arg);
        } else if (GameObject* target = call.target.get()) {
            w.sendMessage(*target, call.operation, call.arg);
        }
    }
    if (isAlive()) onClick_.invoke(*this);
}

void Button::describe(TypeBuilder<Button>& t) {
    describeSelectable(t);
    // The scene name "onClick" maps to calls_; the member onClick_ holds the listeners added from
    // code and is not a scene field.
    t.field("onClick", &Button::calls_).field("color", &Button::color).operation("Click", &Button::click);
}

namespace {

bool isInt32(const nlohmann::json& j) {
    return j.is_number_integer() && j.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
           j.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
}

bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

/// The keys and their kinds, before any of them is looked up.
bool checkCallShape(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) return fail(error, "expected {\"target\": \"object id\", \"operation\": \"Name\"}");
    for (auto& [key, value] : j.items()) {
        if (key != "target" && key != "component" && key != "operation" && key != "arg")
            return fail(error, "unknown key '" + key + "'");
    }
    // The contains test comes first because operator[] on a const JSON object must not be given a
    // missing key. Once these checks pass, the string reads in FieldCodec::read cannot throw a
    // type error.
    if (!j.contains("target") || !j["target"].is_string()) return fail(error, "expected an object id under \"target\"");
    if (!j.contains("operation") || !j["operation"].is_string() || j["operation"].get<std::string>().empty())
        return fail(error, "expected an operation name under \"operation\"");
    if (j.contains("component") && !j["component"].is_string())
        return fail(error, "expected a class name under \"component\"");
    return true;
}

GameObject* findTarget(const std::string& id, const LoadContext& ctx, std::string& error) {
    auto it = ctx.objects.find(id);
    if (it != ctx.objects.end()) return it->second;
    std::vector<std::string> ids;
    ids.reserve(ctx.objects.size());
    for (const auto& entry : ctx.objects) ids.push_back(entry.first);
    // Sorted, so the suggestions do not depend on the iteration order of ctx.objects.
    std::sort(ids.begin(), ids.end());
    error = "unknown object id '" + id + "'" + didYouMean(id, ids);
    return nullptr;
}

// call.operation must be set before this runs. The class and operation names are checked before
// the target's components, so a misspelt name is reported as such rather than as a component the
// object lacks.
bool readComponentCall(const std::string& cls, const std::string& id, GameObject& target, const nlohmann::json& argJson,
                       const TypeRegistry& types, Button::Call& call, std::string& error) {
    const std::string& op = call.operation;
    const TypeInfo* type = types.find(cls);
    if (type == nullptr) return fail(error, "unknown class '" + cls + "'" + didYouMean(cls, types.names()));
    const OperationInfo* info = type->operation(op);
    if (info == nullptr)
        return fail(error, cls + " has no operation '" + op + "'" + didYouMean(op, type->operationNames()));
    Component* found = nullptr;
    for (const auto& c : target.components()) {
        // An exact match of the registered type; when the object has two components of the class,
        // the first one gets the call.
        if (types.typeOf(*c) == type) {
            found = c.get();
            break;
        }
    }
    if (found == nullptr) return fail(error, "object '" + id + "' has no " + cls);
    std::string why;
    if (!opArgFromJson(argJson, info->arg, call.arg, why)) return fail(error, cls + "." + op + ": " + why);
    call.component = Ref<Component>(found);
    call.toComponent = true;
    return true;
}

// A message: every component of the target that has the operation must take the arg.
bool readMessageCall(const std::string& id, GameObject& target, const nlohmann::json& argJson,
                     const TypeRegistry& types, Button::Call& call, std::string& error) {
    const std::string& op = call.operation;
    bool any = false;
    for (const auto& c : target.components()) {
        const TypeInfo* type = types.typeOf(*c);
        const OperationInfo* info = type != nullptr ? type->operation(op) : nullptr;
        if (info == nullptr) continue;
        OpArg arg;
        std::string why;
        if (!opArgFromJson(argJson, info->arg, arg, why)) return fail(error, type->name + "." + op + ": " + why);
        // The first component with the operation supplies the converted argument; later ones only
        // have to accept the same JSON.
        if (!any) call.arg = arg;
        any = true;
    }
    if (!any) return fail(error, "no component of object '" + id + "' has an operation '" + op + "'");
    // An integer stays one, so that integer and number operations both take it.
    if (isInt32(argJson)) call.arg = static_cast<std::int32_t>(argJson.get<std::int64_t>());
    return true;
}

}  // namespace

bool FieldCodec<Button::Call>::read(const nlohmann::json& j, Button::Call& out, LoadContext& ctx, std::string& error) {
    if (!checkCallShape(j, error)) return false;
    const std::string id = j["target"].get<std::string>();
    GameObject* target = findTarget(id, ctx, error);
    if (target == nullptr) return false;
    static const nlohmann::json kNoArg;
    // Both branches are const lvalues, so this refers to the value in j or to the static null
    // without a copy.
    const nlohmann::json& argJson = j.contains("arg") ? j["arg"] : kNoArg;
    const TypeRegistry& types = ctx.world.types();

    // Filled in a local, so a failed check leaves out as it was.
    Button::Call call;
    call.target = Ref<GameObject>(target);
    call.operation = j["operation"].get<std::string>();
    const bool ok = j.contains("component")
                        ? readComponentCall(j["component"].get<std::string>(), id, *target, argJson, types, call, error)
                        : readMessageCall(id, *target, argJson, types, call, error);
    if (!ok) return false;
    out = std::move(call);
    return true;
}

void FieldCodec<Button::Call>::write(const Button::Call& call, const SaveContext& ctx, nlohmann::json& out) {
    out = nlohmann::json::object();
    // For a live component the object comes from the component itself, otherwise from the stored
    // target.
    const GameObject* target = call.toComponent && call.component ? &call.component->gameObject() : call.target.get();
    out["target"] = target != nullptr ? nlohmann::json(target->sceneId()) : nlohmann::json(nullptr);
    if (call.toComponent && call.component) {
        if (const TypeInfo* info = ctx.types.typeOf(*call.component)) out["component"] = info->name;
    }
    out["operation"] = call.operation;
    std::visit(
        [&out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // A monostate is the absent argument: no "arg" key is written, and read then uses its
            // null JSON.
            if constexpr (std::is_same_v<V, float>) {
                out["arg"] = plainNumber(v);
            } else if constexpr (!std::is_same_v<V, std::monostate>) {
                out["arg"] = v;
            }
        },
        call.arg);
}

}  // namespace host
