#pragma once

#include "consent/ConsentToggle.h"

/// The consent panel's toggle for the answer 16 or older; flips "16AGEENABLED".
class ChangeAgeTo16 : public ConsentToggle {
public:
    ChangeAgeTo16();

    static void describe(host::TypeBuilder<ChangeAgeTo16>& t) { describeConsentToggle(t); }
};
