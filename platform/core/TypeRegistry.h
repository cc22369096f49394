#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/input/KeyCode.h"
#include "platform/math/Math.h"

namespace host {

class World;
class Log;
class Texture2D;
class Resources;
class TypeRegistry;

/// The argument of an operation invoked by name.
using OpArg = std::variant<std::monostate, std::int32_t, float, std::string>;
enum class ArgKind { None, Int, Float, String };

/// What a field reader may resolve while a scene is being built.
struct LoadContext {
    World& world;
    /// Objects of the scene being built, by their id in the file.
    const std::unordered_map<std::string, GameObject*>& objects;
};

/// What a field writer needs to write a value back as a scene file would: class names of
/// referenced components, resource paths of textures (may be null).
struct SaveContext {
    const TypeRegistry& types;
    const Resources* resources = nullptr;
};

/// Reads a scene-set field value of type T from JSON. Specialise for new field types.
/// `read` returns false with a message in `error` when the value does not fit; the optional
/// `write` gives the value as a scene file would hold it, and `typeName` names the kind of value.
template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static bool read(const nlohmann::json& j, bool& out, LoadContext&, std::string& error);
    static void write(const bool& v, const SaveContext&, nlohmann::json& out);
    static constexpr const char* typeName = "bool";
};
template <>
struct FieldCodec<std::int32_t> {
    static bool read(const nlohmann::json& j, std::int32_t& out, LoadContext&, std::string& error);
    static void write(const std::int32_t& v, const SaveContext&, nlohmann::json& out);
    static constexpr const char* typeName = "int";
};
template <>
struct FieldCodec<float> {
    static bool read(const nlohmann::json& j, float& out, LoadContext&, std::string& error);
    static void write(const float& v, const SaveContext&, nlohmann::json& out);
    static constexpr const char* typeName = "number";
};
template <>
struct FieldCodec<std::string> {
    static bool read(const nlohmann::json& j, std::string& out, LoadContext&, std::string& error);
    static void write(const std::string& v, const SaveContext&, nlohmann::json& out);
    static constexpr const char* typeName = "string";
};
template <>
struct FieldCodec<Vec2> {
    static bool read(const nlohmann::json& j, Vec2& out, LoadContext&, std::string& error);
    static void write(const Vec2& v, const SaveContext&, nlohmann::json& out);
    static constexpr const char* typeName = "[x, y]";
};
template <>
struct FieldCodec<Vec3> {
    static bool read(const nlohmann::json& j, Vec3& out, LoadContext&, std::string& error);
    static void write(const Vec3& v, const SaveContext&, nlohmann::json& out);
    static constexpr const char* typeName = "[x, y, z]";
};
template <>
struct FieldCodec<Rect> {
    static bool read(const nlohmann::json& j, Rect& out, LoadContext&, std::string& error);
    static void write(const Rect& v, const SaveContext&, nlohmann::json& out);
    static constexpr const char* typeName = "[x, y, w, h]";
};
template <>
struct FieldCodec<KeyCode> {
    static bool read(const nlohmann::json& j, KeyCode& out, LoadContext&, std::string& error);
    static void write(const KeyCode& v, const SaveContext&, nlohmann::json& out);
    static constexpr const char* typeName = "key";
};
/// {"texture": "path"}; a missing resource gives an empty texture and a warning.
template <>
struct FieldCodec<std::shared_ptr<const Texture2D>> {
    static bool read(const nlohmann::json& j, std::shared_ptr<const Texture2D>& out, LoadContext&, std::string& error);
    static void write(const std::shared_ptr<const Texture2D>& v, const SaveContext& ctx, nlohmann::json& out);
    static constexpr const char* typeName = "texture";
};
/// {"ref": "object id"} or null.
template <>
struct FieldCodec<Ref<GameObject>> {
    static bool read(const nlohmann::json& j, Ref<GameObject>& out, LoadContext&, std::string& error);
    static void write(const Ref<GameObject>& v, const SaveContext&, nlohmann::json& out);
    static constexpr const char* typeName = "object reference";
};

namespace detail {
// Field codecs in templates reach JSON values only through these, so that a component header
// needs no more than the JSON declarations.
bool isNull(const nlohmann::json& j);
/// False when `j` is not a list.
bool listSize(const nlohmann::json& j, std::size_t& size);
const nlohmann::json& listItem(const nlohmann::json& list, std::size_t i);
/// Makes `out` an empty list.
void makeList(nlohmann::json& out, std::size_t capacity);
/// A new null item at the end of the list.
nlohmann::json& appendItem(nlohmann::json& list);
/// {"ref": "object id", "component": "Class"}; without "component" the first component of
/// the wanted type on that object.
Component* resolveComponentRef(const nlohmann::json& j, LoadContext& ctx, std::string& error,
                               const std::function<bool(Component*)>& fits);
/// {"ref": "object id", "component": "Class"}, or null for none or an object without an id.
void writeComponentRef(const Component* c, const SaveContext& ctx, nlohmann::json& out);
}  // namespace detail

template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static bool read(const nlohmann::json& j, Ref<C>& out, LoadContext& ctx, std::string& error) {
        if (detail::isNull(j)) {
            out.reset();
            return true;
        }
        Component* c =
            detail::resolveComponentRef(j, ctx, error, [](Component* x) { return dynamic_cast<C*>(x) != nullptr; });
        if (c == nullptr) return false;
        out = Ref<C>(dynamic_cast<C*>(c));
        return true;
    }
    static void write(const Ref<C>& v, const SaveContext& ctx, nlohmann::json& out) {
        detail::writeComponentRef(v.get(), ctx, out);
    }
    static constexpr const char* typeName = "component reference";
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static bool read(const nlohmann::json& j, std::vector<E>& out, LoadContext& ctx, std::string& error) {
        std::size_t size = 0;
        if (!detail::listSize(j, size)) {
            error = "expected a list";
            return false;
        }
        std::vector<E> values;
        values.reserve(size);
        for (std::size_t i = 0; i < size; ++i) {
            E value{};
            if (!FieldCodec<E>::read(detail::listItem(j, i), value, ctx, error)) {
                error = "item " + std::to_string(i) + ": " + error;
                return false;
            }
            values.push_back(std::move(value));
        }
        out = std::move(values);
        return true;
    }
    static void write(const std::vector<E>& v, const SaveContext& ctx, nlohmann::json& out) requires
        requires(const E& e, const SaveContext& c, nlohmann::json& o) {
        FieldCodec<E>::write(e, c, o);
    }
    {
        detail::makeList(out, v.size());
        for (const E& e : v) FieldCodec<E>::write(e, ctx, detail::appendItem(out));
    }
};

using FieldSetter = std::function<bool(Component&, const nlohmann::json&, LoadContext&, std::string&)>;
using FieldGetter = std::function<void(const Component&, const SaveContext&, nlohmann::json& out)>;
using OperationCall = std::function<void(Component&, const OpArg&)>;
/// Writes what the host keeps for a component beyond its fields (a label's text, a toggle's state).
using KeptStateWriter = std::function<void(const Component&, nlohmann::json&)>;

/// The name of a field's kind of value, for listings: "number", "list of string", ...
template <class M>
std::string fieldTypeName() {
    if constexpr (requires { FieldCodec<M>::typeName; }) {
        return FieldCodec<M>::typeName;
    } else if constexpr (requires(const M& m) {
                             m.begin();
                             typename M::value_type;
                         }) {
        return "list of " + fieldTypeName<typename M::value_type>();
    } else {
        return "value";
    }
}

struct FieldInfo {
    std::string name;
    FieldSetter set;
    /// Empty when the field's kind cannot be written back.
    FieldGetter get;
    std::string type;
};

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    OperationCall call;
};

/// A component class known by name: how to make it, its scene-set fields, its operations
/// invocable by name.
struct TypeInfo {
    std::string name;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<Component>()> create;
    std::uint8_t hooks = 0;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    /// Empty when the class keeps nothing beyond its fields.
    KeptStateWriter state;

    const FieldInfo* field(std::string_view fieldName) const;
    const OperationInfo* operation(std::string_view opName) const;
    std::vector<std::string> fieldNames() const;
    std::vector<std::string> operationNames() const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// A scene-set field bound to a member.
    template <class M>
    TypeBuilder& field(std::string name, M T::*member) {
        FieldGetter get;
        if constexpr (requires(const M& m, const SaveContext& s, nlohmann::json& o) {
                          FieldCodec<M>::write(m, s, o);
                      }) {
            get = [member](const Component& c, const SaveContext& s, nlohmann::json& out) {
                FieldCodec<M>::write(static_cast<const T&>(c).*member, s, out);
            };
        }
        info_.fields.push_back(
            FieldInfo{std::move(name),
                      [member](Component& c, const nlohmann::json& j, LoadContext& ctx, std::string& error) {
                          return FieldCodec<M>::read(j, static_cast<T&>(c).*member, ctx, error);
                      },
                      std::move(get), fieldTypeName<M>()});
        return *this;
    }
    /// A scene-set field with its own reader (and writer, when it can be written back).
    TypeBuilder& field(std::string name, FieldSetter setter, FieldGetter getter = {}, std::string type = "value") {
        info_.fields.push_back(FieldInfo{std::move(name), std::move(setter), std::move(getter), std::move(type)});
        return *this;
    }
    /// What the host keeps for the component beyond its fields, for state snapshots.
    TypeBuilder& state(std::function<void(const T&, nlohmann::json&)> write) {
        info_.state = [write = std::move(write)](const Component& c, nlohmann::json& out) {
            write(static_cast<const T&>(c), out);
        };
        return *this;
    }

    TypeBuilder& operation(std::string name, void (T::*fn)()) {
        return add(std::move(name), ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); });
    }
    TypeBuilder& operation(std::string name, void (T::*fn)(std::int32_t)) {
        return add(std::move(name), ArgKind::Int,
                   [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<std::int32_t>(a)); });
    }
    TypeBuilder& operation(std::string name, void (T::*fn)(float)) {
        return add(std::move(name), ArgKind::Float,
                   [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<float>(a)); });
    }
    TypeBuilder& operation(std::string name, void (T::*fn)(const std::string&)) {
        return add(std::move(name), ArgKind::String,
                   [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<std::string>(a)); });
    }
    /// An operation with a hand-written body.
    TypeBuilder& operation(std::string name, ArgKind arg, std::function<void(T&, const OpArg&)> body) {
        return add(std::move(name), arg,
                   [body = std::move(body)](Component& c, const OpArg& a) { body(static_cast<T&>(c), a); });
    }

private:
    TypeBuilder& add(std::string name, ArgKind arg, OperationCall call) {
        info_.operations.push_back(OperationInfo{std::move(name), arg, std::move(call)});
        return *this;
    }
    TypeInfo& info_;
};

/// Component classes by name. A class may declare `static void describe(host::TypeBuilder<T>&)`
/// to list its fields and operations (it can reach private members there).
class TypeRegistry {
public:
    template <class T>
    TypeBuilder<T> add(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->type = std::type_index(typeid(T));
        info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        info->hooks = hookMaskOf<T>();
        TypeInfo& ref = *info;
        insert(std::move(info));
        TypeBuilder<T> builder(ref);
        if constexpr (requires { T::describe(builder); }) T::describe(builder);
        return builder;
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    const TypeInfo* typeOf(const Component& c) const { return find(std::type_index(typeid(c))); }
    /// Every registered class, in registration order.
    const std::vector<std::unique_ptr<TypeInfo>>& all() const { return types_; }
    std::vector<std::string> names() const;

    /// Calls the named operation on `c`. Returns false (and says why in `error`) when the type
    /// has no such operation or the argument does not fit.
    bool invoke(Component& c, std::string_view op, const OpArg& arg, std::string& error) const;

private:
    void insert(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

/// Converts a JSON value to the argument an operation takes.
bool opArgFromJson(const nlohmann::json& j, ArgKind kind, OpArg& out, std::string& error);
/// Converts text (from a script line) to the argument an operation takes.
bool opArgFromText(std::string_view text, ArgKind kind, OpArg& out, std::string& error);

}  // namespace host
