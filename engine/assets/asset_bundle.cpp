/*
 * Reads and writes asset bundles, a packed binary list of named assets, and the YAML manifest that
 * maps bundle names to hashes. FromMemory checks the whole container up front, but an asset's own
 * data is decoded when LoadAsset first asks for it. Loaded objects are remembered through weak
 * pointers, so callers own them. LoadAssetAsync decodes textures on the thread pool ahead of a
 * prefab, then finishes through LoadAsset on the polling thread. Unload drops the stored bytes and
 * makes later loads return null.
 */
#include "engine/assets/asset_bundle.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <fstream>
#include <iterator>

#include <yaml-cpp/yaml.h>

#include "engine/assets/prefab.h"
#include "engine/assets/text_asset.h"
#include "engine/audio/audio_clip.h"
#include "engine/media/wav_file.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/readable_file.h"
#include "engine/render/texture.h"
#include "engine/tasks/thread_pool.h"

namespace engine {

namespace {
// Exactly eight characters with no terminator, so it must be compared and copied by length.
constexpr char kMagic[8] = {'S', 'K', 'I', 'T', 'B', 'N', 'D', 'L'};

// Cursor over the bytes with a sticky failure flag: once a read does not fit, later reads return 0
// and Need stays false. Callers can therefore make several reads and test the result once. It
// holds a reference, so the vector must outlive it.
struct Reader {
  const std::vector<std::uint8_t>& b;
  std::size_t pos = 0;
  bool ok = true;
  bool Need(std::size_t n) {
    // pos stays at or below the size, so the subtraction cannot wrap. Writing it as pos + n > size
    // could overflow for a huge n.
    if (!ok || b.size() - pos < n) ok = false;
    return ok;
  }
  std::uint64_t Uint(int bytes) {
    if (!Need(bytes)) return 0;
    std::uint64_t v = 0;
    // The lowest byte comes first, independent of the machine: bytes 02 01 read as 0x0102, or 258.
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(b[pos + i]) << (8 * i);
    pos += bytes;
    return v;
  }
};

// Counterpart of Reader::Uint. Bits above the given width are dropped silently, so callers must
// check the range first.
void PutUint(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}  // namespace

// --- Manifest ------------------------------------------------------------------

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Parse(std::string_view yaml) {
  YAML::Node doc;
  try {
    doc = YAML::Load(std::string(yaml));
  } catch (const YAML::Exception& e) {
    throw Exception(std::string("bundle manifest is not valid YAML: ") + e.msg);
  }
  if (!doc.IsMap() || !doc["bundles"] || !doc["bundles"].IsSequence()) throw Exception("bundle manifest has no bundle list");
  auto m = std::make_shared<AssetBundleManifest>();
  for (const auto& e : doc["bundles"]) {
    // The scalar checks matter because the name and hash are read with Scalar() below, which has
    // no meaningful text for a list or mapping.
    if (!e.IsMap() || !e["name"] || !e["hash"] || !e["name"].IsScalar() || !e["hash"].IsScalar())
      throw Exception("bundle manifest entry needs a name and a hash");
    auto h = Hash128::FromHex(e["hash"].Scalar());
    if (!h) throw Exception("bundle manifest entry '" + e["name"].Scalar() + "' has a bad hash");
    m->Add(e["name"].Scalar(), *h);
  }
  return m;
}

// Writes bundles in the order they were first added. The at() lookup relies on Add putting each
// listed name into the hash map too.
std::string AssetBundleManifest::ToYaml() const {
  YAML::Emitter out;
  out << YAML::BeginMap << YAML::Key << "bundles" << YAML::Value << YAML::BeginSeq;
  for (const auto& b : bundles_) {
    out << YAML::BeginMap << YAML::Key << "name" << YAML::Value << b << YAML::Key << "hash" << YAML::Value
        << hashes_.at(b).ToHex() << YAML::EndMap;
  }
  out << YAML::EndSeq << YAML::EndMap;
  return std::string(out.c_str()) + "\n";
}

void AssetBundleManifest::Add(std::string bundle, const Hash128& hash) {
  // A name added again keeps its place in the list and just gets the new hash. The copy is made
  // here, before the next line moves the string away.
  if (!hashes_.count(bundle)) bundles_.push_back(bundle);
  hashes_[std::move(bundle)] = hash;
}

Hash128 AssetBundleManifest::GetAssetBundleHash(std::string_view bundle) const {
  auto it = hashes_.find(bundle);
  // An unknown bundle yields a default Hash128, not an error.
  return it == hashes_.end() ? Hash128{} : it->second;
}

// --- Bundle --------------------------------------------------------------------

std::shared_ptr<AssetBundle> AssetBundle::FromMemory(const std::vector<std::uint8_t>& bytes, std::string name,
                                                     std::string* whyNot) {
  // Every refusal goes through here: the reason is stored if the caller asked for one, and the
  // result is null. No exception is used for a malformed bundle.
  auto refuse = [whyNot](std::string why) -> std::shared_ptr<AssetBundle> {
    if (whyNot) *whyNot = std::move(why);
    return nullptr;
  };
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 8) != 0) return refuse("not an asset bundle (no SKITBNDL mark)");
  // Starts behind the mark; the size check above guarantees that those 8 bytes exist.
  Reader r{bytes, 8};
  const std::uint64_t version = r.Uint(4);
  const std::uint64_t count = r.Uint(4);
  if (!r.ok) return refuse("truncated in its header");
  if (version != kVersion) return refuse("unsupported version " + std::to_string(version));
  // Checked before the loop, so a damaged count is reported as such.
  if (count > kMaxAssets) return refuse("bad asset count " + std::to_string(count));
  auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle());
  bundle->name_ = std::move(name);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::string which = "asset " + std::to_string(i + 1) + " of " + std::to_string(count);
    const std::size_t nameLen = r.Uint(2);
    // A failed length read gives 0, but the sticky flag still makes Need(0) false, so truncation
    // inside the length field is caught here too.
    if (!r.Need(nameLen)) return refuse("truncated in " + which);
    Entry e;
    e.name.assign(reinterpret_cast<const char*>(bytes.data() + r.pos), nameLen);
    r.pos += nameLen;
    const auto kind = r.Uint(1);
    const std::size_t size = r.Uint(4);
    if (!r.ok || !r.Need(size)) return refuse("truncated in " + which);
    if (e.name.empty()) return refuse(which + " has no name");
    // Checked on the raw number, before it becomes an AssetKind that Decode switches on.
    if (kind < 1 || kind > 6) return refuse(which + " has the unknown kind " + std::to_string(kind));
    e.kind = static_cast<AssetKind>(kind);
    e.data.assign(bytes.begin() + r.pos, bytes.begin() + r.pos + size);
    r.pos += size;
    // Assets are found by name, so a second one with the same name could never be reached.
    if (bundle->Find(e.name)) return refuse(which + " repeats the name of another");
    bundle->entries_.push_back(std::move(e));
  }
  // The entries must fill the input exactly; leftover bytes count as damage.
  if (r.pos != bytes.size()) {
    return refuse(std::to_string(bytes.size() - r.pos) + " bytes after its last asset");
  }
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::FromFile(const std::string& path, std::string name, std::string* whyNot) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadWholeFile(path);
  } catch (const std::exception& e) {
    if (whyNot) *whyNot = e.what();
    return nullptr;
  }
  return FromMemory(bytes, std::move(name), whyNot);
}

// Produces the layout FromMemory reads: mark, version, count, then per asset a 2-byte name length,
// the name, a kind byte, a 4-byte size and the data. One asset named "a" with 3 data bytes takes
// 16 + 2 + 1 + 1 + 4 + 3 = 27 bytes.
std::vector<std::uint8_t> AssetBundle::Write(const std::vector<Entry>& entries) {
  if (entries.size() > kMaxAssets) throw ArgumentException("too many assets in one bundle");
  std::vector<std::uint8_t> out(kMagic, kMagic + 8);
  PutUint(out, kVersion, 4);
  PutUint(out, entries.size(), 4);
  for (const auto& e : entries) {
    // The limits here and on the next line are the largest values their 2-byte and 4-byte length
    // fields can hold.
    if (e.name.empty() || e.name.size() > 0xFFFF) throw ArgumentException("bad asset name '" + e.name + "'");
    if (e.data.size() > 0xFFFFFFFFull) throw ArgumentException("asset '" + e.name + "' is too large");
    PutUint(out, e.name.size(), 2);
    out.insert(out.end(), e.name.begin(), e.name.end());
    PutUint(out, static_cast<std::uint8_t>(e.kind), 1);
    PutUint(out, e.data.size(), 4);
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  return out;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (const auto& e : entries_) names.push_back(e.name);
  return names;
}

const AssetBundle::Entry* AssetBundle::Find(std::string_view asset) const {
  for (const auto& e : entries_) {
    if (e.name == asset) return &e;
  }
  return nullptr;
}

// Returns the live object from an earlier load if there is one, otherwise decodes the entry again.
// Null means unloaded, unknown or undecodable; just the last is logged. A failure is not
// remembered, so asking again tries again.
std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view asset) {
  if (unloaded_) return nullptr;
  if (auto it = loaded_.find(asset); it != loaded_.end()) {
    // A weak pointer may still lock after the object was destroyed in the engine's sense, so both
    // conditions are needed.
    if (auto live = it->second.lock(); live && !live->IsDestroyed()) return live;
  }
  const Entry* e = Find(asset);
  if (!e) return nullptr;
  std::shared_ptr<Object> obj;
  try {
    // Lives inside the try block, so this link is already gone when a handler below runs, and
    // Nested() there speaks of the loads around this one.
    const AssetLoadChain link(name_.empty() ? e->name : name_ + "/" + e->name);
    obj = Decode(*e);
  } catch (const AssetReferenceCycleException& ex) {
    // The outermost asset of the cycle reports it, once.
    if (AssetLoadChain::Nested()) throw;
    Log::Error("Asset '" + e->name + "' of bundle '" + name_ + "' cannot be loaded: " + ex.what());
    return nullptr;
  } catch (const std::exception& ex) {
    Log::Error("Asset '" + e->name + "' of bundle '" + name_ + "' cannot be loaded: " + ex.what());
    return nullptr;
  }
  if (obj) loaded_[std::string(asset)] = obj;
  return obj;
}

// One asynchronous load: its request, and the pictures being decoded on the
// thread pool for it.
struct AssetBundle::AsyncLoad {
  std::shared_ptr<AssetBundle> bundle;
  std::string asset;
  AssetBundleRequest request;
  std::vector<std::string> names;
  std::vector<render::Image> images;
  // Flags set by the workers, one element per picture. The element type is char because
  // vector<bool> packs its flags into shared bytes, which several threads could not write
  // independently.
  std::vector<char> decoded;
  // Pictures still being worked on, whether they succeed or fail. It reaches 0 exactly when the
  // workers have finished with images and decoded.
  std::atomic<int> left{0};
};

// Only a prefab gets pictures decoded ahead, and then the bundle's textures that are not currently
// loaded, as it is not known here which ones the prefab uses. Other kinds go through the same
// polling with nothing to wait for. Without an engine the load is finished before this returns.
AssetBundleRequest AssetBundle::LoadAssetAsync(std::string_view asset) {
  auto load = std::make_shared<AsyncLoad>();
  // Keeps the bundle alive until the load is done, even if the caller lets go of it.
  load->bundle = shared_from_this();
  load->asset = std::string(asset);
  const Entry* e = Find(asset);
  if (Engine::Exists() && e && e->kind == AssetKind::Prefab && !unloaded_) {
    for (const auto& entry : entries_) {
      if (entry.kind != AssetKind::Texture) continue;
      if (auto it = loaded_.find(entry.name); it != loaded_.end() && !it->second.expired()) continue;
      load->names.push_back(entry.name);
    }
    // Both vectors get their final size before a worker starts; growing them later would move
    // elements that workers write to.
    load->images.resize(load->names.size());
    load->decoded.assign(load->names.size(), 0);
    load->left.store(static_cast<int>(load->names.size()), std::memory_order_relaxed);
    for (std::size_t i = 0; i < load->names.size(); ++i) {
      // The worker decodes its own copy of the bytes: an unload meanwhile
      // takes nothing from under it.
      ThreadPool::Shared().Enqueue([load, i, bytes = Find(load->names[i])->data] {
        try {
          load->images[i] = render::png::Decode(bytes);
          load->decoded[i] = 1;
        } catch (...) {
          // Decoded again on the main thread, where the error is logged.
        }
        // Runs after a failed decode as well, otherwise the load would wait forever. The release
        // pairs with the acquire in PollAsyncLoad, which makes the picture and its flag visible
        // there.
        load->left.fetch_sub(1, std::memory_order_release);
      });
    }
  }
  // Copied before polling, since the caller's copy and the one in load must refer to the same
  // result and operation.
  AssetBundleRequest request = load->request;
  if (Engine::Exists()) {
    Engine::Get().QueueFrameStart([load] { PollAsyncLoad(load); });
  } else {
    PollAsyncLoad(load);
  }
  return request;
}

// While pictures are outstanding this queues itself again for a frame start instead of blocking.
// Once none are left it hands them to the bundle, loads the asset in the ordinary way and
// completes the request.
void AssetBundle::PollAsyncLoad(const std::shared_ptr<AsyncLoad>& load) {
  if (load->left.load(std::memory_order_acquire) > 0) {
    if (Engine::Exists()) {
      Engine::Get().QueueFrameStart([load] { PollAsyncLoad(load); });
      return;
    }
    while (load->left.load(std::memory_order_acquire) > 0) std::this_thread::yield();
  }
  AssetBundle& bundle = *load->bundle;
  for (std::size_t i = 0; i < load->names.size(); ++i) {
    if (load->decoded[i]) bundle.predecoded_[load->names[i]] = std::move(load->images[i]);
  }
  *load->request.result = bundle.LoadAsset(load->asset);
  // Pictures the prefab did not ask for are dropped here, so they do not stay in memory.
  bundle.predecoded_.clear();
  // Comes after the result is stored, so whoever waits for completion finds it. A failed load
  // completes too, with a null result.
  load->request.operation.Complete();
}

std::shared_ptr<Object> AssetBundle::Decode(const Entry& e) {
  switch (e.kind) {
    case AssetKind::Prefab: {
      // The resolver holds the bundle weakly, so keeping the resolver around does not keep the
      // bundle alive. Once the bundle is gone, names resolve to null.
      std::weak_ptr<AssetBundle> weak = weak_from_this();
      AssetResolver resolver = [weak](std::string_view name) -> std::shared_ptr<Object> {
        auto b = weak.lock();
        return b ? b->LoadAsset(name) : nullptr;
      };
      auto obj = Prefab::Load(std::string_view(reinterpret_cast<const char*>(e.data.data()), e.data.size()), resolver,
                              name_.empty() ? e.name : name_ + "/" + e.name);
      return obj;
    }
    case AssetKind::Texture: {
      auto tex = render::Texture2D::Create(1, 1);
      // Uses the picture a worker prepared, if there is one. It is moved out and its entry erased,
      // so a later load decodes from the bytes and does not find an emptied image.
      if (auto it = predecoded_.find(e.name); it != predecoded_.end()) {
        tex->LoadImage(std::move(it->second));
        predecoded_.erase(it);
      } else {
        tex->LoadImage(e.data);
      }
      tex->SetName(e.name);
      return tex;
    }
    case AssetKind::Audio: {
      // Sounds ship in bundles as 16-bit PCM WAV.
      const media::WavData wav = media::ReadWav(e.data);
      std::vector<float> samples(wav.samples.size());
      // Scales 16-bit samples to the range from -1 up to just below 1: -32768 becomes -1.0 and
      // 16384 becomes 0.5.
      for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(wav.samples[i]) / 32768.0f;
      return AudioClip::Create(e.name, std::move(samples), wav.header.channels, static_cast<int>(wav.header.sampleRate));
    }
    case AssetKind::Text:
    case AssetKind::Binary:
      return std::make_shared<TextAsset>(e.name, e.data);
    case AssetKind::Manifest:
      return AssetBundleManifest::Parse(std::string_view(reinterpret_cast<const char*>(e.data.data()), e.data.size()));
  }
  return nullptr;
}

// With false, objects already handed out live on with their owners and just the bundle's bytes go.
// A second call does nothing, so objects left alive by a first call with false cannot be destroyed
// by a later one with true.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (unloaded_) return;
  // Set before objects are destroyed, so a LoadAsset call made during destruction returns null at
  // once and does not change loaded_ while it is being walked.
  unloaded_ = true;
  entries_.clear();
  entries_.shrink_to_fit();
  if (unloadAllLoadedObjects) {
    for (auto& [name, weak] : loaded_) {
      if (auto obj = weak.lock()) Object::DestroyImmediate(obj.get());
    }
  }
  loaded_.clear();
}

}  // namespace engine
