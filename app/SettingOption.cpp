/*
 * Checks a command-line override of one settings value, given as FILE.KEY=VALUE, against the JSON
 * files in the settings folder. The text is split, the file is found by name, and the dotted key
 * is walked down to a value that must already exist and be of the same kind as the new one. No
 * file is changed: the result is the file, the key path and the value as JSON text, and `out` is
 * written only on success.
 */
#include "app/SettingOption.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/NearestNames.h"

namespace {

namespace fs = std::filesystem;

// A folder that cannot be opened gives an empty list instead of an exception. Sorting keeps
// messages stable, as directory order is unspecified.
std::vector<std::string> settingsFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json") names.push_back(entry.path().stem());
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// "string", "number", ...: what a maker would call the kind of a value.
std::string kindOf(const nlohmann::json& v) {
    if (v.is_boolean()) return "true or false";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "text";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "an object";
    return "null";
}

bool sameKind(const nlohmann::json& a, const nlohmann::json& b) {
    return (a.is_number() && b.is_number()) || a.type() == b.type();
}

}  // namespace

bool SettingOption::parse(std::string_view argument, const fs::path& resources, SettingOption& out,
                          std::string& error) {
    const std::string shown = "--setting " + std::string(argument);
    const std::size_t equals = argument.find('=');
    const std::size_t dot = argument.find('.');
    // Both are first occurrences, so VALUE may itself hold "." and "=". `a=b.c` is refused because
    // its dot comes after the "=".
    if (equals == std::string_view::npos || dot == std::string_view::npos || dot > equals || dot == 0 ||
        dot + 1 == equals) {
        error = shown + ": expected FILE.KEY=VALUE, e.g. consent.style=by-the-book";
        return false;
    }
    SettingOption o;
    o.file = std::string(argument.substr(0, dot));
    o.keyPath = std::string(argument.substr(dot + 1, equals - dot - 1));
    const std::string value(argument.substr(equals + 1));

    const fs::path folder = resources / "settings";
    const std::vector<std::string> files = settingsFiles(folder);
    if (std::find(files.begin(), files.end(), o.file) == files.end()) {
        error = shown + ": no settings file '" + o.file + "'" + host::didYouMean(o.file, files) + "; the files are " +
                host::joinAlternatives(files, " and ");
        return false;
    }
    std::ifstream in(folder / (o.file + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad or unread text gives a discarded value, which fails the object test
    // below.
    const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (!doc.is_object()) {
        error = shown + ": settings/" + o.file + ".json is not a JSON object";
        return false;
    }
    const nlohmann::json* at = &doc;
    std::string walked;
    std::size_t from = 0;
    // One member a round: for "a.b" the first takes "a" and moves `from` to 2, the second takes
    // "b" and ends.
    while (true) {
        const std::size_t next = std::min(o.keyPath.find('.', from), o.keyPath.size());
        const std::string member = o.keyPath.substr(from, next - from);
        std::vector<std::string> members;
        if (at->is_object()) {
            for (const auto& [key, unused] : at->items()) members.push_back(key);
        }
        if (!at->is_object() || !at->contains(member)) {
            error = shown + ": settings/" + o.file + ".json has no '" + walked + member + "'" +
                    host::didYouMean(member, members);
            return false;
        }
        // Indexing a const object needs an existing key, which the check above ensures.
        at = &(*at)[member];
        walked += member + ".";
        if (next == o.keyPath.size()) break;
        from = next + 1;
    }
    // JSON when it reads as JSON (numbers, true, lists, "quoted text"), else plain text.
    nlohmann::json given = nlohmann::json::parse(value, nullptr, false);
    if (given.is_discarded()) given = value;
    // A text setting refuses a bare 5, which reads as a number; it takes "5" with the quotes
    // included.
    if (!sameKind(given, *at)) {
        error = shown + ": " + o.file + "." + o.keyPath + " takes " + kindOf(*at) + ", got " + kindOf(given);
        return false;
    }
    o.json = given.dump();
    out = std::move(o);
    return true;
}
