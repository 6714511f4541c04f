/*
 * Keeps a process-wide set of live queries and one optional observer of the statement texts they
 * report. Made and Freed maintain the set, and Told passes a text on. One mutex guards both, but
 * callbacks run with it released.
 */
#include "platform/data/StatementWatch.h"

#include <atomic>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace data::watch {

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_set<const Query*> alive;
  Observer observer;
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives every static query freed at exit
  return *r;
}

// Read without the lock on every prepare: the observer is set only by a check.
std::atomic<bool> observed{false};

}  // namespace

Observer setObserver(Observer observer) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  Observer before = std::move(r.observer);
  r.observer = std::move(observer);
  // Changed under the lock together with the observer, so the flag matches it whenever the mutex
  // is free.
  observed = bool(r.observer);
  return before;
}

// Walks a copy of the set, since visit may make or free queries: that would invalidate iterators,
// and Made or Freed would block on a mutex already held.
void forEachQuery(const std::function<void(const Query&)>& visit) {
  Registry& r = registry();
  std::vector<const Query*> now;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    now.assign(r.alive.begin(), r.alive.end());
  }
  for (const Query* q : now) {
    bool still;
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      still = r.alive.count(q) != 0;
    }
    if (still) visit(*q);
  }
}

void Told(const Query& query, const std::string& text) {
  if (!observed.load(std::memory_order_relaxed)) return;
  Observer o;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Copied so that the observer can itself call setObserver without deadlocking.
    o = r.observer;
  }
  if (o) o(query, text);
}

void Made(const Query& query) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.alive.insert(&query);
}

void Freed(const Query& query) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.alive.erase(&query);
}

}  // namespace data::watch
