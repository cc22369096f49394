/*
 * Sets up the shared consent toggle with the 13-or-older key, value 1 and texts.
 */
#include "consent/ChangeAgeTo13.h"

#include "consent/ConsentKeys.h"

namespace {
const ConsentToggle::Texts kTexts{consent_keys::kAge13, 1, "13 ", "New Value : 13AGEENABLED 1",
                                  "New Value : 13AGEENABLED 0 "};
}  // namespace

ChangeAgeTo13::ChangeAgeTo13() : ConsentToggle(kTexts) {}
