#pragma once
// Random choices over lists, drawing from the engine's shared generator.

#include "engine/core/List.h"
#include "engine/core/Random.h"

namespace game {

struct ListUtility {
  // Fisher-Yates from the back: one draw and one swap per position; lists of 0 or 1 element
  // draw nothing.
  template <class T>
  static void Shuffle(engine::List<T>& originalList) {
    int n = originalList.Count();
    while (n > 1) {
      int k = engine::Random::Range(0, n);
      T value = originalList[k];
      originalList[k] = originalList[n - 1];
      originalList[n - 1] = value;
      --n;
    }
  }

  // One uniformly drawn element, removed from the list when `willRemove`. An empty list fails
  // with IndexOutOfRangeError.
  template <class T>
  static T GetRandom(engine::List<T>& originalList, bool willRemove) {
    int i = engine::Random::Range(0, originalList.Count());
    T item = originalList[i];
    if (willRemove) originalList.RemoveAt(i);
    return item;
  }

  // `size` distinct elements in random order; the input is not changed. A size outside
  // 0..Count fails with ArgumentOutOfRangeError.
  template <class T>
  static engine::List<T> GetRandomListWithSize(const engine::List<T>& originalList, int size) {
    engine::List<T> copy = originalList;
    Shuffle(copy);
    return copy.GetRange(0, size);
  }
};

}  // namespace game
