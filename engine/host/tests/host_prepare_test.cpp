// The app's preparation that needs no GL: it runs on a thread of its own
// while the surface opens, and is over before the app starts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "engine/core/engine.h"
#include "engine/host/host.h"
#include "engine/render/gl_context.h"
#include "engine/testing/test_files.h"

namespace engine::host {
namespace {

TEST(HostPrepareTest, ThePreparationRunsBesideTheSurfaceAndIsOverBeforeTheStartAFailureThereEndsNothing) {
  engine::testing::TempDir temp;
  const std::vector<std::string> args = {"--headless", "--frames", "2", "--size", "64x48", "--data-dir",
                                         temp.File("d"), "--cache-dir", temp.File("c")};
  struct Seen {
    bool prepared = false;
    bool preparedOnItsOwnThread = false;
    bool preparedWithoutEngine = false;
    bool startedAfter = false;
    bool startedWithGl = false;
  } seen;
  const std::thread::id main = std::this_thread::get_id();
  AppHooks hooks;
  hooks.prepare = [&](const HostOptions&) {
    seen.preparedOnItsOwnThread = std::this_thread::get_id() != main;
    seen.preparedWithoutEngine = !Engine::Exists();
    // Long enough that a start that did not wait would come first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    seen.prepared = true;
  };
  hooks.start = [&](const HostOptions&) {
    seen.startedAfter = seen.prepared;
    seen.startedWithGl = render::GlContext::Available();
  };
  ASSERT_EQ(host::Run(args, hooks), 0);
  EXPECT_TRUE(seen.preparedOnItsOwnThread);
  EXPECT_TRUE(seen.preparedWithoutEngine);
  EXPECT_TRUE(seen.startedAfter);
  EXPECT_TRUE(seen.startedWithGl);

  // A preparation that fails leaves the run to go on: the step that needs
  // its work meets the failure again.
  bool started = false;
  hooks.prepare = [](const HostOptions&) { throw std::runtime_error("the database is locked"); };
  hooks.start = [&](const HostOptions&) { started = true; };
  EXPECT_EQ(host::Run(args, hooks), 0);
  EXPECT_TRUE(started);
}

}  // namespace
}  // namespace engine::host
