#include "platform/locale/Catalogue.h"

#include <boost/locale/gnu_gettext.hpp>
#include <boost/locale/message.hpp>

#include <climits>
#include <exception>
#include <locale>

namespace host {

namespace {
using Format = boost::locale::message_format<char>;
}  // namespace

struct Catalogue::Data {
    // The locale owns the facet (its destructor is not public).
    std::locale locale;
    const Format* facet = nullptr;
};

std::optional<Catalogue> Catalogue::read(const std::filesystem::path& folder, const std::string& name,
                                         const std::filesystem::path& file, std::string& error) {
    boost::locale::gnu_gettext::messages_info info;
    // The folder name is the whole locale name: Boost looks for exactly <language>/LC_MESSAGES.
    info.language = name;
    info.encoding = "UTF-8";
    info.paths.push_back(folder.string());
    info.domains.emplace_back(std::string(kDomain));
    try {
        Format* facet = boost::locale::gnu_gettext::create_messages_facet<char>(info);
        if (facet == nullptr) {
            error = "cannot read " + file.string();
            return std::nullopt;
        }
        auto data = std::make_shared<Data>();
        data->locale = std::locale(std::locale::classic(), facet);
        data->facet = &std::use_facet<Format>(data->locale);
        Catalogue c;
        c.data_ = std::move(data);
        return c;
    } catch (const std::exception& e) {
        error = "cannot read " + file.string() + ": " + e.what();
        return std::nullopt;
    }
}

const char* Catalogue::find(const char* english) const {
    if (!data_ || english == nullptr || *english == '\0') return nullptr;
    return data_->facet->get(0, nullptr, english);
}

const char* Catalogue::findPlural(const char* englishSingular, long n) const {
    if (!data_ || englishSingular == nullptr || *englishSingular == '\0') return nullptr;
    // The catalogue's rule takes an int; counts past it are all "many" alike.
    const int count = n > INT_MAX ? INT_MAX : n < -INT_MAX ? -INT_MAX : static_cast<int>(n);
    return data_->facet->get(0, nullptr, englishSingular, count < 0 ? -count : count);
}

}  // namespace host
