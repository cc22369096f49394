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

void WakeList::grow(std::size_t capacity) {
    capacity = capacity < 16 ? 16 : capacity;
    auto* data = new Wake[capacity];
    std::copy(data_, data_ + size_, data);
    delete[] data_;
    data_ = data;
    capacity_ = capacity;
}

void WakeList::growAndPush(TaskState* task, double key) {
    grow(capacity_ * 2);
    data_[size_++] = {task, key};
}

void WakeList::eraseFront(std::size_t n) {
    std::copy(data_ + n, data_ + size_, data_);
    size_ -= n;
}

void waitOutOfTurn(TaskState& state) { state.scheduler->waitInHeap(state); }

void TaskPromise::FinalAwaiter::await_suspend(coro::coroutine_handle<TaskPromise> self) const noexcept {
    // A task dropped during its last step stays dropped; one never started has no scheduler.
    TaskState& s = *self.promise().state;
    if (s.scheduler != nullptr && s.status != TaskStatus::Dropped) s.scheduler->finish(s);
}

void TaskPromise::TaskAwaiter::await_suspend(coro::coroutine_handle<>) const {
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
    queues_.timeRun.list.reserve(kRoom);
    queues_.frames.list.reserve(kRoom);
    due_.reserve(kRoom);
    resuming_.reserve(kRoom);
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
    queues_.frames.clear();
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
    state.handle.resume();  // a step that ends the task finishes it from inside
    --depth_;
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
    // The queue a phase is resuming holds it too, until the phase reaches it.
    for (const std::int32_t slot : {state.runSlot, state.frameSlot}) {
        const auto i = static_cast<std::size_t>(slot);
        if (slot >= 0 && i < resuming_.size() && resuming_[i].task == &state) resuming_[i].task = nullptr;
    }
    unqueue(queues_.timeRun, state, state.runSlot);
    unqueue(queues_.frames, state, state.frameSlot);
}

void TaskScheduler::unqueue(WaitQueue& queue, TaskState& state, std::int32_t& slot) {
    // Draining leaves the slots of the tasks it takes as they were (it does not touch their
    // states), so a slot counts only while its entry still names the task.
    const auto i = static_cast<std::size_t>(slot);
    if (slot >= 0 && i < queue.list.size() && queue.list[i].task == &state) queue.list[i].task = nullptr;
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

void TaskScheduler::drainQueue(WaitQueue& queue, double now, std::int32_t TaskState::*slot, std::vector<Due>& out) {
    detail::WakeList& list = queue.list;
    std::size_t& head = queue.head;
    while (head < list.size()) {
        const Wake& w = list[head];
        if (w.task != nullptr) {
            if (w.key > now) break;
            out.push_back({w.task->order, w.task});
        }
        ++head;
    }
    if (head == list.size()) {
        queue.clear();
    } else if (head > list.size() / 2) {
        // Drop the consumed front so the queue does not grow without end.
        list.eraseFront(head);
        head = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].task != nullptr) list[i].task->*slot = static_cast<std::int32_t>(i);
        }
    }
}

inline void TaskScheduler::resumeWaiting(TaskState& t) {
    if (t.status != TaskStatus::WaitingTime && t.status != TaskStatus::WaitingFrame) return;
    // step(), without its depth count: the phase holds one.
    t.status = TaskStatus::Running;
    t.handle.resume();
}

void TaskScheduler::resumeAll(WaitQueue& queue) {
    // Swapped out, so that the waits these resumes queue go to an empty queue (and wait for the
    // next phase) while this one is read.
    swap(resuming_, queue.list);
    const std::size_t head = queue.head;
    queue.clear();
    ++depth_;  // nothing is collected while resuming_ holds tasks
    // Nothing pushes to resuming_ while it runs (drops only clear entries), so its storage stays.
    const Wake* const end = resuming_.data() + resuming_.size();
    for (const Wake* w = resuming_.data() + head; w != end; ++w) {
        // An entry still set is a task still waiting: a drop or finish clears it.
        TaskState* t = w->task;
        if (t == nullptr) continue;
        t->status = TaskStatus::Running;
        t->handle.resume();
    }
    --depth_;
    resuming_.clear();
}

void TaskScheduler::resumeSorted() {
    const auto byStart = [](const Due& a, const Due& b) { return a.order < b.order; };
    if (!std::is_sorted(due_.begin(), due_.end(), byStart)) std::sort(due_.begin(), due_.end(), byStart);
    ++depth_;  // nothing is collected while due_ holds tasks
    // Nothing adds to due_ while its tasks run: only this phase fills it.
    for (const Due& d : due_) resumeWaiting(*d.task);
    --depth_;
    due_.clear();
}

void TaskScheduler::beginFrame() { queues_.nextFrame = static_cast<double>(time_.frameCount() + 1); }

void TaskScheduler::resumeReady() {
    const double now = time_.timeAsDouble();
    const auto frame = static_cast<double>(time_.frameCount());
    // Only what is due is touched. Due tasks resume in start order, as they always have; tasks
    // started or re-waiting during this phase wait for the next one.
    WaitQueue& frames = queues_.frames;
    WaitQueue& run = queues_.timeRun;
    const bool heapDue = !timeHeap_.empty() && timeHeap_.front()->resumeAt <= now;
    if (!heapDue) {
        // The usual frame: every due task waits in one queue, in start order.
        if (run.noneDue(now)) {
            if (frames.noneDue(frame)) return;
            if (frames.inStartOrder() && frames.allDue(frame)) return resumeAll(frames);
        } else if (frames.noneDue(frame) && run.inStartOrder() && run.allDue(now)) {
            return resumeAll(run);
        }
    }
    due_.clear();
    drainQueue(frames, frame, &TaskState::frameSlot, due_);
    drainQueue(run, now, &TaskState::runSlot, due_);
    while (!timeHeap_.empty() && timeHeap_.front()->resumeAt <= now) {
        TaskState* t = timeHeap_.front();
        due_.push_back({t->order, t});
        heapRemove(0);
    }
    if (!due_.empty()) resumeSorted();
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
