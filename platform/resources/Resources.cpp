/*
 * Turns relative resource names into file contents. Both loaders first vet the name as text, then
 * go through readInside, which resolves the real location on disk and enforces the size limit
 * before reading. loadTexture adds a PNG decode and keeps the result in textures_, while loadText
 * goes to disk on every call and patches settings files from settingOverrides_. An override
 * therefore affects only loads made after it was registered.
 */
#include "platform/resources/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <span>
#include <system_error>
#include <utility>

#include "platform/log/Log.h"
#include "platform/resources/PngCodec.h"

namespace host {

namespace {

// Applies to the path before its extension is appended.
constexpr std::size_t kMaxPathLength = 1024;

// The extension is glued onto an already vetted path, so it may not bring a separator or a second
// dot: ".json" passes, ".tar.gz" does not. The limit of 16 includes the dot.
bool isSafeExtension(std::string_view extension) {
    if (extension.empty()) return true;
    if (extension.size() > 16 || extension.front() != '.') return false;
    return std::all_of(extension.begin() + 1, extension.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

/// Hostile paths may hold control characters; keep the log line a single printable line.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(std::min<std::size_t>(text.size(), 200));
    for (char c : text.substr(0, 200)) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20; the
        // cast keeps UTF-8 text intact.
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    return out;
}

std::string_view lastComponent(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

Resources::Resources(std::filesystem::path root, Log& log) : root_(std::move(root)), log_(log) {}

bool Resources::isSafePath(std::string_view path) {
    if (path.empty() || path.size() > kMaxPathLength) return false;
    for (char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '\\' || c == ':') return false;
    }
    // Splitting on '/' also rejects a leading '/' (absolute), "//" and a trailing '/'.
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        const std::string_view part = path.substr(begin, end - begin);
        // The empty test must precede the end test: for "a/" the second pass has begin and end
        // both at 2, and would otherwise return true.
        if (part.empty() || part == "." || part == "..") return false;
        if (end == path.size()) return true;
        begin = end + 1;
    }
}

std::optional<std::string> Resources::readInside(std::string_view relative, std::uintmax_t limit) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // canonical resolves symlinks and fails if the target does not exist, so both sides of the
    // comparison below are real, absolute paths.
    const fs::path rootCanonical = fs::canonical(root_, ec);
    if (ec) return std::nullopt;
    const fs::path file = fs::canonical(root_ / fs::path(relative), ec);
    if (ec) return std::nullopt;  // missing: callers fall back quietly

    // A symlink inside the folder must not lead out of it.
    const auto [rootEnd, fileIt] = std::mismatch(rootCanonical.begin(), rootCanonical.end(), file.begin(), file.end());
    // Compares whole components, not characters: for root /data/res, the file /data/res/a.png uses
    // up the root, while /data/res2/a.png stops at "res" against "res2". An exhausted fileIt means
    // the path is the root itself.
    if (rootEnd != rootCanonical.end() || fileIt == file.end()) {
        log_.warning("Resources: " + printable(relative) + " resolves outside the resource folder");
        return std::nullopt;
    }
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    if (size > limit) {
        log_.warning("Resources: " + printable(relative) + " is too large (" + std::to_string(size) + " bytes)");
        return std::nullopt;
    }

    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data(static_cast<std::size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    // The file may have shrunk since its size was taken; keep only the bytes really read.
    data.resize(static_cast<std::size_t>(in.gcount()));
    return data;
}

std::string Resources::pathOf(const Texture2D& texture) const {
    for (const auto& [path, loaded] : textures_) {
        if (loaded.get() == &texture) return path;
    }
    return {};
}

std::shared_ptr<const Texture2D> Resources::loadTexture(std::string_view path) {
    // Checked before the path is vetted, which is fine because only paths that passed and decoded
    // are ever stored. Failures are not remembered, so a missing texture is looked up on disk
    // again each time.
    if (const auto it = textures_.find(path); it != textures_.end()) return it->second;
    if (!isSafePath(path)) {
        log_.warning("Resources: refusing unsafe texture path \"" + printable(path) + "\"");
        return nullptr;
    }
    const std::string relative = std::string(path) + ".png";
    const std::optional<std::string> bytes = readInside(relative, maxTextureFileBytes);
    if (!bytes) return nullptr;

    std::string error;
    std::optional<RgbaImage> image =
        PngCodec::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), error);
    if (!image) {
        log_.warning("Resources: cannot decode " + relative + ": " + error);
        return nullptr;
    }
    auto texture = std::make_shared<const Texture2D>(std::string(lastComponent(path)), image->width, image->height,
                                                     std::move(image->rgba));
    textures_.emplace(std::string(path), texture);
    return texture;
}

std::optional<std::string> Resources::loadText(std::string_view path, std::string_view extension) {
    if (!isSafeExtension(extension) || !isSafePath(path)) {
        log_.warning("Resources: refusing unsafe text path \"" + printable(path) + printable(extension) + "\"");
        return std::nullopt;
    }
    std::optional<std::string> text = readInside(std::string(path) + std::string(extension), maxTextFileBytes);
    constexpr std::string_view kSettings = "settings/";
    // Overrides touch only .json files under "settings/"; the rest of the path is the map key, so
    // "settings/audio" looks up "audio".
    if (!text || extension != ".json" || path.substr(0, kSettings.size()) != kSettings) return text;
    const auto overrides = settingOverrides_.find(path.substr(kSettings.size()));
    if (overrides == settingOverrides_.end()) return text;
    // With exceptions off, a syntax error yields a discarded value, which is not an object.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    // A broken file is its reader's to report, as it is.
    if (!doc.is_object()) return text;
    for (const SettingOverride& o : overrides->second) {
        nlohmann::json* at = &doc;
        std::size_t from = 0;
        // Walks one name per pass. For "a.b", dot is 1 and at moves to member a; then from is 2,
        // dot equals the size 3, and member b is replaced. If a holds a number, the loop ends and
        // the document stays as it was.
        while (at->is_object()) {
            const std::size_t dot = std::min(o.keyPath.find('.', from), o.keyPath.size());
            at = &(*at)[o.keyPath.substr(from, dot - from)];
            if (dot == o.keyPath.size()) {
                *at = nlohmann::json::parse(o.json, nullptr, false);
                break;
            }
            from = dot + 1;
        }
    }
    return doc.dump(2);
}

void Resources::overrideSetting(std::string file, std::string keyPath, std::string json) {
    // Appended in call order, so of two overrides for the same key the later one wins.
    settingOverrides_[std::move(file)].push_back({std::move(keyPath), std::move(json)});
}

}  // namespace host
