#include "platform/core/SceneFile.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

namespace {

using Json = nlohmann::json;

/// Builds the value as the library's own reader does, and keeps track of where in the scene
/// layout ({"objects": [{"id": ..., "components": [{"class": ..., "fields": {...}}]}]}) it is,
/// so that an error can name the object and field.
class TrackingReader {
public:
    explicit TrackingReader(Json& root) : dom_(root, false) {}

    bool null() { return scalar(dom_.null()); }
    bool boolean(bool v) { return scalar(dom_.boolean(v)); }
    bool number_integer(Json::number_integer_t v) { return scalar(dom_.number_integer(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return scalar(dom_.number_unsigned(v)); }
    bool number_float(Json::number_float_t v, const std::string& s) { return scalar(dom_.number_float(v, s)); }
    bool string(std::string& v) {
        if (atObjectMember("id")) objectId_ = v;
        if (atComponentMember("class")) componentClass_ = v;
        return scalar(dom_.string(v));
    }
    bool binary(Json::binary_t& v) { return scalar(dom_.binary(v)); }
    bool start_object(std::size_t n) { return enter(false) && dom_.start_object(n); }
    bool key(std::string& k) {
        path_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() {
        leave();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return enter(true) && dom_.start_array(n); }
    bool end_array() {
        leave();
        return dom_.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        reason_ = e.what();
        // "[json.exception.parse_error.101] parse error at ..." reads better without the tag.
        if (const auto close = reason_.find("] ");
            reason_.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
            reason_.erase(0, close + 2);
        outOfRange_ = e.id == 406;
        return false;
    }

    /// "object 'ID' field 'FIELD': " for the place reached, "" outside the objects.
    std::string where() const {
        // path_: [0] the file's object, [1] the list "objects", [2] one object, [3] its member's
        // value: for "components" the list, [4] one component, [5] its "fields", [6] one field.
        if (path_.size() < 3 || path_[0].key != "objects" || !path_[1].array) return {};
        std::string text = "object '" + (objectId_.empty() ? "#" + std::to_string(path_[1].index) : objectId_) + "'";
        const std::string& member = path_[2].key;
        if (member.empty()) return text + ": ";
        std::string field = member;
        if (member == "components" && path_.size() >= 6 && path_[5].key != "" && path_[4].key == "fields" &&
            !componentClass_.empty())
            field = componentClass_ + "." + path_[5].key;
        return text + " field '" + field + "': ";
    }
    const std::string& reason() const { return reason_; }
    bool outOfRange() const { return outOfRange_; }
    bool tooDeep() const { return tooDeep_; }

private:
    struct Level {
        bool array = false;
        std::size_t index = 0;  // arrays: the item being read
        std::string key;        // objects: the member being read
    };

    bool scalar(bool ok) {
        next();
        return ok;
    }
    /// False, ending the read at once, past SceneFile::kMaxNesting: every level costs memory.
    bool enter(bool array) {
        if (path_.size() >= SceneFile::kMaxNesting) {
            reason_ = "nested deeper than " + std::to_string(SceneFile::kMaxNesting) + " levels";
            tooDeep_ = true;
            return false;
        }
        if (path_.size() == 2 && path_[1].array) objectId_.clear();
        if (path_.size() == 4 && path_[3].array && path_[2].key == "components") componentClass_.clear();
        path_.push_back(Level{array, 0, {}});
        return true;
    }
    void leave() {
        path_.pop_back();
        next();
    }
    /// After a value: the enclosing list moves on to its next item.
    void next() {
        if (!path_.empty() && path_.back().array) ++path_.back().index;
    }
    bool atObjectMember(const char* name) const {
        return path_.size() == 3 && path_[0].key == "objects" && path_[1].array && path_[2].key == name;
    }
    bool atComponentMember(const char* name) const {
        return path_.size() == 5 && path_[0].key == "objects" && path_[2].key == "components" && path_[3].array &&
               path_[4].key == name;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::vector<Level> path_;
    std::string objectId_;
    std::string componentClass_;
    std::string reason_;
    bool outOfRange_ = false;
    bool tooDeep_ = false;
};

}  // namespace

std::optional<Json> SceneFile::parse(std::string_view text, std::string_view source, std::string& error) {
    Json root;
    TrackingReader reader(root);
    bool ok = false;
    try {
        ok = Json::sax_parse(text, &reader);
    } catch (const std::exception& e) {
        // The reader reports through parse_error; this is for anything the library throws besides.
        error = "Scene file " + std::string(source) + ": not valid JSON (" + e.what() + ")";
        return std::nullopt;
    }
    if (!ok) {
        // A syntax error is often found far from its cause (a missing bracket at the end), so
        // only a number out of range names the place it sits in.
        if (reader.tooDeep()) {
            error = "Scene file " + std::string(source) + ": " + reader.reason();
            return std::nullopt;
        }
        error = "Scene file " + std::string(source) + ": " +
                (reader.outOfRange() ? reader.where() + "number out of range (" : std::string("not valid JSON (")) +
                reader.reason() + ")";
        return std::nullopt;
    }
    return root;
}

}  // namespace host
