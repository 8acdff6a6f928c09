#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/testing/engine_fixture.h"
#include "framework/build_settings/build_settings.h"
#include "framework/files/file_utils.h"
#include "framework/localisation/localized.h"
#include "framework/logging/log_handler.h"
#include "framework/traces/performance_tracker.h"
#include "framework/web_view/web_view.h"

namespace Skitmaster {
namespace {

namespace fs = std::filesystem;
using engine::testing::LogCapture;

// A fresh engine with its own resources, assets and cache folders.
class StartupServicesTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("skit-startup-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    for (const char* d : {"res/Locales", "assets", "cache", "data"}) fs::create_directories(root_ / d);
    engine::Application::Config cfg;
    cfg.resourcesPath = (root_ / "res").string();
    cfg.streamingAssetsPath = (root_ / "assets").string();
    cfg.cachePath = (root_ / "cache").string();
    cfg.dataPath = (root_ / "data").string();
    engine::Application::Configure(cfg);
    Vorlo::Core::FileUtils::FileUtils::ResetForTesting();
    traces_.ResetForTesting();
    Localized::ResetForTesting();
  }
  void TearDown() override {
    traces_.ResetForTesting();
    // A test's launcher captures local variables by reference, so it must not outlive the test.
    WebView::SetLauncher({});
    fs::remove_all(root_);
  }
  // The temporary stream closes at the end of the statement, so the text can be read back as soon
  // as this returns. The folder must exist already, as a stream does not create one.
  void Write(const fs::path& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  // A missing file gives no lines rather than an error, which lets a test poll for one that is yet
  // to appear.
  std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  fs::path root_;
  PerformanceTracker traces_;
};

// A test below cuts from "secret:" up to "version:", so these two lines must stay next to each
// other in this order.
constexpr const char* kSettings =
    "appID: com.example.app\nproductName: Skit\nproject: skit\nenvironment: test\n"
    "secret: s3cr3t-value\nversion: 2.1\nassetBundleBaseURL: https://example.com/bundles\n";

TEST_F(StartupServicesTest, BuildSettingsAreStrictAndKeepTheSecretOutOfText) {
  Write("res/blds.yaml", kSettings);
  LogCapture log;
  const BuildSettings s = BuildSettingsReader::ReadSettings();
  EXPECT_EQ(s.AppID, "com.example.app");
  EXPECT_EQ(s.Version, "2.1");
  EXPECT_EQ(s.Secret, "s3cr3t-value");
  EXPECT_EQ(s.AssetBundleBaseURL, "https://example.com/bundles");
  std::ostringstream text;
  text << s;
  EXPECT_EQ(text.str(), s.ToString());
  EXPECT_EQ(s.ToString().find("s3cr3t"), std::string::npos);
  EXPECT_NE(s.ToString().find("productName=Skit"), std::string::npos);
  for (const auto& e : log.entries()) EXPECT_EQ(e.message.find("s3cr3t"), std::string::npos) << e.message;

  // The shipped placeholder: an empty secret still has to be there.
  const std::string base = kSettings;
  const std::string withoutSecret = base.substr(0, base.find("secret:")) + base.substr(base.find("version:"));
  EXPECT_EQ(BuildSettingsReader::Parse(withoutSecret + "secret: \"\"\n").Secret, "");
  struct Bad {
    std::string yaml;
    const char* why;
  };
  // Each text breaks a rule, and the message has to name it without showing the secret. The last
  // text leaves a quote open on the secret's own line, where an error that repeated its input
  // would reveal it.
  for (const Bad& b : {Bad{withoutSecret, "'secret' is missing"}, Bad{base + "extra: 1\n", "unknown key 'extra'"},
                       Bad{"- a\n- b\n", "not a mapping"}, Bad{"appID: [1, 2]\n", "not text"},
                       Bad{"secret: \"s3cr3t-value\n: :", "not valid YAML"}}) {
    try {
      BuildSettingsReader::Parse(b.yaml);
      ADD_FAILURE() << "accepted: " << b.yaml;
    } catch (const engine::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(b.why), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("s3cr3t"), std::string::npos) << e.what();
    }
  }
  fs::remove(root_ / "res/blds.yaml");
  EXPECT_THROW(BuildSettingsReader::ReadSettings(), engine::Exception);
}

TEST_F(StartupServicesTest, ShippedResourcesRead) {
  // The resources that ship with the app read as they must.
  const char* source = std::getenv("SKIT_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "SKIT_SOURCE_DIR is not set";
  engine::Application::Config cfg;
  cfg.resourcesPath = (fs::path(source) / "content/resources").string();
  cfg.cachePath = (root_ / "cache").string();
  engine::Application::Configure(cfg);
  const BuildSettings s = BuildSettingsReader::ReadSettings();
  EXPECT_TRUE(s.Secret.empty()) << "no secret is committed";
  EXPECT_FALSE(s.ProductName.empty());
  // LangHash raises when the language file cannot be read, so this covers the shipped one.
  EXPECT_NO_THROW(Localized::LangHash());
}

TEST_F(StartupServicesTest, LocalisationKeysAndLookUps) {
  struct Key {
    const char* text;
    const char* key;
  };
  // Letters become lower case, and a space or full stop becomes one underscore, so the first key
  // ends in one. Accented letters stay.
  for (const Key& k : {Key{"Name This Character.", "name_this_character_"}, Key{"OK", "ok"},
                       Key{"a.b c", "a_b_c"}, Key{"", ""}, Key{"Déjà vu", "déjà_vu"}}) {
    EXPECT_EQ(Localized::CalcKey(k.text), k.key) << k.text;
  }
  EXPECT_EQ(Localized::Str(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(Localized::Str(std::string("Don’t")), "Don’t");
  EXPECT_EQ(Localized::CurrentContext(), "en-US");

  Write("res/Locales/en-US.yaml",
        "en-US:\n  MainMenu:\n    play_now: Play!\n    odd: [1, 2]\n  Empty: {}\n");
  EXPECT_EQ(Localized::Translate("Play Now", "MainMenu"), "Play!");
  EXPECT_EQ(Localized::Translate("Stay as I am", "MainMenu"), "Stay as I am");
  LogCapture log;
  // The key exists but holds a list: that logs a warning and gives the text back, as an absent key
  // does. An unknown context raises instead.
  EXPECT_EQ(Localized::Translate("odd", "MainMenu"), "odd");
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "unsupported translation type for 'en-US:MainMenu:odd'"));
  EXPECT_THROW(Localized::Translate("Play Now", "Nowhere"), engine::MissingException);
  // The table is read once per run.
  fs::remove(root_ / "res/Locales/en-US.yaml");
  EXPECT_EQ(Localized::Translate("Play Now", "MainMenu"), "Play!");
  // Drops the table held in memory, so the next look-up has to open the file, which is gone by
  // now.
  Localized::ResetForTesting();
  EXPECT_THROW(Localized::LangHash(), engine::Exception);
}

TEST_F(StartupServicesTest, TraceLinesAndFiles) {
  EXPECT_EQ(PerformanceTracker::FormatLine("x", 0.0f, 0.0f), "x:0:0");
  // Seven significant digits are kept, so 12345.678 becomes 12345.68. Very small and very large
  // values take exponent form.
  EXPECT_EQ(PerformanceTracker::FormatLine("x", 1.0f / 3.0f, 12345.678f), "x:0.3333333:12345.68");
  EXPECT_EQ(PerformanceTracker::FormatLine("x", 1e-8f, 100000000.0f), "x:1e-08:1e+08");

  // The first trace of a run must replace this file, not append to it: three lines are expected
  // below, not four.
  std::ofstream(root_ / "cache/startup.trace") << "old run\n";
  traces_.Trace("startup", "app start controller awake");
  traces_.Trace("startup", "same instant");
  engine::testing::RunFrames(30);
  traces_.Trace("other", "first");
  traces_.Trace("startup", "half a second on");
  const auto startup = Lines(root_ / "cache/startup.trace");
  ASSERT_EQ(startup.size(), 3u);
  EXPECT_EQ(startup[0], "app start controller awake:0:0");
  EXPECT_EQ(startup[1], "same instant:0:0");
  EXPECT_EQ(startup[2], "half a second on:0.5:0.5");
  // Written after the thirty frames and yet 0:0, because times count from the first line of each
  // trace.
  EXPECT_EQ(Lines(root_ / "cache/other.trace"), std::vector<std::string>{"first:0:0"});

  // A trace that cannot be written is logged and dropped.
  fs::create_directories(root_ / "cache/blocked.trace");
  LogCapture log;
  // A folder stands where the trace file should go, so it cannot be opened for writing.
  EXPECT_NO_THROW(traces_.Trace("blocked", "m"));
  EXPECT_TRUE(log.Count(engine::LogType::Exception) + log.Count(engine::LogType::Error) > 0);
}

TEST_F(StartupServicesTest, LogHandlerForwardsAndReportsMainThreadExceptions) {
  std::vector<std::string> reported;
  // Made before the handler is installed, so that the handler has it to forward to.
  LogCapture downstream;
  auto handler = LogHandler::Install([&](const engine::LogEntry& e) { reported.push_back(e.message); });
  engine::Log::Info("plain line");
  engine::Log::Exception(engine::Exception("on the main thread"));
  // Joining at once means the line is logged before the checks, and no two threads can touch
  // `reported` together.
  std::thread([] { engine::Log::Exception(engine::Exception("on a worker")); }).join();
  EXPECT_TRUE(downstream.Contains(engine::LogType::Info, "plain line"));
  EXPECT_TRUE(downstream.Contains(engine::LogType::Exception, "on a worker"));
  EXPECT_EQ(reported, std::vector<std::string>{"on the main thread"});
  // The handler refers to `reported`, so it is taken out before that vector goes.
  engine::Log::SetHandler({});
}

TEST_F(StartupServicesTest, WebPagesOpenOnlySafely) {
  std::vector<std::vector<std::string>> launched;
  WebView::SetLauncher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  // The shell characters must arrive unchanged within one argument, which the check of launched[0]
  // confirms.
  EXPECT_TRUE(WebView::ShowWebPage("https://example.com/privacy?a=1&b=$(rm;-rf;~)"));
  EXPECT_TRUE(WebView::ShowWebPage("HTTP://example.com"));
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "ftp://x", "https://a b",
                          "https://x\n--new-window", "-h", ""}) {
    EXPECT_FALSE(WebView::ShowWebPage(bad)) << bad;
  }
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://example.com/privacy?a=1&b=$(rm;-rf;~)"}));

  Write("assets/licenses.html", "<html></html>");
  Write("assets/my notes.html", "<html></html>");
  EXPECT_TRUE(WebView::ShowLocalWebPage("licenses.html"));
  EXPECT_EQ(launched.back()[1], "file://" + (root_ / "assets/licenses.html").string());
  EXPECT_TRUE(WebView::ShowLocalWebPage("my notes.html"));
  EXPECT_NE(launched.back()[1].find("my%20notes.html"), std::string::npos);
  // Paths with folders in them, dot names, a backslash and an absent file are refused. The count
  // below stays at two web pages plus two local ones.
  for (const char* bad : {"../data/database.db", "sub/page.html", "/etc/passwd", "..", ".", "", "a\\b", "missing.html"}) {
    EXPECT_FALSE(WebView::ShowLocalWebPage(bad)) << bad;
  }
  EXPECT_EQ(launched.size(), 4u);
  EXPECT_EQ(WebView::EnsureFileNotInJar("/plain/path.html"), "/plain/path.html");
}

TEST_F(StartupServicesTest, TheBrowserStartsAsNoChildOfTheApp) {
  // A stand-in for xdg-open on PATH that notes the page it was given.
  const fs::path bin = root_ / "bin";
  const fs::path opener = bin / "xdg-open";
  const fs::path opened = root_ / "opened";
  fs::create_directories(bin);
  // Appends, so a second start would show as a second line. The script names its shell by full
  // path and uses only the builtin echo, since PATH will hold nothing but this folder.
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  // Replaces PATH altogether, so an installed xdg-open cannot be found, and restores the old value
  // even when an assertion leaves the test early.
  struct PathFor {
    explicit PathFor(const fs::path& dir) : saved(std::getenv("PATH") ? std::getenv("PATH") : "") {
      ::setenv("PATH", dir.c_str(), 1);
    }
    ~PathFor() { ::setenv("PATH", saved.c_str(), 1); }
    std::string saved;
  } path(bin);
  struct DisplayFor {
    explicit DisplayFor(const char* value) {
      if (const char* old = std::getenv("DISPLAY")) saved = old;
      if (value) ::setenv("DISPLAY", value, 1);
      else ::unsetenv("DISPLAY");
    }
    ~DisplayFor() {
      if (saved) ::setenv("DISPLAY", saved->c_str(), 1);
      else ::unsetenv("DISPLAY");
    }
    std::optional<std::string> saved;
  };
  // Set aside so that the desktop checks below turn on DISPLAY and the headless setting.
  std::optional<std::string> wayland;
  if (const char* w = std::getenv("WAYLAND_DISPLAY")) wayland = w;
  ::unsetenv("WAYLAND_DISPLAY");

  // Without a desktop (a headless run, or no display) no opener is started.
  {
    DisplayFor none(nullptr);
    EXPECT_FALSE(WebView::HasDesktop());
    EXPECT_FALSE(WebView::ShowWebPage("https://example.com/nowhere"));
  }
  // A window run on a desktop.
  engine::Application::Config cfg;
  cfg.resourcesPath = (root_ / "res").string();
  cfg.streamingAssetsPath = (root_ / "assets").string();
  cfg.cachePath = (root_ / "cache").string();
  cfg.dataPath = (root_ / "data").string();
  cfg.headless = false;
  engine::Application::Configure(cfg);
  DisplayFor display(":0");
  ASSERT_TRUE(WebView::HasDesktop());

  EXPECT_TRUE(WebView::ShowWebPage("https://example.com/a?b=1"));
  // The opener is not this process's child: nothing is left to wait for,
  // not even a zombie, and no thread waits for it.
  int status = 0;
  // Cleared first, so that ECHILD can only come from the waitpid call. It means the process has no
  // child at all; WNOHANG keeps the test from hanging if there is one.
  errno = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // The opener cannot be waited for as a child, so its output is polled for up to 500 x 10 ms = 5
  // seconds.
  for (int i = 0; i < 500 && Lines(opened).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Lines(opened), std::vector<std::string>{"https://example.com/a?b=1"});

  // An opener that cannot run, and none at all: the page is not opened.
  std::ofstream(opener, std::ios::trunc) << "not a program\n";
  // Rewriting the file keeps its execute permission, so only its contents stop it from running,
  // and that failure has to reach the caller.
  EXPECT_FALSE(WebView::ShowWebPage("https://example.com/c"));
  fs::remove(opener);
  EXPECT_FALSE(WebView::ShowWebPage("https://example.com/d"));
  EXPECT_EQ(Lines(opened).size(), 1u);
  if (wayland) ::setenv("WAYLAND_DISPLAY", wayland->c_str(), 1);
}

}  // namespace
}  // namespace Skitmaster
