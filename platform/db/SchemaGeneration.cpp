/*
 * Holds an atomic counter starting at 1, read with acquire order and raised by one per noted
 * change.
 */
#include "platform/db/SchemaGeneration.h"

#include <atomic>

namespace db {

namespace {
std::atomic<std::uint64_t> generation{1};
}  // namespace

std::uint64_t schemaGeneration() { return generation.load(std::memory_order_acquire); }
void noteSchemaChange() { generation.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace db
