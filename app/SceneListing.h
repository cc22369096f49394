#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace host {
class GameObject;
class World;
class TypeRegistry;
}  // namespace host

/// Builds the named scene into `staged`, outside the world's running scene, so that a bad
/// one can be refused up front. False with a reason when it is unknown or malformed.
bool stageScene(host::World& world, const std::string& scene, std::vector<std::unique_ptr<host::GameObject>>& staged,
                std::string& error);

/// The object paths of a scene, one a line, indented by depth, each with its classes. False
/// with a reason when the scene is unknown or malformed.
bool printSceneTree(host::World& world, const std::string& scene, std::ostream& out, std::string& error);

/// The registered classes (or the one named) with their fields (kind and default) and
/// operations (argument kind). False with a reason for an unknown class.
bool printClasses(const host::TypeRegistry& types, const std::string& cls, std::ostream& out, std::string& error);
