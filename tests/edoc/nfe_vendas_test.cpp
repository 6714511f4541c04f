// The steps around a shipment's NF-e send: the card-sale check and capture against the card checkout
// and the Supplier Pay pre-authorisation, invoicing, slips and cancellation of the package.
#include <algorithm>
#include <deque>
#include <functional>

#include "edoc/cancel/PassosCancelamento.h"
#include "platform/ui/Actions.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/cancelamento_Cenario.h"
#include "tests/edoc/nfe_Cenario.h"

using namespace edoctest;

namespace {

struct CheckoutRoteirizado : edoc::nfe::CheckoutCartao {
    std::vector<std::string>* consultas;
    std::vector<std::string>* capturas;
    std::map<std::string, std::string>* recusas;
    std::function<void(const std::string&)>* aoConsultar;
    std::string ConsultarPagamentoCheckoutOrderNumber(const std::string& p, std::string&) override {
        consultas->push_back(p);
        if (*aoConsultar) (*aoConsultar)(p);
        return "OK";
    }
    std::string CapturarTransacao(const std::string& p, std::string&) override {
        capturas->push_back(p);
        auto it = recusas->find(p);
        return it == recusas->end() ? "OK" : it->second;
    }
};

struct VendasNFe : CenarioNFe {
    // The area as the host composes it: the cancellation dialog and the steps the cancel and resolve
    // buttons reach among what it installs.
    AreaEdoc area;
    std::vector<std::string> consultas, capturas;
    std::map<std::string, std::string> recusas;
    std::function<void(const std::string&)> aoConsultar;  // what the card checkout sees as it is asked
    std::map<std::string, std::string> xmlCancelamento;  // key -> reply of the cancellation-XML consult
    std::optional<std::vector<ui::LogLine>> progresso;   // the log as the clerk left the shown form

    void SetUp() override {
        prepara();
        // A form of its own, as every caller creates one: its page and connection come from its entry.
        f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
        edoc::cancel::dadosCancelamento() = {};
        manager.handle("GET", "/ManagerAPIWeb/nfe/modo", [](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            if (r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos)
                rep.body = "01/01/2099 00:00:00";
            else
                rep.body = r.query.find("GetConfig") != std::string::npos ? "NumeroAutomatico=0" : "NORMAL";
            return rep;
        });
        manager.handle("GET", "/ManagerAPIWeb/nfe/consulta", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            const std::string filtro = r.consulta("Filtro");
            const std::string chave = filtro.rfind("chave=", 0) == 0 ? filtro.substr(6) : "";
            if (r.consulta("Campos") == "xmlcancdestinatario") {
                rep.body = xmlCancelamento[chave];
            } else if (!chave.empty()) {
                auto it = porChave.find(chave);
                rep.body = it == porChave.end() ? "" : it->second;
            } else {
                for (const std::string& l : lote) rep.body += l + "\r\n";
            }
            return rep;
        });
        edoc::nfe::instalaCheckoutCartao([this] {
            auto c = std::make_unique<CheckoutRoteirizado>();
            c->consultas = &consultas;
            c->capturas = &capturas;
            c->recusas = &recusas;
            c->aoConsultar = &aoConsultar;
            return c;
        });
        c.s().execute("INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, TIPO_INTEGRACAO_API)"
                      " VALUES (5, 'CARTAO', 'CT', 1)");
        c.s().execute("INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (6, 'BOLETO', 'BL')");
    }
    void TearDown() override {
        CenarioNFe::TearDown();
        edoc::cancel::passosCancelamento() = {};
        edoc::cancel::dadosCancelamento() = {};
    }
    // The note's exit note and order of shipment 55 (paid by card with `especie` 5).
    void venda(int id, int pedido, int especie = 5, int cliente = 0) {
        c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA,"
                      " SEQUENCIAL_ROMANEIO, ID_ESPECIE_COBRANCA) VALUES (:P, :P, 1, 55, :E)",
                      {{"P", pedido}, {"E", especie}});
        c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO,"
                      " CODIGO_CLIENTE) VALUES (:I, :I, :P, :C)",
                      {{"I", id}, {"P", pedido}, {"C", cliente ? db::Value(cliente) : db::Value()}});
    }
    void historico(int pedido, const std::string& vigencia, double valor, int status) {
        c.s().execute("INSERT INTO KORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO,"
                      " SEQUENCIAL_PEDIDO, OPERACAO, DATA, VIGENCIA_AUTORIZACAO, VALOR, STATUS)"
                      " VALUES (KORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :P, 'F', SYSDATE, " +
                          vigencia + ", :V, :S)",
                      {{"P", pedido}, {"V", valor}, {"S", status}});
    }
    void clienteSupplier(int cliente, std::optional<int> envioFsda) {
        c.s().execute("INSERT INTO KORVA_FIN.TIPO_ANALISE_CREDITO (ID_TIPO_ANALISE_CREDITO, SUPPLIER_ENVIO_NFE_FSDA)"
                      " VALUES (:C, :F)",
                      {{"C", cliente}, {"F", envioFsda ? db::Value(*envioFsda) : db::Value()}});
        c.s().execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, FORMA_ANALISE_CREDITO, ID_TIPO_ANALISE_CREDITO)"
                      " VALUES (:C, 2, :C)",
                      {{"C", cliente}});
    }
    std::vector<std::string> supplier(const std::string& rotina) {
        std::vector<std::string> r;
        const db::ResultSet rs = c.s().query(
            "SELECT ID_NOTA_FISCAL FROM KORVA_VEN.SUPPLIER_PAY_CHAMADA WHERE ROTINA = :R ORDER BY ID_NOTA_FISCAL",
            {{"R", rotina}});
        for (std::size_t i = 0; i < rs.rows.size(); ++i) r.push_back(rs.at(i, "ID_NOTA_FISCAL").asString());
        return r;
    }
    void falha(const std::string& rotina, int id, const std::string& texto) {
        c.s().execute("INSERT INTO KORVA_VEN.SUPPLIER_PAY_FALHA (ROTINA, ID_NOTA_FISCAL, MENSAGEM) VALUES (:R, :I, :M)",
                      {{"R", rotina}, {"I", id}, {"M", texto}});
    }
    // The manager opened on shipment 55 as the shipment screen opens it, shown modally: the clerk's
    // turn on the shown form, then its close box.
    void gerencia(const std::function<void(edoc::manager::TF_eDoc&)>& turno) {
        shell::LimpaClausulaIn(14);
        shell::InsereClausulaIn(14, data::Variant(55.0));
        bool aberto = false;
        c.agente.expectForm("TF_eDoc", [this, &aberto, turno](ui::Form& tela) {
            aberto = true;
            auto& m = static_cast<edoc::manager::TF_eDoc&>(tela);
            turno(m);
            progresso = m.RichProgresso->Lines();
            tela.Close();
        });
        f->gerenciarRomaneio();
        EXPECT_TRUE(aberto) << "the manager did not open";
        confere();
    }
    // The clerk's ticks: the rows of the notes `ids` marked, every other row unmarked.
    static void marca(edoc::manager::TF_eDoc& m, const std::vector<int>& ids) {
        std::vector<std::pair<int, bool>> linhas;
        int linha = 1;
        for (m.Q_Romaneio.First(); !m.Q_Romaneio.Eof(); m.Q_Romaneio.Next(), ++linha) {
            const int id = int(m.Q_Romaneio.FieldByName("ID_NOTA_FISCAL").AsInteger());
            linhas.emplace_back(linha, std::find(ids.begin(), ids.end(), id) != ids.end());
        }
        for (auto [l, marcada] : linhas) ui::user::cell(m, "DBTVRomaneio", l, "Sel", marcada ? "1" : "0");
    }
    // The key consult finding note `id` authorised, or cancelled.
    void autorizada(int id) {
        porChave[chaveNFe(id)] = linhaChave({{"chave", chaveNFe(id)},
                                             {"situacao", "AUTORIZADA"},
                                             {"nprotenvio", "1352400000" + std::to_string(id)},
                                             {"dtAutorizacao", "06/03/2024 09:10:11"},
                                             {"numero", std::to_string(id)}});
    }
    void cancelada(int id) {
        porChave[chaveNFe(id)] = linhaChave({{"chave", chaveNFe(id)},
                                             {"situacao", "CANCELADA"},
                                             {"nprotcanc", "1352400000" + std::to_string(id)},
                                             {"dtCancelamento", "06/03/2024 09:10:11"},
                                             {"numero", std::to_string(id)}});
        xmlCancelamento[chaveNFe(id)] = "XXXXXXXXX<procCancNFe><n>" + std::to_string(id) + "</n></procCancNFe>";
    }
    // The log: as the clerk last saw it on the shown form, else the form's.
    const std::vector<ui::LogLine>& linhas() const { return progresso ? *progresso : f->RichProgresso->Lines(); }
    bool logTem(const std::string& texto, std::optional<ui::Color> cor = std::nullopt) const {
        for (const auto& l : linhas())
            if (l.text == texto && (!cor || l.color == *cor)) return true;
        return false;
    }
    bool vermelhaCom(const std::string& texto) const {
        for (const auto& l : linhas())
            if (l.color == ui::clRed && l.text.find(texto) != std::string::npos) return true;
        return false;
    }
    bool algumaCom(const std::string& texto) const {
        for (const auto& l : linhas())
            if (l.text.find(texto) != std::string::npos) return true;
        return false;
    }
};

TEST_F(VendasNFe, TheCardCheckLogsEachProblemSetsProcessingAndTheBatchStillHoldsEveryNote) {
    for (int id : {11, 12, 13, 14, 15}) nota(id, "D");
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET VALOR_TOTAL = 1000");
    venda(11, 77);
    historico(77, "SYSDATE - 1/1440", 2000, 2);
    venda(12, 78);
    historico(78, "SYSDATE + 1", 999.99, 7);
    venda(13, 79);
    historico(79, "SYSDATE + 1", 2000, 3);
    venda(14, 80);
    historico(80, "SYSDATE + 1", 1000, 2);  // equal amounts pass
    venda(15, 81, 6);                       // no card
    // The notes' states as the checkout is asked about the last card order, before the batch.
    std::vector<std::string> antesDoLote;
    aoConsultar = [&](const std::string& pedido) {
        if (pedido == "80")
            for (int id : {11, 12, 13, 14}) antesDoLote.push_back(situacao(id));
    };
    gerencia([&](edoc::manager::TF_eDoc& m) {
        marca(m, {11, 12, 13, 14, 15});
        ui::user::press(m, "btnEnvia");
    });
    EXPECT_EQ(consultas, (std::vector<std::string>{"77", "78", "79", "80"}));
    EXPECT_EQ(antesDoLote, (std::vector<std::string>{"P", "P", "P", "D"}));
    EXPECT_TRUE(logTem("A Pré Autorização do Cartão de Crédito do Pedido 77 expirou!", ui::clRed));
    EXPECT_TRUE(logTem("O Valor da Nota Fiscal (1.000,00) ultrapassa o valor Pré Autorizado no Cartão de Crédito "
                       "(999,99)",
                       ui::clRed));
    EXPECT_TRUE(logTem("A Pré Autorização do Cartão de Crédito do Pedido 79 está com status (Negado)", ui::clRed));
    EXPECT_FALSE(algumaCom("Pedido 80"));
    // The notes the check put in processing are still in the posted batch.
    ASSERT_EQ(pedidos("POST", "/ManagerAPIWeb/nfe/envia").size(), 1u);
    for (int id : {11, 12, 13, 14, 15}) EXPECT_TRUE(logTem("NFe " + std::to_string(id) + " adicionado ao lote.")) << id;
}

TEST_F(VendasNFe, ARefusedCaptureLeavesThatNoteInProcessingAndCapturesTheOthers) {
    // Three notes in processing that the resolve finds authorised; 13 is not paid by card.
    for (int id : {11, 12, 13}) {
        nota(id, "P");
        autorizada(id);
    }
    venda(11, 77);
    venda(12, 78);
    venda(13, 79, 6);
    recusas["77"] = "Pedido não foi encontrado, Verifique.";
    gerencia([&](edoc::manager::TF_eDoc& m) {
        marca(m, {11, 12, 13});
        ui::user::press(m, "btnResolve");
    });
    EXPECT_EQ(capturas, (std::vector<std::string>{"77", "78"}));
    EXPECT_EQ(situacao(11), "P");
    EXPECT_EQ(situacao(12), "A");
    EXPECT_EQ(situacao(13), "A");
    EXPECT_TRUE(logTem("Integração Vendas Cartão - Transação OK", ui::clGreen));
    EXPECT_TRUE(vermelhaCom("Pedido não foi encontrado, Verifique."));
}

TEST_F(VendasNFe, SupplierPayStepsRunForTheirCandidatesAndShowTheirFailures) {
    // The resolve finds 11, 12 and 15 authorised; 13 and 14, sent in FS-DA, are still in processing
    // at the authority.
    for (int id : {11, 12, 15}) {
        nota(id, "P");
        autorizada(id);
    }
    for (int id : {13, 14}) {
        nota(id, "P", '5', true, 5);
        porChave[chaveNFe(id, '5')] =
            linhaChave({{"chave", chaveNFe(id, '5')}, {"situacao", "EM PROCESSAMENTO"}, {"numero", std::to_string(id)}});
    }
    manager.reply("POST", "/ManagerAPIWeb/nfe/resolve", "OK");
    clienteSupplier(500, 0);
    clienteSupplier(501, 1);
    venda(11, 77, 6, 500);
    venda(12, 78, 6, 500);
    venda(13, 79, 6, 500);  // FS-DA still in processing, type without FS-DA sending
    venda(14, 80, 6, 501);  // FS-DA still in processing, type with FS-DA sending
    venda(15, 81, 6);       // no Supplier Pay customer

    // A note of no Supplier Pay customer: no step says anything.
    gerencia([&](edoc::manager::TF_eDoc& m) {
        marca(m, {15});
        ui::user::press(m, "btnResolve");
    });
    EXPECT_EQ(situacao(15), "A");
    EXPECT_FALSE(algumaCom("Supplier Pay"));

    falha("enviarfaturamento", 11, "Supplier Pay recusou o faturamento");
    gerencia([&](edoc::manager::TF_eDoc& m) {
        marca(m, {11, 12, 13, 14});
        ui::user::press(m, "btnResolve");
    });
    EXPECT_EQ(supplier("enviarfaturamento"), (std::vector<std::string>{"12", "14"}));
    EXPECT_EQ(supplier("solicitarboletos"), (std::vector<std::string>{"12", "14"}));
    EXPECT_EQ(situacao(11), "P");
    EXPECT_TRUE(logTem("Supplier Pay - Faturamento OK", ui::clGreen));
    EXPECT_TRUE(vermelhaCom("Supplier Pay recusou o faturamento"));
}

TEST_F(VendasNFe, AFailingPreAuthorisationStopsTheSendBeforeTheBatch) {
    nota(11, "D");
    clienteSupplier(500, 0);
    venda(11, 77, 6, 500);
    falha("revalidarpreautorizacao", 11, "Pré-autorização negada");
    gerencia([&](edoc::manager::TF_eDoc& m) {
        marca(m, {11});
        ui::user::press(m, "btnEnvia");
    });
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/envia").empty());
    EXPECT_EQ(situacao(11), "D");
    EXPECT_TRUE(vermelhaCom("Pré-autorização negada"));
}

TEST_F(VendasNFe, TheCancellationGoesToSupplierPayOnce) {
    // Two Supplier Pay sales cancelled in one run; Supplier Pay refuses the reversal of 12.
    clienteSupplier(500, 0);
    for (auto [id, pedido, transacao] : {std::tuple{11, 77, "TX1"}, {12, 78, "TX2"}}) {
        nota(id, "A");
        venda(id, pedido, 6, 500);
        c.s().execute("UPDATE KORVA_VEN.PEDIDO SET SUPPLIER_CODIGO_TRANSACAO = :T WHERE SEQUENCIAL_PEDIDO = :P",
                      {{"T", transacao}, {"P", pedido}});
        cancelada(id);
    }
    manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "135240000077|101|Cancelamento de NF-e homologado");
    falha("cancelarfaturamento", 12, "Estorno recusado");
    gerencia([&](edoc::manager::TF_eDoc& m) {
        marca(m, {11, 12});
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?", {ui::mrYes, ui::mrNo},
                               ui::mrYes);
        preencheCancelamento(c.agente, "Cliente desistiu da compra");
        c.agente.expectMessage(ui::mtError,
                               "Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em "
                               "vermelho no campo \"Progresso\" !",
                               {ui::mrOk}, ui::mrOk);
        ui::user::press(m, "btnCancela");
    });
    EXPECT_EQ(supplier("cancelarfaturamento"), (std::vector<std::string>{"11"}));
    EXPECT_TRUE(logTem("Supplier Pay - Cancelamento Ok", ui::clGreen));
    EXPECT_TRUE(vermelhaCom("Estorno recusado"));
    EXPECT_EQ(situacao(11), "C");
    // The refused reversal leaves its note in processing, for the resolve to take up.
    EXPECT_EQ(situacao(12), "P");

    // Supplier Pay takes it now: the resolve finds the note cancelled and reverses it once; a note
    // whose reversal another station already made (13) is not reversed again.
    c.s().execute("DELETE FROM KORVA_VEN.SUPPLIER_PAY_FALHA");
    nota(13, "P");
    venda(13, 79, 6, 500);
    c.s().execute("UPDATE KORVA_VEN.PEDIDO SET SUPPLIER_CODIGO_TRANSACAO = 'TX3' WHERE SEQUENCIAL_PEDIDO = 79");
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET DATA_CANCELAMENTO = SYSDATE, SUPPLIER_PAY_DATA_CANCELADA = SYSDATE"
                  " WHERE ID_NOTA_FISCAL = 13");
    cancelada(13);
    gerencia([&](edoc::manager::TF_eDoc& m) {
        marca(m, {12, 13});
        ui::user::press(m, "btnResolve");
    });
    EXPECT_EQ(situacao(12), "C");
    EXPECT_EQ(situacao(13), "C");
    EXPECT_EQ(supplier("cancelarfaturamento"), (std::vector<std::string>{"11", "12"}));
}

}  // namespace
