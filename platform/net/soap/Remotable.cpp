#include "platform/net/soap/Remotable.h"

#include <atomic>

namespace soap {
namespace {
std::atomic<long> liveContracts{0};
}

TRemotable::TRemotable(const TypeInfo& type) : type_(&type), specified_(type.members.size(), false) {
  values_.reserve(type.members.size());
  for (const MemberInfo& m : type.members) values_.push_back(defaultValue(m.kind, m.type));
  ++liveContracts;
}

TRemotable::~TRemotable() {
  // Arrays of contracts first, then object members, each in member order; the rest goes with the
  // vector. The order is observable through the destructors of the contained objects.
  for (Value& v : values_)
    if (std::holds_alternative<ObjectList>(v)) releaseOwned(v);
  for (Value& v : values_)
    if (std::holds_alternative<TRemotable*>(v) || std::holds_alternative<TXSDateTime*>(v) ||
        std::holds_alternative<TXSDecimal*>(v))
      releaseOwned(v);
  --liveContracts;
}

void TRemotable::store(std::size_t i, Value v) {
  values_.at(i) = std::move(v);
  specified_[i] = true;
}

Value& TRemotable::slot(std::size_t i) {
  Value& v = values_.at(i);
  specified_[i] = true;
  return v;
}

long TRemotable::liveInstances() { return liveContracts; }

}  // namespace soap
