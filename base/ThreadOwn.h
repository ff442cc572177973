// A process-wide setting that one thread may shadow with its own for a
// while. The library sets the platform services, the host family and the
// default view once for the process; a batch runner gives each thread that
// runs a session its own, so sessions in parallel never see each other's.
#pragma once

#include <utility>

namespace base {

template <class T>
struct PerThread {
    // This thread's own value while it has one, the process's otherwise.
    static T& Get() {
        T* own = Own();
        return own ? *own : Process();
    }
    static T& Process() {
        static T value{};
        return value;
    }
    static T*& Own() {
        thread_local T* own = nullptr;
        return own;
    }
};

// While it lives, PerThread<T>::Get() on the thread that made it gives its value.
template <class T>
class ThreadOwn {
public:
    explicit ThreadOwn(T value) : value_(std::move(value)), previous_(PerThread<T>::Own()) {
        PerThread<T>::Own() = &value_;
    }
    ~ThreadOwn() { PerThread<T>::Own() = previous_; }
    ThreadOwn(const ThreadOwn&) = delete;
    ThreadOwn& operator=(const ThreadOwn&) = delete;

private:
    T value_;
    T* previous_;
};

}  // namespace base
