#include "platform/net/soap/Remotable.h"

#include <atomic>

namespace soap {
namespace {
std::atomic<long> liveContracts{0};
}

TRemotable::TRemotable(const TypeInfo& type) : type_(&type) {
  members_.reserve(type.members.size());
  for (const MemberInfo& m : type.members) members_.emplace_back(m.kind, m.type);
  ++liveContracts;
}

TRemotable::~TRemotable() {
  // Arrays of contracts first, then object members, each in member order; the rest goes with the
  // vector. The order is observable through the destructors of the contained objects.
  for (Member& m : members_)
    if (std::holds_alternative<ObjectList>(m.value)) releaseOwned(m.value);
  for (Member& m : members_)
    if (Value& v = m.value; std::holds_alternative<TRemotable*>(v) || std::holds_alternative<TXSDateTime*>(v) ||
        std::holds_alternative<TXSDecimal*>(v))
      releaseOwned(v);
  --liveContracts;
}

void TRemotable::store(std::size_t i, Value v) {
  Member& m = members_.at(i);
  m.value = std::move(v);
  m.specified = true;
}

long TRemotable::liveInstances() { return liveContracts; }

}  // namespace soap
