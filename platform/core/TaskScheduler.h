#pragma once

#include <memory>
#include <vector>

#include "platform/core/Task.h"

namespace host {

class Log;
class Time;

/// Runs resumable tasks on behalf of their owners, in game time.
class TaskScheduler {
public:
    TaskScheduler(const Time& time, Log& log) : time_(time), log_(log) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// Runs the first step now, inside this call.
    TaskRef start(Component& owner, Task task);
    /// Resumes every task whose wait is over (the frame's task phase).
    void resumeReady();
    /// Drops the tasks of a destroyed owner without resuming them.
    void dropOwnedBy(const Component& owner);
    /// Frees the frames of finished and dropped tasks; only at points where no task step runs.
    void collect();
    /// Destroys every task frame, finished or not.
    void clear();

    std::size_t activeCount() const;
    /// Unfinished tasks started on behalf of `owner`.
    std::size_t activeCountOf(const Component& owner) const;
    const Time& time() const { return time_; }
    Log& log() const { return log_; }

private:
    friend struct detail::TaskPromise;
    TaskRef startWith(const Ref<Component>& owner, Task task);
    void step(const std::shared_ptr<detail::TaskState>& state);
    void finish(const std::shared_ptr<detail::TaskState>& state);

    const Time& time_;
    Log& log_;
    std::vector<std::shared_ptr<detail::TaskState>> tasks_;
    int depth_ = 0;
};

}  // namespace host
