/*
 * Builds the database rows, the fake server's routes and the form that the NFS-e tests share.
 * Routes read their answers from fixture members when a request arrives, so a test can change a
 * reply between two button presses while the form is still showing. A test adds its notes and
 * titles first, then opens the form through naTela, which runs the clerk's actions and checks that
 * the scripted dialogs were used up. Afterwards the recorded requests, the log lines and the
 * stored note status show what happened.
 */
#pragma once
// The NFS-e tab of the manager as its caller opens it: company 1 of Aracatuba on a scripted document
// server, service notes with their items listed under key 30, the clerk's ticks in the tab's grid, and
// the server's consults answered by handle, integration id and RPS from tables of reply lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/nfe/PassosNFe.h"
#include "edoc/nfse/PassosNFSe.h"
#include "edoc/shipment/Expedicao.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/FakeDocServer.h"
#include "tests/edoc/TurnoGerenciador.h"

namespace edoctest {

// Column list that linha hands to the fake server for each consult reply. It also names columns
// that linha gives no value for, such as envemail and nprotcanc.
inline const std::vector<std::string> kCamposNFSe = {"nprotocolo", "idintegracao", "motivo", "situacao",
                                          "envemail",   "email",        "dtCancelamento", "dtAutorizacao",
                                          "nrps",       "serie",        "nprotcanc"};

struct CicloNFSe : ::testing::Test {
    CenarioEdoc c;
    FakeDocServer manager;
    ui::Freed<edoc::manager::TF_eDoc> f;
    // Body for each send request; it stays empty until a test sets it. One reply may hold several
    // CRLF-ended lines, which the tests expect to be handled in the order they stand.
    std::string respostaEnvio;
    std::map<std::string, std::string> porHandle;                  // handle -> consult reply
    std::map<std::string, std::vector<std::string>> porIntegracao;  // id -> replies in turn
    std::map<std::string, std::string> porRps;                     // "nrps/serie" -> reply
    // Answers the lookup that turns an integration id into a handle. Leaving an id out is how a
    // test makes a discard fail with the not-found text.
    std::map<std::string, std::string> handles;                    // id -> handle reply
    std::string respostaDescarta = "OK";

    // The company comes first because the updates below need its row, and the form comes last so
    // that the HTTP options, registered steps, rows and routes are in place before it exists.
    void SetUp() override {
        net::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 5000;
        edoc::manager::TF_eDoc::defineOpcoesHttp(o);
        c.empresa(1, manager);
        // The city decides the batch layout: ARACATUBA gives the generic text with a padrao line,
        // BIRIGUI its own text without one. The financial e-mail comes back as EMAILTOMADOR in the
        // Birigui batch.
        c.s().execute("UPDATE KORVA_FIS.EMPRESA SET CIDADE = 'ARACATUBA', INSCRICAO_MUNICIPAL = '98765',"
                      " CEP = '16010-000', EMAIL_FINANCEIRO = 'fin@empresa.com.br' WHERE CODIGO_EMPRESA = 1");
        c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 1 WHERE CODIGO_EMPRESA = 1");
        c.s().execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (1, 1)");
        c.s().execute("INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE)"
                      " VALUES (10, 'ARACATUBA', 'SP', 3502804)");
        c.s().execute("INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('16010-000', 10)");
        c.s().execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO)"
                      " VALUES (1, 'SERVICOS')");
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, RAZAO_SOCIAL, INSCRICAO_MUNICIPAL,"
                      " TIPO_ENTIDADE) VALUES (7, 70, 'CLIENTE X', '321', 'J')");
        // Client 5 is the one titulo charges. Its billing street differs from its ordinary one, so
        // the expected EndCobranca=RUA COBRANCA 2 shows which of the two was taken.
        c.s().execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ENDERECO, ENDERECO_COBRANCA)"
                      " VALUES (5, 'CLIENTE X', 'RUA A 1', 'RUA COBRANCA 2')");
        edoc::nfse::RegistraNFSe();
        manager.handle("GET", "/ManagerAPIWeb/nfse/consulta", [this](const RequisicaoDoc& q) {
            zvtest::Reply r;
            const std::string filtro = q.consulta("Filtro");
            // This case must be tested first: a handle lookup also filters by idintegracao, and
            // would otherwise receive a full consult line.
            if (q.consulta("Campos") == "handle") {
                const auto p = filtro.find("idintegracao=");
                // The 13 skips "idintegracao=", and everything after it is taken as the id, so the
                // id has to be the last term of the filter.
                const std::string id = p == std::string::npos ? "" : filtro.substr(p + 13);
                r.body = handles.count(id) ? handles[id] : "Nenhum registro encontrado";
            } else if (filtro.rfind("handle=", 0) == 0) {
                const std::string h = filtro.substr(7);
                r.body = porHandle.count(h) ? porHandle[h] : "Nenhum registro encontrado";
            } else if (filtro.rfind("idintegracao=", 0) == 0) {
                // Indexing creates an empty queue for an unknown id, which then gets the not-found
                // text just like an id with no replies.
                auto& fila = porIntegracao[filtro.substr(13)];
                r.body = fila.empty() ? "Nenhum registro encontrado" : fila.front();
                // The last reply is never removed, so a queue of one answers the same however
                // often it is asked, and a longer queue settles on its final state.
                if (fila.size() > 1) fila.erase(fila.begin());
            } else {
                // Expects both terms, with a space after the RPS number and the series at the end.
                // "cnpj=12345678000190 and nrps=123 and serie=1" yields the key "123/1".
                const auto n = filtro.find("nrps="), s = filtro.find("serie=");
                const std::string nrps = filtro.substr(n + 5, filtro.find(' ', n) - n - 5);
                const std::string chave = nrps + "/" + filtro.substr(s + 6);
                r.body = porRps.count(chave) ? porRps[chave] : "Nenhum registro encontrado";
            }
            return r;
        });
        manager.handle("POST", "/ManagerAPIWeb/nfse/envia", [this](const RequisicaoDoc&) {
            zvtest::Reply r;
            r.body = respostaEnvio;
            return r;
        });
        manager.reply("POST", "/ManagerAPIWeb/nfse/resolve", "OK");
        manager.handle("POST", "/ManagerAPIWeb/nfse/descarta", [this](const RequisicaoDoc&) {
            zvtest::Reply r;
            r.body = respostaDescarta;
            return r;
        });
        manager.reply("POST", "/ManagerAPIWeb/nfse/email", "Email enviado");
        // The certificate's expiry and the communication check of the opening.
        manager.reply("GET", "/ManagerAPIWeb/nfse/modo", "10/10/2030 00:00:00");
        manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "OK");
        f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
    }
    // The form goes first, while the hooks it may use are still installed. The rest is state
    // outside the fixture, reset so that one test's registrations do not reach the next.
    void TearDown() override {
        f.reset();
        edoc::manager::TF_eDoc::defineOpcoesHttp(std::nullopt);
        edoc::manager::InstalaTabKind(edoc::manager::TipoAba::NFSe, nullptr);
        edoc::cancel::passosCancelamento() = {};
        edoc::nfse::passosNFSe() = {};
        edoc::nfe::passosNFe() = {};
        edoc::shipment::clientesExpedicao() = {};
        edoc::manager::ganchos() = {};
    }

    void cidade(const std::string& nome) {
        c.s().execute("UPDATE KORVA_FIS.EMPRESA SET CIDADE = :C WHERE CODIGO_EMPRESA = 1", {{"C", nome}});
    }
    // A service note of company 1 with two service items, listed under key 30.
    void nota(int id, const std::string& situacao = "D") {
        // One id yields all the related keys: note 45 has exit note 545, and its items are 5451
        // and 5452. Slip tests rely on this when they attach a title directly to 545.
        const int saida = 500 + id;
        c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE,"
                      " ESPECIE, SITUACAO, FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, DATA_EMISSAO, VALOR_TOTAL,"
                      " SEQUENCIAL_NOTA, TIPO_DOCUMENTO) VALUES (:I, 1, :I, 1, 'NFS', :S, 1, 7, 'CLIENTE X',"
                      " TO_DATE('05/03/2024', 'DD/MM/YYYY'), 321.2, :N, 1)",
                      {{"I", id}, {"S", situacao}, {"N", saida}});
        c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, CODIGO_EMPRESA,"
                      " SEQUENCIAL_CATEGORIA_PEDIDO, OBSERVACOES_CORPO, CODIGO_ATIVIDADE_SERVICO)"
                      " VALUES (:N, :I, 1, 1, 'Servico prestado em marco', '1401')",
                      {{"N", saida}, {"I", id}});
        // The recipient's address in the batch matches this row (RUA B, 10), while the municipal
        // registration 321 matches entity 7.
        c.s().execute("INSERT INTO KORVA_NFE.VW_NFE2 (ID_NOTA_FISCAL, CODIGO_EMPRESA, DEST_NOME, DEST_DOCUMENTO,"
                      " DEST_LOGRADOURO, DEST_NUMERO, DEST_BAIRRO, DEST_CODIGO_MUNICIPIO, DEST_MUNICIPIO, DEST_UF,"
                      " DEST_CEP, DEST_PAIS, DEST_FONE, DEST_IE) VALUES (:I, 1, 'CLIENTE X', '11222333000144',"
                      " 'RUA B', '10', 'CENTRO', 3502804, 'ARACATUBA', 'SP', '16010000', 'BRASIL', '1833334444',"
                      " 'ISENTO')",
                      {{"I", id}});
        for (int k = 1; k <= 2; ++k) {
            const int seq = saida * 10 + k;
            // The amounts make rounding visible. PIS is 1% of 10.6, or 0.106, which rounds to 0.11
            // per item and gives the expected 0.22 for two; rounding the sum 0.212 would give
            // 0.21. The two totals of 160.6 add up to the note's 321.2.
            c.s().execute("INSERT INTO KORVA_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA,"
                          " SEQUENCIAL_ITEM_NOTA_SERVICO, DESCRICAO, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL,"
                          " BASE_CALCULO_PIS, ALIQUOTA_PIS, BASE_CALCULO_COFINS, ALIQUOTA_COFINS, ALIQUOTA_CSLL,"
                          " ALIQUOTA_IRRF, ALIQUOTA_INSS, ALIQUOTA_ISSQN, CODIGO_NATUREZA_OPERACAO)"
                          " VALUES (:N, :K, :Q, :D, 1, 160.6, 160.6, 10.6, 1, 100, 3, 1, 1.5, 0, 2, 5933)",
                          {{"N", saida}, {"K", k}, {"Q", seq}, {"D", "Servico " + std::to_string(k)}});
            c.s().execute("INSERT INTO KORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, SEQUENCIAL_ITEM_NOTA_SERVICO)"
                          " VALUES (:Q, :I, :Q)",
                          {{"Q", seq}, {"I", id}});
        }
        // Adds the note to the list that naTela opens. A note left off this list would be in the
        // database but not among those passed to the manager.
        shell::InsereClausulaIn(30, data::Variant(double(id)));
    }
    // The number of titles per note matters: with two, the Birigui batch carries invoice blocks
    // and the due date reads "Parcelado"; with one, there is no block and the title's own date is
    // printed. Each call needs a new seq.
    void titulo(int id, int seq, const std::string& numero, const std::string& vencimento, double valor) {
        c.s().execute("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, CODIGO_EMPRESA,"
                      " CODIGO_CLIENTE, NUMERO_TITULO, DATA_VENCIMENTO) VALUES (:S, :V, 1, 5, :T,"
                      " TO_DATE(:D, 'DD/MM/YYYY'))",
                      {{"S", seq}, {"V", valor}, {"T", numero}, {"D", vencimento}});
        // The link goes to the exit note, not the fiscal note, so it repeats the 500 + id rule of
        // nota and must change together with it.
        c.s().execute("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER,"
                      " SEQUENCIAL_NOTA_SAIDA) VALUES (:S, :N)",
                      {{"S", seq}, {"N", 500 + id}});
    }
    // The manager opened on the notes under key 30 through its entry point; `turno` is what the clerk
    // does while it shows.
    void naTela(const std::function<void(edoc::manager::TF_eDoc&)>& turno) {
        // The opening call is passed as a function because the clerk's actions run while it is
        // still in progress. Dialogs that a button raises must therefore be scripted inside turno
        // or before naTela, ahead of the press.
        turnoNoGerenciador(c.agente, turno, [this] { f->gerenciarNFSe(30); });
        confere();
    }
    // The clerk leaves ticked in the tab's grid exactly the notes of `ids`, one click per row to change.
    void marca(edoc::manager::TF_eDoc& m, const std::vector<int>& ids) {
        // Rows are gathered first and clicked afterwards, so no click touches the dataset while
        // the loop is walking it. Row numbers start at 1.
        std::vector<int> clicar;
        int n = 1;
        for (m.Q_NFSe.First(); !m.Q_NFSe.Eof(); m.Q_NFSe.Next(), ++n) {
            const int id = int(m.Q_NFSe.FieldByName("ID_NOTA_FISCAL").AsInteger());
            const bool quer = std::find(ids.begin(), ids.end(), id) != ids.end();
            const data::Field& sel = m.Q_NFSe.FieldByName("SEL");
            // A null SEL counts as unticked. If 45 and 46 both start ticked, asking for {45}
            // clicks only the row of 46, since a click flips the tick.
            if (quer != (!sel.IsNull() && sel.AsInteger() == 1)) clicar.push_back(n);
        }
        for (int l : clicar) ui::user::check(m, "cxGridNFSe", l, "Sel");
    }
    // The batch text of the sends so far, the last one by default.
    std::string lote(std::size_t i = std::string::npos) const {
        const auto envios = pedidos("POST", "/ManagerAPIWeb/nfse/envia");
        if (envios.empty()) return "";
        // The default index is the largest size_t, so min brings it down to the last send; any
        // other index past the end also gives the last one.
        return envios[std::min(i, envios.size() - 1)].formulario("arquivo");
    }
    // Expects bare line feeds: text that already has CRLF would end up with two carriage returns
    // per line.
    static std::string crlf(const std::string& t) {
        std::string r;
        for (char ch : t) r += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        return r;
    }
    // Puts every note back in typing, not just one, so that a test can send again after a send has
    // moved them to "P" or "A". Tests tick their rows again afterwards.
    void emDigitacao() { c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D'"); }
    // Protocol and authorisation date are filled only for AUTORIZADA. The RPS number defaults to
    // the id; passing "123" for id 45 describes a note the server knows under another number.
    std::string linha(const std::string& id, const std::string& situacao, const std::string& nrps = "",
                      const std::string& motivo = "") {
        return FakeDocServer::linha(kCamposNFSe, {{"nprotocolo", situacao == "AUTORIZADA" ? "PROT" + id : ""},
                                              {"idintegracao", id},
                                              {"motivo", motivo},
                                              {"situacao", situacao},
                                              {"dtAutorizacao", situacao == "AUTORIZADA" ? "05/03/2024 14:31:00" : ""},
                                              {"nrps", nrps.empty() ? id : nrps},
                                              {"serie", "1"}});
    }
    // Reads the stored row rather than the grid, so it shows what was really written, even while
    // the form is open.
    std::string situacao(int id) {
        return c.s().scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I", {{"I", id}}).asString();
    }
    // Returns copies, so a result stays usable after clearRequests or further traffic, but it does
    // not grow with later requests.
    std::vector<RequisicaoDoc> pedidos(const std::string& metodo, const std::string& caminho) const {
        std::vector<RequisicaoDoc> r;
        for (const RequisicaoDoc& q : manager.requests())
            if (q.method == metodo && q.path == caminho) r.push_back(q);
        return r;
    }
    // Searches all lines now in the log for a fragment in the given colour, so a line left by an
    // earlier press can also match.
    bool log(const std::string& parte, ui::Color cor) const {
        for (const auto& l : f->RichProgresso->Lines())
            if (l.color == cor && l.text.find(parte) != std::string::npos) return true;
        return false;
    }
    // The key dialog of a reply line: the number it was given, then cancelled.
    void dialogoChave(std::vector<std::string>& numeros) {
        // Scripts a single dialog, so a send with two authorised replies needs two calls. The list
        // is held by reference and must outlive the dialog; its order shows which reply line was
        // handled first. Cancelling does not stop the note from ending as "A".
        c.agente.expectForm("TF_eDocSetaChaveNFSe", [&numeros](ui::Form& d) {
            numeros.push_back(static_cast<edoc::dialogs::TF_eDocSetaChaveNFSe&>(d).edNFSe->Text());
            ui::user::press(d, "B_Cancela");
        });
    }
    // Fails when a scripted form or message never appeared and prints what is still pending. It
    // does not end the test, so it can also be called between presses.
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()); }
};

}  // namespace edoctest
