#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

/// The by-the-book panel's one age question, "I am N or older" for the age of digital consent N
/// of the player's country, on a toggle on its own object. Ticked it records N (and the answers
/// 13 or older and 16 or older that N implies, for the age group); unticked none.
class ConsentAgeQuestion : public host::Component {
public:
    /// The question's text; "{age}" becomes the country's age.
    host::Ref<host::Text> m_Text;
    std::string caption = "I am {age} or older";

    void start() override;

    static void describe(host::TypeBuilder<ConsentAgeQuestion>& t) {
        t.field("m_Text", &ConsentAgeQuestion::m_Text).field("caption", &ConsentAgeQuestion::caption);
    }

private:
    void answer(bool given);

    host::Ref<host::Toggle> m_Toggle;
    int age_ = 16;
};
