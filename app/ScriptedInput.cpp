/*
 * Turns an input script into a list of timed actions and plays them into a running world. Parsing
 * cuts each line into tokens; the third one, the verb, picks a parser from a table, which checks
 * the arguments and fills one Action. The first bad line empties the whole result, so no half-read
 * script comes back. Playing walks the list with a cursor that only moves forward and applies what
 * the game clock has reached. State files go straight to a handler, while picture files queue up
 * until the caller takes them.
 */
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

// `quoted` is kept because quotes carry meaning after the split: a quoted "at" is not the keyword,
// and `pref K "5"` stores text where `pref K 5` stores an integer.
struct Token {
    std::string text;
    bool quoted = false;
    // For a quoted token this is the opening quote itself, so a slice of the line from here keeps
    // the quotes.
    std::size_t begin = 0;  // offset in the line
};

/// Splits a line at blanks; "..." is one token (with \" and \\ inside); "#" outside quotes ends
/// the line. `end` is where the content (before any comment) ends.
bool tokenize(std::string_view line, std::vector<Token>& tokens, std::size_t& end, std::string& error) {
    // The caller reuses one vector for all lines, so the tokens of the line before must go first.
    tokens.clear();
    std::size_t i = 0;
    end = line.size();
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A "#" ends the content even in the middle of a word: `click A#b` clicks "A". A path that
        // holds "#" or a blank needs double quotes.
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
            // A double quote inside a bare word is an ordinary character: a"b" is one token of
            // four characters, not marked as quoted.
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

// The first live component whose registered type is exactly the one named. The class must be
// registered, as parseCall checks beforehand: an unknown name gives a null type, which would match
// a component that has no type either.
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
        // Dead and unregistered components are left out, as a "call" could not name them.
        if (const host::TypeInfo* t = c->isAlive() ? world.types().typeOf(*c) : nullptr) classes.push_back(t->name);
    }
    if (classes.empty()) return " (it has no components)";
    return " (it has " + host::joinAlternatives(classes, " and ") + ")";
}

/// One action line after its time, as the verb parsers see it.
struct ActionLine {
    // Mostly references into the caller's data, so an ActionLine must not outlive the call it is
    // built for. Parsers write their result through `a` and their reason through `error`.
    const std::vector<Token>& tokens;
    std::string_view line;
    std::size_t end;
    const host::TypeRegistry& types;
    const host::SceneRegistry& scenes;
    ScriptedInput::Action& a;
    std::string& error;

    // Tokens 0 to 2 are "at", the time and the verb. ScriptedInput::parse refuses lines with fewer
    // than three tokens, so the subtraction cannot wrap. `at 2 tap 10 20` has five tokens, hence
    // two arguments.
    std::size_t argc() const { return tokens.size() - 3; }
    const std::string& arg(std::size_t i) const { return tokens[3 + i].text; }
    bool want(std::size_t n, const char* usage) const {
        if (argc() == n) return true;
        error = std::string("expected \"") + usage + "\"";
        return false;
    }
    bool fail(std::string message) const {
        error = std::move(message);
        return false;
    }
};

// The path is not looked up here: parsing sees no world, and the object need only exist when the
// action applies.
bool parseClick(const ActionLine& l) {
    if (!l.want(1, "click PATH")) return false;
    l.a.kind = Kind::Click;
    l.a.path = l.arg(0);
    return true;
}

bool parseTap(const ActionLine& l) {
    if (!l.want(2, "tap X Y")) return false;
    l.a.kind = Kind::Tap;
    if (!host::parseWhole(l.arg(0), l.a.point.x) || !host::parseWhole(l.arg(1), l.a.point.y))
        return l.fail("tap needs two numbers");
    return true;
}

bool parseKey(const ActionLine& l) {
    if (!l.want(1, "key NAME")) return false;
    l.a.kind = Kind::Key;
    const auto key = host::keyCodeFromName(l.arg(0));
    if (!key) return l.fail("unknown key '" + l.arg(0) + "'");
    l.a.key = *key;
    return true;
}

// The text is cut from the raw line rather than joined from tokens, so inner runs of blanks and
// quotes survive: `type a  "b" # c` types a, two blanks, then b in its quotes. A single quoted
// token is the exception: its quotes go, its escapes are resolved, and blanks at its ends are
// kept.
bool parseType(const ActionLine& l) {
    l.a.kind = Kind::Type;
    if (l.argc() == 0) return l.fail("expected \"type TEXT\"");
    if (l.argc() == 1 && l.tokens[3].quoted) {
        l.a.name = l.arg(0);
    } else {
        std::string_view rest = l.line.substr(l.tokens[3].begin, l.end - l.tokens[3].begin);
        // Drops the blanks before a comment and the carriage return of a line that ends in CR LF.
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
            rest.remove_suffix(1);
        l.a.name = std::string(rest);
    }
    return true;
}

bool parseKeyboardDone(const ActionLine& l) {
    if (!l.want(0, "keyboard-done")) return false;
    l.a.kind = Kind::KeyboardDone;
    return true;
}

bool parseAxis(const ActionLine& l) {
    if (!l.want(2, "axis NAME VALUE")) return false;
    l.a.kind = Kind::Axis;
    l.a.name = l.arg(0);
    if (!host::parseWhole(l.arg(1), l.a.axis) || l.a.axis < -1.0f || l.a.axis > 1.0f)
        return l.fail("an axis value is a number from -1 to 1");
    return true;
}

// Checks class, operation and argument in that order, so the message names the first thing that is
// wrong. The argument is converted here to the kind the operation declares, which lets apply pass
// it on as it is.
bool parseCall(const ActionLine& l) {
    const std::size_t argc = l.argc();
    if (argc != 3 && argc != 4) return l.fail("expected \"call PATH CLASS OPERATION [ARG]\"");
    ScriptedInput::Action& a = l.a;
    a.kind = Kind::Call;
    a.path = l.arg(0);
    a.name = l.arg(1);
    a.operation = l.arg(2);
    const host::TypeInfo* type = l.types.find(a.name);
    if (type == nullptr) return l.fail("unknown class '" + a.name + "'" + host::didYouMean(a.name, l.types.names()));
    const host::OperationInfo* op = type->operation(a.operation);
    if (op == nullptr)
        return l.fail(a.name + " has no operation '" + a.operation + "'" +
                      host::didYouMean(a.operation, type->operationNames()));
    // An argument given as "" still counts as one, so an empty string can be passed on purpose,
    // while leaving it out is refused.
    if (op->arg != host::ArgKind::None && argc == 3) return l.fail(a.name + "." + a.operation + " takes an argument");
    std::string why;
    if (!host::opArgFromText(argc == 4 ? l.arg(3) : std::string(), op->arg, a.value, why))
        return l.fail(a.name + "." + a.operation + ": " + why);
    return true;
}

bool parseGlobal(const ActionLine& l) {
    if (!l.want(2, "global NAME VALUE")) return false;
    l.a.kind = Kind::Global;
    l.a.name = l.arg(0);
    std::int32_t i = 0;
    float f = 0.0f;
    // The integer reading must come first: 50 is also a number, and taken as a float it would miss
    // the integer write in apply. 2.5 fails here and becomes a float.
    if (host::parseWhole(l.arg(1), i)) {
        l.a.value = i;
    } else if (host::parseWhole(l.arg(1), f)) {
        l.a.value = f;
    } else {
        return l.fail("a global variable takes a number");
    }
    return true;
}

bool parsePref(const ActionLine& l) {
    if (!l.want(2, "pref KEY VALUE")) return false;
    l.a.kind = Kind::Pref;
    l.a.name = l.arg(0);
    std::int32_t i = 0;
    // want() has made sure that token 4, the VALUE, exists. The quotes alone decide for text, so
    // digits in quotes stay a string.
    if (l.tokens[4].quoted) {
        l.a.value = l.arg(1);
    } else if (host::parseWhole(l.arg(1), i)) {
        l.a.value = i;
    } else {
        return l.fail("a preference value is a 32-bit integer or a string in double quotes");
    }
    return true;
}

bool parseSnapshot(const ActionLine& l) {
    if (!l.want(1, "snapshot FILE.png")) return false;
    l.a.kind = Kind::Snapshot;
    l.a.path = l.arg(0);
    return true;
}

bool parseLoad(const ActionLine& l) {
    if (!l.want(1, "load SCENE")) return false;
    l.a.kind = Kind::Load;
    l.a.name = l.arg(0);
    // Checked while parsing, so a misspelled scene is refused before the run instead of midway
    // through it.
    if (!l.scenes.has(l.a.name))
        return l.fail("unknown scene '" + l.a.name + "'; the scenes are " +
                      host::joinAlternatives(l.scenes.names(), " and "));
    return true;
}

bool parseState(const ActionLine& l) {
    if (!l.want(1, "state FILE")) return false;
    l.a.kind = Kind::State;
    l.a.path = l.arg(0);
    return true;
}

struct Verb {
    const char* name;
    bool (*parse)(const ActionLine&);
    bool suggested;  // offered after an unknown action
};

// A new verb needs a row here, a parser that sets its kind, and a case in ScriptedInput::apply.
// Names match exactly, including case. A row with `suggested` false works like the others but is
// not offered as a correction.
constexpr Verb kVerbs[] = {
    {"click", parseClick, true},
    {"tap", parseTap, true},
    {"key", parseKey, true},
    {"type", parseType, true},
    {"keyboard-done", parseKeyboardDone, true},
    {"axis", parseAxis, true},
    {"call", parseCall, true},
    {"global", parseGlobal, true},
    {"pref", parsePref, true},
    {"snapshot", parseSnapshot, false},
    {"load", parseLoad, true},
    {"state", parseState, true},
};

bool parseAction(const std::vector<Token>& tokens, std::string_view line, std::size_t end,
                 const host::TypeRegistry& types, const host::SceneRegistry& scenes, ScriptedInput::Action& a,
                 std::string& error) {
    const std::string& verb = tokens[2].text;
    for (const Verb& v : kVerbs) {
        if (verb == v.name) return v.parse(ActionLine{tokens, line, end, types, scenes, a, error});
    }
    std::vector<std::string> suggested;
    for (const Verb& v : kVerbs) {
        if (v.suggested) suggested.emplace_back(v.name);
    }
    error = "unknown action '" + verb + "'" + host::didYouMean(verb, suggested);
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
    // "<=" lets the loop read the empty line after a final newline, and one empty line for an
    // empty text. Neither yields tokens, so an empty script parses to no actions. For the last
    // line `pos` becomes size + 1, which ends the loop.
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
        // Comes before the split, so that invalid bytes never reach an action or a message that
        // quotes the line.
        if (const std::string bad = host::utf8::invalidReason(line); !bad.empty()) return fail("the line is " + bad);
        if (!tokenize(line, tokens, end, why)) return fail(why);
        // Blank and comment-only lines are skipped but have been counted, so the numbers in
        // messages match the script's lines.
        if (tokens.empty()) continue;
        if (tokens[0].text != "at" || tokens[0].quoted || tokens.size() < 3)
            return fail("expected \"at SECONDS ACTION\"");
        Action a;
        a.line = number;
        // The same bound as a run's length: past it the game clock no longer counts in frames.
        constexpr double kLatest = 1e6;
        if (!host::parseWhole(tokens[1].text, a.at) || a.at < 0.0 || a.at > kLatest)
            return fail("'" + tokens[1].text + "' is not a time in seconds");
        // Equal times are allowed and keep their script order. applyDue relies on this order, as
        // it stops at the first action that is not yet due.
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
    // Catches up after a long frame: with actions at 0.5, 0.5 and 2 and the clock at 1, the first
    // two apply in this call and the third waits.
    while (next_ < actions_.size() && actions_[next_].at <= now) {
        // The cursor moves on before the action runs, so a failed action is counted once and not
        // tried again.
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
            // The first live control that accepts the activation takes the click; one that
            // declines lets the next component have its turn. Components that are not controls
            // give a null cast and are passed over.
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
            // A missing object and a missing component end up here together; the hint lists either
            // nearby paths or the classes the object does have.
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
                // The float copy is exact up to 16777216 in size; beyond that it may round, as
                // 16777217 becomes 16777216.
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
            // Calling an empty std::function would throw, so a run without a handler reports the
            // action as failed instead.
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
