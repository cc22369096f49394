#include "consent/AcceptButton.h"

#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"

void AcceptButton::CallAcceptButton() {
    const std::int32_t age13 = prefs().getInt("13AGEENABLED");
    const std::int32_t age16 = prefs().getInt("16AGEENABLED");
    // A flag counts only when it is exactly 1.
    if (age16 == 1) {
        prefs().setInt("AGEGROUP", 4);
        log().info("AGEGROUP4");
    } else if (age13 == 1) {
        prefs().setInt("AGEGROUP", 3);
        log().info("AGEGROUP3");
    } else {
        prefs().setInt("AGEGROUP", 2);
        log().info("AGEGROUP2");
    }
    log().info(prefs().getInt("NPA") == 1 ? "NAP1" : "NAP0");
    // The one explicit save of the game: it makes the toggles' flips permanent too.
    prefs().save();
}
