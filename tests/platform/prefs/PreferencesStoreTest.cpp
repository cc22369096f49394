/*
 * Exercises the store as a working copy that sits in front of a backend: it loads once at
 * construction, answers reads and writes from memory, and reaches the backend again on save(). The
 * fixture's open() builds a store over a memory backend and keeps a raw pointer to that backend,
 * so a test can compare what the store holds with what was handed over. Failure paths are switched
 * on through the backend, and the shared capture sink shows which warnings they log. Pending
 * changes and queued records have to survive a failed save.
 */
#include "platform/prefs/PreferencesStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace host {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Map = PreferencesBackend::Map;

class PreferencesStoreTest : public ::testing::Test {
protected:
    // The default member initialisers have run by now, so capture_ already points to a sink
    // although it is declared after log_.
    PreferencesStoreTest() { log_.addSink(capture_); }

    /// A store over a memory backend that starts from `saved`; `backend_` stays readable.
    std::unique_ptr<PreferencesStore> open(Map saved = {}) {
        auto backend = std::make_unique<MemoryPreferencesBackend>(std::move(saved));
        // The pointer has to be taken before the move, which empties `backend`. The store owns the
        // object, so backend_ is valid only while that store lives.
        backend_ = backend.get();
        return std::make_unique<PreferencesStore>(std::move(backend), log_);
    }

    Log log_;
    std::shared_ptr<CaptureLogSink> capture_ = std::make_shared<CaptureLogSink>();
    MemoryPreferencesBackend* backend_ = nullptr;
};

TEST_F(PreferencesStoreTest, AbsentKeysReadAsDefaults) {
    auto store = open();
    EXPECT_EQ(store->getInt("NPA"), 0);
    EXPECT_EQ(store->getString("CountryCode"), "");
    EXPECT_FALSE(store->hasKey("NPA"));
    // Reading must not create the key.
    EXPECT_THAT(store->keys(), IsEmpty());
}

TEST_F(PreferencesStoreTest, AKeyHoldsOneTypeAndTheOtherTypeReadsAsDefault) {
    auto store = open();
    store->setString("k", "DE");
    EXPECT_EQ(store->getInt("k"), 0);
    EXPECT_EQ(store->getString("k"), "DE");

    // Writing the other type replaces the entry instead of adding a second one under the same
    // name, so the old text is gone and values() ends with one entry.
    store->setInt("k", 7);
    EXPECT_EQ(store->getInt("k"), 7);
    EXPECT_EQ(store->getString("k"), "");

    store->setString("k", "back");
    EXPECT_EQ(store->getInt("k"), 0);
    EXPECT_EQ(store->getString("k"), "back");
    EXPECT_EQ(store->values().size(), 1u);
}

TEST_F(PreferencesStoreTest, WritesAreVisibleAtOnceAndOverwrite) {
    auto store = open();
    // Both ends of the 32-bit range, and 0, which is also what an absent key reads as.
    const std::int32_t extremes[] = {std::numeric_limits<std::int32_t>::min(), -1, 0, 1,
                                     std::numeric_limits<std::int32_t>::max()};
    for (std::int32_t value : extremes) {
        store->setInt("AGEGROUP", value);
        EXPECT_EQ(store->getInt("AGEGROUP"), value);
    }
    store->setString("s", "a longer string than the small-buffer size of std::string");
    store->setString("s", "");
    // getString() cannot tell an empty value from an absent key; hasKey() can, so storing "" must
    // not act as a deletion.
    EXPECT_TRUE(store->hasKey("s"));
    EXPECT_EQ(store->getString("s"), "");
}

TEST_F(PreferencesStoreTest, DeleteKeyRemovesOnlyThatKey) {
    auto store = open();
    store->setInt("a", 1);
    store->setString("b", "x");
    store->deleteKey("a");
    // Deleting a key that was never set has no effect on the others.
    store->deleteKey("never-set");
    EXPECT_FALSE(store->hasKey("a"));
    EXPECT_EQ(store->getInt("a"), 0);
    EXPECT_THAT(store->keys(), ElementsAre("b"));
}

TEST_F(PreferencesStoreTest, KeysAreSorted) {
    auto store = open();
    // Insertion order is mixed on purpose. The expected order compares characters, with digits
    // before capitals: "13" before "16", then A, C, N.
    for (const char* key : {"NPA", "AGEGROUP", "16AGEENABLED", "CountryCode", "13AGEENABLED"}) store->setInt(key, 1);
    EXPECT_THAT(store->keys(), ElementsAre("13AGEENABLED", "16AGEENABLED", "AGEGROUP", "CountryCode", "NPA"));
}

TEST_F(PreferencesStoreTest, LoadsTheSavedStateAtConstruction) {
    auto store = open({{"LEVEL", 3}, {"CountryCode", std::string("ES")}});
    EXPECT_EQ(store->getInt("LEVEL"), 3);
    EXPECT_EQ(store->getString("CountryCode"), "ES");
}

TEST_F(PreferencesStoreTest, OnlySaveHandsTheWorkingCopyToTheBackend) {
    auto store = open({{"NPA", 1}});
    store->setInt("NPA", 0);
    store->setInt("AGEGROUP", 4);
    EXPECT_EQ(backend_->saveCount(), 0);
    // lastSaved() reports the starting content until a save goes through, so NPA is still 1 here
    // although the working copy says 0.
    EXPECT_EQ(backend_->lastSaved(), (Map{{"NPA", 1}}));

    ASSERT_TRUE(store->save());
    EXPECT_EQ(backend_->saveCount(), 1);
    EXPECT_EQ(backend_->lastSaved(), store->values());

    store->deleteKey("NPA");
    ASSERT_TRUE(store->save());
    // The deletion has to reach the backend as a change of its own; a save that passed on only the
    // remaining values would leave NPA behind.
    EXPECT_EQ(backend_->lastSaved(), (Map{{"AGEGROUP", 4}}));
}

TEST_F(PreferencesStoreTest, FailedSaveWarnsAndKeepsBothCopies) {
    auto store = open({{"NPA", 1}});
    store->setInt("NPA", 0);
    backend_->setFailSaves(true);
    EXPECT_FALSE(store->save());
    EXPECT_EQ(capture_->lines().size(), 1u);
    EXPECT_EQ(capture_->lines().front().level, LogLevel::Warning);
    EXPECT_EQ(store->getInt("NPA"), 0);
    EXPECT_EQ(backend_->lastSaved(), (Map{{"NPA", 1}}));

    // No value is set again before the retry: the change from the failed save must still be
    // pending, or this save would have nothing to write.
    backend_->setFailSaves(false);
    EXPECT_TRUE(store->save());
    EXPECT_EQ(backend_->lastSaved(), (Map{{"NPA", 0}}));
}

TEST_F(PreferencesStoreTest, SaveHandsOnlyChangesToTheBackendAndSkipsItWhenNothingChanged) {
    auto store = open({{"NPA", 1}, {"LEVEL", 2}});
    ASSERT_TRUE(store->save());
    EXPECT_EQ(backend_->saveCount(), 0) << "nothing to write";
    EXPECT_FALSE(store->hasUnsavedChanges());

    // What the backend holds beyond this store's changes stays: another writer's key, here.
    backend_->save(Map{{"OTHER", 7}}, log_);
    // One changed key and one deleted key, so the save carries both kinds of change. OTHER is not
    // in this store's working copy and still has to remain.
    store->setInt("LEVEL", 3);
    store->deleteKey("NPA");
    EXPECT_TRUE(store->hasUnsavedChanges());
    ASSERT_TRUE(store->save());
    EXPECT_EQ(backend_->lastSaved(), (Map{{"LEVEL", 3}, {"OTHER", 7}}));
    EXPECT_FALSE(store->hasUnsavedChanges());
    EXPECT_EQ(store->saveReport().failures, 0);
}

TEST_F(PreferencesStoreTest, AStoreThatCouldNotBeReadRefusesToSave) {
    auto backend = std::make_unique<MemoryPreferencesBackend>(Map{{"NPA", 1}});
    // The error must be in place before the store is built, because loading happens in its
    // constructor. That is why open() is not used here.
    backend->setLoadError("database is locked");
    backend_ = backend.get();
    PreferencesStore store(std::move(backend), log_);
    EXPECT_FALSE(store.loaded());
    EXPECT_EQ(store.loadError(), "database is locked");
    EXPECT_FALSE(store.hasKey("NPA"));
    store.setInt("NPA", 0);
    // The working copy lacks NPA=1 only because the load failed, so the save is refused and the
    // saved value stays. The refusal counts as a failure in the report.
    EXPECT_FALSE(store.save());
    EXPECT_EQ(backend_->lastSaved(), (Map{{"NPA", 1}}));
    EXPECT_EQ(store.saveReport().failures, 1);
    EXPECT_EQ(capture_->lines().size(), 2u) << "the load and the save each warn";
}

TEST_F(PreferencesStoreTest, FailedSavesAreReportedAndTheirChangesAndRecordsWaitForTheNext) {
    auto store = open();
    store->setInt("NPA", 1);
    store->appendRecord("consent", "{\"n\":1}");
    backend_->setFailSaves(true);
    EXPECT_FALSE(store->save());
    EXPECT_FALSE(store->save());
    EXPECT_EQ(store->saveReport().saves, 2);
    EXPECT_EQ(store->saveReport().failures, 2);
    EXPECT_EQ(store->saveReport().lastError, "the in-memory store is set to fail");
    // A queued record is not visible through records() until a save has succeeded; the two failed
    // attempts must neither show it nor drop it.
    EXPECT_THAT(store->records("consent"), IsEmpty());
    backend_->setFailSaves(false);
    ASSERT_TRUE(store->save());
    EXPECT_EQ(backend_->lastSaved(), (Map{{"NPA", 1}}));
    EXPECT_THAT(store->records("consent"), ElementsAre("{\"n\":1}"));
    EXPECT_EQ(store->saveReport().failures, 2) << "a later success does not undo a failure";
}

TEST_F(PreferencesStoreTest, TextThatIsNotUtf8IsRefusedWithAWarning) {
    // In order: bytes that never occur in UTF-8, a lead byte with no continuation, 0xC0 0xAF
    // spelling U+002F in two bytes, the surrogate U+D800, and U+110000, one past the last code
    // point.
    const std::string bad[] = {"\xff\xfe", "ok\xc3", "\xc0\xaf" /* overlong */, "\xed\xa0\x80" /* surrogate */,
                               "\xf4\x90\x80\x80" /* beyond U+10FFFF */};
    auto store = open();
    store->setString("B", "before");
    for (const std::string& text : bad) {
        SCOPED_TRACE(::testing::PrintToString(text));
        // Cleared each round so that the count of four matches the four refused calls below, one
        // warning for each.
        capture_->clear();
        EXPECT_FALSE(store->setString("B", text));
        EXPECT_FALSE(store->setString(text, "value"));
        EXPECT_FALSE(store->setInt(text, 1));
        EXPECT_FALSE(store->appendRecord("consent", text));
        EXPECT_EQ(capture_->lines().size(), 4u);
        for (const auto& line : capture_->lines()) {
            EXPECT_TRUE(PreferencesStore::isUtf8(line.text)) << "the warning itself is clean text";
            EXPECT_EQ(line.text.find('\n'), std::string::npos);
        }
    }
    // No refused call left a trace: "B" keeps its earlier value and no malformed key was created.
    EXPECT_EQ(store->values(), (Map{{"B", std::string("before")}}));
    // Well-formed sequences of two, three and four bytes are accepted, so the check does not
    // simply reject everything beyond ASCII.
    EXPECT_TRUE(store->setString("B", "\xc3\xb1 \xe2\x82\xac \xf0\x9f\x8e\xae"));
}

}  // namespace
}  // namespace host
