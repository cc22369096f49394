#include "platform/locale/Catalogue.h"

#include <climits>

#include "platform/locale/MoFile.h"

// The browser's catalogue: the game's own reader, as Boost.Locale is not built for it.

namespace host {

struct Catalogue::Data {
    MoFile file;
};

std::optional<Catalogue> Catalogue::read(const std::filesystem::path& /*folder*/, const std::string& /*name*/,
                                         const std::filesystem::path& file, std::string& error) {
    auto mo = MoFile::load(file.string(), error);
    if (!mo) {
        error = "cannot read " + error;
        return std::nullopt;
    }
    Catalogue c;
    c.data_ = std::make_shared<Data>(Data{std::move(*mo)});
    return c;
}

const char* Catalogue::find(const char* english) const {
    if (!data_ || english == nullptr || *english == '\0') return nullptr;
    return data_->file.find(english);
}

const char* Catalogue::findPlural(const char* englishSingular, long n) const {
    if (!data_ || englishSingular == nullptr || *englishSingular == '\0') return nullptr;
    // Counts are taken as the desktop's reader takes them: as an int, without their sign.
    const long count = n > INT_MAX ? INT_MAX : n < -INT_MAX ? -INT_MAX : n;
    return data_->file.findPlural(englishSingular, static_cast<unsigned long>(count < 0 ? -count : count));
}

}  // namespace host
