// A 1 MB document/literal reply of 5,000 contracts: read by the SOAP run time, written by it, and
// parsed by bare libxml2 (the floor both are measured against).
#include "bench/Iterations.h"
#include "platform/net/soap/Bind.h"
#include "platform/net/soap/InitCounter.h"
#include "platform/net/soap/Registry.h"
#include "platform/net/soap/XSValues.h"

#include "bench/KeptHeapMain.h"
#include "platform/xml/Document.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

namespace {

using soap::Kind;
// Used both when registering the interface and when composing the reply. The two must agree, or
// the reader would look for the elements in another namespace.
const std::string kSvc = "http://bench.test/";
const std::string kNs = "http://schemas.datacontract.org/2004/07/Bench";

// Declared ahead because the descriptions refer to one another: the member table needs the address
// of Tipo_type and the class constructor needs Registro_type, both defined further down.
extern const soap::TypeInfo Registro_type;
extern const soap::TypeInfo ArrayOfRegistro_type;
extern const soap::TypeInfo Tipo_type;

constexpr const char* Tipo_names[] = {"Entrada", "Saida", "Transferência"};
constexpr unsigned ON = soap::kOptional | soap::kNillable;
// The reply leaves out Observacao, which its optional flag allows, and writes the other members in
// the order of this table.
constexpr soap::MemberInfo Registro_members[] = {
    {"Ativo", Kind::Boolean, soap::kOptional}, {"Codigo", Kind::Int, soap::kOptional},
    {"Data", Kind::DateTime, soap::kOptional}, {"Nome", Kind::String, ON},
    {"Observacao", Kind::String, ON},          {"Tipo", Kind::Enum, soap::kOptional, &Tipo_type},
    {"Valor", Kind::Decimal, soap::kOptional},
};

// Has no fields of its own: it hands its type description to the base class, and the member table
// says what a record contains.
class Registro : public soap::TRemotable {
public:
  Registro() : TRemotable(Registro_type) {}
};

constexpr soap::TypeInfo Registro_type = soap::classType("Registro2", Registro_members, soap::create<Registro>);
constexpr soap::TypeInfo ArrayOfRegistro_type = soap::arrayType("ArrayOfRegistro", Kind::Object, &Registro_type);
constexpr soap::TypeInfo Tipo_type = soap::enumType("Tipo", Tipo_names);

constexpr soap::ParamInfo Gravar_params[] = {{"registros", Kind::Array, &ArrayOfRegistro_type}};
// The position in this table is the operation number used below: readReply(0, ...) is Listar and
// writeRequest(1, ...) is Gravar.
constexpr soap::OperationInfo ops[] = {soap::operation("Listar", {}, Kind::Array, &ArrayOfRegistro_type),
                                       soap::operation("Gravar", Gravar_params)};
constexpr soap::InterfaceInfo IBench_info{"IBench", "{B}", ops, nullptr};

// Every SOAP benchmark calls this, and Google Benchmark may call each one repeatedly. The static
// counter is shared by all those calls, and when enter() refuses, the registries are left alone.
void registerBench() {
  static soap::InitCounter counter;
  if (!counter.enter()) return;
  auto& inv = soap::InvRegistry();
  inv.RegisterInterface(IBench_info, kSvc, "utf-8", "", "");
  inv.RegisterDefaultSOAPAction(IBench_info, kSvc + "IBench/%operationName%");
  inv.RegisterInvokeOptions(IBench_info, soap::ioDocument);
  // Names the result element ListarResult, the same name that replyBytes writes; the next call
  // puts its contents in the data namespace.
  inv.RegisterMethodInfo(IBench_info, "Listar", "", R"([ReturnName="ListarResult"])", 5);
  inv.RegisterParamInfo(IBench_info, "Listar", "ListarResult", "", "[Namespace=\"" + kNs + "\"]", 4);
  auto& rem = soap::RemClassRegistry();
  rem.RegisterXSInfo(Tipo_type, kNs, "Tipo");
  // The class is described as Registro2 but its XML name is Registro, and the elements of the
  // reply carry the XML name.
  rem.RegisterXSClass(Registro_type, kNs, "Registro2", "Registro");
  rem.RegisterXSInfo(ArrayOfRegistro_type, kNs, "ArrayOfRegistro");
}

const int kCount = zv_bench::size(5000, 50);

// Composed on the first call and kept, so callers share one string by reference. They fetch it
// before their timed loops, and its composition is not measured.
const std::string& replyBytes() {
  static const std::string reply = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/"
                    "soap/envelope/\"><s:Body><ListarResponse xmlns=\"" + kSvc + "\"><ListarResult xmlns:a=\"" +
                    kNs + "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">";
    for (int i = 0; i < kCount; ++i) {
      const std::string n = std::to_string(i);
      // Only the code and the number in the name change from record to record. The accented text,
      // the fraction of a second, the -03:00 offset and the leap day keep the conversions from
      // being trivial.
      s += "<a:Registro><a:Ativo>true</a:Ativo><a:Codigo>" + n + "</a:Codigo><a:Data>2024-02-29T23:59:59.123-03:00"
           "</a:Data><a:Nome>Frigorífico " + n + "</a:Nome><a:Tipo>Transferência</a:Tipo>"
           "<a:Valor>1234.56</a:Valor></a:Registro>";
    }
    return s + "</ListarResult></ListarResponse></s:Body></s:Envelope>";
  }();
  return reply;
}

// The options the safe parser reads a reply with (blanks kept, no network, errors not printed).
void BM_LibxmlParse(benchmark::State& state) {
  const std::string& bytes = replyBytes();
  for (auto _ : state) {
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    benchmark::DoNotOptimize(doc);
    // Inside the loop, so releasing the tree is timed together with building it, as it also is in
    // the other parse benchmarks.
    xmlFreeDoc(doc);
  }
  // Bytes over all iterations, which lets the library report a rate that can be compared between
  // the readers.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["reply_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LibxmlParse)->Unit(benchmark::kMillisecond);

// The same parse through an explicit parser context, as the safe parser sets it up.
void BM_LibxmlParseContext(benchmark::State& state) {
  const std::string& bytes = replyBytes();
  for (auto _ : state) {
    // A new context for each parse, so setting it up and freeing it are part of the cost; the
    // difference from BM_LibxmlParse shows what that adds.
    xmlParserCtxt* ctxt = xmlNewParserCtxt();
    xmlDoc* doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    benchmark::DoNotOptimize(doc);
    // The context does not own the document it returns, so each needs its own release.
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LibxmlParseContext)->Unit(benchmark::kMillisecond);

// The platform's safe parser alone: the part of a read that is not the run time's.
void BM_SafeParse(benchmark::State& state) {
  const std::string& bytes = replyBytes();
  for (auto _ : state) {
    // The document is destroyed at the end of each pass, so its release counts here too.
    xml::Document doc(bytes);
    benchmark::DoNotOptimize(doc.raw());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SafeParse)->Unit(benchmark::kMillisecond);

void BM_SoapRead(benchmark::State& state) {
  registerBench();
  soap::RemoteInterface remote(IBench_info, "http://127.0.0.1:1/");
  const std::string& bytes = replyBytes();
  for (auto _ : state) {
    // Arguments, value and list live for one iteration, so the time covers building the 5,000
    // objects and destroying them.
    soap::Args args;
    soap::Value v = remote.readReply(0, bytes, args);
    auto list = soap::takeArray<Registro>(v);
    // A reader that dropped records would look faster, so a wrong count marks the run as failed.
    if (list.size() != std::size_t(kCount)) state.SkipWithError("wrong count");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SoapRead)->Unit(benchmark::kMillisecond);

// Reads the reply once to obtain real objects, then times only writing them back as the argument
// of Gravar.
void BM_SoapWrite(benchmark::State& state) {
  registerBench();
  soap::RemoteInterface remote(IBench_info, "http://127.0.0.1:1/");
  std::string first;
  {
    soap::Args args;
    soap::Value v = remote.readReply(0, replyBytes(), args);
    auto list = soap::takeArray<Registro>(v);
    // Holds bare pointers to the records that list owns, so list has to stay alive until the last
    // write; the block keeps them together.
    soap::Array<Registro> raw;
    for (auto& r : list) raw.push_back(r.get());
    soap::Args call{soap::arg(raw)};
    // An untimed first write, kept for its length.
    first = remote.writeRequest(1, call);
    for (auto _ : state) {
      std::string xml = remote.writeRequest(1, call);
      benchmark::DoNotOptimize(xml);
    }
  }
  // Counts the bytes of the request written, not those of the reply, so the rate refers to the
  // output.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * first.size()));
}
BENCHMARK(BM_SoapWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runKeepingFreedHeap(argc, argv); }
