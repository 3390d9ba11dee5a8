// Thread: starts the dispatch core's own threads (pool workers, timer thread).
#pragma once

#include "HBFoundation/Platform/Dispatch/Block.h"

#include <cstddef>

namespace dispatch {

// std::thread takes its stack size from RLIMIT_STACK (2 MB when unlimited), too small for the
// deep call chains some blocks run, so our threads are made with pthread attributes instead.
class Thread {
public:
  static constexpr std::size_t kStackSize = 8 * 1024 * 1024;

  // Starts a detached thread named `name` (at most 15 characters) running body. Aborts when
  // the system refuses: the core cannot work without its threads.
  static void startDetached(const char* name, Block body);
};

}  // namespace dispatch
