/*
 * Fills and serves two tables keyed by descriptor address: interfaces with their operations and
 * parameters, and types with their class names and item names. An interface or type must be
 * registered before the calls that add details to it, which otherwise throw. Names are resolved to
 * indexes through the descriptors, so the entry vectors run parallel to the descriptor's own
 * lists. Each accepted registration is also appended to a log of texts.
 */
#include "platform/net/soap/Registry.h"

namespace soap {
namespace {

// Builds the lookup key for a namespace and a name. The line feed keeps the two apart: "ab" with
// "c" and "a" with "bc" would otherwise both give "abc".
std::string qname(std::string_view ns, std::string_view name) {
  std::string key;
  key.reserve(ns.size() + name.size() + 1);
  key.append(ns).push_back('\n');
  key.append(name);
  return key;
}

ParamEntry paramEntry(std::string externalName, std::string_view infoText, unsigned flags) {
  const InfoText info = parseInfoText(infoText);
  ParamEntry p;
  p.registered = true;
  p.externalName = std::move(externalName);
  p.ns = info.get("Namespace");
  p.itemName = info.get("ArrayItemName");
  p.flags = flags;
  return p;
}

}  // namespace

std::string InterfaceEntry::soapAction(std::string_view operation) const {
  static constexpr std::string_view placeholder = "%operationName%";
  std::string action = defaultSoapAction;
  // The search resumes behind the inserted name, so an operation name that itself held the
  // placeholder could not loop forever. With the action "urn:x#%operationName%" and the operation
  // "execute" the result is "urn:x#execute"; an empty action stays empty.
  for (auto at = action.find(placeholder); at != std::string::npos; at = action.find(placeholder, at))
    action.replace(at, placeholder.size(), operation), at += operation.size();
  return action;
}

// Looks the interface up without creating it, unlike the subscript in RegisterInterface, so a
// detail registered too early throws instead of landing in an entry with no methods.
InterfaceEntry& InvokableRegistry::entry(const InterfaceInfo& intf, const char* operation) {
  auto it = entries_.find(&intf);
  if (it == entries_.end())
    throw RegistrationError(std::string(operation) + ": interface " + intf.name + " is not registered");
  return it->second;
}

void InvokableRegistry::RegisterInterface(const InterfaceInfo& intf, std::string ns, std::string wsdlEncoding,
                                          std::string documentation, std::string externalName) {
  // The record copies the strings, so it has to be built before they are moved into the entry.
  records_.push_back({"RegisterInterface", {intf.name, ns, wsdlEncoding, documentation, externalName}});
  InterfaceEntry& e = entries_[&intf];
  e.info = &intf;
  e.ns = std::move(ns);
  e.wsdlEncoding = std::move(wsdlEncoding);
  e.documentation = std::move(documentation);
  e.externalName = std::move(externalName);
  // Sizes the methods and parameters after the descriptor, which lets later calls index them
  // directly. Registering the same interface again overwrites the texts above but keeps the method
  // details, options and default action already stored.
  e.methods.resize(intf.operations.size());
  for (std::size_t i = 0; i < intf.operations.size(); ++i)
    e.methods[i].params.resize(intf.operations[i].params.size());
}

void InvokableRegistry::RegisterDefaultSOAPAction(const InterfaceInfo& intf, std::string action) {
  InterfaceEntry& e = entry(intf, "RegisterDefaultSOAPAction");
  records_.push_back({"RegisterDefaultSOAPAction", {intf.name, action}});
  e.defaultSoapAction = std::move(action);
}

void InvokableRegistry::RegisterInvokeOptions(const InterfaceInfo& intf, InvokeOption option) {
  InterfaceEntry& e = entry(intf, "RegisterInvokeOptions");
  records_.push_back({"RegisterInvokeOptions", {intf.name, option == ioDocument ? "ioDocument" : "?"}});
  e.options |= option;
}

void InvokableRegistry::RegisterMethodInfo(const InterfaceInfo& intf, std::string_view operation,
                                           std::string externalName, std::string_view info, unsigned flags) {
  InterfaceEntry& e = entry(intf, "RegisterMethodInfo");
  const OperationInfo* op = findOperation(intf, operation);
  if (!op) throw RegistrationError("RegisterMethodInfo: " + std::string(intf.name) + " has no operation " +
                                   std::string(operation));
  // Parsed before the log or the entry is touched, so a malformed text throws and leaves both
  // unchanged.
  const InfoText parsed = parseInfoText(info);
  records_.push_back({"RegisterMethodInfo",
                      {intf.name, std::string(operation), externalName, std::string(info), std::to_string(flags)}});
  // op points into the descriptor's operation list, so the pointer difference is the operation's
  // index, which is also its index in methods.
  MethodEntry& m = e.methods[static_cast<std::size_t>(op - intf.operations.data())];
  m.registered = true;
  m.externalName = std::move(externalName);
  // Without a ReturnName the entry keeps its present name, "return" at first. RegisterParamInfo
  // finds the result by this name, so an operation whose result is named otherwise needs its
  // method record first.
  if (parsed.has("ReturnName")) m.returnName = parsed.get("ReturnName");
  m.flags = flags;
}

void InvokableRegistry::RegisterParamInfo(const InterfaceInfo& intf, std::string_view operation,
                                          std::string_view paramName, std::string externalName,
                                          std::string_view info, unsigned flags) {
  InterfaceEntry& e = entry(intf, "RegisterParamInfo");
  const OperationInfo* op = findOperation(intf, operation);
  if (!op) throw RegistrationError("RegisterParamInfo: " + std::string(intf.name) + " has no operation " +
                                   std::string(operation));
  MethodEntry& m = e.methods[static_cast<std::size_t>(op - intf.operations.data())];
  ParamEntry* target = nullptr;
  for (std::size_t i = 0; i < op->params.size(); ++i)
    if (paramName == op->params[i].name) target = &m.params[i];
  // Parameters are matched first: a parameter that shares the result's name takes the record, and
  // the result is then not reachable by that name.
  if (!target && op->hasResult && paramName == m.returnName) target = &m.result;
  if (!target)
    throw RegistrationError("RegisterParamInfo: " + std::string(intf.name) + "." + std::string(operation) +
                            " has no parameter or result " + std::string(paramName));
  *target = paramEntry(externalName, info, flags);
  // Logged only once paramEntry has accepted the text. That call received a copy of externalName,
  // so the string can be moved here.
  records_.push_back({"RegisterParamInfo",
                      {intf.name, std::string(operation), std::string(paramName), std::move(externalName),
                       std::string(info), std::to_string(flags)}});
}

const InterfaceEntry* InvokableRegistry::find(const InterfaceInfo& intf) const {
  auto it = entries_.find(&intf);
  return it == entries_.end() ? nullptr : &it->second;
}

const InterfaceEntry* InvokableRegistry::find(std::string_view interfaceName) const {
  // The map is keyed by address, so a search by name compares each entry. If two descriptors
  // carried the same name, which one is found would depend on the map's order.
  for (const auto& [info, e] : entries_)
    if (interfaceName == info->name) return &e;
  return nullptr;
}

const TypeRegistration* TypeEntry::registration(std::string_view className) const {
  for (const TypeRegistration& r : registrations)
    if (r.className == className) return &r;
  return nullptr;
}

// Creates or extends the entry of a type and makes the given class name its current registration.
// The first call fixes the namespace, name and XML name; later calls for the same type ignore
// their ns and xmlName.
TypeEntry& RemotableRegistry::add(const TypeInfo& type, std::string ns, std::string name, std::string xmlName) {
  TypeEntry& e = entries_[&type];
  if (!e.info) {
    e.info = &type;
    e.ns = std::move(ns);
    e.xmlName = xmlName.empty() ? name : std::move(xmlName);
    e.name = name;
    e.itemNames.assign(type.members.size(), std::string());
    // try_emplace keeps the first type under a qualified name. The stored pointer stays valid as
    // the table grows, because unordered_map does not move its elements on rehash.
    byQName_.try_emplace(qname(e.ns, e.xmlName), &e);
  }
  // One type is one contract on the wire: a second unit adds its own class name, and keeps the
  // earlier units' names as they were.
  std::size_t at = 0;
  while (at < e.registrations.size() && e.registrations[at].className != name) ++at;
  // Registering one type as "A", "B" and again "A" gives at = 0, 1 and 0: two registrations, with
  // the first one current again.
  if (at == e.registrations.size())
    e.registrations.push_back({std::move(name), std::vector<std::string>(type.members.size())});
  current_[&type] = at;
  return e;
}

void RemotableRegistry::RegisterXSClass(const TypeInfo& type, std::string ns, std::string className,
                                        std::string xmlName, bool scalar, MultiRef) {
  if (type.form != TypeForm::Class)
    throw RegistrationError("RegisterXSClass: " + std::string(type.name) + " is not a class");
  // The scalar flag goes into the record only; add does not receive it.
  records_.push_back(
      {"RegisterXSClass", {type.name, ns, className, xmlName, scalar ? "true" : "false", "Default"}});
  add(type, std::move(ns), std::move(className), std::move(xmlName));
}

void RemotableRegistry::RegisterXSInfo(const TypeInfo& type, std::string ns, std::string typeName,
                                       std::string xmlName) {
  records_.push_back({"RegisterXSInfo", {type.name, ns, typeName, xmlName}});
  add(type, std::move(ns), std::move(typeName), std::move(xmlName));
}

void RemotableRegistry::RegisterExternalPropName(const TypeInfo& type, std::string_view member,
                                                 std::string_view externalText) {
  auto it = entries_.find(&type);
  if (it == entries_.end())
    throw RegistrationError("RegisterExternalPropName: " + std::string(type.name) + " is not registered");
  const MemberInfo* m = findMember(type, member);
  if (!m)
    throw RegistrationError("RegisterExternalPropName: " + std::string(type.name) + " has no member " +
                            std::string(member));
  const InfoText info = parseInfoText(externalText);
  records_.push_back({"RegisterExternalPropName", {type.name, std::string(member), std::string(externalText)}});
  // Index of the member in the descriptor, valid for both item name vectors because add sized them
  // by the member count.
  const std::size_t i = static_cast<std::size_t>(m - type.members.data());
  const std::string item = info.get("ArrayItemName");
  TypeEntry& e = it->second;
  // The current registration takes the name as given, even an empty one, while the shared entry
  // keeps its first non-empty name. If three class names give "", "int" and "item" for a member,
  // each registration holds its own and the entry holds "int".
  e.registrations[current_[&type]].itemNames[i] = item;
  if (e.itemNames[i].empty()) e.itemNames[i] = item;
}

const TypeEntry* RemotableRegistry::find(const TypeInfo& type) const {
  auto it = entries_.find(&type);
  return it == entries_.end() ? nullptr : &it->second;
}

const TypeEntry* RemotableRegistry::find(std::string_view ns, std::string_view xmlName) const {
  auto it = byQName_.find(qname(ns, xmlName));
  return it == byQName_.end() ? nullptr : it->second;
}

// The language guarantees a single construction even when first calls coincide; that covers the
// construction, not later Register calls.
InvokableRegistry& InvRegistry() {
  static InvokableRegistry registry;
  return registry;
}

RemotableRegistry& RemClassRegistry() {
  static RemotableRegistry registry;
  return registry;
}

}  // namespace soap
