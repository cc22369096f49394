#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

/// "unknown option '--seco' (did you mean --seconds?)" or "prefs: unknown action 'lst' (did you
/// mean list?)" for the first word of `args` (without the program name) that names no option or
/// command where it stands; "" when every word is known.
std::string unknownWord(const CLI::App& app, const std::vector<std::string>& args);
