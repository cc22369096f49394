#pragma once

#include "consent/ConsentToggle.h"

/// The consent panel's toggle for the answer 13 or older; flips "13AGEENABLED".
class ChangeAgeTo13 : public ConsentToggle {
public:
    ChangeAgeTo13();

    static void describe(host::TypeBuilder<ChangeAgeTo13>& t) { describeConsentToggle(t); }
};
