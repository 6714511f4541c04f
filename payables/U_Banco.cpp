/*
 * Holds the rules of the bank register that act on a dataset row: defaults for a new record,
 * checks before a save, and look-ups when the user leaves a code field. The functions keep no
 * state; the caller passes the dataset and calls them at the matching moment. The Novo functions
 * write fields, so the row must already be in insertion. A check that fails shows a message and
 * calls ui::Abort, which keeps the caller's save or field exit from going on.
 */
#include "payables/U_Banco.h"

#include "platform/data/FormatFloat.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "platform/db/Session.h"
#include "shell/ValorBanco.h"

namespace payables {

namespace {

void zero(data::DataSet& ds, std::initializer_list<const char*> campos) {
    for (const char* c : campos) ds.FieldByName(c).SetAsFloat(0);
}

}  // namespace

// The measures and cheque positions start at 0 rather than null. The fields with another starting
// value are set one by one around that list, so a new numeric column belongs in the list only if 0
// is its right default.
void NovoBanco(data::DataSet& b) {
    b.FieldByName("BANCO_CORRESPONDENTE").SetAsFloat(0);
    b.FieldByName("LEIAUTE_PAGFOR").SetAsString("CNAB 240");
    b.FieldByName("NUMERO_INICIAL_REMESSA_PAGFOR").SetAsFloat(1);
    zero(b, {"QUANTIDADE_LINHAS", "LARGURA", "QUANTIDADE_CHEQUES", "IMPRESSAO_OITAVOS", "LINHA_VALOR", "COLUNA_VALOR",
             "LINHA_EXTENSO1", "COLUNA_EXTENSO1", "LINHA_EXTENSO2", "COLUNA_EXTENSO2", "LINHA_NOMINAL", "COLUNA_NOMINAL",
             "LINHA_DATA", "COLUNA_DATA", "LINHA_ANO", "COLUNA_ANO", "COLUNA_VALOR_CHEQUE2", "COLUNA_EXTENSO1_CHEQUE2",
             "COLUNA_EXTENSO2_CHEQUE2", "COLUNA_NOMINAL_CHEQUE2", "COLUNA_DATA_CHEQUE2", "COLUNA_ANO_CHEQUE2",
             "COLUNA_VALOR_CHEQUE3", "COLUNA_EXTENSO1_CHEQUE3", "COLUNA_EXTENSO2_CHEQUE3", "COLUNA_NOMINAL_CHEQUE3",
             "COLUNA_DATA_CHEQUE3", "COLUNA_ANO_CHEQUE3"});
    b.FieldByName("ANO_QUANTIDADE_CASAS").SetAsFloat(4);
    b.FieldByName("DESCRICAO_VENCIMENTO").SetAsString("BOM PARA ");
    b.FieldByName("TIPO_NUMERACAO_BOLETO").SetAsString("B");
    b.FieldByName("NUMERO_DOCUMENTO_BOLETO").SetAsString("T");
}

// Keeps the first remittance number at 1 or more: null, 0 and -3 become 1, while 5 stays as typed.
// The value is corrected silently and the save goes on.
void BancoAntesDeGravar(data::DataSet& b) {
    data::Field& r = b.FieldByName("NUMERO_INICIAL_REMESSA_PAGFOR");
    if (r.IsNull() || r.AsFloat() < 1) r.SetAsFloat(1);
}

// True when a row exists by either of two routes. The first half of the UNION finds an approval on
// an account held at one of the bank's agencies. The second finds an approval on another account
// whose seq_conta_correspondente points to an account of this bank, so that account may itself
// belong to a different bank.
bool ExisteHomologacaoBoletoBanco(double codigoBanco) {
    return !shell::BancoDados()
                .query("SELECT /*PRG# 3467*/ 1\n"
                       "  FROM KORVA_FIN.homologacao_boleto h, KORVA_FIN.conta_corrente c, KORVA_FIN.agencia a\n"
                       " WHERE h.sequencial_conta_corrente = c.sequencial_conta_corrente\n"
                       "   AND c.sequencial_agencia = a.sequencial_agencia\n"
                       "   AND a.codigo_banco = :codigo_banco\n"
                       "UNION\n"
                       "SELECT 1\n"
                       "  FROM KORVA_FIN.conta_corrente c, KORVA_FIN.agencia a, KORVA_FIN.conta_corrente p,\n"
                       "       KORVA_FIN.homologacao_boleto h\n"
                       " WHERE c.sequencial_agencia = a.sequencial_agencia\n"
                       "   AND a.codigo_banco = :codigo_banco\n"
                       "   AND p.seq_conta_correspondente IS NOT NULL\n"
                       "   AND p.seq_conta_correspondente = c.sequencial_conta_corrente\n"
                       "   AND h.sequencial_conta_corrente = p.sequencial_conta_corrente",
                       {{"codigo_banco", db::Value(codigoBanco)}})
                .empty();
}

void HabilitaIdentificacaoBanco(ui::Control& codigo, ui::Control& nome, ui::Control& correspondente, bool habilita) {
    for (ui::Control* c : {&codigo, &nome}) {
        // The two edits become read-only and take the menu colour instead of being disabled,
        // unlike the third control, which is switched off as a whole.
        c->ReadOnly = !habilita;
        c->Color_ = habilita ? ui::clWindow : ui::clMenu;
    }
    correspondente.SetEnabled(habilita);
}

void SaidaCodigoBanco(data::DataSet& b) {
    const data::Variant codigo = b.FieldByName("CODIGO_BANCO").Value();
    for (const char* c : {"NOME", "HOME_PAGE"}) {
        // A null code skips the query. Both a null code and an unknown one end by clearing the
        // name and the home page, so text from the bank typed before does not remain.
        const data::Variant v = codigo.IsNull() ? data::Variant() : shell::BuscaValorTabela("KORVA_FIN.BANCO", c, "CODIGO_BANCO", codigo);
        if (v.IsNull()) b.FieldByName(c).Clear();
        else b.FieldByName(c).SetAsString(v.AsString());
    }
}

// The row's key is drawn from the sequence here, when the record is started, and not at the save.
void NovoHistoricoConciliacao(data::DataSet& h, double codigoBanco) {
    h.FieldByName("ID_HISTOR_CONCILIACAO_EXTRATO").SetAsFloat(shell::ProximoSequencial("KORVA_FIN.SQ_HISTOR_CONCILIACAO_EXTRATO"));
    h.FieldByName("CODIGO_BANCO").SetAsFloat(codigoBanco);
    h.FieldByName("ATUALIZA_EXTRATO").SetAsFloat(1);
    h.FieldByName("FORMA_BUSCA_HIST_BANCARIO").SetAsFloat(0);
}

void HistoricoConciliacaoAntesDeGravar(data::DataSet& h) {
    data::Field& d = h.FieldByName("HISTORICO_CORRESPONDENTE");
    // Null and the empty string are both refused, but a text made only of spaces passes, since
    // nothing is trimmed.
    if (d.IsNull() || d.AsString().empty()) {
        ui::MessageDlg("Campo descrição precisa ser preenchido.", ui::mtInformation, {ui::mbOK});
        ui::Abort();
    }
}

// `tipo` has two uses: 'C' selects the credit pair of fields and any other value the debit pair,
// and the same character is then compared with the movement type in the query. An empty code is
// accepted and just clears the description.
void SaidaHistoricoBancario(data::DataSet& h, char tipo) {
    const bool credito = tipo == 'C';
    data::Field& codigo = h.FieldByName(credito ? "CODIGO_HISTORICO_BANCARIO" : "CODIGO_HISTORICO_BANCARIO_DEB");
    data::Field& descricao = h.FieldByName(credito ? "DESC_HIST_CRE" : "DESC_HIST_DEB");
    if (codigo.IsNull()) {
        descricao.Clear();
        return;
    }
    const data::Variant d =
        shell::BuscaValorTabela("KORVA_FIN.historico_bancario", "DESCRICAO", "CODIGO_HISTORICO_BANCARIO", codigo.Value());
    // Existence is tested before the type, so an unknown code gets its own message and is not
    // reported as being of the wrong type.
    if (d.IsNull()) {
        ui::MessageDlg("Histórico Bancário Inexistente.", ui::mtInformation, {ui::mbOK});
        ui::Abort();
    }
    // The type is not a column of the history itself; it comes from the movement kind the history
    // points to, hence the join.
    const bool doTipo = !shell::BancoDados()
                             .query("SELECT hb.CODIGO_HISTORICO_BANCARIO FROM KORVA_FIN.historico_bancario hb,"
                                    " KORVA_FIN.especie_movimento esp\n"
                                    " WHERE esp.codigo_especie_movimento = hb.codigo_especie_movimento\n"
                                    "   AND hb.CODIGO_HISTORICO_BANCARIO = :codigo\n"
                                    "   AND esp.tipo = :tipo",
                                    {{"codigo", db::Value(codigo.AsFloat())}, {"tipo", db::Value(std::string(1, tipo))}})
                             .empty();
    if (!doTipo) {
        ui::MessageDlg(credito ? "Histórico Bancário não é do tipo 'Crédito'." : "Histórico Bancário não é do tipo 'Débito'.",
                       ui::mtInformation, {ui::mbOK});
        ui::Abort();
    }
    // Reached only when both checks passed; after a refused code the description field still holds
    // its former text.
    descricao.SetAsString(d.AsString());
}

// Lists the products not yet linked to the bank, so one already linked cannot be picked again. The
// bank code goes into the text as a whole number, 33 as "33", and the statement has no parameters
// to bind.
std::string SqlProdutosDisponiveis(double codigoBanco) {
    return "SELECT p.id_produto_financeiro \"Código\", p.descricao \"Descrição\"\n"
           "  FROM KORVA_FIN.produto_financeiro p\n"
           " WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIN.banco_produto_financeiro b\n"
           "                    WHERE b.id_produto_financeiro = p.id_produto_financeiro\n"
           "                      AND b.codigo_banco = " + data::FormatFloat("0", codigoBanco) + ")";
}

}  // namespace payables
