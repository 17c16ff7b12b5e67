#pragma once
// Scryer: the campaign map's pointer. The mouse moves it over the map while
// the system cursor is hidden (the map hides it when it shows its HUD);
// the map keeps it on the visible map where the mouse moved it on the
// screen, eases its view after it and asks what lies under its hot spot
// (5 units above its centre).
//
//   Scryer scryer(&map);          // centred on the visible canvas
//   every frame: scryer.Update(); ... scryer.Draw(map drawing offset);
//   scryer.GetHotspot();          // where clicks and hovering count
//
// The picture shows whether the player owns the artifact "Scryer" (state 1)
// or not (state 0) and, once it is owned, which item the HUD selected
// ("CampaignMapArtifactSelected"): an artifact with fragments still to find
// turns it into the searching scryer (state 2), whose wider radius reveals
// the fragments it passes over ("FindFragment"; all at once with the Horus
// statue); a finished item only changes the picture (states 4 to 9).
// "CampaignMapResetArtifactSelection" puts it back to the resting state.
// Every update while the map takes input it also shows the map help of
// what lies under it ("DisplayMapHelp", "Reset" when it leaves).
//
// Main thread only (made on the map's loader thread while nothing uses it).

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/math/Vector2.h"

namespace tesk {

class CampaignMap;
class EffectEmitter;
class NamedParams;

class Scryer {
 public:
  // What the pointer reads of the mouse each update: the movement since the
  // last frame in canvas units, and whether the system cursor is shown.
  struct PointerInput {
    Vector2 delta;
    bool cursorVisible = true;
  };
  using InputSource = std::function<PointerInput()>;

  explicit Scryer(CampaignMap* map);
  ~Scryer();
  Scryer(const Scryer&) = delete;
  Scryer& operator=(const Scryer&) = delete;

  // Once per frame from the map's sequence: takes up the scryer once owned,
  // then follows the mouse while the cursor is hidden (the first hidden
  // frame ignores its movement).
  void Update();
  // Advances the pointer's effect (called by the map's Update).
  void UpdateEffects(double dt);
  // Draws the picture of the state centred on the position + drawOffset.
  void Draw(const Vector2& drawOffset);

  Vector2 GetHotspot() const { return m_position + m_hotspotOffset; }
  // 32; while searching (states 2, 3) "ScryeRadius" scaled by the
  // adventure's difficulty.
  float GetDetectionRadius() const;
  // The fragment belongs to the selected artifact (false when unknown).
  bool IsFragmentOfSelectedArtifact(const std::string& fragmentName) const;

  // "CampaignMapArtifactSelected" ("Params", else "ArtifactName").
  void OnCampaignMapArtifactSelected(const NamedParams& params);
  // "CampaignMapResetArtifactSelection".
  void OnCampaignMapResetArtifactSelection(const NamedParams& params);
  // The search of states 2 and 6: reveals the fragments within reach.
  void RevealFragment();
  // Shows the map help of what lies under the hot spot.
  void UpdateHoverHelp();
  // Back to the resting state (the map clearing its effects).
  void ResetState() { m_state = m_baseState; }

  const Vector2& GetPosition() const { return m_position; }
  // The map moves the pointer (to a city, keeping it on the map).
  void SetPosition(const Vector2& position) { m_position = position; }
  // The map puts the pointer somewhere of its own accord; the view follows
  // at once (TakePlaced answers true once after it).
  void PlaceAt(const Vector2& position) {
    m_position = m_lastPosition = position;
    m_placed = true;
  }
  // The map comes up again (after a journey): what the pointer showed
  // before is forgotten, so it has left nothing and sends no "Reset" over
  // the help the map puts up then.
  void ForgetHover() {
    m_helpShown = false;
    m_lastHelpId.clear();
  }
  // Something else took the help window (the city panel's answer to a
  // click): the next update asks again for the help of what lies under the
  // pointer.
  void ForgetLastHelp() { m_lastHelpId.clear(); }
  bool TakePlaced() { return std::exchange(m_placed, false); }
  // A frame in which a panel or dialog over the map has the pointer: the
  // scryer stays where it is, searches nothing, and the first frame after
  // ignores the mouse's jump, as after the system cursor was shown.
  void Hold() {
    m_lastPosition = m_position;
    m_cursorWasVisible = true;
  }
  int GetState() const { return m_state; }
  int GetBaseState() const { return m_baseState; }
  const std::string& GetSelectedArtifact() const { return m_selectedArtifact; }
  const Vector2& GetHotspotOffset() const { return m_hotspotOffset; }

  // Where the mouse is read (the platform's input and cursor by default).
  void SetInputSource(InputSource source) { m_input = std::move(source); }
  static PointerInput ReadPlatformInput();
  // The picture of a state ("gfx/Campaign_Map/Scryer/...", data path).
  static const char* GetStateTexture(int state);
  // Asks the texture registry for the picture of every state, so that the
  // loading channel open around the caller (the map's loader) reads them
  // with the map instead of at their first draw.
  static void RequestStateTextures();

 private:
  CampaignMap* m_map;
  std::unique_ptr<EffectEmitter> m_emitter;
  std::string m_effectName;
  int m_baseState = 0;
  int m_state = 0;
  Vector2 m_position;
  Vector2 m_hotspotOffset{0.0f, -5.0f};
  Vector2 m_lastPosition;
  bool m_cursorWasVisible = true;
  bool m_placed = false;
  bool m_helpShown = false;
  std::string m_lastHelpId;
  std::string m_selectedArtifact;
  InputSource m_input;
  struct Subscriptions;
  std::unique_ptr<Subscriptions> m_subscriptions;
};

}  // namespace tesk
