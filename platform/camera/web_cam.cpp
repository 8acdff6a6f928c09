#include "platform/camera/web_cam.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/user_authorization.h"
#include "engine/media/av.h"
#include "engine/render/png.h"

namespace platform::camera {

namespace fs = std::filesystem;

namespace {

std::mutex& SettingsMutex() {
  static std::mutex m;
  return m;
}
std::string& DeviceFolder() {
  static std::string folder;
  return folder;
}
std::optional<std::string>& SourceOverride() {
  static std::optional<std::string> source;
  return source;
}

// Where the camera comes from: a file, none, or the device nodes.
struct Source {
  enum class Kind { Devices, File, None } kind = Kind::Devices;
  std::string file;
};

Source CurrentSource() {
  std::string configured;
  {
    std::lock_guard lock(SettingsMutex());
    if (SourceOverride()) configured = *SourceOverride();
  }
  if (configured.empty()) configured = engine::Application::cameraFile();
  if (configured == engine::Application::kNoCamera) return {Source::Kind::None, {}};
  if (!configured.empty()) return {Source::Kind::File, configured};
  // A headless run without a camera file has no camera, as it has no voice.
  if (engine::Application::isHeadless()) {
    bool folderSet = false;
    {
      std::lock_guard lock(SettingsMutex());
      folderSet = !DeviceFolder().empty();
    }
    if (!folderSet) return {Source::Kind::None, {}};
  }
  return {Source::Kind::Devices, {}};
}

std::string FolderOfDevices() {
  std::lock_guard lock(SettingsMutex());
  return DeviceFolder().empty() ? std::string("/dev") : DeviceFolder();
}

// The capture nodes "videoN" of the folder, in number order. A node whose
// sysfs index is not 0 is a second node of a camera (its metadata) and
// captures nothing.
std::vector<std::string> DeviceNodes() {
  std::vector<std::pair<int, std::string>> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(FolderOfDevices(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("video", 0) != 0 || name.size() == 5) continue;
    if (!std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    std::ifstream index("/sys/class/video4linux/" + name + "/index");
    int i = 0;
    if (index >> i && i != 0) continue;
    found.emplace_back(std::stoi(name.substr(5)), entry.path().string());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> nodes;
  for (auto& [n, path] : found) nodes.push_back(std::move(path));
  return nodes;
}

// Whether the system lets this process open every camera node.
bool DevicesAllowed() {
  if (CurrentSource().kind != Source::Kind::Devices) return true;
  for (const auto& node : DeviceNodes()) {
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      continue;
    }
    if (errno == EACCES || errno == EPERM) return false;
  }
  return true;
}

// A camera's pictures are no larger than any other picture the app takes. A
// file that declares larger ones is refused before they are decoded, as a
// camera that cannot be opened is.
constexpr engine::render::png::MaxSize kMaxPicture{};

void CheckPictureSize(int width, int height) {
  if (width > kMaxPicture.width || height > kMaxPicture.height) {
    throw engine::media::AvException("its pictures are " + std::to_string(width) + "x" + std::to_string(height) +
                                     ", larger than the " + std::to_string(kMaxPicture.width) + "x" +
                                     std::to_string(kMaxPicture.height) + " allowed here");
  }
}

// What the file's streams declare so far.
void CheckStreamSizes(const AVFormatContext& format) {
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVCodecParameters* p = format.streams[i]->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) CheckPictureSize(p->width, p->height);
  }
}

// A PNG file is checked from its header, which says its size.
void CheckIfPng(const std::string& file) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char head[8] = {};
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return;
  if (!std::equal(std::begin(head), std::end(head), std::begin(kSignature))) return;
  try {
    engine::render::png::CheckFile(file, kMaxPicture);
  } catch (const engine::render::ImageFormatException& e) {
    // The feed's error names the file already.
    std::string why = e.what();
    if (why.rfind(file + ": ", 0) == 0) why.erase(0, file.size() + 2);
    throw engine::media::AvException(why);
  }
}

// FFmpeg's device inputs, registered once from the device library, which
// is loaded on the first call and kept; what it could not load when it
// could not.
std::string RegisterDeviceInputs() {
  static const std::string problem = [] {
    void* library = ::dlopen(SKIT_AVDEVICE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = ::dlerror();
      return std::string("cannot load " SKIT_AVDEVICE_LIBRARY ": ") + (why ? why : "unknown error");
    }
    using RegisterAll = decltype(&avdevice_register_all);
    auto registerAll = reinterpret_cast<RegisterAll>(::dlsym(library, "avdevice_register_all"));
    if (!registerAll) return std::string(SKIT_AVDEVICE_LIBRARY " has no avdevice_register_all");
    registerAll();
    return std::string();
  }();
  return problem;
}

engine::UserAuthorization& Authorization() {
  static engine::UserAuthorization authorization(&DevicesAllowed);
  return authorization;
}

}  // namespace

// Reads one camera (a device node or a file) on a thread of its own and
// keeps its newest frame, converted to RGBA with the bottom row first. A
// file plays at its own pace and starts again at its end; a picture is one
// frame that stays.
class WebCamFeed {
 public:
  struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
  };

  WebCamFeed(std::string url, bool isDevice) : url_(std::move(url)), isDevice_(isDevice) {
    thread_ = std::thread([this] { Run(); });
  }
  ~WebCamFeed() {
    stop_.store(true);
    thread_.join();
  }

  // The newest frame, when one has come since the last call.
  bool Take(Frame& out) {
    std::lock_guard lock(mutex_);
    if (!fresh_) return false;
    std::swap(out, newest_);
    fresh_ = false;
    return true;
  }

  // Waits (at most `limit`) until the first frame has come or the feed
  // has ended without one.
  void WaitForFirstFrame(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, limit, [this] { return delivered_ || finished_; });
  }

 private:
  static constexpr std::int64_t kMaxPixels = std::int64_t{kMaxPicture.width} * kMaxPicture.height;

  static int Interrupt(void* self) { return static_cast<WebCamFeed*>(self)->stop_.load() ? 1 : 0; }

  void Run() {
    try {
      Read();
    } catch (const std::exception& e) {
      if (!stop_.load()) engine::Log::Error("camera: " + url_ + ": " + e.what());
    }
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    cv_.notify_all();
  }

  void Open(engine::media::InputFormat& format) {
    if (!isDevice_) CheckIfPng(url_);
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) throw engine::media::AvException("out of memory");
    raw->interrupt_callback.callback = &WebCamFeed::Interrupt;
    raw->interrupt_callback.opaque = this;
    const AVInputFormat* input = nullptr;
    if (isDevice_) {
      if (std::string problem = RegisterDeviceInputs(); !problem.empty()) {
        throw engine::media::AvException(problem);
      }
      input = av_find_input_format("video4linux2");
      if (!input) throw engine::media::AvException("this FFmpeg has no video4linux2 input");
    }
    // avformat_open_input frees the context when it fails.
    engine::media::AvCheck(avformat_open_input(&raw, url_.c_str(), input, nullptr), "cannot open");
    format.reset(raw);
    // What the container declares is checked before any picture is decoded;
    // the decoders that read the streams to learn the rest refuse pictures
    // larger than the app takes, and what they learnt is checked again.
    CheckStreamSizes(*format);
    std::vector<AVDictionary*> options(format->nb_streams, nullptr);
    for (auto& o : options) av_dict_set_int(&o, "max_pixels", kMaxPixels, 0);
    const int found = avformat_find_stream_info(format.get(), options.empty() ? nullptr : options.data());
    for (auto& o : options) av_dict_free(&o);
    engine::media::AvCheck(found, "cannot read its streams");
    CheckStreamSizes(*format);
  }

  void Read() {
    engine::media::InputFormat format;
    Open(format);
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    engine::media::AvCheck(stream, "no picture in it");
    AVStream* st = format->streams[stream];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) throw engine::media::AvException("no decoder for its pictures");
    engine::media::CodecContext decoder = engine::media::NewCodecContext(codec);
    engine::media::AvCheck(avcodec_parameters_to_context(decoder.get(), st->codecpar), "bad stream parameters");
    decoder->max_pixels = kMaxPixels;
    engine::media::AvCheck(avcodec_open2(decoder.get(), codec, nullptr), "cannot open its decoder");
    const double timeBase = av_q2d(st->time_base);

    engine::media::Packet packet = engine::media::NewPacket();
    engine::media::Frame frame = engine::media::NewFrame();
    auto start = std::chrono::steady_clock::now();
    int framesThisRound = 0;
    double firstPts = -1.0;
    while (!stop_.load()) {
      const int rc = av_read_frame(format.get(), packet.get());
      const bool ended = rc < 0;
      if (ended && rc != AVERROR_EOF) {
        if (stop_.load()) return;
        if (rc == AVERROR(EAGAIN)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          continue;
        }
        throw engine::media::AvException("reading: " + engine::media::AvErrorText(rc));
      }
      if (ended) {
        avcodec_send_packet(decoder.get(), nullptr);
      } else if (packet->stream_index == stream) {
        avcodec_send_packet(decoder.get(), packet.get());
      }
      if (!ended) av_packet_unref(packet.get());
      while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
        ++framesThisRound;
        if (!isDevice_ && frame->best_effort_timestamp != AV_NOPTS_VALUE) {
          const double pts = static_cast<double>(frame->best_effort_timestamp) * timeBase;
          if (firstPts < 0.0) firstPts = pts;
          const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(std::max(0.0, pts - firstPts)));
          while (!stop_.load() && std::chrono::steady_clock::now() < due) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }
        Publish(*frame);
        av_frame_unref(frame.get());
      }
      if (!ended) continue;
      if (isDevice_) throw engine::media::AvException("the camera stopped");
      // A picture stays; a video starts again.
      if (framesThisRound <= 1) return;
      framesThisRound = 0;
      avcodec_flush_buffers(decoder.get());
      if (av_seek_frame(format.get(), stream, st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time,
                        AVSEEK_FLAG_BACKWARD) < 0) {
        return;
      }
      start = std::chrono::steady_clock::now();
      firstPts = -1.0;
    }
  }

  void Publish(const AVFrame& f) {
    if (f.width <= 0 || f.height <= 0) return;
    // A stream may change its size on the way.
    CheckPictureSize(f.width, f.height);
    Frame out;
    out.width = f.width;
    out.height = f.height;
    out.rgba.resize(static_cast<std::size_t>(f.width) * f.height * 4);
    scaler_.reset(sws_getCachedContext(scaler_.release(), f.width, f.height, static_cast<AVPixelFormat>(f.format),
                                       f.width, f.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler_) throw engine::media::AvException("cannot convert its pictures");
    // Bottom row first: write from the last row up.
    std::uint8_t* dst[4] = {out.rgba.data() + static_cast<std::size_t>(f.height - 1) * f.width * 4, nullptr, nullptr,
                            nullptr};
    int dstStride[4] = {-f.width * 4, 0, 0, 0};
    sws_scale(scaler_.get(), f.data, f.linesize, 0, f.height, dst, dstStride);
    {
      std::lock_guard lock(mutex_);
      newest_ = std::move(out);
      fresh_ = true;
      delivered_ = true;
    }
    cv_.notify_all();
  }

  std::string url_;
  bool isDevice_;
  std::atomic<bool> stop_{false};
  engine::media::Scaler scaler_;
  std::mutex mutex_;
  std::condition_variable cv_;
  Frame newest_;
  bool fresh_ = false;
  bool delivered_ = false;
  bool finished_ = false;
  std::thread thread_;
};

// --- WebCamTexture -------------------------------------------------------------------------

std::vector<WebCamDevice> WebCamTexture::devices() {
  const Source source = CurrentSource();
  switch (source.kind) {
    case Source::Kind::None: return {};
    case Source::Kind::File: return {{"Scripted camera: " + source.file, true}};
    case Source::Kind::Devices: break;
  }
  std::vector<WebCamDevice> list;
  for (auto& node : DeviceNodes()) list.push_back({std::move(node), true});
  return list;
}

WebCamTexture::WebCamTexture(std::string deviceName)
    : _deviceName(std::move(deviceName)),
      _texture(engine::render::Texture2D::Create(kStartingSize, kStartingSize, engine::render::TextureFormat::RGBA32)) {
  _texture->SetName("WebCamTexture");
  _texture->Apply(false);
}

WebCamTexture::~WebCamTexture() { Stop(); }

void WebCamTexture::Play() {
  if (_playing) return;
  _playing = true;
  const Source source = CurrentSource();
  std::string url;
  bool isDevice = false;
  if (source.kind == Source::Kind::File) {
    url = source.file;
  } else if (source.kind == Source::Kind::Devices) {
    const auto nodes = DeviceNodes();
    if (!_deviceName.empty() && std::find(nodes.begin(), nodes.end(), _deviceName) != nodes.end()) {
      url = _deviceName;
    } else if (!nodes.empty()) {
      url = nodes.front();
    }
    isDevice = true;
  }
  if (url.empty()) {
    engine::Log::Warning("camera: there is no camera to start");
  } else {
    _feed = std::make_unique<WebCamFeed>(url, isDevice);
    _waitedForFirstFrame = false;
  }
  if (engine::Engine::Exists() && _hook == 0) {
    _hook = engine::Engine::Get().AddPhaseHook(engine::FramePhase::Input, [this] { Upload(); });
  }
}

void WebCamTexture::Stop() {
  if (_hook != 0 && engine::Engine::Exists()) engine::Engine::Get().RemovePhaseHook(engine::FramePhase::Input, _hook);
  _hook = 0;
  // The last frame that has come stays in the texture.
  if (_feed) Upload();
  _feed.reset();
  _playing = false;
}

void WebCamTexture::Upload() {
  if (!_feed) return;
  // A headless run does not outpace the feed's start: it shows the same
  // frames every time.
  if (!_waitedForFirstFrame && engine::Application::isHeadless()) _feed->WaitForFirstFrame(std::chrono::seconds(5));
  _waitedForFirstFrame = true;
  WebCamFeed::Frame frame;
  if (!_feed->Take(frame)) return;
  if (_texture->width() != frame.width || _texture->height() != frame.height) {
    _texture->Reinitialize(frame.width, frame.height, engine::render::TextureFormat::RGBA32, false);
  }
  _texture->rawData() = std::move(frame.rgba);
  _texture->Apply(false);
  ++_framesShown;
}

// --- WebCam ----------------------------------------------------------------------------------

bool WebCam::HasUserAuthorization() { return Authorization().Has(); }
engine::AsyncOperation WebCam::RequestUserAuthorization() { return Authorization().Request(); }
void WebCam::SetUserAuthorization(bool granted) { Authorization().Set(granted); }

void WebCam::UseDeviceFolder(std::string folder) {
  std::lock_guard lock(SettingsMutex());
  DeviceFolder() = std::move(folder);
}

void WebCam::UseSource(std::string fileOrNone) {
  std::lock_guard lock(SettingsMutex());
  if (fileOrNone.empty()) {
    SourceOverride().reset();
  } else {
    SourceOverride() = std::move(fileOrNone);
  }
}

}  // namespace platform::camera
