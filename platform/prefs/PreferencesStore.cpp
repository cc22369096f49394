#include "platform/prefs/PreferencesStore.h"

#include <cassert>
#include <utility>

#include "platform/log/Log.h"

namespace host {

PreferencesStore::PreferencesStore(std::unique_ptr<PreferencesBackend> backend, Log& log)
    : backend_(std::move(backend)), log_(log) {
    assert(backend_ && "a preferences store needs a backend");
    values_ = backend_->load(log_);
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
            return;
        }
    }
    set(key, std::string(value));
}

void PreferencesStore::set(std::string_view key, PreferencesBackend::Value value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
}

bool PreferencesStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferencesStore::deleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

std::vector<std::string> PreferencesStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& entry : values_) out.push_back(entry.first);
    return out;
}

bool PreferencesStore::save() { return backend_->save(values_, log_); }

}  // namespace host
