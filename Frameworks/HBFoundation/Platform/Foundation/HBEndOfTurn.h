// HBEndOfTurn: asks for work to run when the current turn of the thread's event loop ends.
#pragma once

#include <functional>

namespace HB {

// Runs the work once the current turn of the calling thread's event loop has finished what
// it is doing (undo groups made by event close there). Answers false, running nothing, when
// the thread has no event loop to end a turn.
//
// The default queues the work behind the events already posted to the thread's Qt event
// loop; the run loop replaces it with its end-of-turn phase through setEndOfTurnScheduler.
bool scheduleAtEndOfTurn(std::function<void()> work);

// Replaces the scheduler for the whole process; an empty function restores the default.
// The scheduler answers as scheduleAtEndOfTurn does.
using EndOfTurnScheduler = std::function<bool(std::function<void()> work)>;
void setEndOfTurnScheduler(EndOfTurnScheduler scheduler);

}  // namespace HB
