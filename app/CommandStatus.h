#pragma once

#include <string>
#include <vector>

/// Exit statuses of the command besides 0.
constexpr int kExitFailure = 1;  // bad files or scenes
constexpr int kExitUsage = 2;    // bad arguments

/// "sceneplay: MESSAGE" on standard error, control characters escaped; returns `status`.
int fail(int status, const std::string& message);
/// The same for a message of several lines, the later ones indented.
int fail(int status, const std::vector<std::string>& lines);
