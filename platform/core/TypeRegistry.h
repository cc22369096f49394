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

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/KeyCode.h"
#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace host {

class World;
class Log;
class Texture2D;

/// The argument of an operation invoked by name.
using OpArg = std::variant<std::monostate, std::int32_t, float, std::string>;
enum class ArgKind { None, Int, Float, String };

/// What a field reader may resolve while a scene is being built.
struct LoadContext {
    World& world;
    /// Objects of the scene being built, by their id in the file.
    const std::unordered_map<std::string, GameObject*>& objects;
};

/// Reads a scene-set field value of type T from JSON. Specialise for new field types.
/// `read` returns false with a message in `error` when the value does not fit.
template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static bool read(const nlohmann::json& j, bool& out, LoadContext&, std::string& error);
};
template <>
struct FieldCodec<std::int32_t> {
    static bool read(const nlohmann::json& j, std::int32_t& out, LoadContext&, std::string& error);
};
template <>
struct FieldCodec<float> {
    static bool read(const nlohmann::json& j, float& out, LoadContext&, std::string& error);
};
template <>
struct FieldCodec<std::string> {
    static bool read(const nlohmann::json& j, std::string& out, LoadContext&, std::string& error);
};
template <>
struct FieldCodec<Vec2> {
    static bool read(const nlohmann::json& j, Vec2& out, LoadContext&, std::string& error);
};
template <>
struct FieldCodec<Vec3> {
    static bool read(const nlohmann::json& j, Vec3& out, LoadContext&, std::string& error);
};
template <>
struct FieldCodec<Rect> {
    static bool read(const nlohmann::json& j, Rect& out, LoadContext&, std::string& error);
};
template <>
struct FieldCodec<KeyCode> {
    static bool read(const nlohmann::json& j, KeyCode& out, LoadContext&, std::string& error);
};
/// {"texture": "path"}; a missing resource gives an empty texture and a warning.
template <>
struct FieldCodec<std::shared_ptr<const Texture2D>> {
    static bool read(const nlohmann::json& j, std::shared_ptr<const Texture2D>& out, LoadContext&,
                     std::string& error);
};
/// {"ref": "object id"} or null.
template <>
struct FieldCodec<Ref<GameObject>> {
    static bool read(const nlohmann::json& j, Ref<GameObject>& out, LoadContext&, std::string& error);
};

namespace detail {
/// {"ref": "object id", "component": "Class"}; without "component" the first component of
/// the wanted type on that object.
Component* resolveComponentRef(const nlohmann::json& j, LoadContext& ctx, std::string& error,
                               const std::function<bool(Component*)>& fits);
}  // namespace detail

template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static bool read(const nlohmann::json& j, Ref<C>& out, LoadContext& ctx, std::string& error) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        Component* c = detail::resolveComponentRef(j, ctx, error,
                                                   [](Component* x) { return dynamic_cast<C*>(x) != nullptr; });
        if (c == nullptr) return false;
        out = Ref<C>(dynamic_cast<C*>(c));
        return true;
    }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static bool read(const nlohmann::json& j, std::vector<E>& out, LoadContext& ctx, std::string& error) {
        if (!j.is_array()) {
            error = "expected a list";
            return false;
        }
        std::vector<E> values;
        values.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            E value{};
            if (!FieldCodec<E>::read(j[i], value, ctx, error)) {
                error = "item " + std::to_string(i) + ": " + error;
                return false;
            }
            values.push_back(std::move(value));
        }
        out = std::move(values);
        return true;
    }
};

using FieldSetter = std::function<bool(Component&, const nlohmann::json&, LoadContext&, std::string&)>;
using OperationCall = std::function<void(Component&, const OpArg&)>;

struct FieldInfo {
    std::string name;
    FieldSetter set;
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

    const FieldInfo* field(std::string_view fieldName) const;
    const OperationInfo* operation(std::string_view opName) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// A scene-set field bound to a member.
    template <class M>
    TypeBuilder& field(std::string name, M T::*member) {
        info_.fields.push_back(FieldInfo{std::move(name), [member](Component& c, const nlohmann::json& j,
                                                                    LoadContext& ctx, std::string& error) {
                                             return FieldCodec<M>::read(j, static_cast<T&>(c).*member, ctx, error);
                                         }});
        return *this;
    }
    /// A scene-set field with its own reader.
    TypeBuilder& field(std::string name, FieldSetter setter) {
        info_.fields.push_back(FieldInfo{std::move(name), std::move(setter)});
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
        return add(std::move(name), arg, [body = std::move(body)](Component& c, const OpArg& a) {
            body(static_cast<T&>(c), a);
        });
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
