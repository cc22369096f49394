#pragma once

#include "app/Command.h"
#include "app/RunOptions.h"

/// Plays the game from a scene, headless or in a window, and reports: the program's own
/// options, chosen when no subcommand is.
class RunCommand final : public Command {
public:
    void declare(CLI::App& app) override;
    bool chosen() const override { return true; }
    int check() override;
    int run() override;

    /// The options, which the subcommands share (the store, the data folders).
    RunOptions& options() { return opt_; }

private:
    RunOptions opt_;
    CheckedRunOptions checked_;
};
