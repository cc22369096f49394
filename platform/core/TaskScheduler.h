#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Task.h"

namespace host {

class Log;
class Time;

namespace detail {

/// A growable array of trivially copyable entries whose storage a resume loop may fill through a
/// plain pointer, once room for what it can add was made.
template <class T>
class PodList {
public:
    PodList() = default;
    PodList(const PodList&) = delete;
    PodList& operator=(const PodList&) = delete;
    ~PodList() { delete[] data_; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* end() { return data_ + size_; }
    T* begin() { return data_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    void clear() { size_ = 0; }
    void push(const T& v) {
        if (size_ == capacity_) grow(capacity_ * 2);
        data_[size_++] = v;
    }
    /// Room for `n` more entries than there are now.
    void reserveMore(std::size_t n) {
        if (size_ + n > capacity_) grow(size_ + n > capacity_ * 2 ? size_ + n : capacity_ * 2);
    }
    /// The entries now end at `end`, which was filled through data().
    void setEnd(const T* end) { size_ = static_cast<std::size_t>(end - data_); }
    void eraseFront(std::size_t n) {
        for (std::size_t i = n; i < size_; ++i) data_[i - n] = data_[i];
        size_ -= n;
    }
    template <class Pred>
    void removeIf(std::size_t from, Pred pred) {
        std::size_t out = from;
        for (std::size_t i = from; i < size_; ++i) {
            if (!pred(data_[i])) data_[out++] = data_[i];
        }
        size_ = out;
    }

private:
    void grow(std::size_t capacity) {
        capacity = capacity < 16 ? 16 : capacity;
        T* data = new T[capacity];
        for (std::size_t i = 0; i < size_; ++i) data[i] = data_[i];
        delete[] data_;
        data_ = data;
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

using TaskHandle = coro::coroutine_handle<TaskPromise>;

/// A time wait in the queue of waits that came in wake order, with its key, so that finding the
/// due ones reads no task.
struct Wake {
    TaskHandle task;
    double at;
};

/// A due task with its start order, for sorting without reading the task.
struct Due {
    std::uint64_t order;
    TaskHandle task;
};

}  // namespace detail

/// Runs resumable tasks on behalf of their owners, in game time.
///
/// A step's wait is queued by whoever resumed the task, once the step has returned: the frame's
/// task phase writes the waits of the tasks it resumes straight back into the list it walks, so
/// that a frame in which the same tasks wait again copies nothing. Waits that lists hold for
/// tasks dropped since stay there (a drop only marks the task), and are passed over; collecting
/// the tasks' frames first takes them out.
class TaskScheduler {
public:
    TaskScheduler(const Time& time, Log& log);
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// Runs the first step now, inside this call.
    TaskRef start(Component& owner, Task task);
    /// Called as each frame begins, once the frame count has grown.
    void beginFrame() {
        // The frame waits made since the last phase end at this frame's.
        if (!frameArrivals_.empty()) takeFrameArrivals();
    }
    /// Resumes every task whose wait is over (the frame's task phase).
    void resumeReady();
    /// Drops the tasks the component owns or runs the body of, without resuming them.
    void dropOwnedBy(Component& owner);
    /// Frees the frames of finished and dropped tasks; only at points where no task step runs.
    void collect() {
        if (depth_ == 0 && !finished_.empty()) collectFinished();
    }
    /// Destroys every task frame, finished or not.
    void clear();

    std::size_t activeCount() const { return tasks_.size() - finished_.size(); }
    /// Unfinished tasks started on behalf of `owner`.
    std::size_t activeCountOf(const Component& owner) const;
    const Time& time() const { return time_; }
    Log& log() const { return log_; }

private:
    friend struct detail::TaskPromise;
    using TaskState = detail::TaskState;
    using TaskHandle = detail::TaskHandle;
    using Wake = detail::Wake;
    using Due = detail::Due;
    /// Where the waits of a phase's resumes go.
    struct Outlets {
        TaskHandle* frames;
        Wake* times;
        std::size_t runFrom;  // where the time waits of the loop begin
        double lastAt;        // a time wait ending before this is out of turn
    };

    TaskRef startWith(Component* owner, Task task);
    void step(TaskState& state);
    void finish(TaskState& state);
    /// Ends the task and every task waiting on it, without resuming any.
    void drop(TaskState& state);
    void retire(TaskState& state);
    void collectFinished();
    /// Queues the wait the task's last step asked for, outside the phase's resume loop.
    void queueWait(TaskState& state);
    double wakeTime(float seconds, double now);
    [[gnu::noinline]] double badWait(float seconds, double now);
    void waitInHeap(TaskState& state);
    /// The time list holds nothing, from its start.
    void emptyRun();
    static void link(Component& c, TaskState& state, std::int32_t& slot);
    static void unlink(Component& c, std::int32_t& slot);

    /// Resumes the due tasks in [begin, end), which lie in start order, sending the waits they
    /// make to `out` (time waits out of wake order to the heap).
    template <detail::WaitKind Usual, bool OneKind, class Entry>
    void resumeDue(const Entry* begin, const Entry* end, Outlets out, double now);
    [[gnu::noinline]] void waitOutOfTurn(TaskState& state, double at);
    /// Frame waits go out at `frames`; time waits after those queued, with room for `n` more
    /// from tasks started no earlier than `firstOrder`.
    Outlets outletsFor(TaskHandle* frames, std::size_t n, std::uint64_t firstOrder, double now);
    /// Ends a phase, whose loop left where its waits end in phaseEnd_.
    void closePhase();
    void takeFrameArrivals();
    void resumeFrames(double now);
    void resumeTimes(double now);
    void resumeMixed(double now);
    /// Takes out the waits of tasks dropped while they were queued.
    void purgeDropped();

    // Time waits out of wake order: a binary min-heap on (resumeAt, order).
    bool earlier(std::size_t a, std::size_t b) const;
    void heapSwap(std::size_t a, std::size_t b);
    void siftUp(std::size_t i);
    void siftDown(std::size_t i);
    void heapRemove(std::size_t i);

    const Time& time_;
    Log& log_;
    std::vector<std::shared_ptr<TaskState>> tasks_;  // every task not yet collected
    std::vector<TaskState*> finished_;               // done or dropped, to collect
    std::vector<TaskState*> collecting_;
    // Frame waits that end at the next phase. They lie in start order unless a wait came in
    // behind a later-started one.
    detail::PodList<TaskHandle> frames_;
    bool framesOutOfOrder_ = false;
    // Time waits that came in wake order (the usual case: equal waits made in turn), from
    // runHead_ on; the heap takes the rest.
    detail::PodList<Wake> run_;
    std::size_t runHead_ = 0;
    bool runOutOfOrder_ = false;  // not in start order (wake order holds anyway)
    std::vector<TaskState*> timeHeap_;
    // Frame waits that steps outside the phase's loop (tasks started, waiters of a finished
    // task) made since the last phase: those made before a frame's phase wait for the next.
    detail::PodList<TaskHandle> frameArrivals_;
    // What a phase resumes when both kinds of wait are due.
    std::vector<Due> due_;
    Outlets phaseEnd_{};
    bool inPhase_ = false;
    std::size_t listedDrops_ = 0;  // tasks dropped while a list held their wait
    std::vector<TaskState*> dropQueue_;
    bool dropping_ = false;
    std::uint64_t nextOrder_ = 0;
    int depth_ = 0;
};

}  // namespace host
