/*
 * Sets the toggle once at start from stored consent; after that chosen() asks the live widget.
 */
#include "consent/PurposeToggle.h"

#include <string>

#include "consent/ConsentString.h"
#include "consent/tcf/TcfKeys.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"

void PurposeToggle::start() {
    m_Toggle = gameObject().getComponent<host::Toggle>();
    if (!m_Toggle) {
        log().warning("PurposeToggle on '" + gameObject().name() + "' finds no Toggle on its object");
        return;
    }
    bool on = false;
    // A recorded choice wins outright: a purpose missing from it starts off, without a look at the
    // consent string.
    if (const auto chosenBefore = ConsentString::chosenPurposes(prefs())) {
        on = chosenBefore->count(purpose) > 0;
    } else if (!prefs().getString(tcf::TcfKeys::kTcString).empty()) {
        const std::string granted = prefs().getString("IABTCF_PurposeConsents");
        // Ids count from 1, characters from 0: purpose 3 reads granted[2].
        on = purpose >= 1 && static_cast<std::size_t>(purpose) <= granted.size() &&
             granted[static_cast<std::size_t>(purpose - 1)] == '1';
    }
    m_Toggle->setIsOn(on);
}

bool PurposeToggle::chosen() const { return m_Toggle && m_Toggle->isOn(); }
