/*
 * Connects the app to the shared gallery in two ways. RealTotNest passes its calls to one bridge
 * component, which Behaviour() finds or creates on a named scene object, and turns the gallery's
 * answers into handler calls and analytics records. MockTotNest instantiates a built-in view
 * instead and runs FakeDownload as a frame task on a runner object. Both take the handler as a
 * GalleryHandlerHandle, and both inherit throwing methods for the operations they do not override.
 */
#include "bridge/gallery/tot_nest.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "bridge/analytics/events.h"
#include "bridge/analytics/log.h"
#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/exception.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/tasks/frame_task.h"
#include "platform/gallery/gallery_index.h"

namespace Sharing {

namespace fs = std::filesystem;
using Quorva::Mosaiq::Mosaiq;

namespace {

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether `text` reads as a 32-bit signed decimal: ASCII white space around
// an optional sign and at least one digit, within range.
bool ReadsAsInt32(const std::string& text, std::int32_t& value) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsAsciiSpace(text[begin])) ++begin;
  while (end > begin && IsAsciiSpace(text[end - 1])) --end;
  // std::from_chars takes a minus sign but no plus, so a plus is skipped here. Without the second
  // test "+-5" would then read as -5.
  if (begin < end && text[begin] == '+') {
    ++begin;
    if (begin < end && text[begin] == '-') return false;
  }
  // Blank text and a lone "+" end here.
  if (begin == end) return false;
  const auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
  // Both checks are needed: "12a" parses 12 but stops short of the end, and "2147483648" reaches
  // the end with a range error. " +42 " gives 42.
  return ec == std::errc() && ptr == text.data() + end;
}

// The strings come by value because the coroutine keeps its parameters in its frame across the
// waits; references could outlive the caller's strings.
engine::FrameTask FakeDownload(std::string resourceName, std::string filePath, ITotNest::ProgressAction progress,
                               ITotNest::CompletionAction completion) {
  engine::Log::Info("downloading:" + resourceName);
  for (int i = 1; i <= 10; ++i) {
    co_await engine::Seconds(1.0);
    // Progress runs from 1 of 10 to 10 of 10 before the copy starts, so a full count does not mean
    // that the file exists.
    if (progress) progress(i, 10);
    engine::Log::Info("download:" + std::to_string(i) + " 10");
  }
  DownloadResult result = DownloadResult::SUCCESS;
  try {
    // Checked before the name becomes part of a path: joining an absolute path would replace the
    // assets folder, and ".." could lead out of it.
    if (!platform::gallery::IsPlainName(resourceName)) {
      throw engine::ArgumentException("a gallery item's name must be one plain file name: \"" + resourceName + "\"");
    }
    const fs::path source = fs::path(engine::Application::streamingAssetsPath()) / (resourceName + ".zip");
    std::error_code ec;
    // copy_options::none makes an existing target an error. The error_code overload reports it
    // without throwing, so the throw below brings it to the same handler as a refused name.
    if (!fs::copy_file(source, filePath, fs::copy_options::none, ec) || ec) {
      throw engine::IOException("the mock download of " + resourceName + " failed: " + ec.message());
    }
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    result = DownloadResult::ERROR;
  }
  // A failed copy completes too, so that its import does not wait for ever.
  if (completion) completion(result);
}

}  // namespace

// --- UnimplementedTotNest --------------------------------------------------------

bool UnimplementedTotNest::IsSignedIn() { throw engine::NotImplementedException(); }
std::string UnimplementedTotNest::SignedInAccount() { throw engine::NotImplementedException(); }
void UnimplementedTotNest::SignIn(std::function<void(bool)>) { throw engine::NotImplementedException(); }
void UnimplementedTotNest::ListCreations(ListCallback) { throw engine::NotImplementedException(); }
void UnimplementedTotNest::ListCreations(const Token&, ListCallback) { throw engine::NotImplementedException(); }
void UnimplementedTotNest::LoadThumbnail(std::shared_ptr<ICreation>,
                                         std::function<void(std::shared_ptr<engine::Sprite>)>) {
  throw engine::NotImplementedException();
}
void UnimplementedTotNest::DeleteCreation(std::shared_ptr<ICreation>, std::function<void(const Error&)>) {
  throw engine::NotImplementedException();
}
void UnimplementedTotNest::CreateVideoCreation(const std::string&, const std::string&, const std::string&,
                                               const std::string&, std::function<void(std::shared_ptr<ICreation>)>) {
  throw engine::NotImplementedException();
}

// --- RealTotNest -----------------------------------------------------------------

Mosaiq& RealTotNest::Behaviour() {
  // Looked up by name on each call, so no pointer is kept that could dangle once the object is
  // destroyed.
  engine::SceneObject* object = engine::SceneObject::Find(OBJECT_NAME);
  if (!object) {
    object = engine::SceneObject::Create(OBJECT_NAME);
    engine::SceneManager::DontDestroyOnLoad(object);
  }
  if (Mosaiq* mosaiq = object->GetComponent<Mosaiq>()) return *mosaiq;
  return *object->AddComponent<Mosaiq>();
}

void RealTotNest::Initialize(const std::string& appName, const std::string& appIconPath, const std::string& appClientKey,
                             const std::string& partitionName) {
  Behaviour().Initialize(appName, appIconPath, appClientKey, partitionName);
}

void RealTotNest::PresentGallery(GalleryHandlerHandle handler) {
  static const Mosaiq::AnalyticsAction analytics = &RealTotNest::ForwardGalleryAnalytics;
  // The lambdas hold copies of the handle and ask it again at each answer, because the screen can
  // be destroyed while the gallery is open.
  Behaviour().ShowGallery(
      [handler](const quorva::mosaiq::v1::Asset* asset) {
        if (IGalleryHandler* h = handler.Get()) {
          h->OnAddAsset(nullptr, asset);
        } else {
          engine::Log::Warning("The gallery's handler is gone: an added item is dropped");
        }
      },
      [handler] {
        if (IGalleryHandler* h = handler.Get()) {
          h->OnDismissGallery(nullptr);
        } else {
          engine::Log::Warning("The gallery's handler is gone: its close is dropped");
        }
      },
      analytics);
}

void RealTotNest::Download(const std::string& resourceName, const std::string& filePath, ProgressAction progressAction,
                           CompletionAction completionAction) {
  Behaviour().DownloadContent(resourceName, filePath, std::move(progressAction), std::move(completionAction));
}

void RealTotNest::ForwardGalleryAnalytics(const std::string& key, const Qanalytics::StringParameters& params) {
  const std::string_view category = QanalyticsEvents::Gallery::CATEGORY;
  // The test is case-sensitive and looks at the end alone: "LoadError" is an error report,
  // "ErrorShown" an ordinary event.
  if (key.ends_with("Error")) {
    try {
      const std::string* stacktrace = params.Find("stacktrace");
      if (!stacktrace) throw engine::MissingException("a gallery error \"" + key + "\" without its \"stacktrace\"");
      if (Qanalytics::ILog* log = Qanalytics::Log::Instance()) log->LogError(category, *stacktrace, nullptr);
    } catch (const std::exception& e) {
      engine::Log::Exception(e);
    }
    return;
  }
  Qanalytics::IntParameters numbers;
  Qanalytics::StringParameters texts;
  for (const auto& [name, value] : params) {
    std::int32_t number = 0;
    // With count="007", name="cat" and size="3000000000", numbers gets count 7, while texts gets
    // the other two unchanged, the last being out of range.
    if (ReadsAsInt32(value, number)) {
      numbers.Add(name, number);
    } else {
      texts.Add(name, value);
    }
  }
  if (Qanalytics::ILog* log = Qanalytics::Log::Instance()) log->LogEvent(category, key, &numbers, &texts);
}

void RealTotNest::SignIn(std::function<void(bool)>) { engine::Log::Error("not implemented"); }

// --- MockTotNest -----------------------------------------------------------------

void MockTotNest::PresentGallery(GalleryHandlerHandle handler) {
  const auto gallery = engine::Resources::Load<engine::SceneObject>(TEMPLATE_NAME);
  if (!gallery) throw engine::MissingException(std::string("the built-in template ") + TEMPLATE_NAME + " is missing");
  engine::SceneObject* view = engine::SceneObject::Instantiate(*gallery);
  IView* viewComponent = nullptr;
  // The walk does not stop at a match, so the null test keeps the first view found. IView does not
  // derive from Component, so the cast tests each component's actual type.
  view->ForEachInHierarchy([&](engine::SceneObject& object) {
    for (const auto& component : object.components()) {
      if (!viewComponent) viewComponent = dynamic_cast<IView*>(component.get());
    }
  });
  // The copy has already been instantiated here, so it is destroyed before the throw; otherwise a
  // gallery without a handler would stay behind.
  if (!viewComponent) {
    engine::Object::Destroy(view);
    throw engine::MissingException(std::string("the template ") + TEMPLATE_NAME + " has no gallery view");
  }
  viewComponent->SetHandler(std::move(handler));
}

void MockTotNest::Download(const std::string& resourceName, const std::string& filePath, ProgressAction progressAction,
                           CompletionAction completionAction) {
  engine::SceneObject* object = engine::SceneObject::Find(RUNNER_OBJECT_NAME);
  if (!object) object = engine::SceneObject::Create(RUNNER_OBJECT_NAME);
  // The runner is reused, so several downloads can share one host component, each with its own
  // task and callbacks.
  auto* runner = object->GetComponent<FrameTaskRunner>();
  if (!runner) runner = object->AddComponent<FrameTaskRunner>();
  runner->StartTask(FakeDownload(resourceName, filePath, std::move(progressAction), std::move(completionAction)));
}

}  // namespace Sharing
