#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace host {

/// Reads whole files that come from outside (scenes, input scripts) without trusting their size:
/// a device such as /dev/zero or a huge file ends with a message instead of filling memory.
class BoundedFile {
public:
    /// The whole file into `out`; false with a reason in `error` when it cannot be read or holds
    /// more than `maxBytes`.
    static bool read(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string& out, std::string& error);
    /// "16 MiB", "64 KiB" or "512 bytes", for messages.
    static std::string describeSize(std::uintmax_t bytes);
};

}  // namespace host
