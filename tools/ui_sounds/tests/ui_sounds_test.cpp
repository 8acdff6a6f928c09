/*
 * Checks the generated interface sounds against the style table that names them, then their
 * loudness, smoothness, pitch and repeatability, and last the WAV files on disk. The sample tests
 * work on the result of SynthesizeAll and reduce each clip to a few figures with Analyse. The file
 * tests share a fixture that gives each test its own folder path, without creating it, and removes
 * it afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/testing/engine_fixture.h"
#include "tools/ui_sounds/ui_sounds.h"

namespace tools::ui_sounds {
namespace {

namespace fs = std::filesystem;

// There is no floor here: a silent clip gives minus infinity, which fails the peak and rms checks.
double Db(double linear) { return 20.0 * std::log10(linear); }

struct Measure {
  double seconds = 0.0;
  double peak = 0.0;         // of full scale
  double rms = 0.0;
  double mean = 0.0;
  double maxStep = 0.0;      // largest jump between neighbouring samples
  double roughness = 0.0;    // rms of the first difference over the rms (a 1 kHz square wave: 0.43)
};

Measure Analyse(const std::vector<std::int16_t>& s) {
  Measure m;
  m.seconds = static_cast<double>(s.size()) / kSampleRate;
  double sum = 0.0, sq = 0.0, diffSq = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double v = s[i] / 32768.0;
    m.peak = std::max(m.peak, std::abs(v));
    sum += v;
    sq += v * v;
    if (i > 0) {
      const double d = v - s[i - 1] / 32768.0;
      diffSq += d * d;
      m.maxStep = std::max(m.maxStep, std::abs(d));
    }
  }
  // At least 1, so an empty clip gives zeros instead of a division by zero.
  const double n = static_cast<double>(std::max<std::size_t>(1, s.size()));
  m.mean = sum / n;
  m.rms = std::sqrt(sq / n);
  m.roughness = m.rms > 0.0 ? std::sqrt(diffSq / n) / m.rms : 0.0;
  return m;
}

TEST(UiSounds, EveryStyleTableClipIsMadeAndNothingElse) {
  const YAML::Node table = YAML::LoadFile(SKIT_STYLE_TABLE);
  std::set<std::string> named;
  for (const auto& n : table["SoundStyles"]) {
    // Styles without a clip are skipped, and styles that share one collapse to a single entry in
    // the set.
    if (n["SoundClip"] && !n["SoundClip"].IsNull()) named.insert(n["SoundClip"].as<std::string>());
  }
  const std::vector<std::string> files = FileNames();
  const std::set<std::string> made(files.begin(), files.end());
  // The set hides repeated names, so its size is compared with the list's before the contents are.
  EXPECT_EQ(made.size(), files.size()) << "a file name is made twice";
  EXPECT_EQ(made, named);
}

TEST(UiSounds, ShortSoftAndFreeOfClicks) {
  for (const Sound& s : SynthesizeAll()) {
    SCOPED_TRACE(s.file);
    // Must stop here on an empty clip, because front() and back() below need at least one sample.
    ASSERT_FALSE(s.samples.empty());
    const Measure m = Analyse(s.samples);
    EXPECT_LT(m.seconds, 0.6);
    EXPECT_GT(m.seconds, 0.05);
    EXPECT_NEAR(Db(m.peak), -6.0, 0.25);
    EXPECT_GT(Db(m.rms), -30.0) << "audible, not a faint tick";
    EXPECT_LT(std::abs(m.mean), 0.01) << "no offset from silence";
    // For a pure sine the roughness is 2 sin(pi f / rate), so at 44100 Hz the limit of 0.4 is
    // reached near 2.8 kHz.
    EXPECT_LT(m.roughness, 0.4) << "no harsh top end";
    if (s.loop) {
      // The end runs into the start no harder than any step inside the clip.
      const double join = std::abs(s.samples.front() - s.samples.back()) / 32768.0;
      EXPECT_LE(join, m.maxStep);
    } else {
      EXPECT_LE(std::abs(s.samples.front()), 1) << "starts from silence";
      EXPECT_LE(std::abs(s.samples.back()), 1) << "fades out to silence";
    }
  }
}

TEST(UiSounds, CountdownBeepsDifferInPitchNotLength) {
  const auto sounds = SynthesizeAll();
  auto find = [&](const std::string& file) -> const Sound& {
    return *std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.file == file; });
  };
  const Sound& odd = find("RecordCountdownOddBeep.wav");
  const Sound& even = find("RecordCountdownEvenBeep.wav");
  EXPECT_EQ(odd.samples.size(), even.samples.size());
  // Zero crossings over the first 0.1 s count the pitch.
  auto crossings = [](const Sound& s) {
    int n = 0;
    // A pure tone crosses zero twice a cycle, so 0.1 s of 880 Hz gives about 176 crossings and
    // 1318.51 Hz about 264. The check below then asks for more than 176 * 5 / 4 = 220.
    for (int i = 1; i < kSampleRate / 10; ++i) n += (s.samples[i - 1] < 0) != (s.samples[i] < 0);
    return n;
  };
  EXPECT_GT(crossings(even), crossings(odd) * 5 / 4);
}

TEST(UiSounds, SameSamplesEveryRun) {
  const auto a = SynthesizeAll();
  const auto b = SynthesizeAll();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].samples, b[i].samples) << a[i].file;
}

class UiSoundFilesTest : public engine::testing::EngineTest {
 protected:
  UiSoundFilesTest() {
    dir_ = fs::temp_directory_path() / ("skit-ui-sounds-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left. The folder itself is not made
    // here.
    fs::remove_all(dir_);
  }
  ~UiSoundFilesTest() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(UiSoundFilesTest, WavFilesDecodeToTheSameSamples) {
  // Neither dir_ nor Sounds exists yet, so WriteAll has to create both levels.
  WriteAll((dir_ / "Sounds").string());
  for (const Sound& s : SynthesizeAll()) {
    SCOPED_TRACE(s.file);
    const fs::path path = dir_ / "Sounds" / s.file;
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 44 + 2 * s.samples.size());
    auto clip = engine::AudioClip::Load(path.string());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), kSampleRate);
    ASSERT_EQ(clip->samples(), static_cast<int>(s.samples.size()));
    const std::vector<float> data = clip->GetData();
    for (std::size_t i = 0; i < s.samples.size(); i += 97) {
      ASSERT_NEAR(data[i], s.samples[i] / 32768.0f, 1.0f / 32768.0f) << i;
    }
  }
  EXPECT_FALSE(fs::exists(dir_ / "Sounds" / "NavigationClick.wav.part")) << "no temporary file is left";
}

TEST_F(UiSoundFilesTest, HeaderIsCanonicalPcm) {
  fs::create_directories(dir_);
  const std::string path = (dir_ / "three.wav").string();
  WriteWav(path, {0, 1000, -1000});
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Numbers are little-endian. 42 is the 36 header bytes after the size field plus 6 data bytes;
  // 0xAC44 is 44100 Hz, and 0x00015888 is 88200 bytes a second. The sample 1000 is stored as E8 03
  // and -1000 as 18 FC.
  const std::vector<unsigned char> expected = {
      'R', 'I', 'F', 'F', 42, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
      0x44, 0xAC, 0, 0, 0x88, 0x58, 0x01, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 6, 0, 0, 0,
      0, 0, 0xE8, 0x03, 0x18, 0xFC};
  EXPECT_EQ(b, expected);
}

TEST_F(UiSoundFilesTest, AnUnwritablePlaceIsAnError) {
  fs::create_directories(dir_);
  // The temporary stream closes at the end of the statement, leaving a regular file where WriteAll
  // needs a folder. WriteWav is tried with a missing parent, which it does not create.
  std::ofstream(dir_ / "file") << "x";
  EXPECT_THROW(WriteAll((dir_ / "file" / "Sounds").string()), UiSoundError);
  EXPECT_THROW(WriteWav((dir_ / "missing" / "a.wav").string(), {0}), UiSoundError);
}

}  // namespace
}  // namespace tools::ui_sounds
