/*
 * Sets up the shared consent toggle so that a stored 0 means on.
 */
#include "consent/ChangeSettings.h"

#include "consent/ConsentKeys.h"

namespace {
const ConsentToggle::Texts kTexts{consent_keys::kNpa, 0, "NPA ", "New Value : NPA 1", "New Value : NPA 0 "};
}  // namespace

ChangeSettings::ChangeSettings() : ConsentToggle(kTexts) {}
