/*
 * Builds CLI11 validators, which accept a value by returning an empty string and refuse it by
 * returning a message.
 */
#include "app/OptionValidators.h"

#include "platform/text/Numbers.h"

CLI::Validator numberIn(double low, bool lowIncluded, double high, const std::string& what) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double v = 0.0;
            // With low 0, high 60 and lowIncluded false, 0 is refused and 60 accepted.
            const bool ok = host::parseWhole(text, v) && (v > low || (lowIncluded && v == low)) && v <= high;
            return ok ? std::string() : "expected " + what + ", got '" + text + "'";
        },
        what);
}

CLI::Validator nonEmpty() {
    return CLI::Validator([](std::string& text) { return text.empty() ? std::string("expected a value, got ''") : ""; },
                          "");
}
