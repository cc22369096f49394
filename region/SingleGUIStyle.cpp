/*
 * Loads GUI styles from JSON files and keeps each one on a holder object named after its path,
 * under one root that outlives scene changes. load searches those holders first and reads the file
 * only on a miss. The codec at the end uses the same style type for fields inside scene data.
 */
#include "region/SingleGUIStyle.h"

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

namespace {

/// Root of the holder objects of loaded styles.
constexpr std::string_view kHolderRoot = "GUIStyle resources";

host::GameObject* holderRoot(host::World& world, bool create) {
    for (host::GameObject* o : world.objects()) {
        // All three tests are needed so that a scene object that merely shares the name is not
        // taken for the root.
        if (o->transform().parent() == nullptr && o->survivesSceneLoad() && o->name() == kHolderRoot) return o;
    }
    if (!create) return nullptr;
    // Inactive, so nothing on it ever wakes or is found by the searches for active objects.
    host::GameObject& root = world.createObject(std::string(kHolderRoot), nullptr, false);
    world.dontDestroyOnLoad(root);
    return &root;
}

}  // namespace

host::Ref<SingleGUIStyle> SingleGUIStyle::load(host::World& world, std::string_view path) {
    if (host::GameObject* root = holderRoot(world, false)) {
        for (host::Transform* child : root->transform().children()) {
            if (child->gameObject().name() != path) continue;
            if (auto* cached = child->gameObject().getComponent<SingleGUIStyle>()) return cached;
        }
    }

    const auto text = world.resources().loadText(path, ".json");
    // A missing file gives an empty reference without a warning here; only a file that fails to
    // parse is logged.
    if (!text) return {};
    std::string error;
    const auto style = host::GuiStyle::parse(*text, error);
    if (!style) {
        world.log().warning("SingleGUIStyle: " + std::string(path) + ".json is not a style: " + error);
        return {};
    }
    // The root is created only now, after parsing, so a failed load adds no objects to the world.
    host::GameObject& holder = world.createObject(std::string(path), holderRoot(world, true));
    auto& component = holder.addComponent<SingleGUIStyle>();
    component.style = *style;
    return &component;
}

bool host::FieldCodec<host::GuiStyle>::read(const nlohmann::json& j, GuiStyle& out, LoadContext&, std::string& error) {
    auto style = GuiStyle::fromJson(j, error);
    // On failure `out` is untouched and `error` comes from fromJson.
    if (!style) return false;
    out = *style;
    return true;
}

void host::FieldCodec<host::GuiStyle>::write(const GuiStyle& style, const SaveContext&, nlohmann::json& out) {
    out = style.toJson();
}
