/*
 * Reads a screen's animation script into init commands and timed commands sorted by start time,
 * and plays them against the screen's widgets and offset. Parse walks the braced block and hands
 * each "at" or "init" entry to ParseTimedCommand or ParseInitCommand, which use ReadWidget,
 * ReadRelativity and ReadDuration; ParseParameters reads the optional "name = value" pairs that
 * end a command's line. An error inside one command is thrown as DroppedCommand, reported, and
 * that command is skipped so reading continues. Start resets the widgets and applies the init
 * commands once; Run is then called with successive time pairs. Widgets are looked up once, at
 * parse time, so they must exist before the animation is parsed.
 */
#include "engine/ui/UIAnimation.h"

#include <algorithm>

#include "engine/core/Interpolation.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/TeskException.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/ui/UIParseSupport.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIWidget.h"

namespace tesk {

namespace {

// Unit name that RequireMoreText uses in its end-of-text messages.
constexpr const char* kUnit = "UIAnimation";

// Every keyword and parameter name in the script is matched without regard to case.
bool Is(const std::string& word, const char* name) { return CompareNoCase(word, name) == 0; }

// The visible canvas rectangle as the render window stored it.
AABB2d GetAnimationViewRect() {
  // The viewport is used only when it has a positive area. Otherwise, for example before the
  // window has a size, the UI visible rectangle is used.
  if (GameRenderWindow* window = GetRenderWindow()) {
    const AABB2d rect = window->GetViewportRect();
    if (rect.GetWidth() > 0.0f && rect.GetHeight() > 0.0f) return rect;
  }
  return GetUIVisibleRect();
}

void RunConsoleLine(const std::string& line) {
  // Without a command system the line is dropped and nothing is reported.
  if (CommandSystem* commands = CommandSystem::Get()) commands->ExecuteTriggeredCommandString(line, "Screen animation command");
}

// The index into kShapes is what gets stored as a command's speed, so the order of the array fixes
// the stored values. On an unknown name the caller receives known false and turns it into a syntax
// error.
int ShapeByName(const std::string& name, bool* known) {
  static const char* const kShapes[] = {"Linear", "Cosine", "ThinkOfAName", "Bounce"};
  for (int k = 0; k < 4; ++k) {
    if (Is(name, kShapes[k])) {
      *known = true;
      return k;
    }
  }
  *known = false;
  return kShapeLinear;
}

// Thrown inside one command's reading; the command is dropped and reading
// goes on with the next line.
struct DroppedCommand {
  std::string message;
  int line = -1;
};

}  // namespace

// Screen scaling treats the value as a fraction of the view's width and height, ignoring the
// view's corner. For example, 0.5 0.25 on an 800×600 view gives 400 150. That point is then
// returned as is for absolute, or added to the base for relative.
Vector2 GetReferencePoint(const UIAnimMoveRelativity& relativity, const Vector2& value, const Vector2& base) {
  Vector2 point = value;
  if (relativity.screenScaled) {
    const AABB2d rect = GetAnimationViewRect();
    point = Vector2(point.x * rect.GetWidth(), point.y * rect.GetHeight());
  }
  if (relativity.kind == UIAMR_ABSOLUTE) return point;
  if (relativity.kind == UIAMR_RELATIVE) return base + point;
  // Not supported: reported, and the base point stands.
  LogSystem::Get().LogColored(Rgba::kRed, "GetReferencePoint() - UIAMR_FROM_CURRENT not yet implemented!\n");
  return base;
}

// --- commands -------------------------------------------------------------------

void UIAnimCommand::ExecuteAtTime(double time) {
  // A zero duration gives fraction 1, so the command jumps to its end value. For example, a
  // command starting at 0.2 s with 0.3 s duration, run at 0.35 s, gets (0.35-0.2)/0.3 = 0.5. The
  // clamp makes late calls land exactly on the end value.
  float fraction = 1.0f;
  if (m_duration > 0.0) {
    fraction = static_cast<float>(std::clamp((time - m_startTime) / m_duration, 0.0, 1.0));
  }
  switch (m_type) {
    case UIAC_CONSOLE_COMMAND:
      RunConsoleLine(m_consoleCommand);
      break;
    case UIAC_MOVE_WIDGET:
      if (m_widget) {
        // Both ends are measured from the widget's defined layout position, never its current one,
        // so "relative 0 0" means where the layout put it.
        const Vector2 from = GetReferencePoint(m_moveFromRelativity, m_moveFrom, m_widget->m_definedPosition);
        const Vector2 to = GetReferencePoint(m_moveToRelativity, m_moveTo, m_widget->m_definedPosition);
        m_widget->m_currentPosition = InterpolateVector2(kInterpolationLinear, from, to, fraction, m_speed);
      }
      break;
    case UIAC_MOVE_SCREEN:
      if (m_screen) {
        // The view's low corner is added to the base so that absolute targets are canvas points,
        // then subtracted again to store an offset. For example, with mins (100,0), defined offset
        // (0,0) and absolute target (100,50), the final offset is (0,50).
        const Vector2 low = GetAnimationViewRect().mins;
        const Vector2 base = m_screen->m_definedOffset + low;
        const Vector2 from = GetReferencePoint(m_moveFromRelativity, m_moveFrom, base);
        const Vector2 to = GetReferencePoint(m_moveToRelativity, m_moveTo, base);
        m_screen->m_currentOffset = InterpolateVector2(kInterpolationLinear, from, to, fraction, m_speed) - low;
      }
      break;
    case UIAC_TELEPORT_WIDGET:
      if (m_widget) {
        // Teleports ignore the fraction and always set the end point.
        m_widget->m_currentPosition = GetReferencePoint(m_moveToRelativity, m_moveTo, m_widget->m_definedPosition);
      }
      break;
    case UIAC_SIZE_WIDGET:
      if (m_widget) m_widget->m_size = InterpolateVector2(kInterpolationLinear, m_sizeFrom, m_sizeTo, fraction, m_speed);
      break;
    case UIAC_ROTATE_WIDGET:
      if (m_widget) {
        m_widget->m_rotation =
            InterpolateScalar(kInterpolationLinear, m_rotationFrom, m_rotationTo, fraction, m_speed);
      }
      break;
    case UIAC_COLOR_WIDGET:
      if (m_widget) {
        m_widget->m_currentColor = InterpolateRgba(kInterpolationLinear, m_colorFrom, m_colorTo, fraction, m_speed);
      }
      break;
    case UIAC_SCALE_WIDGET_TEXT:
      if (m_widget) {
        m_widget->m_textScale = InterpolateScalar(kInterpolationLinear, m_scaleFrom, m_scaleTo, fraction, m_speed);
      }
      break;
    case UIAC_COLOR_SCREEN:
      if (m_screen) m_screen->m_color = InterpolateRgba(kInterpolationLinear, m_colorFrom, m_colorTo, fraction, m_speed);
      break;
    case UIAC_SHOW_WIDGET:
      if (m_widget) m_widget->SetVisible(false);
      break;
    case UIAC_HIDE_WIDGET:
      if (m_widget) m_widget->SetVisible(true);
      break;
    default:
      break;
  }
}

// A console command in the init list runs once, right here. Init widget and init screen commands
// apply only the fields whose flag bits ParseParameters set. Any other type does nothing.
void UIAnimCommand::ExecuteAtInit() {
  if (m_type == UIAC_CONSOLE_COMMAND) {
    ExecuteAtTime(0.0);
    return;
  }
  const bool widget = m_type == UIAC_INIT_WIDGET && m_widget;
  const bool screen = m_type == UIAC_INIT_SCREEN && m_screen;
  // An init command whose widget or screen pointer is null is ignored.
  if (!widget && !screen) return;
  if (m_initFlags & UIAIF_POSITION) {
    if (widget) {
      m_widget->m_currentPosition = GetReferencePoint(m_moveToRelativity, m_moveTo, m_widget->m_definedPosition);
    } else {
      // A screen's init position is measured from its defined offset alone, without the view's low
      // corner that MOVE_SCREEN adds.
      m_screen->m_currentOffset = GetReferencePoint(m_moveToRelativity, m_moveTo, m_screen->m_definedOffset);
    }
  }
  if ((m_initFlags & UIAIF_VISIBILITY) && widget) m_widget->SetVisible(m_hidden);
  if (m_initFlags & UIAIF_COLOR) {
    if (widget) {
      m_widget->m_currentColor = m_colorTo;
    } else {
      m_screen->m_color = m_colorTo;
    }
  }
  // Font scale, size and rotation flags are only ever set for widget inits, so a screen stops
  // here.
  if (!widget) return;
  if (m_initFlags & UIAIF_FONT_SCALE) m_widget->m_textScale = m_scaleTo;
  if (m_initFlags & UIAIF_SIZE) m_widget->m_size = m_sizeTo;
  if (m_initFlags & UIAIF_ROTATION) m_widget->m_rotation = m_rotationTo;
}

// --- the animation ------------------------------------------------------------------

bool UIAnimation::ByStartTime::operator()(const std::unique_ptr<UIAnimCommand>& a,
                                          const std::unique_ptr<UIAnimCommand>& b) const {
  // The multiset inserts equal keys after the existing ones, so commands with the same start time
  // keep their file order.
  return a->m_startTime < b->m_startTime;
}

UIAnimation::~UIAnimation() = default;

void UIAnimation::Parse(UIScreen* screen, ParseBuffer& buffer) {
  m_screen = screen;
  m_length = 0.0;
  m_animHandoffTime = -1.0;
  m_doNotResetWidgetsAtStart = false;
  RequireMoreText(buffer, kUnit, "an animation's name");
  m_name = buffer.ReadString();
  RequireMoreText(buffer, kUnit, "animation '" + m_name + "'");
  buffer.ExpectChar('{');
  for (;;) {
    RequireMoreText(buffer, kUnit, "animation '" + m_name + "'");
    if (buffer.PeekChar() == '}') break;
    const std::string word = buffer.ReadString();
    if (Is(word, "at")) {
      // Script times are in milliseconds and stored in seconds, so "at 200 ms" gives 0.2.
      const double start = buffer.ReadNumber() * 0.001;
      buffer.ExpectWord("ms");
      // A null result means the command was dropped and already reported.
      if (auto command = ParseTimedCommand(buffer, start)) m_timedCommands.insert(std::move(command));
    } else if (Is(word, "init")) {
      if (auto command = ParseInitCommand(buffer)) m_initCommands.push_back(std::move(command));
    } else if (Is(word, "animHandoffTime")) {
      m_animHandoffTime = buffer.ReadNumber() * 0.001;
    } else if (Is(word, "doNotResetWidgetsAtStart")) {
      m_doNotResetWidgetsAtStart = true;
    } else {
      ReportUIParse(buffer, "Parse error in UI definition file; unknown UI animation attribute \"" + word +
                                "\" in animation \"" + m_name + "\"");
      // After an unknown word the rest of its entry is skipped, and the loop resumes at the next
      // word.
      SkipUnknownEntry(buffer);
    }
  }
  buffer.ExpectChar('}');
  for (const auto& command : m_timedCommands) {
    // The length is the latest end of any timed command. For example, "at 0 ms … over 400 ms" and
    // "at 200 ms … over 300 ms" give max(0.4, 0.5) = 0.5 s.
    m_length = std::max(m_length, command->m_startTime + command->m_duration);
  }
  // -1 marks "not given". The default hand-off is 1 ms after the length, so a script that writes
  // -1 gets this default as well.
  if (m_animHandoffTime == -1.0) m_animHandoffTime = m_length + 0.001;
}

// Consumes the widget's name and looks it up in the screen. On failure it throws DroppedCommand,
// which the calling command reader reports and skips; without a screen every lookup fails.
UIWidget* UIAnimation::ReadWidget(ParseBuffer& buffer, const char* keyword) {
  const int line = GetUIParseLine(buffer);
  const std::string name = buffer.ReadString();
  UIWidget* widget = m_screen ? m_screen->FindWidget(name) : nullptr;
  if (widget) return widget;
  const std::string screen = m_screen ? m_screen->GetName() : std::string("NULL");
  std::string message;
  if (Is(keyword, "moveWidget")) {
    FormatToString(message, "Failed to load widget \"%s\" in UI screen \"%s\"", name.c_str(), screen.c_str());
  } else {
    FormatToString(message,
                   "In screen \"%s\", animation \"%s\" refers to widget \"%s\" in a \"%s\" command (line %d); "
                   "no such widget has been defined for that screen! (Widgets must be declared before "
                   "animations... did you do this?)",
                   screen.c_str(), m_name.c_str(), name.c_str(), keyword, line);
  }
  throw DroppedCommand{message, line};
}

UIAnimMoveRelativity UIAnimation::ReadRelativity(ParseBuffer& buffer) {
  // Inside a parameter list the line is the command's.
  const int line = m_listLine >= 0 ? m_listLine : GetUIParseLine(buffer);
  const std::string word = buffer.ReadString();
  struct Entry {
    const char* word;
    int kind;
    bool scaled;
  };
  // Each screen-prefixed word has the same kind as its plain form, with screen scaling switched
  // on.
  static const Entry kWords[] = {{"relative", UIAMR_RELATIVE, false},      {"current", UIAMR_FROM_CURRENT, false},
                                 {"absolute", UIAMR_ABSOLUTE, false},      {"screenRelative", UIAMR_RELATIVE, true},
                                 {"screenCurrent", UIAMR_FROM_CURRENT, true}, {"screenAbsolute", UIAMR_ABSOLUTE, true}};
  for (const Entry& entry : kWords) {
    if (Is(word, entry.word)) return UIAnimMoveRelativity{entry.kind, entry.scaled};
  }
  std::string message;
  FormatToString(message,
                 "In screen \"%s\", animation \"%s\", encountered unknown movement relative type \"%s\" (line %d); "
                 "valid types are: \"relative\", \"parent\", \"current\", and \"absolute\"",
                 m_screen ? m_screen->GetName().c_str() : "NULL", m_name.c_str(), word.c_str(), line);
  throw DroppedCommand{message, line};
}

double UIAnimation::ReadDuration(ParseBuffer& buffer) {
  // The number must be followed by the word "ms". The value is converted to seconds, so "over 300
  // ms" gives 0.3.
  const double duration = buffer.ReadNumber() * 0.001;
  buffer.ExpectWord("ms");
  return duration;
}

void UIAnimation::ParseParameters(ParseBuffer& buffer, UIAnimCommand& command, const char* keyword, bool init) {
  // The rest of the command's own line (blanks skipped, never a line
  // break, so that a command without parameters leaves the next line alone).
  const int line = buffer.GetLineAt(buffer.GetPosition());
  // Stopping at "}" as well as at a line break leaves a closing brace on the same line for Parse
  // to read.
  const std::string text = buffer.ReadUntilAny("}\n", true);
  // The list gets its own buffer that throws syntax errors, so a bad parameter can be caught below
  // without disturbing the main buffer.
  ParseBuffer list(text, buffer.GetName(), ParseBuffer::kThrowSyntaxErrors);
  m_listLine = line;
  // Resets m_listLine on every way out, including exceptions not caught here. Later relativity
  // reads on the main buffer then use their own line.
  struct ListDone {
    int& listLine;
    ~ListDone() { listLine = -1; }
  } done{m_listLine};
  try {
    while (!list.IsAtEnd()) {
      std::string name = list.ReadIdentifier();
      // Anything that is not an identifier is read as a token, so a stray symbol becomes a name
      // and ends in "Unknown parameter".
      if (name.empty()) name = list.ReadToken();
      // Timed commands accept only speed. Position and color work for both init kinds, while show,
      // hide, fontSizeScale, size and rotation are accepted only for widget inits.
      if (!init && Is(name, "speed")) {
        list.ExpectChar('=');
        const std::string shape = list.ReadString();
        bool known = false;
        const int value = ShapeByName(shape, &known);
        if (!known) throw SyntaxErrorException("GetParametricShapeByName : Invalid parametric shape " + shape);
        command.m_speed = value;
      } else if (init && Is(name, "position")) {
        list.ExpectChar('=');
        command.m_moveToRelativity = ReadRelativity(list);
        command.m_moveTo = list.ReadVector2();
        command.m_initFlags |= UIAIF_POSITION;
      } else if (init && command.m_type == UIAC_INIT_WIDGET && (Is(name, "show") || Is(name, "hide"))) {
        command.m_hidden = Is(name, "hide");
        command.m_initFlags |= UIAIF_VISIBILITY;
      } else if (init && Is(name, "color")) {
        list.ExpectChar('=');
        command.m_colorTo = ReadUIColor(list);
        command.m_initFlags |= UIAIF_COLOR;
      } else if (init && command.m_type == UIAC_INIT_WIDGET && Is(name, "fontSizeScale")) {
        list.ExpectChar('=');
        command.m_scaleTo = list.ReadFloat();
        command.m_initFlags |= UIAIF_FONT_SCALE;
      } else if (init && command.m_type == UIAC_INIT_WIDGET && Is(name, "size")) {
        list.ExpectChar('=');
        command.m_sizeTo = list.ReadVector2();
        command.m_initFlags |= UIAIF_SIZE;
      } else if (init && command.m_type == UIAC_INIT_WIDGET && Is(name, "rotation")) {
        list.ExpectChar('=');
        command.m_rotationTo = list.ReadFloat();
        command.m_initFlags |= UIAIF_ROTATION;
      } else {
        throw SyntaxErrorException("Unknown parameter: " + name);
      }
    }
  } catch (const SyntaxErrorException& e) {
    // The rest of the list is dropped; the command keeps what it read.
    ReportUIParse(buffer,
                  "Parse error in screen \"" + (m_screen ? m_screen->GetName() : std::string("NULL")) +
                      "\", anim \"" + m_name + "\", " + keyword + " command:\n" + e.GetMessage(),
                  line);
  } catch (const DroppedCommand& dropped) {
    // An unknown relativity inside the list is reported here, and the command is still kept with
    // whatever it had already read.
    ReportUIParse(buffer, dropped.message, dropped.line);
  }
}

// After "at N ms", reads the keyword and its fields. Duration commands follow "from A to B over N
// ms [parameters]"; teleport, show, hide and console commands keep duration 0.
std::unique_ptr<UIAnimCommand> UIAnimation::ParseTimedCommand(ParseBuffer& buffer, double startTime) {
  auto command = std::make_unique<UIAnimCommand>();
  command->m_screen = m_screen;
  command->m_startTime = startTime;
  const int line = GetUIParseLine(buffer);
  const std::string keyword = buffer.ReadString();
  UIAnimCommand& c = *command;
  try {
    if (Is(keyword, "consoleCommand")) {
      c.m_type = UIAC_CONSOLE_COMMAND;
      c.m_consoleCommand = buffer.ReadString();
    } else if (Is(keyword, "moveWidget") || Is(keyword, "moveScreen")) {
      // moveScreen names no widget and acts on the animation's own screen.
      const bool screen = Is(keyword, "moveScreen");
      c.m_type = screen ? UIAC_MOVE_SCREEN : UIAC_MOVE_WIDGET;
      if (!screen) c.m_widget = ReadWidget(buffer, "moveWidget");
      buffer.ExpectWord("from");
      c.m_moveFromRelativity = ReadRelativity(buffer);
      c.m_moveFrom = buffer.ReadVector2();
      buffer.ExpectWord("to");
      c.m_moveToRelativity = ReadRelativity(buffer);
      c.m_moveTo = buffer.ReadVector2();
      buffer.ExpectWord("over");
      c.m_duration = ReadDuration(buffer);
      ParseParameters(buffer, c, screen ? "moveScreen" : "moveWidget", false);
    } else if (Is(keyword, "sizeWidget")) {
      c.m_type = UIAC_SIZE_WIDGET;
      c.m_widget = ReadWidget(buffer, "sizeWidget");
      buffer.ExpectWord("from");
      c.m_sizeFrom = buffer.ReadVector2();
      buffer.ExpectWord("to");
      c.m_sizeTo = buffer.ReadVector2();
      buffer.ExpectWord("over");
      c.m_duration = ReadDuration(buffer);
      ParseParameters(buffer, c, "sizeWidget", false);
    } else if (Is(keyword, "rotateWidget") || Is(keyword, "scaleWidgetText")) {
      const bool rotate = Is(keyword, "rotateWidget");
      c.m_type = rotate ? UIAC_ROTATE_WIDGET : UIAC_SCALE_WIDGET_TEXT;
      c.m_widget = ReadWidget(buffer, rotate ? "rotateWidget" : "scaleWidgetText");
      buffer.ExpectWord("from");
      const float from = buffer.ReadFloat();
      buffer.ExpectWord("to");
      const float to = buffer.ReadFloat();
      (rotate ? c.m_rotationFrom : c.m_scaleFrom) = from;
      (rotate ? c.m_rotationTo : c.m_scaleTo) = to;
      buffer.ExpectWord("over");
      c.m_duration = ReadDuration(buffer);
      ParseParameters(buffer, c, rotate ? "rotateWidget" : "scaleWidgetText", false);
    } else if (Is(keyword, "teleportWidget")) {
      c.m_type = UIAC_TELEPORT_WIDGET;
      c.m_widget = ReadWidget(buffer, "teleportWidget");
      buffer.ExpectWord("to");
      c.m_moveToRelativity = ReadRelativity(buffer);
      c.m_moveTo = buffer.ReadVector2();
    } else if (Is(keyword, "colorWidget") || Is(keyword, "colorScreen")) {
      const bool screen = Is(keyword, "colorScreen");
      c.m_type = screen ? UIAC_COLOR_SCREEN : UIAC_COLOR_WIDGET;
      if (!screen) c.m_widget = ReadWidget(buffer, "colorWidget");
      buffer.ExpectWord("from");
      c.m_colorFrom = ReadUIColor(buffer);
      buffer.ExpectWord("to");
      c.m_colorTo = ReadUIColor(buffer);
      buffer.ExpectWord("over");
      c.m_duration = ReadDuration(buffer);
      ParseParameters(buffer, c, screen ? "colorScreen" : "colorWidget", false);
    } else if (Is(keyword, "showWidget") || Is(keyword, "hideWidget")) {
      const bool show = Is(keyword, "showWidget");
      c.m_type = show ? UIAC_SHOW_WIDGET : UIAC_HIDE_WIDGET;
      c.m_widget = ReadWidget(buffer, show ? "showWidget" : "hideWidget");
    } else {
      std::string message;
      FormatToString(message, "In screen \"%s\" unknown animation action \"%s\" in animation \"%s\" (line %d)",
                     m_screen ? m_screen->GetName().c_str() : "NULL", keyword.c_str(), m_name.c_str(), line);
      throw DroppedCommand{message, line};
    }
  } catch (const DroppedCommand& dropped) {
    ReportUIParse(buffer, dropped.message, dropped.line);
    SkipUnknownEntry(buffer);
    return nullptr;
  }
  return command;
}

std::unique_ptr<UIAnimCommand> UIAnimation::ParseInitCommand(ParseBuffer& buffer) {
  auto command = std::make_unique<UIAnimCommand>();
  command->m_screen = m_screen;
  const int line = GetUIParseLine(buffer);
  const std::string kind = buffer.ReadToken();
  try {
    if (Is(kind, "widget")) {
      command->m_type = UIAC_INIT_WIDGET;
      command->m_widget = ReadWidget(buffer, "initWidget");
      // The widget name is read before the parameters, so a missing widget drops the whole init
      // command.
      ParseParameters(buffer, *command, "initWidget", true);
    } else if (Is(kind, "screen")) {
      command->m_type = UIAC_INIT_SCREEN;
      // A screen init names no target and acts on m_screen.
      ParseParameters(buffer, *command, "initScreen", true);
    } else if (Is(kind, "consoleCommand")) {
      command->m_type = UIAC_CONSOLE_COMMAND;
      command->m_consoleCommand = buffer.ReadString();
    } else {
      std::string message;
      FormatToString(message, "Syntax Error: in screen \"%s\", anim \"%s\", line %d: unknown init command type \"%s\"",
                     m_screen ? m_screen->GetName().c_str() : "NULL", m_name.c_str(), line, kind.c_str());
      throw DroppedCommand{message, line};
    }
  } catch (const DroppedCommand& dropped) {
    ReportUIParse(buffer, dropped.message, dropped.line);
    SkipUnknownEntry(buffer);
    return nullptr;
  }
  return command;
}

void UIAnimation::Start() {
  // The reset comes first so that init values override the layout defaults.
  if (!m_doNotResetWidgetsAtStart && m_screen) m_screen->ResetWidgets();
  for (const auto& command : m_initCommands) command->ExecuteAtInit();
}

// A command runs when its window [start, end] meets (previous, current]. For example, for a
// command at 0.2 s over 0.3 s: Run(0.1,0.2) skips it; Run(0.2,0.35) sets fraction 0.5;
// Run(0.45,0.6) clamps to its end value; Run(0.6,0.7) skips it because 0.5 < 0.6. A zero-duration
// command at 0.5 s is skipped by Run(0.4,0.5) and runs once in Run(0.5,0.6).
void UIAnimation::Run(double previousTime, double currentTime) {
  for (const auto& command : m_timedCommands) {
    const double end = command->m_duration == 0.0 ? command->m_startTime : command->m_startTime + command->m_duration;
    if (end < previousTime) continue;
    if (currentTime <= command->m_startTime) continue;
    command->ExecuteAtTime(currentTime);
  }
}

}  // namespace tesk
