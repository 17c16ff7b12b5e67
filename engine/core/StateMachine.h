#pragma once
// StateMachine: a small table-driven state machine, kept as a member by the
// object it drives (its owner). States and events are small integers. The
// owner fills the tables in its constructor and then feeds events and frames:
//
//   class Door {
//     enum { Closed, Open, kStates };
//     enum { Push, kEvents };
//     StateMachine<Door, kStates, kEvents> m_machine{Closed, "Door"};
//     void OnOpened();
//   public:
//     Door() {
//       m_machine.AddTransition(Closed, Push, Open);
//       m_machine.AddEnterCallback(Open, &Door::OnOpened);
//       m_machine.SetStateName(Open, "Open");
//     }
//     void Push() { m_machine.HandleEvent(Push, this); }
//     void Tick() { m_machine.Update(this); }
//   };
//
// Handling an event that leads elsewhere runs the old state's exit
// callbacks, the (event, state) actions and the new state's enter callbacks,
// each list in insertion order. The first transition defined for a
// (state, event) pair fixes its target; later definitions only add actions.
// The initial state's enter callbacks are not run by the constructor.
// With tracing on, every handled event writes one trace line to the log.
// Event and state numbers are the owner's responsibility (not checked).

#include <string>
#include <vector>

namespace tesk {

namespace detail {
// Writes ">>>STATEMACHINE: <name> EVENT: <event> OLD: <old> NEW: <new>" to
// the log at the trace level. Kept out of line so that the log stays out of
// this header.
void WriteStateMachineTrace(const std::string& machine, const std::string& event,
                            const std::string& oldState, const std::string& newState);
}  // namespace detail

template <class Owner, int NumStates, int NumEvents>
class StateMachine {
  static_assert(NumStates > 0 && NumEvents > 0, "a state machine needs states and events");

 public:
  using Callback = void (Owner::*)();

  StateMachine(int initialState, std::string name)
      : m_current(initialState), m_name(std::move(name)) {
    for (int e = 0; e < NumEvents; ++e) {
      for (int s = 0; s < NumStates; ++s) m_next[e][s] = s;
      m_eventNames[e] = std::to_string(e);
    }
    for (int s = 0; s < NumStates; ++s) m_stateNames[s] = std::to_string(s);
  }

  // Adds a transition from `from` to `to` on `event`, with an optional action
  // run whenever that event arrives in `from`. Only the first definition of a
  // (from, event) pair sets the target.
  void AddTransition(int from, int event, int to, Callback action = nullptr) {
    if (action) m_actions[event][from].push_back(action);
    if (m_next[event][from] == from) m_next[event][from] = to;
  }

  void AddEnterCallback(int state, Callback callback) { m_enter[state].push_back(callback); }
  void AddExitCallback(int state, Callback callback) { m_exit[state].push_back(callback); }
  void AddUpdateCallback(int state, Callback callback) { m_update[state].push_back(callback); }

  void SetStateName(int state, std::string text) { m_stateNames[state] = std::move(text); }
  void SetEventName(int event, std::string text) { m_eventNames[event] = std::move(text); }
  const std::string& GetStateName(int state) const { return m_stateNames[state]; }
  const std::string& GetEventName(int event) const { return m_eventNames[event]; }
  const std::string& GetName() const { return m_name; }

  void SetTrace(bool trace) { m_trace = trace; }
  bool GetTrace() const { return m_trace; }

  int GetCurrentState() const { return m_current; }

  void HandleEvent(int event, Owner* owner) {
    const int from = m_current;
    if (m_next[event][from] != from) Run(m_exit[from], owner);

    Run(m_actions[event][m_current], owner);

    // Actions may have handled other events, so look again from wherever the
    // machine is now.
    const int old = m_current;
    const int target = m_next[event][old];
    if (target != old) {
      m_current = target;
      Run(m_enter[target], owner);
    }

    if (m_trace) {
      detail::WriteStateMachineTrace(m_name, m_eventNames[event], m_stateNames[old],
                                     m_stateNames[m_current]);
    }
  }

  void Update(Owner* owner) { Run(m_update[m_current], owner); }

 private:
  using CallbackList = std::vector<Callback>;

  static void Run(const CallbackList& list, Owner* owner) {
    // By index: a callback may re-enter the machine.
    for (std::size_t i = 0; i < list.size(); ++i) (owner->*list[i])();
  }

  int m_current;
  int m_next[NumEvents][NumStates];
  CallbackList m_actions[NumEvents][NumStates];
  CallbackList m_enter[NumStates];
  CallbackList m_exit[NumStates];
  CallbackList m_update[NumStates];
  std::string m_name;
  std::string m_stateNames[NumStates];
  std::string m_eventNames[NumEvents];
  bool m_trace = false;
};

}  // namespace tesk
