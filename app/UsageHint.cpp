/*
 * Walks the command line against the CLI11 command tree to find the first word that has no place
 * in it. unknownWord starts at the root, steps into each subcommand it meets and looks up the
 * words after it in that command alone. A word is tried as an option, then as a subcommand, then
 * as a positional value, and only then reported with the nearest names.
 */
#include "app/UsageHint.h"

#include <algorithm>

#include <CLI/CLI.hpp>

#include "platform/core/NearestNames.h"

namespace {

const CLI::Option* findOption(const CLI::App& app, const std::string& name) {
    for (const CLI::Option* o : app.get_options()) {
        if (!o->get_positional() && o->check_name(name)) return o;
    }
    return nullptr;
}

std::vector<std::string> optionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* o : app.get_options()) {
        // CLI11 stores names without their dashes; they are put back so a suggestion can be typed
        // as shown.
        for (const std::string& n : o->get_lnames()) names.push_back("--" + n);
        for (const std::string& n : o->get_snames()) names.push_back("-" + n);
    }
    return names;
}

std::vector<std::string> commandNames(const CLI::App& app) {
    std::vector<std::string> names;
    // The filter that accepts everything lists all declared subcommands; without one, CLI11
    // returns only those already parsed.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(sub->get_name());
    return names;
}

const CLI::App* findCommand(const CLI::App& app, const std::string& name) {
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (sub->check_name(name)) return sub;
    }
    return nullptr;
}

std::size_t positionalCount(const CLI::App& app) {
    std::size_t n = 0;
    for (const CLI::Option* o : app.get_options()) {
        // A positional that takes up to 3 values makes room for 3 words, and each makes room for
        // at least one.
        if (o->get_positional()) n += static_cast<std::size_t>(std::max(1, o->get_items_expected_max()));
    }
    return n;
}

/// "prefs set: " for a subcommand, "" for the program itself.
std::string where(const CLI::App& command) {
    std::string text;
    for (const CLI::App* c = &command; c->get_parent() != nullptr; c = c->get_parent())
        text = c->get_name() + (text.empty() ? "" : " ") + text;
    return text.empty() ? text : text + ": ";
}

}  // namespace

std::string unknownWord(const CLI::App& app, const std::vector<std::string>& args) {
    const CLI::App* command = &app;
    std::size_t positionals = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--") return {};
        if (word.size() > 1 && word[0] == '-') {
            // "--seconds=5" gives "--seconds"; with no '=', find returns npos and the whole word
            // is the name. A lone "-" never gets here and counts as an ordinary word.
            const std::string name = word.substr(0, word.find('='));
            const CLI::Option* option = findOption(*command, name);
            if (option == nullptr)
                return where(*command) + "unknown option '" + name + "'" +
                       host::didYouMean(name, optionNames(*command));
            // One occurrence's values follow unless given after '='.
            if (name.size() == word.size()) i += static_cast<std::size_t>(std::max(0, option->get_type_size_max()));
            continue;
        }
        if (const CLI::App* sub = findCommand(*command, word)) {
            command = sub;
            // The count starts over, as the subcommand has positionals of its own.
            positionals = 0;
            continue;
        }
        // A word the command takes as a value (a scene, a key) is no mistake here.
        if (positionals < positionalCount(*command)) {
            ++positionals;
            continue;
        }
        const std::vector<std::string> names = commandNames(*command);
        // A command that takes values of its own has an extra value here rather than a mistyped command.
        const bool takesValues = positionalCount(*command) > 0;
        return where(*command) + (names.empty() || takesValues ? "unexpected argument '" : "unknown command '") + word +
               "'" + host::didYouMean(word, names);
    }
    return {};
}
