/*
 * Extends the point-of-sale scenario with the rows and server replies a send or a cancellation
 * needs. SetUp writes the reference data, scripts the replies and connects, but inserts no coupon.
 * A test calls cupomPDV() for that, sets the consult's answer with responde(), runs the form and
 * looks for the outcome on the tape with linha().
 */
#pragma once
// A coupon ready to be sent (coupon 10 of point of sale 7, two items paid by card and in cash) and a
// scripted server that answers the numbering setting, the send and the consult by key.
#include <algorithm>

#include "platform/sys/TempFolder.h"
#include "tests/edoc/pdv_Cenario.h"

namespace edoctest {

// The 44 digits agree with what the fixture stores: the company's 12345678000190, model 65, series
// 001, number 000000123 and code 00001234. Changing the company or the coupon's numbers means
// changing the key too.
inline const std::string kChaveCupom = "35240312345678000190650010000001231000012348";

// The columns of the consult's reply, in the order they are laid out on the line. It returns a
// reference to a static list, so it stays valid for the whole run.
inline const std::vector<std::string>& camposConsultaCupom() {
    static const std::vector<std::string> c = {"nprotenvio", "chave", "cstat",          "xmotivo",       "situacao",
                                               "envemail",   "email", "dtCancelamento", "dtAutorizacao", "nnf",
                                               "serie",      "nprotcanc", "xmldestinatario"};
    return c;
}

struct CenarioEnvioPDV : CenarioPDV {
    void SetUp() override {
        // The base comes first because it creates the database and the form used below.
        CenarioPDV::SetUp();
        s().execute("INSERT INTO KORVA_PDV.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (1, '65')");
        s().execute("INSERT INTO KORVA_PDV.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, CNPJ_INTERMEDIADOR,"
                    " IDENTIFICACAO_PERFIL, UTILIZA_INTERMEDIADOR) VALUES (3, '11222333000181', 'LOJA-77', 1)");
        s().execute("INSERT INTO KORVA_PDV.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, DESCRICAO) VALUES (5102, 'VENDA MERCADORIA')");
        s().execute("INSERT INTO KORVA_PDV.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, CODIGO_CEST) VALUES (1, '0201.30.00', '17.084.00')");
        s().execute("INSERT INTO KORVA_PDV.PRODUTO (CODIGO_PRODUTO, DESCRICAO, CODIGO_BARRA, CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL)"
                    " VALUES (100, 'PICANHA KG', '7891234567895', 'KG', 1)");
        // The form's id and its official code are different things: id 2 carries code 01 and id 5
        // carries code 05. cupomPDV() takes the id.
        s().execute("INSERT INTO KORVA_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, CODIGO_FORMA_PGTO_SEFAZ, ATIVO) VALUES (2, '01', 1)");
        s().execute("INSERT INTO KORVA_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, CODIGO_FORMA_PGTO_SEFAZ, ATIVO) VALUES (5, '05', 1)");
        // The point of sale shows no status display: the coupon's text takes the server's environment.
        manager.reply("GET", "/ManagerAPIWeb/nfce/status",
                      FakeDocServer::status("Produção", "Normal", "xxxxAtivo", "xxxxEm operação"));
        manager.reply("GET", "/ManagerAPIWeb/nfce/modo", "NumeroAutomatico=0");
        manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "NumeroAutomatico=0");
        manager.reply("POST", "/ManagerAPIWeb/nfce/envia", "OK");
        manager.reply("POST", "/ManagerAPIWeb/nfce/descarta", "Descartado");
        // Connecting comes last, once the rows and replies are in place; a test that changes the
        // parameters afterwards has to connect again.
        conecta(7);
    }

    // Coupon `id` with one item of ICMS code `cst`, paid in cash (payment form 2) or on store credit (5).
    void cupomPDV(int id, const std::string& situacao, const std::string& chave = kChaveCupom,
                  const std::string& cst = "000", int formaPagamento = 2) {
        // The sale time is fixed at 05/03/2024 14:30:15, and the cancellation tests place their
        // cash closings around it. The series, number and code also match kChaveCupom.
        s().execute("INSERT INTO KORVA_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, ID_MODELO_DOCUMENTO_EFD, SEQUENCIAL_PDV,"
                    " SEQUENCIAL_CATEGORIA_PEDIDO, CHAVE_ACESSO, SENHA_CHAVE_ACESSO, SERIE, NUMERO_CUPOM, DATA_EMISSAO,"
                    " TIPO_NOTA, SITUACAO, CRIACAO_DATA, TIPO_EMISSAO_NFCE)"
                    " VALUES (:I, 1, 1, 7, 3, :K, '00001234', '1', 123,"
                    " TO_DATE('05/03/2024 14:30:15', 'DD/MM/YYYY HH24:MI:SS'), 'NFCE', :S,"
                    " TO_DATE('05/03/2024 14:30:15', 'DD/MM/YYYY HH24:MI:SS'), 1)",
                    {{"I", id}, {"K", chave}, {"S", situacao}});
        // Ids are ten times the coupon's, so coupon 10 gets item 100 and several coupons in one
        // test do not collide. There is one item: 1 unit at 50.
        s().execute("INSERT INTO KORVA_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, SEQUENCIAL_INS, CODIGO_PRODUTO,"
                    " CODIGO_NATUREZA_OPERACAO, QUANTIDADE, VALOR_UNITARIO, VALOR_BRUTO, ICMS_CST, ICMS_ORIGEM, PIS_CST,"
                    " COFINS_CST) VALUES (:I, :C, 1, 100, 5102, 1, 50, 50, :T, 0, '07', '07')",
                    {{"I", id * 10}, {"C", id}, {"T", cst}});
        // The 50 received equals the item's total. RECEBIMENTO_ENVIADO starts at 1 so that a later
        // reset to 0 can be seen.
        s().execute("INSERT INTO KORVA_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, VALOR,"
                    " ORIGEM, RECEBIMENTO_ENVIADO) VALUES (:I, :C, :F, 50, 'M', 1)",
                    {{"I", id * 10}, {"C", id}, {"F", formaPagamento}});
    }

    // The consult's reply line for the coupon.
    static std::string consulta(std::map<std::string, std::string> valores) {
        // Fills in the key when the test gave none; a key passed by the test is kept, which allows
        // a reply for another coupon.
        valores.try_emplace("chave", kChaveCupom);
        return FakeDocServer::linha(camposConsultaCupom(), valores);
    }
    void responde(std::map<std::string, std::string> valores) {
        // Takes effect for later consults and can be called again in the middle of a test to
        // change the coupon's state on the server.
        manager.reply("GET", "/ManagerAPIWeb/nfce/consulta", consulta(std::move(valores)));
    }
    static std::map<std::string, std::string> autorizada() {
        // Columns not named here, such as the cancellation protocol, are left for the line builder
        // to handle.
        return {{"nprotenvio", "135240000001"}, {"cstat", "100"}, {"xmotivo", "Autorizado o uso da NF-e"},
                {"situacao", "AUTORIZADA"},     {"dtAutorizacao", "05/03/2024 14:31:02"}};
    }

    // A tape line that ends with the text (the tape puts its own indent before each line).
    const ui::LogLine* linha(const std::string& texto) const {
        // The first matching line wins, and null means none, so assert before using the result.
        // The length is compared first because the subtraction would wrap around on a line shorter
        // than the text.
        for (const auto& l : fita.Lines())
            if (l.text.size() >= texto.size() && l.text.compare(l.text.size() - texto.size(), texto.size(), texto) == 0)
                return &l;
        return nullptr;
    }
    bool temLinha(const std::string& texto) const { return linha(texto) != nullptr; }
};

}  // namespace edoctest
