#pragma once
// The CT-e tab of the manager: company 1 on a scripted document server, CT-e whose text can be written
// (the CT-e text's own fixture), the selection under key 1 and the server's batch, key and
// cancellation-XML consults answered from tables of reply lines. `gerencia` opens the form as the
// CT-e list opens it, for a clerk's turn on the shown form.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edoc/cte/AverbacaoSeguro.h"
#include "edoc/cte/PassosCTe.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/server/Endpoints.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedAgent.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/cte/CTeTX2.h"
#include "tests/edoc/TurnoGerenciador.h"

namespace edoctest {

struct CenarioCTe : ::testing::Test {
    CenarioEdoc c;
    FakeDocServer manager;
    std::unique_ptr<CTeTX2> textos;
    ui::Freed<edoc::manager::TF_eDoc> f;
    std::string versao = "3.00";
    std::vector<std::string> lote;                        // lines of the batch consult
    std::map<std::string, std::string> porChave;          // key consult: key -> line
    std::map<std::string, std::string> xmlCancelamento;   // cancellation-XML consult: key -> reply
    std::map<std::string, std::string> xmlPorChave;       // /cte/xml: key -> reply
    std::string numeracao = "0";
    int statusModo = 200;  // of the bare mode request, the server check run as the form shows
    std::optional<std::vector<ui::LogLine>> progresso;  // the log as the clerk left the shown form
    std::string statusServico = FakeDocServer::status("Homologação", "Normal", "xxxx Ativo", "xxxx Em operação");
    bool modoMuda = false;  // a mode change the server takes shows in its status from then on

    void SetUp() override { prepara(); }
    void TearDown() override {
        f.reset();
        edoc::manager::TF_eDoc::defineOpcoesHttp(std::nullopt);
        edoc::manager::InstalaTabKind(edoc::manager::TipoAba::CTe, nullptr);
        edoc::manager::ganchos() = {};
        edoc::cte::instalaEnvioAverbacao(nullptr);
    }

    void prepara() {
        net::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 5000;
        edoc::manager::TF_eDoc::defineOpcoesHttp(o);
        textos = std::make_unique<CTeTX2>(c, versao);
        c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_HOST = :H, EDOC_PORTA = :P, EDOC_GRUPO = 'G1',"
                      " EDOC_USUARIO = 'u', EDOC_SENHA = 's', EDOC_DELIMITADOR = '|' WHERE CODIGO_EMPRESA = 1",
                      {{"H", manager.host()}, {"P", manager.port()}});
        c.s().execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (1, 1)");
        c.s().execute("UPDATE KORVA_FIS.CTE SET FECHADO = 1");
        edoc::cte::RegistraCTe();
        manager.handle("GET", "/ManagerAPIWeb/cte/modo", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            if (r.query.empty()) rep.status = statusModo;  // the manager's check as the form shows
            if (modoMuda && !r.consulta("Modo").empty())
                statusServico = FakeDocServer::status("Homologação", r.consulta("Modo"), "xxxx Ativo", "xxxx Em operação");
            if (r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos)
                rep.body = "01/01/2099 00:00:00";
            else
                rep.body =
                    r.query.find("GetConfig") != std::string::npos ? "NumeroAutomatico=" + numeracao : "NORMAL";
            return rep;
        });
        manager.handle("GET", "/ManagerAPIWeb/cte/status", [this](const RequisicaoDoc&) {
            zvtest::Reply rep;
            rep.body = statusServico;
            return rep;
        });
        manager.reply("POST", "/ManagerAPIWeb/cte/envia", "OK");
        manager.reply("POST", "/ManagerAPIWeb/cte/descarta", "OK");
        manager.handle("GET", "/ManagerAPIWeb/cte/consulta", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            const std::string filtro = r.consulta("Filtro");
            if (r.consulta("Campos") == "xmlctecancelamento") {
                rep.body = xmlCancelamento[filtro.substr(6)];
            } else if (filtro.rfind("chave=", 0) == 0) {
                auto it = porChave.find(filtro.substr(6));
                rep.body = it == porChave.end() ? "" : it->second;
            } else {
                for (const std::string& l : lote) rep.body += l + "\r\n";
            }
            return rep;
        });
        manager.handle("GET", "/ManagerAPIWeb/cte/xml", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            rep.body = xmlPorChave[r.consulta("ChaveNota")];
            return rep;
        });
        f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
    }

    // The manager opened on the CT-e `ids` (key 15) as the CT-e list opens it, shown modally with the
    // server answering the opening's requests: the clerk's turn on the shown form, then its close box.
    // `agente` answers the boxes when the test put another one in place of the scene's.
    void gerencia(const std::vector<int>& ids, const std::function<void(edoc::manager::TF_eDoc&)>& turno,
                  ui::ScriptedAgent* agente = nullptr) {
        shell::LimpaClausulaIn(15);
        for (int id : ids) shell::InsereClausulaIn(15, data::Variant(double(id)));
        manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "NORMAL");
        std::vector<ui::LogLine> log;
        if (turnoNoGerenciador(agente ? *agente : c.agente, turno, [this] { f->gerenciarCTe(); }, &log)) progresso = log;
    }
    // A person's tick in the Sel cell of each CT-e row whose number is in `numeros`.
    static void marca(edoc::manager::TF_eDoc& m, const std::vector<int>& numeros) {
        data::Query& q = m.Q_Cte;
        std::vector<int> linhas;
        int linha = 1;
        for (q.First(); !q.Eof(); q.Next(), ++linha)
            for (int n : numeros)
                if (q.FieldByName("NUMERO_DOCUMENTO").AsInteger() == n &&
                    q.FieldByName("SEL").AsInteger() == 0)
                    linhas.push_back(linha);
        for (int l : linhas) ui::user::check(m, "cxGridDBTCTeAvulso", l, "Sel");
    }
    // The access key CTeTX2::outro gives CT-e `id`.
    static std::string chave(int id) { return std::string(CTeTX2::kChave).substr(0, 43) + std::to_string(id % 10); }
    // Closed CT-e in typing whose text can be written.
    void ctes(const std::vector<int>& ids, const std::string& situacao = "D") {
        for (int id : ids) {
            textos->outro(id);
            c.s().execute("UPDATE KORVA_FIS.CTE SET FECHADO = 1, SITUACAO = :S WHERE ID_CTE = :I",
                          {{"S", situacao}, {"I", id}});
        }
    }
    std::string linhaLote(const std::map<std::string, std::string>& v) const {
        return FakeDocServer::linha(edoc::server::camposDaConsulta(edoc::server::endpoint("cte.consulta.lote")), v);
    }
    std::string linhaChave(const std::map<std::string, std::string>& v) const {
        return FakeDocServer::linha(edoc::server::camposDaConsulta(edoc::server::endpoint("cte.consulta.chave")), v);
    }
    std::string valor(int id, const std::string& coluna) {
        const db::Value v =
            c.s().scalar("SELECT " + coluna + " FROM KORVA_FIS.CTE WHERE ID_CTE = :I", {{"I", id}});
        return v.isNull() ? "" : v.asString();
    }
    std::string situacao(int id) { return valor(id, "SITUACAO"); }
    std::vector<RequisicaoDoc> pedidos(const std::string& metodo, const std::string& caminho) const {
        std::vector<RequisicaoDoc> r;
        for (const RequisicaoDoc& q : manager.requests())
            if (q.method == metodo && q.path == caminho) r.push_back(q);
        return r;
    }
    // The log: as the clerk last saw it on the shown form, else the form's.
    const std::vector<ui::LogLine>& linhas() const { return progresso ? *progresso : f->RichProgresso->Lines(); }
    bool logTem(const std::string& texto, std::optional<ui::Color> cor = std::nullopt) const {
        for (const auto& l : linhas())
            if (l.text == texto && (!cor || l.color == *cor)) return true;
        return false;
    }
    bool logVermelho() const {
        for (const auto& l : linhas())
            if (l.color == ui::clRed && !l.text.empty()) return true;
        return false;
    }
    std::string logTexto() const {
        std::string t;
        for (const auto& l : linhas()) t += l.text + "\n";
        return t;
    }
    void espera(ui::DialogKind kind, const std::string& texto) {
        c.agente.expectMessage(kind, texto, ui::DialogButtons{ui::mrOk}, ui::mrOk);
    }
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()); }
};

}  // namespace edoctest
