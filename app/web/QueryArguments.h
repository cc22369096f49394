#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The settings of a run given in a page's address ("?offline-geo=DE&language=de"), as the
/// command line's arguments ("--offline-geo", "DE", "--language", "de"), so that the same option
/// code reads both. Only the options that make sense for a page are taken: the ones that name
/// files or folders of the machine, or a window, are refused.
class QueryArguments {
public:
    /// The options an address may set, by their command-line names without the dashes; "scene"
    /// is the start scene.
    static const std::vector<std::string_view>& allowed();

    /// The arguments for `query` (with or without its leading "?"), form-decoded ("%41" and "+"
    /// for a space). False with a message for a key that is not allowed, a key without a value,
    /// or a broken escape.
    static bool parse(std::string_view query, std::vector<std::string>& out, std::string& error);
};
