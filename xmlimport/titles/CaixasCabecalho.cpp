// The header boxes of the current NF-e 4.00 screen: the occurrence reports of a customer's return, the
// cattle purchase orders, the expense-contract instalment, and the category that shows them.
#include <cmath>

#include "invoices/rules/DistribuicaoCusto.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/data/FormatFloat.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "xmlimport/rules/Comum.h"
#include "xmlimport/titles/Titulos.h"

namespace xmlimport::titles {

using engine::TF_Mapeamento;

namespace {

// A null control, or one that cannot take the focus, is passed over, so the handlers can call this
// without a test of their own.
void foca(ui::Control* c) {
    if (c && c->CanFocus()) c->SetFocus();
}

// The table ends up open whether or not it was open before; a null table is skipped.
void reabre(data::MemTable* t) {
    if (!t) return;
    t->Close();
    t->Open();
}

// The shared word-search look-up over a statement whose values are bound; Null on cancel.
data::Variant pesquisa(const std::string& sql, int colunaPesquisa, const std::map<std::string, data::Variant>& valores = {}) {
    // Without the search form the result is the same Null as a cancel, so callers need only one
    // test for both.
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return data::Variant();
    // The lambda holds sql and colunaPesquisa by reference, so it has to run before this function
    // returns; it must not be stored.
    return invoices::distribuicao::Pesquisa(
        *p, [&] { return p->Open(sql, 1, colunaPesquisa, 1, shell::forms::pgWordSearch, ""); }, valores);
}

// The contract handlers treat a result of 0 or less as "no contract typed".
double contratoDigitado(const TF_Mapeamento& tela) { return shell::TextoParaFloat(tela.edtContrato->Text(), 0); }

// Touches the controls only: NumeroTitulo and SeqTituloPagar keep their values, which is why
// limpaDadosCategoria resets those two itself. The controls must exist; none is tested here.
void limpaContrato(TF_Mapeamento& tela) {
    tela.edtContrato->SetText("");
    tela.txtContrato->SetCaption("");
    tela.edtParcela->SetText("");
    tela.txtValor->SetCaption("");
    tela.edtDataVencimento->SetDate(std::nullopt);
}

// A payable title of a contract is open while it is not settled and no other invoice refers to it
// (a title without a note of its own passes the comparison).
const char* const kTituloAberto =
    "T.DATA_BAIXA IS NULL\n"
    "  AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "                   AND N.SEQUENCIAL_NOTA_ENTRADA <> T.SEQUENCIAL_NOTA_ENTRADA)";

// SQL text for the sum of a contract's open titles. The statement it is placed in must give
// KORVA_FIN.CONTRATO the alias C, and T is taken inside it. With open titles of 100 and 250 and a
// settled one of 300 it yields 350. A contract without open titles yields 0 through NVL, so a test
// "> 0" drops it.
std::string pendente() {
    return std::string("NVL((SELECT SUM(T.VALOR) FROM KORVA_FIN.TITULO_PAGAR T WHERE T.ID_CONTRATO = C.ID_CONTRATO AND ") +
           kTituloAberto + "), 0)";
}

void excluiLinha(data::MemTable* t) {
    // An empty table has no row to delete: nothing is asked.
    if (!t || !t->Active() || t->IsEmpty()) return;
    // Only an explicit Yes deletes, and it is the current row that goes; closing the question or
    // answering No leaves the table as it was.
    if (ui::MessageDlg(kConfirmaExclusao, ui::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes) t->Delete();
}

// A missing query, a closed or empty one, an unknown column and a NULL all read as 0, so a caller
// comparing with 1 sees the option as off instead of failing.
double flag(const TF_Mapeamento& tela, const char* coluna) {
    data::Query* q = tela.q_CategoriaEntrada;
    if (!q || !q->Active() || q->IsEmpty()) return 0;
    data::Field* f = q->FindField(coluna);
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

void mostra(ui::Control* c, bool visivel) {
    if (c) c->SetVisible(visivel);
}

}  // namespace

// ---- occurrence reports --------------------------------------------------------------------------

void btnAdicionaBOClick(TF_Mapeamento& tela) {
    // Works in three steps: find the customer that belongs to the issuer's entity, let the user
    // pick one of the reports open to that customer, then read the picked report and append it to
    // RxMemoryBO. The customer must come first because its code and tax id are bound in the
    // search.
    data::Query cliente("Q_ClienteBO");
    cliente.SQL().SetText("SELECT CODIGO_CLIENTE, CGC FROM KORVA_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE");
    cliente.ParamByName("ID_ENTIDADE").SetAsFloat(tela.IdEntidade);
    cliente.Open();
    if (cliente.IsEmpty()) {
        // The remembered customer is dropped before the warning, so the code and tax id of an
        // earlier issuer do not linger. The lines after this branch read a row untested and so
        // depend on Aviso not returning.
        tela.ClienteBOCodigo = 0;
        tela.ClienteBOCnpj.clear();
        rules::Aviso(kClienteNaoEncontrado);
    }
    tela.ClienteBOCodigo = cliente.FieldByName("CODIGO_CLIENTE").AsFloat();
    tela.ClienteBOCnpj = cliente.FieldByName("CGC").AsString();

    // The issuer's reports and those of its branches (customers whose head office is its tax id).
    const data::Variant id = pesquisa(
        "SELECT B.ID_BOLETIM_OCORRENCIA_DEV \"Número\", B.DATA \"Data\", B.SEQUENCIAL_PEDIDO \"Pedido\",\n"
        "       DECODE(B.GERA_RECEPCAO_FISICA, 1, 'Sim', 'Não') \"Efetuar Devolução Física\",\n"
        "       C.CODIGO_CLIENTE \"Código\", C.RAZAO_SOCIAL \"Cliente\"\n"
        "FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B, KORVA_FIN.CLIENTE C\n"
        "WHERE B.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
        "  AND B.NOTA_ENTRADA = 0\n"
        "  AND B.OPERACAO <> 'R'\n"
        "  AND B.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "  AND (C.CODIGO_CLIENTE = :CODIGO_CLIENTE OR C.CGC_MATRIZ = :CGC)",
        1,
        {{"CODIGO_EMPRESA", data::Variant(tela.CodigoEmpresa)},
         {"CODIGO_CLIENTE", data::Variant(tela.ClienteBOCodigo)},
         {"CGC", data::Variant(tela.ClienteBOCnpj)}});
    // Cancelling the search leaves RxMemoryBO untouched; the customer found above stays on the
    // screen.
    if (id.IsNull() || id.AsString().empty()) return;

    // The search hands back only the report's number, so its columns are read here. The inner join
    // to the items gives one row per item and none for a report without items, which is what
    // kBoSemItens reports. Just the first row is used.
    data::Query bo("Q_BO");
    bo.SQL().SetText(
        "SELECT B.ID_BOLETIM_OCORRENCIA_DEV, B.DATA, B.SEQUENCIAL_PEDIDO,\n"
        "       DECODE(B.GERA_RECEPCAO_FISICA, 1, 'Sim', 'Não') DESC_RECEPCAO_FISICA, S.NOTA_SAIDA NF,\n"
        "       DECODE(B.OPERACAO, 'I', 'Integral', 'P', 'Parcial', '') TIPO_DEVOLUCAO\n"
        "FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
        "JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I ON I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
        "LEFT JOIN KORVA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
        "WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV\n"
        "  AND B.OPERACAO <> 'R'");
    bo.ParamByName("ID_BOLETIM_OCORRENCIA_DEV").SetAsFloat(id.AsFloat());
    bo.Open();
    if (bo.IsEmpty()) rules::Aviso(kBoSemItens);
    data::MemTable& t = *tela.RxMemoryBO;
    // Opened only when closed, so that reports added earlier stay and the new one joins them.
    if (!t.Active()) t.Open();
    t.Append();
    // The column names serve both the query and the memory table, so an alias such as NF or
    // TIPO_DEVOLUCAO has to be changed in both places together.
    for (const char* c : {"ID_BOLETIM_OCORRENCIA_DEV", "DATA", "SEQUENCIAL_PEDIDO", "DESC_RECEPCAO_FISICA", "NF",
                          "TIPO_DEVOLUCAO"})
        t.FieldByName(c).SetValue(bo.FieldByName(c).Value());
    t.Post();
}

void btnExcluiBOClick(TF_Mapeamento& tela) { excluiLinha(tela.RxMemoryBO); }

// ---- cattle purchase orders ----------------------------------------------------------------------

void btnAdicionaOcAnimaisClick(TF_Mapeamento& tela) {
    foca(tela.grd_OrdCompAnimais);
    // Shared by the search and the re-read below, so both see the same orders: an order without a
    // total, or with a total of 0, is left out. The text ends inside the WHERE clause with a line
    // break, which lets one statement go on with ORDER BY and the other with a further AND.
    static const std::string base =
        "FROM KORVA_PEC.ORDEM_COMPRA_GADO O\n"
        "JOIN KORVA_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL\n"
        "JOIN KORVA_PEC.PECUARISTA PE ON PE.ID_ENTIDADE = P.ID_ENTIDADE\n"
        "JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE\n"
        "WHERE NVL(O.VALOR_TOTAL, 0) > 0\n";
    const data::Variant numero =
        pesquisa("SELECT O.ID_ORDEM_COMPRA_GADO \"Número\", TO_CHAR(O.VALOR_TOTAL, 'FM999G999G999G990D00') \"Valor\",\n"
                 "       PE.ID_PECUARISTA \"Código\", E.NOME \"Pecuarista\", P.DESCRICAO \"Propriedade\"\n" +
                     base + "ORDER BY O.DATA_EMISSAO DESC",
                 4);
    if (numero.IsNull() || numero.AsString().empty()) return;
    data::Query q("Q_OcAnimais");
    q.SQL().SetText("SELECT O.VALOR_TOTAL, E.NOME PECUARISTA, P.DESCRICAO PROPRIEDADE\n" + base +
                    "  AND O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO");
    q.ParamByName("ID_ORDEM_COMPRA_GADO").SetAsFloat(numero.AsFloat());
    q.Open();
    // The order may have changed or gone since it was listed; then nothing is added and no message
    // is shown.
    if (q.IsEmpty()) return;
    data::MemTable& t = *tela.RxMemoryOcAnimais;
    if (!t.Active()) t.Open();
    t.Append();
    // The number comes from the search and the other three fields from the re-read, which does not
    // select the number.
    t.FieldByName("ID_ORDEM_COMPRA_GADO").SetAsFloat(numero.AsFloat());
    t.FieldByName("PECUARISTA").SetAsString(q.FieldByName("PECUARISTA").AsString());
    t.FieldByName("PROPRIEDADE").SetAsString(q.FieldByName("PROPRIEDADE").AsString());
    t.FieldByName("VALOR_TOTAL").SetAsFloat(q.FieldByName("VALOR_TOTAL").AsFloat());
    t.Post();
}

void btnExcluiOcAnimaisClick(TF_Mapeamento& tela) { excluiLinha(tela.RxMemoryOcAnimais); }

// ---- expense contract ----------------------------------------------------------------------------

void btnContratoClick(TF_Mapeamento& tela) {
    foca(tela.edtContrato);
    // The search is limited to the supplier's contracts, so it cannot start without one. The
    // contract boxes are emptied before the warning, so no contract is left standing without its
    // supplier.
    if (tela.codFornec <= 0) {
        limpaContrato(tela);
        rules::Aviso(kInformeFornecedor);
    }
    // Lists a contract only while it has something left to pay: pendente() appears twice, once as
    // the displayed amount and once as the filter.
    const data::Variant v = pesquisa(
        "SELECT C.ID_CONTRATO \"Contrato\", C.DESCRICAO \"Descrição\", C.ID_TIPO_CONTRATO \"Tipo\",\n"
        "       TC.DESCRICAO \"Descrição Tipo\", TO_CHAR(" + pendente() + ", 'FM999G999G999G990D00') \"Valor Pendente\"\n"
        "FROM KORVA_FIN.CONTRATO C LEFT JOIN KORVA_FIN.TIPO_CONTRATO TC ON TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO\n"
        "WHERE C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND " + pendente() + " > 0\n"
        "ORDER BY C.ID_CONTRATO",
        1, {{"CODIGO_FORNECEDOR", data::Variant(tela.codFornec)}});
    if (v.IsNull() || v.AsString().empty()) return;
    const double id = v.AsFloat();
    // The format "0" writes the number without decimals or thousands separators, for example 1234
    // as "1234", so that contratoDigitado reads the same number back.
    tela.edtContrato->SetText(data::FormatFloat("0", id));
    // Called directly so that a picked contract takes the same path as a typed one: description
    // looked up, then focus on the instalment.
    edtContratoExit(tela);
}

void edtContratoExit(TF_Mapeamento& tela) {
    const double contrato = contratoDigitado(tela);
    // An emptied box is a valid way to drop the contract: everything that hangs on it is cleared
    // and no warning appears.
    if (contrato <= 0) {
        limpaContrato(tela);
        return;
    }
    if (tela.codFornec <= 0) {
        limpaContrato(tela);
        rules::Aviso(kInformeFornecedor);
    }
    // Any contract with open titles is named, the supplier's or not.
    data::Query q("Q_Contrato");
    q.SQL().SetText("SELECT C.DESCRICAO FROM KORVA_FIN.CONTRATO C WHERE C.ID_CONTRATO = :ID_CONTRATO AND " + pendente() +
                    " > 0");
    q.ParamByName("ID_CONTRATO").SetAsFloat(contrato);
    q.Open();
    // An unknown contract, or one whose titles are all closed, blanks the description without a
    // message; the typed number stays and the focus still moves on.
    tela.txtContrato->SetCaption(q.IsEmpty() ? std::string() : q.FieldByName("DESCRICAO").AsString());
    foca(tela.edtParcela);
}

void btnParcelaClick(TF_Mapeamento& tela) {
    foca(tela.edtParcela);
    const double contrato = contratoDigitado(tela);
    if (contrato <= 0) rules::Aviso(kContratoAntesParcela);
    // Offers just the contract's open titles, by the same kTituloAberto condition that
    // edtParcelaExit applies, so a picked title is still accepted there unless it was closed in
    // between.
    const data::Variant v = pesquisa(
        std::string("SELECT T.SEQUENCIAL_TITULO_PAGAR \"Sequencial\", T.NUMERO_TITULO \"Número Título\",\n"
                    "       T.DATA_VENCIMENTO \"Data Vencimento\", TO_CHAR(T.VALOR, 'FM999G999G999G990D00') \"Valor\"\n"
                    "FROM KORVA_FIN.TITULO_PAGAR T JOIN KORVA_FIN.CONTRATO C ON C.ID_CONTRATO = T.ID_CONTRATO\n"
                    "WHERE T.ID_CONTRATO = :ID_CONTRATO AND ") +
            kTituloAberto + "\nORDER BY T.DATA_VENCIMENTO DESC",
        2, {{"ID_CONTRATO", data::Variant(contrato)}});
    if (v.IsNull() || v.AsString().empty()) return;
    // The search returns the title's sequential number, but the box holds the title number, so one
    // is translated into the other before edtParcelaExit runs.
    const data::Variant numero = shell::BuscaValorTabela("KORVA_FIN.TITULO_PAGAR", "NUMERO_TITULO",
                                                         "SEQUENCIAL_TITULO_PAGAR", v);
    tela.NumeroTitulo = numero.IsNull() ? std::string() : numero.AsString();
    tela.edtParcela->SetText(tela.NumeroTitulo);
    edtParcelaExit(tela);
}

void edtParcelaExit(TF_Mapeamento& tela) {
    const std::string parcela = rules::Apara(tela.edtParcela->Text());
    if (parcela.empty()) {
        tela.NumeroTitulo.clear();
        tela.txtValor->SetCaption("");
        return;
    }
    const double contrato = contratoDigitado(tela);
    // An instalment number means nothing without its contract, since the query below looks for it
    // within one contract. The title number and amount are cleared before the warning.
    if (contrato <= 0) {
        tela.NumeroTitulo.clear();
        tela.txtValor->SetCaption("");
        rules::Aviso(kInformeContrato);
    }
    data::Query q("Q_Parcela");
    // If several open titles of the contract bear the same number, the one with the earliest due
    // date comes first, and only that first row is read below.
    q.SQL().SetText(std::string("SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR\n"
                                "FROM KORVA_FIN.TITULO_PAGAR T\n"
                                "WHERE T.ID_CONTRATO = :ID_CONTRATO AND T.NUMERO_TITULO = :NUMERO_TITULO AND ") +
                    kTituloAberto + "\nORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO DESC");
    q.ParamByName("ID_CONTRATO").SetAsFloat(contrato);
    q.ParamByName("NUMERO_TITULO").SetAsString(parcela);
    q.Open();
    // A number with no open title in this contract ends here: nothing is written and no message
    // appears.
    if (q.IsEmpty()) return;
    const data::Field& vencimento = q.FieldByName("DATA_VENCIMENTO");
    // A title without a due date empties the date box instead of showing a zero date.
    tela.edtDataVencimento->SetDate(vencimento.IsNull() ? std::nullopt
                                                        : std::optional<double>(vencimento.AsDateTime().serial));
    tela.NumeroTitulo = q.FieldByName("NUMERO_TITULO").AsString();
    // The sequential number identifies the title itself, whereas NumeroTitulo is only the number
    // the user sees.
    tela.SeqTituloPagar = q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
    tela.txtValor->SetCaption(data::FormatFloat(",0.00", q.FieldByName("VALOR").AsFloat()));
    // The list's copy of the title number is updated only when the context has such a list;
    // without one the screen's own field is enough.
    if (invoices::TF_Nota_Entrada_Novo* lista = tela.contexto().ListaNovo()) lista->v_numero_titulo = tela.NumeroTitulo;
}

void edtDataVencimentoExit(TF_Mapeamento& tela) {
    // The check concerns expense contracts only; configuraPaineisCategoria must have set this flag
    // from the category beforehand.
    if (tela.contrato_despesa != 1) return;
    // Whole days; an empty due date lies before any entry date.
    const double vencimento = std::floor(tela.edtDataVencimento->Date().value_or(0));
    const double entrada = std::floor(tela.edt_Data->Date().value_or(0));
    if (vencimento < entrada) rules::Aviso(kVencimentoAntesEntrada);
}

// ---- the category --------------------------------------------------------------------------------

void limpaDadosCategoria(TF_Mapeamento& tela) {
    tela.NumeroTitulo.clear();
    tela.SeqTituloPagar = 0;
    // One box stands for the whole contract group: where edtContrato is missing, limpaContrato
    // would dereference null controls.
    if (tela.edtContrato) limpaContrato(tela);
    reabre(tela.RxMemoryOrdemCompra);
    reabre(tela.RxMemoryBO);
    reabre(tela.RxMemoryOcAnimais);
    // The hidden memo mirrors the order box.
    if (tela.Memo_OrdemCompra) tela.Memo_OrdemCompra->Clear();
    // The three flags go back to 0 here, but the boxes keep their visibility until
    // configuraPaineisCategoria runs and sets both from the category.
    tela.solicita_boletim_ocorrencia = 0;
    tela.contrato_despesa = 0;
    tela.ordem_compra_animais = 0;
}

// Starts from a neutral state, with flags at 0 and special boxes hidden, and then applies the
// category's options by precedence, so the result does not depend on the category shown before.
// q_CategoriaEntrada must already stand on the new category; if it is closed or empty, every
// option reads as off.
void configuraPaineisCategoria(TF_Mapeamento& tela) {
    const bool nfe = tela.TipoDocumentoXML() == "NFe";
    tela.solicita_boletim_ocorrencia = tela.contrato_despesa = tela.ordem_compra_animais = 0;
    for (ui::Control* c : std::initializer_list<ui::Control*>{tela.gbOrdemCompraAnimais, tela.gbContratoDespesas,
                                                              tela.gbBoletimOcorrencia, tela.GRB_RegraFinanceira})
        mostra(c, false);
    // The purchase order box is the default for an NF-e; the branches below hide it again when the
    // category asks for something else.
    mostra(tela.gbOrdemCompra, nfe);
    // The occurrence report wins over the expense contract: with both options at 1 only the report
    // box appears and contrato_despesa stays 0.
    if (flag(tela, "SOLICITAR_BOLETIM_OCORRENCIA") == 1) {
        tela.solicita_boletim_ocorrencia = 1;
        mostra(tela.gbBoletimOcorrencia, true);
        mostra(tela.gbOrdemCompra, false);
        // The financial rule belongs to returns only, and it shows only if the entry date has
        // reached the configured start.
        mostra(tela.GRB_RegraFinanceira, usaRegraFinanceiraDevolucao(tela));
    } else if (flag(tela, "CONTRATO_DESPESA") == 1) {
        mostra(tela.gbContratoDespesas, true);
        mostra(tela.gbOrdemCompra, false);
        tela.contrato_despesa = 1;
    }
    // Deliberately not part of the chain above: it runs last and overrides it. With
    // SOLICITAR_BOLETIM_OCORRENCIA and EXIGE_ORDEM_COMPRA_ANIMAIS both at 1, the report flag is
    // first set to 1 and then returned to 0, and only the cattle order box remains visible.
    if (flag(tela, "EXIGE_ORDEM_COMPRA_ANIMAIS") == 1) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{tela.gbBoletimOcorrencia, tela.gbContratoDespesas,
                                                                  tela.gbOrdemCompra, tela.GRB_RegraFinanceira})
            mostra(c, false);
        mostra(tela.gbOrdemCompraAnimais, true);
        tela.solicita_boletim_ocorrencia = 0;
        tela.ordem_compra_animais = 1;
    } else {
        mostra(tela.gbOrdemCompraAnimais, false);
        tela.ordem_compra_animais = 0;
    }
}

// True from the configured start day onwards, counted in whole days: with a start of 45000, an
// entry at 45000.6 qualifies and one at 44999.9 does not. A missing setting or an empty entry date
// gives false.
bool usaRegraFinanceiraDevolucao(TF_Mapeamento& tela) {
    const data::Variant inicio = shell::LerConfiguracao("INICIO_NOVA_DEV_FINANCEIRA");
    if (inicio.IsNull()) return false;
    const std::optional<double> entrada = tela.edt_Data->Date();
    if (!entrada) return false;
    return std::floor(*entrada) >= std::floor(inicio.AsDateTime().serial);
}

// Only the existence of a row counts, so one matching report among several is enough. The joins
// leave out a report without an order and an order without a charge kind.
bool boletimComPedidoCartao(double SequencialNotaEntrada) {
    const db::ResultSet r = rules::Banco().query(
        "SELECT 1 FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B, KORVA_VEN.PEDIDO P, KORVA_FIN.ESPECIE_COBRANCA E\n"
        "WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        "  AND P.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
        "  AND E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA\n"
        "  AND E.TIPO = 'CT'",
        {{"SEQUENCIAL_NOTA_ENTRADA", SequencialNotaEntrada}});
    return !r.empty();
}

// The letter follows from the position in the combo box, so reordering its items changes the
// meaning of a choice. No selection, any other position and a missing box all give an empty
// string.
std::string RegraFinanceiraEscolhida(const TF_Mapeamento& tela) {
    if (!tela.cxDB_RegraFinanceira) return "";
    switch (tela.cxDB_RegraFinanceira->ItemIndex()) {
        case 0: return "R";
        case 1: return "C";
    }
    return "";
}

}  // namespace xmlimport::titles
