// The SOAP reply reader over every operation of the freight proxies. The first byte picks an
// interface, the second an operation; the rest is the reply body, read as the operation's reply,
// searched for a fault and read as the result's contract. Only soap::Error (faults and reply errors
// among them) and xml::Error may leave; whatever the reader built is freed, so a leak is a finding.
//
// Run with ZV_FUZZ_SEEDS=<folder> it writes one reply per operation there (the envelope, the
// response element in the interface's namespace, the result written from an empty contract) and
// a fault, for scripts/fuzz to seed the corpus with, and exits.
#include "fuzz/FuzzInput.h"
#include "integrations/RegistroArea.h"
#include "platform/net/soap/EnvelopeReader.h"
#include "platform/net/soap/EnvelopeWriter.h"
#include "platform/net/soap/Fault.h"
#include "platform/net/soap/Registry.h"
#include "platform/net/soap/Remotable.h"
#include "platform/net/soap/RemoteInterface.h"
#include "platform/xml/ParseError.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Refuse = zvfuzz::Refusals<soap::Error, xml::Error>;

const std::vector<const soap::InterfaceEntry*>& interfaces() {
  static const auto all = [] {
    std::vector<const soap::InterfaceEntry*> list;
    for (const auto& r : soap::InvRegistry().records())
      if (r.operation == "RegisterInterface" && !r.fields.empty())
        if (const auto* e = soap::InvRegistry().find(r.fields[0])) list.push_back(e);
    return list;
  }();
  return all;
}

std::string resultName(const soap::MethodEntry& m) {
  return m.result.externalName.empty() ? m.returnName : m.result.externalName;
}

void writeSeeds(const std::string& folder) {
  const std::string env = "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<soapenv:Body>";
  const std::string end = "</soapenv:Body></soapenv:Envelope>";
  int n = 0;
  auto write = [&](unsigned char intf, unsigned char op, const std::string& body) {
    std::ofstream(folder + "/reply-" + std::to_string(n++), std::ios::binary)
        << static_cast<char>(intf) << static_cast<char>(op) << env << body << end;
  };
  for (std::size_t i = 0; i < interfaces().size(); ++i) {
    const soap::InterfaceEntry& e = *interfaces()[i];
    for (std::size_t o = 0; o < e.info->operations.size(); ++o) {
      const soap::OperationInfo& op = e.info->operations[o];
      const std::string name = resultName(e.methods[o]);
      std::string result = "<" + name + ">1</" + name + ">";
      if (op.resultType && op.resultType->create) {
        std::unique_ptr<soap::TRemotable> empty(op.resultType->create());
        result = soap::writeContract(*empty, name, e.document() ? e.ns : "", soap::RemClassRegistry());
      }
      write(i, o, "<ns1:" + std::string(op.name) + "Response xmlns:ns1=\"" + e.ns + "\">" + result + "</ns1:" +
                      op.name + "Response>");
    }
  }
  write(0, 0, "<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>falha</faultstring>"
              "<detail><motivo>x</motivo></detail></soapenv:Fault>");
}

void readReply(const soap::InterfaceEntry& e, std::size_t o, std::string_view body) {
  const soap::OperationInfo& op = e.info->operations[o];
  soap::Args args;
  for (const auto& p : op.params) args.push_back(soap::defaultValue(p.kind, p.type));
  // Out values the reader stored are the caller's: freed here whatever happens next.
  struct Owned {
    soap::Args& args;
    ~Owned() {
      for (auto& a : args) soap::releaseOwned(a);
    }
  } owned{args};
  soap::Value result = soap::EnvelopeReader(e, soap::RemClassRegistry(), 64).reply(o, body, args);
  soap::releaseOwned(result);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The freight interfaces are registered by their area's entry, as the module does at load.
  integrations::RegistraArea();
  if (const char* folder = std::getenv("ZV_FUZZ_SEEDS")) {
    writeSeeds(folder);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || interfaces().empty()) return 0;
  const soap::InterfaceEntry& e = *interfaces()[data[0] % interfaces().size()];
  if (e.info->operations.empty()) return 0;
  const std::size_t o = data[1] % e.info->operations.size();
  const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);

  Refuse::run("reply", [&] { readReply(e, o, body); });
  Refuse::run("fault", [&] { (void)soap::findFault(body, 64); });
  const soap::OperationInfo& op = e.info->operations[o];
  if (op.resultType && op.resultType->create)
    Refuse::run("contract", [&] {
      std::unique_ptr<soap::TRemotable> c(soap::readContract(body, *op.resultType, soap::RemClassRegistry(), 64));
    });
  return 0;
}
