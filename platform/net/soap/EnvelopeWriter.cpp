/*
 * Turns the arguments of one operation, or a single contract, into XML by appending to one string.
 * request checks the call, writes envelope and wrapper, and passes the arguments that are not
 * out-only to Writer, which dispatches on kind and recurses through contracts and arrays. The
 * default namespace in scope travels down as currentNs, so a declaration appears only where it
 * changes. Text is put together as UTF-8, and the conversion to ISO-8859-1 runs last, over the
 * finished envelope.
 */
#include "platform/net/soap/EnvelopeWriter.h"

#include "platform/net/soap/Base64.h"
#include "platform/net/soap/Charset.h"
#include "platform/net/soap/Fault.h"
#include "platform/net/soap/PartNamespace.h"
#include "platform/net/soap/XSValues.h"
#include "platform/net/soap/XmlNames.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace soap {
namespace {

// Reads bytes as unsigned, so that UTF-8 bytes from 0x80 up pass through unchanged instead of
// comparing as negative and failing the control character test.
void escape(std::string& out, std::string_view text, bool attribute) {
  for (unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) out += "&quot;";
        else out += '"';
        break;
      // A parser turns a literal carriage return into a line feed; the character reference
      // survives that.
      case '\r': out += "&#13;"; break;
      case '\t':
      case '\n': out += static_cast<char>(c); break;
      default:
        if (c < 0x20) throw Error("text holds a control character that XML cannot carry");
        out += static_cast<char>(c);
    }
  }
}

// XML Schema spells the special values NaN, INF and -INF. For the rest to_chars gives the shortest
// text that reads back as the same double, with a point whatever the locale: 0.1 gives "0.1". The
// shortest form fits well within 32 characters.
std::string doubleText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "INF" : "-INF";
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

const char* xsdName(Kind kind) {
  switch (kind) {
    case Kind::String: return "string";
    case Kind::Int: return "int";
    case Kind::Long: return "long";
    case Kind::Double: return "double";
    case Kind::Boolean: return "boolean";
    case Kind::DateTime: return "dateTime";
    case Kind::Decimal: return "decimal";
    case Kind::Bytes: return "base64Binary";
    default: return "anyType";
  }
}

// One slot's description while it is written.
struct Slot {
  // The views own nothing: the descriptors, registry entries or caller's strings behind them must
  // outlive the slot.
  std::string_view name;
  std::string_view ns;   // the element's namespace ("" = none); ignored in RPC style
  Kind kind;
  const TypeInfo* type;
  std::string_view itemName;
};

// Appends elements to the caller's string. A tag is written in steps: open leaves it without its
// closing bracket, attributes follow, then the bracket, the content and close.
class Writer {
public:
  Writer(std::string& out, const RemotableRegistry& types, bool rpc) : out_(out), types_(types), rpc_(rpc) {}

  // Object, date-time and decimal values are pointers, and a null one becomes a nil element. The
  // alternative held by v must match s.kind, since std::get throws on a mismatch.
  void value(const Slot& s, const Value& v, std::string_view currentNs) {
    switch (s.kind) {
      case Kind::Object: {
        const auto* obj = std::get<TRemotable*>(v);
        if (!obj) return nil(s, currentNs);
        contract(s, *obj, currentNs);
        return;
      }
      case Kind::Array: return array(s, v, currentNs);
      case Kind::DateTime: {
        const auto* dt = std::get<TXSDateTime*>(v);
        if (!dt) return nil(s, currentNs);
        return simple(s, dt->text(), currentNs, "dateTime");
      }
      case Kind::Decimal: {
        const auto* dec = std::get<TXSDecimal*>(v);
        if (!dec) return nil(s, currentNs);
        return simple(s, dec->text(), currentNs, "decimal");
      }
      case Kind::Variant: {
        const auto& var = std::get<Variant>(v);
        if (var.isNull()) return nil(s, currentNs);
        // anyType content says its own type, in both styles.
        open(s.name, s.ns, currentNs);
        out_ += " xsi:type=\"xsd:";
        out_ += var.xsdType();
        out_ += "\">";
        escape(out_, var.text(), false);
        close(s.name);
        return;
      }
      default: return simple(s, scalarText(s, v), currentNs, nullptr);
    }
  }

  // The members come from the object's own soapType, not from the type declared in the slot. That
  // type must be registered, because the entry supplies the namespace and the item names.
  void contract(const Slot& s, const TRemotable& obj, std::string_view currentNs) {
    const TypeInfo& type = obj.soapType();
    const TypeEntry* entry = types_.find(type);
    if (!entry) throw Error(std::string("type ") + type.name + " is not registered");
    open(s.name, s.ns, currentNs);
    if (rpc_) typeAttribute(entry->ns, entry->xmlName);
    out_ += '>';
    // In document style this element's namespace is now the default one, so members are compared
    // with it: a member in the same namespace needs no xmlns, an unqualified one inside "urn:a"
    // gets xmlns="".
    const std::string_view inner = rpc_ ? currentNs : s.ns;
    // One index addresses the descriptor's members, the object's values and specified flags, and
    // the entry's itemNames, so all of them must keep the same order.
    for (std::size_t i = 0; i < type.members.size(); ++i) {
      const MemberInfo& m = type.members[i];
      if ((m.flags & kOptional) && !obj.specified(i)) continue;
      // A date-time, decimal or contract member without a value goes out as nil, required or not:
      // the peers read it so.
      Slot ms{m.name, (m.flags & kUnqualified) ? std::string_view() : std::string_view(entry->ns), m.kind, m.type,
              entry->itemNames[i]};
      // An unbounded array has no element of its own; other arrays go through value, which writes
      // the wrapper.
      if (m.kind == Kind::Array && (m.flags & kUnbounded))
        repeated(ms, obj.value(i), inner);
      else
        value(ms, obj.value(i), inner);
    }
    close(s.name);
  }

private:
  std::string scalarText(const Slot& s, const Value& v) {
    switch (s.kind) {
      case Kind::String: return std::get<std::string>(v);
      case Kind::Int: return std::to_string(std::get<std::int32_t>(v));
      case Kind::Long: return std::to_string(std::get<std::int64_t>(v));
      case Kind::Double: return doubleText(std::get<double>(v));
      case Kind::Boolean: return std::get<bool>(v) ? "true" : "false";
      case Kind::Bytes: {
        std::string text;
        appendBase64(text, std::get<Bytes>(v));
        return text;
      }
      // Enumerations travel by name, while the value holds the ordinal.
      case Kind::Enum: return enumName(s, std::get<std::int32_t>(v));
      default: throw Error(std::string("no text form for ") + kindName(s.kind));
    }
  }

  std::string enumName(const Slot& s, std::int32_t ordinal) {
    if (!s.type || s.type->form != TypeForm::Enum)
      throw Error("element " + std::string(s.name) + " has no enumeration type");
    // The ordinal indexes the list of names, so with three names 0 to 2 are accepted, while -1 and
    // 3 throw.
    if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= s.type->values.size())
      throw Error("ordinal " + std::to_string(ordinal) + " is no value of " + s.type->name + " (element " +
                  std::string(s.name) + ")");
    return s.type->values[static_cast<std::size_t>(ordinal)];
  }

  // The xsd argument, when given, replaces the name derived from the kind; it matters only in RPC
  // style, where elements carry their type.
  void simple(const Slot& s, std::string_view text, std::string_view currentNs, const char* xsd) {
    open(s.name, s.ns, currentNs);
    if (rpc_) {
      // Enumerations, and bytes with a type of their own, are announced under their registered
      // name. Without a registry entry the attribute is left out; bytes without a type fall to
      // base64Binary below.
      if (s.kind == Kind::Enum || (s.kind == Kind::Bytes && s.type)) {
        const TypeEntry* entry = s.type ? types_.find(*s.type) : nullptr;
        if (entry) typeAttribute(entry->ns, entry->xmlName);
      } else {
        out_ += " xsi:type=\"xsd:";
        out_ += xsd ? xsd : xsdName(s.kind);
        out_ += '"';
      }
    }
    out_ += '>';
    escape(out_, text, false);
    close(s.name);
  }

  // Writes an empty element that closes itself, so no close call follows; it carries no type
  // attribute in either style.
  void nil(const Slot& s, std::string_view currentNs) {
    open(s.name, s.ns, currentNs);
    out_ += " xsi:nil=\"true\"/>";
  }

  // An array member or parameter: one element with the items inside.
  void array(const Slot& s, const Value& v, std::string_view currentNs) {
    const TypeInfo* type = s.type;
    if (!type || type->form != TypeForm::Array)
      throw Error("element " + std::string(s.name) + " has no array type");
    const TypeEntry* arrayEntry = types_.find(*type);
    Slot item = itemSlot(s, *type, arrayEntry);
    // The count goes into the arrayType attribute ahead of the items, so it has to be known before
    // they are written.
    const std::size_t count = itemCount(v);
    open(s.name, s.ns, currentNs);
    if (rpc_) {
      out_ += " xsi:type=\"SOAP-ENC:Array\"";
      std::string itemType = "xsd:";
      if (type->itemType) {
        const TypeEntry* itemEntry = types_.find(*type->itemType);
        if (!itemEntry) throw Error(std::string("type ") + type->itemType->name + " is not registered");
        // The item type's prefix is declared on the array element itself, since arrayType refers
        // to it right there. Three strings give "xsd:string[3]", two registered contracts "NS3:"
        // with their name and "[2]".
        out_ += " xmlns:NS3=\"";
        escape(out_, itemEntry->ns, true);
        out_ += '"';
        itemType = "NS3:" + itemEntry->xmlName;
      } else {
        itemType += xsdName(type->itemKind);
      }
      out_ += " SOAP-ENC:arrayType=\"" + itemType + "[" + std::to_string(count) + "]\"";
    }
    out_ += '>';
    items(item, v, rpc_ ? currentNs : s.ns);
    close(s.name);
  }

  // An unbounded member: the items repeat in place of the member, no wrapper.
  void repeated(const Slot& s, const Value& v, std::string_view currentNs) {
    if (!s.type || s.type->form != TypeForm::Array)
      throw Error("element " + std::string(s.name) + " has no array type");
    // Items take the item name if there is one, else the member's own: a member tag with values a
    // and b gives two tag elements in a row. An empty list writes nothing.
    Slot item{s.itemName.empty() ? s.name : s.itemName, s.ns, s.type->itemKind, s.type->itemType, {}};
    items(item, v, currentNs);
  }

  // Chooses name and namespace of the items. The namespace is that of the registered array type,
  // else of the registered item type, else none. Without an explicit name, RPC uses "item" and
  // document style the item type's XML name or its xsd name.
  Slot itemSlot(const Slot& s, const TypeInfo& type, const TypeEntry* arrayEntry) {
    std::string_view name = s.itemName;
    std::string_view ns = arrayEntry ? std::string_view(arrayEntry->ns) : std::string_view();
    const TypeEntry* itemEntry = type.itemType ? types_.find(*type.itemType) : nullptr;
    if (!arrayEntry && itemEntry) ns = itemEntry->ns;
    if (name.empty()) {
      if (rpc_) name = "item";
      else if (itemEntry) name = itemEntry->xmlName;
      else name = xsdName(type.itemKind);
    }
    if (s.ns.empty()) ns = {};  // an unqualified member keeps its items unqualified
    return Slot{name, ns, type.itemKind, type.itemType, {}};
  }

  static std::size_t itemCount(const Value& v) {
    return std::visit(
        [](const auto& x) -> std::size_t {
          using T = std::decay_t<decltype(x)>;
          // Strings and Bytes have a size() too, but are single values; without the exclusion a
          // string "abc" would count as three items.
          if constexpr (requires { x.size(); } && !std::is_same_v<T, std::string> && !std::is_same_v<T, Bytes>)
            return x.size();
          else
            return 0;
        },
        v);
  }

  void items(const Slot& item, const Value& v, std::string_view currentNs) {
    std::visit(
        [&](const auto& list) {
          using T = std::decay_t<decltype(list)>;
          if constexpr (std::is_same_v<T, ObjectList>) {
            // A null pointer in the list comes out as a nil element, so the items after it keep
            // their positions.
            for (TRemotable* p : list) value(item, Value(p), currentNs);
          } else if constexpr (std::is_same_v<T, std::vector<std::string>> ||
                               std::is_same_v<T, std::vector<std::int32_t>> ||
                               std::is_same_v<T, std::vector<std::int64_t>> ||
                               std::is_same_v<T, std::vector<double>> || std::is_same_v<T, std::vector<Variant>>) {
            for (const auto& x : list) value(item, Value(x), currentNs);
          } else {
            // Reached when the value is not one of the list types above, for instance a single
            // string in an array slot.
            throw Error("element " + std::string(item.name) + " holds no array");
          }
        },
        v);
  }

  void open(std::string_view name, std::string_view ns, std::string_view currentNs) {
    out_ += '<';
    out_ += name;
    // In RPC style parts and members stay unqualified and ns is ignored. In document style,
    // "urn:b" inside "urn:a" adds xmlns="urn:b"; an equal namespace adds nothing.
    if (!rpc_ && ns != currentNs) {
      out_ += " xmlns=\"";
      escape(out_, ns, true);
      out_ += '"';
    }
  }

  void close(std::string_view name) {
    out_ += "</";
    out_ += name;
    out_ += '>';
  }

  // Nested contracts declare NS2 again on their own element; the inner declaration hides the outer
  // one, so one prefix serves different namespaces.
  void typeAttribute(const std::string& ns, const std::string& xmlName) {
    out_ += " xmlns:NS2=\"";
    escape(out_, ns, true);
    out_ += "\" xsi:type=\"NS2:";
    out_ += xmlName;
    out_ += '"';
  }

  std::string& out_;
  const RemotableRegistry& types_;
  bool rpc_;
};

// Left without the closing bracket, so that request can add the encoding prefix for RPC.
constexpr const char* kEnvelopeOpen =
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

}  // namespace

// The index must address the same operation in info.operations and in intf_.methods, and likewise
// for their params.
std::string EnvelopeWriter::request(std::size_t operation, const Args& args) const {
  const InterfaceInfo& info = *intf_.info;
  if (operation >= info.operations.size()) throw Error("operation index out of range");
  const OperationInfo& op = info.operations[operation];
  const MethodEntry& method = intf_.methods[operation];
  // Out parameters count here as well, though they are not written, so args[i] lines up with
  // op.params[i].
  if (args.size() != op.params.size())
    throw Error(std::string(op.name) + " takes " + std::to_string(op.params.size()) + " arguments, not " +
                std::to_string(args.size()));
  const bool rpc = !intf_.document();
  const std::string opName = method.externalName.empty() ? op.name : method.externalName;

  // The declared encoding and the conversion at the end both depend on this value and must agree.
  const std::string charset = envelopeCharset(intf_);
  std::string out;
  out.reserve(1024);
  out += "<?xml version=\"1.0\" encoding=\"" + charset + "\"?>";
  out += kEnvelopeOpen;
  if (rpc) out += " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"";
  out += '>';
  if (rpc)
    out += "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";
  else
    out += "<SOAP-ENV:Body>";

  // An operation with unqualified parts names its wrapper by a prefix, so that no default namespace
  // is in scope for the parts and they need no xmlns="" of their own.
  bool prefixed = rpc;
  // One unqualified part that is sent is enough to switch the wrapper to a prefix; RPC has one
  // already and skips the loop.
  for (std::size_t i = 0; i < op.params.size() && !prefixed; ++i)
    if (op.params[i].dir != ParamDir::Out && (method.params[i].flags & kUnqualified)) prefixed = true;
  const std::string wrapper = rpc ? "NS1:" + opName : prefixed ? "ns:" + opName : opName;
  out += '<' + wrapper + (rpc ? " xmlns:NS1=\"" : prefixed ? " xmlns:ns=\"" : " xmlns=\"");
  escape(out, intf_.ns, true);
  out += "\">";
  // With a prefixed wrapper no default namespace is in scope, so qualified parts declare their
  // own; otherwise parts in the interface's namespace inherit the wrapper's.
  const std::string_view scopeNs = prefixed ? std::string_view() : std::string_view(intf_.ns);

  Writer w(out, types_, rpc);
  for (std::size_t i = 0; i < op.params.size(); ++i) {
    const ParamInfo& p = op.params[i];
    if (p.dir == ParamDir::Out) continue;
    const ParamEntry& pe = method.params[i];
    const std::string_view name = pe.externalName.empty() ? std::string_view(p.name) : pe.externalName;
    const std::string_view ns = rpc ? std::string_view() : partNamespace(intf_, pe, p.kind);
    Slot s{name, ns, p.kind, p.type, pe.itemName};
    w.value(s, args[i], scopeNs);
  }
  out += "</" + wrapper + ">";
  out += "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
  // Converting after escaping keeps the ampersands of the new character references from being
  // escaped again.
  return charset == "iso-8859-1" ? toLatin1(out) : out;
}

std::string writeContract(const TRemotable& contract, const std::string& elementName, const std::string& ns,
                          const RemotableRegistry& types) {
  std::string out;
  Writer w(out, types, false);
  // The empty scope makes the root declare its namespace unless that is empty too.
  w.contract(Slot{elementName, ns, Kind::Object, &contract.soapType(), {}}, contract, "");
  // Alone, the element must declare the prefixes its nil and anyType members use.
  out.insert(1 + elementName.size(), std::string(" xmlns:xsi=\"") + kXsiNs + "\"");
  if (out.find(" xsi:type=\"xsd:") != std::string::npos)
    out.insert(1 + elementName.size(), std::string(" xmlns:xsd=\"") + kXsdNs + "\"");
  return out;
}

// Compares without regard to case; an encoding other than the three Latin-1 spellings, an empty
// one included, gives utf-8.
std::string envelopeCharset(const InterfaceEntry& intf) {
  std::string e;
  for (char c : intf.wsdlEncoding) e += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return (e == "iso-8859-1" || e == "latin1" || e == "latin-1") ? "iso-8859-1" : "utf-8";
}

// The envelope holds characters beyond ISO-8859-1 only in texts and attribute values, where a
// character reference stands for them.
std::string toLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // The lead byte gives the sequence length. 0x80 to 0xC1 give 0: continuation bytes, and leads
    // that could only start overlong forms. The next line rules out 0xF8 and above, which the 0xE0
    // test lets through.
    int len = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (b >= 0xF8) len = 0;
    char32_t cp = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // A sequence cut off by the end of the text is rejected before its missing bytes are read.
    bool ok = len > 0 && i + len <= utf8.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // A malformed sequence yields the replacement character and advances one byte only, so a valid
    // character right behind it is still read.
    if (!ok) {
      out += "&#65533;";
      ++i;
      continue;
    }
    // The bytes C3 A9 give 0xE9 and go out as that one byte; E2 82 AC give 8364 and go out as
    // "&#8364;".
    if (cp <= 0xFF)
      out += static_cast<char>(cp);
    else
      out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
    i += len;
  }
  return out;
}


}  // namespace soap
