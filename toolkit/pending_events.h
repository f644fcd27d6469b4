// The events a window system has reported and the game has not taken yet: the one queue the
// back-ends whose window procedures report events and whose WaitForEvent hands them on share.
#pragma once

#include "toolkit/toolkit.h"

// Adds event at the end of the queue.
void QueueEvent(const Event& event);

// True while an event waits to be taken.
bool EventsPending();

// Takes the oldest event; the queue must not be empty.
Event TakeEvent();
