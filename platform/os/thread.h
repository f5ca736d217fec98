#pragma once
// Our own names for the two threading primitives the engine uses (the blit mutex, the cursor
// thread), so that the rest of the code depends on neither std nor any other library directly.
#include <functional>
#include <mutex>
#include <thread>

namespace vorn::os {

// May be taken again by the thread that holds it, as the old engine's mutexes could.
// Meets BasicLockable and Lockable, so std::lock_guard / std::unique_lock work with it.
class RecursiveMutex {
public:
    void lock() { mutex_.lock(); }
    bool tryLock() { return mutex_.try_lock(); }
    bool try_lock() { return tryLock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

using RecursiveLock = std::lock_guard<RecursiveMutex>;

// A joinable thread; the destructor joins so that a forgotten thread cannot outlive its data.
class Thread {
public:
    Thread() = default;
    explicit Thread(std::function<void()> body) { start(std::move(body)); }
    ~Thread() { join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the body; false when this thread is already running.
    bool start(std::function<void()> body) {
        if (thread_.joinable()) return false;
        thread_ = std::thread(std::move(body));
        return true;
    }
    void join() {
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    }
    bool joinable() const { return thread_.joinable(); }
    bool isCurrent() const { return thread_.get_id() == std::this_thread::get_id(); }

private:
    std::thread thread_;
};

} // namespace vorn::os
