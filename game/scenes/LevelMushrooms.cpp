/*
 * Adapts playfield Mushroom objects to the scene's SceneMushroom interface, and installs the
 * adapter as the train links' mushroom lookup.
 */
#include "game/scenes/LevelMushrooms.h"

#include "game/playfield/Mushroom.h"

namespace tesk {

namespace {

class MushroomView : public SceneMushroom {
 public:
  explicit MushroomView(Mushroom& mushroom) : m_mushroom(mushroom) {}
  int GetPlace() const override { return m_mushroom.GetData().row; }
  bool IsAvailable() const override { return m_mushroom.CanGrow(); }
  void Spawn() override { m_mushroom.Spawn(); }
  void Break() override {
    // Asking first leaves an unbreakable mushroom as it is, without an error.
    if (m_mushroom.IsBreakable()) m_mushroom.Break();
  }
  // The key is the mushroom's address, so two views of one mushroom give the same key.
  const void* GetKey() const override { return &m_mushroom; }

 private:
  Mushroom& m_mushroom;
};

}  // namespace

std::unique_ptr<SceneMushroom> ViewMushroom(GameObjectCollideable& object) {
  auto* mushroom = dynamic_cast<Mushroom*>(&object);
  // Any collideable that is not a Mushroom gives null.
  if (!mushroom) return nullptr;
  return std::make_unique<MushroomView>(*mushroom);
}

void InstallLevelMushrooms() { GetSceneTrainLinks().asMushroom = ViewMushroom; }

}  // namespace tesk
