#include "platform/net/soap/Remotable.h"

#include <atomic>
#include <new>

namespace soap {
namespace {
std::atomic<long> liveContracts{0};
}

TRemotable::Members::Members(const TypeInfo& type) : size_(type.members.size()) {
  data_ = size_ <= kLocal ? reinterpret_cast<Member*>(local_)
                          : static_cast<Member*>(::operator new(size_ * sizeof(Member)));
  // Cannot fail: an empty value allocates nothing.
  for (std::size_t i = 0; i < size_; ++i) new (data_ + i) Member(type.members[i].kind, type.members[i].type);
}

TRemotable::Members::~Members() {
  for (Member& m : *this) m.~Member();
  if (data_ != reinterpret_cast<Member*>(local_)) ::operator delete(data_);
}

TRemotable::TRemotable(const TypeInfo& type) : type_(&type), members_(type) { ++liveContracts; }

TRemotable::~TRemotable() {
  // Arrays of contracts first, then object members, each in member order; the rest goes with the
  // member storage. The order is observable through the destructors of the contained objects.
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
