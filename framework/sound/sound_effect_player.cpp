/*
 * Fills a map from clip name to audio source out of a folder of sound files, and plays from it on
 * request. Awake puts the component in the SoundEffectManager slot, Start decodes the files and
 * adds the sources to the same scene object, and OnDestroy empties the slot. A request made
 * through SoundEffectManager::Play arrives at PlaySound, which finds a source only once Start has
 * filled the map.
 */
#include "framework/sound/sound_effect_player.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace Vorlo::Core::Sound {

namespace fs = std::filesystem;

namespace {

bool IsSoundFile(const fs::path& path) {
  std::string ext = path.extension().string();
  // The lambda takes an unsigned char because std::tolower is undefined for negative char values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".wav" || ext == ".ogg" || ext == ".mp3";
}

// The sound files directly in `folder`, by file name; nothing (with a
// warning) when the folder cannot be read.
std::vector<fs::path> SoundFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // With the error_code overloads a failed open or step ends the loop and leaves its reason in ec,
  // instead of throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A code of its own lets an entry whose type cannot be read be skipped without ending the
    // scan.
    std::error_code typeError;
    if (it->is_regular_file(typeError) && IsSoundFile(it->path())) files.push_back(it->path());
  }
  if (ec) {
    engine::Log::Warning("No sound effects loaded: cannot read the folder " + folder.string() + ": " + ec.message());
    return {};
  }
  // Directory order is unspecified; sorting makes it certain which file wins in Start, so pop.wav
  // replaces pop.ogg.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  return files;
}

}  // namespace

SimpleSoundEffectPlayer::SimpleSoundEffectPlayer(const SimpleSoundEffectPlayer& other)
    : Component(other), _volume(other._volume), _soundEffectFolderName(other._soundEffectFolderName) {}

void SimpleSoundEffectPlayer::Awake() { SoundEffectManager::SetPlayer(this); }

void SimpleSoundEffectPlayer::OnDestroy() { SoundEffectManager::SetPlayer(nullptr); }

void SimpleSoundEffectPlayer::Start() {
  _audioSources.clear();
  const std::string& resources = engine::Application::resourcesPath();
  if (resources.empty()) {
    engine::Log::Warning("No sound effects loaded: the app has no resources folder");
    return;
  }
  for (const fs::path& file : SoundFiles(fs::path(resources) / _soundEffectFolderName)) {
    std::shared_ptr<engine::AudioClip> clip;
    try {
      clip = engine::AudioClip::Load(file.string());
    } catch (const std::exception& e) {
      engine::Log::Error("Skipping the sound effect " + file.string() + ": " + e.what());
      continue;
    }
    auto* source = sceneObject()->AddComponent<engine::AudioSource>();
    source->SetVolume(_volume);
    source->SetClip(clip);
    _audioSources[clip->name()] = source;
  }
}

void SimpleSoundEffectPlayer::PlaySound(const std::string& soundName) {
  const auto it = _audioSources.find(soundName);
  // An entry whose Ref yields null is handled like an unknown name.
  engine::AudioSource* source = it == _audioSources.end() ? nullptr : it->second.Get();
  if (!source) {
    engine::Log::Error("Couldn't find sound effect named " + soundName);
    return;
  }
  source->SetTime(0.0f);
  source->Play();
}

std::string SimpleSoundEffectPlayer::ToString() const {
  return (sceneObject() ? sceneObject()->name() : name()) + " (SimpleSoundEffectPlayer)";
}

}  // namespace Vorlo::Core::Sound
