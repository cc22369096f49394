#include "platform/core/TaskScheduler.h"

#include <algorithm>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"

namespace host {

namespace detail {

bool TaskState::boundAlive() const {
    if (!owner) return false;
    return std::all_of(bound.begin(), bound.end(), [](const auto& a) { return a->alive; });
}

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
    state->status = TaskStatus::WaitingTime;
    state->resumeAt = state->scheduler->time().timeAsDouble() + static_cast<double>(seconds);
}

void TaskPromise::FrameAwaiter::await_suspend(std::coroutine_handle<>) const {
    if (state->status == TaskStatus::Dropped) return;
    state->status = TaskStatus::WaitingFrame;
    state->resumeFrame = state->scheduler->time().frameCount() + 1;
}

void TaskPromise::TaskAwaiter::await_suspend(std::coroutine_handle<>) const {
    if (state->status == TaskStatus::Dropped) return;
    if (other->status == TaskStatus::Dropped) {
        state->status = TaskStatus::Dropped;
        return;
    }
    state->status = TaskStatus::WaitingTask;
    state->waitingOn = other;
    other->waiters.push_back(state);
}

TaskPromise::TaskAwaiter TaskPromise::await_transform(Task&& task) {
    TaskRef child = state->scheduler->startWith(state->owner, std::move(task));
    return {state, child.state()};
}

}  // namespace detail

void Task::reset() {
    if (handle_) {
        handle_.destroy();
        handle_ = {};
    }
}

TaskScheduler::~TaskScheduler() { clear(); }

void TaskScheduler::clear() {
    // Move out first: destroying a frame may release the last TaskRef of another task.
    auto tasks = std::move(tasks_);
    tasks_.clear();
    for (auto& t : tasks) {
        t->status = detail::TaskStatus::Dropped;
        if (t->handle) t->handle.destroy();
        t->handle = {};
        t->waiters.clear();
        t->waitingOn.reset();
    }
}

TaskRef TaskScheduler::start(Component& owner, Task task) { return startWith(Ref<Component>(owner), std::move(task)); }

TaskRef TaskScheduler::startWith(const Ref<Component>& owner, Task task) {
    if (!task.valid()) return {};
    auto handle = task.release();
    std::shared_ptr<detail::TaskState> state = handle.promise().state;
    state->handle = handle;
    state->scheduler = this;
    state->owner = owner;
    state->status = detail::TaskStatus::Running;
    tasks_.push_back(state);
    step(state);
    return TaskRef(state);
}

void TaskScheduler::step(const std::shared_ptr<detail::TaskState>& state) {
    if (state->finished()) return;
    if (!state->boundAlive()) {
        state->status = detail::TaskStatus::Dropped;
        return;
    }
    state->status = detail::TaskStatus::Running;
    ++depth_;
    state->handle.resume();
    --depth_;
    if (state->status == detail::TaskStatus::Dropped) return;
    if (state->handle.done()) finish(state);
}

void TaskScheduler::finish(const std::shared_ptr<detail::TaskState>& state) {
    state->status = detail::TaskStatus::Done;
    // Waiters continue right after the task they wait on has finished.
    auto waiters = std::move(state->waiters);
    state->waiters.clear();
    for (auto& w : waiters) {
        if (w->status == detail::TaskStatus::WaitingTask && w->waitingOn == state) {
            w->waitingOn.reset();
            step(w);
        }
    }
}

void TaskScheduler::resumeReady() {
    const double now = time_.timeAsDouble();
    const long long frame = time_.frameCount();
    // Index loop: steps may start new tasks, which are appended and already ran their first step.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count && i < tasks_.size(); ++i) {
        std::shared_ptr<detail::TaskState> state = tasks_[i];
        switch (state->status) {
            case detail::TaskStatus::WaitingTime:
                if (now >= state->resumeAt) step(state);
                break;
            case detail::TaskStatus::WaitingFrame:
                if (frame >= state->resumeFrame) step(state);
                break;
            case detail::TaskStatus::WaitingTask:
                if (!state->boundAlive()) state->status = detail::TaskStatus::Dropped;
                // A dropped task never finishes; its waiters are dropped with it.
                else if (state->waitingOn && state->waitingOn->status == detail::TaskStatus::Dropped)
                    state->status = detail::TaskStatus::Dropped;
                break;
            default:
                break;
        }
    }
}

void TaskScheduler::dropOwnedBy(const Component& owner) {
    for (auto& t : tasks_) {
        if (t->finished()) continue;
        const bool owned = t->owner.get() == nullptr || t->owner.get() == &owner;
        const bool boundToOwner = std::any_of(t->bound.begin(), t->bound.end(),
                                              [&](const auto& a) { return a == owner.anchor(); });
        if (owned || boundToOwner) t->status = detail::TaskStatus::Dropped;
    }
}

void TaskScheduler::collect() {
    if (depth_ != 0) return;
    auto dead = std::remove_if(tasks_.begin(), tasks_.end(), [](const std::shared_ptr<detail::TaskState>& t) {
        if (!t->finished()) return false;
        if (t->handle) t->handle.destroy();
        t->handle = {};
        t->waitingOn.reset();
        t->waiters.clear();
        return true;
    });
    tasks_.erase(dead, tasks_.end());
}

std::size_t TaskScheduler::activeCount() const {
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->finished(); }));
}

std::size_t TaskScheduler::activeCountOf(const Component& owner) const {
    return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [&owner](const auto& t) {
        return !t->finished() && t->owner.get() == &owner;
    }));
}

}  // namespace host
