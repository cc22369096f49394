#include "platform/core/TaskScheduler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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
    if (state != nullptr && state->scheduler != nullptr)
        state->scheduler->log().warning("Task ended by an exception: " + what);
}

void TaskPromise::FinalAwaiter::await_suspend(coro::coroutine_handle<TaskPromise> self) const noexcept {
    // A task dropped during its last step stays dropped; one never started has no scheduler.
    TaskPromise& p = self.promise();
    p.note.kind = WaitKind::None;
    TaskState* s = p.state;
    if (s != nullptr && s->scheduler != nullptr && s->status != TaskStatus::Dropped) s->scheduler->finish(*s);
}

void TaskPromise::TaskAwaiter::await_suspend(coro::coroutine_handle<>) const {
    state->handle.promise().note.kind = WaitKind::None;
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
    return {state, child.state()};
}

}  // namespace detail

using detail::TaskState;
using detail::TaskStatus;

namespace {

using detail::TaskHandle;
using detail::WaitKind;

TaskHandle taskOf(TaskHandle h) { return h; }
TaskHandle taskOf(const detail::Wake& w) { return w.task; }
TaskHandle taskOf(const detail::Due& d) { return d.task; }
std::uint64_t orderOf(TaskHandle h) { return h.promise().state->order; }

constexpr double kSoonest = std::numeric_limits<double>::infinity();

}  // namespace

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
    collecting_.reserve(kRoom);
    timeHeap_.reserve(kRoom);
    frames_.reserveMore(kRoom);
    run_.reserveMore(kRoom);
    due_.reserve(kRoom);
    frameArrivals_.reserveMore(kRoom);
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
        if (t->handle) t->handle.promise().note.dropped = true;
        t->heapSlot = t->liveSlot = -1;
    }
    timeHeap_.clear();
    frames_.clear();
    framesOutOfOrder_ = false;
    emptyRun();
    frameArrivals_.clear();
    finished_.clear();
    listedDrops_ = 0;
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
    // States come from slabs, so the tasks a scene starts together lie together.
    auto state = std::allocate_shared<TaskState>(SlabAllocator<TaskState>{});
    TaskState& s = *state;
    detail::TaskPromise& promise = handle.promise();
    promise.state = &s;
    s.bound = promise.bound;
    s.handle = handle;
    s.scheduler = this;
    s.order = ++nextOrder_;
    s.liveSlot = static_cast<std::int32_t>(tasks_.size());
    tasks_.push_back(state);
    // A task of a component that is gone never runs.
    if (owner == nullptr || !owner->isAlive() || (s.bound != nullptr && !s.bound->isAlive())) {
        s.status = TaskStatus::Dropped;
        promise.note.dropped = true;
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
    state.handle.promise().note.kind = WaitKind::None;
    ++depth_;
    state.handle.resume();  // a step that ends the task finishes it from inside
    --depth_;
    queueWait(state);
}

double TaskScheduler::wakeTime(float seconds, double now) {
    const double at = now + static_cast<double>(seconds);
    return at >= now ? at : badWait(seconds, now);
}

double TaskScheduler::badWait(float seconds, double now) {
    // A wait of less than nothing ends as a wait of nothing does: at the next phase.
    if (std::isnan(seconds)) log_.warning("Task waits NaN seconds: it resumes in the next frame");
    return now;
}

void TaskScheduler::queueWait(TaskState& state) {
    const detail::TaskPromise& p = state.handle.promise();
    if (p.note.dropped) return;  // dropped during its step
    if (p.note.kind == WaitKind::Frame) {
        // It ends at the first phase of a later frame: not at this frame's, if that is still to
        // come. The phase's loop owns the frame list while it runs.
        frameArrivals_.push(state.handle);
    } else if (p.note.kind == WaitKind::Time) {
        const double at = wakeTime(p.waitSeconds, time_.timeAsDouble());
        if (!inPhase_) {
            if (runHead_ == run_.size()) {
                emptyRun();
                return run_.push({state.handle, at});
            }
            const Wake& back = run_.back();
            const std::uint64_t backOrder = orderOf(back.task);
            if (at > back.at || (at == back.at && state.order > backOrder)) {
                if (backOrder > state.order) runOutOfOrder_ = true;
                return run_.push({state.handle, at});
            }
        }
        waitOutOfTurn(state, at);
    }
}

void TaskScheduler::retire(TaskState& state) {
    if (state.owner != nullptr && state.ownerSlot >= 0) unlink(*state.owner, state.ownerSlot);
    if (state.bound != nullptr && state.boundSlot >= 0) unlink(*state.bound, state.boundSlot);
    if (state.heapSlot >= 0) heapRemove(static_cast<std::size_t>(state.heapSlot));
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
        // Its wait stays in its list, passed over from now on, until collecting takes it out.
        // A task dropped during a step of the phase still shows its last wait, so it is counted
        // too: the phase's loop may list the wait the step ends with.
        detail::TaskPromise& p = t.handle.promise();
        if (p.queued() && t.heapSlot < 0) ++listedDrops_;
        p.note.dropped = true;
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

template <WaitKind Usual, bool OneKind, class Entry>
void TaskScheduler::resumeDue(const Entry* begin, const Entry* end, Outlets out, double now) {
    // Locals, so that the cursors stay in registers across the resumes.
    TaskHandle* frames = out.frames;
    Wake* times = out.times;
    double lastAt = out.lastAt;
    // The length of the wait that set lastAt; none yet (no length has these 64 bits).
    std::uint64_t lastBits = ~std::uint64_t{0};
    std::uint64_t lastAtBits = 0;  // lastAt once lastBits is set, kept where a copy is one move
    inPhase_ = true;
    ++depth_;  // nothing is collected while the phase holds tasks
    for (const Entry* e = begin; e != end; ++e) {
        TaskHandle task = taskOf(*e);  // not const: older libraries resume only a mutable handle
        detail::TaskPromise& p = task.promise();
        // Not dropped since it was queued. A list of one kind of wait holds no other.
        if (OneKind ? p.word() != detail::liveWait(Usual) : !p.queued()) continue;
        task.resume();  // every way a step ends sets the wait anew
        // Each resume writes at most one wait, so a list walked in place is written behind the
        // entry just read; the waits come in start order, as the tasks do, so a time wait is in
        // turn when it ends no earlier than the last one queued (and than now, which also turns
        // away the waits of less than nothing).
        const auto queue = [&](WaitKind kind) {
            if (kind == WaitKind::Frame) {
                *frames++ = task;
                return;
            }
            // The wake time is a function of the length alone within a phase: a wait as long as
            // the last one queued here ends with it, in turn, and needs no arithmetic.
            std::uint32_t bits = 0;
            std::memcpy(&bits, &p.waitSeconds, sizeof bits);  // read as a whole number: no float unit
            if (bits == lastBits) [[likely]] {
                times->task = task;
                std::memcpy(&times->at, &lastAtBits, sizeof lastAtBits);
                ++times;
                return;
            }
            const double at = now + static_cast<double>(p.waitSeconds);
            if (at >= lastAt) {
                *times++ = {task, at};
                lastAt = at;
                lastBits = bits;
                std::memcpy(&lastAtBits, &at, sizeof at);
            } else if (!p.note.dropped) {
                waitOutOfTurn(*p.state, wakeTime(p.waitSeconds, now));
            }
        };
        // The kind of wait the phase usually meets is tested first.
        constexpr WaitKind kOther = Usual == WaitKind::Frame ? WaitKind::Time : WaitKind::Frame;
        // A task dropped during its step may be listed: the drop counted it, and the next phase
        // passes over it.
        const WaitKind kind = p.note.kind;
        if (kind == Usual) [[likely]] {
            queue(Usual);
        } else if (kind == kOther) {
            queue(kOther);
        }
    }
    --depth_;
    inPhase_ = false;
    phaseEnd_ = out;
    phaseEnd_.frames = frames;
    phaseEnd_.times = times;
}

void TaskScheduler::emptyRun() {
    run_.clear();
    runHead_ = 0;
    runOutOfOrder_ = false;
}

void TaskScheduler::waitOutOfTurn(TaskState& state, double at) {
    state.resumeAt = at;
    waitInHeap(state);
}

TaskScheduler::Outlets TaskScheduler::outletsFor(TaskHandle* frames, std::size_t n, std::uint64_t firstOrder,
                                                 double now) {
    run_.reserveMore(n);
    Outlets out{frames, run_.end(), run_.size(), now};
    if (runHead_ < run_.size()) {
        // A wait ending with the last one queued is in turn only if its task started later.
        const Wake& back = run_.back();
        out.lastAt = orderOf(back.task) < firstOrder ? back.at : std::nextafter(back.at, kSoonest);
    }
    return out;
}

void TaskScheduler::closePhase() {
    const Outlets& out = phaseEnd_;
    // The frame list holds only what the loop wrote, in start order, and then the waits made
    // in this frame outside the loop.
    frames_.setEnd(out.frames);
    framesOutOfOrder_ = false;
    takeFrameArrivals();
    // The time waits the loop wrote follow those that were not due, in wake order; start order
    // may break where they meet.
    run_.setEnd(out.times);
    const std::size_t from = out.runFrom;
    if (from > runHead_ && from < run_.size() && orderOf(run_[from - 1].task) > orderOf(run_[from].task))
        runOutOfOrder_ = true;
    if (runHead_ == run_.size()) { emptyRun(); }
}

void TaskScheduler::resumeFrames(double now) {
    if (framesOutOfOrder_) {
        std::sort(frames_.data(), frames_.end(), [](TaskHandle a, TaskHandle b) { return orderOf(a) < orderOf(b); });
    }
    const std::size_t n = frames_.size();
    const TaskHandle* begin = frames_.data();
    const Outlets out = outletsFor(frames_.data(), n, n == 0 ? 0 : orderOf(begin[0]), now);  // walked in place
    resumeDue<WaitKind::Frame, true>(begin, begin + n, out, now);
    closePhase();
}

void TaskScheduler::resumeTimes(double now) {
    // Every time wait is due, in start order, and no frame wait is queued.
    const std::size_t n = run_.size() - runHead_;
    frames_.reserveMore(n);
    const Wake* begin = run_.data() + runHead_;
    const Outlets out{frames_.data(), run_.data(), 0, now};  // the time list walked in place
    runHead_ = 0;
    runOutOfOrder_ = false;
    resumeDue<WaitKind::Time, true>(begin, begin + n, out, now);
    closePhase();
}

void TaskScheduler::resumeMixed(double now) {
    due_.clear();
    for (const TaskHandle t : frames_) due_.push_back({orderOf(t), t});
    frames_.clear();
    while (runHead_ < run_.size() && run_[runHead_].at <= now) {
        const TaskHandle t = run_[runHead_].task;
        due_.push_back({orderOf(t), t});
        ++runHead_;
    }
    if (runHead_ == run_.size()) {
        emptyRun();
    } else if (runHead_ > run_.size() / 2) {
        // Drop the consumed front so the list does not grow without end.
        run_.eraseFront(runHead_);
        runHead_ = 0;
    }
    while (!timeHeap_.empty() && timeHeap_.front()->resumeAt <= now) {
        TaskState* t = timeHeap_.front();
        due_.push_back({t->order, t->handle});
        heapRemove(0);
    }
    const auto byStart = [](const Due& a, const Due& b) { return a.order < b.order; };
    if (!std::is_sorted(due_.begin(), due_.end(), byStart)) std::sort(due_.begin(), due_.end(), byStart);
    frames_.reserveMore(due_.size());
    const Outlets out = outletsFor(frames_.data(), due_.size(), due_.empty() ? 0 : due_[0].order, now);
    resumeDue<WaitKind::Frame, false>(due_.data(), due_.data() + due_.size(), out, now);
    closePhase();
    due_.clear();
}

void TaskScheduler::takeFrameArrivals() {
    for (const TaskHandle t : frameArrivals_) {
        if (!frames_.empty() && orderOf(frames_.back()) > orderOf(t)) framesOutOfOrder_ = true;
        frames_.push(t);
    }
    frameArrivals_.clear();
}

void TaskScheduler::resumeReady() {
    if (inPhase_) return;
    // Only what is due is touched. Due tasks resume in start order; tasks started or waiting
    // again during this phase wait for the next one. Every frame wait in the list is due.
    const double now = time_.timeAsDouble();
    const bool heapDue = !timeHeap_.empty() && timeHeap_.front()->resumeAt <= now;
    const bool runDue = runHead_ < run_.size() && run_[runHead_].at <= now;
    if (!heapDue && !runDue) {
        if (!frames_.empty()) resumeFrames(now);
        return;
    }
    // The usual frame of time waits: every one is due and they lie in start order.
    if (!heapDue && frames_.empty() && !runOutOfOrder_ && run_.back().at <= now) return resumeTimes(now);
    resumeMixed(now);
}

void TaskScheduler::purgeDropped() {
    const auto dropped = [](TaskHandle t) { return t.promise().note.dropped; };
    frames_.removeIf(0, dropped);
    frameArrivals_.removeIf(0, dropped);
    run_.removeIf(runHead_, [&](const Wake& w) { return dropped(w.task); });
    listedDrops_ = 0;
}

void TaskScheduler::collectFinished() {
    // In rounds: destroying a frame may drop more tasks (its locals are destroyed), whose waits
    // must leave the lists before their states go.
    while (!finished_.empty()) {
        if (listedDrops_ != 0) purgeDropped();
        collecting_.swap(finished_);
        for (TaskState* finished : collecting_) {
            TaskState& t = *finished;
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
        collecting_.clear();
    }
}

std::size_t TaskScheduler::activeCountOf(const Component& owner) const {
    return static_cast<std::size_t>(std::count_if(
        tasks_.begin(), tasks_.end(), [&owner](const auto& t) { return !t->finished() && t->owner == &owner; }));
}

}  // namespace host
