// Lock rules the compiler can read: clang's thread-safety attributes, checked by scripts/check's
// -Wthread-safety pass over src/. Used by http::Mutex and by every field that the server's worker and the
// game thread share. Under any other compiler (GCC, MinGW, cl) each macro expands to nothing.
#pragma once

#if defined(__clang__)
#define LIVERYDOCK_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define LIVERYDOCK_THREAD_ANNOTATION(x)
#endif

// On a class: its objects are locks (capabilities) named `x` in the compiler's messages.
#define CAPABILITY(x) LIVERYDOCK_THREAD_ANNOTATION(capability(x))
// On a class: an object that holds a lock from its construction to its destruction.
#define SCOPED_CAPABILITY LIVERYDOCK_THREAD_ANNOTATION(scoped_lockable)
// On a field: read or written only while the lock `x` is held.
#define GUARDED_BY(x) LIVERYDOCK_THREAD_ANNOTATION(guarded_by(x))
// On a function: the caller holds the locks named.
#define REQUIRES(...) LIVERYDOCK_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// On a function: it takes the locks named (with no argument, the object's own) and holds them on return.
#define ACQUIRE(...) LIVERYDOCK_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// On a function: it lets go of the locks named (with no argument, the object's own, or a scoped lock's).
#define RELEASE(...) LIVERYDOCK_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
