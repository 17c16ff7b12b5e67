/*
 * Runs the UI System's screen stack. The screens read from the definition files are owned by a
 * case-blind name map, while the stack, the push list, the ghost pool and the cover screen hold
 * only pointers into that map. Pushes, pops and changes of screens set up that state and fire an
 * event. The state machine's per-frame callbacks then wait for each screen to be ready (its in- or
 * out-animation finished) before taking the next step. Update, Draw and most of OnInput do nothing
 * until the screens are built.
 */
#include "engine/ui/GameUI.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <set>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/TeskException.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/core/console/GameVar.h"
#include "engine/data/ParseFile.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/input/InputCodes.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/window/GameRenderWindow.h"
#include "engine/ui/UIAnimation.h"
#include "engine/ui/UIParseSupport.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/UIWidget.h"
#include "engine/ui/WidgetStyle.h"

namespace tesk {

namespace {

// GetGameUI asks this object first and falls back to g_startedUI only when it yields no instance.
Subsystem<GameUI> g_uiSubsystem("UI System", 4,
                                {.dependencies = {"CommandSystem", "Renderer System", "Animation System",
                                                  "Effect System", "Time System"},
                                 .linked = {"GameRenderWindow"}});

// Used only for the "Parsing UI File" log line.
const Rgba kGreen(0, 255, 0, 255);

}  // namespace

// The last started screen stack that still exists: the subsystem's when it
// runs, or one a test or tool started by itself.
static GameUI* g_startedUI = nullptr;

// Null when the subsystem has no instance and no GameUI has been started, or when the last started
// one has been destroyed.
GameUI* GetGameUI() {
  if (GameUI* ui = g_uiSubsystem.Get()) return ui;
  return g_startedUI;
}

// Builds the machine's table. Every event that lands in kTransitioning carries
// ShowTransitionScreen, so the cover starts showing as the state is entered. Only Popping, Pushing
// and Transitioning get update callbacks, so in Idle the stack moves only when a call fires an
// event.
GameUI::GameUI() {
  m_machine.SetStateName(kIdle, "Idle");
  m_machine.SetStateName(kPopping, "Popping");
  m_machine.SetStateName(kPushing, "Pushing");
  m_machine.SetStateName(kTransitioning, "Transitioning");
  m_machine.SetEventName(kEventPushing, "Pushing");
  m_machine.SetEventName(kEventPopping, "Popping");
  m_machine.SetEventName(kEventIdle, "Idle");
  m_machine.SetTrace(true);
  m_machine.AddTransition(kIdle, kEventTransition, kTransitioning, &GameUI::ShowTransitionScreen);
  m_machine.AddTransition(kPopping, kEventTransition, kTransitioning, &GameUI::ShowTransitionScreen);
  m_machine.AddTransition(kIdle, kEventPushing, kPushing);
  m_machine.AddTransition(kPopping, kEventPushing, kPushing);
  m_machine.AddTransition(kTransitioning, kEventPushing, kPushing);
  m_machine.AddTransition(kIdle, kEventPopping, kPopping);
  // A change of screens asked for while a screen arrives, or while a cover
  // is under way, takes over at once: its pops and its cover are never lost.
  m_machine.AddTransition(kPushing, kEventTransition, kTransitioning, &GameUI::ShowTransitionScreen);
  m_machine.AddTransition(kPushing, kEventPopping, kPopping);
  m_machine.AddTransition(kTransitioning, kEventPopping, kPopping);
  m_machine.AddTransition(kPopping, kEventIdle, kIdle);
  m_machine.AddTransition(kPushing, kEventIdle, kIdle);
  m_machine.AddTransition(kTransitioning, kEventIdle, kIdle);
  m_machine.AddUpdateCallback(kPopping, &GameUI::Popping_Update);
  m_machine.AddUpdateCallback(kPushing, &GameUI::Pushing_Update);
  m_machine.AddUpdateCallback(kTransitioning, &GameUI::Transitioning_Update);
}

// Clears the global only if it still names this object, so a GameUI started later keeps its
// registration.
GameUI::~GameUI() {
  ClearAll();
  if (g_startedUI == this) g_startedUI = nullptr;
}

// --- lifecycle ----------------------------------------------------------------

void GameUI::Startup() {
  // Set before anything else, so GetGameUI finds this object even when it is not the subsystem's
  // own instance.
  g_startedUI = this;
  // The screens parsed later get a pointer to this clock, which is why BeginShutdown frees them
  // before it.
  m_uiClock = std::make_unique<Clock>(GetUIApplicationClock());
  RegisterCommands();
  using boost::placeholders::_1;
  // The handler is bound to this object, so Startup must run on the object that stays alive for
  // the whole session.
  EventSystem::Get().RegisterMainThreadHandler("WidgetExecuteCommand",
                                               boost::bind(&GameUI::WidgetExecuteCommand, this, _1));
}

// Update, Draw and OnInput test m_screensBuilt. If LoadWidgetStyles or BuildScreens threw without
// this guard, the flag would never be set and the UI would stay dead. The flag is atomic because
// this runs on the loading thread.
void GameUI::Preload() {
  // Whatever happens, the interface counts as built afterwards, so that the
  // commands waiting for it run.
  struct MarkBuilt {
    std::atomic<bool>& built;
    ~MarkBuilt() { built = true; }
  } mark{m_screensBuilt};
  LogSystem::Get().LogLevel(kLogLevelTrace, "Loading UI Styles...");
  LoadWidgetStyles("UIStyles.txt");
  LogSystem::Get().LogLevel(kLogLevelTrace, "Building UI screens...");
  BuildScreens();
}

// Only after ClearAll has destroyed every screen is the clock freed, so no screen is left pointing
// at a freed clock.
void GameUI::BeginShutdown() {
  // Screens keep pointers to the clock: they go first.
  ClearAll();
  m_uiClock.reset();
}

void GameUI::Shutdown() { ClearAll(); }

// --- queries --------------------------------------------------------------------

UIScreen* GameUI::FindScreen(const std::string& name) const {
  // Same key type that ParseFileScopeBlock stores under, so lookups ignore case exactly as storage
  // does.
  auto it = m_screens.find(NoCaseString(name));
  return it == m_screens.end() ? nullptr : it->second.get();
}

UIScreen* GameUI::GetTopActiveScreen() const { return m_activeStack.empty() ? nullptr : m_activeStack.back(); }

// A null screen counts as ready, so callers need no empty-stack check.
bool GameUI::IsScreenReady(const UIScreen* screen) const { return !screen || screen->IsReady(); }

// An empty stack counts as ready: nothing is arriving or leaving.
bool GameUI::IsTopScreenReady() const { return IsScreenReady(GetTopActiveScreen()); }

// The one screen that gets input, highlighting and the edit drag. It is returned only in Idle with
// a ready top, so it is null while anything arrives or leaves.
UIScreen* GameUI::GetCurrentReadyScreen() const {
  if (m_machine.GetCurrentState() != kIdle || m_activeStack.empty()) return nullptr;
  UIScreen* top = m_activeStack.back();
  return top->IsReady() ? top : nullptr;
}

// The order is the update and draw order: the stack bottom to top, then the leaving ghosts newest
// first, then the cover last, so the cover is drawn over everything. Hidden screens are left out.
std::vector<UIScreen*> GameUI::GetActiveScreens() const {
  std::vector<UIScreen*> screens;
  for (UIScreen* screen : m_activeStack) {
    if (screen->m_visible) screens.push_back(screen);
  }
  for (auto it = m_ghostPool.rbegin(); it != m_ghostPool.rend(); ++it) {
    if ((*it)->m_visible) screens.push_back(*it);
  }
  if (m_transitionScreen && m_transitionScreen->m_visible) screens.push_back(m_transitionScreen);
  return screens;
}

// Also counts screens still waiting in the push list, even hidden ones, so a screen that was asked
// for counts as active before it arrives.
bool GameUI::IsScreenActive(const UIScreen* screen) const {
  const std::vector<UIScreen*> visible = GetActiveScreens();
  return std::find(visible.begin(), visible.end(), screen) != visible.end() ||
         std::find(m_pushList.begin(), m_pushList.end(), screen) != m_pushList.end();
}

// The override wins only when there is no input system or the platform cursor is hidden; otherwise
// the real mouse is read. Without input and without an override, the far-away point keeps the
// pointer off every widget. Mouse pixels are truncated to ints before the window maps them to the
// canvas.
Vector2 GameUI::GetCursorPosition() const {
  PlatformInputSystem* input = GetUIInputSystem();
  UICursorServices* cursor = GetUICursorServices();
  if (m_cursorOverride && (!input || (cursor && !cursor->IsCursorVisible()))) return m_cursorOverridePosition;
  if (!input) return Vector2(-1.0e6f, -1.0e6f);
  const Vector2 pixels = input->GetInputVector2(INPUT_MOUSE_X, INPUT_MOUSE_Y);
  GameRenderWindow* window = GetRenderWindow();
  if (!window) return pixels;
  return window->ScreenToView(IntVector2(static_cast<int>(pixels.x), static_cast<int>(pixels.y)));
}

// Inverse of the mapping used by GetCursorPosition.
Vector2 GameUI::UIToScreen(const Vector2& position) const {
  GameRenderWindow* window = GetRenderWindow();
  return window ? Vector2(window->ViewToScreen(position)) : position;
}

// Stays in force until ClearCursorPositionOverride.
void GameUI::SetCursorPositionOverride(const Vector2& position) {
  m_cursorOverride = true;
  m_cursorOverridePosition = position;
}

// --- pushing ----------------------------------------------------------------------

bool GameUI::PushNextScreen() {
  // Takes entries in order: each is nulled, shown and appended to the stack. A ready screen runs
  // its callback at once and the loop goes on. The first screen still animating stops the loop,
  // and Pushing_Update runs its callback later. Example: with list [A, B] where A has an In
  // animation, A is pushed, the list becomes [B], and the result is true.
  for (UIScreen*& entry : m_pushList) {
    if (!entry) continue;
    UIScreen* screen = entry;
    entry = nullptr;
    screen->SelectDefaultWidget();
    screen->ArriveWithKeyboardLead();
    screen->Show();
    LogSystem::Get().LogLevel(kLogLevelTrace, "GameUI: pushing screen %s", screen->GetName().c_str());
    m_activeStack.push_back(screen);
    m_stackEverUsed = true;
    if (!screen->IsReady()) break;
    screen->RunPushedCallback();
  }
  // Drops the entries nulled above. The list never keeps nulls between calls.
  m_pushList.remove(nullptr);
  // True while work remains: screens still waiting, or a top screen still arriving.
  return !m_pushList.empty() || !IsTopScreenReady();
}

void GameUI::PushDialog(const std::string& name, std::function<void()> callback) {
  // An unknown name pushes nothing.
  PushDialogScreen(FindScreen(name), std::move(callback));
}

void GameUI::PushDialogScreen(UIScreen* screen, std::function<void()> callback) {
  // A push while a change of screens is under cover waits in the push list
  // behind the change's target (dropping it would lose a screen someone
  // relies on, such as the pause's).
  if (!screen) return;
  // Queued even when the machine is busy. Popping_Update, Pushing_Update and Transitioning_Update
  // call PushNextScreen later, so the screen comes on after the current work.
  m_pushList.push_back(screen);
  screen->ClearCurrentAnimation();
  // The callback belongs to the screen, so pushing the same screen twice keeps only the last
  // callback.
  screen->SetPushedCallback(std::move(callback));
  if (m_machine.GetCurrentState() != kIdle) return;
  if (PushNextScreen() || !IsTopScreenReady()) Fire(kEventPushing);
}

// --- popping --------------------------------------------------------------------------

void GameUI::CancelTopScreenAnimations(std::size_t count) {
  // Works from the top of the stack; asking for more screens than it holds touches the whole
  // stack. The warning marks a screen that was still animating when it was forced off.
  count = std::min(count, m_activeStack.size());
  for (std::size_t k = 0; k < count; ++k) {
    UIScreen* screen = m_activeStack[m_activeStack.size() - 1 - k];
    if (screen->GetCurrentAnimation()) {
      LogSystem::Get().LogColored(Rgba::kYellow,
                                  "Popped dialog '%s' had an animation while being removed by popping or gotoscreen\n",
                                  screen->GetName().c_str());
    }
    screen->ClearCurrentAnimation();
  }
}

// Popping an empty stack also cancels every pending pop, so a count larger than the stack cannot
// leave the machine waiting.
void GameUI::PopTopScreen() {
  if (m_activeStack.empty()) {
    m_popsPending = 0;
    return;
  }
  UIScreen* screen = m_activeStack.back();
  LogSystem::Get().LogLevel(kLogLevelTrace, "GameUI: popping screen %s", screen->GetName().c_str());
  m_activeStack.pop_back();
  // A screen still playing its out-animation is kept in the ghost pool, which draws and updates it
  // until UpdateScreens drops it once finished.
  if (screen->GetCurrentAnimation()) m_ghostPool.push_back(screen);
  --m_popsPending;
}

// Starts the top's out-animation and pops it only once it is ready, so screens without an Out
// animation go in the same call. Example: stack [A, B, C], two pops pending, neither C nor B
// animated: C and B go, A is untouched, and the pending count ends at 0.
void GameUI::PopScreens() {
  while (!m_activeStack.empty()) {
    m_activeStack.back()->PlayOutAnimation();
    if (m_popsPending <= 0) return;
    if (!m_activeStack.back()->IsReady()) return;
    PopTopScreen();
    if (m_popsPending <= 0) return;
  }
  // The stack ran out before the pops did, so nothing is left to wait for.
  m_popsPending = 0;
}

void GameUI::PopDialogs(unsigned count) {
  // Before any screen has been pushed or restored, a pop does nothing; this keeps a pop from the
  // command line from acting on a stack not yet in use.
  if (!m_stackEverUsed || m_activeStack.empty()) return;
  // Clamped to the stack: stack size 2 and count 5 give 2.
  count = static_cast<unsigned>(std::min<std::size_t>(count, m_activeStack.size()));
  if (count == 0) return;
  if (m_transitionScreen) {
    // A change of screens under cover is under way: the screens shown go at
    // once (the cover drops them anyway) and the change goes on to its target.
    CancelTopScreenAnimations(count);
    m_activeStack.resize(m_activeStack.size() - count);
    // The pops still pending cannot outnumber the screens left.
    m_popsPending = std::min(m_popsPending, static_cast<int>(m_activeStack.size()));
    return;
  }
  m_popsPending = static_cast<int>(count);
  // Pops cancel the pushes still waiting; only the pops' result remains.
  m_pushList.clear();
  CancelTopScreenAnimations(count);
  PopScreens();
  // Popping only while a screen is still animating out; when every pop finished in PopScreens, the
  // machine goes straight to Idle.
  Fire(m_popsPending > 0 ? kEventPopping : kEventIdle);
}

void GameUI::RemoveScreenAtOnce(UIScreen* screen) {
  if (!screen) return;
  // Taken out of the ghost pool first, so no out-animation lingers on screen.
  m_ghostPool.remove(screen);
  // The oldest showing goes: on the stack, else waiting to come on (a screen
  // shown again while still up is on both, and the new showing stays).
  auto it = std::find(m_activeStack.begin(), m_activeStack.end(), screen);
  if (it == m_activeStack.end()) {
    auto waiting = std::find(m_pushList.begin(), m_pushList.end(), screen);
    if (waiting != m_pushList.end()) m_pushList.erase(waiting);
    return;
  }
  LogSystem::Get().LogLevel(kLogLevelTrace, "GameUI: removing screen %s", screen->GetName().c_str());
  // Pops go from the top: one pending that reaches this screen was its own.
  const int fromTop = static_cast<int>(m_activeStack.end() - it) - 1;
  if (fromTop < m_popsPending) --m_popsPending;
  m_activeStack.erase(it);
  // When the screen is also waiting to come on again, its animation and callback belong to that
  // new showing and are kept.
  if (std::find(m_pushList.begin(), m_pushList.end(), screen) != m_pushList.end()) return;
  screen->ClearCurrentAnimation();
  screen->SetPushedCallback(nullptr);
}

// --- going to a screen ----------------------------------------------------------------------

void GameUI::GotoScreen(const std::string& target, const std::string& transition, std::function<void()> callback,
                        bool popAll) {
  // An unknown target does nothing; an unknown transition name means no cover.
  GotoScreenWithTransition(FindScreen(target), FindScreen(transition), std::move(callback), popAll);
}

void GameUI::GotoScreenWithTransition(UIScreen* target, UIScreen* transition, std::function<void()> callback,
                                      bool popAll) {
  if (!target) return;
  LogSystem::Get().LogLevel(kLogLevelTrace, "GameUI: going to screen '%s' with transition screen '%s'",
                            target->GetName().c_str(), transition ? transition->GetName().c_str() : "NULL");
  if (popAll) {
    // popAll pops the whole stack. Otherwise the pops already under way are kept only while
    // Popping, and any other state drops them.
    m_popsPending = static_cast<int>(m_activeStack.size());
  } else if (m_machine.GetCurrentState() != kPopping) {
    m_popsPending = 0;
  }  // else the pops under way go on, and the target comes on what they leave
  // The target replaces every push still waiting.
  m_pushList.clear();
  m_pushList.push_back(target);
  // The same cover already coming in goes on as it is.
  const bool coverRunning = transition && transition == m_transitionScreen &&
                            m_machine.GetCurrentState() == kTransitioning && transition->m_visible;
  ReplaceTransitionScreen(transition);
  if (transition) {
    // A new cover starts hidden; Transitioning_Update or ShowTransitionScreen shows it. Hiding one
    // that is already coming in would restart it.
    if (!coverRunning) transition->m_visible = false;
    // With a cover, the callback runs in FinishTransition once the cover has fully arrived;
    // without one, it runs at the end of this call.
    transition->SetPushedCallback(callback);
  }
  // Stops any running animation on the screens about to go, so PopScreens starts their
  // out-animations fresh. With no pops pending this touches nothing.
  CancelTopScreenAnimations(static_cast<std::size_t>(m_popsPending));
  if (m_popsPending > 0) PopScreens();
  // Chosen in this order: pops still under way, then the cover, then the target's arrival. Idle is
  // fired only from Transitioning, where an earlier covered change would otherwise keep waiting.
  if (m_popsPending > 0) {
    Fire(kEventPopping);
  } else if (m_transitionScreen) {
    Fire(kEventTransition);
  } else if (PushNextScreen()) {
    Fire(kEventPushing);
  } else if (!IsTopScreenReady()) {
    Fire(kEventPushing);
  } else if (m_machine.GetCurrentState() == kTransitioning) {
    // A covered change was under way and this one has no cover: it is done.
    Fire(kEventIdle);
  }
  // Runs before the target has finished arriving; only the cover path waits.
  if (!transition && callback) callback();
}

void GameUI::ReplaceTransitionScreen(UIScreen* transition) {
  UIScreen* old = m_transitionScreen;
  m_transitionScreen = transition;
  // A cover that was never shown, or the same cover again, leaves nothing on screen to remove.
  if (!old || old == transition || !old->m_visible) return;
  // A cover that was shown and is no longer wanted leaves as a popped screen does.
  old->PlayOutAnimation();
  // The check keeps a cover replaced twice from being listed twice in the ghost pool.
  if (old->GetCurrentAnimation() && std::find(m_ghostPool.begin(), m_ghostPool.end(), old) == m_ghostPool.end()) {
    m_ghostPool.push_back(old);
  }
}

void GameUI::ShowTransitionScreen() {
  if (m_transitionScreen) m_transitionScreen->Show();
}

// Everything under the cover goes without out-animations, because the cover hides it. The cover
// then leaves as a ghost, and the callback GotoScreen gave it runs.
void GameUI::FinishTransition() {
  m_activeStack.clear();
  UIScreen* transition = m_transitionScreen;
  m_transitionScreen = nullptr;
  if (!transition) return;
  transition->PlayOutAnimation();
  if (transition->GetCurrentAnimation()) m_ghostPool.push_back(transition);
  transition->RunPushedCallback();
}

// --- the saved stack ---------------------------------------------------------------------------

void GameUI::SaveScreenStack() { m_savedStack = GetStackNames(); }

// Bottom to top, the order in which FinishBuild and RestoreSavedScreenStack put the screens back.
std::vector<std::string> GameUI::GetStackNames() const {
  std::vector<std::string> names;
  for (UIScreen* screen : m_activeStack) names.push_back(screen->GetName());
  return names;
}

// Rebuilds the stack directly by name, with no in-animations and no callbacks. Names no longer
// defined are skipped. Each save is restored at most once, since the list is emptied.
void GameUI::RestoreSavedScreenStack() {
  m_activeStack.clear();
  for (const std::string& name : m_savedStack) {
    if (UIScreen* screen = FindScreen(name)) m_activeStack.push_back(screen);
  }
  if (!m_activeStack.empty()) m_stackEverUsed = true;
  m_savedStack.clear();
  m_restoringSavedStack = false;
}

// Drops waiting pushes and pending pops. With a cover, Transitioning_Update restores once the
// cover has arrived and FinishTransition has cleared the stack. If nothing was saved, the cover
// still clears the stack and the UI goes idle with it empty.
void GameUI::TransitionToSavedScreenStack(UIScreen* transition) {
  m_pushList.clear();
  m_popsPending = 0;
  ReplaceTransitionScreen(transition);
  if (transition) {
    m_restoringSavedStack = true;
    transition->m_visible = false;
    transition->SetPushedCallback(nullptr);
    Fire(kEventTransition);
  } else {
    RestoreSavedScreenStack();
    // Nothing left to wait for, whatever was under way.
    Fire(kEventIdle);
  }
}

// Keeps the named screen and those over it. A name that is unknown or not on the stack changes
// nothing.
void GameUI::ClearScreenStackBelow(const std::string& name) {
  UIScreen* screen = FindScreen(name);
  auto it = std::find(m_activeStack.begin(), m_activeStack.end(), screen);
  if (!screen || it == m_activeStack.end()) return;
  m_activeStack.erase(m_activeStack.begin(), it);
  // Pending pops come from the top, so clamping to the new size keeps them pointing at screens
  // that still exist.
  m_popsPending = std::min(m_popsPending, static_cast<int>(m_activeStack.size()));
}

void GameUI::PlayUIAnim(const std::string& screenName, const std::string& animationName) {
  UIScreen* screen = FindScreen(screenName);
  // An unknown or empty name falls back to the current ready screen; with none ready, nothing
  // plays.
  if (!screen) screen = GetCurrentReadyScreen();
  if (screen) screen->PlayAnimation(animationName);
}

// --- state updates ---------------------------------------------------------------------------------

void GameUI::Popping_Update() {
  // Waits for the top's out-animation to end, pops it, and starts the next pops. The machine stays
  // in Popping while pops remain.
  if (m_popsPending > 0 && IsTopScreenReady()) {
    PopTopScreen();
    if (m_popsPending > 0) {
      PopScreens();
      if (m_popsPending > 0) return;
    }
  } else if (m_popsPending > 0) {
    return;
  }
  // Once the pops are done: the cover comes next if there is one, else the waiting pushes, else
  // rest.
  if (m_transitionScreen) {
    Fire(kEventTransition);
  } else if (PushNextScreen()) {
    Fire(kEventPushing);
  } else {
    Fire(kEventIdle);
  }
}

void GameUI::Pushing_Update() {
  // Each frame waits for the top's in-animation, then runs the top's callback before the next
  // screen comes on.
  if (!IsTopScreenReady()) return;
  if (UIScreen* top = GetTopActiveScreen()) top->RunPushedCallback();
  if (PushNextScreen()) return;
  // A change with a cover that came during the pushes goes on to the cover; otherwise the UI
  // rests.
  Fire(m_transitionScreen ? kEventTransition : kEventIdle);
}

void GameUI::Transitioning_Update() {
  // A cover that is not shown is not updated and would never arrive.
  if (m_transitionScreen && !m_transitionScreen->m_visible) m_transitionScreen->Show();
  // Without a cover (cleared by ClearAll, for example) the change finishes at once.
  if (m_transitionScreen && !m_transitionScreen->IsReady()) return;
  FinishTransition();
  // Only a restore with something saved skips the target push; otherwise the flag is cleared and
  // the push list's target comes on.
  if (m_restoringSavedStack && !m_savedStack.empty()) {
    RestoreSavedScreenStack();
    Fire(kEventIdle);
    return;
  }
  m_restoringSavedStack = false;
  Fire(PushNextScreen() ? kEventPushing : kEventIdle);
}

// --- frame ------------------------------------------------------------------------------------------

void GameUI::UpdateScreens() {
  for (UIScreen* screen : GetActiveScreens()) screen->Update();
  // Ghosts leave only once their animation has finished, whether or not they are visible.
  m_ghostPool.remove_if([](UIScreen* screen) { return screen->IsAnimationFinished(); });
}

void GameUI::Update() {
  if (!m_screensBuilt) return;
  // Commands queued before the build run first, so the built callback's screens come on top of
  // theirs.
  RunDeferredCommands();
  if (m_screensBuiltCallback) {
    // Moved out and cleared before the call, so it runs once, and a callback set inside it is kept
    // for the next update.
    std::function<void()> callback = std::move(m_screensBuiltCallback);
    m_screensBuiltCallback = nullptr;
    callback();
  }
  if (GameRenderWindow* window = GetRenderWindow()) window->ApplyView();
  UpdateScreens();
  // The stack advances after the screens have updated their animations this frame.
  m_machine.Update(this);
  UIScreen* top = GetTopActiveScreen();
  // Only the top screen, at rest and ready, gets live widgets and hover; every other visible
  // screen is updated inactive.
  const bool topReady = top && m_machine.GetCurrentState() == kIdle && top->IsReady();
  const Vector2 cursor = GetCursorPosition();
  for (UIScreen* screen : GetActiveScreens()) {
    screen->UpdateWidgetsAndHover(topReady && screen == top, cursor);
  }
  if (GetCurrentReadyScreen()) UpdateEditDrag();
  // Last, after the machine has settled this frame.
  PrintRestNotices();
}

// Screens are told whether the stack is moving and whether each is the one taking input.
// "UIFinishedDrawing" fires after the screens and before the edit and debug overlays.
void GameUI::Draw() {
  if (!m_screensBuilt) return;
  if (GameRenderWindow* window = GetRenderWindow()) window->ApplyView();
  const bool busy = m_machine.GetCurrentState() != kIdle;
  UIScreen* ready = GetCurrentReadyScreen();
  for (UIScreen* screen : GetActiveScreens()) screen->Draw(busy, screen == ready);
  EventSystem::Get().FireEvent("UIFinishedDrawing");
  if (m_editMode && GetCurrentReadyScreen()) DrawEditOverlay();
  if (DebugUI) DrawDebugInfo();
}

bool GameUI::OnInput(const InputEvent& event) {
  // Recorded and the left button tracked even before the build, so a drag's release is still
  // recognised.
  m_lastInputDevice = event.deviceId;
  if (event.code == INPUT_MOUSE_BUTTON_LEFT) {
    if (event.type == INPUT_EVENT_PRESSED) m_leftButtonHeld = true;
    if (event.type == INPUT_EVENT_RELEASED) m_leftButtonHeld = false;
    // The release that ends an edit-mode drag presses nothing where it
    // lands (even when the edit mode was switched off meanwhile).
    if (event.type == INPUT_EVENT_RELEASED && m_editDragging) {
      m_editDragging = false;
      return true;
    }
  }
  if (!m_screensBuilt) return false;
  const bool pressed = event.type == INPUT_EVENT_PRESSED;
  if (Developer) {
    if (m_editMode && HandleEditKeys(event)) return true;
    if (pressed && event.code == INPUT_KEY_SCROLL_LOCK) {
      SetEditMode(!m_editMode);
      return true;
    }
  }
  if (UIScreen* ready = GetCurrentReadyScreen()) {
    // A click counts where it happens, even when no motion was seen since
    // the last frame.
    if (event.code == INPUT_MOUSE_BUTTON_LEFT && !(m_editMode && m_leftButtonHeld && !pressed)) {
      ready->UpdateHighlightFromCursor(GetCursorPosition());
    }
    bool shift = false;
    if (PlatformInputSystem* input = GetUIInputSystem()) {
      const InputChannelPtr& channel = input->GetChannel(INPUT_KEY_SHIFT, -1);
      shift = channel && channel->currentValue != 0;
    }
    // Any screen consuming the event wins over the "U" debug toggle below.
    if (ready->OnInput(event, shift)) return true;
  }
  if (Developer && pressed && event.code == INPUT_KEY_U) {
    DebugUI = !DebugUI;
    return true;
  }
  return false;
}

// --- loading ---------------------------------------------------------------------------------------

void GameUI::ClearAll() {
  // Non-owning pointers are dropped before the screens they point to are destroyed. The machine's
  // state is left as it is; FinishBuild returns it to Idle.
  m_activeStack.clear();
  m_pushList.clear();
  m_ghostPool.clear();
  m_transitionScreen = nullptr;
  m_popsPending = 0;
  m_screens.clear();
}

void GameUI::ParseFileScopeBlock(const std::string& word, ParseBuffer& buffer) {
  // Only "screen" blocks are known; others are reported and skipped, and reading goes on.
  if (CompareNoCase(word, "screen") != 0) {
    ReportUIParse(buffer, "Parse error in UI definition file; unknown file-scope block type \"" + word + "\"");
    SkipUnknownEntry(buffer);
    return;
  }
  RequireMoreText(buffer, "GameUI", "a screen's name");
  const std::string name = buffer.ReadString();
  // The first definition of a name wins; a later block of the same name is skipped whole after its
  // '{' is checked.
  if (FindScreen(name)) {
    RequireMoreText(buffer, "GameUI", "screen '" + name + "'");
    if (buffer.PeekChar() != '{') buffer.ThrowSyntaxError("Couldn't find expected '{' character.");
    buffer.SkipBlock();
    return;
  }
  auto screen = std::make_unique<UIScreen>(name, m_uiClock.get());
  screen->ParseDefinition(buffer, GetUIApplicationClock());
  m_screens[NoCaseString(name)] = std::move(screen);
}

void GameUI::ParseUIBuffer(ParseBuffer& buffer) {
  // One error stops the rest of this buffer only; screens stored before it stay, and other files
  // still load.
  try {
    while (!buffer.IsAtEnd()) {
      const std::string word = buffer.ReadString();
      ParseFileScopeBlock(word, buffer);
    }
  } catch (const TeskException& e) {
    LogSystem::Get().LogColored(Rgba::kRed, "GameUI: reading '%s' stopped at line %d: %s\n",
                                buffer.GetName().c_str(), GetUIParseLine(buffer), e.GetMessage().c_str());
  }
}

void GameUI::ParseUIFile(const TeskPath& path) {
  LogSystem::Get().LogColored(kGreen, "Parsing UI File '%s'...\n", path.GetRelativePath().c_str());
  try {
    ParseFile file(path, ParseBuffer::kReportSyntaxErrors, 1);
    // An unreadable file adds nothing; the log line above has already named it.
    if (!file.IsValid()) return;
    ParseUIBuffer(file);
  } catch (const TeskException& e) {
    LogSystem::Get().LogColored(Rgba::kRed, "GameUI: '%s' could not be read: %s\n",
                                path.GetRelativePath().c_str(), e.GetMessage().c_str());
  }
}

void GameUI::BuildScreens() {
  // Names are taken before ClearAll destroys the screens.
  const std::vector<std::string> names = GetStackNames();
  ClearAll();
  ParseUIFile(TeskPath("GameDataPath", "UIScreenLayout.txt"));
  if (PlatformFileSystem* files = GetFileSystem()) {
    // The set drops duplicates between the two listings and sets the parse order. Since the first
    // definition of a name wins, screens in "UIScreenLayout.txt" override same-named ones in
    // "UIScreens".
    std::set<TeskPath> paths;
    const TeskPath folder("GameDataPath", "UIScreens");
    for (const TeskPath& p : files->GetFileList(folder, ".*\\.txt", true, kListFiles)) paths.insert(p);
    for (const TeskPath& p : files->GetFileList(folder, ".*\\.uiscreen", true, kListFiles)) paths.insert(p);
    for (const TeskPath& p : paths) ParseUIFile(p);
  }
  FinishBuild(names);
}

void GameUI::BuildScreensFromTexts(const std::vector<std::pair<std::string, std::string>>& files) {
  const std::vector<std::string> names = GetStackNames();
  ClearAll();
  for (const auto& [name, text] : files) {
    // Parsed in the caller's order, so the first text that defines a name wins.
    ParseBuffer buffer(text, name);
    buffer.StripComments();
    ParseUIBuffer(buffer);
  }
  FinishBuild(names);
}

void GameUI::FinishBuild(const std::vector<std::string>& stackNames) {
  // Controls are linked only after every screen has been read.
  for (const auto& entry : m_screens) {
    for (const auto& widget : entry.second->GetWidgets()) widget->LinkControls();
  }
  // Whatever was moving stopped with the old screens.
  if (m_machine.GetCurrentState() != kIdle) Fire(kEventIdle);
  m_restoringSavedStack = false;
  bool first = true;
  for (const std::string& name : stackNames) {
    UIScreen* screen = FindScreen(name);
    if (!screen) continue;
    if (first) {
      // The first surviving name replaces the stack. The others are queued behind it and come on
      // in order as each arrives. Names no longer defined are skipped.
      GotoScreenWithTransition(screen, nullptr, {}, true);
      first = false;
    } else {
      PushDialogScreen(screen, {});
    }
  }
}

void GameUI::WidgetExecuteCommand(const NamedParams& params) {
  std::string line;
  params.Get("CommandString", &line);
  // Runs on the main thread through the handler registered in Startup, labelled as a widget's
  // action.
  if (CommandSystem* commands = CommandSystem::Get()) commands->ExecuteTriggeredCommandString(line, "Widget action");
}

}  // namespace tesk
