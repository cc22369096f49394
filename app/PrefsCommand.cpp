#include "app/PrefsCommand.h"

#include <utf8cpp/utf8.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>
#include <variant>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/CommandStatus.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/prefs/SqlitePreferencesBackend.h"
#include "platform/text/Numbers.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGameFolder = "gdpr_game";

/// An optional sign and digits only.
bool looksWhole(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

/// $XDG_DATA_HOME (when absolute) or ~/.local/share, then the game's folder.
std::optional<std::string> defaultPrefsPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute())
        return (fs::path(xdg) / kGameFolder / "prefs.db").string();
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return (fs::path(home) / ".local" / "share" / kGameFolder / "prefs.db").string();
    return std::nullopt;
}

/// Warnings of the store go to standard error in the prefs command: standard output carries
/// only the values asked for.
class StderrLogSink final : public host::LogSink {
public:
    void write(host::LogLevel, std::string_view text) override { std::cerr << "sceneplay: " << text << '\n'; }
};

/// A JSON string; bytes that are not UTF-8 (stored by another program) as \xNN, so that nothing
/// stored stops a listing.
std::string jsonQuoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    auto it = text.begin();
    while (it != text.end()) {
        const auto bad = utf8::find_invalid(it, text.end());
        // The library escapes C0 controls; C1 controls and bidirectional overrides are escaped
        // here, the same \uXXXX way, so that a stored value cannot rearrange or drive a terminal.
        const std::string valid = host::escapeControlCharacters(nlohmann::json(std::string(it, bad)).dump());
        out.append(valid, 1, valid.size() - 2);
        it = bad;
        if (it == text.end()) break;
        const auto u = static_cast<unsigned char>(*it++);
        out += "\\x";
        out += kHex[u >> 4];
        out += kHex[u & 15];
    }
    return out + "\"";
}

/// A key as is, or quoted when it would not read back as one word of a `KEY VALUE` line.
std::string keyText(std::string_view key) {
    bool plain = !key.empty() && host::PreferencesStore::isUtf8(key) && !host::hasControlCharacters(key);
    for (const char c : key) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '"') plain = false;
    }
    return plain ? std::string(key) : jsonQuoted(key);
}

std::string valueText(const host::PreferencesBackend::Value& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    return jsonQuoted(std::get<std::string>(v));
}

}  // namespace

std::optional<std::string> resolvePrefsPath(const std::string& explicitPath, StoreUse use, std::string& error,
                                            int& status) {
    auto refuse = [&](int code, std::string why) -> std::optional<std::string> {
        status = code;
        error = std::move(why);
        return std::nullopt;
    };
    std::string path = explicitPath;
    if (path.empty()) {
        auto found = defaultPrefsPath();
        if (!found)
            return refuse(kExitUsage, "no data folder (neither XDG_DATA_HOME nor HOME is set): give --prefs FILE");
        path = *found;
    }
    std::error_code ec;
    if (!explicitPath.empty()) {
        // A mistyped folder would otherwise be created and the store saved where no one looks.
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty() && !fs::is_directory(parent, ec))
            return refuse(kExitUsage, "the folder of the preferences store " + path + " does not exist");
    }
    // Only looked at, never opened: opening a FIFO would wait for a writer.
    const fs::file_status kind = fs::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return refuse(kExitFailure, "cannot look at the preferences store " + path + " (" + ec.message() + ")");
    if (fs::is_directory(kind))
        return refuse(kExitFailure, "the preferences store " + path + " is a folder, not a file (give --prefs FILE)");
    if (fs::exists(kind) && !fs::is_regular_file(kind))
        return refuse(kExitFailure, "the preferences store " + path +
                                        " is not a regular file (a device, a FIFO or a socket); it is left as it is");
    const bool present = fs::exists(kind);
    if (use == StoreUse::Read) {
        if (!present) return refuse(kExitFailure, "no store at " + path);
        return path;
    }
    // A save writes the file and, beside it, its log files: the file and its folder must be
    // writable, or the folder nearest to it that exists when they are to be made.
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    while (!fs::exists(folder, ec) && folder.has_parent_path() && folder.parent_path() != folder)
        folder = folder.parent_path();
    if (present && ::access(path.c_str(), W_OK) != 0)
        return refuse(kExitFailure, "the preferences store " + path + " is read-only: nothing could be saved");
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return refuse(kExitFailure, "the preferences store " + path + " cannot be saved: the folder " +
                                        folder.string() + " is not writable");
    return path;
}

bool reportStoreLoad(const host::PreferencesStore& store, const std::string& path, std::ostream& err) {
    if (store.loaded()) return true;
    err << "sceneplay: "
        << host::escapeControlCharacters("cannot read the preferences store " + path + ": " + store.loadError())
        << '\n';
    return false;
}

bool reportStoreSaves(const host::PreferencesStore& store, const std::string& path, std::ostream& err) {
    const auto& report = store.saveReport();
    if (report.failures == 0) return true;
    std::string text = "saving the preferences store " + path + " failed";
    if (report.failures > 1)
        text += " (" + std::to_string(report.failures) + " of " + std::to_string(report.saves) + " saves)";
    err << "sceneplay: " << host::escapeControlCharacters(text + ": " + report.lastError) << '\n';
    return false;
}

void PrefsCommand::declare(CLI::App& app) {
    std::string& prefsOption = prefsOption_;
    command_ = app.add_subcommand("prefs", "Read and edit the preferences store");
    command_->add_option("--prefs", prefsOption, "Preferences store (SQLite file)");
    command_->require_subcommand(1);
    auto action = [&](const char* name, const char* help, Action which) {
        auto* sub = command_->add_subcommand(name, help);
        sub->add_option("--prefs", prefsOption, "Preferences store (SQLite file)");
        sub->callback([this, which] { action_ = which; });
        return sub;
    };
    action("list", "Every key with its value (reads only)", Action::List);
    action("get", "The value of KEY (reads only)", Action::Get)->add_option("KEY", key_)->required();
    auto* set =
        action("set", "Store VALUE under KEY as the type the key holds; a new key takes an integer, else a string",
               Action::Set);
    set->add_option("KEY", key_)->required();
    set->add_option("VALUE", value_)->required();
    set->add_option("--type", type_, "Store as this type, whatever the key held")
        ->check(CLI::IsMember({"int", "string"}));
    action("delete", "Remove KEY", Action::Delete)->add_option("KEY", key_)->required();
    action("clear", "Remove every key", Action::Clear);
}

bool PrefsCommand::chosen() const { return command_->parsed(); }

bool PrefsCommand::readsOnly() const { return action_ == Action::List || action_ == Action::Get; }

int PrefsCommand::check() {
    std::string error;
    int status = 0;
    const auto path = resolvePrefsPath(prefsOption_, readsOnly() ? StoreUse::Read : StoreUse::Write, error, status);
    if (!path) return fail(status, error);
    path_ = *path;
    if (action_ == Action::Set && (!host::PreferencesStore::isUtf8(key_) || !host::PreferencesStore::isUtf8(value_)))
        return fail(kExitUsage, std::string("prefs set: the ") +
                                    (host::PreferencesStore::isUtf8(key_) ? "value" : "key") +
                                    " is not valid UTF-8 text");
    return 0;
}

int PrefsCommand::run() {
    const std::string& path = path_;
    const bool readOnly = readsOnly();
    host::Log log;
    log.addSink(std::make_shared<StderrLogSink>());
    using Backend = host::SqlitePreferencesBackend;
    host::PreferencesStore store(
        std::make_unique<Backend>(path, readOnly ? Backend::Access::ReadOnly : Backend::Access::ReadWrite), log);
    if (!store.loaded()) return kExitFailure;  // the store said why on standard error

    switch (action_) {
        case Action::List:
            for (const auto& [key, value] : store.values())
                std::cout << keyText(key) << ' ' << valueText(value) << '\n';
            return 0;
        case Action::Get: {
            const auto it = store.values().find(key_);
            if (it == store.values().end()) return fail(kExitFailure, "no key " + keyText(key_) + " in " + path);
            std::cout << valueText(it->second) << '\n';
            return 0;
        }
        case Action::Set: {
            int number = 0;
            const std::string& v = value_;
            const bool isNumber = host::parseWhole(v, number);
            const auto held = store.values().find(key_);
            const bool heldInt = held != store.values().end() && std::holds_alternative<std::int32_t>(held->second);
            const bool heldString = held != store.values().end() && !heldInt;
            const bool quoted = v.size() >= 2 && v.front() == '"' && v.back() == '"';
            if (quoted && type_.empty()) {
                // "..." asks for a string.
                store.setString(key_, v.substr(1, v.size() - 2));
                break;
            }
            // Asked for, the type the key holds, or for a new key text that is no number at all.
            const bool asString =
                type_ == "string" || (type_.empty() && (heldString || (!heldInt && !isNumber && !looksWhole(v))));
            if (asString) {
                store.setString(key_, v);
                break;
            }
            if (isNumber) {
                store.setInt(key_, number);
                break;
            }
            if (type_ == "int") return fail(kExitUsage, "prefs set: --type int: '" + v + "' is not a 32-bit integer");
            // As text it would read as 0 wherever the game reads the integer ("1x" as NPA 0).
            if (heldInt)
                return fail(kExitUsage, "prefs set: " + keyText(key_) + " holds an integer and '" + v +
                                            "' is not one; give --type string to store text instead");
            // Stored as text it would read back as no number at all.
            return fail(kExitUsage, "prefs set: " + v +
                                        " does not fit a 32-bit integer; in double quotes it is stored as a string");
            break;
        }
        case Action::Delete:
            if (!store.hasKey(key_)) return fail(kExitFailure, "no key " + keyText(key_) + " in " + path);
            store.deleteKey(key_);
            break;
        case Action::Clear: store.clear(); break;
        case Action::None: return kExitUsage;
    }
    if (!store.save()) return kExitFailure;  // the warning names the file and the reason
    return 0;
}
