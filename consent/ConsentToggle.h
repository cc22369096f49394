#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

/// A toggle on the consent panel that flips one stored flag at every change of the toggle on
/// its own object and shows the stored value in `m_Text`.
class ConsentToggle : public host::Component {
public:
    /// The label that shows the stored value of the key.
    host::Ref<host::Text> m_Text;

    void start() override;

    /// What tells the consent toggles apart: their key and their label texts.
    struct Texts {
        std::string_view key;
        /// The stored value that turns the toggle on at start (exactly this value).
        std::int32_t onWhen;
        const char* startPrefix;
        const char* changedTo1;
        const char* changedTo0;
    };

protected:
    explicit ConsentToggle(const Texts& texts) : texts_(texts) {}

    /// Adds the editor fields to the description of a concrete toggle component.
    template <class T>
    static void describeConsentToggle(host::TypeBuilder<T>& t) {
        t.field("m_Text", static_cast<host::Ref<host::Text> T::*>(&ConsentToggle::m_Text));
    }

private:
    void ToggleValueChanged(host::Toggle* change);
    void setLabel(std::string text);

    host::Ref<host::Toggle> m_Toggle;
    const Texts& texts_;
};
