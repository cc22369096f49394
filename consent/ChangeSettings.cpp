#include "consent/ChangeSettings.h"

namespace {
const ConsentToggle::Texts kTexts{"NPA", 0, "NPA ", "New Value : NPA 1", "New Value : NPA 0 "};
}  // namespace

ChangeSettings::ChangeSettings() : ConsentToggle(kTexts) {}
