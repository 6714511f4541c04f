#pragma once
// What the queries of the process prepare, for a check that reads every statement text a run reaches:
// the queries alive now, and a recording observer told each text a query is about to prepare (its
// open, its run, an update object's or a generated write). Nothing of the product installs one.
//
//   auto antes = data::watch::setObserver([&](const data::Query& q, const std::string& sql) { ... });
//   data::watch::forEachQuery([&](const data::Query& q) { use(q.SQL().Text()); });
//   data::watch::setObserver(antes);
#include <functional>
#include <string>

namespace data {

class Query;

namespace watch {

using Observer = std::function<void(const Query& query, const std::string& text)>;
// Installs an observer and returns the previous one; an empty one tells nobody.
Observer setObserver(Observer observer);
// Every query alive, in no particular order; a query made or freed by `visit` is not visited.
void forEachQuery(const std::function<void(const Query&)>& visit);

// Called by the queries themselves.
void Told(const Query& query, const std::string& text);
void Made(const Query& query);
void Freed(const Query& query);

}  // namespace watch
}  // namespace data
