#pragma once
// The NF-e tab of a manager form that is not shown: company 1 on a scripted document server, notes
// with their access keys and view rows, the selection under key 1 and the server's batch and key
// consults answered from a table of reply lines.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/nfe/PassosNFe.h"
#include "edoc/server/Endpoints.h"
#include "edoc/tx2/TextoNFe.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/CenarioEdoc.h"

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
};

}  // namespace edoctest
