#include "platform/net/soap/Remotable.h"

#include <atomic>

namespace soap {
namespace {
std::atomic<long> liveContracts{0};
}

TRemotable::TRemotable(const TypeInfo& type) : type_(&type), members_(type.members.size()) {
  for (std::size_t i = 0; i < members_.size(); ++i) setDefault(members_[i].value, type.members[i].kind, type.members[i].type);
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

Value& TRemotable::slot(std::size_t i) {
  Member& m = members_.at(i);
  m.specified = true;
  return m.value;
}

long TRemotable::liveInstances() { return liveContracts; }

}  // namespace soap
