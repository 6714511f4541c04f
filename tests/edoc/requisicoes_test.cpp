// Requests as the document server reads them: the endpoint table, encoded values, one field per
// name, the one-line bodies; the authorised XML of an NF-e and the server's numbering setting.
#include <gtest/gtest.h>

#include <set>

#include "edoc/server/Endpoints.h"
#include "edoc/server/VigenciaNotaTecnica.h"
#include "edoc/server/XmlNFe.h"
#include "tests/edoc/CenarioEdoc.h"

using namespace edoctest;
using namespace edoc::server;

namespace {
// A 44-digit access key: model 55 at characters 21-22, number 123, emission type 1 at character 35
// and check digit 5 at the end.
const std::string kChave = "35210112345678000190550010000001231000012345";
}

// Walks the whole table, so an entry added later is held to the same rules without a change here.
// The checks after the loop then pin the field lists of a few known endpoints.
TEST(EdocRequisicoes, TheEndpointTableIsWellFormed) {
    std::set<std::string> ids;
    for (const Endpoint& e : endpoints()) {
        SCOPED_TRACE(std::string(e.id));
        // insert() reports false in second when the id is already in the set, so two entries
        // sharing an id fail here. Endpoints are looked up by id, so each id has to name one
        // entry.
        EXPECT_TRUE(ids.insert(std::string(e.id)).second);
        // The prefix is 15 characters long, both slashes included.
        EXPECT_EQ(e.caminho.substr(0, 15), "/ManagerAPIWeb/");
        // A GET carries its parameters inside caminho and so lists no form fields. Any other
        // method sends them in the body, and its path must have no query part.
        if (e.metodo == Metodo::Get) {
            EXPECT_TRUE(e.campos.empty());
        } else {
            EXPECT_EQ(e.caminho.find('?'), std::string_view::npos);
        }
        // Placeholders such as {chave} are filled in by name. Comparing the two counts catches a
        // brace left open, but not braces in the wrong order.
        EXPECT_EQ(std::count(e.caminho.begin(), e.caminho.end(), '{'), std::count(e.caminho.begin(), e.caminho.end(), '}'));
    }
    // The names come from the Campos= part of the endpoint's own query, in the order the server
    // will answer them. The size is asserted first because the next lines index into the list.
    const std::vector<std::string> lote = camposDaConsulta(endpoint("nfe.consulta.lote"));
    ASSERT_EQ(lote.size(), 13u);
    EXPECT_EQ(lote[2], "cstat");
    EXPECT_EQ(lote.back(), "xmldestinatario");
    EXPECT_EQ(camposDaConsulta(endpoint("cte.consulta.lote")).back(), "xmlcteautorizado");
    // An endpoint whose query has no Campos list gives an empty vector, not an error.
    EXPECT_EQ(camposDaConsulta(endpoint("nfe.status")), std::vector<std::string>{});
    EXPECT_EQ(camposDoFormulario(endpoint("nfe.cancela")),
              (std::vector<std::string>{"ChaveNota", "Justificativa", "CNPJ", "Grupo"}));
    // An unknown id throws instead of yielding a default entry, so a mistyped id shows up at the
    // call.
    EXPECT_THROW(endpoint("nfe.inexistente"), std::out_of_range);
}

TEST(EdocRequisicoes, QueriesKeepTheirFixedPartsAndEncodeTheInsertedValues) {
    FakeDocServer manager;
    // The reply is registered for the path alone, so both consults below match it whatever their
    // query says.
    manager.reply("GET", "/ManagerAPIWeb/nfe/consulta", "");
    CenarioEdoc c;
    c.empresa(1, manager);
    DocServerClient& cliente = c.cliente();
    // The company's parameters have to be set before the first chamar. ASSERT stops the test here,
    // since the later checks mean nothing without them.
    ASSERT_TRUE(cliente.setarParametrosEDoc(1));
    cliente.chamar(endpoint("nfe.consulta.lote"), {{"lote", "138"}});
    // The value holds a separator, an equals sign and a space, which would add a second Filtro
    // parameter if it were inserted raw.
    cliente.chamar(endpoint("nfe.consulta.chave"), {{"chave", "1&Filtro=x y"}});
    const auto r = manager.requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].query,
              "Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,"
              "nprotcanc,xmldestinatario&Visao=TspdNFe&Filtro=lote=138");
    // Only the inserted value is encoded: & becomes %26, = becomes %3D and the space %20. The = of
    // the fixed part "chave=" stays as the table has it.
    EXPECT_EQ(r[1].query.substr(r[1].query.find("&Filtro=")), "&Filtro=chave=1%26Filtro%3Dx%20y");
    // Counts the Filtro parameters after decoding. An unencoded & would split the value and make
    // this 2.
    std::size_t filtros = 0;
    for (const auto& [nome, valor] : r[1].consultaDecodificada) filtros += nome == "Filtro";
    EXPECT_EQ(filtros, 1u);
    EXPECT_EQ(r[1].consulta("Filtro"), "chave=1&Filtro=x y");
}

TEST(EdocRequisicoes, AJustificationWithSeparatorsStaysOneField) {
    FakeDocServer manager;
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "OK");
    CenarioEdoc c;
    c.empresa(1, manager);
    DocServerClient& cliente = c.cliente();
    ASSERT_TRUE(cliente.setarParametrosEDoc(1));
    EXPECT_EQ(cliente.chamar(endpoint("nfe.cancela"), {{"ChaveNota", kChave},
                                                       {"Justificativa", "troca & devolução = parcial"},
                                                       {"CNPJ", "12345678000190"},
                                                       {"Grupo", "G1"}}),
              "OK");
    ASSERT_EQ(manager.requestCount(), 1u);
    // The body is checked below by its first 55 bytes: 10 for "ChaveNota=", 44 for the key and 1
    // for the separator.
    const RequisicaoDoc r = manager.requests()[0];
    EXPECT_EQ(r.formulario("Justificativa"), "troca & devolução = parcial");
    EXPECT_EQ(r.contaFormulario("Justificativa"), 1u);
    std::vector<std::string> nomes;
    for (const auto& campo : r.formularioDecodificado) nomes.push_back(campo.first);
    // The decoded names keep the order of the endpoint's field list, and the & inside the
    // justification has not produced a fifth one.
    EXPECT_EQ(nomes, (std::vector<std::string>{"ChaveNota", "Justificativa", "CNPJ", "Grupo"}));
    // Keys and numbers go as the same bytes they always did.
    EXPECT_EQ(r.body.substr(0, 55), "ChaveNota=" + kChave + "&");
    EXPECT_NE(r.body.find("&CNPJ=12345678000190&Grupo=G1"), std::string::npos);
}

TEST(EdocRequisicoes, TextsAreSentAsOneFieldAndOneLineBodiesFoldTheirValues) {
    FakeDocServer manager;
    manager.reply("POST", "/ManagerAPIWeb/nfe/envia", "138");
    manager.reply("POST", "/ManagerAPIWeb/nfe/email", "OK");
    CenarioEdoc c;
    c.empresa(1, manager);
    DocServerClient& cliente = c.cliente();
    ASSERT_TRUE(cliente.setarParametrosEDoc(1));
    // A tx2 text depends on its line breaks and also holds & and =, so it has to arrive byte for
    // byte inside a single field.
    const std::string tx2 = "formato=tx2\r\nnumlote=0\r\nINCLUIR\r\nNatOp_4=VENDA & REMESSA\r\nSALVAR\r\n";
    EXPECT_EQ(cliente.chamar(endpoint("nfe.envia"), {{"arquivo", tx2}}), "138");
    EXPECT_EQ(cliente.postUmaLinha("/ManagerAPIWeb/nfe/email", {{"EmailDestinatario", "a@b.com"},
                                                                {"ChaveNota", kChave},
                                                                {"Texto", "Prezado cliente,\r\n  segue a nota.\r\n"}}),
              "OK");
    const auto r = manager.requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].formularioDecodificado.size(), 1u);
    EXPECT_EQ(r[0].formulario("arquivo"), tx2);
    // Folding turns the line break and the two spaces after it into one space, and the break at
    // the end disappears. chamar, used for the tx2 above, leaves line breaks alone.
    EXPECT_EQ(r[1].formulario("Texto"), "Prezado cliente, segue a nota.");
    EXPECT_EQ(r[1].formulario("ChaveNota"), kChave);
    EXPECT_EQ(r[1].formularioDecodificado.size(), 3u);
}

TEST(EdocRequisicoes, TheAuthorisedXmlIsStoredOnlyWhenThereIsOne) {
    FakeDocServer manager;
    CenarioEdoc c;
    c.empresa(1, manager);
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CHAVE_ACESSO, ARQUIVO_NFE) VALUES (7, :K, '<antigo/>')",
                  {{"K", kChave}});
    // Reads the row again on each call, so every check sees what is stored at that moment.
    auto arquivo = [&] {
        return c.s().scalar("SELECT ARQUIVO_NFE FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7").asString();
    };
    DocServerClient& cliente = c.cliente();
    ASSERT_TRUE(cliente.setarParametrosEDoc(1));
    edoc::TRetornoManager r;
    // The id selects the row to update and matches the 7 inserted above; the key is what the
    // server is asked with.
    r.id_documento = 7;
    r.chaveAcesso = kChave;
    r.xmlDestinatario = "<nfeProc>linha</nfeProc>";
    EXPECT_TRUE(gravarXMLNFe(cliente, r));
    EXPECT_EQ(arquivo(), "<nfeProc>linha</nfeProc>");
    // The XML came with the record, so it is stored without asking the server.
    EXPECT_EQ(manager.requestCount(), 0u);

    // With no XML in the record, gravarXMLNFe fetches it from the server by key and stores the
    // reply.
    r.xmlDestinatario.clear();
    manager.reply("GET", "/ManagerAPIWeb/nfe/xml", "<nfeProc>servidor</nfeProc>");
    EXPECT_TRUE(gravarXMLNFe(cliente, r));
    EXPECT_EQ(arquivo(), "<nfeProc>servidor</nfeProc>");
    ASSERT_EQ(manager.requestCount(), 1u);
    EXPECT_EQ(manager.requests()[0].query, "ChaveNota=" + kChave);

    struct Caso {
        zvtest::Reply resposta;
        const char* motivo;
    };
    // Three ways of getting no XML: an exception reply sent with status 200, an HTTP error, and a
    // body of blanks only. Each must leave its own text in the log.
    const Caso falhas[] = {
        {{200, "EXCEPTION|EspdManNFeHandleNotFoundException|Nota inexistente"}, "EspdManNFeHandleNotFoundException"},
        {{500, "falha interna"}, "HTTP 500"},
        {{200, "  "}, "não devolveu o XML"},
    };
    for (const Caso& f : falhas) {
        SCOPED_TRACE(f.motivo);
        // Takes the place of the earlier reply for this path. The handler holds f by reference,
        // which is fine because it is only called within this iteration.
        manager.handle("GET", "/ManagerAPIWeb/nfe/xml", [&](const RequisicaoDoc&) { return f.resposta; });
        // Cleared in each round so that the size check below counts the entries of this case
        // alone.
        c.logManager.clear();
        EXPECT_FALSE(gravarXMLNFe(cliente, r));
        // The XML stored by the last successful call must survive a failed one.
        EXPECT_EQ(arquivo(), "<nfeProc>servidor</nfeProc>");
        ASSERT_EQ(c.logManager.size(), 1u);
        EXPECT_EQ(c.logManager[0].second, ui::clRed);
        EXPECT_NE(c.logManager[0].first.find(kChave), std::string::npos) << c.logManager[0].first;
        EXPECT_NE(c.logManager[0].first.find(f.motivo), std::string::npos) << c.logManager[0].first;
    }
}

TEST(EdocRequisicoes, AutomaticNumberingIsReadFromTheConnectedServer) {
    FakeDocServer manager;
    // The scripted replies are given out in order: the first consult finds the setting, the second
    // gets a configuration without it.
    manager.script("GET", "/ManagerAPIWeb/nfce/modo",
                   {"[Config]\r\nModo=Normal\r\nNumeroAutomatico=1\r\n", "[Config]\r\nModo=Normal\r\n"});
    manager.reply("GET", "/ManagerAPIWeb/mdfe/modo", "numeroautomatico=0");
    CenarioEdoc c;
    c.empresa(1, manager);
    DocServerClient& cliente = c.cliente();
    ASSERT_TRUE(cliente.setarParametrosEDoc(1));
    // Starts with a stale value to show that the function overwrites its output argument.
    std::string valor = "antigo";
    numeracaoAutomaticaManager(cliente, "NFCE", valor);
    EXPECT_EQ(valor, "1");
    numeracaoAutomaticaManager(cliente, "NFCE", valor);
    // A reply without the setting empties valor, so the "1" of the previous call does not linger.
    EXPECT_EQ(valor, "");
    numeracaoAutomaticaManager(cliente, "MDFE", valor);
    // The name is matched in any case and needs no [Config] section before it.
    EXPECT_EQ(valor, "0");
    const auto r = manager.requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].path, "/ManagerAPIWeb/nfce/modo");
    EXPECT_EQ(r[0].query, "GetConfig=1");
    EXPECT_EQ(r[0].header("Cookie"), "ManagerAPIWeb=cnpj=12345678000190&grupo=G1&usuario=u&senha=s;");
    valor = "antigo";
    numeracaoAutomaticaManager(cliente, "XYZ", valor);
    // A kind with no mode endpoint gives an empty value and sends nothing, so the request count
    // stays at 3.
    EXPECT_EQ(valor, "");
    EXPECT_EQ(manager.requestCount(), 3u);
}

TEST(EdocRequisicoes, TheFakeServesPdfBytesAndStatusReplies) {
    FakeDocServer manager;
    // The length is given explicitly because the text contains a zero byte, where a plain C string
    // would end.
    const std::string bytes = std::string("%PDF-1.4\n\0\xff binário", 19);
    const std::string endereco = manager.pdf("danfe-123", bytes);
    manager.reply("GET", "/ManagerAPIWeb/nfe/imprime", endereco);
    manager.reply("GET", "/ManagerAPIWeb/nfe/status", FakeDocServer::status("Homologação", "Normal", "Inativo", "Ativo"));
    CenarioEdoc c;
    c.empresa(1, manager);
    DocServerClient& cliente = c.cliente();
    ASSERT_TRUE(cliente.setarParametrosEDoc(1));
    const std::string url = cliente.chamar(endpoint("nfe.imprime"), {{"chave", kChave}});
    EXPECT_EQ(url, manager.url() + "/pdf/danfe-123.pdf");
    // The print reply is the address of the PDF, not the PDF itself, so a second request through
    // the same client fetches the bytes.
    const net::HttpResponse pdf = cliente.http().get(url);
    EXPECT_EQ(pdf.body, bytes);
    EXPECT_EQ(pdf.header("Content-Type").value_or(""), "application/pdf");
    const std::string status = cliente.chamar(endpoint("nfe.status"));
    EXPECT_NE(status.find("\r\nAMBIENTE=Homologação\r\nMODOATUAL=Normal\r\nSCAN=Inativo\r\nNORMAL=Ativo\r\n[Estatística]"),
              std::string::npos);
    // Splitting comes before decoding, so %26 ends up inside the value of b. A plus sign reads as
    // a space, and a name without = gets an empty value.
    EXPECT_EQ(decodificaCampos("a=1+2&b=%C3%A7%26&c"), (Campos{{"a", "1 2"}, {"b", "ç&"}, {"c", ""}}));
}
