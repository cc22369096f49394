#include "platform/prefs/PreferencesStore.h"

#include <cassert>
#include <utility>

#include "platform/log/Log.h"

namespace host {

PreferencesStore::PreferencesStore(std::unique_ptr<PreferencesBackend> backend, Log& log)
    : backend_(std::move(backend)), log_(log) {
    assert(backend_ && "a preferences store needs a backend");
    values_ = backend_->load(log_);
    saved_ = values_;
}

bool PreferencesStore::isSaved(std::string_view key) const {
    const auto it = values_.find(key);
    const auto saved = saved_.find(key);
    return it != values_.end() && saved != saved_.end() && it->second == saved->second;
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

void PreferencesStore::setInt(std::string_view key, std::int32_t value) { set(key, value); }

void PreferencesStore::setString(std::string_view key, std::string_view value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        // Reuse the existing string's buffer when the key already holds one.
        if (auto* text = std::get_if<std::string>(&it->second)) {
            text->assign(value);
            if (observer_) observer_(Change{"set", key, &it->second});
            return;
        }
    }
    set(key, std::string(value));
}

void PreferencesStore::set(std::string_view key, PreferencesBackend::Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = std::move(value);
    } else {
        it = values_.emplace(std::string(key), std::move(value)).first;
    }
    if (observer_) observer_(Change{"set", key, &it->second});
}

bool PreferencesStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferencesStore::deleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    if (observer_) observer_(Change{"delete", key});
}

std::vector<std::string> PreferencesStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& entry : values_) out.push_back(entry.first);
    return out;
}

bool PreferencesStore::save() {
    const bool ok = backend_->save(values_, log_);
    if (ok) saved_ = values_;
    lastSaveOk_ = ok;
    if (observer_) observer_(Change{"save", {}, nullptr, ok});
    return ok;
}

}  // namespace host
