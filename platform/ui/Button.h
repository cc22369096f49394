#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/ControlEvent.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiFieldCodecs.h"

namespace host {

/// A retained-UI button. A click runs the scene-set list of operations in order, then the
/// listeners added from code.
class Button : public Selectable {
public:
    /// One entry of the scene-set list: {"target": "objectId", "component": "Class" (optional),
    /// "operation": "Name", "arg": value (optional)}.
    struct Call {
        Ref<GameObject> target;
        /// Set when the entry names a class: only that component's operation runs. Otherwise
        /// the operation goes as a message to every component of the target that has it.
        Ref<Component> component;
        bool toComponent = false;
        std::string operation;
        OpArg arg;
    };

    /// Raised at every click, after the scene-set calls.
    ControlEvent<>& onClick() { return onClick_; }
    const std::vector<Call>& calls() const { return calls_; }

    /// Runs the calls, skipping targets destroyed meanwhile, then the listeners. Ignored while
    /// the button is not active and enabled; stops when a call destroys the button.
    void click();
    bool activate() override {
        click();
        return true;
    }

    /// The face of the button; drawn darker while pressed.
    Color color{0.18f, 0.45f, 0.85f, 1.0f};

    /// Scene fields "onClick" (the list, checked when the scene is built) and "color",
    /// operation "Click".
    static void describe(TypeBuilder<Button>& t);

private:
    std::vector<Call> calls_;
    ControlEvent<> onClick_;
};

/// Checks an entry against the scene being built and the registered types.
template <>
struct FieldCodec<Button::Call> {
    static bool read(const nlohmann::json& j, Button::Call& out, LoadContext& ctx, std::string& error);
    static void write(const Button::Call& call, const SaveContext& ctx, nlohmann::json& out);
    static constexpr const char* typeName = "call";
};

}  // namespace host
