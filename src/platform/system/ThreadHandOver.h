#pragma once

// Hand-overs between threads that go through Qt's own locks: an event
// posted to an object of another thread, or a QThread's finished state read
// after it has run. Qt's mutexes sit on bare futexes and Qt is not built with
// ThreadSanitizer, so the sanitizer sees neither; it would take whatever one
// thread made before such a hand-over and another touched after it for a
// race. These calls tell it of the hand-over, keyed by the address of what
// is handed over. In other builds they are nothing.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#if defined(__SANITIZE_THREAD__)
#define VISTRELLO_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VISTRELLO_TSAN 1
#endif
#endif

#ifdef VISTRELLO_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace platform {

// The thread that hands `what` over calls this once it is done with it.
inline void handingOver([[maybe_unused]] const void* what)
{
#ifdef VISTRELLO_TSAN
    __tsan_release(const_cast<void*>(what));
#endif
}

// The thread that receives `what` calls this before it touches it.
inline void handedOver([[maybe_unused]] const void* what)
{
#ifdef VISTRELLO_TSAN
    __tsan_acquire(const_cast<void*>(what));
#endif
}

// Posts `event`, made on this thread, to `receiver` on another. The
// receiver's event() calls handedOver(event) before it looks at the event,
// and so do every filter installed on the application, which sees the event
// first, and the event's destructor (Qt deletes an event that it could not
// deliver).
inline void postHandOver(QObject* receiver, QEvent* event)
{
    handingOver(event);
    QCoreApplication::postEvent(receiver, event);
}

} // namespace platform
