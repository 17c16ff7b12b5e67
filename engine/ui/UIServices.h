#pragma once
// UIServices: what the user interface asks of the systems that measure and
// draw text, show pictures and animations, and show or hide the mouse
// pointer. Screens and widgets reach them only through these three small
// interfaces, so that the interface runs (and is tested) with whichever of
// those systems the program has:
//
//   UITextServices& text = GetUITextServices();
//   Vector2 extent = text.GetTextSize(u"Play", "Menu", 16.0f);
//   if (UIImageSequence* picture = GetUIImageLibrary().GetImage(path, true, true)) ...
//
// The installed implementations are set once at start-up (SetUITextServices,
// SetUIImageLibrary, SetUICursorServices); tests install fakes. Without an
// installed one, text is measured by the font system and drawn by the
// renderer (estimated at half its height per character while no font system
// runs), pictures and animations are the animation registry's, and the
// pointer is the cursor system's.

#include <string>

#include "engine/core/UnicodeString.h"
#include "engine/core/math/AABB2d.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"

namespace tesk {

class Clock;
class PlatformInputSystem;
class PlatformRenderer;
class Texture;
class TeskPath;

// Measuring and drawing text in a named font ("" is the current font).
class UITextServices {
 public:
  virtual ~UITextServices() = default;
  // The extent of one line (or of several, separated by '\n').
  virtual Vector2 GetTextSize(const UnicodeString& text, const std::string& font, float height) = 0;
  // The height of the text wrapped to the width.
  virtual float GetWrappedTextHeight(const UnicodeString& text, float width, const std::string& font,
                                     float height) = 0;
  // One line with its top-left corner at the position.
  virtual void DrawText(const Vector2& position, const UnicodeString& text, const std::string& font,
                        const Rgba& colour, float height) = 0;
  // Text wrapped to the box's width and aligned in it (horizontal 0 left,
  // 1 centre, 2 right; vertical 0 top, 1 centre, 2 bottom).
  virtual void DrawTextInBox(const AABB2d& box, const UnicodeString& text, const Rgba& colour,
                             float height, const std::string& font, int horizontal, int vertical) = 0;
};

// A picture or an animation: a sequence of frames over time, owned by the
// library that made it and kept until the program ends.
class UIImageSequence {
 public:
  virtual ~UIImageSequence() = default;
  // The frame shown at that time (seconds since the start); may be null.
  virtual Texture* GetFrameAtTime(double seconds) const = 0;
  virtual bool IsLooping() const = 0;
  // A non-looping sequence that has reached its last frame.
  virtual bool IsOnLastFrame(double seconds) const = 0;
  // A time at which a random frame shows (for sequences started at random).
  virtual double GetRandomStartTime() const { return 0.0; }
};

class UIImageLibrary {
 public:
  virtual ~UIImageLibrary() = default;
  // The one-picture sequence of an image (a data path without extension),
  // made on first use with the wrap or clamp of each direction; a later
  // request for the same path gets the first sequence whatever its wrap.
  // Null when the picture cannot be loaded.
  virtual UIImageSequence* GetImage(const TeskPath& path, bool clampU, bool clampV) = 0;
  // The animation sequence of that name, loaded; null when unknown.
  virtual UIImageSequence* GetAnimation(const std::string& name) = 0;
  // A one-picture sequence showing a texture handed over directly (the
  // texture must outlive its use); null when the library cannot show it.
  virtual UIImageSequence* GetImageOfTexture(Texture* texture) { return nullptr; }
};

class UICursorServices {
 public:
  virtual ~UICursorServices() = default;
  virtual void SetCursorVisible(bool visible) = 0;
  virtual bool IsCursorVisible() const = 0;
};

UITextServices& GetUITextServices();
UIImageLibrary& GetUIImageLibrary();
// The animation registry's pictures and animations (none while it does not run).
UIImageLibrary& GetBuiltinUIImageLibrary();
// Null when no cursor system is installed.
UICursorServices* GetUICursorServices();

// Installs an implementation (not owned; null restores the built-in one).
void SetUITextServices(UITextServices* services);
void SetUIImageLibrary(UIImageLibrary* library);
void SetUICursorServices(UICursorServices* services);

// The renderer the interface draws with: the one installed by
// SetUIRenderer (tests), else the renderer subsystem's; null when none runs.
PlatformRenderer* GetUIRenderer();
void SetUIRenderer(PlatformRenderer* renderer);

// The running input system and the application clock, found through the
// subsystem registry by name ("Input System", "Time System"); null when
// they do not run.
PlatformInputSystem* GetUIInputSystem();
Clock* GetUIApplicationClock();
// The clock of real time: the one installed by SetUIRealTimeClock (tests),
// else the running time system's master clock, whose steps are the real
// time between frames (the application clock's are limited per frame, so
// it falls behind a slow game). Counts a player reads in seconds use it.
Clock* GetUIRealTimeClock();
void SetUIRealTimeClock(Clock* clock);

// The built-in text measure: each character advances half the height, lines
// are the height apart.
Vector2 EstimateTextSize(const UnicodeString& text, float height);

}  // namespace tesk
