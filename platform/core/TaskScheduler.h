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
    TaskScheduler(const Time& time, Log& log);
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// Runs the first step now, inside this call.
    TaskRef start(Component& owner, Task task);
    /// Called as each frame begins, once the frame count has grown.
    void beginFrame();
    /// Resumes every task whose wait is over (the frame's task phase).
    void resumeReady();
    /// Drops the tasks the component owns or runs the body of, without resuming them.
    void dropOwnedBy(Component& owner);
    /// Frees the frames of finished and dropped tasks; only at points where no task step runs.
    void collect();
    /// Destroys every task frame, finished or not.
    void clear();

    std::size_t activeCount() const { return tasks_.size() - finished_.size(); }
    /// Unfinished tasks started on behalf of `owner`.
    std::size_t activeCountOf(const Component& owner) const;
    const Time& time() const { return time_; }
    Log& log() const { return log_; }

private:
    friend struct detail::TaskPromise;
    friend void detail::waitOutOfTurn(detail::TaskState& state);
    TaskRef startWith(Component* owner, Task task);
    void step(detail::TaskState& state);
    void finish(detail::TaskState& state);
    /// Ends the task and every task waiting on it, without resuming any.
    void drop(detail::TaskState& state);
    void retire(detail::TaskState& state);
    void waitInHeap(detail::TaskState& state);
    void unschedule(detail::TaskState& state);
    using Wake = detail::Wake;
    using WaitQueue = detail::WaitQueue;
    struct Due {
        std::uint64_t order;
        detail::TaskState* task;
    };
    static void unqueue(WaitQueue& queue, detail::TaskState& state, std::int32_t& slot);
    static void drainQueue(WaitQueue& queue, double now, std::int32_t detail::TaskState::*slot, std::vector<Due>& out);
    /// Resumes the whole of one queue, which lies in start order.
    void resumeAll(WaitQueue& queue);
    void resumeSorted();
    /// Resumes a task taken from a wait queue, if it still waits.
    void resumeWaiting(detail::TaskState& t);
    static void link(Component& c, detail::TaskState& state, std::int32_t& slot);
    static void unlink(Component& c, std::int32_t& slot);
    // Time waits: a binary min-heap on (resumeAt, order).
    bool earlier(std::size_t a, std::size_t b) const;
    void heapSwap(std::size_t a, std::size_t b);
    void siftUp(std::size_t i);
    void siftDown(std::size_t i);
    void heapRemove(std::size_t i);

    const Time& time_;
    Log& log_;
    std::vector<std::shared_ptr<detail::TaskState>> tasks_;  // every task not yet collected
    std::vector<detail::TaskState*> finished_;               // done or dropped, to collect
    detail::WaitQueues queues_;
    std::vector<detail::TaskState*> timeHeap_;
    std::vector<Due> due_;
    detail::WakeList resuming_;  // the queue that resumeAll runs, swapped out
    std::vector<detail::TaskState*> dropQueue_;
    bool dropping_ = false;
    std::uint64_t nextOrder_ = 0;
    int depth_ = 0;
};

}  // namespace host
