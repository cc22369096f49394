#pragma once

namespace CLI {
class App;
}

/// One thing the program does: the run, or a subcommand. Its options are declared on the
/// command line, the parse picks one command, whose checks run before it does.
class Command {
public:
    virtual ~Command() = default;

    /// Declares the command's options (and its subcommand, if it is one) on `app`.
    virtual void declare(CLI::App& app) = 0;
    /// The parsed command line asks for this command.
    virtual bool chosen() const = 0;
    /// What the parse cannot check; 0, or the exit status after a message on standard error.
    virtual int check() = 0;
    /// Does it; the exit status.
    virtual int run() = 0;
};
