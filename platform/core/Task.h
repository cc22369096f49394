#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "platform/core/SlabPool.h"
#include "platform/core/Time.h"

namespace host {

class Component;
class TaskScheduler;
class Task;

namespace detail {

enum class TaskStatus { Created, Running, WaitingTime, WaitingFrame, WaitingTask, Done, Dropped };

struct WaitQueues;

/// Shared state of one task; TaskRef and the scheduler hold it, the coroutine frame points at it.
/// Everything inside points without reference counts: the scheduler keeps each state alive until
/// it collects the task, and a component drops its tasks before it goes.
struct alignas(64) TaskState {
    // What a resume reads and writes comes first, in one cache line.
    coro::coroutine_handle<> handle;
    TaskStatus status = TaskStatus::Created;
    // Positions in the scheduler's and the components' lists, -1 when not in one.
    std::int32_t frameSlot = -1;
    std::int32_t runSlot = -1;
    std::int32_t heapSlot = -1;
    TaskScheduler* scheduler = nullptr;
    WaitQueues* queues = nullptr;  // the scheduler's, once started
    /// The `this` of a member coroutine of a component; the task is dropped when it dies too.
    Component* bound = nullptr;
    std::uint64_t order = 0;  // start order: tasks due together resume in it
    double resumeAt = 0.0;
    Component* owner = nullptr;
    TaskState* waitingOn = nullptr;
    std::vector<TaskState*> waiters;
    std::int32_t liveSlot = -1;
    std::int32_t ownerSlot = -1;
    std::int32_t boundSlot = -1;

    bool finished() const { return status == TaskStatus::Done || status == TaskStatus::Dropped; }
};

/// A queued wait with its wake key (time, or frame), so that draining reads no task state.
struct Wake {
    TaskState* task;  // null once unscheduled
    double key;
};

/// A growable array of waits, so that the push a wait makes compiles to a few stores (its
/// growth stays out of line and out of the coroutine's registers).
class WakeList {
public:
    WakeList() = default;
    WakeList(const WakeList&) = delete;
    WakeList& operator=(const WakeList&) = delete;
    ~WakeList() { delete[] data_; }
    friend void swap(WakeList& a, WakeList& b) noexcept {
        std::swap(a.data_, b.data_);
        std::swap(a.size_, b.size_);
        std::swap(a.capacity_, b.capacity_);
    }

    std::size_t size() const { return size_; }
    const Wake* data() const { return data_; }
    Wake& operator[](std::size_t i) { return data_[i]; }
    const Wake& operator[](std::size_t i) const { return data_[i]; }
    const Wake& back() const { return data_[size_ - 1]; }
    void clear() { size_ = 0; }
    void push(TaskState* task, double key) {
        // The full case pushes out of line too, so the inline path keeps nothing across a call.
        if (size_ == capacity_) [[unlikely]]
            return growAndPush(task, key);
        data_[size_++] = {task, key};
    }
    void reserve(std::size_t n) {
        if (n > capacity_) grow(n);
    }
    /// Drops the first n entries.
    void eraseFront(std::size_t n);

private:
    [[gnu::noinline]] void grow(std::size_t capacity);
    [[gnu::noinline]] void growAndPush(TaskState* task, double key);

    Wake* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

/// A queue of waits in wake order, and whether they also lie in start order: then a phase whose
/// due tasks all come from this queue resumes it as it is, without sorting a copy.
struct WaitQueue {
    WakeList list;
    std::size_t head = 0;
    std::uint64_t lastOrder = 0;
    bool outOfOrder = false;

    void push(TaskState& s, std::int32_t& slot, double key, std::uint64_t order) {
        slot = static_cast<std::int32_t>(list.size());
        outOfOrder |= order < lastOrder;
        lastOrder = order;
        list.push(&s, key);
    }
    bool inStartOrder() const { return !outOfOrder; }
    bool empty() const { return head == list.size(); }
    bool noneDue(double now) const { return empty() || list[head].key > now; }
    /// Keys only grow along the queue.
    bool allDue(double now) const { return !empty() && list.back().key <= now; }
    void clear() {
        list.clear();
        head = 0;
        lastOrder = 0;
        outOfOrder = false;
    }
};

/// The scheduler's queues that a wait adds to. They live here so that a frame wait, and a time
/// wait in wake order, compile into the coroutine itself.
struct WaitQueues {
    explicit WaitQueues(const Time& t) : time(t) {}
    const Time& time;
    double nextFrame = 1.0;  // the frame a frame wait ends in; set as each frame begins
    WaitQueue frames;        // by wake frame, which only grows
    // Time waits that arrive in wake order (the usual case: equal waits started in turn) queue
    // here, at constant cost; the scheduler's heap takes the rest.
    WaitQueue timeRun;
    double runBackAt = 0.0;
    std::uint64_t runBackOrder = 0;

    void waitFrame(TaskState& s) {
        s.status = TaskStatus::WaitingFrame;
        frames.push(s, s.frameSlot, nextFrame, s.order);
    }
    /// False when the wait ends before the last one queued: it belongs in the heap.
    bool waitInTurn(TaskState& s, double at) {
        s.status = TaskStatus::WaitingTime;
        s.resumeAt = at;
        const bool inTurn = timeRun.empty() || at > runBackAt || (at == runBackAt && s.order > runBackOrder);
        if (!inTurn) return false;
        timeRun.push(s, s.runSlot, at, s.order);
        runBackAt = at;
        runBackOrder = s.order;
        return true;
    }
};

/// Queues a time wait that ends before the last one queued.
void waitOutOfTurn(TaskState& state);

struct TaskPromise;

}  // namespace detail

/// A started task, as seen from outside: can be awaited and tested.
class TaskRef {
public:
    TaskRef() = default;
    explicit TaskRef(std::shared_ptr<detail::TaskState> state) : state_(std::move(state)) {}
    /// True once the task has run to its end (not when it was dropped).
    bool done() const { return state_ && state_->status == detail::TaskStatus::Done; }
    /// True while the task can still resume.
    bool running() const { return state_ && !state_->finished(); }
    bool dropped() const { return state_ && state_->status == detail::TaskStatus::Dropped; }
    const std::shared_ptr<detail::TaskState>& state() const { return state_; }

private:
    std::shared_ptr<detail::TaskState> state_;
};

/// Wait this many seconds of game time.
struct WaitForSeconds {
    float seconds;
};
/// Wait until the next frame's task resumption.
struct WaitForNextFrame {};

/// A resumable task (coroutine). Nothing runs until it is started with Component::startTask or
/// awaited inside another task; its first step then runs at once, inside that call.
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise;

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }

private:
    friend class TaskScheduler;
    friend struct detail::TaskPromise;
    explicit Task(coro::coroutine_handle<detail::TaskPromise> h) : handle_(h) {}
    void reset();
    coro::coroutine_handle<detail::TaskPromise> release() { return std::exchange(handle_, {}); }

    coro::coroutine_handle<detail::TaskPromise> handle_;
};

namespace detail {

struct TaskPromise {
    // States and frames come from slabs, so the tasks a scene starts together lie together.
    std::shared_ptr<TaskState> state = std::allocate_shared<TaskState>(SlabAllocator<TaskState>{});

    static void* operator new(std::size_t bytes) { return SlabPool::allocate(bytes); }
    static void operator delete(void* frame, std::size_t bytes) noexcept { SlabPool::release(frame, bytes); }

    TaskPromise() = default;
    /// Member coroutines: remember the component so the task never resumes into a destroyed one.
    template <class Self, class... Args>
    explicit TaskPromise(Self& self, Args&...) {
        if constexpr (std::is_base_of_v<Component, std::remove_cvref_t<Self>>) state->bound = &self;
    }

    Task get_return_object() { return Task(coro::coroutine_handle<TaskPromise>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    /// A task that ends tells the scheduler there and then, so a resume need not ask afterwards.
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(coro::coroutine_handle<TaskPromise> self) const noexcept;
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    // The waits find the task through the handle, so that nothing of theirs is kept in the
    // coroutine frame across the suspension.
    struct TimeAwaiter {
        float seconds;
        bool await_ready() const noexcept { return false; }
        void await_suspend(coro::coroutine_handle<TaskPromise> self) const {
            TaskState& task = *self.promise().state;
            if (task.status == TaskStatus::Dropped) return;
            WaitQueues& q = *task.queues;
            if (!q.waitInTurn(task, q.time.timeAsDouble() + static_cast<double>(seconds))) waitOutOfTurn(task);
        }
        void await_resume() const noexcept {}
    };
    struct FrameAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(coro::coroutine_handle<TaskPromise> self) const {
            TaskState& task = *self.promise().state;
            if (task.status != TaskStatus::Dropped) task.queues->waitFrame(task);
        }
        void await_resume() const noexcept {}
    };
    struct TaskAwaiter {
        TaskState* state;
        std::shared_ptr<TaskState> other;
        /// A dropped task never finishes: its waiter suspends and is dropped too.
        bool await_ready() const noexcept { return !other || other->status == TaskStatus::Done; }
        void await_suspend(coro::coroutine_handle<>) const;
        void await_resume() const noexcept {}
    };

    TimeAwaiter await_transform(WaitForSeconds w) { return {w.seconds}; }
    FrameAwaiter await_transform(WaitForNextFrame) { return {}; }
    TaskAwaiter await_transform(const TaskRef& ref) { return {state.get(), ref.state()}; }
    /// Awaiting a task that was not started starts it (same owner) and waits for it.
    TaskAwaiter await_transform(Task&& task);
};

}  // namespace detail
}  // namespace host
