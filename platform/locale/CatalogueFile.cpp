#include "platform/locale/Catalogue.h"

#include <system_error>

// Where a catalogue lies and whether it is there: the same for every reader.
namespace host {

std::filesystem::path Catalogue::fileOf(const std::filesystem::path& folder, const std::string& name) {
    return folder / name / "LC_MESSAGES" / (std::string(kDomain) + ".mo");
}

std::optional<Catalogue> Catalogue::load(const std::filesystem::path& folder, const std::string& name,
                                         std::string& error) {
    const std::filesystem::path file = fileOf(folder, name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no catalogue " + file.string();
        return std::nullopt;
    }
    return read(folder, name, file, error);
}

}  // namespace host
