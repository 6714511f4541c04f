#pragma once
// The MDF-e tab's test scene: a company whose document server is a scripted fake answering the MDF-e
// operations, a manager form on the MDF-e tab, closed manifests listed under key 16, and helpers that
// read what a flow left in KORVA_FIS.MDFE and at the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/mdfe/PassosMDFe.h"
#include "edoc/server/Endpoints.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/FakeDocServer.h"
#include "tests/edoc/TurnoGerenciador.h"

namespace edoctest {

inline const std::vector<std::string> kCamposConsulta = {"nprotenvio", "chave",          "cstat", "motivo",
                                                  "situacao",   "envemail",       "email", "dtCancelamento",
                                                  "dtAutorizacao", "nmdf",        "serie", "nprotcanc",
                                                  "dtencerramento", "nprotenc"};

inline std::string chave(int id) {
    std::string k = "3524031234567800019058001000000" + std::to_string(100 + id);
    while (k.size() < 44) k += "0";
    return k.substr(0, 44);
}

struct AbaMDFe : ::testing::Test {
    CenarioEdoc c;
    // The manager's area as the host composes it: the MDF-e tab kind, its trip look-up, its dialogs.
    AreaEdoc area;
    FakeDocServer manager;
    ui::Freed<edoc::manager::TF_eDoc> f;
    std::string numeracao = "0";
    std::map<std::string, std::vector<std::string>> porChave;  // key consult: key -> replies in turn
    std::map<std::string, std::string> xmlPorChave;
    std::map<std::string, std::string> xmlCancelamentoPorChave;  // the reply with its 9-character lead
    std::string respostaResolve = "OK";
    std::string respostaModo;
    std::string modoServidor = "Normal";  // the mode the status reply reports
    int statusResolve = 200;

    void SetUp() override {
        net::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 5000;
        edoc::manager::TF_eDoc::defineOpcoesHttp(o);
        c.empresa(1, manager);
        c.s().execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE) VALUES (1, 1)");
        manager.handle("GET", "/ManagerAPIWeb/mdfe/modo", [this](const RequisicaoDoc& q) {
            zvtest::Reply r;
            if (q.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos)
                r.body = "01/01/2099 00:00:00";  // the certificate's expiry, asked as the manager opens
            else
                r.body = q.consulta("Modo").empty() ? "NumeroAutomatico=" + numeracao : respostaModo;
            return r;
        });
        manager.handle("GET", "/ManagerAPIWeb/mdfe/status", [this](const RequisicaoDoc&) {
            zvtest::Reply r;
            r.body = FakeDocServer::status("Homologação", modoServidor, "xxxx Ativo", "xxxx Em operação");
            return r;
        });
        manager.handle("POST", "/ManagerAPIWeb/mdfe/envia", [this](const RequisicaoDoc&) {
            zvtest::Reply r;
            for (const auto& [k, v] : porChave) r.body += "1|" + k + "|Lote recebido\r\n";
            return r;
        });
        manager.reply("POST", "/ManagerAPIWeb/mdfe/descarta", "OK");
        manager.handle("POST", "/ManagerAPIWeb/mdfe/resolve", [this](const RequisicaoDoc&) {
            zvtest::Reply r;
            r.body = respostaResolve;
            r.status = statusResolve;
            return r;
        });
        manager.handle("GET", "/ManagerAPIWeb/mdfe/consulta", [this](const RequisicaoDoc& q) {
            zvtest::Reply r;
            const std::string filtro = q.consulta("Filtro");
            const std::string k = filtro.rfind("chave=", 0) == 0 ? filtro.substr(6) : "";
            if (q.consulta("Campos") == "xml") {
                r.body = xmlPorChave[k];
            } else if (q.consulta("Campos") == "xmlcancdestinatario") {
                r.body = xmlCancelamentoPorChave[k];
            } else {
                auto& fila = porChave[k];
                if (!fila.empty()) {
                    r.body = fila.front();
                    if (fila.size() > 1) fila.erase(fila.begin());
                }
            }
            return r;
        });
        f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
        c.s().execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA) SELECT 1 FROM DUAL WHERE NOT EXISTS"
                      " (SELECT 1 FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1)");
    }
    // The manager on the MDF-e tab with its connection and modes as its entry point leaves them, for the
    // routine no clerk reaches (the hidden driver button).
    void preparaManual() {
        f->PageControl1->SetActivePage(f->TabSheetMDFe);
        f->cliente().setarParametrosEDoc(1);
        f->carregarModosMDFe();
    }
    void TearDown() override {
        f.reset();
        edoc::manager::TF_eDoc::defineOpcoesHttp(std::nullopt);
    }

    // A closed manifest of company 1 whose text can be written, listed under key 16.
    void mdfe(int id, const std::string& situacao = "D", int romaneio = 0) {
        c.s().execute("INSERT INTO KORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO_MDFE,"
                      " SITUACAO_FECHAMENTO, FORMA_EMISSAO, CHAVE_ACESSO, SEQUENCIAL_ROMANEIO)"
                      " VALUES (:I, 1, :I, '1', :S, 'F', 1, :K, :R)",
                      {{"I", id}, {"S", situacao}, {"K", chave(id)}, {"R", romaneio ? db::Value(romaneio) : db::Value()}});
        c.s().execute("INSERT INTO KORVA_FIS.V_MDFE (ID_MDFE, CODIGO_EMPRESA, CHAVE_ACESSO, NUMERO_MDFE)"
                      " VALUES (:I, 1, :K, :I)",
                      {{"I", id}, {"K", chave(id)}});
        shell::InsereClausulaIn(16, data::Variant(double(id)));
    }
    // The form shown as the host shows it, the document server answering the opening's mode request.
    void mostra() {
        manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "NORMAL");
        f->Show();
    }
    // The manager opened on the listed manifests (key 16) as the MDF-e list opens it, shown modally with
    // the server answering the opening's requests: the clerk's turn on the shown form, then its close box.
    void gerencia(const std::function<void(edoc::manager::TF_eDoc&)>& turno) {
        manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "NORMAL");
        turnoNoGerenciador(c.agente, turno, [this] { f->gerenciarMDFe(); });
    }
    // The marks of the grid's manifests as "id=SEL", in id order.
    static std::vector<std::string> marcas(edoc::manager::TF_eDoc& m) {
        std::vector<std::string> v;
        for (m.Q_MDFe.First(); !m.Q_MDFe.Eof(); m.Q_MDFe.Next())
            v.push_back(m.Q_MDFe.FieldByName("ID_MDFE").AsString() + "=" + m.Q_MDFe.FieldByName("SEL").AsString());
        std::sort(v.begin(), v.end());
        return v;
    }
    // A person's ticks in the grid's Sel boxes so that only the manifests `ids` stay marked.
    static void marcaSo(edoc::manager::TF_eDoc& m, const std::vector<int>& ids) {
        std::vector<int> linhas;
        int linha = 1;
        for (m.Q_MDFe.First(); !m.Q_MDFe.Eof(); m.Q_MDFe.Next(), ++linha) {
            const bool quer =
                std::find(ids.begin(), ids.end(), m.Q_MDFe.FieldByName("ID_MDFE").AsInteger()) != ids.end();
            if (quer != (m.Q_MDFe.FieldByName("SEL").AsInteger() == 1)) linhas.push_back(linha);
        }
        for (int l : linhas) ui::user::check(m, "cxGridMDFe", l, "Sel");
    }
    data::Query& seleciona(const std::vector<int>& ids) {
        shell::LimpaClausulaIn(1);
        for (int id : ids) shell::InsereClausulaIn(1, data::Variant(double(id)));
        f->Q_MDFeSelecionado.Close();
        f->Q_MDFeSelecionado.Open();
        return f->Q_MDFeSelecionado;
    }
    std::string linha(int id, const std::string& situacao, const std::string& protocolo = "",
                      const std::string& data = "", const std::map<std::string, std::string>& outros = {}) {
        std::map<std::string, std::string> v = {{"nprotenvio", protocolo},
                                                {"chave", chave(id)},
                                                {"cstat", situacao == "AUTORIZADA" ? "100" : "0"},
                                                {"motivo", "motivo " + situacao},
                                                {"situacao", situacao},
                                                {"dtAutorizacao", data},
                                                {"nmdf", std::to_string(id)}};
        for (const auto& [k, x] : outros) v[k] = x;
        return FakeDocServer::linha(kCamposConsulta, v);
    }
    std::string linhaLote(int id, const std::string& situacao, const std::string& protocolo = "",
                          const std::string& data = "") {
        return FakeDocServer::linha(edoc::server::camposDaConsulta(edoc::server::endpoint("mdfe.consulta.chave")),
                                    {{"nprotenvio", protocolo},
                                     {"chave", chave(id)},
                                     {"motivo", "motivo " + situacao},
                                     {"situacao", situacao},
                                     {"dtAutorizacao", data},
                                     {"nmdf", std::to_string(id)}});
    }
    std::string valor(int id, const std::string& coluna) {
        const db::Value v = c.s().scalar("SELECT " + coluna + " FROM KORVA_FIS.MDFE WHERE ID_MDFE = :I", {{"I", id}});
        return v.isNull() ? "" : v.asString();
    }
    std::size_t pedidos(const std::string& metodo, const std::string& caminho) const {
        std::size_t n = 0;
        for (const RequisicaoDoc& q : manager.requests())
            if (q.method == metodo && q.path == caminho) ++n;
        return n;
    }
    std::vector<RequisicaoDoc> posts(const std::string& caminho) const {
        std::vector<RequisicaoDoc> r;
        for (const RequisicaoDoc& q : manager.requests())
            if (q.method == "POST" && q.path == caminho) r.push_back(q);
        return r;
    }
    bool logTem(const std::string& texto, ui::Color cor) const {
        for (const auto& l : f->RichProgresso->Lines())
            if (l.text == texto && l.color == cor) return true;
        return false;
    }
    bool logVermelho(const std::string& parte) const {
        for (const auto& l : f->RichProgresso->Lines())
            if (l.color == ui::clRed && l.text.find(parte) != std::string::npos) return true;
        return false;
    }
    void espera(const std::string& texto) {
        c.agente.expectMessage(ui::mtWarning, texto, ui::DialogButtons{ui::mrOk}, ui::mrOk);
    }
    void confere() { EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()); }
};

}  // namespace edoctest
