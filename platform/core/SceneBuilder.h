#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace host {

class World;
class GameObject;

/// Builds the objects of a scene description without touching the running scene, so that a
/// bad description can be refused whole.
class SceneBuilder {
public:
    /// Objects per scene; the shipped scenes hold a few dozen each.
    static constexpr std::size_t kMaxObjects = 100000;

    /// Objects in file order, not yet live. Empty with a message naming the source, the object
    /// and the field when the description is refused.
    static bool build(World& world, const nlohmann::json& description, std::string_view source,
                      std::vector<std::unique_ptr<GameObject>>& out, std::string& error);

private:
    static bool buildObjects(World& world, const nlohmann::json& description, std::string_view source,
                             std::vector<std::unique_ptr<GameObject>>& out, std::string& error);

    // The passes over the file's objects, in order; each refuses the whole description.
    struct Build;
    static bool makeObjects(Build& b, const nlohmann::json& objects);
    static bool linkParents(Build& b, const nlohmann::json& objects);
    static bool attachComponents(Build& b, const nlohmann::json& objects);
    static bool setFields(Build& b);
    static bool applyOverrides(Build& b);
};

}  // namespace host
