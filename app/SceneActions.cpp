/*
 * Carries out operations that each take one text: writing preferences and globals, switching
 * objects, requesting scenes and calling an operation of a component by name. The KEY=VALUE ones
 * cut their text with split and check the value before they change anything; bad input ends in a
 * warning on the log and no change. Invoke looks up an object, a component and an operation in
 * turn, then hands over to the world, or to itself for a nested Invoke.
 */
#include "app/SceneActions.h"

#include <cstdint>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/NearestNames.h"
#include "platform/core/World.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/text/Numbers.h"
#include "platform/ui/InputField.h"

void SceneActions::describe(host::TypeBuilder<SceneActions>& t) {
    // Invoke and other callers by name find the operations through these strings, so changing one
    // breaks the texts that use it.
    t.operation("SetPrefInt", &SceneActions::SetPrefInt)
        .operation("SetPrefString", &SceneActions::SetPrefString)
        .operation("SetGlobalInt", &SceneActions::SetGlobalInt)
        .operation("SetGlobalFloat", &SceneActions::SetGlobalFloat)
        .operation("SetGlobalIntFromField", &SceneActions::SetGlobalIntFromField)
        .operation("SetActive", &SceneActions::SetActive)
        .operation("LoadScene", &SceneActions::LoadScene)
        .operation("LoadPreviousScene", &SceneActions::LoadPreviousScene)
        .operation("Invoke", &SceneActions::Invoke);
}

// Cuts at the first '=': "a=b=c" gives key "a" and value "b=c", and "a=" an empty value. An empty
// key is refused. Blanks are kept, and `op` serves only to name the caller in the warning.
bool SceneActions::split(const char* op, const std::string& text, std::string& key, std::string& value) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        log().warning(std::string("SceneActions.") + op + ": expected KEY=VALUE, got '" + text + "'");
        return false;
    }
    key = text.substr(0, eq);
    value = text.substr(eq + 1);
    return true;
}

void SceneActions::SetPrefInt(const std::string& keyValue) {
    std::string key, value;
    if (!split("SetPrefInt", keyValue, key, value)) return;
    // Parsed before the store is touched, so a bad number leaves the stored value alone.
    std::int32_t number = 0;
    if (!host::parseWhole(value, number)) {
        log().warning("SceneActions.SetPrefInt: '" + value + "' is not a 32-bit integer");
        return;
    }
    prefs().setInt(key, number);
}

void SceneActions::SetPrefString(const std::string& keyValue) {
    std::string key, value;
    if (!split("SetPrefString", keyValue, key, value)) return;
    // No check on the value: "name=" passes on an empty string.
    prefs().setString(key, value);
}

void SceneActions::SetGlobalInt(const std::string& nameValue) {
    std::string name, value;
    if (!split("SetGlobalInt", nameValue, name, value)) return;
    std::int32_t number = 0;
    if (!host::parseWhole(value, number)) {
        log().warning("SceneActions.SetGlobalInt: '" + value + "' is not a 32-bit integer");
        return;
    }
    globals().setInt(name, number);
}

void SceneActions::SetGlobalFloat(const std::string& nameValue) {
    std::string name, value;
    if (!split("SetGlobalFloat", nameValue, name, value)) return;
    float number = 0.0f;
    if (!host::parseWhole(value, number)) {
        log().warning("SceneActions.SetGlobalFloat: '" + value + "' is not a number");
        return;
    }
    globals().setFloat(name, number);
}

// The name of the global comes first, then the path of the object whose input field is read, as it
// stands at this moment. A missing object and one without an input field give the same warning.
void SceneActions::SetGlobalIntFromField(const std::string& namePath) {
    std::string name, path;
    if (!split("SetGlobalIntFromField", namePath, name, path)) return;
    host::GameObject* object = world().findByPath(path);
    auto* field = object != nullptr ? object->getComponent<host::InputField>() : nullptr;
    if (field == nullptr) {
        log().warning("SceneActions.SetGlobalIntFromField: no input field at '" + path + "'");
        return;
    }
    std::int32_t number = 0;
    if (!host::parseWhole(field->text(), number)) {
        log().warning("SceneActions.SetGlobalIntFromField: '" + field->text() + "' in '" + path +
                      "' is not a 32-bit integer");
        return;
    }
    globals().setInt(name, number);
}

void SceneActions::SetActive(const std::string& pathValue) {
    std::string path, value;
    if (!split("SetActive", pathValue, path, value)) return;
    // Only these two exact words count; "1" or "True" is refused before the object is looked up.
    if (value != "true" && value != "false") {
        log().warning("SceneActions.SetActive: expected true or false, got '" + value + "'");
        return;
    }
    host::GameObject* object = world().findByPath(path);
    if (object == nullptr) {
        log().warning("SceneActions.SetActive: no object at '" + path + "'" + host::objectPathHint(world(), path));
        return;
    }
    object->setActive(value == "true");
}

void SceneActions::LoadScene(const std::string& scene) { world().requestSceneLoad(scene); }

// The fallback is used when the world has no previous scene, as its empty name shows.
void SceneActions::LoadPreviousScene(const std::string& fallback) {
    const std::string& previous = world().previousSceneName();
    world().requestSceneLoad(previous.empty() ? fallback : previous);
}

namespace {

// A fixed set of characters: std::isspace would depend on the locale and is undefined for negative
// char values.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

/// The next blank-separated word of `text`, which moves past it.
std::string_view nextWord(std::string_view& text) {
    // For "  a b" this returns "a" and leaves " b". Text with only blanks gives an empty word and
    // becomes empty.
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !isBlank(text[j])) ++j;
    const std::string_view word = text.substr(i, j - i);
    text.remove_prefix(j);
    return word;
}

}  // namespace

void SceneActions::Invoke(const std::string& call) { invokeText(call); }

void SceneActions::invokeText(std::string_view call) {
    // Views into the text, not copies: a nested Invoke passes on the rest of this very text.
    std::string_view rest = call;
    // Each call takes its word off the front of `rest`, so these three must stay in this order.
    // "Menu SceneActions SetPrefInt a=1" gives the path, class and operation, and leaves "a=1" as
    // the argument. A path with a blank in it cannot be written this way.
    const std::string_view path = nextWord(rest);
    const std::string_view cls = nextWord(rest);
    const std::string_view op = nextWord(rest);
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    // The argument runs to the end of its line and keeps its inner blanks.
    const std::string_view arg = rest.substr(0, rest.find('\n'));
    // Words are taken in turn, so an empty third one covers a missing path or class too.
    if (op.empty()) {
        log().warning("SceneActions.Invoke: expected PATH CLASS OPERATION [ARG], got '" + std::string(call) + "'");
        return;
    }
    host::GameObject* target = world().findByPath(path);
    if (target == nullptr) {
        log().warning("SceneActions.Invoke: no object at '" + std::string(path) + "'" +
                      host::objectPathHint(world(), path));
        return;
    }
    const host::TypeInfo* type = world().types().find(cls);
    host::Component* component = nullptr;
    if (type != nullptr) {
        // Takes the first live component whose registered type is exactly this one; further ones
        // of the same class are not reached.
        for (const auto& c : target->components()) {
            if (c->isAlive() && world().types().typeOf(*c) == type) {
                component = c.get();
                break;
            }
        }
    }
    if (component == nullptr) {
        // Similar class names are suggested only if the class is unknown; for a known one the name
        // is right and the object lacks it.
        log().warning("SceneActions.Invoke: '" + std::string(path) + "' has no component " + std::string(cls) +
                      (type == nullptr ? host::didYouMean(cls, world().types().names()) : std::string()));
        return;
    }
    const host::OperationInfo* info = type->operation(op);
    if (info == nullptr) {
        log().warning("SceneActions.Invoke: " + std::string(cls) + " has no operation '" + std::string(op) + "'" +
                      host::didYouMean(op, type->operationNames()));
        return;
    }
    // A nested Invoke is handled here to pass on the view without copying. The call stack is asked
    // first and can refuse, which keeps an Invoke that names itself from recursing without end; a
    // refusal is logged only when `tripped` is set.
    if (auto* nested = dynamic_cast<SceneActions*>(component); nested != nullptr && op == "Invoke") {
        bool tripped = false;
        if (!world().calls().enter(*nested, info->name, tripped)) {
            if (tripped) log().warning(world().calls().describeRefusal(*nested, info->name, world().types()));
            return;
        }
        const host::CallStack::Scope scope(world().calls());
        nested->invokeText(arg);
        return;
    }
    host::OpArg value;
    std::string error;
    // Converts the text to the kind of argument the operation declares; if that fails, the
    // operation is not called.
    if (!host::opArgFromText(arg, info->arg, value, error)) {
        log().warning("SceneActions.Invoke: " + std::string(cls) + "." + std::string(op) + ": " + error);
        return;
    }
    world().invoke(*component, op, value);
}
