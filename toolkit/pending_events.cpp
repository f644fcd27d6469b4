// The pending-event queue, oldest first.
#include "toolkit/pending_events.h"

#include <deque>

namespace {

std::deque<Event> pendingEvents;

}  // namespace

void QueueEvent(const Event& event) { pendingEvents.push_back(event); }

bool EventsPending() { return !pendingEvents.empty(); }

Event TakeEvent() {
    // The copy comes first: pop_front destroys the element that front refers to, and both calls
    // need a non-empty queue.
    const Event event = pendingEvents.front();
    pendingEvents.pop_front();
    return event;
}
