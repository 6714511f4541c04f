#pragma once
// A process-wide count of schema changes. What is learnt from a prepared statement (its columns,
// their declared types, what a dataset built from them) holds only while the count stays the same:
// DDL through a session, a database opened or restored from an image and an attached link move it.
// One count for every session keeps the check a single load; a change in one database only costs
// the others a fresh look.
#include <atomic>
#include <cstdint>

namespace db {

namespace detail {
inline std::atomic<std::uint64_t> schemaChanges{1};
}  // namespace detail

// Inline: every prepare of a text prepared before asks for it.
inline std::uint64_t schemaGeneration() { return detail::schemaChanges.load(std::memory_order_acquire); }
inline void noteSchemaChange() { detail::schemaChanges.fetch_add(1, std::memory_order_acq_rel); }

// Notes a change when it goes out of scope, so DDL that fails half-way still counts.
struct SchemaChangeScope {
  SchemaChangeScope() = default;
  SchemaChangeScope(const SchemaChangeScope&) = delete;
  SchemaChangeScope& operator=(const SchemaChangeScope&) = delete;
  ~SchemaChangeScope() { noteSchemaChange(); }
};

}  // namespace db
