#pragma once

// Qt's queues and threads synchronise inside libraries that ThreadSanitizer does not see.
// These annotations tell it about the hand-overs that Corvane relies on; elsewhere they vanish.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#define CORVANE_TSAN_ACQUIRE(addr) __tsan_acquire(const_cast<void*>(static_cast<const void*>(addr)))
#define CORVANE_TSAN_RELEASE(addr) __tsan_release(const_cast<void*>(static_cast<const void*>(addr)))
#else
#define CORVANE_TSAN_ACQUIRE(addr) static_cast<void>(addr)
#define CORVANE_TSAN_RELEASE(addr) static_cast<void>(addr)
#endif
