#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/gallery/messages/messages.h"

namespace platform::gallery {
namespace {

using kids::mosaiq::adapter::AddAssetResponse;
using kids::mosaiq::adapter::AnalyticsMessageResponse;
using kids::mosaiq::adapter::DownloadContentProgressResponse;
using kids::mosaiq::adapter::InitializeSDKRequest;
using quorva::mosaiq::v1::Asset;
using quorva::mosaiq::v1::Creation;
using quorva::mosaiq::v1::Gallery;
using quorva::mosaiq::v1::SearchGallery;
using quorva::mosaiq::v1::SearchResult;
using quorva::mosaiq::v1::Thumbnail;
using quorva::type::Color;

Bytes B(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

Bytes Repeat(std::uint8_t byte, std::size_t n) { return Bytes(n, byte); }

TEST(GalleryMessages, TheSchemasWriteTheirFieldsWhereTheGalleryReadsThem) {
  struct Case {
    const char* what;
    std::function<Bytes()> write;
    Bytes expected;
  };
  const Case cases[] = {
      {"an empty asset", [] { return Serialize(Asset()); }, {}},
      {"an asset with a resource name and a content type",
       [] {
         Asset a;
         a.set_resource_name("r");
         a.set_content_type("t");
         return Serialize(a);
       },
       B({0x12, 0x01, 0x72, 0x2A, 0x01, 0x74})},
      {"a thumbnail's url",
       [] {
         Thumbnail t;
         t.set_url("u");
         return Serialize(t);
       },
       B({0x1A, 0x01, 0x75})},
      {"a review status declared out of order",
       [] {
         Creation c;
         c.set_parental_review_status(quorva::mosaiq::v1::REVIEW_NOT_STARTED);
         return Serialize(c);
       },
       B({0x38, 0x05})},
      {"a status outside its enumeration",
       [] { return Serialize(Parse<Creation>(B({0x30, 0x07}))); }, B({0x30, 0x07})},
      {"a creation's video, written last with a two-byte tag",
       [] {
         Creation c;
         c.mutable_video();
         c.set_content_type("t");
         return Serialize(c);
       },
       B({0x9A, 0x01, 0x01, 0x74, 0xB2, 0x01, 0x00})},
      {"a negative priority takes ten bytes",
       [] {
         SearchGallery g;
         g.set_priority(-1);
         return Serialize(g);
       },
       B({0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
      {"a gallery's background colour",
       [] {
         Gallery g;
         g.mutable_background_color()->set_red(1.0f);
         return Serialize(g);
       },
       B({0x4A, 0x05, 0x0D, 0x00, 0x00, 0x80, 0x3F})},
      {"a featured gallery",
       [] {
         Gallery g;
         g.mutable_featured_gallery();
         return Serialize(g);
       },
       B({0x32, 0x00})},
      {"an added asset",
       [] {
         AddAssetResponse r;
         r.mutable_asset()->set_content_type("t");
         return Serialize(r);
       },
       B({0x12, 0x03, 0x2A, 0x01, 0x74})},
      {"an initialize request without an icon",
       [] {
         InitializeSDKRequest r;
         r.set_app_name("a");
         r.set_api_client_key("k");
         r.set_partition_name("p");
         return Serialize(r);
       },
       B({0x0A, 0x01, 0x61, 0x1A, 0x01, 0x6B, 0x22, 0x01, 0x70})},
      {"progress of nothing", [] { return Serialize(DownloadContentProgressResponse()); }, {}},
      {"a colour's red of negative zero",
       [] {
         Color c;
         c.set_red(-0.0f);
         return Serialize(c);
       },
       {}},
      {"a colour's alpha present at zero, also negative zero",
       [] {
         Color c;
         c.mutable_alpha()->set_value(-0.0f);
         return Serialize(c);
       },
       B({0x22, 0x00})},
  };
  for (const auto& c : cases) EXPECT_EQ(c.write(), c.expected) << c.what;
}

TEST(GalleryMessages, ReadingTakesFieldsInAnyOrderAndDropsWhatTheClassDoesNotDeclare) {
  Asset expected;
  expected.set_resource_name("r");
  expected.set_content_type("t");
  EXPECT_EQ(Parse<Asset>(B({0x2A, 0x01, 0x74, 0x12, 0x01, 0x72})).SerializeAsString(), expected.SerializeAsString());

  // Field 11 as a varint, and field 2 with the wrong wire type: skipped, and
  // not written again.
  const Asset a = Parse<Asset>(B({0x12, 0x01, 0x72, 0x58, 0x05, 0x10, 0x01, 0x2A, 0x01, 0x74}));
  EXPECT_EQ(a.resource_name(), "r");
  EXPECT_EQ(Serialize(a), B({0x12, 0x01, 0x72, 0x2A, 0x01, 0x74}));

  // Field 1 of an added-asset answer is reserved: no asset.
  EXPECT_FALSE(Parse<AddAssetResponse>(B({0x0A, 0x03, 0x2A, 0x01, 0x74})).has_asset());
  // A later text wins; a repeated sub-message merges.
  EXPECT_EQ(Parse<Asset>(B({0x12, 0x01, 0x61, 0x12, 0x01, 0x62})).resource_name(), "b");
  const Asset merged = Parse<Asset>(B({0x42, 0x03, 0x1A, 0x01, 0x75, 0x42, 0x03, 0x12, 0x01, 0x6E}));
  EXPECT_EQ(merged.thumbnail().url(), "u");
  EXPECT_EQ(merged.thumbnail().resource_name(), "n");

  // Repeated parameter names pass here: the bridge rejects them.
  const auto analytics =
      Parse<AnalyticsMessageResponse>(B({0x0A, 0x01, 0x65, 0x12, 0x03, 0x0A, 0x01, 0x6B, 0x12, 0x03, 0x0A, 0x01, 0x6B}));
  EXPECT_EQ(analytics.key(), "e");
  EXPECT_EQ(analytics.params_size(), 2);
}

TEST(GalleryMessages, AnAbsentPayloadFailsAndAnEmptyOneIsTheEmptyMessage) {
  EXPECT_THROW(Parse<AddAssetResponse>(std::optional<Bytes>()), InvalidMessageException);
  const auto empty = Parse<AddAssetResponse>(std::optional<Bytes>(Bytes()));
  EXPECT_FALSE(empty.has_asset());
  const auto progress = Parse<DownloadContentProgressResponse>(Bytes());
  EXPECT_EQ(progress.bytes_downloaded(), 0);
  EXPECT_EQ(progress.media_content_length(), 0);
}

TEST(GalleryMessages, BytesThatAreNotAMessageAreRefused) {
  Bytes deep;  // unknown groups nested 65 deep
  for (int i = 0; i < 65; ++i) deep.push_back(0x5B);
  for (int i = 0; i < 65; ++i) deep.push_back(0x5C);
  Bytes shallow;
  for (int i = 0; i < 10; ++i) shallow.push_back(0x5B);
  for (int i = 0; i < 10; ++i) shallow.push_back(0x5C);
  Bytes eleven = Repeat(0xFF, 10);
  eleven.insert(eleven.begin(), 0x08);
  eleven.push_back(0x01);
  Bytes oversized = Repeat(0x00, kMaxPayloadSize + 1);
  oversized[0] = 0x0A;

  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case bad[] = {
      {"ends inside a field", B({0x12, 0x05, 0x72})},
      {"a tag and nothing more", B({0x12})},
      {"a varint of eleven bytes", eleven},
      {"a tag of 0", B({0x00})},
      {"a sub-message that runs past its length", B({0x42, 0x02, 0x1A, 0x05, 0x75})},
      {"text that is not UTF-8", B({0x12, 0x02, 0xC3, 0x28})},
      {"groups nested too deep", deep},
      {"too large", oversized},
      {"garbage", B({0xDE, 0xAD, 0xBE, 0xEF})},
  };
  for (const auto& c : bad) EXPECT_THROW(Parse<Asset>(c.bytes), InvalidMessageException) << c.what;
  EXPECT_NO_THROW(Parse<Asset>(shallow));

  // The next parse after a refusal works.
  EXPECT_EQ(Parse<Asset>(B({0x12, 0x01, 0x72})).resource_name(), "r");
}

TEST(GalleryMessages, WritingRefusesTextThatIsNotUtf8) {
  Asset a;
  a.set_resource_name("ok");
  a.mutable_thumbnail()->set_url(std::string("\xC3\x28", 2));
  EXPECT_THROW(Serialize(a), engine::ArgumentException);
  a.mutable_thumbnail()->set_url("caf\xC3\xA9");
  EXPECT_EQ(Parse<Asset>(Serialize(a)).thumbnail().url(), "caf\xC3\xA9");
}

TEST(GalleryMessages, MergingReplacesAOneofMemberWhileParsedRepeatsMerge) {
  Gallery into;
  into.set_name("kept");
  into.mutable_search_gallery()->set_filter("old");
  into.mutable_search_gallery()->set_priority(3);
  Gallery from;
  from.mutable_search_gallery()->set_priority(5);
  from.set_title("t");
  Merge(into, from);
  EXPECT_EQ(into.name(), "kept");
  EXPECT_EQ(into.title(), "t");
  EXPECT_EQ(into.search_gallery().filter(), "");
  EXPECT_EQ(into.search_gallery().priority(), 5);

  // Two occurrences of the member in bytes merge.
  const Gallery parsed = Parse<Gallery>(B({0x2A, 0x03, 0x0A, 0x01, 0x66, 0x2A, 0x02, 0x10, 0x05}));
  EXPECT_EQ(parsed.search_gallery().filter(), "f");
  EXPECT_EQ(parsed.search_gallery().priority(), 5);

  SearchResult result;
  result.mutable_gallery()->set_name("old");
  SearchResult other;
  other.mutable_gallery()->set_title("new");
  Merge(result, other);
  EXPECT_EQ(result.gallery().name(), "");
  EXPECT_EQ(result.gallery().title(), "new");
  other.mutable_creation()->set_title("c");
  Merge(result, other);
  EXPECT_EQ(result.resource_case(), SearchResult::kCreation);

  // The colour's alpha: a present 0 does not replace 0.5, and gives a
  // present 0 where there was none.
  Color half;
  half.mutable_alpha()->set_value(0.5f);
  Color zero;
  zero.mutable_alpha();
  Merge(half, zero);
  EXPECT_EQ(half.alpha().value(), 0.5f);
  Color none;
  Merge(none, zero);
  EXPECT_TRUE(none.has_alpha());
  EXPECT_THROW(Merge(none, Asset()), engine::ArgumentException);
}

TEST(GalleryMessages, TheTextFormNeverShowsTheApiClientKey) {
  const std::string key = "AIzaSyA1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q";
  InitializeSDKRequest r;
  r.set_app_name("Skitmaster");
  r.set_api_client_key(key);
  const std::string text = ToText(r);
  EXPECT_EQ(text.find(key), std::string::npos) << text;
  EXPECT_NE(text.find(kMaskedText), std::string::npos) << text;
  EXPECT_NE(text.find("\"appName\":\"Skitmaster\""), std::string::npos) << text;
  EXPECT_EQ(r.api_client_key(), key);  // the message itself keeps it

  DownloadContentProgressResponse p;
  p.set_bytes_downloaded(5);
  EXPECT_EQ(ToText(p), "{\"bytesDownloaded\":\"5\"}");
}

}  // namespace
}  // namespace platform::gallery
