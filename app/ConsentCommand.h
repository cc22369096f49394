#pragma once

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

/// `sceneplay consent show`: the stored consent string in plain words; `consent history`: every
/// consent given, one JSON object a line, oldest first.
class ConsentCommand {
public:
    /// Adds the subcommand; `prefs` receives its --prefs option.
    void add(CLI::App& app, std::string& prefs);
    bool parsed() const;
    /// Reads the store at `path`; 0, or 1 when the store cannot be read, or `show` finds no string
    /// or one that does not decode.
    int run(const std::string& path, std::ostream& out, std::ostream& err) const;

    /// The decoded string, one fact a line.
    static std::string describe(const std::string& tcString, std::string& error);

private:
    CLI::App* command_ = nullptr;
    CLI::App* show_ = nullptr;
    CLI::App* history_ = nullptr;
};
