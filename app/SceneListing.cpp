#include "app/SceneListing.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/NearestNames.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace {

void printObject(const host::World& world, const host::GameObject& o, const std::string& parentPath, int depth,
                 std::ostream& out) {
    const std::string path = parentPath.empty() ? o.name() : parentPath + "/" + o.name();
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << path;
    const char* sep = "  ";
    for (const auto& c : o.components()) {
        const host::TypeInfo* type = world.types().typeOf(*c);
        out << sep << (type != nullptr ? type->name : std::string(c->typeName()));
        sep = ", ";
    }
    out << '\n';
    for (const host::Transform* child : o.transform().children())
        printObject(world, child->gameObject(), path, depth + 1, out);
}

const char* argText(host::ArgKind kind) {
    switch (kind) {
        case host::ArgKind::None: return "";
        case host::ArgKind::Int: return " (integer)";
        case host::ArgKind::Float: return " (number)";
        case host::ArgKind::String: return " (string)";
    }
    return "";
}

void printClass(const host::TypeRegistry& types, const host::TypeInfo& type, std::ostream& out) {
    out << type.name << '\n';
    const std::unique_ptr<host::Component> fresh = type.create();
    const host::SaveContext save{types, nullptr};
    for (const host::FieldInfo& f : type.fields) {
        out << "  field " << f.name << ": " << f.type;
        if (f.get) {
            nlohmann::json value;
            f.get(*fresh, save, value);
            out << " = " << value.dump();
        }
        out << '\n';
    }
    for (const host::OperationInfo& op : type.operations) out << "  operation " << op.name << argText(op.arg) << '\n';
}

}  // namespace

bool stageScene(host::World& world, const std::string& scene, std::vector<std::unique_ptr<host::GameObject>>& staged,
                std::string& error) {
    nlohmann::json description;
    std::string source;
    if (!world.scenes().find(scene, description, source, error)) {
        // A scene that is there but does not read needs no list of the others.
        const auto names = world.scenes().names();
        if (std::find(names.begin(), names.end(), scene) == names.end())
            error += host::didYouMean(scene, names) + "; the scenes are " + host::joinAlternatives(names, " and ");
        return false;
    }
    return host::SceneBuilder::build(world, description, source, staged, error);
}

bool printSceneTree(host::World& world, const std::string& scene, std::ostream& out, std::string& error) {
    std::vector<std::unique_ptr<host::GameObject>> staged;
    if (!stageScene(world, scene, staged, error)) return false;
    for (const auto& o : staged) {
        if (o->transform().parent() == nullptr) printObject(world, *o, "", 0, out);
    }
    return true;
}

bool printClasses(const host::TypeRegistry& types, const std::string& cls, std::ostream& out, std::string& error) {
    if (!cls.empty()) {
        const host::TypeInfo* type = types.find(cls);
        if (type == nullptr) {
            error = "unknown class '" + cls + "'" + host::didYouMean(cls, types.names());
            return false;
        }
        printClass(types, *type, out);
        return true;
    }
    for (const auto& type : types.all()) printClass(types, *type, out);
    return true;
}
