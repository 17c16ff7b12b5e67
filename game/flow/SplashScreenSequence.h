#pragma once
// SplashScreenSequence: what the player sees while the game loads. The
// pictures of the "splash" folder show one after another (2 s each by
// default) with 1 s cross-fades, the last one fading into the logo with its
// loading bar (the lit bar fills in 5 s and starts again); once loading is
// done the game calls FadeOut and the logo fades over the menus in 1 s.
//
//   SplashScreenSequence splash = SplashScreenSequence::FromFolder(2.0f);
//   every frame: splash.Update(dt); splash.Draw();
//   if (splash.GetState() == SplashScreenSequence::kLogoAndLoadingBar) ...
//   splash.FadeOut();  ...  if (splash.IsDone()) delete it
//
// The textures belong to the texture registry: the sequence releases their
// device copies when it ends, it never deletes them.

#include <memory>
#include <vector>

#include "engine/core/StateMachine.h"
#include "engine/core/math/Vector2.h"

namespace tesk {

class Texture;

class SplashScreenSequence {
 public:
  enum State { kNotStarted, kShowingImage, kCrossFading, kLogoAndLoadingBar, kFadingOut, kNumStates };
  enum Event { kShowImage, kImageDone, kImagesDone, kFadeOut, kNumEvents };
  static constexpr double kLoadingBarCycle = 5.0;

  // The given pictures (null entries are allowed where nothing is drawn).
  SplashScreenSequence(float secondsPerImage, std::vector<Texture*> images, Texture* logo, Texture* loadingBar,
                       Texture* loadingBarLit);
  ~SplashScreenSequence();
  SplashScreenSequence(const SplashScreenSequence&) = delete;
  SplashScreenSequence& operator=(const SplashScreenSequence&) = delete;

  // The pictures directly in GamePath/splash (names holding "_alpha" are the
  // alpha pictures of others), the logo and the two bars, from the registry.
  static std::unique_ptr<SplashScreenSequence> FromFolder(float secondsPerImage);

  void Update(double frameDelta);
  void Draw();
  bool IsDone() const { return m_state.GetCurrentState() == kFadingOut && m_fadeAlpha <= 0.0f; }
  int GetState() const { return m_state.GetCurrentState(); }
  void FadeOut() { m_state.HandleEvent(kFadeOut, this); }

  void SetView(const Vector2& centre, const Vector2& size) {
    m_viewCenter = centre;
    m_viewSize = size;
  }
  // Drawing sleeps the main thread this long each frame (leaves the loader room).
  void SetSleepMilliseconds(unsigned milliseconds) { m_sleepMilliseconds = milliseconds; }

  int GetImageIndex() const { return m_imageIndex; }
  double GetImageTimeLeft() const { return m_imageTimeLeft; }
  float GetFadeAlpha() const { return m_fadeAlpha; }
  float GetLoadingBarFill() const { return m_loadingBarFill; }
  std::size_t GetImageCount() const { return m_images.size(); }
  // The logo screen is showing (alone, or under a fading picture).
  bool ShowsLogo() const;
  // The bar is drawn (the logo screen, not while fading out).
  bool ShowsLoadingBar() const { return ShowsLogo() && GetState() != kFadingOut; }

 private:
  void ShowImageUpdate();
  void Advance();
  void StartFade();
  void CrossFadeUpdate();
  void AdvanceLoadingBar();
  void FadeOutUpdate();
  bool ImagesDone() const;
  void DrawPicture(Texture* texture, int alpha);
  void DrawLogoScreen();

  std::vector<Texture*> m_images;
  int m_imageIndex = -1;
  Texture* m_fadingImage = nullptr;
  float m_secondsPerImage;
  double m_imageTimeLeft;
  Texture* m_logo;
  Texture* m_loadingBar;
  Texture* m_loadingBarLit;
  float m_loadingBarFill = 0.0f;
  float m_fadeAlpha = 0.0f;
  double m_fadeRate = 1.0;
  double m_frameDelta = 0.0;
  double m_loadingBarTime = 0.0;
  unsigned m_sleepMilliseconds = 15;
  StateMachine<SplashScreenSequence, kNumStates, kNumEvents> m_state{kNotStarted, "<<Not Set>>"};
  Vector2 m_viewCenter{455, 256};
  Vector2 m_viewSize{910, 512};
};

}  // namespace tesk
