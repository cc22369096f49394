/*
 * Opens the preferences store read-only and prints what it holds about the player's consent,
 * either decoded into words or as the recorded history. declare() creates the subcommands, check()
 * turns the option into path_, and run() reads from that path, so the calls must come in this
 * order, with the parse after declare(). Results go to standard output and messages to standard
 * error, which keeps the two apart in a pipe.
 */
#include "app/ConsentCommand.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <ostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "app/CommandStatus.h"
#include "app/PrefsCommand.h"
#include "consent/ConsentRecord.h"
#include "consent/tcf/TcString.h"
#include "consent/tcf/TcfKeys.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/prefs/SqlitePreferencesBackend.h"

namespace {

// The framework's names for the purposes of policy version 4 and its special features.
constexpr const char* kPurposes[] = {
    "Store and/or access information on a device",
    "Use limited data to select advertising",
    "Create profiles for personalised advertising",
    "Use profiles to select personalised advertising",
    "Create profiles to personalise content",
    "Use profiles to select personalised content",
    "Measure advertising performance",
    "Measure content performance",
    "Understand audiences through statistics or combinations of data from different sources",
    "Develop and improve services",
    "Use limited data to select content",
};
constexpr const char* kSpecialFeatures[] = {
    "Use precise geolocation data",
    "Actively scan device characteristics for identification",
};

// Ids count from 1 and the table from 0, so purpose 1 reads entry 0 and purpose 11 the last one; 0
// and 12 get the placeholder instead of reading outside the table.
std::string purposeName(int id) {
    if (id >= 1 && id <= static_cast<int>(std::size(kPurposes))) return kPurposes[id - 1];
    return "(not defined by the policy)";
}

// The same shift by one as for purposes, but with two entries, so id 3 already gets the
// placeholder.
std::string featureName(int id) {
    if (id >= 1 && id <= static_cast<int>(std::size(kSpecialFeatures))) return kSpecialFeatures[id - 1];
    return "(not defined by the policy)";
}

// Takes tenths of a second since the Unix epoch. An input of 15 becomes 1500 ms and prints as
// 1970-01-01 00:00:01 UTC, since the cast to seconds drops the fraction.
std::string timeText(std::int64_t deciseconds) {
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds{deciseconds * 100}};
    // floor goes to the earlier day even for negative times, so the time of day is never negative:
    // an input of -1 prints as 1969-12-31 23:59:59 UTC.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> clock{duration_cast<seconds>(t - day)};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d UTC", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

// A set iterates in ascending order without duplicates, so 7 and 2 print as "2, 7".
std::string idList(const std::set<int>& ids) {
    if (ids.empty()) return "none";
    std::string out;
    for (int id : ids) out += (out.empty() ? "" : ", ") + std::to_string(id);
    return out;
}

// Ignores the level, so whatever the store logs while it loads looks like the command's own
// messages. It keeps a reference, so the stream must outlive the sink.
class QuietSink final : public host::LogSink {
public:
    explicit QuietSink(std::ostream& err) : err_(err) {}
    void write(host::LogLevel, std::string_view text) override { err_ << "sceneplay: " << text << '\n'; }

private:
    std::ostream& err_;
};

}  // namespace

void ConsentCommand::declare(CLI::App& app) {
    // Both subcommands write --prefs into this one string, which the owner passed in by reference;
    // it must still exist when the command line is parsed.
    std::string& prefs = prefsOption_;
    command_ = app.add_subcommand("consent", "The consent the player gave, as the ad SDKs read it");
    // Exactly one subcommand has to be given; read() relies on this when it treats everything but
    // history as show.
    command_->require_subcommand(1);
    show_ = command_->add_subcommand("show", "The stored consent string in plain words");
    show_->add_option("--prefs", prefs, "Preferences store (SQLite file)");
    history_ = command_->add_subcommand("history", "Every consent given, one JSON object a line, oldest first");
    history_->add_option("--prefs", prefs, "Preferences store (SQLite file)");
}

// The null test makes the answer false when this is asked before declare().
bool ConsentCommand::chosen() const { return command_ != nullptr && command_->parsed(); }

int ConsentCommand::check() {
    std::string error;
    int status = 0;
    // A path that cannot be resolved ends the command with the status the resolver chose; path_ is
    // set only on success.
    const auto path = resolvePrefsPath(prefsOption_, StoreUse::Read, error, status);
    if (!path) return fail(status, error);
    path_ = *path;
    return 0;
}

int ConsentCommand::run() { return read(std::cout, std::cerr); }

// A string that does not decode sets error and returns an empty text. Success leaves error
// untouched, so the caller must pass it in empty to be able to test it afterwards.
std::string ConsentCommand::describe(const std::string& tcString, std::string& error) {
    const auto decoded = tcf::TcString::decode(tcString);
    if (!decoded.error.empty()) {
        error = decoded.error;
        return {};
    }
    const tcf::TcModel& m = decoded.model;
    std::ostringstream out;
    out << "Consent string version " << m.version << ", policy version " << m.policyVersion << "\n";
    out << "Created " << timeText(m.created) << ", last updated " << timeText(m.lastUpdated) << "\n";
    out << "Consent tool " << m.cmpId << " version " << m.cmpVersion << ", screen " << m.consentScreen
        << ", vendor list version " << m.vendorListVersion << "\n";
    out << "Language " << m.consentLanguage << ", publisher country " << m.publisherCC << "\n";
    // The last wording runs opposite to its flag: purposeOneTreatment being true means that
    // purpose one was not disclosed.
    out << (m.isServiceSpecific ? "For this game only" : "Global") << "; "
        << (m.useNonStandardTexts ? "non-standard texts" : "standard texts") << "; purpose one "
        << (m.purposeOneTreatment ? "not disclosed" : "disclosed") << "\n";
    out << "Purposes consented to:\n";
    if (m.purposeConsents.empty()) out << "  none\n";
    for (int p : m.purposeConsents) out << "  " << p << " " << purposeName(p) << "\n";
    out << "Purposes on legitimate interest:\n";
    if (m.purposeLegitimateInterests.empty()) out << "  none\n";
    for (int p : m.purposeLegitimateInterests) out << "  " << p << " " << purposeName(p) << "\n";
    out << "Special features opted in:\n";
    if (m.specialFeatureOptIns.empty()) out << "  none\n";
    for (int f : m.specialFeatureOptIns) out << "  " << f << " " << featureName(f) << "\n";
    out << "Vendors consented to: " << idList(m.vendorConsents) << "\n";
    out << "Vendors on legitimate interest: " << idList(m.vendorLegitimateInterests) << "\n";
    for (const auto& r : m.publisherRestrictions) {
        static constexpr const char* kTypes[] = {"not allowed", "consent required", "legitimate interest required",
                                                 "undefined"};
        // The mask keeps the index within the four names: 0 to 3 stay as they are, and a wider
        // value such as 5 would become 1 instead of reading past the table.
        out << "Publisher restriction on purpose " << r.purposeId << ": " << kTypes[r.restrictionType & 3]
            << " for vendors " << idList(r.vendors) << "\n";
    }
    // A missing segment and an empty one are told apart: the first gets its own sentence, the
    // second prints "none".
    if (m.hasDisclosedVendors) {
        out << "Vendors disclosed to the player: " << idList(m.disclosedVendors) << "\n";
    } else {
        out << "No disclosed-vendors segment\n";
    }
    // Reported by number, so that the reader knows the string held more than is printed here.
    for (int type : m.otherSegments) out << "Segment of type " << type << " not read\n";
    return out.str();
}

int ConsentCommand::read(std::ostream& out, std::ostream& err) const {
    const std::string& path = path_;
    host::Log log;
    log.addSink(std::make_shared<QuietSink>(err));
    // Reading changes no file: a damaged store is reported and left where it is.
    host::PreferencesStore store(
        std::make_unique<host::SqlitePreferencesBackend>(path, host::SqlitePreferencesBackend::Access::ReadOnly), log);
    // Both subcommands stop here on a failed load; otherwise an unreadable store would look like
    // one that holds no consent.
    if (!store.loaded()) {
        err << "sceneplay: "
            << host::escapeControlCharacters("cannot read the preferences store " + path + ": " + store.loadError())
            << '\n';
        return 1;
    }
    // History returns early because it needs neither the framework flag nor a consent string; an
    // empty history prints nothing and still gives 0.
    if (history_->parsed()) {
        // Written by this game, but the file may come from anywhere: no record drives the terminal.
        for (const std::string& record : store.records(ConsentRecord::kStream))
            out << host::escapeControlCharacters(record) << '\n';
        return 0;
    }
    // A missing flag prints no line, so it is not mistaken for "does not apply". Values other than
    // 1 read as not applying, and the raw number follows in brackets.
    if (store.hasKey(tcf::TcfKeys::kGdprApplies)) {
        out << "The consent framework "
            << (store.getInt(tcf::TcfKeys::kGdprApplies) == 1 ? "applies" : "does not apply") << " (IABTCF_gdprApplies "
            << store.getInt(tcf::TcfKeys::kGdprApplies) << ")\n";
    }
    const std::string text = store.getString(tcf::TcfKeys::kTcString);
    // The framework line may already be on standard output by now, so a status of 1 can come with
    // some output.
    if (text.empty()) {
        err << "sceneplay: " << host::escapeControlCharacters("no consent string (IABTCF_TCString) in " + path) << '\n';
        return 1;
    }
    std::string error;
    const std::string words = describe(text, error);
    if (!error.empty()) {
        err << "sceneplay: the stored consent string does not decode: " << error << '\n';
        return 1;
    }
    // Printed only after the error test, so a string that fails to decode adds no words to
    // standard output.
    out << words;
    return 0;
}
