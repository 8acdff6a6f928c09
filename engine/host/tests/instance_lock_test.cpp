#include "engine/host/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/testing/test_files.h"

namespace engine::host {
namespace {

namespace fs = std::filesystem;

// One data folder, one run: a second lock is refused while the first is
// held, by this process or another, and is free again once its holder ends
// however it ends.
TEST(InstanceLock, OneHolderPerDataFolderUntilItEnds) {
  const fs::path dir = fs::temp_directory_path() / ("skit_lock_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    auto first = InstanceLock::Acquire(dir.string());
    ASSERT_TRUE(first.lock);
    auto second = InstanceLock::Acquire(dir.string());
    EXPECT_FALSE(second.lock);
    EXPECT_TRUE(second.heldElsewhere);
    EXPECT_EQ(second.holder, static_cast<long>(::getpid()));
  }
  EXPECT_TRUE(InstanceLock::Acquire(dir.string()).lock) << "released with its holder";

  // A holder killed outright releases it too.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto held = InstanceLock::Acquire(dir.string());
    const char ok = held.lock ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  auto whileHeld = InstanceLock::Acquire(dir.string());
  EXPECT_TRUE(whileHeld.heldElsewhere);
  EXPECT_EQ(whileHeld.holder, static_cast<long>(child));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(InstanceLock::Acquire(dir.string()).lock);
  ::close(ready[0]);
  ::close(ready[1]);

  // A folder where no lock file can be made gives a reason, not a refusal.
  auto none = InstanceLock::Acquire((dir / "no-such-folder").string());
  EXPECT_FALSE(none.lock);
  EXPECT_FALSE(none.heldElsewhere);
  EXPECT_NE(none.warning.find("cannot make the lock file"), std::string::npos) << none.warning;
  fs::remove_all(dir);
}

// A lock file that is a link is refused, and nothing is written through it:
// neither the file it names nor, for a dangling link, a new one. A FIFO in
// its place is refused at once.
TEST(InstanceLock, RefusesALinkOrAnythingButAFile) {
  engine::testing::TempDir dir;
  const fs::path data = dir.File("data");
  fs::create_directories(data);
  const fs::path lock = data / InstanceLock::FILE_NAME;
  const std::string victim = dir.File("precious.txt");
  engine::testing::WriteBytes(victim, {'k', 'e', 'e', 'p'});
  for (const std::string& target : {victim, dir.File("not-yet-there")}) {
    fs::create_symlink(target, lock);
    auto refused = InstanceLock::Acquire(data.string());
    EXPECT_FALSE(refused.lock);
    EXPECT_NE(refused.refusal.find("is a link to another file"), std::string::npos) << refused.refusal;
    fs::remove(lock);
  }
  EXPECT_EQ(engine::testing::ReadBytes(victim), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(fs::exists(dir.File("not-yet-there")));

  ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
  auto fifo = InstanceLock::Acquire(data.string());
  EXPECT_FALSE(fifo.lock);
  EXPECT_NE(fifo.refusal.find("is not a regular file"), std::string::npos) << fifo.refusal;
  fs::remove(lock);
  EXPECT_TRUE(InstanceLock::Acquire(data.string()).lock) << "a plain file is taken again";
}

}  // namespace
}  // namespace engine::host
