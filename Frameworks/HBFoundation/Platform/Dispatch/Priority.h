// Priority: the three priorities of the global queues and the thread pool's FIFOs.
#pragma once

namespace dispatch {

// A pool thread always takes the oldest block of the highest non-empty priority.
enum class Priority { Low, Default, High };

inline constexpr int kPriorityCount = 3;

}  // namespace dispatch
