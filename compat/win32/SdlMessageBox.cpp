/*
 * Shows message boxes through SDL when someone could answer them, and hands the request to the
 * policy handler otherwise. InstallSdlMessageBoxHandler registers SdlMessageBoxHandler, which
 * checks CanShowSdlMessageBox, builds SDL buttons whose ids are the MessageBoxResult values, wraps
 * the text with WrapMessageBoxText and shows the box. A termination signal that arrives just
 * before or while the box shows ends it with the request's safe answer. Wrapping works line by
 * line on UTF-8, counting each byte that is not a continuation byte as one character.
 */
#include "compat/win32/SdlMessageBox.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "compat/win32/TerminationSignal.h"
#include "engine/core/Log.h"

namespace tesk {

namespace {

bool IsDesktopDriver(const char* driver) {
  return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

bool HasEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Characters (not bytes) in a UTF-8 text.
int CountCharacters(const std::string& text, std::size_t from, std::size_t to) {
  int count = 0;
  // Continuation bytes have the top bits 10, so each character counts once: "é" is two bytes and
  // counts 1.
  for (std::size_t i = from; i < to; ++i) count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return count;
}

// The byte just past `columns` characters from `from` (at most `to`).
std::size_t PastCharacters(const std::string& text, std::size_t from, std::size_t to, int columns) {
  std::size_t at = from;
  for (int seen = 0; at < to; ++at) {
    // The loop stops at the lead byte of character number columns+1. For "héllo" with columns 2, h
    // and é are counted, é's second byte is skipped, and it stops at byte 3.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == columns) break;
  }
  return at;
}

void WrapLine(const std::string& text, std::size_t from, std::size_t to, int columns, std::string& out) {
  while (CountCharacters(text, from, to) > columns) {
    const std::size_t limit = PastCharacters(text, from, to, columns);
    // A blank within the line's room ends it (the blank goes); else a "/"
    // (kept on the line); else the room's end.
    std::size_t cut = text.rfind(' ', limit);
    if (cut != std::string::npos && cut > from) {
      out.append(text, from, cut - from);
      out += '\n';
      from = cut + 1;
      continue;
    }
    cut = text.rfind('/', limit - 1);
    // For columns 5, "ab cdefgh" gives "ab" at the blank. The rest, "cdefgh", has no blank or "/"
    // after from, so it is cut at the room's end: "ab\ncdefg\nh".
    const std::size_t end = cut != std::string::npos && cut > from ? cut + 1 : limit;
    out.append(text, from, end - from);
    out += '\n';
    from = end;
  }
  out.append(text, from, to - from);
}

}  // namespace

std::string WrapMessageBoxText(const std::string& text, int columns) {
  if (columns < 1) return text;
  std::string out;
  std::size_t from = 0;
  // Using <= lets a text ending in "\n" keep its empty last line. An empty text gives an empty
  // result.
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    WrapLine(text, from, end, columns, out);
    if (end == text.size()) break;
    out += '\n';
    from = end + 1;
  }
  return out;
}

bool CanShowSdlMessageBox() {
  if (HasEnv("ZEMTI_MSGBOX_POLICY")) return false;
  // The system ends the game: no one may be there.
  if (HasTerminationSignalArrived()) return false;
  // Once video runs, only the driver in use decides, and DISPLAY is not consulted.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return IsDesktopDriver(SDL_GetCurrentVideoDriver());
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested && *requested && !IsDesktopDriver(requested)) return false;
  return HasEnv("DISPLAY") || HasEnv("WAYLAND_DISPLAY");
}

MessageBoxResult SdlMessageBoxHandler(const MessageBoxRequest& request) {
  if (!CanShowSdlMessageBox()) return PolicyMessageBoxHandler(request);

  std::vector<SDL_MessageBoxButtonData> buttons;
  auto add = [&buttons](MessageBoxResult result, const char* text, std::uint32_t flags) {
    // Each button's id is its result's value, cast back at the end.
    buttons.push_back(SDL_MessageBoxButtonData{flags, static_cast<int>(result), text});
  };
  switch (request.buttons) {
    case MessageBoxButtons::Ok:
      add(MessageBoxResult::Ok, "OK",
          SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case MessageBoxButtons::OkCancel:
      add(MessageBoxResult::Ok, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(MessageBoxResult::Cancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case MessageBoxButtons::YesNo:
      add(MessageBoxResult::Yes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(MessageBoxResult::No, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case MessageBoxButtons::YesNoCancel:
      add(MessageBoxResult::Yes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(MessageBoxResult::No, "No", 0);
      add(MessageBoxResult::Cancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
  }
  std::uint32_t flags = 0;
  switch (request.icon) {
    case MessageBoxIcon::Error: flags = SDL_MESSAGEBOX_ERROR; break;
    case MessageBoxIcon::Warning: flags = SDL_MESSAGEBOX_WARNING; break;
    case MessageBoxIcon::Information: flags = SDL_MESSAGEBOX_INFORMATION; break;
    case MessageBoxIcon::None: break;
  }
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.title = request.caption.c_str();
  // data points into shown, caption and buttons, so they must outlive SDL_ShowMessageBox.
  const std::string shown = WrapMessageBoxText(request.text);
  data.message = shown.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  // A signal to end, come as the box was about to show, closes it.
  BoxProcessScope box;
  if (HasTerminationSignalArrived()) return PolicyMessageBoxHandler(request);
  int chosen = -1;
  const int failed = SDL_ShowMessageBox(&data, &chosen);
  // Closed by the signal, or ended by it itself (a closed terminal hangs up
  // the box's process too).
  if (box.ClosedBySignal() || (failed != 0 && HasTerminationSignalArrived())) {
    LogSystem::Get().Log("The box \"%s\" was closed unanswered: the system ends the game.\n",
                         request.caption.c_str());
    return request.SafeAnswer();
  }
  // A failure with no signal falls back to the policy's answer.
  if (failed != 0) return PolicyMessageBoxHandler(request);
  // Closing the box without a button gives the safe answer.
  if (chosen < 0) return request.SafeAnswer();
  return static_cast<MessageBoxResult>(chosen);
}

void InstallSdlMessageBoxHandler() { SetMessageBoxHandler(&SdlMessageBoxHandler); }

}  // namespace tesk
