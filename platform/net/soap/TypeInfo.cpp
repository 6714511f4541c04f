/*
 * Finds members and operations by exact, case-sensitive name with a front-to-back scan; the result
 * points into the descriptor table and is not owned.
 */
#include "platform/net/soap/TypeInfo.h"

namespace soap {

const MemberInfo* findMember(const TypeInfo& type, std::string_view name) {
  for (const MemberInfo& m : type.members)
    if (name == m.name) return &m;
  return nullptr;
}

const OperationInfo* findOperation(const InterfaceInfo& intf, std::string_view name) {
  for (const OperationInfo& op : intf.operations)
    if (name == op.name) return &op;
  return nullptr;
}

}  // namespace soap
