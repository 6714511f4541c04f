#pragma once
// Calls f on each element of a list of listeners as the list stood when the call began: a listener
// that a handler detaches still hears this round, one it attaches does not. The few listeners a
// dataset or data source has are copied onto the stack, so a field change allocates nothing.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace data {

template <class T, class F>
void ForEachAsItStood(const std::vector<T*>& list, F&& f) {
  constexpr std::size_t kOnStack = 8;
  const std::size_t n = list.size();
  if (n == 0) return;
  if (n == 1) {
    T* only = list.front();
    f(only);
    return;
  }
  if (n <= kOnStack) {
    T* copy[kOnStack];
    std::copy(list.begin(), list.end(), copy);
    for (std::size_t i = 0; i < n; ++i) f(copy[i]);
    return;
  }
  const std::vector<T*> copy(list);
  for (T* item : copy) f(item);
}

}  // namespace data
