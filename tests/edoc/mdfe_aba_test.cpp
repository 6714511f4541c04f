// The MDF-e tab: the checks of a send and a resolve, the batch send with its emission mode and
// processing state, the reading of the replies into states, the kept XML and the Resolve action.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/mdfe/PassosMDFe.h"
#include "edoc/server/Endpoints.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/FakeDocServer.h"

using namespace edoctest;

namespace {

const std::vector<std::string> kCamposConsulta = {"nprotenvio", "chave",          "cstat", "motivo",
                                                  "situacao",   "envemail",       "email", "dtCancelamento",
                                                  "dtAutorizacao", "nmdf",        "serie", "nprotcanc",
                                                  "dtencerramento", "nprotenc"};

std::string chave(int id) {
    std::string k = "3524031234567800019058001000000" + std::to_string(100 + id);
    while (k.size() < 44) k += "0";
    return k.substr(0, 44);
}

struct AbaMDFe : ::testing::Test {
    CenarioEdoc c;
    FakeDocServer manager;
    ui::Freed<edoc::manager::TF_eDoc> f;
    std::string numeracao = "0";
    std::map<std::string, std::vector<std::string>> porChave;  // key consult: key -> replies in turn
    std::map<std::string, std::string> xmlPorChave;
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
        edoc::mdfe::RegistraMDFe();
        manager.handle("GET", "/ManagerAPIWeb/mdfe/modo", [this](const RequisicaoDoc& q) {
            zvtest::Reply r;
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
                r.body = "";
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
        f->PageControl1->SetActivePage(f->TabSheetMDFe);
        f->cliente().setarParametrosEDoc(1);
        f->carregarModosMDFe();
        c.s().execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA) SELECT 1 FROM DUAL WHERE NOT EXISTS"
                      " (SELECT 1 FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1)");
    }
    void TearDown() override {
        f.reset();
        edoc::manager::TF_eDoc::defineOpcoesHttp(std::nullopt);
        edoc::manager::InstalaTabKind(edoc::manager::TipoAba::MDFe, nullptr);
        edoc::cancel::passosCancelamento() = {};
    }

    // A closed manifest of company 1 whose text can be written, listed under key 16.
    void mdfe(int id, const std::string& situacao = "D", int romaneio = 0) {
        c.s().execute("INSERT INTO KORVA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO,"
                      " SITUACAO_FECHAMENTO, FORMA_EMISSAO, CHAVE_ACESSO, SEQUENCIAL_ROMANEIO)"
                      " VALUES (:I, 1, :I, '1', :S, 'F', 1, :K, :R)",
                      {{"I", id}, {"S", situacao}, {"K", chave(id)}, {"R", romaneio ? db::Value(romaneio) : db::Value()}});
        c.s().execute("INSERT INTO KORVA_FIS.V_MDFE (ID_MDFE, CODIGO_EMPRESA, CHAVE_ACESSO, NUMERO_MDFE)"
                      " VALUES (:I, 1, :K, :I)",
                      {{"I", id}, {"K", chave(id)}});
        shell::InsereClausulaIn(16, data::Variant(double(id)));
    }
    data::Query& seleciona(const std::vector<int>& ids) {
        shell::LimpaClausulaIn(1);
        for (int id : ids) shell::InsereClausulaIn(1, data::Variant(double(id)));
        f->Q_MDFeSelecionado.Close();
        f->Q_MDFeSelecionado.Open();
        return f->Q_MDFeSelecionado;
    }
    std::string linha(int id, const std::string& situacao, const std::string& protocolo = "",
                      const std::string& data = "") {
        return FakeDocServer::linha(kCamposConsulta, {{"nprotenvio", protocolo},
                                                      {"chave", chave(id)},
                                                      {"cstat", situacao == "AUTORIZADA" ? "100" : "0"},
                                                      {"motivo", "motivo " + situacao},
                                                      {"situacao", situacao},
                                                      {"dtAutorizacao", data},
                                                      {"nmdf", std::to_string(id)}});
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

TEST_F(AbaMDFe, ChecksOfSendAndResolveRefuseWithTheirWarnings) {
    mdfe(1, "P");
    seleciona({});
    espera("Atenção! Selecione um MDFe para prosseguir! ");
    EXPECT_FALSE(f->validarOperacaoMDFe("E"));
    seleciona({1});
    espera("Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso tenha MDFe em "
           "Processamento.");
    EXPECT_FALSE(f->validarOperacaoMDFe("E"));
    EXPECT_TRUE(f->validarOperacaoMDFe("R"));
    c.s().execute("UPDATE KORVA_FIS.MDFE SET SITUACAO = 'D'");
    f->comboModo->SetItemIndex(1);
    espera("Atenção! Informe o motivo da Contingência para prosseguir! ");
    EXPECT_FALSE(f->validarOperacaoMDFe("E"));
    confere();
}

TEST_F(AbaMDFe, NoteCheckCoversEverySelectedManifestBeforeAnyIsSent) {
    mdfe(12, "D", 500);
    mdfe(13, "D", 501);
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO,"
                  " FORMA_EMISSAO) VALUES (900, 1, 77, 'D', 1)");
    c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO)"
                  " VALUES (900, 900, 501)");
    espera("Atenção! Não foi possível transmitir MDFe: Documento 13\rPossui nota(s) em que a situação não está "
           "Autorizada, Cancelada ou Contingência.");
    f->transmitirMDFe(seleciona({12, 13}));
    EXPECT_EQ(valor(12, "SITUACAO"), "D");
    EXPECT_EQ(valor(13, "SITUACAO"), "D");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/envia"), 0u);
    confere();
}

TEST_F(AbaMDFe, AutomaticNumberingAtTheServerStopsTheSend) {
    mdfe(1);
    numeracao = "1";
    f->transmitirMDFe(seleciona({1}));
    EXPECT_TRUE(logVermelho("O ducumento MDF-e está com numeração"));
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/envia"), 0u);
    EXPECT_EQ(valor(1, "SITUACAO"), "D");
}

TEST_F(AbaMDFe, BatchSendAuthorisesAndKeepsTheModeAndXml) {
    mdfe(1);
    mdfe(2);
    porChave[chave(1)] = {linhaLote(1, "AUTORIZADA", "135240000001", "05/03/2024 14:31:00")};
    porChave[chave(2)] = {linhaLote(2, "D")};
    xmlPorChave[chave(1)] = "<mdfeProc>1</mdfeProc>";
    xmlPorChave[chave(2)] = FakeDocServer::excecao("EspdManMDFeException", "falhou");
    c.s().execute("UPDATE KORVA_FIS.MDFE SET ARQUIVO_MDFE = 'antigo' WHERE ID_MDFE = 2");
    // The status refresh before the send sets the combo from the server's mode.
    modoServidor = "Contingencia";
    f->ComboBoxMotivoContingencia->Items = {"Falha na SEFAZ"};
    f->ComboBoxMotivoContingencia->SetItemIndex(0);
    f->transmitirMDFe(seleciona({1, 2}));

    ASSERT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/envia"), 1u);
    for (const RequisicaoDoc& q : manager.requests()) {
        if (q.path == "/ManagerAPIWeb/mdfe/envia") {
            EXPECT_EQ(q.formulario("arquivo").rfind("Formato=tx2", 0), 0u);
        }
    }
    EXPECT_EQ(valor(1, "SITUACAO"), "A");
    EXPECT_EQ(valor(1, "NUMERO_PROTOCOLO"), "135240000001");
    EXPECT_EQ(valor(1, "ARQUIVO_MDFE"), "<mdfeProc>1</mdfeProc>");
    EXPECT_FALSE(valor(1, "USUARIO_TRANSMISSAO").empty());
    EXPECT_EQ(valor(1, "FORMA_EMISSAO"), "2");
    EXPECT_EQ(valor(1, "CONTINGENCIA_JUSTIFICATIVA"), "Falha na SEFAZ");
    EXPECT_FALSE(valor(1, "CONTINGENCIA_DATA").empty());
    // A batch reply in typing changes nothing; an error reply in the XML field keeps the XML.
    EXPECT_EQ(valor(2, "SITUACAO"), "P");
    EXPECT_EQ(valor(2, "ARQUIVO_MDFE"), "antigo");

    // A later normal send clears the contingency date and reason.
    c.s().execute("UPDATE KORVA_FIS.MDFE SET SITUACAO = 'D' WHERE ID_MDFE = 1");
    modoServidor = "Normal";
    f->btnAtualizaStatus->SetEnabled(true);
    f->transmitirMDFe(seleciona({1}));
    EXPECT_EQ(valor(1, "FORMA_EMISSAO"), "1");
    EXPECT_EQ(valor(1, "CONTINGENCIA_JUSTIFICATIVA"), "");
    EXPECT_EQ(valor(1, "CONTINGENCIA_DATA"), "");
}

TEST_F(AbaMDFe, ResolveOnlyInNormalMode) {
    mdfe(1, "P");
    f->comboModo->SetItemIndex(1);
    espera("Atenção! Somente é possível utilizar o Resolve no modo Normal!");
    f->resolverMDFes(seleciona({1}));
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/resolve"), 0u);
    confere();
}

TEST_F(AbaMDFe, ResolveAppliesTheServersState) {
    mdfe(1, "P");
    mdfe(2, "P");
    mdfe(3, "P");
    // 1: already authorised at the server; 2: the resolve reply puts it back in typing.
    porChave[chave(1)] = {linha(1, "AUTORIZADA", "999000111", "06/03/2024 10:00:00")};
    porChave[chave(2)] = {linha(2, "REGISTRADA"), linha(2, "D")};
    porChave[chave(3)] = {linha(3, "REGISTRADA")};
    f->resolverMDFes(seleciona({1, 2}));
    EXPECT_EQ(valor(1, "SITUACAO"), "A");
    EXPECT_EQ(valor(1, "NUMERO_PROTOCOLO"), "999000111");
    EXPECT_EQ(valor(2, "SITUACAO"), "D");
    EXPECT_EQ(valor(2, "FORMA_EMISSAO"), "1");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/resolve"), 1u);
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/descarta"), 1u);

    // A resolve that fails on its way keeps the manifest in processing and discards nothing.
    statusResolve = 503;
    manager.clearRequests();
    f->resolverMDFes(seleciona({3}));
    EXPECT_EQ(valor(3, "SITUACAO"), "P");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/descarta"), 0u);
    EXPECT_TRUE(logVermelho(""));

    // A server error reply sends it back to typing and discards it, unless the server does not know it.
    statusResolve = 200;
    respostaResolve = FakeDocServer::excecao("EspdManMDFeHandleNotFoundException", "nao encontrado");
    manager.clearRequests();
    f->resolverMDFes(seleciona({3}));
    EXPECT_EQ(valor(3, "SITUACAO"), "D");
    EXPECT_EQ(pedidos("POST", "/ManagerAPIWeb/mdfe/descarta"), 0u);
}

TEST_F(AbaMDFe, ANoteIsBlockedWhileAnyCarryingManifestIsActive) {
    mdfe(1, "C");
    mdfe(2, "A");
    c.s().execute("INSERT INTO KORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, ID_NOTA_FISCAL)"
                  " VALUES (1, 1, 3, 900)");
    const auto& bloqueia = edoc::cancel::passosCancelamento().mdfeBloqueiaNFe;
    ASSERT_TRUE(bloqueia);
    EXPECT_FALSE(bloqueia(900).has_value());
    c.s().execute("INSERT INTO KORVA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, ID_NOTA_FISCAL)"
                  " VALUES (2, 2, 3, 900)");
    EXPECT_TRUE(bloqueia(900).has_value());
}

TEST_F(AbaMDFe, ExportAndEmailRefuseManifestsNotAuthorisedOrCancelled) {
    mdfe(3, "P");
    mdfe(4, "A");
    espera("O(s) MDFe(s) 3 selecionado(s) não podem ser exportados! Somente é permitido exportar XML de MDFes "
           "Autorizados ou Cancelados! ");
    EXPECT_THROW(edoc::cancel::passosCancelamento().verificaSelecaoExportaXMLMDFe(*f, seleciona({3, 4})), ui::EAbort);
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/mdfe/xml"), 0u);
    espera("Para a(s) mdfe(s) 3 selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de "
           "MDFes Autorizadas ou Canceladas! ");
    EXPECT_THROW(edoc::cancel::passosCancelamento().verificaSelecaoReenviarEmailMDFe(*f, seleciona({3, 4})),
                 ui::EAbort);
    confere();
}

TEST_F(AbaMDFe, EntryPointWithoutManifestsOnlyWarns) {
    espera("Nenhum documento eletrônico (Próprio) a ser gerenciado");
    f->gerenciarMDFe();
    EXPECT_TRUE(f->TabSheetMDFe->TabVisible);
    EXPECT_FALSE(f->TabSheetCTe->TabVisible);
    EXPECT_FALSE(f->TabSheetNFe->TabVisible);
    confere();
    f->carregarModosMDFe();
    EXPECT_EQ(f->comboModo->Items, (std::vector<std::string>{"Normal", "Contingência"}));
}

TEST_F(AbaMDFe, ModeChangeToContingencyShowsTheReasonGroup) {
    respostaModo = "OK|contingencia";
    c.agente.expectMessage(ui::mtInformation,
                           "Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência.",
                           ui::DialogButtons{ui::mrOk}, ui::mrOk);
    f->alterarModoMDFe("contingencia");
    EXPECT_TRUE(f->GroupBoxMotivoContingencia->Visible());
    respostaModo = FakeDocServer::excecao("EspdManMDFeException", "modo recusado");
    c.agente.expectMessage(ui::mtError,
                           "Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r"
                           "EspdManMDFeException modo recusado",
                           ui::DialogButtons{ui::mrOk}, ui::mrOk);
    f->alterarModoMDFe("normal");
    EXPECT_GE(pedidos("GET", "/ManagerAPIWeb/mdfe/status"), 1u);
    confere();
}

}  // namespace
