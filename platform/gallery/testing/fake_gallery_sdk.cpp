#include "platform/gallery/testing/fake_gallery_sdk.h"

#include "engine/core/exception.h"
#include "engine/core/message_dispatch.h"

namespace platform::gallery::testing {

using namespace kids::mosaiq::adapter;

void FakeGallerySdk::MaybeFail(const char* call) {
  if (failNext != call) return;
  failNext.clear();
  throw engine::InvalidOperationException(std::string("the gallery refused ") + call);
}

void FakeGallerySdk::initialize(const Bytes& request) {
  MaybeFail("initialize");
  initialized.push_back(Parse<InitializeSDKRequest>(request));
}

void FakeGallerySdk::showGallery(const Bytes& request) {
  MaybeFail("showGallery");
  shown.push_back(Parse<ShowGalleryRequest>(request));
}

void FakeGallerySdk::downloadContent(const Bytes& request) {
  MaybeFail("downloadContent");
  downloads.push_back(Parse<DownloadContentRequest>(request));
}

std::optional<Bytes> FakeGallerySdk::getResult(const std::string& resultKey) {
  resultKeysRead.push_back(resultKey);
  MaybeFail("getResult");
  return _results.Take(resultKey);
}

void FakeGallerySdk::Answer(const Callback& to, std::optional<Bytes> payload) {
  _results.Keep(to.result_key(), std::move(payload));
  SendAnswer(to);
}

void FakeGallerySdk::SendKey(const std::string& objectName, const std::string& methodName, const std::string& key) {
  engine::MessageDispatch::Send(objectName, methodName, key);
}

const ShowGalleryRequest& FakeGallerySdk::Showing(int showing) const {
  if (shown.empty()) throw engine::InvalidOperationException("the gallery was never shown");
  const int i = showing < 0 ? static_cast<int>(shown.size()) - 1 : showing;
  return shown.at(static_cast<std::size_t>(i));
}

const DownloadContentRequest& FakeGallerySdk::Download(int download) const {
  if (downloads.empty()) throw engine::InvalidOperationException("nothing was downloaded");
  const int i = download < 0 ? static_cast<int>(downloads.size()) - 1 : download;
  return downloads.at(static_cast<std::size_t>(i));
}

void FakeGallerySdk::AnswerAsset(const quorva::mosaiq::v1::Asset& asset, int showing) {
  AddAssetResponse r;
  *r.mutable_asset() = asset;
  AnswerAssetResponse(r, showing);
}

void FakeGallerySdk::AnswerAssetResponse(const AddAssetResponse& response, int showing) {
  Answer(Showing(showing).add_asset_callback(), Serialize(response));
}

void FakeGallerySdk::AnswerAnalytics(const std::string& key,
                                     const std::vector<std::pair<std::string, std::string>>& params, int showing) {
  AnalyticsMessageResponse r;
  r.set_key(key);
  for (const auto& [k, v] : params) {
    auto* p = r.add_params();
    p->set_key(k);
    p->set_value(v);
  }
  Answer(Showing(showing).analytics_callback(), Serialize(r));
}

void FakeGallerySdk::AnswerExit(int showing) { Answer(Showing(showing).exit_callback(), std::nullopt); }

void FakeGallerySdk::AnswerProgress(std::int64_t bytesDownloaded, std::int64_t total, int download) {
  DownloadContentProgressResponse r;
  r.set_bytes_downloaded(bytesDownloaded);
  r.set_media_content_length(total);
  Answer(Download(download).progress_callback(), Serialize(r));
}

void FakeGallerySdk::AnswerCompletion(int download) { Answer(Download(download).completion_callback(), std::nullopt); }

}  // namespace platform::gallery::testing
