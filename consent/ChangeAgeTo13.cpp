#include "consent/ChangeAgeTo13.h"

namespace {
const ConsentToggle::Texts kTexts{"13AGEENABLED", 1, "13 ", "New Value : 13AGEENABLED 1",
                                  "New Value : 13AGEENABLED 0 "};
}  // namespace

ChangeAgeTo13::ChangeAgeTo13() : ConsentToggle(kTexts) {}
