// The game object base: players, the default answers, handlers that end
// with their object.
#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

#include "engine/core/EventSystem.h"
#include "game/playfield/GameObject.h"

namespace tesk {
namespace {

// Registers a handler bound to this in its constructor and never removes it itself.
// HandlersEndWithTheirObject therefore shows the GameObject base ending the handler together with
// the object.
class Listener : public GameObject {
 public:
  explicit Listener(int* calls) : m_calls(calls) {
    EventSystem::Get().RegisterHandler("GameObjectTestPing",
                                       boost::bind(&Listener::OnPing, this, boost::placeholders::_1));
  }
  void OnPing(const NamedParams&) { ++*m_calls; }

 private:
  int* m_calls;
};

TEST(GameObject, PlayersSignsAndDefaults) {
  int calls = 0;
  Listener o(&calls);
  EXPECT_EQ(o.GetPlayer(), PLAYER_NONE);
  EXPECT_FALSE(o.IsFinished());
  EXPECT_TRUE(o.IsIdle());
  const struct {
    Players player;
    int sign;
  } cases[] = {{PLAYER_NONE, 1}, {PLAYER_1, 1}, {PLAYER_2, -1}};
  for (const auto& c : cases) {
    o.SetPlayer(c.player);
    EXPECT_EQ(o.GetPlayer(), c.player);
    EXPECT_EQ(o.GetPlayerSign(), c.sign);
  }
}

TEST(GameObject, HandlersEndWithTheirObject) {
  int calls = 0;
  {
    Listener o(&calls);
    EventSystem::Get().FireEvent("GameObjectTestPing");
    EXPECT_EQ(calls, 1);
  }
  // After the scope the object is gone, and the ping reaches no handler.
  EventSystem::Get().FireEvent("GameObjectTestPing");
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tesk
