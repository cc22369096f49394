/*
 * Loads a whole file into a string in 64 KiB chunks and gives up as soon as the bytes actually
 * read pass the caller's limit, with `out` left empty and the reason in `error`.
 */
#include "platform/core/BoundedFile.h"

#include <fstream>

namespace host {

std::string BoundedFile::describeSize(std::uintmax_t bytes) {
    // Only exact multiples get the larger unit: 2048 gives "2 KiB", 1536 stays "1536 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool BoundedFile::read(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string& out,
                       std::string& error) {
    out.clear();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "is a folder, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    // Chunks up to one byte past the limit: the size a file claims is not trusted (devices, pipes).
    constexpr std::size_t kChunk = std::size_t{64} * 1024;
    char buffer[kChunk];
    while (in) {
        in.read(buffer, static_cast<std::streamsize>(kChunk));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        // A file of exactly maxBytes passes. With a limit of 100 KiB the first full chunk fits and
        // a second would make 128 KiB, so it is refused.
        if (out.size() + got > maxBytes) {
            out.clear();
            error = "is larger than the limit of " + describeSize(maxBytes);
            return false;
        }
        out.append(buffer, got);
    }
    // Reaching the end also stops the loop, but sets only eofbit and failbit; badbit means a real
    // read error.
    if (in.bad()) {
        out.clear();
        error = "cannot be read";
        return false;
    }
    return true;
}

}  // namespace host
