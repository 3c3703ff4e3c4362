// The program's end against a library whose thread goes on calling the switch callback after
// Corvala_CloseControllers_std has returned: the shutdown the console's main runs, then the
// form goes away, while the calls keep coming.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "EventLogQueue.h"
#include "FormCore.h"
#include "LoaderFacts.h"
#include "RecordingView.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using FinishFn = int (*)();

// LateLibrary_Finish of the late library, looked up in the copy this process has loaded.
FinishFn FindFinish() {
#if defined(_WIN32)
  HMODULE module = GetModuleHandleA(CORVALA_LATE_LIBRARY);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<FinishFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "LateLibrary_Finish")));
#else
  void* library = dlopen(CORVALA_LATE_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  auto finish = reinterpret_cast<FinishFn>(dlsym(library, "LateLibrary_Finish"));
  dlclose(library);
  return finish;
#endif
}

TEST(LateCallbacks, AfterShutdownTheyTouchNothingAndTheLibraryStaysLoaded) {
  RecordingView view;
  TForm1Options options;
  options.libraryFile = CORVALA_LATE_LIBRARY;
  auto core = std::make_unique<TForm1Core>(view, std::move(options));
  core->FormCreate();
  ASSERT_TRUE(view.boxes.empty()) << view.boxes.front();
  ASSERT_EQ(view.boardLines.size(), 1u);
  // The library's thread is calling: its lines are queued for the log.
  const std::shared_ptr<EventLogQueue> queue = core->LogQueue();
  while (queue->Pending() == 0) std::this_thread::yield();

  // What main does after its event loop, then the form goes.
  core->Shutdown();
  core.reset();

  // The library is still there, its thread still calling into what the console left behind.
  ASSERT_TRUE(LibraryIsMapped(CORVALA_LATE_LIBRARY));
  const FinishFn finish = FindFinish();
  ASSERT_NE(finish, nullptr);
  EXPECT_GT(finish(), 0) << "the library made no call after its close returned";
  // Nothing reached the closed log.
  EXPECT_EQ(queue->Pending(), 0u);
  EXPECT_TRUE(view.log.empty());
}

}  // namespace
