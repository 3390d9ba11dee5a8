// Reactor: the one epoll thread that watches descriptors, files, processes and signals for sources.
#pragma once

#include "HBFoundation/Platform/Dispatch/ObjectRef.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace dispatch {

// Every watch is one-shot: after an event the reactor hands it to the source
// (Source::reactorEvent, on the reactor thread, with no reactor lock held) and the watch stays
// quiet until the source re-arms it, which a source does once its handler has run. So a
// descriptor that stays readable while nobody reads wakes the thread once, not in a loop.
//
// File watches go through one inotify descriptor (the watched descriptor's file, reached by
// its /proc/self/fd path); signals through a self-pipe written by our handler (see
// addSignal). A watch keeps its source alive until removed. Process-wide, never destroyed;
// all members thread-safe.
class Reactor {
public:
  using Token = uint64_t;  // never reused; 0 means none

  static Reactor& shared();

  // Watches fd for the epoll events (EPOLLIN, EPOLLOUT, EPOLLPRI), then calls
  // source->reactorEvent(events, cookie). epoll takes one watch per descriptor, so each source
  // passes a duplicate of its own and keeps it open until the watch is removed. 0 with errno
  // set when epoll refuses the descriptor (EPERM for regular files, which are always ready).
  Token addDescriptor(int fd, uint32_t events, SourceRef source, uint64_t cookie);
  void rearmDescriptor(Token token, uint32_t events);
  void removeDescriptor(Token token);

  // Watches the file open at fd for the inotify events; reactorEvent gets them as cookie
  // (events 0). 0 when inotify refuses.
  Token addFileWatch(int fd, uint32_t inotifyMask, SourceRef source);
  void removeFileWatch(Token token);

  // Counts deliveries of the signal; reactorEvent gets the count as cookie. 0 for a signal
  // that cannot be caught. See Source::createSignal for what happens to the disposition.
  Token addSignal(int signal, SourceRef source);
  void removeSignal(Token token);

private:
  struct Watch {
    SourceRef source;
    uint64_t cookie = 0;
    int fd = -1;  // the source's; it outlives the watch
  };
  struct FileWatch {
    int descriptor;  // inotify watch descriptor
    SourceRef source;
  };

  Reactor();
  void run();
  void dispatchDescriptor(Token token, uint32_t events);
  void drainFileEvents();
  void drainSignals();
  void installSignalHandlerLocked(int signal);

  int epoll_ = -1;
  int inotify_ = -1;
  int signalPipe_[2] = {-1, -1};
  std::mutex mutex_;
  Token nextToken_ = 16;                       // guarded by mutex_; below 16: the reactor's own
  std::map<Token, Watch> descriptors_;         // guarded
  std::map<Token, FileWatch> fileWatches_;     // guarded
  std::map<Token, std::pair<int, SourceRef>> signals_;  // guarded: token -> (signal, source)
};

}  // namespace dispatch
