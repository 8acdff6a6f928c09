/*
 * Turns an address into bytes on a pool thread and hands them back through a state block that the
 * worker and the request object share. Fetch() does the work for both kinds of request: it reads a
 * local file or runs a curl transfer, then publishes the result. The order of publishing matters:
 * error and bytes go in under the mutex, and the done flag is set last. For bundles, a hash check
 * stands between the fetched bytes and both the cache and the caller. On the reading side,
 * isDone() has to be true before the bytes are used.
 */
#include "engine/assets/web_request.h"

#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/core/log.h"
#include "engine/core/readable_file.h"
#include "engine/tasks/thread_pool.h"

namespace engine {

namespace fs = std::filesystem;

// --- Bundle cache ------------------------------------------------------------

std::string BundleCache::Root() { return (fs::path(Application::temporaryCachePath()) / "AssetBundleCache").string(); }

// Both parts of the path are digests in hex, so the versions of one bundle lie side by side in one
// folder.
std::string BundleCache::PathOf(std::string_view cacheName, const Hash128& hash) {
  // The folder is named by the digest of the name, so that no bundle name
  // can reach outside the cache.
  const auto n = Hash128::Of(reinterpret_cast<const std::uint8_t*>(cacheName.data()), cacheName.size());
  return (fs::path(Root()) / n.ToHex() / hash.ToHex()).string();
}

// Looks only for the file and does not read it; GetCachedBundle() checks the content when it uses
// the copy.
bool BundleCache::IsCached(std::string_view cacheName, const Hash128& hash) {
  std::error_code ec;
  return fs::is_regular_file(PathOf(cacheName, hash), ec);
}

bool BundleCache::Store(std::string_view cacheName, const Hash128& hash, const std::vector<std::uint8_t>& bytes) {
  const fs::path path = PathOf(cacheName, hash);
  std::error_code ec;
  // The error code is not read here, because a folder that could not be made shows up as a failure
  // to open the file below.
  fs::create_directories(path.parent_path(), ec);
  // The temporary file lies in the same folder as the target, so the rename stays within one file
  // system and a half-written bundle never appears under the final name.
  const fs::path tmp = path.string() + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

// True only when a file was there and has been deleted; a missing file and a failed delete both
// give false.
bool BundleCache::Remove(std::string_view cacheName, const Hash128& hash) {
  std::error_code ec;
  return fs::remove(PathOf(cacheName, hash), ec);
}

// --- Requests ----------------------------------------------------------------

namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

// Reverses the escaping of FileUri(): "%2F" gives hi 2 and lo 15, so 2 * 16 + 15 = 47, which is
// '/'. A '%' without two hex digits after it makes the whole string invalid.
std::optional<std::string> Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must exist: "%4" has size 2, and 0 + 2 >= 2 rejects it, while "%41" passes.
    if (i + 2 >= s.size()) return std::nullopt;
    auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    const int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  // System calls end a path at the first NUL, so "%00" would open a different file from the one
  // the address spells out.
  if (out.find('\0') != std::string::npos) return std::nullopt;
  return out;
}

struct CurlSink {
  std::vector<std::uint8_t>* bytes;
  std::atomic<bool>* abort;
  std::atomic<float>* progress;
  bool tooLarge = false;
};

// Curl treats a return value other than the offered length as a write error and ends the transfer.
// The size is tested before the insert, so the buffer never grows past kMaxBytes.
std::size_t OnData(char* data, std::size_t size, std::size_t n, void* user) {
  auto* sink = static_cast<CurlSink*>(user);
  const std::size_t len = size * n;
  if (sink->bytes->size() + len > WebRequest::kMaxBytes) {
    sink->tooLarge = true;
    return 0;
  }
  sink->bytes->insert(sink->bytes->end(), data, data + len);
  return len;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* sink = static_cast<CurlSink*>(user);
  // The total is 0 while the server has not given a length; the progress then keeps its last
  // value, and no division by zero happens.
  if (total > 0) sink->progress->store(static_cast<float>(now) / static_cast<float>(total), std::memory_order_relaxed);
  // A nonzero result tells curl to stop the transfer, which is how the abort flag takes effect.
  return sink->abort->load(std::memory_order_relaxed) ? 1 : 0;
}

// Returns an empty string on success and the reason otherwise. After a failure `bytes` may hold
// part of a response, which Fetch() drops.
std::string HttpGet(const std::string& url, std::vector<std::uint8_t>& bytes, std::atomic<bool>& abort,
                    std::atomic<float>& progress) {
  static std::once_flag once;
  // Several workers may get here at once, and curl's global set-up has to run once, before the
  // first handle is made.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return "cannot start an HTTP request";
  CurlSink sink{&bytes, &abort, &progress};
  char errbuf[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // Makes a status of 400 or above an error, so an error page is not taken for the content.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for timeouts, which do not suit a process with many threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  // There is no limit on the total time: a transfer ends only after 60 seconds below 1 byte per
  // second, so a large, slow download can finish.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (rc == CURLE_OK) return {};
  // An abort and an oversized response both reach curl as callback failures, so they are tested
  // before curl's own, less telling message.
  if (abort.load()) return "aborted";
  if (sink.tooLarge) return "response too large";
  return errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
}

}  // namespace

std::string WebRequest::FileUri(std::string_view absolutePath) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : absolutePath) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

void WebRequest::Fetch(const std::string& url, State& state) {
  std::string error;
  std::vector<std::uint8_t> bytes;
  if (url.rfind("file://", 0) == 0) {
    const auto path = Unescape(std::string_view(url).substr(7));
    if (!path || path->empty() || (*path)[0] != '/') {
      error = "bad file address " + url;
    } else {
      try {
        bytes = ReadWholeFile(*path, kMaxBytes);
      } catch (const std::exception& e) {
        error = std::string("Cannot open file: ") + e.what();
      }
    }
  } else if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
    error = HttpGet(url, bytes, state.abort, state.progress);
  } else {
    error = "unsupported address " + url;
  }
  // An abort wins even when the bytes have already arrived in full.
  if (state.abort.load()) error = "aborted";
  {
    std::lock_guard lock(state.mutex);
    state.error = std::move(error);
    if (state.error.empty()) state.bytes = std::move(bytes);
  }
  state.progress.store(1.0f);
  // The release store pairs with the acquire load in isDone(): a thread that sees done also sees
  // the error and bytes written before it. Nothing may be written to them after this line.
  state.done.store(true, std::memory_order_release);
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  auto req = std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
  // The job holds the shared state and a copy of the address, not the request, so the request may
  // be dropped while the job runs.
  ThreadPool::Shared().Enqueue([state = req->state_, url = req->url_] { Fetch(url, *state); });
  return req;
}

std::shared_ptr<WebRequest> WebRequest::GetCachedBundle(std::string url, std::string cacheName, Hash128 hash) {
  auto req = std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
  const std::string cachedPath = BundleCache::PathOf(cacheName, hash);
  ThreadPool::Shared().Enqueue([state = req->state_, url = req->url_, cacheName, hash, cachedPath] {
    // A cached copy is used only while its bytes still have the hash.
    std::error_code ec;
    if (fs::is_regular_file(cachedPath, ec)) {
      // A separate state keeps a stale copy's error or bytes away from the caller's; a copy that
      // fails is deleted and the download follows.
      State cached;
      Fetch(WebRequest::FileUri(cachedPath), cached);
      if (cached.error.empty() && Hash128::Of(cached.bytes) == hash) {
        {
          std::lock_guard lock(state->mutex);
          state->bytes = std::move(cached.bytes);
        }
        state->progress.store(1.0f);
        state->done.store(true, std::memory_order_release);
        return;
      }
      fs::remove(cachedPath, ec);
    }
    // Fetch() marks its state as done before the hash is checked, so it works on a private one and
    // the caller's is completed below.
    State download;
    Fetch(url, download);
    {
      std::lock_guard lock(state->mutex);
      state->error = state->abort.load() ? "aborted" : download.error;
      if (state->error.empty()) {
        if (Hash128::Of(download.bytes) != hash) {
          state->error = "content hash mismatch for " + url;
        } else {
          // Stores before the move empties the buffer. The result is not looked at: the request
          // still delivers its bytes when the cache cannot be written.
          BundleCache::Store(cacheName, hash, download.bytes);
          state->bytes = std::move(download.bytes);
        }
      }
    }
    state->progress.store(1.0f);
    state->done.store(true, std::memory_order_release);
  });
  return req;
}

WebRequest::WebRequest(std::string url)
    : url_(std::move(url)), state_(std::make_shared<State>()), inEngine_(Engine::Exists()) {
  if (inEngine_) startFrame_ = Time::frameCount();
}

bool WebRequest::isDone() const {
  if (!state_->done.load(std::memory_order_acquire)) return false;
  // A request started in frame 10 reads as done from frame 11, even if the worker finished at
  // once. Without an engine there are no frames to count, and the flag alone decides.
  return !inEngine_ || !Engine::Exists() || Time::frameCount() > startFrame_;
}

float WebRequest::progress() const { return isDone() ? 1.0f : state_->progress.load(std::memory_order_relaxed); }

std::string WebRequest::error() const {
  std::lock_guard lock(state_->mutex);
  return state_->error;
}

std::shared_ptr<AssetBundle> WebRequest::assetBundle(std::string name) {
  if (!isDone() || !error().empty()) return nullptr;
  // The bytes are parsed once. Later calls return the same bundle, or the same null, and ignore
  // their name; a call before the request is done does not use up the attempt.
  if (!bundleTried_) {
    bundleTried_ = true;
    bundle_ = AssetBundle::FromMemory(state_->bytes, std::move(name), &bundleError_);
  }
  return bundle_;
}

void WebRequest::Abort() { state_->abort.store(true); }

FrameTask WebRequest::Wait() {
  // The condition holds the shared state itself, so polling it does not touch the request object.
  auto state = state_;
  // Named first: g++ 12 may destroy a co_await operand's temporaries twice.
  auto finished = Until([state] { return state->done.load(std::memory_order_acquire); });
  co_await finished;
}

}  // namespace engine
