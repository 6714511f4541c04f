#include "platform/net/soap/EnvelopeReader.h"

#include "platform/net/soap/Base64.h"
#include "platform/net/soap/Fault.h"
#include "platform/net/soap/PartNamespace.h"
#include "platform/net/soap/XSValues.h"
#include "platform/net/soap/XmlNames.h"
#include "platform/xml/Document.h"

#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace soap {
namespace {

using Elem = xmlNode*;

std::string_view localName(Elem e) { return reinterpret_cast<const char*>(e->name); }

std::string_view nsOf(Elem e) { return e->ns && e->ns->href ? reinterpret_cast<const char*>(e->ns->href) : ""; }

bool is(Elem e, std::string_view local, std::string_view ns) { return localName(e) == local && nsOf(e) == ns; }

Elem firstElement(Elem parent) {
  for (Elem c = parent ? parent->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return c;
  return nullptr;
}

Elem nextElement(Elem e) {
  for (Elem c = e->next; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return c;
  return nullptr;
}

// Whether the element's name is the text given, without measuring the name first.
bool sameName(const xmlChar* name, std::string_view expected) {
  const char* n = reinterpret_cast<const char*>(name);
  return std::strncmp(n, expected.data(), expected.size()) == 0 && n[expected.size()] == '\0';
}

std::optional<std::string_view> attributeOf(Elem e, const char* name, const char* ns) {
  xmlAttr* a = xmlHasNsProp(e, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(ns));
  if (!a) return std::nullopt;
  if (a->children && a->children->type == XML_TEXT_NODE && !a->children->next && a->children->content)
    return std::string_view(reinterpret_cast<const char*>(a->children->content));
  return std::string_view();
}

inline std::optional<std::string_view> attribute(Elem e, const char* name, const char* ns) {
  // Most elements carry no attribute at all; only a document type could still lend them defaults.
  if (!e->properties && (!e->doc || !e->doc->intSubset)) return std::nullopt;
  return attributeOf(e, name, ns);
}

// Nearly every value is an element holding one text node: its text is read where the tree keeps it.
// Anything else (mixed content, entity references, nested elements) gathers its text as a whole.
std::optional<std::string_view> singleText(Elem e) {
  xmlNode* c = e ? e->children : nullptr;
  if (!c) return e && e->type == XML_ELEMENT_NODE ? std::optional<std::string_view>(std::string_view()) : std::nullopt;
  if (c->next || (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE) || !c->content) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(c->content));
}

std::string text(Elem e) {
  if (auto t = singleText(e)) return std::string(*t);
  return xml::Node(e).text();
}

// The text into a string that already exists (a contract's member), reusing its room.
void assignText(std::string& out, Elem e) {
  if (auto t = singleText(e)) out.assign(t->data(), t->size());
  else out = xml::Node(e).text();
}

// The alternative a slot holds for its kind, made in place when it holds another.
template <class T>
T& holding(Value& v) {
  if (T* held = std::get_if<T>(&v)) return *held;
  return v.emplace<T>();
}

// The text as a view, kept in `held` only when it had to be gathered.
std::string_view textView(Elem e, std::string& held) {
  if (auto t = singleText(e)) return *t;
  held = xml::Node(e).text();
  return held;
}

bool blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Whether a value holds an object to free now: a null object or an empty list holds none.
bool holdsObjects(const Value& v) {
  if (auto* list = std::get_if<ObjectList>(&v)) return !list->empty();
  if (auto* obj = std::get_if<TRemotable*>(&v)) return *obj;
  if (auto* dt = std::get_if<TXSDateTime*>(&v)) return *dt;
  if (auto* dec = std::get_if<TXSDecimal*>(&v)) return *dec;
  return false;
}

// Frees what a value under construction holds if reading fails before it is handed on.
struct Owned {
  Value v;
  ~Owned() {
    if (holdsObjects(v)) releaseOwned(v);
  }
  Value release() {
    Value out = std::move(v);
    v = std::monostate();
    return out;
  }
};

xml::Document parse(std::string_view body, int maxDepth) {
  try {
    xml::ParseOptions options;
    options.maxDepth = maxDepth;
    return xml::Document(body, options);
  } catch (const xml::ParseError& e) {
    throw ReplyError(std::string("reply is not acceptable XML: ") + e.what());
  }
}

Elem bodyOf(const xml::Document& doc) {
  Elem root = doc.documentElement().raw();
  if (!root || !is(root, "Envelope", kEnvelopeNs)) throw ReplyError("reply is not a SOAP envelope");
  for (Elem c = firstElement(root); c; c = nextElement(c))
    if (is(c, "Body", kEnvelopeNs)) return c;
  throw ReplyError("reply envelope has no Body");
}

std::optional<Fault> faultIn(Elem body) {
  Elem first = firstElement(body);
  if (!first || !is(first, "Fault", kEnvelopeNs)) return std::nullopt;
  std::string code, str, actor, detail;
  for (Elem c = firstElement(first); c; c = nextElement(c)) {
    const std::string_view n = localName(c);
    if (n == "faultcode") code = std::string(trimmed(text(c)));
    else if (n == "faultstring") str = text(c);
    else if (n == "faultactor") actor = text(c);
    else if (n == "detail") detail = text(c);
  }
  return Fault(std::move(code), std::move(str), std::move(actor), std::move(detail));
}

struct Slot {
  std::string_view name;  // for messages
  Kind kind;
  const TypeInfo* type;
  std::string_view itemName;
  std::string_view ns;    // expected namespace of items/members below, document style
};

// A member whose value has no null of its own (a number, a boolean, an enumeration, a text, bytes)
// reads as absent when it is nil, rather than as a present 0, false or "".
bool nilMeansAbsent(Kind kind) {
  switch (kind) {
    case Kind::String:
    case Kind::Int:
    case Kind::Enum:
    case Kind::Long:
    case Kind::Double:
    case Kind::Boolean:
    case Kind::Bytes: return true;
    default: return false;
  }
}

std::string describe(Elem e) {
  const std::string_view ns = nsOf(e);
  std::string out(localName(e));
  out += ns.empty() ? std::string(" (no namespace)") : " (namespace " + std::string(ns) + ")";
  return out;
}

class Reader {
public:
  Reader(const RemotableRegistry& types, bool rpc, Elem body, int maxDepth, ReadOptions options,
         std::size_t replySize)
      : types_(types), rpc_(rpc), body_(body), maxDepth_(maxDepth), options_(std::move(options)),
        maxCopied_(replySize * options_.maxReferenceCopies) {}

  // Elements the reader passes over are logged by name: a peer answering in another namespace
  // than the contract's shows up there rather than as a silently empty result.
  void skipped(Elem e, Elem parent) const {
    if (options_.log)
      options_.log("SOAP reply: element " + describe(e) + " in " + std::string(localName(parent)) + " is not read");
  }

  // Looks without reading: the target is counted when its value is read.
  bool nilAt(Elem e, int depth) { return isNil(follow(e, depth, false)); }

  Value value(Elem e, const Slot& s, int depth = 0) {
    Owned v;
    read(v.v, e, s, depth);
    return v.release();
  }

  // Reads an element's value into a slot that holds the alternative of its kind or owns nothing:
  // a member's text goes straight into the string its contract already holds, a number into its
  // place, with no value built and moved on the way.
  void read(Value& into, Elem e, const Slot& s, int depth) {
    if (rpc_) e = follow(e, depth);
    const bool nil = isNil(e);
    switch (s.kind) {
      case Kind::String: {
        std::string& out = holding<std::string>(into);
        if (nil) out.clear();
        else assignText(out, e);
        return;
      }
      case Kind::Int: holding<std::int32_t>(into) = nil ? 0 : integer<std::int32_t>(e); return;
      case Kind::Enum: holding<std::int32_t>(into) = nil ? 0 : enumeration(e, s); return;
      case Kind::Long: holding<std::int64_t>(into) = nil ? 0 : integer<std::int64_t>(e); return;
      case Kind::Double: holding<double>(into) = nil ? 0.0 : real(e); return;
      case Kind::Boolean: holding<bool>(into) = nil ? false : boolean(e); return;
      case Kind::DateTime: into = nil ? nullptr : convert<TXSDateTime>(e); return;
      case Kind::Decimal: into = nil ? nullptr : convert<TXSDecimal>(e); return;
      case Kind::Variant: into = nil ? Variant() : variant(e); return;
      case Kind::Bytes:
        if (nil) {
          into = Bytes();
          return;
        }
        try {
          into = decodeBase64(text(e));
        } catch (const ValueError&) {
          throw bad(e, "base64Binary");
        }
        return;
      case Kind::Object: into = nil ? nullptr : contract(e, s, depth); return;
      case Kind::Array:
        setDefault(into, Kind::Array, s.type);
        if (!nil) arrayItems(e, s, into, depth);
        return;
    }
    into = std::monostate();
  }

  TRemotable* contract(Elem e, const Slot& s, int depth) {
    if (!s.type || s.type->form != TypeForm::Class || !s.type->create)
      throw ReplyError("element " + std::string(localName(e)) + " has no contract type to read into");
    const TypeInfo& type = *s.type;
    ContractRead& read = contractRead(type);
    std::unique_ptr<TRemotable> obj(type.create());
    const std::size_t count = read.members.size();
    // Members mostly come in their order: the one after the last found is tried first, and the
    // same one again after an item of an unbounded list.
    std::size_t next = 0;
    for (Elem c = firstElement(e); c; c = nextElement(c)) {
      const std::size_t found = count && matches(c, read.members[next]) ? next : memberOf(c, read, next);
      if (found == count) {
        skipped(c, e);
        continue;
      }
      const MemberInfo& m = type.members[found];
      const MemberRead& r = read.members[found];
      if (r.unbounded) next = found;
      else next = found + 1 == count ? 0 : found + 1;
      if (nilMeansAbsent(m.kind) && nilAt(c, depth + 1)) continue;
      if (r.unbounded) {
        if (!m.type || m.type->form != TypeForm::Array) throw Error(std::string(m.name) + " has no array type");
        Owned item{value(c, r.slot, depth + 1)};
        appendItem(obj->slot(found), item.release());
        continue;
      }
      Value& held = obj->slot(found);
      if (holdsObjects(held)) releaseOwned(held);  // a repeated element replaces what was read before
      this->read(held, c, r.slot, depth + 1);
    }
    return obj.release();
  }

private:
  static void appendItem(Value& list, Value item) {
    std::visit(
        [&](auto& l) {
          using T = std::decay_t<decltype(l)>;
          if constexpr (std::is_same_v<T, ObjectList>)
            l.push_back(std::get<TRemotable*>(item));
          else if constexpr (std::is_same_v<T, std::vector<std::string>>)
            l.push_back(std::move(std::get<std::string>(item)));
          else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>)
            l.push_back(std::get<std::int32_t>(item));
          else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>)
            l.push_back(std::get<std::int64_t>(item));
          else if constexpr (std::is_same_v<T, std::vector<double>>)
            l.push_back(std::get<double>(item));
          else if constexpr (std::is_same_v<T, std::vector<Variant>>)
            l.push_back(std::move(std::get<Variant>(item)));
          else
            throw Error("not an array");
        },
        list);
  }

  // How one contract type's elements are matched and read, worked out once per reply rather than
  // once per element. The elements of a reply share a few names and namespace declarations, so a
  // name or namespace once found to be a member's is known again by its address.
  struct MemberRead {
    std::string_view element;  // the member's name, or its items' for an unbounded list
    std::string_view ns;       // expected, document style
    bool unbounded;
    Slot slot;
    const xmlChar* seenName = nullptr;
    const xmlChar* seenHref = nullptr;
  };
  struct ContractRead {
    std::vector<MemberRead> members;
  };

  ContractRead& contractRead(const TypeInfo& type) {
    if (&type == lastType_) return *lastRead_;
    auto it = reads_.find(&type);
    if (it == reads_.end()) {
      const TypeEntry* entry = types_.find(type);
      if (!entry) throw Error(std::string("type ") + type.name + " is not registered");
      ContractRead read;
      read.members.reserve(type.members.size());
      for (std::size_t j = 0; j < type.members.size(); ++j) {
        const MemberInfo& m = type.members[j];
        const bool unbounded = m.kind == Kind::Array && (m.flags & kUnbounded);
        const std::string_view element =
            unbounded && !entry->itemNames[j].empty() ? std::string_view(entry->itemNames[j]) : m.name;
        const std::string_view ns = (m.flags & kUnqualified) ? std::string_view() : std::string_view(entry->ns);
        const Slot slot = unbounded ? Slot{m.name, m.type ? m.type->itemKind : m.kind, m.type ? m.type->itemType : nullptr, {}, {}}
                                    : Slot{m.name, m.kind, m.type, entry->itemNames[j], entry->ns};
        read.members.push_back(MemberRead{element, ns, unbounded, slot});
      }
      it = reads_.emplace(&type, std::move(read)).first;
    }
    lastType_ = &type;
    lastRead_ = &it->second;
    return it->second;
  }

  // The member an element stands for, searched from `from` on and round, or the count if none.
  std::size_t memberOf(Elem c, ContractRead& read, std::size_t from) {
    const std::size_t count = read.members.size();
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t j = from + k < count ? from + k : from + k - count;
      if (matches(c, read.members[j])) return j;
    }
    return count;
  }

  bool matches(Elem c, MemberRead& m) {
    if (c->name != m.seenName) {
      if (!sameName(c->name, m.element)) return false;
      m.seenName = c->name;
    }
    if (rpc_) return true;
    const xmlChar* href = c->ns ? c->ns->href : nullptr;
    if (href && href == m.seenHref) return true;
    if (nsOf(c) != m.ns) return false;
    m.seenHref = href;
    return true;
  }

  void arrayItems(Elem e, const Slot& s, Value& list, int depth) {
    if (!s.type || s.type->form != TypeForm::Array)
      throw ReplyError("element " + std::string(localName(e)) + " has no array type to read into");
    const TypeInfo& type = *s.type;
    const TypeEntry* arrayEntry = types_.find(type);
    const TypeEntry* itemEntry = type.itemType ? types_.find(*type.itemType) : nullptr;
    std::string_view itemNs = arrayEntry ? std::string_view(arrayEntry->ns)
                                         : itemEntry ? std::string_view(itemEntry->ns) : std::string_view();
    if (s.ns.empty()) itemNs = {};
    std::string_view itemName = s.itemName;
    if (itemName.empty() && !rpc_ && itemEntry) itemName = itemEntry->xmlName;
    const Slot item{s.name, type.itemKind, type.itemType, {}, {}};
    auto* objects = std::get_if<ObjectList>(&list);
    if (objects) {
      std::size_t count = 0;
      for (Elem c = firstElement(e); c; c = nextElement(c)) ++count;
      objects->reserve(objects->size() + count);
    }
    const xmlChar* seenItem = nullptr;
    for (Elem c = firstElement(e); c; c = nextElement(c)) {
      if (!rpc_) {
        const bool named = itemName.empty() || c->name == seenItem || sameName(c->name, itemName);
        if (named) seenItem = c->name;
        if (!named || !inNamespace(c, itemNs)) {
          skipped(c, e);
          continue;
        }
      }
      if (objects && item.kind == Kind::Object) {
        TRemotable* v = object(c, item, depth + 1);
        objects->push_back(v);  // within the room made above: cannot fail
        continue;
      }
      Owned v{value(c, item, depth + 1)};
      appendItem(list, v.release());
    }
  }

  TRemotable* object(Elem e, const Slot& s, int depth) {
    if (rpc_) e = follow(e, depth);
    return isNil(e) ? nullptr : contract(e, s, depth);
  }

  // Whether an element is in a namespace. The elements of one reply share a few namespace
  // declarations, so a declaration once found to be that namespace is known again by its address.
  bool inNamespace(Elem c, std::string_view ns) {
    const xmlChar* href = c->ns ? c->ns->href : nullptr;
    if (href && href == knownHref_ && ns.data() == knownNs_.data() && ns.size() == knownNs_.size()) return true;
    if (nsOf(c) != ns) return false;
    if (href) {
      knownHref_ = href;
      knownNs_ = ns;
    }
    return true;
  }

  // RPC/encoded: an element with href="#id" stands for the element of that id.
  Elem follow(Elem e, int depth, bool reading = true) { return rpc_ ? followReferences(e, depth, reading) : e; }

  Elem followReferences(Elem e, int depth, bool reading) {
    for (int hops = 0;; ++hops) {
      auto href = attribute(e, "href", nullptr);
      if (!href) return e;
      if (hops + depth > maxDepth_) throw ReplyError("references nest deeper than the limit");
      if (href->empty() || href->front() != '#')
        throw ReplyError("element " + std::string(localName(e)) + " refers outside the reply");
      if (!indexed_) indexIds(body_);
      auto it = ids_.find(std::string(href->substr(1)));
      if (it == ids_.end())
        throw ReplyError("element " + std::string(localName(e)) + " refers to a missing id " + std::string(*href));
      e = it->second;
      if (reading) copy(e);
    }
  }

  // Each reference reads its target again, so a small reply can stand for a huge result (4,000
  // references to one large element): the content read through references is counted against a
  // multiple of the reply's size.
  void copy(Elem target) {
    auto [it, added] = weights_.try_emplace(target, 0);
    if (added) it->second = weight(target);
    copied_ += it->second;
    if (copied_ > maxCopied_)
      throw ReplyError("reply refers to more content than " + std::to_string(options_.maxReferenceCopies) +
                       " times its own size (" + std::to_string(maxCopied_) + " bytes)");
  }

  // What reading an element costs: its text and a share for each node below it.
  static std::size_t weight(Elem root) {
    constexpr std::size_t kPerNode = 32;
    std::size_t total = 0;
    std::vector<xmlNode*> stack{root};
    while (!stack.empty()) {
      xmlNode* n = stack.back();
      stack.pop_back();
      total += kPerNode;
      if (n->content) total += std::strlen(reinterpret_cast<const char*>(n->content));
      for (xmlNode* c = n->type == XML_ELEMENT_NODE ? n->children : nullptr; c; c = c->next) stack.push_back(c);
    }
    return total;
  }

  void indexIds(Elem root) {
    indexed_ = true;
    std::vector<Elem> stack{root};
    while (!stack.empty()) {
      Elem n = stack.back();
      stack.pop_back();
      if (auto id = attribute(n, "id", nullptr)) ids_.emplace(std::string(*id), n);
      for (Elem c = firstElement(n); c; c = nextElement(c)) stack.push_back(c);
    }
  }

  static bool isNil(Elem e) {
    auto nil = attribute(e, "nil", kXsiNs);
    return nil && (*nil == "true" || *nil == "1");
  }

  static ReplyError bad(Elem e, const char* what) {
    std::string t = text(e);
    std::size_t chars = 0, cut = t.size();
    for (std::size_t i = 0; i < t.size(); ++i) {
      if ((static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) continue;
      if (chars++ == 60) {
        cut = i;
        break;
      }
    }
    if (cut < t.size()) t = t.substr(0, cut) + "...";
    return ReplyError("element " + std::string(localName(e)) + " holds no " + what + ": '" + t + "'");
  }

  template <class T>
  static T integer(Elem e) {
    std::string held;
    std::string_view s = trimmed(textView(e, held));
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
      throw bad(e, sizeof(T) == 4 ? "int" : "long");
    return v;
  }

  static double real(Elem e) {
    std::string held;
    const std::string_view s = trimmed(textView(e, held));
    if (s == "INF") return HUGE_VAL;
    if (s == "-INF") return -HUGE_VAL;
    if (s == "NaN") return std::nan("");
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) throw bad(e, "double");
    return v;
  }

  static bool boolean(Elem e) {
    std::string held;
    const std::string_view s = trimmed(textView(e, held));
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
    throw bad(e, "boolean");
  }

  static std::int32_t enumeration(Elem e, const Slot& s) {
    if (!s.type || s.type->form != TypeForm::Enum)
      throw ReplyError("element " + std::string(localName(e)) + " has no enumeration type to read into");
    std::string held;
    const std::string_view name = trimmed(textView(e, held));
    for (std::size_t i = 0; i < s.type->values.size(); ++i)
      if (name == s.type->values[i]) return static_cast<std::int32_t>(i);
    throw ReplyError("element " + std::string(localName(e)) + " holds '" + std::string(name) +
                     "', which is no value of " + s.type->name);
  }

  template <class T>
  static T* convert(Elem e) {
    try {
      std::string held;
      return new T(trimmed(textView(e, held)));
    } catch (const ValueError&) {
      throw bad(e, std::is_same_v<T, TXSDateTime> ? "dateTime" : "decimal");
    }
  }

  static Variant variant(Elem e) {
    auto type = attribute(e, "type", kXsiNs);
    std::string t = text(e);
    if (!type) return Variant(std::move(t));
    const std::string_view q = trimmed(*type);
    const auto colon = q.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : q.substr(0, colon);
    const std::string_view local = colon == std::string_view::npos ? q : q.substr(colon + 1);
    const auto ns = xml::Node(e).lookupNamespace(prefix);
    if (!ns || *ns != kXsdNs) return Variant(std::move(t));
    static const char* const integers[] = {"int", "long", "short", "byte", "integer", "unsignedInt",
                                           "unsignedShort", "unsignedByte", "nonNegativeInteger"};
    for (const char* i : integers)
      if (local == i) return Variant(integer<std::int64_t>(e));
    if (local == "double" || local == "float") return Variant(real(e));
    if (local == "boolean") return Variant(boolean(e));
    return Variant(std::move(t));
  }

  const RemotableRegistry& types_;
  bool rpc_;
  Elem body_;
  int maxDepth_;
  ReadOptions options_;
  std::size_t maxCopied_;
  std::size_t copied_ = 0;
  std::unordered_map<Elem, std::size_t> weights_;
  bool indexed_ = false;
  const xmlChar* knownHref_ = nullptr;
  std::string_view knownNs_;
  std::unordered_map<std::string, Elem> ids_;
  std::unordered_map<const TypeInfo*, ContractRead> reads_;
  const TypeInfo* lastType_ = nullptr;
  ContractRead* lastRead_ = nullptr;
};

}  // namespace

Value EnvelopeReader::reply(std::size_t operation, std::string_view body, Args& args) const {
  const InterfaceInfo& info = *intf_.info;
  if (operation >= info.operations.size()) throw Error("operation index out of range");
  const OperationInfo& op = info.operations[operation];
  const MethodEntry& method = intf_.methods.at(operation);
  const bool rpc = !intf_.document();

  xml::Document doc = parse(body, maxDepth_);
  Elem b = bodyOf(doc);
  if (auto fault = faultIn(b)) throw *fault;
  Elem response = firstElement(b);
  if (!response) throw ReplyError("reply body is empty");

  Reader reader(types_, rpc, b, maxDepth_, options_, body.size());
  const auto expectedNs = [&](const ParamEntry& part, Kind kind) {
    return rpc ? std::string_view() : partNamespace(intf_, part, kind);
  };
  // The namespace a part's members or items are read in: none below an unqualified part.
  const auto contentNs = [&](const ParamEntry& part) {
    return rpc || (part.flags & kUnqualified) ? std::string_view() : std::string_view(intf_.ns);
  };
  auto matches = [&](Elem c, std::string_view name, const ParamEntry& part, Kind kind) {
    return localName(c) == name && (rpc || nsOf(c) == expectedNs(part, kind));
  };

  // Which children of the response were read, to log the others and to tell a reply that holds
  // none of the operation's results from one that leaves them out.
  std::vector<Elem> read;
  bool expectsAny = op.hasResult;
  for (std::size_t i = 0; i < op.params.size(); ++i) {
    const ParamInfo& p = op.params[i];
    if (p.dir == ParamDir::In) continue;
    expectsAny = true;
    const ParamEntry& pe = method.params[i];
    const std::string_view name = pe.externalName.empty() ? std::string_view(p.name) : pe.externalName;
    for (Elem c = firstElement(response); c; c = nextElement(c))
      if (matches(c, name, pe, p.kind)) {
        read.push_back(c);
        args[i] = reader.value(c, Slot{name, p.kind, p.type, pe.itemName, contentNs(pe)});
        break;
      }
  }

  Value result = std::monostate();
  if (op.hasResult) {
    const ParamEntry& re = method.result;
    const std::string_view resultName =
        re.externalName.empty() ? std::string_view(method.returnName) : re.externalName;
    const Slot slot{resultName, op.resultKind, op.resultType, re.itemName, contentNs(re)};
    Elem found = nullptr;
    for (Elem c = firstElement(response); c && !found; c = nextElement(c)) {
      if (rpc) {
        // The return value is the first accessor that is no out parameter, whatever its name.
        bool isParam = false;
        for (const ParamInfo& p : op.params)
          if (p.dir != ParamDir::In && localName(c) == p.name) isParam = true;
        if (!isParam) found = c;
      } else if (matches(c, resultName, re, op.resultKind)) {
        found = c;
      }
    }
    if (found) read.push_back(found);
    result = found ? reader.value(found, slot) : defaultValue(op.resultKind, op.resultType);
  }
  Owned owned{std::move(result)};

  bool anyElement = false;
  for (Elem c = firstElement(response); c; c = nextElement(c)) {
    anyElement = true;
    if (std::find(read.begin(), read.end(), c) == read.end()) reader.skipped(c, response);
  }
  if (!rpc && expectsAny && anyElement && read.empty())
    throw ReplyError("reply to " + std::string(op.name) + " holds none of its results (first element " +
                     describe(firstElement(response)) + ")");
  return owned.release();
}

std::optional<Fault> findFault(std::string_view body, int maxDepth) {
  try {
    xml::Document doc = parse(body, maxDepth);
    return faultIn(bodyOf(doc));
  } catch (const Error&) {
    return std::nullopt;
  }
}

TRemotable* readContract(std::string_view xmlText, const TypeInfo& type, const RemotableRegistry& types,
                         int maxDepth) {
  xml::Document doc = parse(xmlText, maxDepth);
  Elem root = doc.documentElement().raw();
  if (!root) throw ReplyError("empty document");
  Reader reader(types, false, root, maxDepth, {}, xmlText.size());
  const TypeEntry* entry = types.find(type);
  return reader.contract(root, Slot{localName(root), Kind::Object, &type, {}, entry ? entry->ns : ""}, 0);
}

}  // namespace soap
