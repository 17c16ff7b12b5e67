#pragma once
// UIAnimation: a screen's named animation script. Init commands apply once
// when it starts; timed commands sit on a time line in milliseconds and move,
// size, rotate, recolour or rescale the text of the screen's widgets, show,
// hide or teleport them, move or recolour the whole screen, or run console
// lines. The screen plays it on its clock; the screen stack waits for its
// hand-off time before it goes on.
//
//   animation In {
//     init widget Title position = relative 0 -100 color = 255 255 255 0
//     at 0 ms colorWidget Title from 255 255 255 0 to 255 255 255 255 over 400 ms speed = Cosine
//     at 200 ms moveWidget Play from relative -600 0 to relative 0 0 over 300 ms speed = Bounce
//     at 500 ms consoleCommand "Event MenuShown"
//     animHandoffTime 250
//   }

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"

namespace tesk {

class ParseBuffer;
class UIScreen;
class UIWidget;

enum UIAnimCommandType : int {
  UIAC_NONE = 0,
  UIAC_CONSOLE_COMMAND = 1,
  UIAC_MOVE_WIDGET = 2,
  UIAC_ROTATE_WIDGET = 3,
  UIAC_SIZE_WIDGET = 4,
  UIAC_TELEPORT_WIDGET = 5,
  UIAC_COLOR_WIDGET = 6,
  UIAC_SCALE_WIDGET_TEXT = 7,
  UIAC_MOVE_SCREEN = 8,
  UIAC_COLOR_SCREEN = 9,
  UIAC_INIT_WIDGET = 10,
  UIAC_INIT_SCREEN = 11,
  UIAC_SHOW_WIDGET = 12,
  UIAC_HIDE_WIDGET = 13,
};

enum UIAnimMoveKind : int {
  UIAMR_ABSOLUTE = 0,
  UIAMR_RELATIVE = 1,
  UIAMR_FROM_CURRENT = 2,
};

struct UIAnimMoveRelativity {
  int kind = UIAMR_RELATIVE;
  bool screenScaled = false;
};

enum UIAnimInitFlags : unsigned {
  UIAIF_POSITION = 0x1,
  UIAIF_VISIBILITY = 0x2,
  UIAIF_COLOR = 0x4,
  UIAIF_FONT_SCALE = 0x8,
  UIAIF_ROTATION = 0x10,
  UIAIF_SIZE = 0x20,
};

struct UIAnimCommand {
  int m_type = UIAC_NONE;
  unsigned m_initFlags = 0;
  double m_startTime = 0.0;
  double m_duration = 0.0;
  std::string m_consoleCommand;
  UIWidget* m_widget = nullptr;
  UIScreen* m_screen = nullptr;
  UIAnimMoveRelativity m_moveFromRelativity;
  UIAnimMoveRelativity m_moveToRelativity;
  Vector2 m_moveFrom;
  Vector2 m_moveTo;
  Rgba m_colorFrom{255, 255, 255, 255};
  Rgba m_colorTo{255, 255, 255, 255};
  bool m_hidden = false;
  int m_speed = 0;
  float m_scaleFrom = 1.0f;
  float m_scaleTo = 1.0f;
  Vector2 m_sizeFrom;
  Vector2 m_sizeTo;
  float m_rotationFrom = 0.0f;
  float m_rotationTo = 0.0f;

  void ExecuteAtTime(double time);
  void ExecuteAtInit();
};

// The point a relativity and a value give against a base point (canvas
// units). "current" relativities are refused (assertion failure).
Vector2 GetReferencePoint(const UIAnimMoveRelativity& relativity, const Vector2& value, const Vector2& base);

class UIAnimation {
 public:
  UIAnimation() = default;
  UIAnimation(const UIAnimation&) = delete;
  UIAnimation& operator=(const UIAnimation&) = delete;
  ~UIAnimation();

  // Reads the name and the braced script (after the word "animation").
  void Parse(UIScreen* screen, ParseBuffer& buffer);
  void Start();
  // Runs the timed commands due between the two animation times (seconds).
  void Run(double previousTime, double currentTime);

  const std::string& GetName() const { return m_name; }
  double GetLength() const { return m_length; }
  double GetHandoffTime() const { return m_animHandoffTime; }
  bool DoesNotResetWidgetsAtStart() const { return m_doNotResetWidgetsAtStart; }
  std::size_t GetTimedCommandCount() const { return m_timedCommands.size(); }
  std::size_t GetInitCommandCount() const { return m_initCommands.size(); }
  // Drops the commands aimed at the widget (which is being deleted).
  void DropWidgetCommands(const UIWidget* widget);

 private:
  struct ByStartTime {
    bool operator()(const std::unique_ptr<UIAnimCommand>& a, const std::unique_ptr<UIAnimCommand>& b) const;
  };

  std::unique_ptr<UIAnimCommand> ParseTimedCommand(ParseBuffer& buffer, double startTime);
  std::unique_ptr<UIAnimCommand> ParseInitCommand(ParseBuffer& buffer);
  UIWidget* ReadWidget(ParseBuffer& buffer, const char* keyword);
  UIAnimMoveRelativity ReadRelativity(ParseBuffer& buffer);
  double ReadDuration(ParseBuffer& buffer);
  void ParseParameters(ParseBuffer& buffer, UIAnimCommand& command, const char* keyword, bool init);

  UIScreen* m_screen = nullptr;
  std::string m_name;
  std::multiset<std::unique_ptr<UIAnimCommand>, ByStartTime> m_timedCommands;
  std::vector<std::unique_ptr<UIAnimCommand>> m_initCommands;
  double m_length = 0.0;
  double m_animHandoffTime = -1.0;
  bool m_doNotResetWidgetsAtStart = false;
  int m_listLine = -1;  // while a parameter list is read
};

}  // namespace tesk
