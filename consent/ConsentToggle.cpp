#include "consent/ConsentToggle.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"

void ConsentToggle::start() {
    m_Toggle = gameObject().getComponent<host::Toggle>();
    const std::int32_t stored = prefs().getInt(texts_.key);
    if (m_Toggle) {
        m_Toggle->setIsOn(stored == texts_.onWhen);
        // Subscribed only now: the state set above must not flip the stored value.
        m_Toggle->onValueChanged().addListener(*this, [this](bool) { ToggleValueChanged(m_Toggle.get()); });
    } else {
        log().warning(std::string(typeName()) + " on '" + gameObject().name() + "' finds no Toggle on its object");
    }
    if (!m_Text) log().warning(std::string(typeName()) + " on '" + gameObject().name() + "' has no label in m_Text");
    setLabel(texts_.startPrefix + std::to_string(stored));
}

void ConsentToggle::ToggleValueChanged(host::Toggle* /*change*/) {
    // Every change flips the stored value, whatever the toggle now shows.
    if (prefs().getInt(texts_.key) != 0) {
        prefs().setInt(texts_.key, 0);
        setLabel(texts_.changedTo0);
    } else {
        prefs().setInt(texts_.key, 1);
        setLabel(texts_.changedTo1);
    }
}

void ConsentToggle::setLabel(std::string text) {
    if (host::Text* label = m_Text.get()) label->setText(std::move(text));
}
