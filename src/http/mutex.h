// A std::mutex that clang's -Wthread-safety knows as a lock, and the scoped lock that holds it, so a
// field can be marked GUARDED_BY(its mutex) (http/thread_annotations.h). The standard library's own
// mutex and lock_guard carry no such marks in libstdc++. Used by the server's wake-up line and the
// plugin's stop signal; safe on any thread, as std::mutex is.
#pragma once

#include <mutex>

#include "http/thread_annotations.h"

namespace http {

// Derives from std::mutex so that code which still locks it as a std::mutex (std::lock_guard<std::mutex>)
// keeps building; the analysis cannot see such a lock, so code that touches a guarded field locks it
// with MutexLock (or lock() and unlock() below).
class CAPABILITY("mutex") Mutex : public std::mutex {
 public:
  void lock() ACQUIRE() { std::mutex::lock(); }
  void unlock() RELEASE() { std::mutex::unlock(); }
};

// Holds `mutex` from construction to destruction, as std::lock_guard does; a condition_variable_any
// may let it go while it waits.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  // For std::condition_variable_any's wait, which lets the mutex go while it waits and takes it back
  // before it returns; nothing else calls them.
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace http
