// Prints what the game's portable layers make of fixed inputs: number text, every catalogue's
// messages, the names and formats of each language, the artwork's pixels and a store's round
// trip. The desktop build and the browser build (under node) must print the same, except for the
// names and formats, which come from two copies of the locale data (ICU, the browser's Intl).
//
//   port_probe RESOURCE_DIR LOCALE_TEMPLATE STORE_FILE
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/locale/Localization.h"
#include "platform/log/Log.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/prefs/SqlitePreferencesBackend.h"
#include "platform/resources/PngCodec.h"
#include "platform/text/FloatChars.h"
#include "platform/text/InvariantFloat.h"
#include "platform/text/Numbers.h"

namespace fs = std::filesystem;

namespace {

// Copies the bytes because reading a float through an integer pointer is undefined; numbers() can
// so reach NaN, infinities and subnormals.
float floatOfBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Prints one line per round for two floats: one of any bit pattern and one of everyday size. The
// engine's sequence for a seed is fixed by the C++ standard, but the distributions are left to the
// library, so builds get equal inputs only where their libraries map the draws alike.
void numbers() {
    std::printf("[numbers]\n");
    std::mt19937 random(20261226);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::uniform_real_distribution<float> everyday(-5000.0f, 5000.0f);
    for (int i = 0; i < 3000; ++i) {
        // Both values come from one engine, so adding, dropping or swapping a draw changes the
        // inputs that follow.
        const float any = floatOfBits(bits(random));
        const float v = everyday(random);
        float back = 0.0f;
        const bool reads = host::parseWhole(host::formatPlain(v), back) && back == v;
        const auto invariant = parseInvariantFloat(host::formatPlain(any));
        char seconds[32];
        // The cast cuts toward zero to whole milliseconds: 1.2345 becomes 1234 and then 1.234, and
        // -1.2345 becomes -1.234. The product stays within about 5,000,000, which fits even a
        // 32-bit long.
        const double ms = static_cast<double>(static_cast<long>(v * 1000.0f)) / 1000.0;
        const auto end = host::toChars(seconds, seconds + sizeof seconds, ms).ptr;
        // 17 significant digits tell any two doubles apart, so a difference in the last bit still
        // shows. The seconds text is built from its start and end, not from a terminator.
        std::printf("%s %s %s %.17g %s %d %d\n", host::formatPlain(any).c_str(), host::formatPlain(v).c_str(),
                    host::formatFixed2(v).c_str(), host::plainNumber(any), std::string(seconds, end).c_str(), reads,
                    invariant.has_value());
    }
}

// The English messages, from the template the catalogues are made from (one line each).
std::vector<std::string> englishMessages(const fs::path& pot) {
    std::vector<std::string> out;
    std::ifstream in(pot);
    for (std::string line; std::getline(in, line);) {
        // An empty msgid line is 8 characters long and is skipped; this drops the template's
        // header and messages that start on the next line. `msgid "Hi"` has 10, and the loop below
        // reads indexes 7 and 8.
        if (line.rfind("msgid \"", 0) != 0 || line.size() < 9) continue;
        std::string text;
        for (std::size_t i = 7; i + 1 < line.size(); ++i) {
            // An escaped n becomes a newline and another escaped character stands for itself. The
            // bound keeps the closing quote from being taken as the escaped character.
            if (line[i] == '\\' && i + 2 < line.size()) {
                ++i;
                text += line[i] == 'n' ? '\n' : line[i];
            } else {
                text += line[i];
            }
        }
        if (!text.empty()) out.push_back(text);
    }
    return out;
}

// Runs in one of two modes over the same catalogues: message texts and plurals, or the names and
// formats that depend on locale data. main() calls it once for each.
void catalogues(const fs::path& resources, const fs::path& pot, bool regional) {
    host::Localization l;
    l.setFolder(resources / "locale");
    const std::vector<std::string> messages = englishMessages(pot);
    // The regional heading has no conversion, so printf evaluates the count and ignores it.
    std::printf(regional ? "[regional]\n" : "[catalogues] %zu messages\n", messages.size());
    for (const std::string& name : l.available()) {
        std::string error;
        if (!l.use(name, error)) {
            std::printf("%s: %s\n", name.c_str(), error.c_str());
            continue;
        }
        if (regional) {
            std::printf("%s: %s | %s | %s | %s | %s | %s | %s\n", name.c_str(), l.countryName("DE", "Germany").c_str(),
                        l.countryName("GB", "United Kingdom").c_str(), l.countryName("CZ", "Czechia").c_str(),
                        l.continentName("Europe").c_str(), l.continentName("South America").c_str(),
                        l.number(2024).c_str(), l.monthYear(2024, 12).c_str());
            continue;
        }
        std::printf("%s %s %s\n", name.c_str(), l.tag().c_str(), l.consentLanguage().c_str());
        for (const std::string& m : messages) std::printf("  %s\n", std::string(l.text(m)).c_str());
        // The counts fall into different plural classes: in Russian 1, 21 and 101 share one form,
        // 2 takes another, and 0 and 5 a third.
        for (long n : {0L, 1L, 2L, 5L, 21L, 101L})
            std::printf("  %s\n", std::string(l.plural("one", "other", n)).c_str());
    }
}

void artwork(const fs::path& resources) {
    std::printf("[artwork]\n");
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(resources))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    // Directory iteration has no fixed order, so sorting is what makes the lines comparable
    // between builds.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        const auto image = host::PngCodec::decode(bytes, error);
        // A file that does not decode keeps this start value and prints 0x0 with the error.
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the pixels
        if (image)
            for (std::uint8_t b : image->rgba) hash = (hash ^ b) * 1099511628211ull;
        std::printf("%s %dx%d %016llx %s\n", fs::relative(file, resources).string().c_str(), image ? image->width : 0,
                    image ? image->height : 0, static_cast<unsigned long long>(hash), error.c_str());
    }
}

void store(const std::string& path) {
    std::printf("[store]\n");
    std::error_code ec;
    // Removes an earlier run's file, so the loaded values are this run's; a missing file is no
    // error here.
    fs::remove(path, ec);
    host::Log log;
    auto capture = std::make_shared<host::CaptureLogSink>();
    log.addSink(capture);
    {
        // The first store is gone at the end of this block, so the second one has to read its
        // values from the file.
        host::PreferencesStore prefs(std::make_unique<host::SqlitePreferencesBackend>(path), log);
        prefs.setInt("age", 16);
        prefs.setString("country", "DE");
        // Holds UTF-8, both kinds of quote and SQL, so it comes back unchanged only if it is
        // stored as data and not as part of a statement.
        prefs.setString("consent", "CQ\xc3\xa9 \"quoted\" '; DROP TABLE prefs; --");
        prefs.appendRecord("history", "{\"accepted\":true}");
        std::printf("saved %d\n", prefs.save() ? 1 : 0);
    }
    host::PreferencesStore again(std::make_unique<host::SqlitePreferencesBackend>(path), log);
    std::printf("loaded %d age %d country %s consent %s\n", again.loaded() ? 1 : 0, again.getInt("age"),
                again.getString("country").c_str(), again.getString("consent").c_str());
    for (const std::string& record : again.records("history")) std::printf("record %s\n", record.c_str());
    for (const std::string& line : capture->texts()) std::printf("log %s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: port_probe RESOURCE_DIR LOCALE_TEMPLATE STORE_FILE\n");
        return 2;
    }
    numbers();
    catalogues(argv[1], argv[2], false);
    artwork(argv[1]);
    store(argv[3]);
    // Regional lines come last, after all the output that has to match between builds.
    catalogues(argv[1], argv[2], true);
    return 0;
}
