// The base of every data contract. A contract stores one Value per member of its descriptor
// (TypeInfo.h) and one presence flag per member; typed accessors of the generated class read and
// write those slots by member index:
//
//   class fieldTO : public soap::TRemotable {
//   public:
//     fieldTO() : TRemotable(fieldTO_type) {}
//     const std::string& key() const { return get<std::string>(0); }
//     void key(std::string v) { set(0, std::move(v)); }          // stores and marks present
//     bool key_Specified() const { return specified(0); }
//   protected:
//     explicit fieldTO(const soap::TypeInfo& t) : TRemotable(t) {}  // for the element class
//   };
//   class requestTO : public soap::TRemotable { ...
//     soap::Items<fieldTO> fields() { return items<fieldTO>(1); }    // slots, editable
//     void fields(soap::Array<fieldTO> v) { setArray(1, std::move(v)); }
//     Pessoa2* Dono() const { return object<Pessoa2>(2); }
//     void Dono(Pessoa2* v) { setObject(2, v); }                    // owned from now on
//
// Ownership: a contract owns the contracts, TXSDateTime and TXSDecimal objects held by its members
// and the items of its arrays of contracts. Storing a new object does not free the one held before;
// that one goes back to the caller. Destruction frees, in this order: the items of each array of
// contracts (member order, each slot cleared first, empty slots skipped), then each object member
// (member order), then the rest.
#pragma once

#include "platform/net/soap/TypeInfo.h"
#include "platform/net/soap/Value.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace soap {

// An array of contracts as a caller builds it: the items pass to the contract that takes the array.
template <class T>
using Array = std::vector<T*>;

// An array of contracts that the caller owns, as operations return them.
template <class T>
using OwnedArray = std::vector<std::unique_ptr<T>>;

class TRemotable;

// A typed, editable view of an array-of-contracts slot. take() empties a slot and hands its object
// to the caller; push_back() passes one to the contract and marks the member present, as a setter
// would: a list filled item by item is written like one handed over whole.
template <class T>
class Items {
public:
  Items(TRemotable& owner, std::size_t member, ObjectList& list) : owner_(&owner), member_(member), list_(&list) {}
  std::size_t size() const { return list_->size(); }
  bool empty() const { return list_->empty(); }
  T* operator[](std::size_t i) const { return static_cast<T*>((*list_)[i]); }
  T* take(std::size_t i) {
    T* item = static_cast<T*>((*list_)[i]);
    (*list_)[i] = nullptr;
    return item;
  }
  void push_back(T* item);

private:
  TRemotable* owner_;
  std::size_t member_;
  ObjectList* list_;
};

class TRemotable {
public:
  explicit TRemotable(const TypeInfo& type);
  virtual ~TRemotable();
  TRemotable(const TRemotable&) = delete;
  TRemotable& operator=(const TRemotable&) = delete;

  const TypeInfo& soapType() const { return *type_; }

  // Generic access, used by the writer and reader; slot i is member i of soapType().members.
  std::size_t memberCount() const { return members_.size(); }
  const Value& value(std::size_t i) const { return members_.at(i).value; }
  // Stores a value as a setter does: marks the member present, frees nothing.
  void store(std::size_t i, Value v);
  bool specified(std::size_t i) const { return members_.at(i).specified; }
  // The slot itself, marked present: lets the reader grow a list in place.
  Value& slot(std::size_t i) {
    Member& m = members_.at(i);
    m.specified = true;
    return m.value;
  }

  // Contracts, value objects included, alive now: for ownership checks in tests.
  static long liveInstances();

protected:
  template <class T>
  const T& get(std::size_t i) const {
    return std::get<T>(members_.at(i).value);
  }
  // Mutable access for required members, which have no setter of their own.
  template <class T>
  T& field(std::size_t i) {
    return std::get<T>(members_.at(i).value);
  }
  template <class T>
  void set(std::size_t i, T v) {
    store(i, Value(std::move(v)));
  }
  template <class T>
  T* object(std::size_t i) const {
    return static_cast<T*>(std::get<TRemotable*>(members_.at(i).value));
  }
  void setObject(std::size_t i, TRemotable* v) { store(i, Value(v)); }
  template <class T>
  Items<T> items(std::size_t i) {
    return Items<T>(*this, i, std::get<ObjectList>(members_.at(i).value));
  }
  template <class T>
  void setArray(std::size_t i, Array<T> v) {
    store(i, Value(ObjectList(v.begin(), v.end())));
  }

private:
  const TypeInfo* type_;
  // Each member's value beside its presence flag: one allocation per contract. A member starts
  // as the empty value of its kind.
  struct Member {
    Member(Kind kind, const TypeInfo* type) : value(defaultValue(kind, type)) {}
    Value value;
    bool specified = false;
  };
  std::vector<Member> members_;
};

template <class T>
void Items<T>::push_back(T* item) {
  list_->push_back(item);
  owner_->slot(member_);  // marks the member present
}

// Hands an object result of a call to the caller.
template <class T>
std::unique_ptr<T> takeObject(Value& v) {
  auto* p = static_cast<T*>(std::get<TRemotable*>(v));
  v = static_cast<TRemotable*>(nullptr);
  return std::unique_ptr<T>(p);
}

// Hands an array-of-contracts result of a call to the caller.
template <class T>
OwnedArray<T> takeArray(Value& v) {
  auto& list = std::get<ObjectList>(v);
  OwnedArray<T> out;
  out.reserve(list.size());
  for (TRemotable*& p : list) {
    out.emplace_back(static_cast<T*>(p));
    p = nullptr;
  }
  list.clear();
  return out;
}

}  // namespace soap
