#pragma once

#include <string>

#include "app/Command.h"

struct RunOptions;

/// `sceneplay tree [SCENE]`: the object paths of a scene (of every scene when none is named)
/// with their classes; `sceneplay classes [CLASS]`: the registered classes with their fields
/// and operations.
class ListingCommand final : public Command {
public:
    /// The data folders come from the run's options.
    explicit ListingCommand(RunOptions& opt) : opt_(opt) {}

    void declare(CLI::App& app) override;
    bool chosen() const override;
    int check() override;
    int run() override;

private:
    RunOptions& opt_;
    CLI::App* tree_ = nullptr;
    CLI::App* classes_ = nullptr;
    std::string listed_;
};
