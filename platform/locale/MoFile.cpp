/*
 * Turns the bytes of a .mo file into a hash map from English text to translation, without copying
 * any string. `load` reads the file and hands its bytes to `parse`, which moves them into the
 * object first and only then takes views of them, so keys and texts live as long as `bytes_`.
 * `Reader` does the bounds checks during parsing; the lookups afterwards rely on them and check no
 * file offsets again. The entry with an empty key supplies the plural rule that `findPlural` uses
 * to pick a form.
 */
#include "platform/locale/MoFile.h"

#include <fstream>
#include <iterator>

namespace host {

namespace {

// The first word as `Reader` yields it without swapping: a little-endian file starts with the
// bytes de 12 04 95. A big-endian one starts 95 04 12 de and reads as `kSwappedMagic`.
constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;
// Larger catalogues than any the game ships by far; the file is read whole.
constexpr std::size_t kMaxBytes = 64u << 20;

// Holds a reference to the bytes, so the vector must outlive the reader and keep its size while
// views are taken.
class Reader {
public:
    Reader(const std::vector<char>& bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}

    bool word(std::size_t at, std::uint32_t& out) const {
        // `at` is compared first because `size() - at` is unsigned and would wrap to a huge number
        // for a position past the end.
        if (at > bytes_.size() || bytes_.size() - at < 4) return false;
        std::uint32_t b[4];
        for (std::size_t i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(bytes_[at + i]);
        out = swapped_ ? (b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]) : (b[3] << 24 | b[2] << 16 | b[1] << 8 | b[0]);
        return true;
    }
    /// String `index` of the table at `table`: inside the file and ended by a zero byte.
    bool text(std::uint32_t table, std::uint32_t index, std::string_view& out) const {
        std::uint32_t length = 0;
        std::uint32_t offset = 0;
        const std::size_t at = static_cast<std::size_t>(table) + static_cast<std::size_t>(index) * 8;
        if (!word(at, length) || !word(at + 4, offset)) return false;
        // `<=` leaves room for the zero byte after the text. In a file of 100 bytes, offset 90
        // with length 9 passes if byte 99 is zero; length 10 is refused, as its terminator would
        // be byte 100. `findPlural` needs this terminator to stop its scan.
        if (offset > bytes_.size() || bytes_.size() - offset <= length || bytes_[offset + length] != '\0') return false;
        out = std::string_view(bytes_.data() + offset, length);
        return true;
    }

private:
    const std::vector<char>& bytes_;
    bool swapped_;
};

// The value of a header field ("Plural-Forms"), or empty.
std::string_view headerField(std::string_view header, std::string_view name) {
    std::size_t line = 0;
    while (line < header.size()) {
        std::size_t end = header.find('\n', line);
        if (end == std::string_view::npos) end = header.size();
        const std::string_view text = header.substr(line, end - line);
        // The colon must follow at once, so a longer field that merely starts with `name` does not
        // match. The value keeps any space after the colon.
        if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == ':')
            return text.substr(name.size() + 1);
        line = end + 1;
    }
    return {};
}

}  // namespace

std::optional<MoFile> MoFile::parse(std::vector<char> bytes, std::string& error) {
    MoFile file;
    file.bytes_ = std::move(bytes);
    std::uint32_t magic = 0;
    if (!Reader(file.bytes_, false).word(0, magic) || (magic != kMagic && magic != kSwappedMagic)) {
        error = "not a gettext catalogue";
        return std::nullopt;
    }
    const Reader in(file.bytes_, magic == kSwappedMagic);
    std::uint32_t revision = 0;
    std::uint32_t count = 0;
    std::uint32_t originals = 0;
    std::uint32_t translations = 0;
    if (!in.word(4, revision) || !in.word(8, count) || !in.word(12, originals) || !in.word(16, translations)) {
        error = "catalogue header cut short";
        return std::nullopt;
    }
    // The upper 16 bits are the major revision: 0 and 1 are accepted, whatever the minor one in
    // the lower bits.
    if (revision >> 16 > 1) {
        error = "catalogue revision " + std::to_string(revision >> 16) + " is not known";
        return std::nullopt;
    }
    // Checked before `reserve`, so a damaged count cannot ask for a huge allocation: a file of
    // 1600 bytes may claim at most 100 messages.
    if (count > file.bytes_.size() / 16) {  // each message takes two table entries of eight bytes
        error = "catalogue claims more messages than it holds";
        return std::nullopt;
    }
    file.messages_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view key;
        std::string_view value;
        if (!in.text(originals, i, key) || !in.text(translations, i, value)) {
            error = "message " + std::to_string(i) + " lies outside the catalogue";
            return std::nullopt;
        }
        // A plural message is keyed "singular\0plural"; it is found by its singular.
        key = key.substr(0, key.find('\0'));
        // The empty key marks the header, which is not stored as a message. Without a Plural-Forms
        // field the English rule set by the member's initializer stays.
        if (key.empty()) {
            const std::string_view forms = headerField(value, "Plural-Forms");
            if (!forms.empty()) {
                auto rule = PluralRule::parse(forms, error);
                if (!rule) {
                    error = "catalogue's Plural-Forms: " + error;
                    return std::nullopt;
                }
                file.rule_ = std::move(*rule);
            }
            continue;
        }
        // `emplace` keeps the first of two messages with the same key.
        file.messages_.emplace(key, Message{value.data(), static_cast<std::uint32_t>(value.size())});
    }
    return file;
}

std::optional<MoFile> MoFile::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::vector<char> bytes;
    char chunk[65536];
    // The last, partial chunk makes `read` fail, yet its bytes count; `gcount` is 0 only once
    // nothing is left.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (bytes.size() > kMaxBytes) {
            error = path + " is too large for a catalogue";
            return std::nullopt;
        }
    }
    auto file = parse(std::move(bytes), error);
    if (!file) error = path + ": " + error;
    return file;
}

std::vector<std::string_view> MoFile::messages() const {
    std::vector<std::string_view> out;
    out.reserve(messages_.size());
    for (const auto& [english, message] : messages_) out.push_back(english);
    return out;
}

const char* MoFile::find(std::string_view english) const {
    const auto it = messages_.find(english);
    return it == messages_.end() ? nullptr : it->second.text;
}

// Walks over `form` zero bytes to reach the wanted text. With "a\0b" the length is 3: form 1
// starts at offset 2 and is returned, while form 2 would start at offset 4, past the end, and
// gives "a" instead.
const char* MoFile::findPlural(std::string_view englishSingular, unsigned long n) const {
    const auto it = messages_.find(englishSingular);
    if (it == messages_.end()) return nullptr;
    // Forms past the last one given fall back to the first.
    const int form = rule_.formFor(n);
    const char* text = it->second.text;
    const char* end = text + it->second.length;
    for (int i = 0; i < form; ++i) {
        const char* next = text + std::char_traits<char>::length(text) + 1;
        if (next > end) return it->second.text;
        text = next;
    }
    return text;
}

}  // namespace host
