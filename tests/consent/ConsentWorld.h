/*
 * Builds the world the consent tests share: a TestWorld on an in-memory store, and a JSON scene of
 * the consent panel. The constructor installs the store and registers the component classes, which
 * has to happen before a scene that names them is loaded. Tests then load a scene, reach its
 * objects by path and look at the store or at the backend's save count.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "consent/ConsentComponents.h"
#include "platform/prefs/MemoryPreferencesBackend.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiControls.h"
#include "tests/support/TestWorld.h"

namespace consent_test {

using Stored = host::PreferencesBackend::Map;

/// A test world whose store starts from `saved` and counts its saves.
struct ConsentWorld {
    testing_support::TestWorld t;
    // Borrowed: the preferences store owns the backend, so this is valid only while that store
    // stays installed in the world.
    host::MemoryPreferencesBackend* backend = nullptr;

    explicit ConsentWorld(Stored saved = {}) {
        auto memory = std::make_unique<host::MemoryPreferencesBackend>(std::move(saved));
        // Taken before the move on the next line, after which `memory` is empty.
        backend = memory.get();
        t.world.setPreferences(std::make_unique<host::PreferencesStore>(std::move(memory), t.world.log()));
        registerComponents(t.world);
    }

    static void registerComponents(host::World& world) {
        host::registerUiControls(world.types());
        registerConsentComponents(world.types());
    }

    host::PreferencesStore& prefs() { return t.world.prefs(); }
    // The path must name an object in the loaded scene, and for toggle and label that object must
    // carry the component, since the pointers are dereferenced directly.
    host::GameObject& object(const std::string& path) { return *t.world.findByPath(path); }
    host::Toggle& toggle(const std::string& path) { return *object(path).getComponent<host::Toggle>(); }
    const std::string& label(const std::string& path) { return object(path).getComponent<host::Text>()->text(); }
};

/// Initial on-states of the panel's toggles as the scene sets them, before the start hooks.
struct ToggleStart {
    bool age13 = false;
    bool age16 = false;
    bool npa = false;
};

/// The consent panel as a scene: each toggle component on an object with its Toggle, a label
/// object each, and an accept button whose click list reaches CallAcceptButton.
inline nlohmann::json consentPanelScene(ToggleStart start = {}) {
    // The component reaches its label through m_Text, which refers to the label object by id, so
    // `label` must match an id given to labelObject.
    auto toggleObject = [](const char* id, const char* cls, const char* label, bool isOn) {
        return nlohmann::json{{"id", id},
                              {"parent", "panel"},
                              {"components",
                               {{{"class", "Toggle"}, {"fields", {{"isOn", isOn}}}},
                                {{"class", cls}, {"fields", {{"m_Text", {{"ref", label}}}}}}}}};
    };
    auto labelObject = [](const char* id) {
        return nlohmann::json{{"id", id}, {"parent", "panel"}, {"components", {{{"class", "Text"}}}}};
    };
    // The panel goes by its name in paths, while its children have no name and are found by id, as
    // in GDPRPanel/accept. The JSON library turns a braced list of pairs that start with a string
    // into an object, so a component list needs one more level of braces to be an array.
    return {
        {"objects",
         {{{"id", "panel"}, {"name", "GDPRPanel"}},
          toggleObject("age13", "ChangeAgeTo13", "label13", start.age13),
          labelObject("label13"),
          toggleObject("age16", "ChangeAgeTo16", "label16", start.age16),
          labelObject("label16"),
          toggleObject("npa", "ChangeSettings", "labelNpa", start.npa),
          labelObject("labelNpa"),
          {{"id", "accept"},
           {"parent", "panel"},
           {"components",
            {{{"class", "AcceptButton"}},
             {{"class", "Button"},
              {"fields",
               {{"onClick",
                 {{{"target", "accept"}, {"component", "AcceptButton"}, {"operation", "CallAcceptButton"}}}}}}}}}}}}};
}

}  // namespace consent_test
