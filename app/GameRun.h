#pragma once

#include <string>

#include "app/CommandStatus.h"
#include "app/RunOptions.h"

/// Checks every option before anything runs, plays the scene and reports; the exit status.
int runGame(RunOptions opt);

/// `tree` (the objects of `listed`, or of every scene when it is empty) or, with `classes`,
/// the registered classes (or the one named `listed`); the exit status.
int runListing(RunOptions opt, bool classes, const std::string& listed);

/// The value of a field of a class as a fresh component holds it, for --help.
std::string fieldDefault(const std::string& cls, const std::string& field);
