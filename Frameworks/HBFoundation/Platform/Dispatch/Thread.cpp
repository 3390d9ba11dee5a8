// Thread: detached pthreads with an 8 MB stack and a name.
#include "HBFoundation/Platform/Dispatch/Thread.h"

#include "HBFoundation/Platform/Dispatch/DispatchAssert.h"

#include <pthread.h>

namespace dispatch {

namespace {

struct Start {
  const char* name;
  Block body;
};

void* threadMain(void* argument) {
  Start* start = static_cast<Start*>(argument);
  ::pthread_setname_np(::pthread_self(), start->name);
  Block body = std::move(start->body);
  delete start;
  body();
  return nullptr;
}

}  // namespace

void Thread::startDetached(const char* name, Block body) {
  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  ::pthread_attr_setstacksize(&attributes, kStackSize);
  ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  auto* start = new Start{name, std::move(body)};
  pthread_t thread;
  const int error = ::pthread_create(&thread, &attributes, &threadMain, start);
  ::pthread_attr_destroy(&attributes);
  HB_DISPATCH_ASSERT(error == 0, "could not start a dispatch thread");
}

}  // namespace dispatch
