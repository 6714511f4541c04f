// The steps around a shipment's NF-e send: the card-sale check and capture against the card checkout
// and the Supplier Pay pre-authorisation, invoicing, slips and cancellation of the package.
#include <deque>

#include "tests/edoc/nfe_Cenario.h"

using namespace edoctest;

namespace {

struct CheckoutRoteirizado : edoc::nfe::CheckoutCartao {
    std::vector<std::string>* consultas;
    std::vector<std::string>* capturas;
    std::map<std::string, std::string>* recusas;
    std::string ConsultarPagamentoCheckoutOrderNumber(const std::string& p, std::string&) override {
        consultas->push_back(p);
        return "OK";
    }
    std::string CapturarTransacao(const std::string& p, std::string&) override {
        capturas->push_back(p);
        auto it = recusas->find(p);
        return it == recusas->end() ? "OK" : it->second;
    }
};

struct VendasNFe : CenarioNFe {
    std::vector<std::string> consultas, capturas;
    std::map<std::string, std::string> recusas;

    void SetUp() override {
        prepara();
        edoc::nfe::instalaCheckoutCartao([this] {
            auto c = std::make_unique<CheckoutRoteirizado>();
            c->consultas = &consultas;
            c->capturas = &capturas;
            c->recusas = &recusas;
            return c;
        });
        c.s().execute("INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, TIPO_INTEGRACAO_API)"
                      " VALUES (5, 'CARTAO', 'CT', 1)");
        c.s().execute("INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (6, 'BOLETO', 'BL')");
        f->TabSheetRomaneio->TabVisible = true;
        f->PageControl1->SetActivePage(f->TabSheetRomaneio);
    }
    // The note's exit note and order (paid by card with `especie` 5).
    void venda(int id, int pedido, int especie = 5, int cliente = 0) {
        c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, ID_ESPECIE_COBRANCA) VALUES (:P, :E)",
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
    seleciona({11, 12, 13, 14, 15});
    f->consultarVendasCartao();
    EXPECT_EQ(consultas, (std::vector<std::string>{"77", "78", "79", "80"}));
    EXPECT_TRUE(logTem("A Pré Autorização do Cartão de Crédito do Pedido 77 expirou!", ui::clRed));
    EXPECT_TRUE(logTem("O Valor da Nota Fiscal (1.000,00) ultrapassa o valor Pré Autorizado no Cartão de Crédito "
                       "(999,99)",
                       ui::clRed));
    EXPECT_TRUE(logTem("A Pré Autorização do Cartão de Crédito do Pedido 79 está com status (Negado)", ui::clRed));
    EXPECT_EQ(situacao(11), "P");
    EXPECT_EQ(situacao(12), "P");
    EXPECT_EQ(situacao(13), "P");
    EXPECT_EQ(situacao(14), "D");
    EXPECT_EQ(situacao(15), "D");

    // Through the send: the expired note is still in the posted batch.
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D'");
    f->enviarNFeFacade(seleciona({11, 14}));
    const auto envios = pedidos("POST", "/ManagerAPIWeb/nfe/envia");
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_TRUE(logTem("NFe 11 adicionado ao lote."));
    EXPECT_TRUE(logTem("NFe 14 adicionado ao lote."));
}

TEST_F(VendasNFe, ARefusedCaptureLeavesThatNoteInProcessingAndCapturesTheOthers) {
    for (int id : {11, 12, 13}) nota(id, "A");
    venda(11, 77);
    venda(12, 78);
    venda(13, 79, 6);
    recusas["77"] = "Pedido não foi encontrado, Verifique.";
    seleciona({11, 12, 13});
    f->capturarVendasCartao();
    EXPECT_EQ(capturas, (std::vector<std::string>{"77", "78"}));
    EXPECT_EQ(situacao(11), "P");
    EXPECT_EQ(situacao(12), "A");
    EXPECT_TRUE(logTem("Integração Vendas Cartão - Transação OK", ui::clGreen));

    capturas.clear();
    seleciona({13});
    f->capturarVendasCartao();
    EXPECT_TRUE(capturas.empty());
}

TEST_F(VendasNFe, SupplierPayStepsRunForTheirCandidatesAndShowTheirFailures) {
    for (int id : {11, 12, 13, 14}) nota(id, "A");
    clienteSupplier(500, 0);
    clienteSupplier(501, 1);
    venda(11, 77, 6, 500);
    venda(12, 78, 6, 500);
    venda(13, 79, 6, 500);  // FS-DA still in processing, type without FS-DA sending
    venda(14, 80, 6, 501);  // FS-DA still in processing, type with FS-DA sending
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 5, SITUACAO = 'P' WHERE ID_NOTA_FISCAL IN (13, 14)");
    nota(15, "A");  // no Supplier Pay customer

    seleciona({15});
    f->RichProgresso->Clear();
    f->revalidarPreAutorizacoesSupplierPay();
    f->enviarFaturamentoSupplierPay();
    f->solicitarBoletosSupplierPay();
    EXPECT_TRUE(f->RichProgresso->Lines().empty());

    seleciona({11, 12, 13, 14});
    falha("enviarfaturamento", 11, "Supplier Pay recusou o faturamento");
    f->enviarFaturamentoSupplierPay();
    EXPECT_EQ(supplier("enviarfaturamento"), (std::vector<std::string>{"12", "14"}));
    EXPECT_EQ(situacao(11), "P");
    EXPECT_TRUE(logTem("Supplier Pay - Faturamento OK", ui::clGreen));
    bool vermelha = false;
    for (const auto& l : f->RichProgresso->Lines())
        vermelha |= l.color == ui::clRed && l.text.find("Supplier Pay recusou o faturamento") != std::string::npos;
    EXPECT_TRUE(vermelha);
}

TEST_F(VendasNFe, AFailingPreAuthorisationStopsTheSendBeforeTheBatch) {
    nota(11, "D");
    clienteSupplier(500, 0);
    venda(11, 77, 6, 500);
    falha("revalidarpreautorizacao", 11, "Pré-autorização negada");
    f->enviarNFeFacade(seleciona({11}));
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/envia").empty());
    EXPECT_EQ(situacao(11), "D");
    bool vermelha = false;
    for (const auto& l : f->RichProgresso->Lines())
        vermelha |= l.color == ui::clRed && l.text.find("Pré-autorização negada") != std::string::npos;
    EXPECT_TRUE(vermelha);
}

TEST_F(VendasNFe, TheCancellationGoesToSupplierPayOnce) {
    nota(11, "C");
    clienteSupplier(500, 0);
    venda(11, 77, 6, 500);
    c.s().execute("UPDATE KORVA_VEN.PEDIDO SET SUPPLIER_CODIGO_TRANSACAO = 'TX1' WHERE SEQUENCIAL_PEDIDO = 77");
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET DATA_CANCELAMENTO = SYSDATE WHERE ID_NOTA_FISCAL = 11");
    f->cancelarFaturamentoSupplierPay(11);
    f->cancelarFaturamentoSupplierPay(11);
    EXPECT_EQ(supplier("cancelarfaturamento"), (std::vector<std::string>{"11"}));
    EXPECT_TRUE(logTem("Supplier Pay - Cancelamento Ok", ui::clGreen));

    nota(12, "C");
    venda(12, 78, 6, 500);
    c.s().execute("UPDATE KORVA_VEN.PEDIDO SET SUPPLIER_CODIGO_TRANSACAO = 'TX2' WHERE SEQUENCIAL_PEDIDO = 78");
    c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET DATA_CANCELAMENTO = SYSDATE WHERE ID_NOTA_FISCAL = 12");
    falha("cancelarfaturamento", 12, "Estorno recusado");
    EXPECT_THROW(f->cancelarFaturamentoSupplierPay(12), ui::Error);
    EXPECT_EQ(situacao(12), "P");
}

}  // namespace
