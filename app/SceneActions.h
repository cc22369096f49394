#pragma once

#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

/// Generic host operations that on-click lists and scripted input name: preference and global
/// variable writes, scene loads and calls by name, for scene data that lives outside the game's
/// own components.
class SceneActions : public host::Component {
public:
    /// "KEY=VALUE" with an integer value.
    void SetPrefInt(const std::string& keyValue);
    /// "KEY=VALUE"; the value is everything after the first '='.
    void SetPrefString(const std::string& keyValue);
    /// "NAME=VALUE" with an integer value.
    void SetGlobalInt(const std::string& nameValue);
    /// "NAME=VALUE" with a number value.
    void SetGlobalFloat(const std::string& nameValue);
    /// "NAME=PATH": the integer typed into the input field of the object at PATH, e.g. a birth year.
    void SetGlobalIntFromField(const std::string& namePath);
    /// "PATH=true" or "PATH=false": activates or deactivates the object at PATH, which may be
    /// inactive, e.g. a rig the scene holds ready for a button to bring in.
    void SetActive(const std::string& pathValue);
    /// Loads the scene when the frame ends.
    void LoadScene(const std::string& scene);
    /// Loads the scene the player came from when the frame ends; `fallback` when this scene was
    /// the first.
    void LoadPreviousScene(const std::string& fallback);
    /// "PATH CLASS OPERATION [ARG]": the operation of the first CLASS component of the object at
    /// PATH (names joined by "/" from a root object).
    void Invoke(const std::string& call);

    static void describe(host::TypeBuilder<SceneActions>& t);

private:
    /// Invoke on a view: a nested Invoke reads the same text, so depth costs no copies.
    void invokeText(std::string_view call);
    /// Splits "KEY=VALUE"; warns and returns false when there is no key.
    bool split(const char* op, const std::string& text, std::string& key, std::string& value);
};
