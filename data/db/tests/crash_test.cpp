// A process killed in the middle of a multi-row change leaves a database
// that opens with the change wholly undone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/db/cartoon_methods.h"
#include "data/db/cartoon_tool.h"
#include "data/db/db.h"
#include "data/testing/data_fixture.h"

namespace Cartoons {
namespace {

constexpr int kScenes = 60;

TEST(CrashSafety, KilledDuringSceneDeletionLeavesNothingHalfWritten) {
  testing::TempDataFolder folder;
  int cartoonId = 0;
  {
    auto& c = DB::Connection();
    Cartoon cartoon;
    c.Insert(cartoon);
    cartoonId = cartoon.Id;
    c.RunInTransaction([&] {
      for (int i = 0; i < kScenes; ++i) {
        CartoonScene s;
        s.CartoonId = cartoon.Id;
        s.Index = i;
        s.AudioRecordingPath = "audio-recordings/" + std::to_string(i) + ".wav";
        folder.Write(*s.AudioRecordingPath);
        c.Insert(s);
      }
    });
  }
  DB::CloseForTesting();

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Delete the first scene; the renumbering of the others is killed half
    // way through, after 20 rows were written.
    auto& c = DB::Connection();
    static int updates = 0;
    sqlite3_update_hook(
        c.Handle(),
        [](void*, int op, const char*, const char*, sqlite3_int64) {
          if (op == SQLITE_UPDATE && ++updates == 20) ::raise(SIGKILL);
        },
        nullptr);
    Cartoon cartoon;
    cartoon.Id = cartoonId;
    auto scenes = CartoonMethods::Scenes(cartoon);
    CartoonMethods::DeleteScene(cartoon, scenes[0], &scenes);
    ::_exit(3);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed";
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  auto& c = DB::Connection();
  EXPECT_EQ(std::get<std::string>(c.Query("pragma integrity_check")[0][0]), "ok");
  Cartoon cartoon;
  cartoon.Id = cartoonId;
  const auto scenes = CartoonMethods::Scenes(cartoon);
  ASSERT_EQ(scenes.size(), static_cast<std::size_t>(kScenes));
  for (int i = 0; i < kScenes; ++i) EXPECT_EQ(scenes[i].Index, i);
  // Nothing was committed, so no file was deleted either.
  EXPECT_TRUE(folder.Exists("audio-recordings/0.wav"));
}

}  // namespace
}  // namespace Cartoons
