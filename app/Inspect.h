#pragma once

#include <iosfwd>
#include <string>

namespace host {
class World;
class TypeRegistry;
}  // namespace host

/// The object paths of a scene, one a line, indented by depth, each with its classes. False
/// with a reason when the scene is unknown or malformed.
bool printSceneTree(host::World& world, const std::string& scene, std::ostream& out, std::string& error);

/// The registered classes (or the one named) with their fields (kind and default) and
/// operations (argument kind). False with a reason for an unknown class.
bool printClasses(const host::TypeRegistry& types, const std::string& cls, std::ostream& out, std::string& error);
