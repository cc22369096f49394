/*
 * Makes one real geolocation request outside the game and prints each stage of it, down to where
 * the player would be sent. The command line fills endpoint_ through declare, check refuses a bad
 * address or key setup, and run sends the request and waits for it. Both readers then parse the
 * same answer so that they can be compared, but only the selected one decides the routing. The
 * exit status is 0 only when that reader yields a country in the table.
 */
#include "app/GeoCheckCommand.h"

#include <chrono>
#include <cstdint>
#include <iostream>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/CommandStatus.h"

#include "platform/http/CurlHttpClient.h"
#include "platform/text/Numbers.h"
#include "region/CountryDetection.h"
#include "region/CountryTable.h"

namespace {

// Counts bytes before escaping; as one byte can become four characters, the printed text may reach
// 800.
constexpr std::size_t kShownBytes = 200;

/// Answer bytes as one printable line: control, non-ASCII and backslash bytes escaped.
std::string escaped(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : bytes) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and break the
        // comparisons and the table index. Byte 0xE9 comes out as \xe9: high half 14, low half 9.
        const auto c = static_cast<unsigned char>(ch);
        // Doubled so that a backslash in the answer cannot be mistaken for an escape added here.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

// A coordinate the reader did not find shows as "-", which keeps it distinct from a real 0.
std::string shown(const std::optional<float>& value) { return value ? host::formatPlain(*value) : "-"; }

void report(std::ostream& out, std::string_view name, const GeoAnswer& answer) {
    out << name << " reader: code " << answer.countryCode.value_or("-") << ", longitude " << shown(answer.longitude)
        << ", latitude " << shown(answer.latitude) << '\n';
}

}  // namespace

// Set before declare, which captures the current values as the defaults shown in the help.
GeoCheckCommand::GeoCheckCommand() { endpoint_.url = CountryDetection::kDefaultGeoLocationUrl; }

// The options write straight into this object's members, so it must outlive the parsing.
void GeoCheckCommand::declare(CLI::App& app) {
    CLI::App* cmd = command_ = app.add_subcommand(
        "geo-check", "Make one geolocation request and show the answer, what each reader reads and the routing");
    cmd->add_option("--geo-url", endpoint_.url, "The endpoint (plain HTTP GET)")->capture_default_str();
    cmd->add_option("--reader", endpoint_.reader, "The reader whose result routes")
        ->check(CLI::IsMember({"offsets", "json"}))
        ->capture_default_str();
    cmd->add_option("--code-key", endpoint_.keys.countryCode, "JSON reader: key of the country code")
        ->capture_default_str();
    cmd->add_option("--latitude-key", endpoint_.keys.latitude, "JSON reader: key of the latitude")
        ->capture_default_str();
    cmd->add_option("--longitude-key", endpoint_.keys.longitude, "JSON reader: key of the longitude")
        ->capture_default_str();
    cmd->add_option("--api-key", endpoint_.apiKey, "Access key for the service (never printed)");
    cmd->add_option("--api-key-name", endpoint_.apiKeyName, "Query parameter or header that carries the key")
        ->capture_default_str();
    cmd->add_option("--api-key-in", endpoint_.apiKeyIn, "Where the key goes")
        ->check(CLI::IsMember({"query", "header"}))
        ->capture_default_str();
    cmd->add_option("--undetermined", undetermined_, "What an undetermined country means")
        ->check(CLI::IsMember({"outside", "consent"}))
        ->capture_default_str();
    cmd->add_option("--timeout", timeoutSeconds_, "Seconds to wait for the answer")
        ->check(CLI::Range(0.1, 600.0))
        ->capture_default_str();
}

// Needs declare to have run, since that sets command_.
bool GeoCheckCommand::chosen() const { return command_->parsed(); }

// Escaped as every message is: a key or address given on the command line drives no terminal.
int GeoCheckCommand::check() {
    if (const std::string problem = endpoint_.problem(); !problem.empty())
        return fail(kExitUsage, "geo-check: " + problem);
    const std::string& url = endpoint_.url;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return fail(kExitUsage, "geo-check: --geo-url: expected an http:// or https:// address, got '" + url + "'");
    return 0;
}

int GeoCheckCommand::run() {
    std::ostream& out = std::cout;
    // The output uses shownUrl, not the requestUrl that is sent, because the access key must not
    // be printed.
    out << "GET " << endpoint_.shownUrl() << '\n';
    host::CurlHttpClient http;
    const auto request = http.get(endpoint_.requestUrl(), endpoint_.headers());
    // A steady clock keeps the wait right even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds_);
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline) {
        http.pump();
        if (!request->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Completion decides, not the clock, so an answer that arrives in the last turn of the loop
    // still counts.
    if (!request->isDone()) {
        out << "no answer within " << host::formatPlain(static_cast<float>(timeoutSeconds_)) << " s\n";
        return 1;
    }
    out << "status " << (request->status() != 0 ? std::to_string(request->status()) : std::string("-")) << '\n';
    // Only a request error stops here; the status code by itself does not, and the body is still
    // read.
    if (request->hasError()) {
        out << "error " << escaped(request->error()) << '\n';
        return 1;
    }
    const std::string& text = request->text();
    // An answer shorter than the limit is shown whole; the dots appear from 201 bytes on.
    out << "answer " << text.size() << " bytes: " << escaped(std::string_view(text).substr(0, kShownBytes))
        << (text.size() > kShownBytes ? "..." : "") << '\n';

    // The copies differ only in the reader, so both use the same keys from the command line.
    GeoEndpoint offsets = endpoint_;
    offsets.reader = "offsets";
    GeoEndpoint json = endpoint_;
    json.reader = "json";
    const GeoAnswer byOffsets = offsets.read(text);
    const GeoAnswer byJson = json.read(text);
    report(out, "offsets", byOffsets);
    report(out, "json", byJson);

    const GeoAnswer& chosen = endpoint_.reader == "json" ? byJson : byOffsets;
    static const std::vector<CountryInfo> table = defaultCountryTable();
    const std::string code = chosen.countryCode.value_or("");
    // No code and "XX" both count as undetermined and skip the lookup; a code missing from the
    // table also ends up below 0, and only that case is named in the message.
    const std::int32_t id = code.empty() || code == "XX" ? -1 : countryIdIn(table, code);
    if (id < 0) {
        out << "country undetermined by the " << endpoint_.reader << " reader"
            << (code.empty() || code == "XX" ? std::string() : " (" + code + " is not in the country table)")
            << "; without a device region: "
            << (undetermined_ == "consent" ? "the consent panel" : "\"NPA\" = 0 and the scene \"Menu\"") << '\n';
        return 1;
    }
    // The id doubles as the row's index, and negative ones have already returned.
    const CountryInfo& row = table[static_cast<std::size_t>(id)];
    out << "country " << code << ", " << row.countryName << ", " << row.continentName << " by the " << endpoint_.reader
        << " reader: " << (isConsentRegionCode(code) ? "the consent panel" : "\"NPA\" = 0 and the scene \"Menu\"")
        << '\n';
    return 0;
}
