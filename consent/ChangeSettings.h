#pragma once

#include "consent/ConsentToggle.h"

/// The consent panel's toggle for personalised ads allowed (on while "NPA" is 0); flips "NPA".
class ChangeSettings : public ConsentToggle {
public:
    ChangeSettings();

    static void describe(host::TypeBuilder<ChangeSettings>& t) { describeConsentToggle(t); }
};
