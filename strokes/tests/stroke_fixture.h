#pragma once
// What the stroke tests share: a headless engine with the app's resources
// (for the default material), the error lines a call logged, and
// comparisons of points within single-precision error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/testing/render_fixture.h"
#include "engine/testing/engine_fixture.h"

namespace Brushworks::testing {

inline void UseAppResources() {
  engine::Application::Config config;
  const char* source = std::getenv("SKIT_SOURCE_DIR");
  config.resourcesPath = std::string(source ? source : ".") + "/content/resources";
  engine::Application::Configure(config);
}

// The lines a test's calls logged, read in turn.
class LogLines {
 public:
  // The error lines logged since the last call.
  std::vector<std::string> Errors() { return Since(engine::LogType::Error); }
  std::vector<std::string> Warnings() { return Since(engine::LogType::Warning); }
  // The one error line logged since the last call ("" when none or more).
  std::string Error() {
    auto e = Errors();
    return e.size() == 1 ? e[0] : (e.empty() ? "" : "several: " + e[0]);
  }

 private:
  std::vector<std::string> Since(engine::LogType type) {
    const auto all = log_.entries();
    std::vector<std::string> out;
    for (std::size_t i = seen_[static_cast<int>(type)]; i < all.size(); ++i) {
      if (all[i].type == type) out.push_back(all[i].message);
    }
    seen_[static_cast<int>(type)] = all.size();
    return out;
  }
  engine::testing::LogCapture log_;
  std::size_t seen_[8] = {};
};

class StrokeTest : public engine::testing::EngineTest, public LogLines {
 protected:
  StrokeTest() { UseAppResources(); }
};

class StrokeRenderTest : public engine::render::testing::RenderTest, public LogLines {
 protected:
  StrokeRenderTest() { UseAppResources(); }
};

inline ::testing::AssertionResult Near(const engine::Vector3& a, const engine::Vector3& b, float tolerance = 1e-5f) {
  if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << engine::ToString(a) << " is not " << engine::ToString(b);
}

inline ::testing::AssertionResult Near(const engine::Vector2& a, const engine::Vector2& b, float tolerance = 1e-5f) {
  if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

}  // namespace Brushworks::testing
