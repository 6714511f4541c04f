// Parse and bind a 1 MB NF-e 4.00 of 500 items and read every item's product and tax leaves:
// through the generated classes, through raw libxml2, and through lxml, in the same run.
#include "bench/Iterations.h"
#include "NfeSample.h"
#include "bench/KeptHeapMain.h"
#include "fiscalxml/nfe400.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const int kItems = zv_bench::size(500, 20);

// Built at the first call and kept for the whole run, so the readers get the same bytes by
// reference, and lxml gets them through a file.
const std::string& sample() {
  static const std::string text = bench_xml::nfeWithItems(kItems);
  return text;
}

// The references taken below lead into the document, so it must live until the sum is done. The
// sum of lengths keeps the reads from being optimized away and doubles as a check, since rawRead
// should reach the same total.
std::size_t bindAndRead(const std::string& text) {
  xml::bind::BoundDocument doc(text);
  auto& inf = nfe400::BindNfeProc400(doc).NFe().infNFe();
  auto& det = inf.det();
  std::size_t total = 0;
  const int n = det.count();
  for (int i = 0; i < n; ++i) {
    auto& item = det.item(i);
    auto& prod = item.prod();
    // These calls repeat by hand the names in kProdLeaves and the tax lists, 27 leaves an item
    // with cEnq. A leaf added to one side only would make the totals differ.
    total += prod.cProd().size() + prod.cEAN().size() + prod.xProd().size() + prod.NCM().size() +
             prod.CFOP().size() + prod.uCom().size() + prod.qCom().size() + prod.vUnCom().size() +
             prod.vProd().size() + prod.uTrib().size() + prod.qTrib().size() + prod.vUnTrib().size();
    auto& imposto = item.imposto();
    auto& icms = imposto.ICMS().ICMS00();
    total += icms.orig().size() + icms.CST().size() + icms.modBC().size() + icms.vBC().size() +
             icms.pICMS().size() + icms.vICMS().size();
    auto& pis = imposto.PIS().PISAliq();
    total += pis.CST().size() + pis.vBC().size() + pis.pPIS().size() + pis.vPIS().size();
    auto& cofins = imposto.COFINS().COFINSAliq();
    total += cofins.CST().size() + cofins.vBC().size() + cofins.pCOFINS().size() + cofins.vCOFINS().size();
    total += imposto.IPI().cEnq().size();
  }
  return total;
}

// The same reads by hand on libxml2's tree: the floor any binding over it can reach.
xmlNode* childNamed(xmlNode* parent, const char* name) {
  // Looks at direct children only and returns the first match. The type test passes over the
  // whitespace text nodes of the pretty-printed sample. The parent must not be null, so chained
  // calls rely on the outer elements being there.
  for (xmlNode* c = parent->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(c->name), name) == 0) return c;
  return nullptr;
}

std::size_t leafLength(xmlNode* parent, const char* name) {
  xmlNode* e = childNamed(parent, name);
  // Counts the bytes of the first child node: <CFOP>5101</CFOP> gives 4. A missing or empty leaf
  // counts as 0.
  return e && e->children && e->children->content ? std::strlen(reinterpret_cast<const char*>(e->children->content)) : 0;
}

std::size_t rawRead(const std::string& text) {
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
  xmlNode* inf = childNamed(childNamed(xmlDocGetRootElement(doc), "NFe"), "infNFe");
  std::size_t total = 0;
  // Steps through the siblings once instead of searching for each item from the start, which keeps
  // the walk linear; ide, emit and total are passed over by name.
  for (xmlNode* det = inf->children; det; det = det->next) {
    if (det->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(det->name), "det") != 0) continue;
    xmlNode* prod = childNamed(det, "prod");
    for (const char* leaf : bench_xml::kProdLeaves) total += leafLength(prod, leaf);
    xmlNode* imposto = childNamed(det, "imposto");
    xmlNode* g = childNamed(childNamed(imposto, "ICMS"), "ICMS00");
    for (const char* leaf : bench_xml::kIcms00Leaves) total += leafLength(g, leaf);
    g = childNamed(childNamed(imposto, "PIS"), "PISAliq");
    for (const char* leaf : bench_xml::kPisAliqLeaves) total += leafLength(g, leaf);
    g = childNamed(childNamed(imposto, "COFINS"), "COFINSAliq");
    for (const char* leaf : bench_xml::kCofinsAliqLeaves) total += leafLength(g, leaf);
    total += leafLength(childNamed(imposto, "IPI"), "cEnq");
  }
  xmlFreeDoc(doc);
  return total;
}

void BM_BindNfe400ParseAndRead(benchmark::State& state) {
  std::size_t total = 0;
  // The total is assigned, not added up, so the counter shows the length read from one document
  // however many iterations run, and can be compared across the three readers.
  for (auto _ : state) benchmark::DoNotOptimize(total = bindAndRead(sample()));
  state.counters["chars"] = static_cast<double>(total);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample().size()));
}

void BM_RawLibxml2ParseAndRead(benchmark::State& state) {
  std::size_t total = 0;
  for (auto _ : state) benchmark::DoNotOptimize(total = rawRead(sample()));
  state.counters["chars"] = static_cast<double>(total);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample().size()));
}

// Parse and teardown without any reads; taking this from the parse-and-read time shows roughly
// what binding and reading cost.
void BM_SafeParseOnly(benchmark::State& state) {
  for (auto _ : state) {
    xml::Document doc(sample());
    benchmark::DoNotOptimize(doc.raw());
  }
}

void BM_RawLibxml2ParseOnly(benchmark::State& state) {
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(sample().data(), static_cast<int>(sample().size()), nullptr, nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
}

// lxml runs in its own process; it reports its best parse-and-read time, which becomes the
// iteration time here.
void BM_LxmlParseAndRead(benchmark::State& state) {
  // Static, so that when the library calls this function again the script is not run again. A
  // negative value means there is no measurement yet, and a failed attempt is tried anew at the
  // next call.
  static double seconds = -1;
  static double total = 0;
  if (seconds < 0) {
    char path[] = "/tmp/nfe-bench-XXXXXX";
    // mkstemp replaces the X's in place, so the path must be a writable array. The descriptor is
    // closed at once because the file is reopened by name.
    int fd = mkstemp(path);
    close(fd);
    // The temporary stream is flushed and closed at the end of this statement, so the script finds
    // the file complete.
    std::ofstream(path, std::ios::binary) << sample();
    std::string cmd = std::string(ZV_PYTHON) + " " + ZV_LXML_SCRIPT + " " + path + " 20";
    if (FILE* p = popen(cmd.c_str(), "r")) {
      // One matched number would already have changed seconds, so anything but two sets it back to
      // -1 and the benchmark is skipped.
      if (std::fscanf(p, "%lf %lf", &seconds, &total) != 2) seconds = -1;
      pclose(p);
    }
    unlink(path);
  }
  if (seconds < 0) {
    state.SkipWithError("python3-lxml not available");
    return;
  }
  // The loop does no work: each iteration just reports the script's time, which counts because the
  // benchmark is registered with UseManualTime.
  for (auto _ : state) state.SetIterationTime(seconds);
  state.counters["chars"] = total;
}

// Reading the items of a list by index, as the module's loops over det do, against the same walk
// over libxml2's siblings: both stay linear, so 16,000 items take about 16 times 1,000.
const std::string& sampleOf(int items) {
  // Growing a map does not move its entries, so a reference returned for one size stays valid when
  // another size is added.
  static std::map<int, std::string> samples;
  auto [it, added] = samples.try_emplace(items);
  if (added) it->second = bench_xml::nfeWithItems(items);
  return it->second;
}

// The timed walks of the pair below, kept out of line so that an instruction count can take them
// alone, without the parse and the teardown around them:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*walkDetByIndex*'
//     --toggle-collect='*walkRawDet*' bench_xml --benchmark_filter='DetByIndex/16000|DetWalk/16000'
[[gnu::noinline]] std::size_t walkDetByIndex(nfe400::TXMLDetList& det) {
  std::size_t total = 0;
  const int n = det.count();
  for (int i = 0; i < n; ++i) total += det.item(i).prod().cProd().size();
  return total;
}

[[gnu::noinline]] std::size_t walkRawDet(xmlNode* inf) {
  std::size_t total = 0;
  for (xmlNode* det = inf->children; det; det = det->next)
    if (det->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(det->name), "det") == 0)
      total += leafLength(childNamed(det, "prod"), "cProd");
  return total;
}

void BM_DetByIndex(benchmark::State& state) {
  const std::string& text = sampleOf(static_cast<int>(state.range(0)));
  std::size_t total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // On the heap so that reset can destroy the document while the timer is paused; a local would
    // be torn down after timing resumes.
    auto doc = std::make_unique<xml::bind::BoundDocument>(text);
    auto& det = nfe400::BindNfeProc400(*doc).NFe().infNFe().det();
    state.ResumeTiming();
    total += walkDetByIndex(det);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(total);
  state.counters["items"] = static_cast<double>(state.range(0));
}

void BM_RawLibxml2DetWalk(benchmark::State& state) {
  const std::string& text = sampleOf(static_cast<int>(state.range(0)));
  std::size_t total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // XML_PARSE_HUGE lifts the parser's built-in size limits: 16,000 items of about 2 kB make some
    // 32 MB, against about 1 MB in rawRead.
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    xmlNode* inf = childNamed(childNamed(xmlDocGetRootElement(doc), "NFe"), "infNFe");
    state.ResumeTiming();
    total += walkRawDet(inf);
    state.PauseTiming();
    xmlFreeDoc(doc);
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(total);
  state.counters["items"] = static_cast<double>(state.range(0));
}

// Each iteration parses its document outside the timing; fixed counts keep the run short.
BENCHMARK(BM_DetByIndex)->Arg(zv_bench::size(1000, 20))->Iterations(zv_bench::iterations(200))->Unit(benchmark::kMillisecond);
// The larger size of the pair. In a full run, a time per iteration well above 16 times that of
// 1,000 items means that access by index is no longer linear.
BENCHMARK(BM_DetByIndex)->Arg(zv_bench::size(16000, 40))->Iterations(zv_bench::iterations(12))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibxml2DetWalk)->Arg(zv_bench::size(1000, 20))->Iterations(zv_bench::iterations(200))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibxml2DetWalk)->Arg(zv_bench::size(16000, 40))->Iterations(zv_bench::iterations(12))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindNfe400ParseAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibxml2ParseAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LxmlParseAndRead)->UseManualTime()->Iterations(zv_bench::iterations(5))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibxml2ParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runKeepingFreedHeap(argc, argv); }
