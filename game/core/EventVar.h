#pragma once
// An event without arguments that scene objects share through one record. It always holds a
// do-nothing subscriber first, so invoking it never finds it empty.

#include "engine/content/Record.h"
#include "engine/core/Delegate.h"

namespace game {

class EventVar : public engine::Record {
 public:
  using Listener = engine::Delegate<>;

  EventVar() { Clear(); }
  void AddListener(Listener action) { Value.Add(std::move(action)); }
  void RemoveListener(const Listener& action) { Value.Remove(action); }
  void Invoke() const { Value.Invoke(); }
  void Clear() {
    Value.Clear();
    Value.Add(Listener([] {}));
  }
  std::size_t SubscriberCount() const { return Value.Count(); }

 private:
  engine::Event<> Value;
};

}  // namespace game
