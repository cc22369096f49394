/*
 * Converts component field values between JSON and C++ types, and keeps the table of component
 * classes through which fields and operations are reached by name. Each codec's read checks the
 * JSON shape first and reports failure through its return value and an error text, while write
 * produces a form meant for the matching read. Reference codecs also depend on the load context:
 * its object map has to hold a target's id before a field naming it is read. Operations take a
 * separate path: JSON or text becomes an OpArg of the declared kind, and invoke checks that kind
 * again before calling the stored function.
 */
#include "platform/core/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/NearestNames.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "platform/text/Numbers.h"

namespace host {

namespace {

// Reads exactly n floats from either a list or an object with the given keys, so [1, 2] and {"x":
// 1, "y": 2} give a Vec2 the same values. On failure out may already hold the earlier items, which
// is why callers pass a scratch array. The keys array must have at least n entries.
bool readFloats(const nlohmann::json& j, float* out, std::size_t n, const char* const* keys, std::string& error) {
    if (j.is_array()) {
        if (j.size() != n) {
            error = "expected a list of " + std::to_string(n) + " numbers";
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (!j[i].is_number()) {
                error = "expected a list of " + std::to_string(n) + " numbers";
                return false;
            }
            // The value is fetched as a double so that the range check happens before it is
            // narrowed to float.
            if (!toFiniteFloat(j[i].get<double>(), out[i])) {
                error = "item " + std::to_string(i) + ": expected a finite number that fits a 32-bit float";
                return false;
            }
        }
        return true;
    }
    if (j.is_object()) {
        for (std::size_t i = 0; i < n; ++i) {
            auto it = j.find(keys[i]);
            if (it == j.end() || !it->is_number()) {
                error = std::string("expected a number under \"") + keys[i] + "\"";
                return false;
            }
            if (!toFiniteFloat(it->get<double>(), out[i])) {
                error = std::string("expected a finite number that fits a 32-bit float under \"") + keys[i] + "\"";
                return false;
            }
        }
        // Every expected key has been found by now, so a different size can only mean extra keys.
        // For a Vec2, {"x": 1, "y": 2, "z": 3} passes the loop but has size 3 instead of 2 and is
        // refused.
        if (j.size() != n) {
            error = "unexpected keys in value";
            return false;
        }
        return true;
    }
    error = "expected a list of " + std::to_string(n) + " numbers";
    return false;
}

// Gathers the candidates for "did you mean" hints. The map has no defined order, so sorting gives
// the hint code the same input on every run. The copy and sort cost is paid just when an id lookup
// has failed.
std::vector<std::string> objectIds(const LoadContext& ctx) {
    std::vector<std::string> ids;
    ids.reserve(ctx.objects.size());
    for (const auto& entry : ctx.objects) ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

bool FieldCodec<bool>::read(const nlohmann::json& j, bool& out, LoadContext&, std::string& error) {
    if (!j.is_boolean()) {
        error = "expected true or false";
        return false;
    }
    out = j.get<bool>();
    return true;
}

bool FieldCodec<std::int32_t>::read(const nlohmann::json& j, std::int32_t& out, LoadContext&, std::string& error) {
    // A number written as 3.0 is stored as floating point and is refused here, even though its
    // value is whole. Reading into 64 bits first lets the range test see the real value:
    // 3000000000 exceeds 2147483647 and falls through to the error instead of wrapping.
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
            out = static_cast<std::int32_t>(v);
            return true;
        }
    }
    error = "expected a 32-bit integer";
    return false;
}

bool FieldCodec<float>::read(const nlohmann::json& j, float& out, LoadContext&, std::string& error) {
    if (!j.is_number()) {
        error = "expected a number";
        return false;
    }
    if (!toFiniteFloat(j.get<double>(), out)) {
        error = "expected a finite number";
        return false;
    }
    return true;
}

bool FieldCodec<std::string>::read(const nlohmann::json& j, std::string& out, LoadContext&, std::string& error) {
    if (!j.is_string()) {
        error = "expected a string";
        return false;
    }
    out = j.get<std::string>();
    return true;
}

bool FieldCodec<Vec2>::read(const nlohmann::json& j, Vec2& out, LoadContext&, std::string& error) {
    static const char* const keys[] = {"x", "y"};
    // The scratch array keeps out unchanged when a later item fails: with [1, "a"] the first float
    // is stored in v, then the read fails before the assignment below.
    float v[2];
    if (!readFloats(j, v, 2, keys, error)) return false;
    out = Vec2(v[0], v[1]);
    return true;
}

bool FieldCodec<Vec3>::read(const nlohmann::json& j, Vec3& out, LoadContext&, std::string& error) {
    static const char* const keys[] = {"x", "y", "z"};
    float v[3];
    if (!readFloats(j, v, 3, keys, error)) return false;
    out = Vec3(v[0], v[1], v[2]);
    return true;
}

bool FieldCodec<Rect>::read(const nlohmann::json& j, Rect& out, LoadContext&, std::string& error) {
    static const char* const keys[] = {"x", "y", "width", "height"};
    float v[4];
    if (!readFloats(j, v, 4, keys, error)) return false;
    out = Rect{v[0], v[1], v[2], v[3]};
    return true;
}

bool FieldCodec<KeyCode>::read(const nlohmann::json& j, KeyCode& out, LoadContext&, std::string& error) {
    // An integer is taken as the key code itself, which is the form write falls back to for keys
    // it has no name for.
    if (j.is_number_integer()) {
        out = static_cast<KeyCode>(j.get<int>());
        return true;
    }
    if (j.is_string()) {
        if (auto k = keyCodeFromName(j.get<std::string>())) {
            out = *k;
            return true;
        }
        error = "unknown key name \"" + j.get<std::string>() + "\"";
        return false;
    }
    error = "expected a key name or key code";
    return false;
}

bool FieldCodec<std::shared_ptr<const Texture2D>>::read(const nlohmann::json& j, std::shared_ptr<const Texture2D>& out,
                                                        LoadContext& ctx, std::string& error) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    // The order of these tests matters: indexing a const JSON object with an absent key is not
    // allowed, so contains must succeed before j["texture"] is evaluated.
    if (!j.is_object() || j.size() != 1 || !j.contains("texture") || !j["texture"].is_string()) {
        error = "expected {\"texture\": \"path\"}";
        return false;
    }
    const std::string path = j["texture"].get<std::string>();
    out = ctx.world.resources().loadTexture(path);
    // A texture that cannot be loaded does not fail the read. The field ends up empty, the log
    // gets a warning, and loading can go on; a malformed value, by contrast, is an error.
    if (!out) ctx.world.log().warning("Missing texture resource \"" + path + "\"");
    return true;
}

bool FieldCodec<Ref<GameObject>>::read(const nlohmann::json& j, Ref<GameObject>& out, LoadContext& ctx,
                                       std::string& error) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    if (!j.is_object() || j.size() != 1 || !j.contains("ref") || !j["ref"].is_string()) {
        error = "expected {\"ref\": \"object id\"}";
        return false;
    }
    const std::string id = j["ref"].get<std::string>();
    // The lookup covers just the objects of the scene being built, so an id that is not yet in the
    // map counts as unknown even if its object would be added later.
    auto it = ctx.objects.find(id);
    if (it == ctx.objects.end()) {
        error = "unknown object id '" + id + "'" + didYouMean(id, objectIds(ctx));
        return false;
    }
    out = Ref<GameObject>(it->second);
    return true;
}

void FieldCodec<bool>::write(const bool& v, const SaveContext&, nlohmann::json& out) { out = v; }
void FieldCodec<std::int32_t>::write(const std::int32_t& v, const SaveContext&, nlohmann::json& out) { out = v; }
void FieldCodec<float>::write(const float& v, const SaveContext&, nlohmann::json& out) { out = plainNumber(v); }
void FieldCodec<std::string>::write(const std::string& v, const SaveContext&, nlohmann::json& out) { out = v; }
void FieldCodec<Vec2>::write(const Vec2& v, const SaveContext&, nlohmann::json& out) {
    // Naming the array explicitly avoids the library's brace rules, which turn some nested lists
    // into objects. The order x, y must match the key order used by read, because a list carries
    // no names.
    out = nlohmann::json::array({plainNumber(v.x), plainNumber(v.y)});
}
void FieldCodec<Vec3>::write(const Vec3& v, const SaveContext&, nlohmann::json& out) {
    out = nlohmann::json::array({plainNumber(v.x), plainNumber(v.y), plainNumber(v.z)});
}
void FieldCodec<Rect>::write(const Rect& v, const SaveContext&, nlohmann::json& out) {
    out = nlohmann::json::array({plainNumber(v.x), plainNumber(v.y), plainNumber(v.width), plainNumber(v.height)});
}

void FieldCodec<KeyCode>::write(const KeyCode& v, const SaveContext&, nlohmann::json& out) {
    // A name when one reads back as the same key, else the code.
    static constexpr std::pair<KeyCode, const char*> kNamed[] = {
        {KeyCode::Tab, "Tab"},          {KeyCode::Return, "Return"},       {KeyCode::Escape, "Escape"},
        {KeyCode::Space, "Space"},      {KeyCode::Backspace, "Backspace"}, {KeyCode::Delete, "Delete"},
        {KeyCode::UpArrow, "Up"},       {KeyCode::DownArrow, "Down"},      {KeyCode::LeftArrow, "Left"},
        {KeyCode::RightArrow, "Right"},
    };
    for (const auto& [code, name] : kNamed) {
        if (code == v) {
            out = name;
            return;
        }
    }
    const int c = static_cast<int>(v);
    // Relies on letter and digit keys having their character value as code. Code 97 is written as
    // "a", while a code outside both ranges and the table above, such as 59, is written as the
    // number 59.
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        out = std::string(1, static_cast<char>(c));
    } else {
        out = c;
    }
}

void FieldCodec<std::shared_ptr<const Texture2D>>::write(const std::shared_ptr<const Texture2D>& v,
                                                         const SaveContext& ctx, nlohmann::json& out) {
    if (!v) {
        out = nullptr;
        return;
    }
    // Without a resource table, or when the table gives no path for this texture, the texture's
    // own name is written instead.
    const std::string path = ctx.resources != nullptr ? ctx.resources->pathOf(*v) : std::string();
    // The nested braces make an object with one key: the library treats a list of pairs that start
    // with a string as key and value.
    out = nlohmann::json{{"texture", path.empty() ? v->name() : path}};
}

void FieldCodec<Ref<GameObject>>::write(const Ref<GameObject>& v, const SaveContext&, nlohmann::json& out) {
    // A live object without a scene id is written as null too, since nothing in a file could point
    // to it. Reading that back gives an empty reference.
    if (!v || v->sceneId().empty()) {
        out = nullptr;
    } else {
        out = nlohmann::json{{"ref", v->sceneId()}};
    }
}

namespace detail {

bool isNull(const nlohmann::json& j) { return j.is_null(); }

bool listSize(const nlohmann::json& j, std::size_t& size) {
    if (!j.is_array()) return false;
    size = j.size();
    return true;
}

const nlohmann::json& listItem(const nlohmann::json& list, std::size_t i) { return list[i]; }

void makeList(nlohmann::json& out, std::size_t capacity) {
    out = nlohmann::json::array();
    // Access to the underlying array type works because the line above has just made the value an
    // array; on another kind of value get_ref would throw.
    out.get_ref<nlohmann::json::array_t&>().reserve(capacity);
}

// The returned reference may dangle once the list grows again, so fill each item before appending
// the next, as the vector codec does.
nlohmann::json& appendItem(nlohmann::json& list) { return list.emplace_back(); }

void writeComponentRef(const Component* c, const SaveContext& ctx, nlohmann::json& out) {
    // Null and liveness are tested before the owning object is touched, so a destroyed component
    // is written as null without asking for its object.
    if (c == nullptr || !c->isAlive() || c->gameObject().sceneId().empty()) {
        out = nullptr;
        return;
    }
    out = nlohmann::json{{"ref", c->gameObject().sceneId()}};
    // An unregistered class has no name to write, so "component" is left out. Reading it back then
    // picks the first component of the field's type on that object, which may be a different one.
    if (const TypeInfo* info = ctx.types.typeOf(*c)) out["component"] = info->name;
}

// Finds the object by id, then returns its first component that passes both the optional class
// name and the fits test. A JSON null is refused here as a wrong shape, so callers deal with null
// beforehand. The result is a plain pointer to a component still owned by its object.
Component* resolveComponentRef(const nlohmann::json& j, LoadContext& ctx, std::string& error,
                               const std::function<bool(Component*)>& fits) {
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string() ||
        j.size() != (j.contains("component") ? 2u : 1u) || (j.contains("component") && !j["component"].is_string())) {
        error = "expected {\"ref\": \"object id\", \"component\": \"Class\"}";
        return nullptr;
    }
    const std::string id = j["ref"].get<std::string>();
    auto it = ctx.objects.find(id);
    if (it == ctx.objects.end()) {
        error = "unknown object id '" + id + "'" + didYouMean(id, objectIds(ctx));
        return nullptr;
    }
    const std::string wanted = j.contains("component") ? j["component"].get<std::string>() : std::string();
    // Checking the class name up front separates a misspelt class, which gets a hint, from a known
    // class that this object merely lacks.
    if (!wanted.empty() && ctx.world.types().find(wanted) == nullptr) {
        error = "unknown class '" + wanted + "'" + didYouMean(wanted, ctx.world.types().names());
        return nullptr;
    }
    for (const auto& c : it->second->components()) {
        if (!wanted.empty()) {
            const TypeInfo* info = ctx.world.types().typeOf(*c);
            // The name is compared with the component's exact runtime class, so a subclass does
            // not match its base's name. When no class is named, fits alone decides, and the Ref
            // codec's dynamic_cast does accept subclasses.
            if (info == nullptr || info->name != wanted) continue;
        }
        if (fits(c.get())) return c.get();
    }
    error = "object '" + id + "' has no " + (wanted.empty() ? std::string("component of the wanted type") : wanted);
    return nullptr;
}

}  // namespace detail

// Returns null for an unknown name and the first match for a repeated one. The pointer leads into
// the fields vector, so adding another field may invalidate it.
const FieldInfo* TypeInfo::field(std::string_view fieldName) const {
    for (const auto& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view opName) const {
    for (const auto& o : operations) {
        if (o.name == opName) return &o;
    }
    return nullptr;
}

std::vector<std::string> TypeInfo::fieldNames() const {
    std::vector<std::string> out;
    out.reserve(fields.size());
    for (const auto& f : fields) out.push_back(f.name);
    return out;
}

std::vector<std::string> TypeInfo::operationNames() const {
    std::vector<std::string> out;
    out.reserve(operations.size());
    for (const auto& o : operations) out.push_back(o.name);
    return out;
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(types_.size());
    for (const auto& t : types_) out.push_back(t->name);
    return out;
}

// Registering a name again replaces the earlier entry in its old position and destroys it, so
// pointers previously obtained for that entry must not be kept. Other entries stay at their
// addresses when the vector grows, because it holds owning pointers; add relies on this when it
// goes on filling the TypeInfo after inserting it.
void TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
    for (auto& t : types_) {
        if (t->name == info->name) {
            t = std::move(info);
            return;
        }
    }
    types_.push_back(std::move(info));
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    for (const auto& t : types_) {
        if (t->name == name) return t.get();
    }
    return nullptr;
}

// Matches the exact type, not base classes. If one class is registered under two names, the entry
// earlier in the list is returned.
const TypeInfo* TypeRegistry::find(std::type_index type) const {
    for (const auto& t : types_) {
        if (t->type == type) return t.get();
    }
    return nullptr;
}

namespace {
const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an integer";
        case ArgKind::Float: return "a number";
        case ArgKind::String: return "a string";
    }
    return "?";
}

// Ties each ArgKind to the variant alternative it stands for. The wrappers made by TypeBuilder
// call std::get with the same pairing, so the two have to change together.
bool argFits(const OpArg& arg, ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return std::holds_alternative<std::monostate>(arg);
        case ArgKind::Int: return std::holds_alternative<std::int32_t>(arg);
        case ArgKind::Float: return std::holds_alternative<float>(arg);
        case ArgKind::String: return std::holds_alternative<std::string>(arg);
    }
    return false;
}
}  // namespace

// Looks the operation up under the component's exact runtime class, so operations registered just
// for a base class are not found. On a false return the operation has not been called.
bool TypeRegistry::invoke(Component& c, std::string_view op, const OpArg& arg, std::string& error) const {
    const TypeInfo* info = typeOf(c);
    const OperationInfo* operation = info != nullptr ? info->operation(op) : nullptr;
    if (operation == nullptr) {
        error = std::string(info != nullptr ? info->name : "component") + " has no operation '" + std::string(op) + "'";
        return false;
    }
    OpArg converted = arg;
    // An integer where a number is wanted is fine.
    if (operation->arg == ArgKind::Float && std::holds_alternative<std::int32_t>(arg))
        converted = static_cast<float>(std::get<std::int32_t>(arg));
    // This has to come before the call, because std::get in the stored wrappers throws when the
    // variant holds another alternative. Using info without a test is fine here, since an
    // operation was found through it.
    if (!argFits(converted, operation->arg)) {
        error = info->name + "." + operation->name + " takes " + argKindName(operation->arg);
        return false;
    }
    operation->call(c, converted);
    return true;
}

// The declared kind decides how the value is read, and out is written just on success. An
// operation without an argument requires JSON null, and a Float operation accepts integers as well
// as fractions.
bool opArgFromJson(const nlohmann::json& j, ArgKind kind, OpArg& out, std::string& error) {
    switch (kind) {
        case ArgKind::None:
            if (!j.is_null()) {
                error = "the operation takes no argument";
                return false;
            }
            out = std::monostate{};
            return true;
        case ArgKind::Int:
            if (j.is_number_integer() && j.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                j.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max()) {
                out = static_cast<std::int32_t>(j.get<std::int64_t>());
                return true;
            }
            error = "the operation takes a 32-bit integer";
            return false;
        case ArgKind::Float:
            if (float v = 0.0f; j.is_number() && toFiniteFloat(j.get<double>(), v)) {
                out = v;
                return true;
            }
            error = "the operation takes a finite number that fits a 32-bit float";
            return false;
        case ArgKind::String:
            if (j.is_string()) {
                out = j.get<std::string>();
                return true;
            }
            error = "the operation takes a string";
            return false;
    }
    return false;
}

// The kind, not the look of the text, selects the result: "12" becomes the integer 12, the float
// 12 or the string "12". On failure out keeps its earlier value.
bool opArgFromText(std::string_view text, ArgKind kind, OpArg& out, std::string& error) {
    switch (kind) {
        case ArgKind::None:
            if (!text.empty()) {
                error = "the operation takes no argument";
                return false;
            }
            out = std::monostate{};
            return true;
        case ArgKind::Int: {
            std::int32_t v = 0;
            // The type of v selects the parse, an integer here and a float in the next case.
            if (!parseWhole(text, v)) {
                error = "the operation takes a 32-bit integer";
                return false;
            }
            out = v;
            return true;
        }
        case ArgKind::Float: {
            float v = 0;
            if (!parseWhole(text, v)) {
                error = "the operation takes a number";
                return false;
            }
            out = v;
            return true;
        }
        // Any text is accepted unchanged, including empty text, so this case cannot fail.
        case ArgKind::String: out = std::string(text); return true;
    }
    return false;
}

}  // namespace host
