#include "consent/AcceptButton.h"

#include <nlohmann/json.hpp>

#include "consent/ConsentKeys.h"
#include "consent/ConsentRecord.h"
#include "consent/ConsentString.h"
#include "consent/GameLinks.h"
#include "consent/NewOpenURL.h"
#include "consent/PurposeToggle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"

void AcceptButton::CallAcceptButton() { decide(std::nullopt, "accept"); }

void AcceptButton::CallRejectAllButton() {
    prefs().setInt(consent_keys::kNpa, 1);
    decide(std::set<int>{}, "reject all");
}

void AcceptButton::CallSaveChoicesButton() {
    std::set<int> chosen;
    for (host::GameObject* o : world().objects()) {
        if (!o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            if (const auto* t = dynamic_cast<const PurposeToggle*>(c.get());
                t != nullptr && c->isAlive() && t->chosen())
                chosen.insert(t->purpose);
        }
    }
    // Personalised ads need the profile and its use, and the device storage they rest on.
    const bool personalised = chosen.count(1) > 0 && chosen.count(3) > 0 && chosen.count(4) > 0;
    prefs().setInt(consent_keys::kNpa, personalised ? 0 : 1);
    decide(chosen, "manage options");
}

void AcceptButton::decide(std::optional<std::set<int>> purposes, const char* reason) {
    const std::int32_t age13 = prefs().getInt(consent_keys::kAge13);
    const std::int32_t age16 = prefs().getInt(consent_keys::kAge16);
    // A flag counts only when it is exactly 1.
    if (age16 == 1) {
        prefs().setInt(consent_keys::kAgeGroup, 4);
        log().info("AGEGROUP4");
    } else if (age13 == 1) {
        prefs().setInt(consent_keys::kAgeGroup, 3);
        log().info("AGEGROUP3");
    } else {
        prefs().setInt(consent_keys::kAgeGroup, 2);
        log().info("AGEGROUP2");
    }
    log().info(prefs().getInt(consent_keys::kNpa) == 1 ? "NAP1" : "NAP0");
    // Written before the save, so the string and the keys are permanent with the accept.
    ConsentString::Choices choices = ConsentString::panelChoices(world(), askedAge);
    choices.purposes = std::move(purposes);
    choices.reason = reason;
    const std::string tcString = ConsentString::write(world(), choices);
    // The record of this consent joins the same save, so keys, string and history agree.
    lastRecord_ = ConsentRecord::append(world(), tcString, choices);
    // The one explicit save of the game: it makes the toggles' flips permanent too.
    prefs().save();
}
