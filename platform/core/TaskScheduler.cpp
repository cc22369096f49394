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
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (state->scheduler != nullptr) state->scheduler->log().warning("Task ended by an exception: " + what);
}

void TaskPromise::TimeAwaiter::await_suspend(std::coroutine_handle<>) const {
    if (state->status == TaskStatus::Dropped) return;
    TaskScheduler& s = *state->scheduler;
    s.waitTime(*state, s.time().timeAsDouble() + static_cast<double>(seconds));
}

void TaskPromise::FrameAwaiter::await_suspend(std::coroutine_handle<>) const {
    if (state->status == TaskStatus::Dropped) return;
    TaskScheduler& s = *state->scheduler;
    s.waitFrame(*state, s.time().frameCount() + 1);
}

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

TaskScheduler::TaskScheduler(const Time& time, Log& log) : time_(time), log_(log) {
    // Room up front: the first waits of a run should not allocate inside a frame.
    constexpr std::size_t kRoom = 64;
    tasks_.reserve(kRoom);
    finished_.reserve(kRoom);
    timeHeap_.reserve(kRoom);
    timeRun_.reserve(kRoom);
    frameList_.reserve(kRoom);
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
    timeRun_.clear();
    timeRunHead_ = 0;
    frameList_.clear();
    frameHead_ = 0;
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

void TaskScheduler::waitTime(TaskState& state, double at) {
    state.status = TaskStatus::WaitingTime;
    state.resumeAt = at;
    const bool inTurn = timeRunHead_ == timeRun_.size() || at > runBackAt_ ||
                        (at == runBackAt_ && state.order > runBackOrder_);
    if (inTurn) {
        state.runSlot = static_cast<std::int32_t>(timeRun_.size());
        timeRun_.push_back(&state);
        runBackAt_ = at;
        runBackOrder_ = state.order;
        return;
    }
    state.heapSlot = static_cast<std::int32_t>(timeHeap_.size());
    timeHeap_.push_back(&state);
    siftUp(timeHeap_.size() - 1);
}

void TaskScheduler::waitFrame(TaskState& state, long long frame) {
    state.status = TaskStatus::WaitingFrame;
    state.resumeFrame = frame;
    state.frameSlot = static_cast<std::int32_t>(frameList_.size());
    frameList_.push_back(&state);
}

void TaskScheduler::unschedule(TaskState& state) {
    if (state.heapSlot >= 0) heapRemove(static_cast<std::size_t>(state.heapSlot));
    if (state.runSlot >= 0) {
        timeRun_[static_cast<std::size_t>(state.runSlot)] = nullptr;
        state.runSlot = -1;
    }
    if (state.frameSlot >= 0) {
        frameList_[static_cast<std::size_t>(state.frameSlot)] = nullptr;
        state.frameSlot = -1;
    }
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

template <class Due>
void TaskScheduler::drainQueue(std::vector<TaskState*>& queue, std::size_t& head, std::int32_t TaskState::*slot,
                               std::vector<TaskState*>& out, Due due) {
    while (head < queue.size()) {
        TaskState* t = queue[head];
        if (t != nullptr) {
            if (!due(*t)) break;
            t->*slot = -1;
            out.push_back(t);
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
            if (queue[i] != nullptr) queue[i]->*slot = static_cast<std::int32_t>(i);
        }
    }
}

void TaskScheduler::resumeReady() {
    const double now = time_.timeAsDouble();
    const long long frame = time_.frameCount();
    // Only what is due is touched. Due tasks resume in start order, as they always have; tasks
    // started or re-waiting during this phase wait for the next one.
    due_.clear();
    drainQueue(frameList_, frameHead_, &TaskState::frameSlot, due_, [frame](const TaskState& t) { return t.resumeFrame <= frame; });
    drainQueue(timeRun_, timeRunHead_, &TaskState::runSlot, due_, [now](const TaskState& t) { return t.resumeAt <= now; });
    while (!timeHeap_.empty() && timeHeap_.front()->resumeAt <= now) {
        due_.push_back(timeHeap_.front());
        heapRemove(0);
    }
    if (due_.empty()) return;
    const auto byStart = [](const TaskState* a, const TaskState* b) { return a->order < b->order; };
    if (!std::is_sorted(due_.begin(), due_.end(), byStart)) std::sort(due_.begin(), due_.end(), byStart);
    ++depth_;  // nothing is collected while due_ holds tasks
    for (std::size_t i = 0; i < due_.size(); ++i) {
        TaskState& t = *due_[i];
        if (t.status == TaskStatus::WaitingTime || t.status == TaskStatus::WaitingFrame) step(t);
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
    return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [&owner](const auto& t) {
        return !t->finished() && t->owner == &owner;
    }));
}

}  // namespace host
