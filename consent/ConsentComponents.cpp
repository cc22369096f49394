/*
 * Enters the component classes of the consent panels, the birth-date form and the link buttons in
 * the type registry, each under a name equal to its class name.
 */
#include "consent/ConsentComponents.h"

#include "consent/AcceptButton.h"
#include "consent/BirthDateForm.h"
#include "consent/CalcularEdad.h"
#include "consent/ChangeAgeTo13.h"
#include "consent/ChangeAgeTo16.h"
#include "consent/ChangeSettings.h"
#include "consent/ConsentAgeQuestion.h"
#include "consent/ConsentGate.h"
#include "consent/NewOpenURL.h"
#include "consent/PurposeToggle.h"
#include "consent/moregamesurl.h"
#include "consent/openurl.h"

void registerConsentComponents(host::TypeRegistry& registry) {
    // The text is separate from the template argument, so renaming a class leaves its registered
    // name as it was; change the text only together with the data that uses it.
    registry.add<ChangeAgeTo13>("ChangeAgeTo13");
    registry.add<ChangeAgeTo16>("ChangeAgeTo16");
    registry.add<ChangeSettings>("ChangeSettings");
    registry.add<AcceptButton>("AcceptButton");
    registry.add<CalcularEdad>("CalcularEdad");
    registry.add<BirthDateForm>("BirthDateForm");
    registry.add<ConsentGate>("ConsentGate");
    registry.add<ConsentAgeQuestion>("ConsentAgeQuestion");
    registry.add<PurposeToggle>("PurposeToggle");
    registry.add<NewOpenURL>("NewOpenURL");
    registry.add<moregamesurl>("moregamesurl");
    registry.add<openurl>("openurl");
}
