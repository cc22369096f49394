/*
 * Turns a parsed JSON scene into objects with parents, components and field values, in passes that
 * each rely on the ones before. One shared record carries the id table, the ids by file position
 * and the queue of components awaiting their fields from pass to pass. A pass that meets something
 * it can't accept empties the output, writes one message and returns false, which stops the chain,
 * so the caller gets either the whole scene or nothing. Unknown keys are refused rather than
 * skipped.
 */
#include "platform/core/SceneBuilder.h"

#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/core/NearestNames.h"
#include "platform/core/SlabPool.h"
#include "platform/core/World.h"

namespace host {

namespace {

// makeObjects refuses keys not listed here, so a new key must be added before a pass can read it.
const std::unordered_set<std::string> kObjectKeys = {"id",       "name",  "tag",   "active",    "parent",
                                                     "position", "euler", "scale", "components"};
const std::unordered_set<std::string> kComponentKeys = {"class", "enabled", "fields"};

struct Failure {
    std::string source;
    std::string* error;
    // Builds the message from the parts that are known: source "menu", object "door" and field
    // "tag" give "Scene menu: object 'door' field 'tag': expected a string", while an empty object
    // or field leaves its part out. Returns false so that callers can return the call itself.
    bool fail(std::string_view object, std::string_view field, const std::string& what) const {
        std::string msg = "Scene " + source;
        if (!object.empty()) msg += ": object '" + std::string(object) + "'";
        if (!field.empty()) msg += " field '" + std::string(field) + "'";
        msg += ": " + what;
        *error = std::move(msg);
        return false;
    }
};

// A missing key counts as success and leaves `out` untouched, so the caller's initial value serves
// as the default.
bool readVec3(const nlohmann::json& obj, const char* key, Vec3& out, World& world,
              const std::unordered_map<std::string, GameObject*>& ids, std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    LoadContext ctx{world, ids};
    return FieldCodec<Vec3>::read(*it, out, ctx, error);
}

}  // namespace

bool SceneBuilder::build(World& world, const nlohmann::json& description, std::string_view source,
                         std::vector<std::unique_ptr<GameObject>>& out, std::string& error) {
    // Its objects and components come from an arena of its own, in the order they are made.
    const SlabPool::Arena arena;
    // No reader may throw past the loader: a scene loaded mid-run must never end the run.
    try {
        return buildObjects(world, description, source, out, error);
    } catch (const std::exception& e) {
        // An exception bypasses refuse, so the objects made so far are dropped here to keep the
        // rule that failure leaves an empty list.
        out.clear();
        error = "Scene " + std::string(source) + ": " + e.what();
        return false;
    }
}

struct SceneBuilder::Build {
    // An attached component waiting for its fields. `object` indexes idOf and `out`; `fields`
    // points into the description, which must therefore outlive the build, and is null when the
    // file gives none.
    struct Pending {
        std::size_t object;
        Component* component;
        const TypeInfo* type;
        const nlohmann::json* fields;
    };

    World& world;
    std::vector<std::unique_ptr<GameObject>>& out;
    const Failure f;
    std::unordered_map<std::string, GameObject*> ids;
    // idOf[i], out[i] and entry i of the file's list are the same object; the later passes rely on
    // it.
    std::vector<std::string> idOf;
    std::vector<Pending> pending;

    // Clearing `out` destroys the objects and leaves the pointers in `ids` dangling, so a pass
    // must return at once after this. The id strings are copies and still good for the message.
    bool refuse(std::string_view object, std::string_view field, const std::string& what) {
        out.clear();
        return f.fail(object, field, what);
    }
};

bool SceneBuilder::buildObjects(World& world, const nlohmann::json& description, std::string_view source,
                                std::vector<std::unique_ptr<GameObject>>& out, std::string& error) {
    out.clear();
    Build b{world, out, Failure{std::string(source), &error}, {}, {}, {}};

    if (!description.is_object() || !description.contains("objects") || !description["objects"].is_array())
        return b.refuse("", "", "expected an object with a list \"objects\"");
    for (auto& [key, value] : description.items()) {
        if (key != "objects" && key != "name") return b.refuse("", "", "unknown key '" + key + "'");
    }

    const nlohmann::json& objects = description["objects"];
    if (objects.size() > kMaxObjects)
        return b.refuse(
            "", "", std::to_string(objects.size()) + " objects, more than the limit of " + std::to_string(kMaxObjects));

    // Objects first, so that any field can refer to any object of the file.
    return makeObjects(b, objects) && linkParents(b, objects) && attachComponents(b, objects) && setFields(b) &&
           applyOverrides(b);
}

bool SceneBuilder::makeObjects(Build& b, const nlohmann::json& objects) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Until an object's id has been read, messages call it by its position counted from zero:
        // the third entry is "#2".
        const nlohmann::json& o = objects[i];
        // Appended rather than "#" + ...: GCC 12 warns falsely (-Wrestrict) on that form at -O2.
        std::string label = "#";
        label += std::to_string(i);
        if (!o.is_object()) return b.refuse(label, "", "expected an object");
        // The order of these tests matters: indexing a const JSON object by a key it lacks is
        // undefined, so contains comes first.
        if (!o.contains("id") || !o["id"].is_string() || o["id"].get<std::string>().empty())
            return b.refuse(label, "id", "expected a non-empty string");
        const std::string id = o["id"].get<std::string>();
        if (b.ids.count(id) != 0) return b.refuse(id, "id", "duplicate id");
        for (auto& [key, value] : o.items()) {
            if (kObjectKeys.count(key) == 0) return b.refuse(id, key, "unknown key");
        }
        std::string name = id;
        if (o.contains("name")) {
            if (!o["name"].is_string()) return b.refuse(id, "name", "expected a string");
            name = o["name"].get<std::string>();
        }
        auto object = std::make_unique<GameObject>(b.world, name);
        object->setSceneId(id);
        if (o.contains("tag")) {
            if (!o["tag"].is_string()) return b.refuse(id, "tag", "expected a string");
            object->setTag(o["tag"].get<std::string>());
        }
        if (o.contains("active")) {
            if (!o["active"].is_boolean()) return b.refuse(id, "active", "expected true or false");
            object->activeSelf_ = o["active"].get<bool>();
        }
        Vec3 position{0.0f}, euler{0.0f}, scale{1.0f};
        std::string why;
        if (!readVec3(o, "position", position, b.world, b.ids, why)) return b.refuse(id, "position", why);
        if (!readVec3(o, "euler", euler, b.world, b.ids, why)) return b.refuse(id, "euler", why);
        if (!readVec3(o, "scale", scale, b.world, b.ids, why)) return b.refuse(id, "scale", why);
        object->transform().setLocalPosition(position);
        object->transform().setLocalEulerAngles(euler);
        object->transform().setLocalScale(scale);
        // The pointer is taken before the move hands the object to `out`. It stays valid as that
        // vector grows, since only the unique_ptrs move, not the objects.
        b.ids.emplace(id, object.get());
        b.idOf.push_back(id);
        b.out.push_back(std::move(object));
    }
    return true;
}

// Runs once all ids are known, so a parent may stand later in the file than its child. An object
// with a missing or null parent is left unlinked.
bool SceneBuilder::linkParents(Build& b, const nlohmann::json& objects) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const nlohmann::json& o = objects[i];
        if (!o.contains("parent") || o["parent"].is_null()) continue;
        if (!o["parent"].is_string()) return b.refuse(b.idOf[i], "parent", "expected an object id");
        auto it = b.ids.find(o["parent"].get<std::string>());
        if (it == b.ids.end())
            return b.refuse(b.idOf[i], "parent",
                            "unknown object id '" + o["parent"].get<std::string>() + "'" +
                                didYouMean(o["parent"].get<std::string>(), b.idOf));
        Transform* child = &b.out[i]->transform();
        // Tested against the links made so far, before this one is added: if A names B and B names
        // A, with A first in the file, A is linked and the refusal names B.
        if (child->wouldCycle(&it->second->transform())) return b.refuse(b.idOf[i], "parent", "parents form a cycle");
        child->setParent(&it->second->transform(), false);
    }
    return true;
}

// Components first, their fields after (which may refer to components of other objects).
bool SceneBuilder::attachComponents(Build& b, const nlohmann::json& objects) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const nlohmann::json& o = objects[i];
        if (!o.contains("components")) continue;
        if (!o["components"].is_array()) return b.refuse(b.idOf[i], "components", "expected a list");
        for (const nlohmann::json& c : o["components"]) {
            if (!c.is_object() || !c.contains("class") || !c["class"].is_string())
                return b.refuse(b.idOf[i], "components", "expected {\"class\": \"Name\", \"fields\": {...}}");
            const std::string cls = c["class"].get<std::string>();
            for (auto& [key, value] : c.items()) {
                if (kComponentKeys.count(key) == 0) return b.refuse(b.idOf[i], cls + "." + key, "unknown key");
            }
            const TypeInfo* type = b.world.types().find(cls);
            if (type == nullptr)
                return b.refuse(b.idOf[i], "components",
                                "unknown class '" + cls + "'" + didYouMean(cls, b.world.types().names()));
            Component& component = b.out[i]->attach(type->create(), type->hooks);
            if (c.contains("enabled")) {
                if (!c["enabled"].is_boolean()) return b.refuse(b.idOf[i], cls + ".enabled", "expected true or false");
                component.setEnabled(c["enabled"].get<bool>());
            }
            const nlohmann::json* fields = nullptr;
            if (c.contains("fields")) {
                if (!c["fields"].is_object()) return b.refuse(b.idOf[i], cls + ".fields", "expected an object");
                fields = &c["fields"];
            }
            // Queued even without fields, because applyOverrides must still reach this component.
            // A class listed twice on one object gets an entry for each.
            b.pending.push_back(Build::Pending{i, &component, type, fields});
        }
    }
    return true;
}

bool SceneBuilder::setFields(Build& b) {
    LoadContext ctx{b.world, b.ids};
    for (const Build::Pending& p : b.pending) {
        if (p.fields == nullptr) continue;
        for (auto& [name, value] : p.fields->items()) {
            const FieldInfo* field = p.type->field(name);
            const std::string label = p.type->name + "." + name;
            if (field == nullptr)
                return b.refuse(b.idOf[p.object], label, "unknown field" + didYouMean(name, p.type->fieldNames()));
            std::string why;
            bool ok = false;
            // Caught here rather than in build, so that the message can name the object and the
            // field; `ok` is still false after a throw.
            try {
                ok = field->set(*p.component, value, ctx, why);
            } catch (const std::exception& e) { why = e.what(); }
            if (!ok) return b.refuse(b.idOf[p.object], label, why);
        }
    }
    return true;
}

// Runs last so that an override replaces the value from the file. It goes to every component whose
// class name matches; if the scene has none of that class, the override does nothing and its field
// name is not checked either. When two overrides set the same field, the later one in the list is
// written last.
bool SceneBuilder::applyOverrides(Build& b) {
    LoadContext ctx{b.world, b.ids};
    for (const auto& [cls, name, value] : b.world.fieldOverrides()) {
        for (const Build::Pending& p : b.pending) {
            if (p.type->name != cls) continue;
            const FieldInfo* field = p.type->field(name);
            std::string why;
            if (field == nullptr) return b.refuse(b.idOf[p.object], cls + "." + name, "unknown field (override)");
            if (!field->set(*p.component, value, ctx, why))
                return b.refuse(b.idOf[p.object], cls + "." + name, why + " (override)");
        }
    }
    return true;
}

}  // namespace host
