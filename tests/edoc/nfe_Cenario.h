#pragma once
// The NF-e tab of a manager form that is not shown: company 1 on a scripted document server, notes
// with their access keys and view rows, the selection under key 1 and the server's batch and key
// consults answered from a table of reply lines. `gerenciaNota`, `gerenciaCarga` and `gerenciaOrdem` open
// the manager as an invoice, a shipment and a cattle-order screen open it, for a clerk's turn on the
// shown form.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/nfe/PassosNFe.h"
#include "edoc/server/Endpoints.h"
#include "edoc/tx2/TextoNFe.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/TurnoGerenciador.h"

namespace edoctest {

// "35...55001" + the number in 9 digits + the emission form + "00000011" + "0".
inline std::string chaveNFe(int numero, char forma = '1') {
    char n[16];
    std::snprintf(n, sizeof n, "%09d", numero);
    return std::string("35240312345678000190550") + "01" + n + forma + "000000110";
}

struct CenarioNFe : ::testing::Test {
    CenarioEdoc c;
    FakeDocServer manager;
    ui::Freed<edoc::manager::TF_eDoc> f;
    std::string delimitador = "|";
    std::vector<std::string> lote;                 // lines of the batch consult
    std::map<std::string, std::string> porChave;  // key consult: key -> line
    std::string numeracao = "0";
    std::string statusServico = FakeDocServer::status("Homologação", "Normal", "xxxx Ativo", "xxxx Em operação");

    void SetUp() override { prepara(); }
    void TearDown() override {
        f.reset();
        edoc::manager::TF_eDoc::defineOpcoesHttp(std::nullopt);
        edoc::nfe::passosNFe() = {};
        edoc::nfe::instalaCheckoutCartao(nullptr);
        edoc::manager::InstalaTabKind(edoc::manager::TipoAba::Notas, nullptr);
        edoc::manager::ganchos() = {};
        edoc::tx2::pecasNFe() = {};
    }

    void prepara() {
        net::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 5000;
        edoc::manager::TF_eDoc::defineOpcoesHttp(o);
        ParametrosEmpresa p;
        p.delimitador = delimitador;
        c.empresa(1, manager, p);
        c.s().execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (1, 1)");
        edoc::nfe::RegistraNFe();
        manager.handle("GET", "/ManagerAPIWeb/nfe/modo", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            rep.body = r.query.find("GetConfig") != std::string::npos ? "NumeroAutomatico=" + numeracao : "NORMAL";
            return rep;
        });
        manager.handle("GET", "/ManagerAPIWeb/nfe/status", [this](const RequisicaoDoc&) {
            zvtest::Reply rep;
            rep.body = statusServico;
            return rep;
        });
        manager.reply("POST", "/ManagerAPIWeb/nfe/envia", "OK");
        manager.reply("POST", "/ManagerAPIWeb/nfe/descarta", "OK");
        manager.handle("GET", "/ManagerAPIWeb/nfe/consulta", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            const std::string filtro = r.consulta("Filtro");
            if (filtro.rfind("chave=", 0) == 0) {
                auto it = porChave.find(filtro.substr(6));
                rep.body = it == porChave.end() ? "" : it->second;
            } else {
                for (const std::string& l : lote) rep.body += l + "\r\n";
            }
            return rep;
        });
        f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
        f->PageControl1->SetActivePage(f->TabSheetNFe);
        f->cliente().setarParametrosEDoc(1);
    }
    // The manager on the screen, where the clerk presses its buttons.
    void mostra() { f->Show(); }

    void nota(int id, const std::string& situacao, char forma = '1', bool comChave = true, int formaNota = 1) {
        const std::string chave = chaveNFe(id, forma);
        c.s().execute(
            "INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, SITUACAO, FORMA_EMISSAO,"
            " CHAVE_ACESSO, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, SERIE, ESPECIE, VALOR_TOTAL, DATA_CRIACAO)"
            " VALUES (:I, 1, 0, :S, :F, :K, 1, :I, 1, 'NFe', 1000, SYSDATE)",
            {{"I", id}, {"S", situacao}, {"F", formaNota}, {"K", comChave ? db::Value(chave) : db::Value()}});
        c.s().execute("INSERT INTO KORVA_NFE.VW_NFE2 (ID_NOTA_FISCAL, EMITENTE_CNPJ, VISUALIZAR, CODIGO_EMPRESA,"
                      " CHAVE_ACESSO, NUMERO_DOCUMENTO) VALUES (:I, '12345678000190', 1, 1, :K, :I)",
                      {{"I", id}, {"K", chave}});
    }
    data::Query& seleciona(const std::vector<int>& ids) {
        shell::LimpaClausulaIn(1);
        for (int id : ids) shell::InsereClausulaIn(1, data::Variant(double(id)));
        f->Q_NFeSelecionada.Close();
        f->Q_NFeSelecionada.Open();
        return f->Q_NFeSelecionada;
    }
    // A reply line of the batch consult (the Campos of the request, the company's delimiter).
    std::string linhaLote(const std::map<std::string, std::string>& v) const {
        return FakeDocServer::linha(edoc::server::camposDaConsulta(edoc::server::endpoint("nfe.consulta.lote")), v,
                                    delimitador);
    }
    std::string linhaChave(const std::map<std::string, std::string>& v) const {
        return FakeDocServer::linha(edoc::server::camposDaConsulta(edoc::server::endpoint("nfe.consulta.chave")), v,
                                    delimitador);
    }
    std::string situacao(int id) {
        return c.s().scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I", {{"I", id}})
            .asString();
    }
    long long chamadas(const std::string& rotina, int id, std::optional<int> forma = std::nullopt) {
        return c.s()
            .scalar("SELECT COUNT(*) FROM KORVA_NFE.CHAMADA_PKG_NOTA_FISCAL WHERE ROTINA = :R AND ID_NOTA_FISCAL = :I"
                    " AND (:F IS NULL OR FORMA_EMISSAO = :F)",
                    {{"R", rotina}, {"I", id}, {"F", forma ? db::Value(*forma) : db::Value()}})
            .asInt();
    }
    std::vector<RequisicaoDoc> pedidos(const std::string& metodo, const std::string& caminho) const {
        std::vector<RequisicaoDoc> r;
        for (const RequisicaoDoc& q : manager.requests())
            if (q.method == metodo && q.path == caminho) r.push_back(q);
        return r;
    }
    std::vector<std::string> log() const {
        std::vector<std::string> r;
        for (const auto& l : f->RichProgresso->Lines()) r.push_back(l.text);
        return r;
    }
    bool logTem(const std::string& texto, std::optional<ui::Color> cor = std::nullopt) const {
        for (const auto& l : f->RichProgresso->Lines())
            if (l.text == texto && (!cor || l.color == *cor)) return true;
        return false;
    }
    void modo(int item, const std::string& motivo = "Sem comunicação") {
        f->comboModo->SetItemIndex(item);
        f->ComboBoxMotivoContingencia->Items = {motivo};
        f->ComboBoxMotivoContingencia->SetItemIndex(0);
    }
    void espera(ui::DialogKind kind, const std::string& texto, int resposta = ui::mrOk) {
        c.agente.expectMessage(kind, texto, resposta == ui::mrOk ? ui::DialogButtons{ui::mrOk}
                                                                  : ui::DialogButtons{ui::mrYes, ui::mrNo},
                               resposta);
    }
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()); }

    // --- The manager as its callers open it ---------------------------------------------------------
    std::string respostaModo = "NORMAL";  // the server's word on a mode change
    int statusModo = 200;                 // of the bare mode request, the server check run as the form shows
    std::vector<ui::LogLine> vistos;       // the log as the clerk left the shown manager

    // The mode route as an opening and the clerk's mode changes ask it: the bare check answered with
    // `statusModo`, the certificate's validity far off, the numbering configuration `numeracao`, a
    // change `respostaModo`.
    void servidorDaAbertura() {
        manager.handle("GET", "/ManagerAPIWeb/nfe/modo", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            if (r.query.empty()) rep.status = statusModo;
            if (r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos)
                rep.body = "01/01/2099 00:00:00";
            else if (r.query.find("GetConfig") != std::string::npos)
                rep.body = "NumeroAutomatico=" + numeracao;
            else
                rep.body = r.query.empty() ? "NORMAL" : respostaModo;
            return rep;
        });
    }
    // The server's status names `modo` as its current mode ("Normal", "FSDA", "EPEC", ...).
    void modoDoServidor(const std::string& modo) {
        statusServico = FakeDocServer::status("Homologação", modo, "xxxx Ativo", "xxxx Em operação");
    }
    // The contingency reasons the company's parameters offer, ";" between them.
    void motivos(const std::string& lista) {
        c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_MOTIVOS_CONTINGENCIA = :M WHERE CODIGO_EMPRESA = 1",
                      {{"M", lista}});
    }
    // A manager of its own for the next opening, as each caller creates one.
    void novaTela() { f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr)); }
    // The clerk's turn on the shown manager, then its close box; `abre` is the caller's entry point.
    void naTela(const std::function<void(edoc::manager::TF_eDoc&)>& turno, const std::function<void()>& abre) {
        servidorDaAbertura();
        vistos.clear();
        turnoNoGerenciador(c.agente, turno, abre, &vistos);
    }
    // The manager opened on note `id` as an invoice screen opens it.
    void gerenciaNota(int id, const std::function<void(edoc::manager::TF_eDoc&)>& turno) {
        naTela(turno, [this, id] { f->gerenciarNFe(id); });
    }
    // Load `carga` of company 1 carrying one order and exit note for each note of `ids` (made the first
    // time the load is named), the manager opened on it as a shipment screen opens it (the loads listed
    // under key 14).
    void gerenciaCarga(const std::vector<int>& ids, const std::function<void(edoc::manager::TF_eDoc&)>& turno,
                       int carga = 10) {
        if (c.s().scalar("SELECT COUNT(*) FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R", {{"R", carga}})
                .asInt() == 0) {
            c.s().execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO)"
                          " VALUES (:R, 1, 'ABC1234')",
                          {{"R", carga}});
            for (int id : ids) {
                const int seq = carga * 1000 + id;
                c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA,"
                              " SEQUENCIAL_ROMANEIO) VALUES (:P, :P, 1, :R)",
                              {{"P", seq}, {"R", carga}});
                c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL,"
                              " SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, SITUACAO)"
                              " VALUES (:P, :P, :I, :P, 1, :R, 'I')",
                              {{"P", seq}, {"I", id}, {"R", carga}});
            }
        }
        naTela(turno, [this, carga] {
            shell::InsereClausulaIn(14, data::Variant(double(carga)));
            f->gerenciarRomaneio();
        });
    }
    // Cattle order `ordem` whose settlement carries entry note `entrada` (a farm-entry note) and whose
    // return is note `devolucao`, the manager opened on it as the order screen opens it.
    void gerenciaOrdem(int ordem, int entrada, int devolucao,
                       const std::function<void(edoc::manager::TF_eDoc&)>& turno) {
        c.s().execute("INSERT INTO KORVA_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO) VALUES (:O, :O)", {{"O", ordem}});
        c.s().execute("INSERT INTO KORVA_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (:O, :S)",
                      {{"O", ordem}, {"S", 9000 + entrada}});
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ORIGEM = 'FE', SEQUENCIAL_NOTA = :S WHERE ID_NOTA_FISCAL = :I",
                      {{"S", 9000 + entrada}, {"I", entrada}});
        c.s().execute("INSERT INTO KORVA_PEC.DEVOLUCAO_ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_NOTA_FISCAL)"
                      " VALUES (:O, :I)",
                      {{"O", ordem}, {"I", devolucao}});
        naTela(turno, [this, ordem] { f->gerenciarOrdemCompra(ordem); });
    }
    // What the clerk saw in the log as the manager closed: a line, a line holding `parte`, any red line.
    bool viu(const std::string& texto, std::optional<ui::Color> cor = std::nullopt) const {
        for (const auto& l : vistos)
            if (l.text == texto && (!cor || l.color == *cor)) return true;
        return false;
    }
    bool viuParte(const std::string& parte, std::optional<ui::Color> cor = std::nullopt) const {
        for (const auto& l : vistos)
            if (l.text.find(parte) != std::string::npos && (!cor || l.color == *cor)) return true;
        return false;
    }
    bool viuVermelho() const {
        for (const auto& l : vistos)
            if (l.color == ui::clRed && !l.text.empty()) return true;
        return false;
    }
    std::string textoVisto() const {
        std::string t;
        for (const auto& l : vistos) t += l.text + "\n";
        return t;
    }
};

}  // namespace edoctest
