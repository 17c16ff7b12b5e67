#include "compat/win32/SdlMessageBox.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tesk {

namespace {

bool IsDesktopDriver(const char* driver) {
  return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

bool HasEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

bool CanShowSdlMessageBox() {
  if (HasEnv("ZEMTI_MSGBOX_POLICY")) return false;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return IsDesktopDriver(SDL_GetCurrentVideoDriver());
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested && *requested && !IsDesktopDriver(requested)) return false;
  return HasEnv("DISPLAY") || HasEnv("WAYLAND_DISPLAY");
}

MessageBoxResult SdlMessageBoxHandler(const MessageBoxRequest& request) {
  if (!CanShowSdlMessageBox()) return PolicyMessageBoxHandler(request);

  std::vector<SDL_MessageBoxButtonData> buttons;
  auto add = [&buttons](MessageBoxResult result, const char* text, std::uint32_t flags) {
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
  data.message = request.text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  int chosen = -1;
  if (SDL_ShowMessageBox(&data, &chosen) != 0) return PolicyMessageBoxHandler(request);
  // Closing the box without a button gives the safe answer.
  if (chosen < 0) return request.SafeAnswer();
  return static_cast<MessageBoxResult>(chosen);
}

void InstallSdlMessageBoxHandler() { SetMessageBoxHandler(&SdlMessageBoxHandler); }

}  // namespace tesk
