/*
 * Calls SOAP proxies over HTTP against a loopback server and checks both directions: the request
 * text that leaves, and the objects, faults or exceptions that come back. A typical test scripts a
 * reply for a path, binds an interface to that URL, calls a method and then inspects the recorded
 * request. The reply has to be scripted before the call, because the call returns only once it has
 * been answered or has failed. The fixture registers the test interfaces first and compares the
 * number of live contract objects before and after, so a leaked or doubly freed object fails the
 * test that caused it. The last test works without the server and looks at the text from the
 * request writer directly.
 */
#include "platform/net/HttpError.h"
#include "platform/net/soap/Bind.h"
#include "platform/net/soap/Fault.h"
#include "platform/xml/Document.h"
#include "tests/platform/net/TestUnits.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RespostaIPXN.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using zvtest::LoopbackServer;
using zvtest::Reply;

// The prefix s is bound here, so a body placed between the two halves can use s:Fault without
// declaring it again.
const std::string kEnvOpen =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
const std::string kEnvClose = "</s:Body></s:Envelope>";

// Fault replies pass 500. A test that needs another content type, such as an HTML error page,
// builds its Reply directly.
Reply xmlReply(const std::string& body, int status = 200) { return Reply{status, body, "text/xml; charset=utf-8"}; }

class NetSoapCall : public ::testing::Test {
protected:
  // This runs before each test, so registering a unit again must add nothing. The count is taken
  // last, which keeps objects made by registration out of the comparison.
  void SetUp() override {
    nettest::registerTestUnit();
    nettest::registerTransUnit();
    nettest::registerPxnUnit();
    live = soap::TRemotable::liveInstances();
  }
  // The locals of the test body are already destroyed at this point, so proxies, results and
  // arguments must have released what they owned.
  void TearDown() override { EXPECT_EQ(soap::TRemotable::liveInstances(), live); }
  // GoogleTest builds a new fixture for each test, so the first recorded request belongs to the
  // running test.
  LoopbackServer server;
  long live = 0;
};

TEST_F(NetSoapCall, DocumentCallPostsActionWrapperAndParametersInOrder) {
  // The reply uses other prefixes than ours: it is read by namespace.
  server.reply("POST", "/svc",
               xmlReply(kEnvOpen + "<r:OpResponse xmlns:r=\"" + nettest::kSvcNs + "\"><r:Ignored>x</r:Ignored>"
                        "<r:OpResult xmlns:c=\"" + nettest::kItemNs + "\"><c:Name>volta</c:Name><c:Code>42</c:Code>"
                        "<c:Extra><c:Name>no</c:Name></c:Extra></r:OpResult></r:OpResponse>" + kEnvClose));
  auto proxy = soap::bind<nettest::ITest>(server.url() + "/svc");
  // Only Name gets a value. Code is then left out of the request, while Required is written empty
  // although nobody set it.
  nettest::Item item;
  item.Name("ida");
  auto result = proxy->Op("nome", 7, &item);
  ASSERT_TRUE(result);
  // The reply also holds a Name inside the unknown element Extra. A reader that descended into
  // unknown elements would return "no" here instead of "volta".
  EXPECT_EQ(result->Name(), "volta");
  EXPECT_EQ(result->Code(), 42);
  // Index 2 is Owner, which the reply does not mention, so it must not count as present.
  EXPECT_FALSE(result->specified(2));

  const zvtest::Request req = server.requests().at(0);
  // The quotes are part of the header value, and the action is the service namespace followed by
  // interface and method.
  EXPECT_EQ(req.header("SOAPAction"), "\"" + nettest::kSvcNs + "ITest/Op\"");
  EXPECT_EQ(req.header("Content-Type"), "text/xml; charset=utf-8");
  // The parameters name, count and item inherit the default namespace of Op, so they carry no
  // xmlns. The members of item belong to another namespace and each declares it again. The search
  // is for a substring because the envelope around the body is not under test.
  const std::string expectedBody = "<Op xmlns=\"" + nettest::kSvcNs + "\"><name>nome</name><count>7</count><item>"
                                   "<Name xmlns=\"" + nettest::kItemNs + "\">ida</Name><Required xmlns=\"" +
                                   nettest::kItemNs + "\"></Required></item></Op>";
  EXPECT_NE(req.body.find(expectedBody), std::string::npos) << req.body;
}

TEST_F(NetSoapCall, ArrayParameterAndResultUseTheirItemNames) {
  // The items of a string array live in the arrays namespace, while the element that wraps them
  // stays in the service namespace. Both the reply and the request depend on that split.
  const std::string arr = nettest::kArraysNs;
  server.reply("POST", "/svc",
               xmlReply(kEnvOpen + "<EchoResponse xmlns=\"" + nettest::kSvcNs + "\"><EchoResult><a:string xmlns:a=\"" +
                        arr + "\">x</a:string><a:string xmlns:a=\"" + arr + "\"></a:string></EchoResult></EchoResponse>" +
                        kEnvClose));
  auto proxy = soap::bind<nettest::ITest>(server.url() + "/svc");
  // The second item of the reply is an empty element. It has to come back as an empty string and
  // must not be dropped, so the result has two entries.
  EXPECT_EQ(proxy->Echo({"p", "q"}, 3), (std::vector<std::string>{"x", ""}));
  EXPECT_NE(server.requests()[0].body.find("<values><string xmlns=\"" + arr + "\">p</string><string xmlns=\"" + arr +
                                           "\">q</string></values><limit>3</limit>"),
            std::string::npos)
      << server.requests()[0].body;
}

TEST_F(NetSoapCall, UnqualifiedUnboundedCallWithEmptyAction) {
  // Only the response element has a prefix, so return, fields, key and value are in no namespace,
  // as this interface expects.
  server.reply("POST", "/pay",
               xmlReply(kEnvOpen + "<ns2:executeResponse xmlns:ns2=\"" + nettest::kPayNs + "\"><return>"
                        "<fields><key>a</key><value>1</value></fields><fields><key>b</key></fields></return>"
                        "</ns2:executeResponse>" + kEnvClose));
  auto proxy = soap::bind<nettest::ITrans>(server.url() + "/pay");
  nettest::requestTO req;
  // The request object takes over this pointer through fields(), so there is no delete here.
  // TearDown would notice both a leak and a second free.
  auto* f = new nettest::fieldTO();
  f->key("k");
  // An empty string still marks the member as set, which is why the request below contains an
  // empty value element.
  f->value("");
  req.fields({f});
  soap::OwnedArray<nettest::fieldTO> out = proxy->execute(&req);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->key(), "a");
  EXPECT_EQ(out[0]->value(), "1");
  EXPECT_EQ(out[1]->key(), "b");
  // Index 1 is value. The second item has no such element, and that must stay distinguishable from
  // an empty one.
  EXPECT_FALSE(out[1]->specified(1));

  const zvtest::Request r = server.requests().at(0);
  // An empty action is still sent, as a pair of quotes; the header is not left out.
  EXPECT_EQ(r.header("SOAPAction"), "\"\"");
  // The wrapper uses the prefix ns instead of a default namespace. With a default one, the
  // unprefixed arg0 and its children would fall into the payment namespace.
  EXPECT_NE(r.body.find("<ns:execute xmlns:ns=\"" + nettest::kPayNs + "\"><arg0><fields><key>k</key>"
                        "<value></value></fields></arg0></ns:execute>"),
            std::string::npos)
      << r.body;
}

TEST_F(NetSoapCall, StreamBodyTakesItsNamespaceAndEnumerationStaysInTheServiceOne) {
  // The response element is empty because Send returns nothing, yet the reply must still be
  // accepted.
  server.reply("POST", "/svc", xmlReply(kEnvOpen + "<SendResponse xmlns=\"" + nettest::kSvcNs + "\"/>" + kEnvClose));
  auto proxy = soap::bind<nettest::ITest>(server.url() + "/svc");
  // The bytes 00 FF are 16 bits, padded to 000000 001111 111100, which base64 writes as A, P, 8
  // and one padding sign: AP8=.
  proxy->Send(soap::Bytes{0x00, 0xFF}, nettest::TipoConta::Poupança, "t", "n");
  // Each parameter can have its own namespace: body takes the stream one, conta and name the
  // service one, and tag has none. The literal is split after \xa7 because the following letter a
  // is a hex digit and would otherwise be read as part of the escape.
  const std::string expected = "<ns:Send xmlns:ns=\"" + nettest::kSvcNs + "\"><body xmlns=\"" + nettest::kStreamNs +
                               "\">AP8=</body><conta xmlns=\"" + nettest::kSvcNs +
                               "\">Poupan\xc3\xa7" "a</conta><tag>t</tag><name xmlns=\"" + nettest::kSvcNs +
                               "\">n</name></ns:Send>";
  EXPECT_NE(server.requests().at(0).body.find(expected), std::string::npos) << server.requests().at(0).body;
}

TEST_F(NetSoapCall, RpcEncodedCallFollowsHrefIds) {
  // The order matters: the position of a name in this list is also the member index passed to
  // number(i) and text(i) further down.
  const std::string fields[] = {"chave", "situacao", "serie", "dtautorizacao", "dtemissao", "dtcancelamento",
                                "docdestinatario", "nomedestinatario", "cnpj", "nnf", "codnf", "xmldestinatario",
                                "eventos", "email"};
  // Builds one referenced struct whose values show both the record and the field. For n = 1, nnf
  // at index 9 becomes 109 and chave becomes "chave1"; for n = 2 they are 209 and "chave2". A
  // swapped field or record therefore cannot go unnoticed.
  auto nfe = [&](int id, int n) {
    std::string s = "<NS2:NFeStruct id=\"" + std::to_string(id) + "\" xsi:type=\"NS2:NFeStruct\">";
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      const bool number = fields[i] == "nnf" || fields[i] == "codnf" || fields[i] == "eventos";
      s += "<" + fields[i] + " xsi:type=\"xsd:" + (number ? "int" : "string") + "\">" +
           (number ? std::to_string(n * 100 + static_cast<int>(i)) : fields[i] + std::to_string(n)) + "</" +
           fields[i] + ">";
    }
    return s + "</NS2:NFeStruct>";
  };
  // The array items hold nothing but references. Ids 2 and 3 carry the values for n = 1 and n = 2,
  // so the results must follow the order of the items.
  const std::string reply =
      zvtest::respostaConsultaNotasDestinadas(2, "<item href=\"#2\"/><item href=\"#3\"/>", nfe(2, 1) + nfe(3, 2));
  server.reply("POST", "/soap/IPXN", xmlReply(reply));

  auto proxy = soap::bind<nettest::IPXN>(server.url() + "/soap/IPXN");
  // The last argument contains quotes and a percent sign, which must reach the server unchanged
  // because none of them needs escaping in element text.
  auto notas = proxy->ConsultaNotasDestinadas("G1", "12345678000199", "01/02/2024", "15/02/2024", 50,
                                              "chave LIKE '%3524''x%'");
  ASSERT_EQ(notas.size(), 2u);
  for (int n = 1; n <= 2; ++n) {
    const nettest::NFeStruct& s = *notas[n - 1];
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      if (fields[i] == "nnf" || fields[i] == "codnf" || fields[i] == "eventos")
        EXPECT_EQ(s.number(i), n * 100 + static_cast<int>(i)) << fields[i];
      else
        EXPECT_EQ(s.text(i), fields[i] + std::to_string(n)) << fields[i];
    }
  }

  // In this style the action joins the interface namespace and the method name with a hash sign.
  const zvtest::Request r = server.requests().at(0);
  EXPECT_EQ(r.header("SOAPAction"), "\"urn:U_PXN-IPXN#ConsultaNotasDestinadas\"");
  // Parameter elements have no prefix, and each states its type, so the int shows as xsd:int
  // beside the strings.
  const std::string params =
      "<NS1:ConsultaNotasDestinadas xmlns:NS1=\"urn:U_PXN-IPXN\"><grupo xsi:type=\"xsd:string\">G1</grupo>"
      "<cnpj xsi:type=\"xsd:string\">12345678000199</cnpj><datainicial xsi:type=\"xsd:string\">01/02/2024"
      "</datainicial><datafinal xsi:type=\"xsd:string\">15/02/2024</datafinal><limit xsi:type=\"xsd:int\">50</limit>"
      "<customwhere xsi:type=\"xsd:string\">chave LIKE '%3524''x%'</customwhere></NS1:ConsultaNotasDestinadas>";
  EXPECT_NE(r.body.find(params), std::string::npos) << r.body;
  EXPECT_NE(r.body.find("SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""), std::string::npos);
}

TEST_F(NetSoapCall, RpcInOutAndOutParametersComeBack) {
  // Params names its type with the prefix x instead of the usual xsd, so the type has to be
  // resolved through its namespace. RecsOut has no type attribute and is read by its declared
  // type.
  server.reply("POST", "/soap/IPXN",
               xmlReply(kEnvOpen + "<m:AS_GetRecordsResponse xmlns:m=\"urn:U_PXN-IPXN\" "
                        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xmlns:x=\"http://www.w3.org/2001/XMLSchema\"><Params xsi:type=\"x:int\">5</Params>"
                        "<RecsOut>12</RecsOut><return xsi:type=\"x:string\">dados</return></m:AS_GetRecordsResponse>" +
                        kEnvClose));
  auto proxy = soap::bind<nettest::IPXN>(server.url() + "/soap/IPXN");
  // The in-out value goes out as a string and comes back as an integer, so the call has to replace
  // the type held by the variant as well as its content.
  soap::Variant params("entrada");
  // The starting value cannot be mistaken for the 12 in the reply, so an output that was never
  // written would show.
  std::int32_t recs = -1;
  const soap::Variant result = proxy->AS_GetRecords("prov", params, recs);
  EXPECT_EQ(result, soap::Variant("dados"));
  EXPECT_EQ(params, soap::Variant(std::int64_t{5}));
  EXPECT_EQ(recs, 12);
  const std::string body = server.requests().at(0).body;
  EXPECT_NE(body.find("<Params xsi:type=\"xsd:string\">entrada</Params>"), std::string::npos) << body;
  EXPECT_EQ(body.find("RecsOut"), std::string::npos) << "an out parameter is not sent";
}

TEST_F(NetSoapCall, FaultReplyRaisesTheFaultWithCodeAndText) {
  // The fault comes with HTTP status 500. Its body must be read before the status is judged,
  // otherwise the caller would get a plain HTTP error without code and text.
  server.reply("POST", "/svc",
               xmlReply(kEnvOpen + "<s:Fault><faultcode xmlns:a=\"urn:x\">s:Client</faultcode><faultstring "
                        "xml:lang=\"pt-BR\">Bad request data</faultstring></s:Fault>" + kEnvClose, 500));
  auto proxy = soap::bind<nettest::ITest>(server.url() + "/svc");
  try {
    proxy->Op("a", 1, nullptr);
    FAIL() << "no fault";
  } catch (const soap::Fault& f) {
    // The code is handed over as it was written, prefix included.
    EXPECT_EQ(f.code(), "s:Client");
    EXPECT_EQ(f.text(), "Bad request data");
  }
}

TEST_F(NetSoapCall, EachFailureRaisesItsOwnError) {
  int closedPort;
  {
    // The server is destroyed at the end of this block, which leaves a port number this test no
    // longer listens on.
    LoopbackServer gone;
    closedPort = gone.port();
  }
  // A held path accepts the request but does not answer, so the 150 ms limit set below is what
  // ends the call.
  server.hold("POST", "/slow");
  server.reply("POST", "/html", Reply{404, "<html><body><h1>Not Found</h1></body></html>", "text/html"});
  // This reply stops in the middle of the result, so it is not well-formed XML. The one after it
  // is well-formed but has no SOAP envelope. Both count as a bad reply.
  server.reply("POST", "/broken", xmlReply(kEnvOpen + "<OpResponse xmlns=\"" + nettest::kSvcNs + "\"><OpResult>"));
  server.reply("POST", "/notsoap", xmlReply("<html/>"));

  soap::BindOptions quick;
  quick.http.timeoutMs = 150;
  // Turns the exception type into a word, so the checks below can compare plain strings. An
  // exception not listed here escapes and fails the test.
  auto errorOf = [&](const std::string& url) -> std::string {
    try {
      auto proxy = soap::bind<nettest::ITest>(url, quick);
      auto r = proxy->Op("a", 1, nullptr);
      return r ? "result" : "empty result";
    } catch (const net::ConnectError&) {
      return "connect";
    } catch (const net::TimeoutError&) {
      return "timeout";
    } catch (const net::HttpStatusError& e) {
      return "http " + std::to_string(e.status());
    } catch (const soap::ReplyError&) {
      return "reply";
    }
  };
  EXPECT_EQ(errorOf("http://127.0.0.1:" + std::to_string(closedPort) + "/svc"), "connect");
  EXPECT_EQ(errorOf(server.url() + "/slow"), "timeout");
  EXPECT_EQ(errorOf(server.url() + "/html"), "http 404");
  EXPECT_EQ(errorOf(server.url() + "/broken"), "reply");
  EXPECT_EQ(errorOf(server.url() + "/notsoap"), "reply");
  // The held request is let go before the fixture destroys the server.
  server.release();
}

TEST_F(NetSoapCall, HostileRepliesAreRefusedWithoutResolvingAnything) {
  // A second server makes a fetch visible: any attempt to load the entity would be counted there,
  // even if the reply were rejected afterwards.
  LoopbackServer bait;  // an external entity would fetch from here
  bait.reply("GET", "/x", Reply{200, "segredo"});
  // The document type declares an external entity that points at the bait, and Name uses it, so a
  // resolving parser would have a reason to fetch.
  const std::string doctype = "<?xml version=\"1.0\"?><!DOCTYPE s:Envelope [<!ENTITY x SYSTEM \"" + bait.url() +
                              "/x\">]><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                              "<OpResponse xmlns=\"" + nettest::kSvcNs + "\"><OpResult><Name xmlns=\"" +
                              nettest::kItemNs + "\">&x;</Name></OpResult></OpResponse>" + kEnvClose;
  // Builds 40 nested Owner elements. They alone exceed the limit of 32 set below, before the
  // envelope and the response around them are counted.
  std::string deep = kEnvOpen + "<OpResponse xmlns=\"" + nettest::kSvcNs + "\"><OpResult>";
  for (int i = 0; i < 40; ++i) deep += "<Owner xmlns=\"" + nettest::kItemNs + "\">";
  for (int i = 0; i < 40; ++i) deep += "</Owner>";
  deep += "</OpResult></OpResponse>" + kEnvClose;
  server.reply("POST", "/dtd", xmlReply(doctype));
  server.reply("POST", "/deep", xmlReply(deep));

  soap::BindOptions shallow;
  shallow.maxDepth = 32;
  for (const char* path : {"/dtd", "/deep"}) {
    auto proxy = soap::bind<nettest::ITest>(server.url() + path, shallow);
    // Both replies must end as ReplyError, so callers handle them like any other unusable reply.
    EXPECT_THROW(proxy->Op("a", 1, nullptr), soap::ReplyError) << path;
  }
  EXPECT_EQ(bait.requestCount(), 0u);

  // Within the limit the same nesting reads, every level owned by the one above.
  soap::BindOptions roomy;
  auto proxy = soap::bind<nettest::ITest>(server.url() + "/deep", roomy);
  auto top = proxy->Op("a", 1, nullptr);
  int levels = 0;
  // The walk starts at the result itself and counts one step per Owner. The innermost item has
  // none, so the loop ends after 40.
  for (nettest::Item* i = top.get(); i->Owner(); i = i->Owner()) ++levels;
  EXPECT_EQ(levels, 40);
}

TEST_F(NetSoapCall, ReplyInAnotherNamespaceUnboundPrefixesAndNilMembers) {
  const std::string svc = nettest::kSvcNs, item = nettest::kItemNs;
  const std::string xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
  // One row is a response body with the outcome it must have, as an exception text, a log line
  // about a skipped element, or both.
  struct Case {
    const char* label;
    std::string response;
    const char* error;    // part of the ReplyError text; null: read
    std::string skipped;  // part of a log line; empty: nothing skipped
  };
  // A bad value is quoted up to 60 characters, an accented letter never split.
  const std::string longo = std::string(59, 'x') + "ção";
  // The 59 letters x and one ç make 60 characters but 61 bytes, so a cut at 60 bytes would halve
  // the last letter. The table below keeps a raw pointer into this string, which must therefore
  // outlive it.
  const std::string citado = "holds no int: '" + std::string(59, 'x') + "ç...'";
  // The rows separate two situations: a response with children of which none is a result is an
  // error, while a response without children is accepted. A result beside an unknown element is
  // accepted too.
  const Case cases[] = {
      {"a long bad integer", "<OpResponse xmlns=\"" + svc + "\"><OpResult><Code xmlns=\"" + item + "\">" + longo +
                                 "</Code></OpResult></OpResponse>",
       citado.c_str(), ""},
      {"xsi:nil without xmlns:xsi",
       "<OpResponse xmlns=\"" + svc + "\"><OpResult><Code xmlns=\"" + item + "\" xsi:nil=\"true\"/></OpResult></OpResponse>",
       "not acceptable XML", ""},
      {"every member in another namespace",
       "<OpResponse xmlns=\"urn:outro\"><OpResult><Name>x</Name></OpResult></OpResponse>",
       "reply to Op holds none of its results (first element OpResult (namespace urn:outro))", "OpResult"},
      {"result in no namespace", "<r:OpResponse xmlns:r=\"" + svc + "\"><OpResult/></r:OpResponse>",
       "reply to Op holds none of its results", "OpResult (no namespace) in OpResponse"},
      {"empty response", "<OpResponse xmlns=\"" + svc + "\"/>", nullptr, ""},
      {"result beside an unknown element",
       "<OpResponse xmlns=\"" + svc + "\"><Extra/><OpResult><c:Name xmlns:c=\"" + item +
           "\">x</c:Name><Name>fora</Name></OpResult></OpResponse>",
       nullptr, "Name (namespace " + svc + ") in OpResult"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Scripting the same path again replaces the reply of the previous row.
    server.reply("POST", "/svc", xmlReply(kEnvOpen + c.response + kEnvClose));
    std::vector<std::string> log;
    soap::BindOptions options;
    // The line arrives as a view, so it is copied into a string that stays valid after the
    // callback. The log is declared before the proxy and is therefore destroyed after it.
    options.http.log = [&](std::string_view line) { log.emplace_back(line); };
    auto proxy = soap::bind<nettest::ITest>(server.url() + "/svc", options);
    try {
      auto r = proxy->Op("a", 1, nullptr);
      // Getting this far means nothing was thrown, which is right only for rows without an
      // expected error.
      EXPECT_EQ(c.error, nullptr) << "read";
      if (r) {
        EXPECT_EQ(r->Name(), "x");
      }
    } catch (const soap::ReplyError& e) {
      // Stops here for a row that expected no error, since the search below cannot take a null
      // pointer.
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    const auto skippedLine = std::find_if(log.begin(), log.end(), [](const std::string& l) {
      return l.find("is not read") != std::string::npos;
    });
    if (!c.skipped.empty()) {
      ASSERT_NE(skippedLine, log.end());
      EXPECT_NE(skippedLine->find(c.skipped), std::string::npos) << *skippedLine;
    } else {
      // The message dereferences the iterator, but it is evaluated only when the comparison fails,
      // and then the iterator points at a real line.
      EXPECT_EQ(skippedLine, log.end()) << *skippedLine;
    }
  }
}

TEST_F(NetSoapCall, NilMembersWithoutANullValueReadAsNotPresent) {
  const std::string item = nettest::kItemNs;
  // Both spellings of true occur, "true" and "1". Big says false, so its content 5 has to be read
  // normally.
  server.reply("POST", "/svc",
               xmlReply(kEnvOpen + "<OpResponse xmlns=\"" + nettest::kSvcNs + "\" xmlns:xsi=\"" +
                        "http://www.w3.org/2001/XMLSchema-instance\"><OpResult xmlns:c=\"" + item + "\">"
                        "<c:Name xsi:nil=\"true\"/><c:Code xsi:nil=\"1\"/><c:Owner xsi:nil=\"true\"/>"
                        "<c:Big xsi:nil=\"false\">5</c:Big><c:Conta xsi:nil=\"true\"/><c:Active xsi:nil=\"true\"/>"
                        "</OpResult></OpResponse>" + kEnvClose));
  auto proxy = soap::bind<nettest::ITest>(server.url() + "/svc");
  auto r = proxy->Op("a", 1, nullptr);
  ASSERT_TRUE(r);
  struct Member {
    const char* name;
    std::size_t index;
    bool present;
  };
  // Owner is a pointer and can express nil as null, so it counts as present. Strings, numbers, the
  // enumeration and the boolean have no such value, so nil leaves them unset.
  const Member members[] = {{"Name", 0, false}, {"Code", 1, false}, {"Owner", 2, true},
                            {"Big", 7, true},   {"Conta", 8, false}, {"Active", 11, false}};
  for (const Member& m : members) EXPECT_EQ(r->specified(m.index), m.present) << m.name;
  EXPECT_EQ(r->Owner(), nullptr);
  EXPECT_EQ(r->Big(), 5);
}

// A value the tree keeps in several nodes (text beside CDATA, references, blanks round a number)
// reads whole, as one held in a single text node does.
TEST_F(NetSoapCall, ValuesSplitAcrossTextNodesReadWhole) {
  server.reply("POST", "/svc",
               xmlReply(kEnvOpen + "<OpResponse xmlns=\"" + nettest::kSvcNs + "\"><OpResult xmlns:c=\"" +
                        nettest::kItemNs + "\"><c:Name>a &amp; <![CDATA[<b>]]> c&#233;</c:Name>"
                        "<c:Code><![CDATA[ 42 ]]></c:Code><c:Big> 7<![CDATA[5]]> </c:Big></OpResult></OpResponse>" +
                        kEnvClose));
  // The proxy is a temporary that is gone after this statement, so the result must not depend on
  // it.
  auto r = soap::bind<nettest::ITest>(server.url() + "/svc")->Op("a", 1, nullptr);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Name(), "a & <b> c\xC3\xA9");
  // Blanks around a number are dropped even inside CDATA, whereas the blanks within Name above are
  // kept.
  EXPECT_EQ(r->Code(), 42);
  // The pieces " 7", "5" and " " are joined before parsing, giving 75. Parsing just the first node
  // would give 7.
  EXPECT_EQ(r->Big(), 75);
}

// Peak resident memory since the last reset (VmHWM), in kB; the reset makes the peak the current size.
long peakKb(bool reset) {
  // On Linux, writing 5 to this file sets the recorded peak back to the memory in use now.
  if (reset) {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
  }
  // Stays -1 when the status file cannot be opened or has no such line. The caller asserts a
  // positive number, so a platform without it fails clearly.
  long kb = -1;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(f);
  }
  return kb;
}

TEST_F(NetSoapCall, ReferencesThatCopyFarMoreThanTheReplyAreRefused) {
  // One 1 MB element and 600 references to it: read naively, 600 MB for a 1 MB reply.
  auto reply = [](int references, std::size_t bytes) {
    // The result is reached in two steps: return points to the array with id 1, and each array
    // item points to the one struct with id 2. The text grows by 17 bytes per reference, while a
    // copying reader would grow by the whole struct.
    std::string r =
        "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body xmlns:NS2=\"urn:U_PXN\">"
        "<NS1:ConsultaNotasDestinadasResponse xmlns:NS1=\"urn:U_PXN-IPXN\"><return href=\"#1\"/>"
        "</NS1:ConsultaNotasDestinadasResponse><NS2:NFeStructArray id=\"1\" xsi:type=\"SOAP-ENC:Array\">";
    for (int i = 0; i < references; ++i) r += "<item href=\"#2\"/>";
    r += "</NS2:NFeStructArray><NS2:NFeStruct id=\"2\"><chave>" + std::string(bytes, 'x') +
         "</chave></NS2:NFeStruct></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return r;
  };
  // The large struct holds 1,048,576 characters, so the default bound of 16 times the reply is
  // passed after about 17 of the 600 copies.
  server.reply("POST", "/bomb", xmlReply(reply(600, 1u << 20)));
  server.reply("POST", "/many", xmlReply(reply(600, 100)));

  auto bomb = soap::bind<nettest::IPXN>(server.url() + "/bomb");
  // Measured after both replies are built, so their own size is part of the baseline and not of
  // the growth.
  const long before = peakKb(true);
  ASSERT_GT(before, 0);
  try {
    bomb->ConsultaNotasDestinadas("G1", "1", "", "", 1, "");
    FAIL() << "read";
  } catch (const soap::ReplyError& e) {
    EXPECT_NE(std::string(e.what()).find("more content than 16 times its own size"), std::string::npos) << e.what();
  }
  // The values are in kB, so 256 * 1024 is 256 MB, well below the 600 MB that full copying would
  // take. It shows that reading stops early instead of failing after the work is done.
  EXPECT_LT(peakKb(false) - before, 256 * 1024) << "peak resident memory grew by more than 256 MB";

  // Many references to a small element stay well inside the bound, and so does the same reply
  // under a bound of its own size.
  auto many = soap::bind<nettest::IPXN>(server.url() + "/many");
  EXPECT_EQ(many->ConsultaNotasDestinadas("G1", "1", "", "", 1, "").size(), 600u);
  soap::BindOptions tight;
  // The 600 copies hold 60,000 characters against a reply of roughly 11 KB. That fits 16 times the
  // reply size but not once.
  tight.maxReferenceCopies = 1;
  auto strict = soap::bind<nettest::IPXN>(server.url() + "/many", tight);
  EXPECT_THROW(strict->ConsultaNotasDestinadas("G1", "1", "", "", 1, ""), soap::ReplyError);
}

TEST_F(NetSoapCall, BindingAnUnregisteredInterfaceFails) {
  // The type describes itself correctly but is never entered in the registry, so the description
  // alone must not be enough to bind it.
  struct IUnregistered : soap::IInvokable {
    static const soap::InterfaceInfo& soapInterface() {
      static constexpr soap::InterfaceInfo info{"IUnregistered", "{0}", {}, nullptr};
      return info;
    }
  };
  EXPECT_THROW(soap::bind<IUnregistered>(server.url()), soap::Error);
}

}  // namespace

namespace {

// There is no fixture here, so the test registers the unit it needs itself.
TEST(NetSoapRpcWriter, ArraysObjectsAndValuesCarryTheirEncodedTypes) {
  nettest::registerPxnUnit();
  // Only request text is produced, so nothing has to listen at this address.
  soap::RemoteInterface remote(nettest::IPXN::soapInterface(), "http://127.0.0.1:1/");
  // Both structs live on the stack, and the array passed below merely points at them. The second
  // one stays untouched to show what unset members look like.
  nettest::NFeStruct a, b;
  a.chave() = "K1";
  soap::TXSDateTime when("2024-02-29T23:59:59.123-03:00");
  // The values follow the parameter order itens, bloco, quando, valor. The last is an empty
  // variant, which is written as nil.
  soap::Args args{soap::arg(soap::Array<nettest::NFeStruct>{&a, &b}), soap::arg(soap::Bytes{0x00, 0xFF}),
                  soap::arg(&when), soap::Value(std::in_place_type<soap::Variant>)};
  // The first argument is the position of the method in the interface table; 2 selects Gravar.
  const std::string xml = remote.writeRequest(2, args);
  // Parsing the text proves that it is well-formed, which the substring checks below cannot show.
  EXPECT_NO_THROW(xml::Document{xml});
  const char* parts[] = {
      "<NS1:Gravar xmlns:NS1=\"urn:U_PXN-IPXN\">",
      "<itens xsi:type=\"SOAP-ENC:Array\" xmlns:NS3=\"urn:U_PXN\" SOAP-ENC:arrayType=\"NS3:NFeStruct[2]\">",
      "<item xmlns:NS2=\"urn:U_PXN\" xsi:type=\"NS2:NFeStruct\"><chave xsi:type=\"xsd:string\">K1</chave>",
      "<nnf xsi:type=\"xsd:int\">0</nnf>",
      "<bloco xsi:type=\"xsd:base64Binary\">AP8=</bloco>",
      "<quando xsi:type=\"xsd:dateTime\">2024-02-29T23:59:59.123-03:00</quando>",
      "<valor xsi:nil=\"true\"/>",
  };
  // Each search begins where the previous match started, so the parts must appear in this order.
  std::size_t at = 0;
  for (const char* part : parts) {
    const auto p = xml.find(part, at);
    ASSERT_NE(p, std::string::npos) << part << "\n" << xml;
    at = p;
  }
  EXPECT_THROW(remote.writeRequest(2, soap::Args{}), soap::Error) << "argument count is checked";
}

}  // namespace
