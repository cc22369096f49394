/*
 * Sets up the shared consent toggle with the 16-or-older key, value 1 and texts.
 */
#include "consent/ChangeAgeTo16.h"

#include "consent/ConsentKeys.h"

namespace {
const ConsentToggle::Texts kTexts{consent_keys::kAge16, 1, "16 ", "New Value : 16AGEENABLED 1",
                                  "New Value : 16AGEENABLED 0 "};
}  // namespace

ChangeAgeTo16::ChangeAgeTo16() : ConsentToggle(kTexts) {}
