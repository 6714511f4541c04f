// The first-generation header's financial fields beside its titles: the currency index, the
// contract-expense instalment the invoice settles, and the sales, purchase-commission and
// purchase-freight closings it pays.
#include <cmath>

#include "invoices/CriaControle.h"
#include "invoices/DistribuicaoCusto.h"
#include "invoices/U_Nota_Entrada.h"
#include "invoices/ValoresCampo.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace dc = distribuicao;

namespace {

using apoio::editando;

void limpa(data::DataSet& r, std::initializer_list<const char*> campos) {
    if (!editando(r)) r.Edit();
    for (const char* c : campos)
        if (data::Field* f = r.FindField(c)) f->Clear();
}

void foca(ui::Control* c) {
    if (c && c->CanFocus()) c->SetFocus();
}

void aviso(const std::string& texto) { ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK}); }

// The contract's titles not paid and not settled by another invoice.
const char* const kPendente =
    "NVL((SELECT SUM(T.VALOR) FROM KORVA_FIN.TITULO_PAGAR T WHERE T.ID_CONTRATO = C.ID_CONTRATO AND T.DATA_BAIXA IS NULL\n"
    "  AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "                   AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA)), 0)";

const char* const kParcelasLivres =
    "FROM KORVA_FIN.TITULO_PAGAR T WHERE T.DATA_BAIXA IS NULL\n"
    " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "                  AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA)";

bool situacaoEditavel(data::DataSet& r) {
    const std::string s = r.FieldByName("SITUACAO").AsString();
    return s == "A" || s == "D";
}

bool semFornecedor(data::DataSet& r) {
    const data::Field& f = r.FieldByName("CODIGO_FORNECEDOR");
    return f.IsNull() || f.AsString().empty();
}

std::string sqlFechamentoEntidade(const std::string& tipo, bool pesquisa) {
    const std::string inicio = pesquisa ? "TRUNC(K.INI_FECHAMENTO_COMISSAO_COMPRA)" : "K.INI_FECHAMENTO_COMISSAO_COMPRA";
    return "FROM KORVA_VEN.CONTA_CORRENTE_ENTIDADE CC, KORVA_FIN.ESPECIE_COMISSAO EC, KORVA_MAT.FORNECEDOR F, KORVA.CONFIG_KORVA K\n"
           "WHERE EC.ID_ESPECIE_COMISSAO = CC.ID_ESPECIE_COMISSAO AND NVL(EC.GERAR_TITULO, 0) = 0\n"
           " AND CC.SEQUENCIAL_TITULO_PAGAR IS NULL AND CC.DATA_CRIACAO >= " + inicio + "\n"
           " AND CC.TIPO = '" + tipo + "' AND (CC.ID_HISTORICO_COMISSAO_ENTIDADE IS NOT NULL OR CC.ORIGEM = 'E')\n"
           " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.ID_CONTA_CORRENTE_ENTIDADE = CC.ID_CONTA_CORRENTE_ENTIDADE\n"
           "                  AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA)\n"
           " AND F.ID_ENTIDADE = CC.ID_ENTIDADE";
}

std::string sqlFechamentoAgente(bool pesquisa) {
    const std::string inicio = pesquisa ? "TRUNC(K.INICIO_FECHAMENTO_COMISSAO)" : "K.INICIO_FECHAMENTO_COMISSAO";
    return "FROM KORVA_FIN.CONTA_CORRENTE_AGENTE CA, KORVA_FIN.REPRESENTANTE R, KORVA_MAT.FORNECEDOR F, KORVA.CONFIG_KORVA K\n"
           "WHERE CA.ID_HISTORICO_CALCULO_COMISSAO IS NOT NULL AND CA.DATA_CRIACAO >= " + inicio + "\n"
           " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.ID_CONTA_CORRENTE_AGENTE = CA.ID_CONTA_CORRENTE_AGENTE\n"
           "                  AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA)\n"
           " AND R.CODIGO_REPRESENTANTE = CA.CODIGO_REPRESENTANTE AND F.ID_ENTIDADE = R.ID_ENTIDADE";
}

}  // namespace

void TF_Nota_Entrada_Detalhe::LigaEventosContrato() {
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    const auto f3 = [](ui::DBEdit* edit, ui::SpeedButton* botao, bool soHabilitado) {
        edit->OnKeyDown = [botao, soHabilitado](ui::Component*, int& Key, unsigned) {
            if (Key == 114 && (!soHabilitado || botao->Enabled())) botao->Click();
        };
    };
    edtContrato = campoDados(this, "edtContrato", grbContratoDespesas, ds, "ID_CONTRATO");
    btnContrato = cria<ui::SpeedButton>(this, "btnContrato", grbContratoDespesas);
    edtParcela = campoDados(this, "edtParcela", grbContratoDespesas, ds, "NUMERO_TITULO");
    btnParcela = cria<ui::SpeedButton>(this, "btnParcela", grbContratoDespesas);
    edtDataVencimento = cria<ui::DBDateEdit>(this, "edtDataVencimento", grbContratoDespesas);
    edtDataVencimento->SetDataSource(ds);
    edtDataVencimento->SetDataField("VENCIMENTO_PARCELA");
    txtValor = cria<ui::Label>(this, "txtValor", grbContratoDespesas);
    btnContrato->OnClick = [this](ui::Component* s) { btnContratoClick(s); };
    edtContrato->OnExit = [this](ui::Component* s) { edtContratoExit(s); };
    f3(edtContrato, btnContrato, true);
    btnParcela->OnClick = [this](ui::Component* s) { btnParcelaClick(s); };
    edtParcela->OnExit = [this](ui::Component* s) { edtParcelaExit(s); };
    f3(edtParcela, btnParcela, true);
    edtDataVencimento->OnExit = [this](ui::Component* s) { edtDataVencimentoExit(s); };

    PnlContaCorrente = cria<ui::Panel>(this, "PnlContaCorrente", TabSheetDados);
    cria<ui::Label>(this, "LabelContaCorrente", PnlContaCorrente, "Fechamento Comissão Venda");
    DBContaCorrente = campoDados(this, "DBContaCorrente", PnlContaCorrente, ds, "ID_CONTA_CORRENTE_AGENTE");
    SbtContaCorrente = cria<ui::SpeedButton>(this, "SbtContaCorrente", PnlContaCorrente);
    Pnl_FechamentoComissaEntidade = cria<ui::Panel>(this, "Pnl_FechamentoComissaEntidade", TabSheetDados);
    Lb_ComissaoEntidade = cria<ui::Label>(this, "Lb_ComissaoEntidade", Pnl_FechamentoComissaEntidade, "Fechamento Comissão Compra");
    DBE_ComissaoEntidade = campoDados(this, "DBE_ComissaoEntidade", Pnl_FechamentoComissaEntidade, ds, "ID_CONTA_CORRENTE_ENTIDADE");
    b_comissaoentidade = cria<ui::SpeedButton>(this, "b_comissaoentidade", Pnl_FechamentoComissaEntidade);
    SbtContaCorrente->OnClick = [this](ui::Component* s) { SbtContaCorrenteClick(s); };
    DBContaCorrente->OnExit = [this](ui::Component* s) { DBContaCorrenteExit(s); };
    f3(DBContaCorrente, SbtContaCorrente, false);
    b_comissaoentidade->OnClick = [this](ui::Component* s) { b_comissaoentidadeClick(s); };
    DBE_ComissaoEntidade->OnExit = [this](ui::Component* s) { DBE_ComissaoEntidadeExit(s); };
    f3(DBE_ComissaoEntidade, b_comissaoentidade, false);
    DBEdit31->OnExit = [this](ui::Component* s) { DBEdit31Exit(s); };
}

void TF_Nota_Entrada_Detalhe::DBEdit31Exit(ui::Component*) {
    data::Query& r = Registro();
    if (!editando(r)) return;
    if (data::Field* d = r.FindField("DESCRICAO_INDICE"))
        d->SetValue(shell::BuscaValorTabela("korva_fin.indice", "descricao", "codigo_indice", r.FieldByName("CODIGO_INDICE").Value()));
}

void TF_Nota_Entrada_Detalhe::btnContratoClick(ui::Component*) {
    data::Query& r = Registro();
    foca(edtContrato);
    if (semFornecedor(r)) {
        limpa(r, {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"});
        aviso("É necessário informar o fornecedor!");
        ui::Abort();
    }
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    const std::string sql = std::string("SELECT C.ID_CONTRATO \"Contrato\", UPPER(TRIM(SUBSTR(C.DESCRICAO, 1, 250))) \"Descrição\",\n"
                                        " C.ID_TIPO_CONTRATO \"Tipo\", TC.DESCRICAO \"Descrição Tipo\",\n TO_CHAR(") +
                            kPendente +
                            ", 'FM999G999G990D90') \"Valor Pendente\"\n"
                            "FROM KORVA_FIN.CONTRATO C LEFT JOIN KORVA_FIN.TIPO_CONTRATO TC ON TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO\n"
                            "WHERE C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND " +
                            kPendente + " > 0\nORDER BY C.ID_CONTRATO";
    const data::Variant v = dc::Pesquisa(*p, [&] { return p->Open(sql, 1, 1, 1, shell::forms::pgWordSearch, ""); },
                                         {{"CODIGO_FORNECEDOR", r.FieldByName("CODIGO_FORNECEDOR").Value()},
                                          {"SEQUENCIAL_NOTA_ENTRADA", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value()}});
    if (v.IsNull()) return;
    if (!editando(r)) r.Edit();
    r.FieldByName("ID_CONTRATO").SetValue(v);
    edtContratoExit(edtContrato);
}

void TF_Nota_Entrada_Detalhe::edtContratoExit(ui::Component*) {
    data::Query& r = Registro();
    if (!situacaoEditavel(r)) return;
    if (r.FieldByName("ID_CONTRATO").IsNull()) {
        limpa(r, {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA", "SEQUENCIAL_TITULO_PAGAR"});
        return;
    }
    if (semFornecedor(r)) {
        limpa(r, {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"});
        aviso("É necessário informar o fornecedor!");
        ui::Abort();
    }
    const db::Value descricao = r.Session().scalar(
        std::string("SELECT UPPER(TRIM(SUBSTR(C.DESCRICAO, 1, 250))) FROM KORVA_FIN.CONTRATO C\n"
                    "WHERE C.ID_CONTRATO = :ID_CONTRATO AND C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND ") +
            kPendente + " > 0",
        {{"ID_CONTRATO", dc::ValorBanco(r.FieldByName("ID_CONTRATO").Value())},
         {"CODIGO_FORNECEDOR", dc::ValorBanco(r.FieldByName("CODIGO_FORNECEDOR").Value())},
         {"SEQUENCIAL_NOTA_ENTRADA", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
    if (!editando(r)) r.Edit();
    if (data::Field* d = r.FindField("DESCRICAO_CONTRATO")) {
        if (descricao.isNull())
            d->Clear();
        else
            d->SetAsString(descricao.asString());
    }
    foca(edtParcela);
}

void TF_Nota_Entrada_Detalhe::btnParcelaClick(ui::Component*) {
    data::Query& r = Registro();
    foca(edtParcela);
    if (r.FieldByName("ID_CONTRATO").IsNull()) {
        limpa(r, {"NUMERO_TITULO"});
        aviso("É necessário informar o contrato antes de pesquisar a parcela!");
        ui::Abort();
    }
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    const std::string sql = std::string("SELECT T.SEQUENCIAL_TITULO_PAGAR \"Sequencial\", T.NUMERO_TITULO \"Número Título\",\n"
                                        " T.DATA_VENCIMENTO \"Data Vencimento\", TO_CHAR(T.VALOR, 'FM999G999G990D90') \"Valor\"\n") +
                            kParcelasLivres + " AND T.ID_CONTRATO = :ID_CONTRATO ORDER BY T.DATA_VENCIMENTO DESC";
    const data::Variant v = dc::Pesquisa(*p, [&] { return p->Open(sql, 1, 2, 1, shell::forms::pgWordSearch, ""); },
                                         {{"ID_CONTRATO", r.FieldByName("ID_CONTRATO").Value()},
                                          {"SEQUENCIAL_NOTA_ENTRADA", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value()}});
    if (v.IsNull()) return;
    if (!editando(r)) r.Edit();
    r.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(v);
    r.FieldByName("NUMERO_TITULO").SetValue(
        shell::BuscaValorTabela("KORVA_FIN.TITULO_PAGAR", "NUMERO_TITULO", "SEQUENCIAL_TITULO_PAGAR", v));
    edtParcelaExit(edtParcela);
}

// The instalment shown is the one the invoice settles: a typed number stores that instalment's key.
void TF_Nota_Entrada_Detalhe::edtParcelaExit(ui::Component*) {
    data::Query& r = Registro();
    if (!situacaoEditavel(r)) return;
    if (r.FieldByName("NUMERO_TITULO").IsNull() || r.FieldByName("NUMERO_TITULO").AsString().empty()) {
        limpa(r, {"SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR_TITULO"});
        return;
    }
    if (r.FieldByName("ID_CONTRATO").IsNull()) {
        limpa(r, {"SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR_TITULO"});
        aviso("É necessário informar o contrato!");
        ui::Abort();
    }
    // A number typed over the one the look-up chose is looked for by itself.
    bool porChave = !r.FieldByName("SEQUENCIAL_TITULO_PAGAR").IsNull();
    if (porChave) {
        const data::Variant numero = shell::BuscaValorTabela("KORVA_FIN.TITULO_PAGAR", "NUMERO_TITULO", "SEQUENCIAL_TITULO_PAGAR",
                                                             r.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
        porChave = !numero.IsNull() && numero.AsString() == r.FieldByName("NUMERO_TITULO").AsString();
    }
    const std::string sql = std::string("SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR ") + kParcelasLivres +
                            (porChave ? " AND T.SEQUENCIAL_TITULO_PAGAR = :CHAVE" : " AND T.ID_CONTRATO = :ID_CONTRATO AND T.NUMERO_TITULO = :NUMERO") +
                            " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO DESC";
    const db::ResultSet p = r.Session().query(
        sql, dc::Usados(sql, {{"CHAVE", dc::ValorBanco(r.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value())},
                              {"ID_CONTRATO", dc::ValorBanco(r.FieldByName("ID_CONTRATO").Value())},
                              {"NUMERO", r.FieldByName("NUMERO_TITULO").AsString()},
                              {"SEQUENCIAL_NOTA_ENTRADA", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}}));
    if (p.empty()) return;
    const auto& l = p.rows[0];
    if (!editando(r)) r.Edit();
    r.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(dc::Variante(l[0]));
    r.FieldByName("NUMERO_TITULO").SetValue(dc::Variante(l[1]));
    r.FieldByName("VENCIMENTO_PARCELA").SetValue(dc::Variante(l[2]));
    if (data::Field* v = r.FindField("VALOR_TITULO")) v->SetValue(dc::Variante(l[3]));
    txtValor->SetCaption(l[3].isNull() ? "" : l[3].asString());
}

void TF_Nota_Entrada_Detalhe::edtDataVencimentoExit(ui::Component*) {
    if (contrato_despesa_ != 1) return;
    data::Query& r = Registro();
    const data::Field& vencimento = r.FieldByName("VENCIMENTO_PARCELA");
    const data::Field& entrada = r.FieldByName("DATA_ENTRADA");
    const bool anterior = (vencimento.IsNull() && !entrada.IsNull()) ||
                          (!vencimento.IsNull() && !entrada.IsNull() &&
                           std::floor(vencimento.AsDateTime().serial) < std::floor(entrada.AsDateTime().serial));
    if (!anterior) return;
    ui::MessageDlg("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!",
                   ui::mtError, {ui::mbOK});
    ui::Abort();
}

void TF_Nota_Entrada_Detalhe::SbtContaCorrenteClick(ui::Component*) {
    data::Query& r = Registro();
    if (semFornecedor(r)) {
        aviso("Informe o Fornecedor!");
        if (DBEdit1->Enabled()) foca(DBEdit1);
        return;
    }
    if (!valida_comissao) return;
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    const std::string sql = "SELECT R.CODIGO_REPRESENTANTE \"Código Representante\", R.NOME_FANTASIA \"Nome Fantasia\","
                            " CA.VALOR \"Valor\", CA.ID_CONTA_CORRENTE_AGENTE \"Código Fechamento Comissão\"\n" +
                            sqlFechamentoAgente(true) + " AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR";
    const data::Variant v = dc::Pesquisa(*p, [&] { return p->Open(sql, 4, 1, 1, shell::forms::pgWordSearch, ""); },
                                         {{"CODIGO_FORNECEDOR", r.FieldByName("CODIGO_FORNECEDOR").Value()},
                                          {"SEQUENCIAL_NOTA_ENTRADA", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value()}});
    if (v.IsNull()) return;
    if (!editando(r)) r.Edit();
    r.FieldByName("ID_CONTA_CORRENTE_AGENTE").SetValue(v);
    DBContaCorrenteExit(DBContaCorrente);
}

// A closing that cannot be used here is cleared and the edit gets the focus back; nothing aborts.
void TF_Nota_Entrada_Detalhe::DBContaCorrenteExit(ui::Component*) {
    data::Query& r = Registro();
    if (r.FieldByName("ID_CONTA_CORRENTE_AGENTE").IsNull() || !valida_comissao) return;
    const std::string sql = "SELECT F.CODIGO_FORNECEDOR " + sqlFechamentoAgente(false) + " AND CA.ID_CONTA_CORRENTE_AGENTE = :ID";
    const db::ResultSet f = r.Session().query(sql, {{"ID", dc::ValorBanco(r.FieldByName("ID_CONTA_CORRENTE_AGENTE").Value())},
                                                    {"SEQUENCIAL_NOTA_ENTRADA", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
    std::string texto;
    if (f.empty()) {
        texto = "Comissão de Fechamento inválida ou não foi fechada a comissão!";
    } else {
        bool doFornecedor = false;
        for (const auto& l : f.rows) doFornecedor = doFornecedor || l[0].asDouble() == r.FieldByName("CODIGO_FORNECEDOR").AsFloat();
        if (!doFornecedor) texto = "Fornecedor informado na nota diferente do representante informado no fechamento da comissão!";
    }
    if (texto.empty()) return;
    aviso(texto);
    limpa(r, {"ID_CONTA_CORRENTE_AGENTE"});
    foca(DBContaCorrente);
}

void TF_Nota_Entrada_Detalhe::b_comissaoentidadeClick(ui::Component*) {
    data::Query& r = Registro();
    if (semFornecedor(r)) {
        aviso("Informe o Fornecedor!");
        if (DBEdit1->Enabled()) foca(DBEdit1);
        return;
    }
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    const std::string sql = "SELECT CC.ID_ENTIDADE \"Código Entidade\", F.NOME_FANTASIA \"Nome Fantasia\", CC.VALOR \"Valor\","
                            " CC.ID_CONTA_CORRENTE_ENTIDADE \"Código Fechamento Comissão\"\n" +
                            sqlFechamentoEntidade(valida_comissao_compra ? "CG" : "FG", true) +
                            " AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR";
    const data::Variant v = dc::Pesquisa(*p, [&] { return p->Open(sql, 4, 1, 1, shell::forms::pgWordSearch, ""); },
                                         {{"CODIGO_FORNECEDOR", r.FieldByName("CODIGO_FORNECEDOR").Value()},
                                          {"SEQUENCIAL_NOTA_ENTRADA", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value()}});
    if (v.IsNull()) return;
    if (!editando(r)) r.Edit();
    r.FieldByName("ID_CONTA_CORRENTE_ENTIDADE").SetValue(v);
    DBE_ComissaoEntidadeExit(DBE_ComissaoEntidade);
}

void TF_Nota_Entrada_Detalhe::DBE_ComissaoEntidadeExit(ui::Component*) {
    data::Query& r = Registro();
    if (r.FieldByName("ID_CONTA_CORRENTE_ENTIDADE").IsNull() || (!valida_comissao_compra && !valida_fechamento_frete_compra)) return;
    const bool comissao = valida_comissao_compra;
    const std::string sql = "SELECT F.CODIGO_FORNECEDOR " + sqlFechamentoEntidade(comissao ? "CG" : "FG", false) +
                            " AND CC.ID_CONTA_CORRENTE_ENTIDADE = :ID";
    const db::ResultSet f = r.Session().query(sql, {{"ID", dc::ValorBanco(r.FieldByName("ID_CONTA_CORRENTE_ENTIDADE").Value())},
                                                    {"SEQUENCIAL_NOTA_ENTRADA", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
    std::string texto;
    if (f.empty()) {
        texto = std::string("Código de Fechamento não Localizado!\rVerifique se ") +
                (comissao ? "a Comissão Compra foi fechada ou " : "o Frete Compra foi fechado ou ") +
                "\rSe este fechamento já foi relacionado a um outra Nota Entrada ou \r"
                "Se está setado a Data de Início do Processo de Fechamento de " +
                (comissao ? "Comissão de Compra" : "Frete Compra") +
                " no Config do Sistema ou \rSe a Espécie de Comissão de Fechamento está configurada para gerar título a pagar!";
    } else {
        bool doFornecedor = false;
        for (const auto& l : f.rows) doFornecedor = doFornecedor || l[0].asDouble() == r.FieldByName("CODIGO_FORNECEDOR").AsFloat();
        if (!doFornecedor) texto = "Fornecedor informado na nota diferente da entidade informada no fechamento da comissão!";
    }
    if (texto.empty()) return;
    aviso(texto);
    limpa(r, {"ID_CONTA_CORRENTE_ENTIDADE"});
    foca(DBE_ComissaoEntidade);
}

}  // namespace invoices
