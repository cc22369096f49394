#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

namespace {

using host::Component;
using host::Task;
using host::TaskRef;
using host::WaitForNextFrame;
using host::WaitForSeconds;
using testing_support::TestWorld;

class Worker : public Component {
public:
    std::vector<std::string> steps;

    Task Immediate() {
        steps.push_back("immediate");
        co_return;
    }
    Task Waits(float seconds) {
        steps.push_back("before");
        co_await WaitForSeconds{seconds};
        steps.push_back("after@" + std::to_string(time().frameCount()));
    }
    Task WaitsTwice(float seconds) {
        for (int i = 0; i < 2; ++i) {
            co_await WaitForSeconds{seconds};
            steps.push_back("after@" + std::to_string(time().frameCount()));
        }
    }
    Task Polls(int count) {
        for (int i = 0; i < count; ++i) {
            steps.push_back("poll");
            co_await WaitForNextFrame{};
        }
    }
    Task Outer(float seconds) {
        steps.push_back("outer");
        co_await Waits(seconds);
        steps.push_back("outer done");
    }
    Task WaitsOn(TaskRef other) {
        co_await other;
        steps.push_back("other finished");
    }
    Task Throws() {
        co_await WaitForNextFrame{};
        throw std::runtime_error("boom");
    }
};

TEST(TaskTest, FirstStepRunsInsideTheStartingCall) {
    TestWorld t;
    auto& w = t.world.createObject("w").addComponent<Worker>();
    TaskRef r = w.startTask(w.Immediate());
    EXPECT_EQ(w.steps, std::vector<std::string>{"immediate"});
    EXPECT_TRUE(r.done());
}

TEST(TaskTest, WaitsInGameTime) {
    TestWorld t;
    auto& w = t.world.createObject("w").addComponent<Worker>();
    TaskRef r = w.startTask(w.Waits(0.2f));
    EXPECT_EQ(w.steps, std::vector<std::string>{"before"});
    t.frames(11);
    EXPECT_TRUE(r.running());
    t.frames(1);  // 12 frames of 1/60 s = 0.2 s
    EXPECT_EQ(w.steps, (std::vector<std::string>{"before", "after@12"}));
    EXPECT_TRUE(r.done());
}

TEST(TaskTest, TimeScaleZeroHoldsTimedWaits) {
    TestWorld t;
    auto& w = t.world.createObject("w").addComponent<Worker>();
    TaskRef r = w.startTask(w.Waits(0.1f));
    t.world.time().setTimeScale(0.0f);
    t.frames(100);
    EXPECT_TRUE(r.running());
    t.world.time().setTimeScale(1.0f);
    t.runFor(0.1f);
    EXPECT_TRUE(r.done());
}

TEST(TaskTest, AWaitOfLessThanNothingEndsAtTheNextPhase) {
    // Made outside a phase (the first wait) and inside one (the second); NaN is told of.
    for (const float seconds : {-1.0f, std::nanf("")}) {
        TestWorld t;
        auto& w = t.world.createObject("w").addComponent<Worker>();
        TaskRef r = w.startTask(w.WaitsTwice(seconds));
        t.frames(2);
        EXPECT_EQ(w.steps, (std::vector<std::string>{"after@1", "after@2"})) << seconds;
        EXPECT_TRUE(r.done()) << seconds;
        EXPECT_EQ(t.log->contains("Task waits NaN seconds: it resumes in the next frame"), std::isnan(seconds));
    }
}

TEST(TaskTest, NextFrameResumesOncePerFrame) {
    TestWorld t;
    auto& w = t.world.createObject("w").addComponent<Worker>();
    TaskRef r = w.startTask(w.Polls(3));
    EXPECT_EQ(w.steps.size(), 1u);
    t.frames(1);
    EXPECT_EQ(w.steps.size(), 2u);
    t.frames(2);
    EXPECT_EQ(w.steps.size(), 3u);
    EXPECT_TRUE(r.done());
}

TEST(TaskTest, AwaitingATaskResumesRightAfterItFinishes) {
    TestWorld t;
    auto& w = t.world.createObject("w").addComponent<Worker>();
    TaskRef r = w.startTask(w.Outer(0.1f));
    EXPECT_EQ(w.steps, (std::vector<std::string>{"outer", "before"}));
    t.runFor(0.1f);
    ASSERT_EQ(w.steps.size(), 4u);
    EXPECT_EQ(w.steps[3], "outer done");
    EXPECT_TRUE(r.done());
}

TEST(TaskTest, AwaitingAFinishedTaskDoesNotSuspend) {
    TestWorld t;
    auto& w = t.world.createObject("w").addComponent<Worker>();
    TaskRef first = w.startTask(w.Immediate());
    TaskRef second = w.startTask(w.WaitsOn(first));
    EXPECT_TRUE(second.done());
    EXPECT_EQ(w.steps.back(), "other finished");
}

TEST(TaskTest, TaskIsDroppedWithItsOwner) {
    TestWorld t;
    auto& owner = t.world.createObject("owner").addComponent<Worker>();
    auto& body = t.world.createObject("body").addComponent<Worker>();
    // Owned by one component, running the body of another: either dying drops it.
    TaskRef byOwner = owner.startTask(body.Waits(0.1f));
    TaskRef byBody = body.startTask(owner.Waits(0.1f));
    t.world.destroy(owner.gameObject());
    EXPECT_TRUE(byOwner.dropped());
    EXPECT_TRUE(byBody.dropped());
    t.runFor(0.5f);
    EXPECT_EQ(body.steps, std::vector<std::string>{"before"});
    EXPECT_EQ(t.world.tasks().activeCount(), 0u);
}

TEST(TaskTest, WaiterOfADroppedTaskIsDropped) {
    // The inner task is dropped while the outer one waits on it, or before the outer one starts.
    for (const bool dropFirst : {false, true}) {
        TestWorld t;
        auto& a = t.world.createObject("a").addComponent<Worker>();
        auto& b = t.world.createObject("b").addComponent<Worker>();
        TaskRef inner = b.startTask(b.Waits(1.0f));
        if (dropFirst) t.world.destroy(b.gameObject());
        TaskRef outer = a.startTask(a.WaitsOn(inner));
        if (!dropFirst) t.world.destroy(b.gameObject());
        t.frames(2);
        EXPECT_TRUE(outer.dropped()) << dropFirst;
        EXPECT_TRUE(a.steps.empty()) << dropFirst;
    }
}

TEST(TaskTest, ExceptionEndsTheTaskWithAWarning) {
    TestWorld t;
    auto& w = t.world.createObject("w").addComponent<Worker>();
    TaskRef r = w.startTask(w.Throws());
    t.frames(2);
    EXPECT_TRUE(r.done());
    EXPECT_TRUE(t.log->contains("Task ended by an exception: boom"));
}

TEST(TaskTest, PendingTasksAreFreedWithTheWorld) {
    // Sanitizer runs check that nothing leaks here.
    auto t = std::make_unique<TestWorld>();
    auto& w = t->world.createObject("w").addComponent<Worker>();
    TaskRef r = w.startTask(w.Outer(10.0f));
    t->frames(3);
    t.reset();
    EXPECT_FALSE(r.done());
}

/// Tasks that note each resume in one shared journal, and an update hook that can start a task
/// before the frame's task phase.
class Journal : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    std::string lateName;
    long long lateAtFrame = -1;
    bool waitsTime = false;
    Component* victim = nullptr;

    Task Repeats(std::string name) {
        for (;;) {
            journal->push_back(name);
            if (victim != nullptr && time().frameCount() >= 1) {
                world().destroy(victim->gameObject());
                victim = nullptr;
            }
            if (waitsTime) {
                co_await WaitForSeconds{0.0f};
            } else {
                co_await WaitForNextFrame{};
            }
        }
    }
    void update() override {
        if (time().frameCount() == lateAtFrame) (void)startTask(Repeats(lateName));
    }
};

TEST(TaskTest, TasksDueTogetherResumeInStartOrder) {
    // "late" starts in an update hook of frame 1 and waits before "early" waits again in the
    // task phase: the next frame still resumes "early" first.
    TestWorld t;
    std::vector<std::string> journal;
    auto& j = t.world.createObject("j").addComponent<Journal>();
    j.journal = &journal;
    j.lateName = "late";
    j.lateAtFrame = 1;
    (void)j.startTask(j.Repeats("early"));
    t.frames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"early", "late", "early", "early", "late", "early", "late"}));
}

TEST(TaskTest, ATaskDestroyedByAnotherInTheSamePhaseDoesNotResume) {
    for (const bool waitsTime : {false, true}) {
        TestWorld t;
        std::vector<std::string> journal;
        auto& killer = t.world.createObject("killer").addComponent<Journal>();
        auto& victim = t.world.createObject("victim").addComponent<Journal>();
        for (Journal* j : {&killer, &victim}) {
            j->journal = &journal;
            j->waitsTime = waitsTime;
        }
        (void)killer.startTask(killer.Repeats("killer"));
        TaskRef v = victim.startTask(victim.Repeats("victim"));
        killer.victim = &victim;
        t.frames(3);
        EXPECT_TRUE(v.dropped()) << waitsTime;
        EXPECT_EQ(journal, (std::vector<std::string>{"killer", "victim", "killer", "killer", "killer"})) << waitsTime;
    }
}

TEST(TaskTest, ATaskDroppedWhileItsWaitIsQueuedIsPassedOverAndFreed) {
    // The middle one of three goes while its wait is queued: just after its first step, or
    // after some frames. The frames after its frame is freed must not touch it (the sanitizer
    // run checks), and the others keep their start order.
    struct Case {
        bool waitsTime;
        int framesBefore;
    };
    for (const Case c : {Case{false, 0}, Case{false, 2}, Case{true, 0}, Case{true, 2}}) {
        TestWorld t;
        std::vector<std::string> journal;
        std::vector<Journal*> js;
        for (const char* name : {"a", "b", "c"}) {
            js.push_back(&t.world.createObject(name).addComponent<Journal>());
            js.back()->journal = &journal;
            js.back()->waitsTime = c.waitsTime;
        }
        std::vector<TaskRef> refs;
        for (Journal* j : js) refs.push_back(j->startTask(j->Repeats(j->gameObject().name())));
        t.frames(c.framesBefore);
        t.world.destroy(js[1]->gameObject());
        journal.clear();
        t.frames(3);
        EXPECT_TRUE(refs[1].dropped()) << c.waitsTime << c.framesBefore;
        EXPECT_EQ(journal, (std::vector<std::string>{"a", "c", "a", "c", "a", "c"})) << c.waitsTime << c.framesBefore;
        EXPECT_EQ(t.world.tasks().activeCount(), 2u);
    }
}

/// A task that destroys its own object in one of its steps and then waits, as game code may.
class Leaver : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    long long leavesAtFrame = 0;
    bool waitsFrame = true;      // the wait of the steps before
    bool lastWaitsFrame = true;  // the wait of the step that leaves
    float lastSeconds = 0.0f;

    Task Runs() {
        for (;;) {
            journal->push_back(gameObject().name());
            if (time().frameCount() >= leavesAtFrame) {
                world().destroy(gameObject());
                if (lastWaitsFrame) {
                    co_await WaitForNextFrame{};
                } else {
                    co_await WaitForSeconds{lastSeconds};
                }
            } else if (waitsFrame) {
                co_await WaitForNextFrame{};
            } else {
                co_await WaitForSeconds{0.0f};
            }
        }
    }
};

TEST(TaskTest, ATaskDroppedInItsOwnStepIsNotResumedByTheWaitItEndsWith) {
    // The wait the step ends with is noted after the drop: whatever list or heap it would join,
    // the task never resumes and its frame is freed (the sanitizer run checks that nothing
    // touches it after), while a task started after it goes on.
    struct Case {
        const char* name;
        bool waitsFrame;
        bool lastWaitsFrame;
        float lastSeconds;
        long long leavesAtFrame;  // 0: in the first step, inside the starting call
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"frames, first step", true, true, 0.0f, 0},
        {"frames, in the phase", true, true, 0.0f, 2},
        {"frames, then no time", true, false, 0.0f, 2},
        {"frames, then less than nothing", true, false, -1.0f, 2},
        {"times, first step", false, false, 0.0f, 0},
        {"times, in the phase", false, false, 0.0f, 2},
        {"times, then a frame", false, true, 0.0f, 2},
        {"times, then a long time", false, false, 5.0f, 2},
        {"times, then less than nothing", false, false, -1.0f, 2},
        {"times, then NaN", false, false, nan, 2},
        {"times, then NaN in the first step", false, false, nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld t;
        std::vector<std::string> journal;
        auto& leaver = t.world.createObject("leaver").addComponent<Leaver>();
        leaver.journal = &journal;
        leaver.waitsFrame = c.waitsFrame;
        leaver.lastWaitsFrame = c.lastWaitsFrame;
        leaver.lastSeconds = c.lastSeconds;
        leaver.leavesAtFrame = c.leavesAtFrame;
        auto& other = t.world.createObject("other").addComponent<Journal>();
        other.journal = &journal;
        other.waitsTime = !c.waitsFrame;
        TaskRef l = leaver.startTask(leaver.Runs());
        TaskRef o = other.startTask(other.Repeats("other"));
        t.frames(5);
        EXPECT_TRUE(l.dropped());
        EXPECT_TRUE(o.running());
        const auto leaves = static_cast<std::size_t>(std::count(journal.begin(), journal.end(), "leaver"));
        EXPECT_EQ(leaves, static_cast<std::size_t>(c.leavesAtFrame) + 1);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "other"), 6);
        EXPECT_EQ(t.world.tasks().activeCount(), 1u);
        EXPECT_TRUE(t.lines().empty());  // a dropped task's wait is not judged
    }
}

/// Repeats a time wait of its own length, noting the frame of each resume.
class Ticker : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    float seconds = 0.0f;
    Task Runs() {
        for (;;) {
            journal->push_back(gameObject().name() + "@" + std::to_string(time().frameCount()));
            co_await WaitForSeconds{seconds};
        }
    }
};

TEST(TaskTest, WaitsOfMixedLengthsInOnePhaseEndWhenTheirOwnLengthSays) {
    // Waits as long as the one before, shorter, longer and of less than nothing follow each
    // other in every phase. Each ends at the first phase at or after its wake time; those due
    // together resume in start order.
    const std::vector<float> lengths = {0.05f, 0.02f, 0.02f, 0.05f, 0.05f, -1.0f, -1.0f, 0.0f, 0.02f, 0.0f};
    TestWorld t;
    std::vector<std::string> journal;
    std::vector<double> wakes;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        auto& k = t.world.createObject("k" + std::to_string(i)).addComponent<Ticker>();
        k.journal = &journal;
        k.seconds = lengths[i];
        (void)k.startTask(k.Runs());
        expected.push_back(k.gameObject().name() + "@0");
        wakes.push_back(static_cast<double>(lengths[i]));
    }
    for (int frame = 1; frame <= 12; ++frame) {
        t.frames(1);
        const double now = t.world.time().timeAsDouble();
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            if (wakes[i] > now) continue;
            expected.push_back("k" + std::to_string(i) + "@" + std::to_string(frame));
            wakes[i] = now + static_cast<double>(lengths[i]);
        }
    }
    EXPECT_EQ(journal, expected);
}

}  // namespace
