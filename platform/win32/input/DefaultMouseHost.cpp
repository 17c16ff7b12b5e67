// The mouse's view of the game window, the system cursor and the cursor
// system.

#include "compat/win32/Messages.h"
#include "platform/win32/input/Win32Mouse.h"
#include "engine/platform/window/GameRenderWindow.h"

namespace tesk {
namespace {

// A function-local static shared by every host, so the query can be installed before or after any
// host exists.
std::function<bool()>& CursorVisibleQuery() {
  static std::function<bool()> query;
  return query;
}

class GameWindowMouseHost final : public MouseHost {
 public:
  bool GetCursorPos(int& x, int& y) override {
    POINT p{};
    if (!::tesk::GetCursorPos(&p)) return false;
    x = p.x;
    y = p.y;
    return true;
  }
  bool SetCursorPos(int x, int y) override { return ::tesk::SetCursorPos(x, y); }
  void ScreenToClient(int& x, int& y) override {
    // Converts in place; without a render window the coordinates are left unchanged.
    if (GameRenderWindow* w = GetRenderWindow()) w->ScreenToClient(x, y, x, y);
  }
  void ClientToScreen(int& x, int& y) override {
    if (GameRenderWindow* w = GetRenderWindow()) w->ClientToScreen(x, y, x, y);
  }
  unsigned GetClientWidth() override {
    GameRenderWindow* w = GetRenderWindow();
    // With no render window, the client area reads as zero-sized.
    return w ? static_cast<unsigned>(w->GetWidth()) : 0u;
  }
  unsigned GetClientHeight() override {
    GameRenderWindow* w = GetRenderWindow();
    return w ? static_cast<unsigned>(w->GetHeight()) : 0u;
  }
  bool IsCursorVisible() override {
    const auto& query = CursorVisibleQuery();
    // With no query installed, as after the cursor system clears it, the pointer counts as
    // visible.
    return query ? query() : true;
  }
};

}  // namespace

std::unique_ptr<MouseHost> MakeDefaultMouseHost() { return std::make_unique<GameWindowMouseHost>(); }

void Win32Mouse::SetCursorVisibleQuery(std::function<bool()> query) {
  // An empty function uninstalls the query.
  CursorVisibleQuery() = std::move(query);
}

}  // namespace tesk
