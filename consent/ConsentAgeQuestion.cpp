#include "consent/ConsentAgeQuestion.h"

#include "consent/ConsentAges.h"
#include "consent/ConsentKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "region/RegionKeys.h"

void ConsentAgeQuestion::start() {
    age_ = ConsentAges::load(resources(), log()).ageFor(prefs().getString(region_keys::kCountryCode));
    // The English pattern stays the message, so the player reads it in their language.
    if (host::Text* label = m_Text.get()) label->setMessage(caption, {{"age", age_}});
    m_Toggle = gameObject().getComponent<host::Toggle>();
    if (!m_Toggle) {
        log().warning("ConsentAgeQuestion on '" + gameObject().name() + "' finds no Toggle on its object");
        return;
    }
    // An earlier answer counts only when it proves this country's age.
    m_Toggle->setIsOn(prefs().getInt(consent_keys::kConsentAgeAnswer) >= age_);
    m_Toggle->onValueChanged().addListener(*this, [this](bool on) { answer(on); });
}

void ConsentAgeQuestion::answer(bool given) {
    prefs().setInt(consent_keys::kConsentAgeAnswer, given ? age_ : 0);
    prefs().setInt(consent_keys::kAge13, given ? 1 : 0);
    prefs().setInt(consent_keys::kAge16, given && age_ >= 16 ? 1 : 0);
}
