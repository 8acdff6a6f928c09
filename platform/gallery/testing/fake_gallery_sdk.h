#pragma once
// A gallery SDK for tests, answered by the test: it records every call with
// its parsed request and answers only when told, with any payload (a
// message, empty bytes, garbage, none), as often and in whatever order the
// test likes. Answers go through the message dispatch like the stand-in's,
// so they arrive at the next frame on the main thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/gallery/gallery_sdk.h"
#include "platform/gallery/result_store.h"

namespace platform::gallery::testing {

class FakeGallerySdk : public IGallerySdk {
 public:
  using Callback = kids::mosaiq::adapter::AppAdapterCallback;

  void initialize(const Bytes& request) override;
  void showGallery(const Bytes& request) override;
  void downloadContent(const Bytes& request) override;
  std::optional<Bytes> getResult(const std::string& resultKey) override;

  // The calls so far, parsed.
  std::vector<kids::mosaiq::adapter::InitializeSDKRequest> initialized;
  std::vector<kids::mosaiq::adapter::ShowGalleryRequest> shown;
  std::vector<kids::mosaiq::adapter::DownloadContentRequest> downloads;
  // Every key getResult was asked for, in order.
  std::vector<std::string> resultKeysRead;
  // The next call of this name throws (a refused request): "initialize",
  // "showGallery", "downloadContent" or "getResult".
  std::string failNext;

  // Keeps `payload` (none: nothing to read) under `to`'s key and sends the key.
  void Answer(const Callback& to, std::optional<Bytes> payload);
  // Sends a key as the SDK would, with nothing kept (a key the app never made).
  void SendKey(const std::string& objectName, const std::string& methodName, const std::string& key);

  // The answers of the last showing (or of showing `showing`) and download.
  void AnswerAsset(const quorva::mosaiq::v1::Asset& asset, int showing = -1);
  void AnswerAssetResponse(const kids::mosaiq::adapter::AddAssetResponse& response, int showing = -1);
  void AnswerAnalytics(const std::string& key, const std::vector<std::pair<std::string, std::string>>& params,
                       int showing = -1);
  void AnswerExit(int showing = -1);
  void AnswerProgress(std::int64_t bytesDownloaded, std::int64_t total, int download = -1);
  void AnswerCompletion(int download = -1);

  const kids::mosaiq::adapter::ShowGalleryRequest& Showing(int showing = -1) const;
  const kids::mosaiq::adapter::DownloadContentRequest& Download(int download = -1) const;

 private:
  void MaybeFail(const char* call);
  ResultStore _results;
};

}  // namespace platform::gallery::testing
