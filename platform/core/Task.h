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

enum class TaskStatus : std::uint8_t { Created, Running, WaitingTask, Done, Dropped };
/// What a task's last step waits for, kept in its coroutine frame: a resume reads and writes
/// nothing else of the task.
enum class WaitKind : std::uint8_t { None, Frame, Time };

/// A step's wait beside the mark of a drop, in one 16-bit word: a wait writes its byte alone,
/// whether the task was dropped or not, and a list's loop tests both with one comparison.
struct WaitNote {
    WaitKind kind = WaitKind::None;
    bool dropped = false;
};
static_assert(sizeof(WaitNote) == sizeof(std::uint16_t));
/// The note as one word (the browser build's library has no std::bit_cast; both compilers
/// have the builtin underneath it).
constexpr std::uint16_t wordOf(WaitNote note) { return __builtin_bit_cast(std::uint16_t, note); }
/// The word of a wait of that kind of a task not dropped.
constexpr std::uint16_t liveWait(WaitKind kind) { return wordOf(WaitNote{kind, false}); }

struct TaskPromise;

/// Shared state of one task; TaskRef and the scheduler hold it, the coroutine frame points at it.
/// Everything inside points without reference counts: the scheduler keeps each state alive until
/// it collects the task, and a component drops its tasks before it goes.
struct TaskState {
    coro::coroutine_handle<TaskPromise> handle;
    TaskStatus status = TaskStatus::Created;
    std::int32_t heapSlot = -1;  // position in the scheduler's heap, -1 when not in it
    std::uint64_t order = 0;     // start order: tasks due together resume in it
    double resumeAt = 0.0;       // when a wait in the heap ends
    std::int32_t liveSlot = -1;
    std::int32_t ownerSlot = -1;
    std::int32_t boundSlot = -1;
    TaskScheduler* scheduler = nullptr;
    /// The `this` of a member coroutine of a component; the task is dropped when it dies too.
    Component* bound = nullptr;
    Component* owner = nullptr;
    TaskState* waitingOn = nullptr;
    std::vector<TaskState*> waiters;

    bool finished() const { return status == TaskStatus::Done || status == TaskStatus::Dropped; }
};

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
    // Nothing here needs destroying, so that a resume's code need not keep registers for the
    // frame's destruction. The state is made when the task starts and lives in the scheduler.
    TaskState* state = nullptr;
    /// The `this` of a member coroutine of a component, until the task starts.
    Component* bound = nullptr;
    WaitNote note;
    float waitSeconds = 0.0f;  // the length of a time wait

    /// The wait and the drop mark read together.
    std::uint16_t word() const { return wordOf(note); }
    /// A wait in a queue that still counts (its task was not dropped since).
    bool queued() const { return word() == liveWait(WaitKind::Frame) || word() == liveWait(WaitKind::Time); }

    // Frames come from slabs, so the tasks a scene starts together lie together.
    static void* operator new(std::size_t bytes) { return SlabPool::allocate(bytes); }
    static void operator delete(void* frame, std::size_t bytes) noexcept { SlabPool::release(frame, bytes); }

    TaskPromise() = default;
    /// Member coroutines: remember the component so the task never resumes into a destroyed one.
    template <class Self, class... Args>
    explicit TaskPromise(Self& self, Args&...) {
        if constexpr (std::is_base_of_v<Component, std::remove_cvref_t<Self>>) bound = &self;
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

    // A wait only notes what it waits for: whoever resumed the task queues it once the step has
    // returned, so the coroutine itself does no queue work. Every way a step ends (these waits,
    // waiting on a task, the end) sets the kind; a drop during the step leaves its mark beside.
    struct TimeAwaiter {
        float seconds;
        bool await_ready() const noexcept { return false; }
        void await_suspend(coro::coroutine_handle<TaskPromise> self) const noexcept {
            TaskPromise& p = self.promise();
            p.note.kind = WaitKind::Time;
            p.waitSeconds = seconds;
        }
        void await_resume() const noexcept {}
    };
    struct FrameAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(coro::coroutine_handle<TaskPromise> self) const noexcept {
            self.promise().note.kind = WaitKind::Frame;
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
    TaskAwaiter await_transform(const TaskRef& ref) { return {state, ref.state()}; }
    /// Awaiting a task that was not started starts it (same owner) and waits for it.
    TaskAwaiter await_transform(Task&& task);
};

}  // namespace detail
}  // namespace host
