#include "app/ScriptedInput.h"

#include <ostream>

#include "platform/core/NearestNames.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/World.h"
#include "platform/gui/Gui.h"
#include "platform/gui/TouchScreenKeyboard.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/text/Numbers.h"
#include "platform/text/Utf8.h"
#include "platform/ui/KeyboardInput.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Selectable.h"

namespace {

using Kind = ScriptedInput::Action::Kind;

struct Token {
    std::string text;
    bool quoted = false;
    std::size_t begin = 0;  // offset in the line
};

/// Splits a line at blanks; "..." is one token (with \" and \\ inside); "#" outside quotes ends
/// the line. `end` is where the content (before any comment) ends.
bool tokenize(std::string_view line, std::vector<Token>& tokens, std::size_t& end, std::string& error) {
    tokens.clear();
    std::size_t i = 0;
    end = line.size();
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') {
            end = i;
            break;
        }
        Token t;
        t.begin = i;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    t.text += line[i++];
                    continue;
                }
                t.text += d;
            }
            if (!closed) {
                error = "a double quote is not closed";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') {
                t.text += line[i++];
            }
        }
        tokens.push_back(std::move(t));
    }
    return true;
}

/// Outside text in a message stays on its line.
std::string shown(const std::string& text) { return host::escapeControlCharacters(text); }

host::Component* componentOf(host::World& world, host::GameObject& object, const std::string& cls) {
    const host::TypeInfo* type = world.types().find(cls);
    for (const auto& c : object.components()) {
        if (c->isAlive() && world.types().typeOf(*c) == type) return c.get();
    }
    return nullptr;
}

std::string pathHint(const host::World& world, const std::string& path) { return host::objectPathHint(world, path); }

/// The classes an object has, as a hint after "no CLASS at".
std::string classHint(const host::World& world, const host::GameObject& object) {
    std::vector<std::string> classes;
    for (const auto& c : object.components()) {
        if (const host::TypeInfo* t = c->isAlive() ? world.types().typeOf(*c) : nullptr) classes.push_back(t->name);
    }
    if (classes.empty()) return " (it has no components)";
    return " (it has " + host::joinAlternatives(classes, " and ") + ")";
}

bool parseAction(const std::vector<Token>& tokens, std::string_view line, std::size_t end,
                 const host::TypeRegistry& types, const host::SceneRegistry& scenes, ScriptedInput::Action& a,
                 std::string& error) {
    const std::string& verb = tokens[2].text;
    const std::size_t argc = tokens.size() - 3;
    auto want = [&](std::size_t n, const char* usage) {
        if (argc == n) return true;
        error = std::string("expected \"") + usage + "\"";
        return false;
    };
    auto arg = [&](std::size_t i) -> const std::string& { return tokens[3 + i].text; };

    if (verb == "click") {
        if (!want(1, "click PATH")) return false;
        a.kind = Kind::Click;
        a.path = arg(0);
        return true;
    }
    if (verb == "tap") {
        if (!want(2, "tap X Y")) return false;
        a.kind = Kind::Tap;
        if (!host::parseWhole(arg(0), a.point.x) || !host::parseWhole(arg(1), a.point.y)) {
            error = "tap needs two numbers";
            return false;
        }
        return true;
    }
    if (verb == "key") {
        if (!want(1, "key NAME")) return false;
        a.kind = Kind::Key;
        const auto key = host::keyCodeFromName(arg(0));
        if (!key) {
            error = "unknown key '" + arg(0) + "'";
            return false;
        }
        a.key = *key;
        return true;
    }
    if (verb == "type") {
        a.kind = Kind::Type;
        if (argc == 0) {
            error = "expected \"type TEXT\"";
            return false;
        }
        if (argc == 1 && tokens[3].quoted) {
            a.name = arg(0);
        } else {
            std::string_view rest = line.substr(tokens[3].begin, end - tokens[3].begin);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
                rest.remove_suffix(1);
            a.name = std::string(rest);
        }
        return true;
    }
    if (verb == "keyboard-done") {
        if (!want(0, "keyboard-done")) return false;
        a.kind = Kind::KeyboardDone;
        return true;
    }
    if (verb == "axis") {
        if (!want(2, "axis NAME VALUE")) return false;
        a.kind = Kind::Axis;
        a.name = arg(0);
        if (!host::parseWhole(arg(1), a.axis) || a.axis < -1.0f || a.axis > 1.0f) {
            error = "an axis value is a number from -1 to 1";
            return false;
        }
        return true;
    }
    if (verb == "call") {
        if (argc != 3 && argc != 4) {
            error = "expected \"call PATH CLASS OPERATION [ARG]\"";
            return false;
        }
        a.kind = Kind::Call;
        a.path = arg(0);
        a.name = arg(1);
        a.operation = arg(2);
        const host::TypeInfo* type = types.find(a.name);
        if (type == nullptr) {
            error = "unknown class '" + a.name + "'" + host::didYouMean(a.name, types.names());
            return false;
        }
        const host::OperationInfo* op = type->operation(a.operation);
        if (op == nullptr) {
            error = a.name + " has no operation '" + a.operation + "'" +
                    host::didYouMean(a.operation, type->operationNames());
            return false;
        }
        if (op->arg != host::ArgKind::None && argc == 3) {
            error = a.name + "." + a.operation + " takes an argument";
            return false;
        }
        std::string why;
        if (!host::opArgFromText(argc == 4 ? arg(3) : std::string(), op->arg, a.value, why)) {
            error = a.name + "." + a.operation + ": " + why;
            return false;
        }
        return true;
    }
    if (verb == "global") {
        if (!want(2, "global NAME VALUE")) return false;
        a.kind = Kind::Global;
        a.name = arg(0);
        std::int32_t i = 0;
        float f = 0.0f;
        if (host::parseWhole(arg(1), i)) {
            a.value = i;
        } else if (host::parseWhole(arg(1), f)) {
            a.value = f;
        } else {
            error = "a global variable takes a number";
            return false;
        }
        return true;
    }
    if (verb == "pref") {
        if (!want(2, "pref KEY VALUE")) return false;
        a.kind = Kind::Pref;
        a.name = arg(0);
        std::int32_t i = 0;
        if (tokens[4].quoted) {
            a.value = arg(1);
        } else if (host::parseWhole(arg(1), i)) {
            a.value = i;
        } else {
            error = "a preference value is a 32-bit integer or a string in double quotes";
            return false;
        }
        return true;
    }
    if (verb == "snapshot") {
        if (!want(1, "snapshot FILE.png")) return false;
        a.kind = Kind::Snapshot;
        a.path = arg(0);
        return true;
    }
    if (verb == "load") {
        if (!want(1, "load SCENE")) return false;
        a.kind = Kind::Load;
        a.name = arg(0);
        if (!scenes.has(a.name)) {
            error = "unknown scene '" + a.name + "'; the scenes are " + host::joinAlternatives(scenes.names(), " and ");
            return false;
        }
        return true;
    }
    if (verb == "state") {
        if (!want(1, "state FILE")) return false;
        a.kind = Kind::State;
        a.path = arg(0);
        return true;
    }
    static const std::vector<std::string> kVerbs = {"click", "tap",    "key",  "type", "keyboard-done", "axis",
                                                    "call",  "global", "pref", "load", "state"};
    error = "unknown action '" + verb + "'" + host::didYouMean(verb, kVerbs);
    return false;
}

}  // namespace

bool ScriptedInput::parse(std::string_view text, const host::TypeRegistry& types, const host::SceneRegistry& scenes,
                          std::vector<Action>& out, std::string& error) {
    out.clear();
    std::vector<Token> tokens;
    int number = 0;
    double last = 0.0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++number;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            out.clear();
            return false;
        };
        std::size_t end = 0;
        std::string why;
        if (const std::string bad = host::utf8::invalidReason(line); !bad.empty()) return fail("the line is " + bad);
        if (!tokenize(line, tokens, end, why)) return fail(why);
        if (tokens.empty()) continue;
        if (tokens[0].text != "at" || tokens[0].quoted || tokens.size() < 3)
            return fail("expected \"at SECONDS ACTION\"");
        Action a;
        a.line = number;
        // The same bound as a run's length: past it the game clock no longer counts in frames.
        constexpr double kLatest = 1e6;
        if (!host::parseWhole(tokens[1].text, a.at) || a.at < 0.0 || a.at > kLatest)
            return fail("'" + tokens[1].text + "' is not a time in seconds");
        if (a.at < last) return fail("the lines are not in time order");
        last = a.at;
        if (!parseAction(tokens, line, end, types, scenes, a, why)) return fail(why);
        out.push_back(std::move(a));
    }
    return true;
}

std::size_t ScriptedInput::applyDue(host::World& world, std::ostream& diag) {
    // A little slack: sixty frames of 1/60 s add up to a hair under one second.
    const double now = world.time().timeAsDouble() + 1e-6;
    std::size_t failed = 0;
    while (next_ < actions_.size() && actions_[next_].at <= now) {
        const Action& a = actions_[next_++];
        if (!apply(world, a, diag)) ++failed;
    }
    return failed;
}

bool ScriptedInput::apply(host::World& world, const Action& a, std::ostream& diag) {
    const std::string where = "input line " + std::to_string(a.line) + ": ";
    switch (a.kind) {
        case Kind::Click: {
            host::GameObject* object = world.findByPath(a.path);
            if (object == nullptr) {
                diag << where << "no object at '" << shown(a.path) << "'" << pathHint(world, a.path) << "\n";
                return false;
            }
            if (!object->activeInHierarchy()) {
                diag << where << "'" << shown(a.path) << "' is inactive\n";
                return false;
            }
            for (const auto& c : object->components()) {
                auto* control = dynamic_cast<host::Selectable*>(c.get());
                if (control != nullptr && control->isAlive() && control->activate()) return true;
            }
            diag << where << "'" << shown(a.path) << "' has no button, toggle or input field\n";
            return false;
        }
        case Kind::Tap: host::pointerTap(world, a.point); return true;
        case Kind::Key: host::keyDown(world, a.key, host::characterOf(a.key)); return true;
        case Kind::Type:
            if (!host::typeText(world, a.name)) {
                diag << where
                     << "the typed text reaches nothing: no on-screen keyboard is open and no text field has the "
                        "focus\n";
                return false;
            }
            return true;
        case Kind::KeyboardDone:
            if (host::TouchScreenKeyboard* keyboard = world.gui().keyboard();
                keyboard != nullptr && keyboard->active()) {
                keyboard->finish();
            } else {
                diag << where << "no on-screen keyboard is open\n";
                return false;
            }
            return true;
        case Kind::Axis: world.input().setAxis(a.name, a.axis); return true;
        case Kind::Call: {
            host::GameObject* object = world.findByPath(a.path);
            host::Component* component = object != nullptr ? componentOf(world, *object, a.name) : nullptr;
            if (component == nullptr) {
                diag << where << "no " << shown(a.name) << " at '" << shown(a.path) << "'"
                     << (object == nullptr ? pathHint(world, a.path) : classHint(world, *object)) << "\n";
                return false;
            }
            world.invoke(*component, a.operation, a.value);
            return true;
        }
        case Kind::Global:
            // An integer is readable both ways, so "global Health 50" works for a float reader.
            if (const auto* i = std::get_if<std::int32_t>(&a.value)) {
                world.globals().setInt(a.name, *i);
                world.globals().setFloat(a.name, static_cast<float>(*i));
            } else {
                world.globals().setFloat(a.name, std::get<float>(a.value));
            }
            return true;
        case Kind::Pref:
            if (const auto* i = std::get_if<std::int32_t>(&a.value)) {
                world.prefs().setInt(a.name, *i);
            } else {
                world.prefs().setString(a.name, std::get<std::string>(a.value));
            }
            return true;
        case Kind::Load: world.requestSceneLoad(a.name); return true;
        case Kind::State:
            if (!stateHandler_) {
                diag << where << "state snapshots are not taken here\n";
                return false;
            }
            stateHandler_(a.path);
            return true;
        case Kind::Snapshot: snapshots_.push_back(a.path); return true;
    }
    return false;
}
