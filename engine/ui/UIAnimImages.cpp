// The built-in image library: pictures and animations of the animation
// registry. A picture becomes a one-picture sequence registered under its
// path's name (the first registration of a name keeps its wrap); an
// animation is a named sequence, loaded on first use.

#include <map>
#include <memory>
#include <mutex>

#include "engine/core/Random.h"
#include "engine/files/TeskPath.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"
#include "engine/render/texture/TextureParams.h"
#include "engine/ui/UIServices.h"

namespace tesk {

namespace {

// Adapts one animation sequence to the image interface the UI draws with. Every call forwards to
// the sequence, which must outlive this wrapper.
class AnimSequenceImage : public UIImageSequence {
 public:
  explicit AnimSequenceImage(AnimSequence* sequence) : m_sequence(sequence) {}
  Texture* GetFrameAtTime(double seconds) const override { return m_sequence->GetFrameAtTime(seconds); }
  bool IsLooping() const override { return m_sequence->IsLooping(); }
  bool IsOnLastFrame(double seconds) const override { return m_sequence->IsOnLastFrame(seconds); }
  // Picks a random frame index and turns it into seconds by dividing by the playback rate. For
  // example, 8 frames at rate 4 with index 5 gives 1.25 s. A sequence with no frames, or a rate
  // that is not positive (NaN included), starts at 0.
  double GetRandomStartTime() const override {
    const float rate = m_sequence->GetPlaybackRate();
    if (!m_sequence->HasFrames() || !(rate > 0.0f)) return 0.0;
    return static_cast<double>(Random() % static_cast<int>(m_sequence->GetFrameCount())) / rate;
  }

 private:
  AnimSequence* m_sequence;
};

class AnimImageLibrary : public UIImageLibrary {
 public:
  // An empty relative path or a missing animation system gives null. Otherwise the picture is
  // registered with the requested clamping and then looked up by its relative path.
  UIImageSequence* GetImage(const TeskPath& path, bool clampU, bool clampV) override {
    AnimSystem* anims = GetAnimSystem();
    if (!anims || path.GetRelativePath().empty()) return nullptr;
    TextureParams params;
    params.m_clampU = clampU;
    params.m_clampV = clampV;
    anims->RegisterSequence(path, false, params, true);
    return Wrap(anims->FindSequence(path.GetRelativePath()));
  }
  UIImageSequence* GetImageOfTexture(Texture* texture) override {
    TextureManager* textures = TextureManager::Get();
    if (!texture || !textures) return nullptr;
    // Looks up the name the texture manager holds for this texture and reuses the texture's own
    // clamp settings. A texture without a name gives null.
    const TeskPath name = textures->GetTextureName(texture);
    if (name.GetRelativePath().empty()) return nullptr;
    const TextureParams& params = texture->GetParams();
    return GetImage(name, params.m_clampU, params.m_clampV);
  }
  UIImageSequence* GetAnimation(const std::string& name) override {
    AnimSystem* anims = GetAnimSystem();
    if (!anims || name.empty()) return nullptr;
    anims->LoadSequence(name);
    return Wrap(anims->FindSequence(name));
  }

 private:
  // Caches one wrapper per sequence pointer under the mutex, so repeated requests for the same
  // sequence return the same pointer. A null or frameless sequence gives null and is not cached.
  UIImageSequence* Wrap(AnimSequence* sequence) {
    if (!sequence || !sequence->HasFrames()) return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    std::unique_ptr<AnimSequenceImage>& image = m_images[sequence];
    if (!image) image = std::make_unique<AnimSequenceImage>(sequence);
    return image.get();
  }

  std::mutex m_lock;
  std::map<AnimSequence*, std::unique_ptr<AnimSequenceImage>> m_images;
};

}  // namespace

UIImageLibrary& GetBuiltinUIImageLibrary() {
  // A single instance owns every wrapper it hands out, so they stay valid for the rest of the
  // program.
  static AnimImageLibrary library;
  return library;
}

}  // namespace tesk
