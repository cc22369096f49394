#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace host {

/// The country the device itself reports: on a phone the network or SIM country, on this host the
/// territory of the user's locale. A second source for the country when the IP lookup fails.
class DeviceRegion {
public:
    virtual ~DeviceRegion() = default;
    /// Two upper-case letters, or "" when the device names no region.
    virtual std::string countryCode() const = 0;
};

/// A region set from outside (a command line, a test); "" for none.
class FixedDeviceRegion final : public DeviceRegion {
public:
    explicit FixedDeviceRegion(std::string code = {}) : code_(std::move(code)) {}
    std::string countryCode() const override { return code_; }

private:
    std::string code_;
};

/// The territory of the locale that governs messages: the first set of LC_ALL, LC_MESSAGES and
/// LANG, as the C library chooses them.
class LocaleDeviceRegion final : public DeviceRegion {
public:
    using Lookup = std::function<const char*(const char*)>;
    /// `lookup` reads a variable (default: the process environment); it is asked on every call.
    explicit LocaleDeviceRegion(Lookup lookup = {});
    std::string countryCode() const override;

    /// The territory of a locale name: "de_DE.UTF-8" and "de_DE@euro" are DE; "C", "POSIX", "de"
    /// and anything without two letters after the "_" have none.
    static std::string territoryOf(std::string_view locale);

private:
    Lookup lookup_;
};

}  // namespace host
