/*
 * Serves reads and writes from an in-memory map and passes the backend only the differences. The
 * constructor fills the map; each accepted write updates it, marks the key as changed and then
 * tells the observer. save() looks the marked keys up again, so several writes to one key become a
 * single entry with its latest value. Marks, queued records and the cleared flag are dropped only
 * after a successful save, so a failed one can be repeated.
 */
#include "platform/prefs/PreferencesStore.h"

#include <utf8cpp/utf8.h>

#include <cassert>
#include <utility>

#include "platform/log/Log.h"

namespace host {

namespace {

/// Outside text in a log line: control characters and bytes that are not UTF-8 as \xNN.
std::string escaped(std::string_view text) {
    // Copies each valid run, then escapes one bad byte and resumes at the next, so readable text
    // after damage survives. Bytes go through unsigned char because a negative char would give a
    // negative index into kHex; 0x1b becomes \x1b from digits 1 and 11.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    auto it = text.begin();
    while (it != text.end()) {
        const auto bad = utf8::find_invalid(it, text.end());
        for (; it != bad; ++it) {
            const auto u = static_cast<unsigned char>(*it);
            if (u < 0x20 || u == 0x7f) {
                out += "\\x";
                out += kHex[u >> 4];
                out += kHex[u & 15];
            } else {
                out += *it;
            }
        }
        if (it == text.end()) break;
        const auto u = static_cast<unsigned char>(*it++);
        out += "\\x";
        out += kHex[u >> 4];
        out += kHex[u & 15];
    }
    return out;
}

}  // namespace

bool PreferencesStore::isUtf8(std::string_view text) { return utf8::is_valid(text.begin(), text.end()); }

PreferencesStore::PreferencesStore(std::unique_ptr<PreferencesBackend> backend, Log& log)
    : backend_(std::move(backend)), log_(log) {
    assert(backend_ && "a preferences store needs a backend");
    PreferencesBackend::Loaded loaded = backend_->load(log_);
    if (loaded.ok) {
        values_ = std::move(loaded.values);
    } else {
        // An empty loadError_ is what loaded() takes for success, so a failure without a reason
        // still needs some text here.
        loadError_ = loaded.error.empty() ? "unknown error" : std::move(loaded.error);
        log_.warning("Could not read preferences from " + backend_->name() + ": " + loadError_ +
                     (backend_->readOnly() ? "" : "; nothing will be saved"));
    }
}

bool PreferencesStore::isSaved(std::string_view key) const {
    // Loaded or saved, and neither changed nor cleared since.
    return values_.find(key) != values_.end() && !cleared_ && changed_.find(key) == changed_.end();
}

std::int32_t PreferencesStore::getInt(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const auto* value = std::get_if<std::int32_t>(&it->second);
    return value ? *value : 0;
}

std::string PreferencesStore::getString(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return {};
    const auto* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string();
}

// Returns true when the write must stop. setInt passes an empty value, which is valid, so only its
// key can be refused; when both are invalid the key is blamed.
bool PreferencesStore::refuse(std::string_view key, std::string_view value) {
    if (isUtf8(key) && isUtf8(value)) return false;
    log_.warning("Refused preference \"" + escaped(key) + "\": " + (isUtf8(key) ? "the value" : "the key") +
                 " is not valid UTF-8");
    return true;
}

bool PreferencesStore::setInt(std::string_view key, std::int32_t value) {
    if (refuse(key, {})) return false;
    set(key, value);
    return true;
}

bool PreferencesStore::setString(std::string_view key, std::string_view value) {
    if (refuse(key, value)) return false;
    const auto it = values_.find(key);
    if (it != values_.end()) {
        // Reuse the existing string's buffer when the key already holds one.
        if (auto* text = std::get_if<std::string>(&it->second)) {
            text->assign(value);
            markChanged(key);
            if (observer_) observer_(Change{"set", key, &it->second});
            return true;
        }
    }
    set(key, std::string(value));
    return true;
}

void PreferencesStore::markChanged(std::string_view key) {
    // Looked up first: a key written every frame allocates only once. One search serves both.
    const auto it = changed_.lower_bound(key);
    if (it == changed_.end() || *it != key) changed_.emplace_hint(it, key);
}

void PreferencesStore::set(std::string_view key, PreferencesBackend::Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = std::move(value);
    } else {
        it = values_.emplace(std::string(key), std::move(value)).first;
    }
    markChanged(key);
    // Runs after the value is stored and marked, so an observer that reads the store sees the new
    // state. The change holds views of the caller's key and of the map entry, so anything kept
    // longer must be copied.
    if (observer_) observer_(Change{"set", key, &it->second});
}

bool PreferencesStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// `key` is still read after the erase, so it must not view the erased entry's own string; clear()
// passes a copy for that reason. An absent key leaves no mark and no notification.
void PreferencesStore::deleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    markChanged(key);
    if (observer_) observer_(Change{"delete", key});
}

void PreferencesStore::clear() {
    while (!values_.empty()) deleteKey(std::string(values_.begin()->first));
    // The flag makes the next batch wipe all stored keys, so the marks left by the single
    // deletions are redundant. Keys set afterwards are marked again and written after the wipe.
    cleared_ = true;
    changed_.clear();
}

std::vector<std::string> PreferencesStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& entry : values_) out.push_back(entry.first);
    return out;
}

bool PreferencesStore::appendRecord(std::string_view stream, std::string json) {
    if (!isUtf8(stream) || !isUtf8(json)) {
        log_.warning("Refused a record of \"" + escaped(stream) + "\": it is not valid UTF-8");
        return false;
    }
    pending_.push_back({std::string(stream), std::move(json)});
    return true;
}

std::vector<std::string> PreferencesStore::records(std::string_view stream) const {
    std::vector<std::string> out;
    std::string error;
    if (!loaded()) return out;
    if (!backend_->readRecords(stream, out, error)) {
        log_.warning("Could not read the records of \"" + escaped(stream) + "\" from " + backend_->name() + ": " +
                     error);
        // A read that fails midway may have added some records already; callers get none rather
        // than a partial history.
        out.clear();
    }
    return out;
}

// With nothing to write the backend is not called, yet the save counts as successful and the
// observer is told. A store that failed to load fails here even without changes.
bool PreferencesStore::save() {
    bool ok = true;
    std::string error;
    if (!loaded()) {
        ok = false;
        error = "it could not be read at start (" + loadError_ + ")";
    } else if (hasUnsavedChanges()) {
        PreferencesBackend::Batch batch;
        batch.clearKeys = cleared_;
        batch.keys.reserve(changed_.size());
        // Both are in key order: when many keys changed, one walk along the values finds them all.
        const bool walk = changed_.size() * 16 >= values_.size();
        // Outside the loop because the walk never steps back. With 1000 values, 63 changed keys
        // (63 * 16 = 1008) take the walk, while 62 (992) are looked up one by one.
        auto it = values_.begin();
        for (const std::string& key : changed_) {
            if (walk) {
                while (it != values_.end() && it->first < key) ++it;
            } else {
                it = values_.find(key);
            }
            const bool present = it != values_.end() && it->first == key;
            // A marked key that is no longer in the map was deleted, hence nullptr. The batch
            // borrows keys and values from changed_ and values_, so neither may change until the
            // backend returns.
            batch.keys.emplace_back(key, present ? &it->second : nullptr);
        }
        // Copied, not moved, so the queue is still whole if the backend fails.
        batch.records = pending_;
        ok = backend_->save(batch, error);
    }
    ++report_.saves;
    lastSaveOk_ = ok;
    if (ok) {
        changed_.clear();
        pending_.clear();
        cleared_ = false;
    } else {
        ++report_.failures;
        report_.lastError = error;
        log_.warning("Could not save preferences to " + backend_->name() + ": " + error);
    }
    if (observer_) observer_(Change{"save", {}, nullptr, ok});
    return ok;
}

}  // namespace host
