/*
 * Tests the WAV writer, reader and saver on real files in a temporary folder, checking header
 * fields and samples at their byte offsets. Some tests save, read back and compare; others take
 * the bytes of a valid file, damage one field and expect a named error. The asynchronous saves are
 * followed to their end in this process, through a run of the engine host, and in a separate
 * program that exits or is killed in the middle of a save.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/core/application.h"
#include "engine/host/host.h"
#include "engine/media/wav_file.h"
#include "engine/testing/engine_fixture.h"
#include "engine/testing/test_files.h"
#include "framework/files/file_utils.h"
#include "framework/sound/wav.h"

namespace Skitmaster {
namespace {

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::testing::TempDir;

using engine::testing::ReadBytes;
using engine::testing::SetU16;
using engine::testing::SetU32;
using engine::testing::U16;
using engine::testing::U32;
using engine::testing::WriteBytes;

// Reads sample i after the 44-byte header. The index counts single samples, not frames, so in a
// stereo file sample 3 is the second channel of frame 1, at byte 50.
std::int16_t Sample(const std::vector<std::uint8_t>& b, std::size_t i) { return static_cast<std::int16_t>(U16(b, 44 + 2 * i)); }

// A valid mono 16-bit WAV of `values`, as bytes to damage.
std::vector<std::uint8_t> ValidWav(const TempDir& dir, std::vector<std::int16_t> values, int channels = 1) {
  engine::media::WriteWavFile(dir.File("valid.wav"), values, channels, 44100);
  return ReadBytes(dir.File("valid.wav"));
}

// Points the app's data path into a fresh temporary folder and puts an empty configuration back
// afterwards. FileUtils is reset after each of the two changes.
class WavTest : public ::testing::Test {
 protected:
  WavTest() {
    engine::Application::Config config;
    config.dataPath = dir_.File("data");
    engine::Application::Configure(config);
    Vorlo::Core::FileUtils::FileUtils::ResetForTesting();
  }
  ~WavTest() override {
    engine::Application::Configure({});
    Vorlo::Core::FileUtils::FileUtils::ResetForTesting();
  }
  TempDir dir_;
};

TEST_F(WavTest, WriterAndReaderRoundTripMonoAndStereoOfOddLengths) {
  struct Case {
    short channels;
    int frames;
  } cases[] = {{1, 0}, {1, 1}, {1, 1023}, {2, 1}, {2, 777}, {3, 5}};
  for (auto [channels, frames] : cases) {
    std::string path = dir_.File("rt" + std::to_string(channels) + "_" + std::to_string(frames) + ".wav");
    // Every value is a whole multiple of 1/32768 within the 16-bit range, so nothing is lost on
    // the way and the result can be compared exactly. For i = 1 it is (7919 - 32768) / 32768,
    // stored as -24849.
    std::vector<float> values;
    for (int i = 0; i < frames * channels; ++i) values.push_back(static_cast<float>((i * 7919) % 65536 - 32768) / 32768.0f);
    {
      WavWriter writer(path, channels, 22050);
      // In two unequal pieces, as a stream.
      int half = static_cast<int>(values.size()) / 3;
      // The cut ignores frames: with 3 channels of 5 frames it falls after 5 of 15 samples, inside
      // a frame, and with a single value the first piece is empty.
      writer.Write(half, values.data());
      writer.Write(static_cast<int>(values.size()) - half, values.data() + half);
      writer.Close();
    }
    auto bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 44 + 2 * values.size());
    // The size at byte 4 leaves out the 8 bytes up to and including itself; the one at byte 40
    // counts the sample data alone.
    EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(U32(bytes, 40), 2 * values.size());
    EXPECT_EQ(U32(bytes, 28), 22050u * channels * 2);
    EXPECT_EQ(U16(bytes, 32), channels * 2);

    WavReader reader(path);
    EXPECT_EQ(reader.Channels(), channels);
    EXPECT_EQ(reader.SampleRate(), 22050);
    EXPECT_EQ(reader.BitDepth(), 16);
    // The buffer is smaller than the longer cases, so they take several reads, and only the first
    // n values of each are new.
    std::vector<float> back, buffer(100);
    for (int n; (n = reader.Read(buffer)) > 0;) back.insert(back.end(), buffer.begin(), buffer.begin() + n);
    EXPECT_EQ(back, values) << channels << "x" << frames;
    // The end is lasting: another read after the one that ended the loop reports it again.
    EXPECT_EQ(reader.Read(buffer), -1);
  }
}

TEST_F(WavTest, EachWriterConvertsAndClampsItsOwnWay) {
  // For 0.5 the writer gives floor(16384) = 16384, while SavWav cuts 16383.5 to 16383. For
  // -0.00001 both products are about -0.33, which floors to -1 but truncates to 0. NaN has no
  // order to clamp by and is expected as 0 from both.
  struct Case {
    float in;
    std::int16_t writer;  // floor(x * 32768), clamped
    std::int16_t savWav;  // x * 32767, truncated, x clamped to -1..1
  } cases[] = {
      {1.0f, 32767, 32767},      {-1.0f, -32768, -32767},   {0.5f, 16384, 16383},   {-0.00001f, -1, 0},
      {0.0f, 0, 0},              {2.5f, 32767, 32767},      {-7.0f, -32768, -32767}, {NAN, 0, 0},
      {INFINITY, 32767, 32767},  {-INFINITY, -32768, -32767},
  };
  std::vector<float> in;
  for (auto& c : cases) in.push_back(c.in);
  {
    WavWriter writer(dir_.File("w.wav"), 1, 44100);
    writer.Write(static_cast<int>(in.size()), in);
  }  // closed by its destructor
  auto clip = AudioClip::Create("c", in, 1, 44100);
  // One second is far more than the ten samples, so the duration cuts nothing off here.
  ASSERT_TRUE(SavWav::Save(dir_.File("s.wav"), SavWav::MakeAudioData(*clip), 1.0f));
  auto w = ReadBytes(dir_.File("w.wav"));
  auto s = ReadBytes(dir_.File("s.wav"));
  ASSERT_EQ(w.size(), 44 + 2 * in.size());
  ASSERT_EQ(s.size(), 44 + 2 * in.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Sample(w, i), cases[i].writer) << cases[i].in;
    EXPECT_EQ(Sample(s, i), cases[i].savWav) << cases[i].in;
  }
}

TEST_F(WavTest, TheWriterNeverReplacesAFile) {
  WriteBytes(dir_.File("taken.wav"), {1, 2, 3});
  EXPECT_THROW(WavWriter(dir_.File("taken.wav"), 1, 44100), engine::IOException);
  // The three bytes must survive: the refusal has to come before the file is opened in a way that
  // empties it.
  EXPECT_EQ(ReadBytes(dir_.File("taken.wav")).size(), 3u);
}

TEST_F(WavTest, SaveWritesAtMostTheDurationInWholeFrames) {
  // The shorter of clip and duration wins, so 4 seconds of a 1-second clip give 1. A zero,
  // negative or NaN duration still saves a valid file, with a header and no samples.
  struct Case {
    int channels;
    float clipSeconds;
    float duration;
    float length;  // what GetLength reads back
  } cases[] = {
      {1, 3.0f, 2.5f, 2.5f}, {1, 1.0f, 4.0f, 1.0f}, {1, 1.0f, 0.0f, 0.0f},
      {2, 3.0f, 2.5f, 2.5f}, {1, 1.0f, -2.0f, 0.0f}, {1, 1.0f, NAN, 0.0f},
  };
  int k = 0;
  for (auto [channels, clipSeconds, duration, length] : cases) {
    auto frames = static_cast<std::size_t>(clipSeconds * 44100);
    std::vector<float> values(frames * channels);
    // The first channel gets 0.25 and the second -0.5, so swapped or dropped channels show up in
    // the samples.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = (i % channels == 0) ? 0.25f : -0.5f;
    auto clip = AudioClip::Create("take", values, channels, 44100);
    std::string name = "audio-recordings/take" + std::to_string(k++);
    ASSERT_TRUE(SavWav::Save(name, *clip, duration));
    std::string path = SavWav::CalcAbsPath(name);
    auto bytes = ReadBytes(path);
    // For 2.5 seconds in stereo this is 110250 frames * 2 channels * 2 bytes = 441000.
    auto dataSize = static_cast<std::size_t>(std::lround(length * 44100)) * channels * 2;
    ASSERT_EQ(bytes.size(), 44 + dataSize) << channels << " " << duration;
    EXPECT_EQ(U32(bytes, 4), dataSize + 36);
    EXPECT_EQ(U32(bytes, 40), dataSize);
    EXPECT_EQ(U16(bytes, 22), channels);
    EXPECT_EQ(U32(bytes, 28), 44100u * channels * 2);
    EXPECT_EQ(U16(bytes, 32), channels * 2);
    EXPECT_EQ(SavWav::GetLength(path), length);
    // The expected values follow SavWav's truncation: 0.25 * 32767 = 8191.75 becomes 8191, and
    // -0.5 * 32767 = -16383.5 becomes -16383.
    if (channels == 2 && dataSize > 0) {
      // Both channels of every frame are kept.
      EXPECT_EQ(Sample(bytes, 0), 8191);
      EXPECT_EQ(Sample(bytes, 1), -16383);
      // The last sample of the file belongs to the second channel; a file ending in mid-frame
      // would have 8191 here.
      EXPECT_EQ(Sample(bytes, dataSize / 2 - 1), -16383);
    }
  }
  for (auto& entry : fs::directory_iterator(dir_.File("data/audio-recordings"))) {
    EXPECT_EQ(entry.path().extension(), ".wav") << "left behind: " << entry.path();
  }
}

TEST_F(WavTest, CalcAbsPathAddsTheExtensionOnce) {
  std::string data = dir_.File("data");
  // An existing .wav ending counts in any case and is kept as written. Only the last extension is
  // looked at, so c.wav.bak gets another, and a "." step drops out of the path.
  EXPECT_EQ(SavWav::CalcAbsPath("audio-recordings/a"), data + "/audio-recordings/a.wav");
  EXPECT_EQ(SavWav::CalcAbsPath("b.WaV"), data + "/b.WaV");
  EXPECT_EQ(SavWav::CalcAbsPath("c.wav.bak"), data + "/c.wav.bak.wav");
  EXPECT_EQ(SavWav::CalcAbsPath("audio-recordings/./d"), data + "/audio-recordings/d.wav");
}

// A name that would lead out of the data folder is refused, and a save under
// it writes nothing anywhere.
TEST_F(WavTest, NamesLeavingTheDataFolderAreRefused) {
  fs::create_directories(dir_.File("data"));
  fs::create_directories(dir_.File("elsewhere"));
  // This link lies inside the data folder but leads out of it, so link/voice contains no ".." and
  // can be refused only by following the link.
  fs::create_symlink(dir_.File("elsewhere"), dir_.File("data/link"));
  const std::string outside = dir_.File("outside");
  // The last name is built with an explicit length, because otherwise the string would end at the
  // NUL after "voice".
  const std::string hostile[] = {
      outside,
      "../outside",
      "audio-recordings/../../outside",
      "..\\outside",
      "audio-recordings/../../outside.WAV",
      "link/voice",
      std::string("voice\0.wav", 11),
  };
  auto clip = AudioClip::Create("take", std::vector<float>(441, 0.5f), 1, 44100);
  engine::testing::LogCapture log;  // each refusal is logged
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name);
    EXPECT_THROW(SavWav::CalcAbsPath(name), engine::ArgumentException);
    EXPECT_THROW(SavWav::Save(name, *clip, 1.0f), engine::ArgumentException);
    // Unlike Save, AsyncSave does not throw for a bad name: it returns a job that is already done
    // and carries the error.
    auto job = SavWav::AsyncSave(name, *clip, 1.0f);
    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(job->Error(), "unable to save wav");
  }
  EXPECT_FALSE(fs::exists(outside + ".wav"));
  EXPECT_TRUE(fs::is_empty(dir_.File("elsewhere")));
}

TEST_F(WavTest, AsyncSaveIsReadOnlyOnceComplete) {
  // A long take, so that the length is asked while the save still runs.
  auto clip = AudioClip::Create("take", std::vector<float>(60 * 44100, 0.1f), 1, 44100);
  auto job = SavWav::AsyncSave("voice", *clip, 60.0f);
  // The answer must be the full 60 seconds even with the save in flight, not the length of a
  // half-written file.
  EXPECT_EQ(SavWav::GetLength(SavWav::CalcAbsPath("voice")), 60.0f);
  while (!job->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(job->Error().has_value());
  // Once the job is done, its path must no longer count as being saved.
  EXPECT_FALSE(SavWav::IsSaving(SavWav::CalcAbsPath("voice")));

  // A folder that cannot be made: the job fails, nothing escapes the thread.
  WriteBytes(dir_.File("data/blocked"), {0});
  engine::testing::LogCapture log;
  // A plain file named blocked stands where the folder would have to be. The reason goes to the
  // log, while the job itself reports only the general error.
  auto failed = SavWav::AsyncSave("blocked/voice", *clip, 1.0f);
  while (!failed->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(failed->Error(), "unable to save wav");
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "blocked"));
}

TEST_F(WavTest, TheEndOfARunWaitsForAVoiceSaveInFlight) {
  // The take's voice is handed over as the app stops: the run ends only once
  // the file is whole.
  std::shared_ptr<SavWav::IJob> job;
  std::string path;
  engine::host::AppHooks hooks;
  // The run is given a data folder of its own, so FileUtils is reset here before the save, and the
  // path is worked out while that folder is in force.
  hooks.stop = [&] {
    Vorlo::Core::FileUtils::FileUtils::ResetForTesting();
    auto clip = AudioClip::Create("take", std::vector<float>(120 * 44100, 0.1f), 1, 44100);
    job = SavWav::AsyncSave("voice", *clip, 120.0f);
    path = SavWav::CalcAbsPath("voice");
  };
  const int code = engine::host::Run({"--headless", "--frames", "1", "--size", "64x48", "--data-dir",
                                      dir_.File("run-data"), "--cache-dir", dir_.File("run-cache")},
                                     hooks);
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(job);
  // Nothing waits between the return of Run and this check, so the job can be done only if Run
  // itself waited for it.
  EXPECT_TRUE(job->IsDone());
  EXPECT_FALSE(job->Error().has_value());
  EXPECT_FALSE(SavWav::IsSaving(path));
  ASSERT_TRUE(fs::exists(path));
  // 44 bytes of header and 120 seconds of mono 16-bit sound come to 10584044 bytes.
  EXPECT_EQ(fs::file_size(path), 44u + 120u * 44100u * 2u);
}

// Runs the program that starts saving a voice and ends at once; waits for
// "saving" on its output, then for `kill` (SIGKILL after `killAfter`) or for
// its own end. Gives the wait status.
int RunSaveThenExit(const std::string& data, const std::string& name, const char* seconds, bool kill,
                    std::chrono::microseconds killAfter = {}) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  // The child's standard output becomes the pipe. If exec fails, _exit ends the child without
  // running the exit handlers it inherited from the test process; nothing was printed then, so the
  // caller gets -1.
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(SAVE_THEN_EXIT_PROGRAM, SAVE_THEN_EXIT_PROGRAM, data.c_str(), name.c_str(), seconds,
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // The parent's write end is closed by now, so a child that dies without a word gives end of file
  // here instead of a read that never returns.
  char said[8] = {};
  const ssize_t n = ::read(out[0], said, 6);
  // The parameter hides the function of the same name, hence the qualified call below. Without the
  // full word there is no known moment to count the delay from, and the child is left to end by
  // itself.
  if (kill && n == 6) {
    std::this_thread::sleep_for(killAfter);
    ::kill(child, SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(out[0]);
  // The status is passed on only if the program reported its save; -1 stands for a failed pipe or
  // fork and for a missing report.
  return n == 6 && std::string(said, 6) == "saving" ? status : -1;
}

// The voice under the take's name, if any, is whole: its header announces
// the data that follows; and unless `killed`, the folder holds nothing but
// voices (no unfinished file under another name).
void ExpectNoPartialVoice(const std::string& folder, const std::string& name, std::size_t frames, bool killed) {
  const fs::path take = fs::path(folder) / (name + ".wav");
  // The file may be absent, but if present it must hold exactly the expected frames. A killed save
  // therefore leaves either nothing or the whole voice under this name.
  if (fs::exists(take)) {
    auto bytes = ReadBytes(take.string());
    ASSERT_GE(bytes.size(), 44u) << take;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(U32(bytes, 40), 2 * frames);
    EXPECT_EQ(bytes.size(), 44 + 2 * frames);
  } else {
    EXPECT_TRUE(killed) << "a program that ended normally lost its voice";
  }
  // After a kill, files with other extensions are accepted, since the program had no chance to
  // remove them.
  if (!killed && fs::exists(folder)) {
    for (const auto& entry : fs::directory_iterator(folder)) EXPECT_EQ(entry.path().extension(), ".wav") << entry.path();
  }
}

TEST_F(WavTest, AProgramThatEndsWithASaveInFlightEndsCleanlyWithTheWholeVoice) {
  // The save is still running while the program's statics are torn down.
  const std::string data = dir_.File("exit-data");
  // How far the save has come when main returns varies from run to run, so one good run would
  // prove little.
  for (int run = 0; run < 20; ++run) {
    const std::string name = "take" + std::to_string(run);
    const int status = RunSaveThenExit(data, name, "30", false);
    // WEXITSTATUS means something only for a normal exit, so this has to be asserted before the
    // code is compared.
    ASSERT_TRUE(WIFEXITED(status)) << "run " << run << " ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectNoPartialVoice(data + "/audio-recordings", name, 30 * 44100, false);
  }
  // A later save of the same name reads as the take it holds.
  auto clip = AudioClip::Create("take", std::vector<float>(44100, 0.1f), 1, 44100);
  engine::Application::Config config;
  // This process now looks into the folder the child programs wrote to, so that CalcAbsPath finds
  // take0.
  config.dataPath = data;
  engine::Application::Configure(config);
  Vorlo::Core::FileUtils::FileUtils::ResetForTesting();
  EXPECT_EQ(SavWav::GetLength(SavWav::CalcAbsPath("audio-recordings/take0")), 30.0f);
}

TEST_F(WavTest, AProgramKilledWhileSavingLeavesNoPartialVoiceUnderTheTakesName) {
  const std::string data = dir_.File("kill-data");
  // Microseconds after "saving" appears, from at once to 20 ms, so that the kills land at
  // different stages of the save.
  const int delays[] = {0, 500, 2000, 5000, 10000, 20000};
  for (int delay : delays) {
    const std::string name = "killed" + std::to_string(delay);
    const int status = RunSaveThenExit(data, name, "30", true, std::chrono::microseconds(delay));
    // Either a death by signal or a normal exit will do, as the save may finish before a late
    // kill; only a program that never got to saving fails the test.
    ASSERT_NE(status, -1);
    ExpectNoPartialVoice(data + "/audio-recordings", name, 30 * 44100, true);
  }
  // The next save of a killed take's name works.
  const int status = RunSaveThenExit(data, "killed0", "2", false);
  ASSERT_TRUE(WIFEXITED(status));
  // The flag stays true because the earlier kills may have left unfinished files in this folder.
  // As that also permits a missing voice, the next line checks for the file itself. Its length of
  // 2 seconds, not 30, shows that it comes from the new save.
  ExpectNoPartialVoice(data + "/audio-recordings", "killed0", 2 * 44100, true);
  EXPECT_TRUE(fs::exists(data + "/audio-recordings/killed0.wav"));
}

TEST_F(WavTest, GetLengthNamesWhatIsWrongWithAHeader) {
  // 441 samples at 44100 Hz last 0.01 seconds, the length expected of the undamaged file at the
  // end.
  auto valid = ValidWav(dir_, std::vector<std::int16_t>(441, 5));
  // The unknown-format message lists the first four bytes in decimal, run together: R, I, F, X are
  // 82, 73, 70, 88, which gives 82737088. Four zero bytes give 0000, and an empty file gives no
  // digits at all.
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* error;
  } cases[] = {
      {"unfinished", [](auto& b) { std::fill(b.begin(), b.begin() + 44, 0); }, "unknown format:0000"},
      {"rifx", [](auto& b) { b[3] = 'X'; }, "unknown format:82737088"},
      {"empty", [](auto& b) { b.clear(); }, "unknown format:"},
      {"float", [](auto& b) { SetU16(b, 20, 3); }, "wav file isn't pcm"},
      {"list", [](auto& b) { std::memcpy(b.data() + 36, "LIST", 4); }, "corrupt wav file"},
      {"no byte rate", [](auto& b) { SetU32(b, 28, 0); }, "corrupt wav file"},
      {"cut short", [](auto& b) { b.resize(30); }, "corrupt wav file"},
  };
  engine::testing::LogCapture log;
  for (auto& c : cases) {
    // The damage is done to a copy, so each case starts from a valid file and differs from it in
    // one way.
    auto bytes = valid;
    c.damage(bytes);
    std::string path = dir_.File(std::string(c.name) + ".wav");
    WriteBytes(path, bytes);
    try {
      SavWav::GetLength(path);
      ADD_FAILURE() << c.name << " was read";
    } catch (const engine::IOException& e) {
      EXPECT_EQ(std::string(e.what()), c.error) << c.name;
    }
    EXPECT_EQ(SavWav::GetLengthOrZero(path), 0.0f) << c.name;
  }
  EXPECT_THROW(SavWav::GetLength(dir_.File("missing.wav")), engine::IOException);
  EXPECT_EQ(SavWav::GetLengthOrZero(dir_.File("missing.wav")), 0.0f);
  // Seven damaged files and the missing one make 8 lines, though GetLength and GetLengthOrZero
  // each failed on all of them: the pair logs once for each file.
  EXPECT_EQ(log.Count(engine::LogType::Error), static_cast<int>(std::size(cases)) + 1);
  WriteBytes(dir_.File("ok.wav"), valid);
  EXPECT_FLOAT_EQ(SavWav::GetLengthOrZero(dir_.File("ok.wav")), 0.01f);
}

TEST_F(WavTest, TheReaderRefusesHeadersThatCannotDescribeSound) {
  auto valid = ValidWav(dir_, {1, 2, 3, 4});
  // The channel count is at byte 22, the rate at 24 and the size of the format chunk at 16. The
  // valid file has 44 + 8 = 52 bytes, so the huge format announces a chunk of nearly 2 GiB that
  // cannot be there.
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  } cases[] = {
      {"no channels", [](auto& b) { SetU16(b, 22, 0); }},
      {"nine channels", [](auto& b) { SetU16(b, 22, 9); }},
      {"no rate", [](auto& b) { SetU32(b, 24, 0); }},
      {"tiny format", [](auto& b) { SetU32(b, 16, 8); }},
      {"huge format", [](auto& b) { SetU32(b, 16, 0x7FFFFFF0); }},
      {"no data chunk", [](auto& b) { std::memcpy(b.data() + 36, "LIST", 4); }},
      {"not riff", [](auto& b) { std::memcpy(b.data(), "JUNK", 4); }},
      {"cut header", [](auto& b) { b.resize(20); }},
      {"empty", [](auto& b) { b.clear(); }},
  };
  for (auto& c : cases) {
    auto bytes = valid;
    c.damage(bytes);
    std::string path = dir_.File(std::string(c.name) + ".wav");
    WriteBytes(path, bytes);
    try {
      WavReader reader(path);
      ADD_FAILURE() << c.name << " was opened";
    } catch (const engine::IOException& e) {
      // The text is searched for, not compared whole, so the message may say more.
      EXPECT_NE(std::string(e.what()).find("corrupt wav file"), std::string::npos) << c.name << ": " << e.what();
    }
  }
  EXPECT_THROW(WavReader(dir_.File("missing.wav")), engine::IOException);
}

TEST_F(WavTest, TheReaderCopesWithOtherWellFormedLayouts) {
  std::vector<std::int16_t> values = {100, -200, 300, -400, 500};
  auto plain = ValidWav(dir_, values);
  // An 18-byte format chunk with a zero extra size, and a LIST chunk before
  // the data.
  std::vector<std::uint8_t> wide(plain.begin(), plain.begin() + 36);
  // The size field must cover the two extra bytes added next, or the reader would look for the
  // following chunk inside the format chunk.
  SetU32(wide, 16, 18);
  wide.insert(wide.end(), {0, 0});
  for (char ch : std::string("LIST")) wide.push_back(static_cast<std::uint8_t>(ch));
  // The chunk announces 3 bytes, and a padding byte follows because chunks start at even offsets.
  // A reader that skips only 3 would miss the data tag by one byte. The RIFF size at byte 4 keeps
  // its old value, 14 less than the longer file needs, and the file must still read.
  wide.insert(wide.end(), {3, 0, 0, 0, 'a', 'b', 'c', 0});
  wide.insert(wide.end(), plain.begin() + 36, plain.end());
  WriteBytes(dir_.File("wide.wav"), wide);
  WavReader reader(dir_.File("wide.wav"));
  std::vector<float> buffer(64);
  ASSERT_EQ(reader.Read(buffer), 5);  // a larger buffer gets what is left
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(buffer[i], values[i] / 32768.0f);
  EXPECT_EQ(reader.Read(buffer), -1);
}

TEST_F(WavTest, ReadFailuresAreNamed) {
  auto eight = ValidWav(dir_, {1, 2});
  SetU16(eight, 34, 8);
  WriteBytes(dir_.File("eight.wav"), eight);
  // Opening the 8-bit file succeeds; the depth is refused only when samples are asked for.
  WavReader eightBit(dir_.File("eight.wav"));
  std::vector<float> buffer(16);
  try {
    eightBit.Read(buffer);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "unsupported bit depth");
  }

  auto cut = ValidWav(dir_, std::vector<std::int16_t>(50, 9));
  cut.resize(44 + 20);  // the header still promises 100 bytes
  WriteBytes(dir_.File("cut.wav"), cut);
  WavReader reader(dir_.File("cut.wav"));
  engine::testing::LogCapture log;
  // The buffer asks for 16 samples, but 20 bytes hold only 10. The reader fills in those 10 and
  // then throws.
  EXPECT_THROW(reader.Read(buffer), engine::EndOfStreamException);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "the sound file '" + dir_.File("cut.wav") +
                                                       "' is cut short: it ends after 20 / 100 bytes"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Exception:"));
  // What it did hold is there for a caller that plays it.
  EXPECT_EQ(reader.Consumed(), 20u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(buffer[i], 9 / 32768.0f) << i;
}

// A FIFO in place of a voice would hold its reader forever: every reader
// refuses it at once, with a line naming it.
TEST_F(WavTest, AFifoInPlaceOfAVoiceIsRefusedAtOnce) {
  const std::string fifo = dir_.File("voice.wav");
  // Nothing opens this FIFO for writing, so an ordinary blocking open for reading would hang the
  // test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  engine::testing::LogCapture log;
  EXPECT_THROW(SavWav::GetLength(fifo), engine::IOException);
  EXPECT_EQ(SavWav::GetLengthOrZero(fifo), 0.0f);
  // The braces are needed: WavReader(fifo) as a statement would declare a variable named fifo.
  EXPECT_THROW(WavReader{fifo}, engine::IOException);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "refused '" + fifo + "': it is a FIFO, not a regular file"));
}

TEST_F(WavTest, TrimSilenceKeepsTheLoudMiddle) {
  // Only silence at the two ends goes: 0.3 and 0.2 are the first and last samples above 0.1, and
  // everything between them would stay.
  auto trimmed = SavWav::TrimSilence({0.0f, 0.05f, 0.3f, 0.2f, 0.05f, 0.0f}, 0.1f, 1, 44100);
  EXPECT_EQ(trimmed->name(), "TempClip");
  EXPECT_EQ(trimmed->GetData(), (std::vector<float>{0.3f, 0.2f}));
  // A sample exactly at the threshold, of either sign, counts as silence, and a take with nothing
  // louder becomes an empty clip.
  EXPECT_EQ(SavWav::TrimSilence({0.0f, 0.1f, -0.1f}, 0.1f, 1, 44100)->samples(), 0);
  // Stereo keeps whole frames.
  auto stereo = SavWav::TrimSilence({0.0f, 0.0f, 0.0f, 0.5f, 0.2f, 0.0f, 0.0f, 0.0f}, 0.1f, 2, 44100);
  // The loud samples are at 3 and 4, in frames 1 and 2. The cut widens to samples 2 to 5, so the
  // zeros beside them stay and the channels keep their places.
  EXPECT_EQ(stereo->GetData(), (std::vector<float>{0.0f, 0.5f, 0.2f, 0.0f}));
}

}  // namespace
}  // namespace Skitmaster
