#pragma once

#include <iosfwd>
#include <string>

#include "app/Command.h"

namespace CLI {
class App;
}

/// `sceneplay consent show`: the stored consent string in plain words; `consent history`: every
/// consent given, one JSON object a line, oldest first.
class ConsentCommand final : public Command {
public:
    /// `prefsOption` receives its --prefs option (the run's own, so that it may also come first).
    explicit ConsentCommand(std::string& prefsOption) : prefsOption_(prefsOption) {}

    void declare(CLI::App& app) override;
    bool chosen() const override;
    /// The store must be there to be read.
    int check() override;
    /// 0, or 1 when the store cannot be read, or `show` finds no string or one that does not decode.
    int run() override;

    /// The decoded string, one fact a line.
    static std::string describe(const std::string& tcString, std::string& error);

private:
    int read(std::ostream& out, std::ostream& err) const;

    std::string& prefsOption_;
    std::string path_;
    CLI::App* command_ = nullptr;
    CLI::App* show_ = nullptr;
    CLI::App* history_ = nullptr;
};
