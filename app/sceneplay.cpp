// sceneplay: runs the game from a scene, headless or in a window, with scripted input, and
// writes the debug log to standard output, one line per log line and nothing else.

#include <exception>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/CommandStatus.h"
#include "app/ConsentCommand.h"
#include "app/GeoCheckCommand.h"
#include "app/ListingCommand.h"
#include "app/PrefsCommand.h"
#include "app/RunCommand.h"
#include "app/UsageHint.h"
#include "platform/log/Log.h"
#include "platform/text/Utf8.h"

namespace {

// The library's own messages read as the program's others do, with the nearest known name for
// an unknown one. Set first: subcommands take it over when they are added.
void phraseParseFailures(CLI::App& app, const std::vector<std::string>& args) {
    app.failure_message([&args](const CLI::App* self, const CLI::Error& e) {
        const CLI::App* top = self;
        while (top->get_parent() != nullptr) top = top->get_parent();
        // Some errors carry the command's name as theirs: told apart by type.
        const bool unknown = dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr ||
                             dynamic_cast<const CLI::RequiredError*>(&e) != nullptr;
        std::string text = unknown ? unknownWord(*top, args) : "";
        if (text.empty()) text = e.what();
        return "sceneplay: " + host::escapeControlCharacters(text) +
               "\nsceneplay: run with --help for more information\n";
    });
}

// Text that is not UTF-8 would reach the store, the log and the events file: refused here.
int checkUtf8(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (const std::string bad = host::utf8::invalidReason(args[i]); !bad.empty())
            return fail(kExitUsage, "argument " + std::to_string(i + 1) + " '" +
                                        host::utf8::escapedForMessage(args[i]) + "' is " + bad);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Plays the game headless (or in a window, --window) from SCENE (default \"Startup\") at 60 frames per "
        "second of game time; the debug log goes to standard output, one line each."};
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    phraseParseFailures(app, args);
    app.set_version_flag("--version", std::string("sceneplay ") + GAME_VERSION);

    RunCommand run;
    ListingCommand listing(run.options());
    PrefsCommand prefs(run.options().prefs);
    GeoCheckCommand geoCheck;
    ConsentCommand consent(run.options().prefs);
    // The order of --help.
    for (Command* command : std::initializer_list<Command*>{&run, &listing, &prefs, &geoCheck, &consent})
        command->declare(app);

    if (const int status = checkUtf8(args); status != 0) return status;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : kExitUsage;
    }

    try {
        // A command line may name several subcommands: the first of these runs; the run, chosen
        // always, comes last.
        for (Command* command : std::initializer_list<Command*>{&geoCheck, &prefs, &consent, &listing, &run}) {
            if (!command->chosen()) continue;
            if (const int status = command->check(); status != 0) return status;
            return command->run();
        }
        return kExitFailure;
    } catch (const std::exception& e) { return fail(kExitFailure, e.what()); }
}
