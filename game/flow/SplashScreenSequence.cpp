/*
 * Runs the loading splash as a state machine. The constructor wires the transitions and callbacks
 * and enters kShowingImage at once. Update stores the frame delta for the current state's
 * callback, and Draw renders from the resulting index, fade alpha and bar fill. Each picture
 * counts down, then a cross-fade shows the next picture, or the logo screen, beneath the outgoing
 * one. The fade after FadeOut clamps at zero, which IsDone watches.
 */
#include "game/flow/SplashScreenSequence.h"

#include "engine/core/app/ThreadSystem.h"
#include "engine/core/math/Rgba.h"
#include "engine/files/FileTree.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"

namespace tesk {

namespace {

// Strips only an extension after the last slash: "splash/a.png" gives "splash/a", while "v1.0/pic"
// stays whole.
std::string WithoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

// A registry texture whose picture decodes; null otherwise.
Texture* LoadNow(TextureManager* textures, const std::string& name, bool permanent) {
  // A texture whose decode or device load fails has its device copy released and yields null, so
  // callers skip it.
  Texture* texture = textures->GetTexture(TeskPath("GameDataPath", name));
  if (!texture) return nullptr;
  if (permanent) texture->SetPermanent();
  if (!texture->LoadImageData() || !texture->Load()) {
    texture->Release();
    return nullptr;
  }
  return texture;
}

}  // namespace

SplashScreenSequence::SplashScreenSequence(float secondsPerImage, std::vector<Texture*> images, Texture* logo,
                                           Texture* loadingBar, Texture* loadingBarLit)
    : m_images(std::move(images)),
      m_secondsPerImage(secondsPerImage),
      m_imageTimeLeft(secondsPerImage),
      m_logo(logo),
      m_loadingBar(loadingBar),
      m_loadingBarLit(loadingBarLit) {
  // With no pictures the index stays -1, which ImagesDone counts as finished, so the logo screen
  // draws from the start.
  if (!m_images.empty()) m_imageIndex = 0;
  // Pictures and cross-fades alternate until kImagesDone; kFadeOut is wired only from the logo
  // screen.
  m_state.AddTransition(kNotStarted, kShowImage, kShowingImage);
  m_state.AddTransition(kCrossFading, kShowImage, kShowingImage);
  m_state.AddTransition(kShowingImage, kImageDone, kCrossFading);
  m_state.AddTransition(kShowingImage, kImagesDone, kCrossFading);
  m_state.AddTransition(kCrossFading, kImagesDone, kLogoAndLoadingBar);
  m_state.AddTransition(kLogoAndLoadingBar, kFadeOut, kFadingOut);
  m_state.AddUpdateCallback(kShowingImage, &SplashScreenSequence::ShowImageUpdate);
  m_state.AddEnterCallback(kCrossFading, &SplashScreenSequence::StartFade);
  m_state.AddUpdateCallback(kCrossFading, &SplashScreenSequence::CrossFadeUpdate);
  m_state.AddUpdateCallback(kLogoAndLoadingBar, &SplashScreenSequence::AdvanceLoadingBar);
  m_state.AddEnterCallback(kFadingOut, &SplashScreenSequence::StartFade);
  m_state.AddUpdateCallback(kFadingOut, &SplashScreenSequence::FadeOutUpdate);
  m_state.HandleEvent(kShowImage, this);
}

SplashScreenSequence::~SplashScreenSequence() {
  // The registry owns the textures (and deletes them at shutdown); only the
  // splash pictures' device copies go now. The logo and bars are permanent.
  for (Texture* image : m_images) {
    if (image) image->Release();
  }
}

std::unique_ptr<SplashScreenSequence> SplashScreenSequence::FromFolder(float secondsPerImage) {
  std::vector<Texture*> images;
  Texture* logo = nullptr;
  Texture* bar = nullptr;
  Texture* lit = nullptr;
  TextureManager* textures = TextureManager::Get();
  PlatformFileSystem* files = PlatformFileSystem::GetActive();
  if (textures && files) {
    for (const TeskPath& file : files->GetFileList(TeskPath("GameDataPath", "splash"), ".*", false, kListFiles)) {
      const std::string name = WithoutExtension(file.GetRelativePath());
      // Pictures that fail to load are dropped, so m_images may be shorter than the listing.
      if (name.find("_alpha") != std::string::npos) continue;
      if (Texture* image = LoadNow(textures, name, false)) images.push_back(image);
    }
    // These load even when there are no pictures; any of them may be null, and drawing skips null
    // textures.
    logo = LoadNow(textures, "gfx/logo/zemtilogo", true);
    bar = LoadNow(textures, "gfx/logo/Load bar/loading_bar", true);
    lit = LoadNow(textures, "gfx/logo/Load bar/loading_bar_lit", true);
  }
  return std::make_unique<SplashScreenSequence>(secondsPerImage, std::move(images), logo, bar, lit);
}

void SplashScreenSequence::Update(double frameDelta) {
  m_frameDelta = frameDelta;
  m_state.Update(this);
}

void SplashScreenSequence::ShowImageUpdate() {
  // With no pictures, kImagesDone leads into a cross-fade with nothing fading, which hands over to
  // the logo screen after about 1 s.
  if (m_images.empty()) {
    m_imageIndex = -1;
    m_state.HandleEvent(kImagesDone, this);
    return;
  }
  m_imageTimeLeft -= m_frameDelta;
  if (m_imageTimeLeft <= 0.0) Advance();
}

void SplashScreenSequence::Advance() {
  // The last picture keeps its index with its time at or below zero, which makes ImagesDone true
  // during the final fade.
  if (m_imageIndex + 1 >= static_cast<int>(m_images.size())) {
    // The last picture fades into the logo.
    m_fadingImage = m_images.back();
    m_state.HandleEvent(kImagesDone, this);
    return;
  }
  // The next picture shows beneath the outgoing one; its reset timer only runs once the fade ends.
  m_fadingImage = m_images[m_imageIndex];
  ++m_imageIndex;
  m_imageTimeLeft = m_secondsPerImage;
  m_state.HandleEvent(kImageDone, this);
}

void SplashScreenSequence::StartFade() {
  // Fades start at full opacity and lose m_frameDelta*m_fadeRate per frame, so at rate 1 sixty
  // 1/60 s frames reach zero.
  m_fadeAlpha = 1.0f;
  m_fadeRate = 1.0;
}

bool SplashScreenSequence::ImagesDone() const {
  return m_imageIndex == -1 ||
         (m_imageIndex == static_cast<int>(m_images.size()) - 1 && m_imageTimeLeft <= 0.0);
}

bool SplashScreenSequence::ShowsLogo() const { return ImagesDone(); }

void SplashScreenSequence::CrossFadeUpdate() {
  // The bar starts moving only in the fade into the logo.
  const bool done = ImagesDone();
  if (done) AdvanceLoadingBar();
  m_fadeAlpha -= static_cast<float>(m_frameDelta * m_fadeRate);
  if (m_fadeAlpha <= 0.0f) {
    m_fadeAlpha = 0.0f;
    m_state.HandleEvent(done ? kImagesDone : kShowImage, this);
  }
}

void SplashScreenSequence::AdvanceLoadingBar() {
  m_loadingBarTime += m_frameDelta;
  while (m_loadingBarTime > kLoadingBarCycle) m_loadingBarTime -= kLoadingBarCycle;
  m_loadingBarFill = static_cast<float>(m_loadingBarTime / kLoadingBarCycle);
  if (m_loadingBarFill < 0.0f) m_loadingBarFill = 0.0f;
}

void SplashScreenSequence::FadeOutUpdate() {
  AdvanceLoadingBar();
  m_fadeAlpha -= static_cast<float>(m_frameDelta * m_fadeRate);
  if (m_fadeAlpha < 0.0f) m_fadeAlpha = 0.0f;
}

void SplashScreenSequence::DrawPicture(Texture* texture, int alpha) {
  PlatformRenderer* renderer = GetRenderer();
  if (!renderer || !texture) return;
  const float height = m_viewSize.y;
  const float textureHeight = texture->GetHeight();
  // The picture is scaled to the view height with its aspect kept: a 1024x768 texture in a
  // 512-high view is about 683 wide, and zero height gives zero width.
  const float width = textureHeight > 0 ? height * texture->GetWidth() / textureHeight : 0.0f;
  renderer->DrawTexturedRectCentered2d(texture, m_viewCenter, Vector2(width, height), 0.0f, Vector2(1, 1),
                                       Rgba(255, 255, 255, alpha));
}

void SplashScreenSequence::DrawLogoScreen() {
  // Only the fade-out dims the logo; during the cross-fade it stays opaque beneath the picture.
  const int alpha = GetState() == kFadingOut ? static_cast<int>(m_fadeAlpha * 255.0f) : 255;
  DrawPicture(m_logo, alpha);
  PlatformRenderer* renderer = GetRenderer();
  if (GetState() == kFadingOut || !renderer || !m_loadingBar) return;
  float bottom = 512.0f;
  // The bar sits 20 above the canvas bottom (512 without a window), centred on the view with its
  // half width truncated.
  if (GameRenderWindow* window = GetRenderWindow()) bottom = window->GetCanvasRect().maxs.y;
  const Vector2 size = m_loadingBar->GetSize();
  const Vector2 corner(m_viewCenter.x - static_cast<float>(static_cast<int>(size.x) / 2), bottom - size.y - 20.0f);
  renderer->DrawTexturedRect2d(m_loadingBar, corner, corner + size, Vector2(0, 0), Vector2(1, 1), 0.0f, Vector2(1, 1),
                               Rgba::kWhite);
  if (m_loadingBarLit && m_loadingBarFill > 0.0f) {
    const Vector2 lit = m_loadingBarLit->GetSize();
    // Width and right texture coordinate both scale by the fill, so the lit bar is cropped, not
    // squeezed: at 0.5 it shows the left half of its texture.
    renderer->DrawTexturedRect2d(m_loadingBarLit, corner, corner + Vector2(lit.x * m_loadingBarFill, lit.y),
                                 Vector2(0, 0), Vector2(m_loadingBarFill, 1), 0.0f, Vector2(1, 1), Rgba::kWhite);
  }
}

void SplashScreenSequence::Draw() {
  // The fading picture is drawn after this base layer, so it lies on top.
  if (ImagesDone()) {
    DrawLogoScreen();
  } else {
    DrawPicture(m_images[m_imageIndex], 255);
  }
  if (GetState() == kCrossFading && m_fadingImage) {
    DrawPicture(m_fadingImage, static_cast<int>(m_fadeAlpha * 255.0f));
  }
  if (m_sleepMilliseconds > 0) {
    if (ThreadSystem* threads = GetThreadSystem()) threads->Sleep(m_sleepMilliseconds);
  }
}

}  // namespace tesk
