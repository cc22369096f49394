/*
 * Turns the retained UI into JSON, or finds one object's rectangle in it. Each call builds its own
 * layout, so no layout is kept between calls and the result shows the UI as it stands then. `of`
 * filters the laid-out nodes down to known controls, while `rectOf` accepts a laid-out object of
 * whatever kind.
 */
#include "app/web/ControlSnapshot.h"

#include <string>

#include <nlohmann/json.hpp>

#include "app/StateDocument.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"
#include "platform/web/CanvasFit.h"

namespace {

using nlohmann::json;

// Walks from the object up to its root, putting each parent's name in front: c under b under a
// gives "a/b/c".
std::string pathOf(const host::GameObject& object) {
    std::string path = object.name();
    for (const host::Transform* t = object.transform().parent(); t != nullptr; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

const char* kindOf(const host::Selectable& s) {
    if (dynamic_cast<const host::Toggle*>(&s) != nullptr) return "Toggle";
    if (dynamic_cast<const host::InputField*>(&s) != nullptr) return "InputField";
    if (dynamic_cast<const host::Button*>(&s) != nullptr) return "Button";
    // Null makes `of` leave the selectable out, so a new kind of control needs a line above to be
    // listed.
    return nullptr;
}

json rectJson(const host::Rect& r) { return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}; }

}  // namespace

json ControlSnapshot::of(host::World& world, const host::web::CanvasFit& fit) {
    host::UiLayout layout;
    const std::vector<host::UiNode>& nodes = layout.build(world);
    json controls = json::array();
    for (const host::UiNode& node : nodes) {
        const auto* control = node.object->getComponent<host::Selectable>();
        const char* kind = control != nullptr ? kindOf(*control) : nullptr;
        if (kind == nullptr || !node.object->activeInHierarchy()) continue;
        // Worked out in the layout's own units, not the page's, since `layout.hit` takes it: x 10
        // and width 40 give 30.
        const host::Vec2 centre{node.rect.x + node.rect.width / 2.0f, node.rect.y + node.rect.height / 2.0f};
        json item = {{"path", pathOf(*node.object)},
                     {"kind", kind},
                     {"rect", rectJson(fit.pageRect(node.rect))},
                     {"interactable", control->isActiveAndEnabled()},
                     {"hit", layout.hit(centre) == control}};
        if (const auto* toggle = dynamic_cast<const host::Toggle*>(control)) item["isOn"] = toggle->isOn();
        controls.push_back(std::move(item));
    }
    // Being const, `state` cannot gain a key through `[]`, so the keys read below must already be
    // in the document.
    const json state = stateDocument(world);
    return {{"scene", state["scene"]},
            {"time", state["time"]},
            {"frames", state["frame"]},
            {"screen", {{"width", world.screen().width}, {"height", world.screen().height}, {"dpi", state["dpi"]}}},
            {"cssPixel", fit.cssPixel()},
            {"controls", std::move(controls)},
            {"prefs", state["prefs"]}};
}

std::optional<host::Rect> ControlSnapshot::rectOf(host::World& world, const host::web::CanvasFit& fit,
                                                  std::string_view path) {
    const host::GameObject* object = world.findByPath(std::string(path));
    if (object == nullptr) return std::nullopt;
    host::UiLayout layout;
    for (const host::UiNode& node : layout.build(world)) {
        // Compared by address, so another object with the same name does not match.
        if (node.object == object) return fit.pageRect(node.rect);
    }
    return std::nullopt;
}
