#include "platform/core/TaskScheduler.h"

#include <algorithm>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"

namespace host {

namespace detail {

void TaskPromise::unhandled_exception() {
    // An escaping exception ends the task; it must not reach the hook that resumed it.
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) { what = e.what(); } catch (...) {
    }
    if (state->scheduler != nullptr) state->scheduler->log().warning("Task ended by an exception: " + what);
}

void waitOutOfTurn(TaskState& state) { state.scheduler->waitInHeap(state); }

void TaskPromise::TaskAwaiter::await_suspend(std::coroutine_handle<>) const {
    if (state->status == TaskStatus::Dropped) return;
    if (other->status == TaskStatus::Dropped) {
        state->scheduler->drop(*state);
        return;
    }
    state->status = TaskStatus::WaitingTask;
    state->waitingOn = other.get();
    other->waiters.push_back(state);
}

TaskPromise::TaskAwaiter TaskPromise::await_transform(Task&& task) {
    TaskRef child = state->scheduler->startWith(state->owner, std::move(task));
    return {state.get(), child.state()};
}

}  // namespace detail

using detail::TaskState;
using detail::TaskStatus;

void Task::reset() {
    if (handle_) {
        handle_.destroy();
        handle_ = {};
    }
}

TaskScheduler::TaskScheduler(const Time& time, Log& log) : time_(time), log_(log), queues_(time) {
    // Room up front: the first waits of a run should not allocate inside a frame.
    constexpr std::size_t kRoom = 64;
    tasks_.reserve(kRoom);
    finished_.reserve(kRoom);
    timeHeap_.reserve(kRoom);
    queues_.timeRun.reserve(kRoom);
    queues_.frameList.reserve(kRoom);
    due_.reserve(kRoom);
    dropQueue_.reserve(kRoom);
}

TaskScheduler::~TaskScheduler() { clear(); }

void TaskScheduler::clear() {
    // Move out first: destroying a frame may release the last TaskRef of another task.
    auto tasks = std::move(tasks_);
    tasks_.clear();
    for (auto& t : tasks) {
        if (t->owner != nullptr && t->ownerSlot >= 0) unlink(*t->owner, t->ownerSlot);
        if (t->bound != nullptr && t->boundSlot >= 0) unlink(*t->bound, t->boundSlot);
        t->status = TaskStatus::Dropped;
        t->heapSlot = t->frameSlot = t->liveSlot = t->runSlot = -1;
    }
    timeHeap_.clear();
    queues_.timeRun.clear();
    queues_.timeRunHead = 0;
    queues_.frameList.clear();
    queues_.frameHead = 0;
    finished_.clear();
    for (auto& t : tasks) {
        if (t->handle) t->handle.destroy();
        t->handle = {};
        t->waiters.clear();
        t->waitingOn = nullptr;
    }
}

TaskRef TaskScheduler::start(Component& owner, Task task) { return startWith(&owner, std::move(task)); }

TaskRef TaskScheduler::startWith(Component* owner, Task task) {
    if (!task.valid()) return {};
    auto handle = task.release();
    std::shared_ptr<TaskState> state = handle.promise().state;
    TaskState& s = *state;
    s.handle = handle;
    s.scheduler = this;
    s.queues = &queues_;
    s.order = ++nextOrder_;
    s.liveSlot = static_cast<std::int32_t>(tasks_.size());
    tasks_.push_back(state);
    // A task of a component that is gone never runs.
    if (owner == nullptr || !owner->isAlive() || (s.bound != nullptr && !s.bound->isAlive())) {
        s.status = TaskStatus::Dropped;
        finished_.push_back(&s);
        return TaskRef(std::move(state));
    }
    s.owner = owner;
    link(*owner, s, s.ownerSlot);
    if (s.bound != nullptr && s.bound != owner) link(*s.bound, s, s.boundSlot);
    s.status = TaskStatus::Running;
    step(s);
    return TaskRef(std::move(state));
}

void TaskScheduler::link(Component& c, TaskState& state, std::int32_t& slot) {
    slot = static_cast<std::int32_t>(c.tasks_.size());
    c.tasks_.push_back(&state);
}

void TaskScheduler::unlink(Component& c, std::int32_t& slot) {
    auto& list = c.tasks_;
    const auto i = static_cast<std::size_t>(slot);
    slot = -1;
    if (i + 1 != list.size()) {
        TaskState* moved = list.back();
        list[i] = moved;
        (moved->owner == &c ? moved->ownerSlot : moved->boundSlot) = static_cast<std::int32_t>(i);
    }
    list.pop_back();
}

void TaskScheduler::step(TaskState& state) {
    if (state.finished()) return;
    state.status = TaskStatus::Running;
    ++depth_;
    state.handle.resume();
    --depth_;
    if (state.status == TaskStatus::Dropped) return;
    if (state.handle.done()) finish(state);
}

void TaskScheduler::retire(TaskState& state) {
    if (state.owner != nullptr && state.ownerSlot >= 0) unlink(*state.owner, state.ownerSlot);
    if (state.bound != nullptr && state.boundSlot >= 0) unlink(*state.bound, state.boundSlot);
    unschedule(state);
    finished_.push_back(&state);
}

void TaskScheduler::finish(TaskState& state) {
    state.status = TaskStatus::Done;
    retire(state);
    // Waiters continue right after the task they wait on has finished.
    auto waiters = std::move(state.waiters);
    state.waiters.clear();
    for (TaskState* w : waiters) {
        if (w->status == TaskStatus::WaitingTask && w->waitingOn == &state) {
            w->waitingOn = nullptr;
            step(*w);
        }
    }
}

void TaskScheduler::drop(TaskState& state) {
    if (state.finished()) return;
    dropQueue_.push_back(&state);
    if (dropping_) return;
    // A worklist, not recursion: a long line of waiters must not exhaust the call stack.
    dropping_ = true;
    while (!dropQueue_.empty()) {
        TaskState& t = *dropQueue_.back();
        dropQueue_.pop_back();
        if (t.finished()) continue;
        t.status = TaskStatus::Dropped;
        retire(t);
        if (TaskState* on = t.waitingOn) {
            std::erase(on->waiters, &t);
            t.waitingOn = nullptr;
        }
        for (TaskState* w : t.waiters) {
            w->waitingOn = nullptr;
            dropQueue_.push_back(w);
        }
        t.waiters.clear();
    }
    dropping_ = false;
}

void TaskScheduler::dropOwnedBy(Component& owner) {
    while (!owner.tasks_.empty()) drop(*owner.tasks_.back());
}

void TaskScheduler::waitInHeap(TaskState& state) {
    state.heapSlot = static_cast<std::int32_t>(timeHeap_.size());
    timeHeap_.push_back(&state);
    siftUp(timeHeap_.size() - 1);
}

void TaskScheduler::unschedule(TaskState& state) {
    if (state.heapSlot >= 0) heapRemove(static_cast<std::size_t>(state.heapSlot));
    unqueue(queues_.timeRun, state, state.runSlot);
    unqueue(queues_.frameList, state, state.frameSlot);
}

void TaskScheduler::unqueue(std::vector<Wake>& queue, TaskState& state, std::int32_t& slot) {
    // Draining leaves the slots of the tasks it takes as they were (it does not touch their
    // states), so a slot counts only while its entry still names the task.
    const auto i = static_cast<std::size_t>(slot);
    if (slot >= 0 && i < queue.size() && queue[i].task == &state) queue[i].task = nullptr;
    slot = -1;
}

bool TaskScheduler::earlier(std::size_t a, std::size_t b) const {
    const TaskState& x = *timeHeap_[a];
    const TaskState& y = *timeHeap_[b];
    return x.resumeAt < y.resumeAt || (x.resumeAt == y.resumeAt && x.order < y.order);
}

void TaskScheduler::heapSwap(std::size_t a, std::size_t b) {
    std::swap(timeHeap_[a], timeHeap_[b]);
    timeHeap_[a]->heapSlot = static_cast<std::int32_t>(a);
    timeHeap_[b]->heapSlot = static_cast<std::int32_t>(b);
}

void TaskScheduler::siftUp(std::size_t i) {
    while (i > 0) {
        const std::size_t parent = (i - 1) / 2;
        if (!earlier(i, parent)) break;
        heapSwap(i, parent);
        i = parent;
    }
}

void TaskScheduler::siftDown(std::size_t i) {
    const std::size_t n = timeHeap_.size();
    for (;;) {
        std::size_t best = i;
        const std::size_t l = 2 * i + 1;
        const std::size_t r = l + 1;
        if (l < n && earlier(l, best)) best = l;
        if (r < n && earlier(r, best)) best = r;
        if (best == i) return;
        heapSwap(i, best);
        i = best;
    }
}

void TaskScheduler::heapRemove(std::size_t i) {
    timeHeap_[i]->heapSlot = -1;
    const std::size_t last = timeHeap_.size() - 1;
    if (i != last) {
        timeHeap_[i] = timeHeap_[last];
        timeHeap_[i]->heapSlot = static_cast<std::int32_t>(i);
    }
    timeHeap_.pop_back();
    if (i < timeHeap_.size()) {
        TaskState* moved = timeHeap_[i];
        siftUp(i);
        siftDown(static_cast<std::size_t>(moved->heapSlot));
    }
}

template <class IsDue>
void TaskScheduler::drainQueue(std::vector<Wake>& queue, std::size_t& head, std::int32_t TaskState::*slot,
                               std::vector<Due>& out, IsDue due) {
    while (head < queue.size()) {
        const Wake& w = queue[head];
        if (w.task != nullptr) {
            if (!due(w.key)) break;
            out.push_back({w.order, w.task, w.frame});
        }
        ++head;
    }
    if (head == queue.size()) {
        queue.clear();
        head = 0;
    } else if (head > queue.size() / 2) {
        // Drop the consumed front so the queue does not grow without end.
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            if (queue[i].task != nullptr) queue[i].task->*slot = static_cast<std::int32_t>(i);
        }
    }
}

void TaskScheduler::resumeReady() {
    const double now = time_.timeAsDouble();
    const auto frame = static_cast<double>(time_.frameCount());
    // Only what is due is touched. Due tasks resume in start order, as they always have; tasks
    // started or re-waiting during this phase wait for the next one.
    due_.clear();
    drainQueue(queues_.frameList, queues_.frameHead, &TaskState::frameSlot, due_,
               [frame](double at) { return at <= frame; });
    drainQueue(queues_.timeRun, queues_.timeRunHead, &TaskState::runSlot, due_, [now](double at) { return at <= now; });
    while (!timeHeap_.empty() && timeHeap_.front()->resumeAt <= now) {
        TaskState* t = timeHeap_.front();
        due_.push_back({t->order, t, t->handle.address()});
        heapRemove(0);
    }
    if (due_.empty()) return;
    const auto byStart = [](const Due& a, const Due& b) { return a.order < b.order; };
    if (!std::is_sorted(due_.begin(), due_.end(), byStart)) std::sort(due_.begin(), due_.end(), byStart);
    ++depth_;  // nothing is collected while due_ holds tasks
    // Nothing adds to due_ while its tasks run: only this phase fills it.
    const Due* due = due_.data();
    const std::size_t n = due_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The tasks' states and frames lie all over the heap: fetch a few ahead, and the component
        // of a member coroutine once its state has arrived.
        constexpr std::size_t kAhead = 8;
        if (i + kAhead < n) {
            __builtin_prefetch(due[i + kAhead].task, 1);
            __builtin_prefetch(due[i + kAhead].frame, 1);
        }
        if (i + kAhead / 2 < n) {
            if (Component* c = due[i + kAhead / 2].task->bound) __builtin_prefetch(c, 1);
        }
        TaskState& t = *due[i].task;
        if (t.status != TaskStatus::WaitingTime && t.status != TaskStatus::WaitingFrame) continue;
        // step(), without its depth count: the phase holds one.
        t.status = TaskStatus::Running;
        t.handle.resume();
        if (t.status != TaskStatus::Dropped && t.handle.done()) finish(t);
    }
    --depth_;
    due_.clear();
}

void TaskScheduler::collect() {
    if (depth_ != 0) return;
    // Index loop: destroying a frame may finish more (its locals are destroyed).
    for (std::size_t i = 0; i < finished_.size(); ++i) {
        TaskState& t = *finished_[i];
        if (t.handle) t.handle.destroy();
        t.handle = {};
        t.waitingOn = nullptr;
        t.waiters.clear();
        const auto slot = static_cast<std::size_t>(t.liveSlot);
        t.liveSlot = -1;
        if (slot + 1 != tasks_.size()) {
            tasks_[slot] = std::move(tasks_.back());
            tasks_[slot]->liveSlot = static_cast<std::int32_t>(slot);
        }
        tasks_.pop_back();  // may free the state: nothing below touches t
    }
    finished_.clear();
}

std::size_t TaskScheduler::activeCountOf(const Component& owner) const {
    return static_cast<std::size_t>(std::count_if(
        tasks_.begin(), tasks_.end(), [&owner](const auto& t) { return !t->finished() && t->owner == &owner; }));
}

}  // namespace host
