#include "app/SceneListing.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/StateDocument.h"
#include "platform/core/NearestNames.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

namespace {

// Lines stay short however deep a scene nests: the indent stops growing at this level, and a path
// longer than the state document shows is given as its last name and its level.
constexpr std::size_t kMaxIndentLevels = 32;

/// Every object under `root`, depth first, one line each: its path and its classes. A loop with
/// one path buffer, kept escaped name by name: no call per level, no copy or escape of a whole
/// path per line.
void printObjects(const host::World& world, const host::GameObject& root, std::ostream& out) {
    struct Item {
        const host::Transform* transform;
        std::size_t level;
    };
    struct End {
        std::size_t raw;      // the path's length in bytes, npos when too long to show
        std::size_t escaped;  // where its escaped form ends in `path`
    };
    std::vector<Item> stack{{&root.transform(), 0}};
    std::string path;
    std::vector<End> pathEnd;  // per level
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        const host::GameObject& o = item.transform->gameObject();
        pathEnd.resize(item.level);
        const End base = item.level == 0 ? End{0, 0} : pathEnd.back();
        const std::size_t raw = (item.level == 0 ? 0 : base.raw + 1) + o.name().size();
        const bool shown = base.raw != std::string::npos && raw <= kMaxPathBytes;
        if (shown) {
            path.resize(base.escaped);
            if (item.level > 0) path += '/';
            path += host::escapeControlCharacters(o.name());
        }
        pathEnd.push_back(shown ? End{raw, path.size()} : End{std::string::npos, 0});

        out << std::string(std::min(item.level, kMaxIndentLevels) * 2, ' ');
        if (shown) {
            out << path;
        } else {
            out << ".../" << host::escapeControlCharacters(o.name()) << " (level " << item.level << ")";
        }
        const char* sep = "  ";
        for (const auto& c : o.components()) {
            const host::TypeInfo* type = world.types().typeOf(*c);
            out << sep << (type != nullptr ? type->name : std::string(c->typeName()));
            sep = ", ";
        }
        out << '\n';
        const auto& children = item.transform->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, item.level + 1});
    }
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
        if (o->transform().parent() == nullptr) printObjects(world, *o, out);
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
