/*
 * Applies the rules for distributing an invoice's cost: who may add, change or delete a line, when
 * the payment title buttons are free, and what happens to the invoice when its account,
 * commitment, cost object or apportionment table changes. Checks refuse by showing a message and
 * aborting, so the steps after a check run only if it passed. Adding or changing a line first
 * stores pending invoice edits through `grava`. After each line operation the `total` query is
 * reopened, and its AfterOpen handler, installed by Liga, can then bring the buttons into line
 * with the remaining value.
 */
#include "invoices/rules/DistribuicaoNota.h"

#include <cstdlib>
#include <exception>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/DistribuicaoCusto.h"
#include "invoices/rules/LinhaCustoNota.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/DataSet.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/U_KORVA_Consultas.h"

namespace invoices {

namespace {

bool editando(const data::DataSet& ds) {
    return ds.State() == data::DataSetState::Edit || ds.State() == data::DataSetState::Insert;
}

// Control does not come back from here, so callers use it as a guard without a return after it.
[[noreturn]] void informa(const std::string& texto) {
    ui::MessageDlg(texto, ui::mtInformation, {ui::mbOK});
    ui::Abort();
}

// The employee row of the database user: no row reads as "not allowed" for the first flag and as
// "allowed" for the second, which only a row can take away.
db::Value direitoFuncionario(db::Session& s, const char* coluna, const char* marca) {
    // NVL turns an unset flag into 0, so a Null result means that no employee row was found.
    // `coluna` and `marca` become part of the SQL text and must be fixed names, not input.
    return s.scalar(std::string("SELECT ") + marca + " NVL(" + coluna + ", 0) FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = USER");
}

// The distribution takes effect from the configured date on: empty means it applies to no invoice.
bool custoVigente(data::DataSet& nota) {
    const data::Variant desde = shell::LerConfiguracao("DATA_SISTEMA_CUSTO_NE");
    const data::Field& entrada = nota.FieldByName("DATA_ENTRADA");
    // The start date is inclusive: an entry date with the same serial as the configured one
    // already falls under the distribution. A missing date on either side gives false.
    return !desde.IsNull() && !entrada.IsNull() && desde.AsDateTime().serial <= entrada.AsDateTime().serial;
}

bool comNota(data::Query& nota) { return nota.Active() && !nota.IsEmpty(); }

}  // namespace

void VerificaTitulosAprovados(data::Query& nota, const std::string& texto) {
    const data::Variant aprovacao = shell::LerConfiguracao("APROVACAO_PAGAMENTO");
    // The check applies only while the approval setting is exactly 1; when it is empty or has
    // another value, the invoice passes without a query.
    if (aprovacao.IsNull() || aprovacao.AsFloat() != 1) return;
    db::Session& s = nota.Session();
    // Counts the invoice's titles in situation A or V whose origin is not P. NVL is needed because
    // in SQL a null compared with 'P' is not true, which would leave titles without an origin out
    // of the count.
    const db::Value bloqueados =
        s.scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA = :N"
                 " AND T.SITUACAO_APROVACAO IN ('A', 'V') AND NVL(T.ORIGEM, ' ') <> 'P'",
                 {{"N", nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
    if (bloqueados.asInt() == 0) return;
    const db::Value altera = direitoFuncionario(s, "ALTERAR_DISTRIBUICAO", "/*PRG #4044*/");
    // With two such titles, a flag of 0 stops the user, while a flag of 1 or a missing employee
    // row lets the operation go on.
    if (!altera.isNull() && altera.asInt() == 0) informa(texto);
}

// Applies the same rule as VerificaTitulosAprovados, but to the current row of `titulos` alone,
// reading its fields instead of counting in the database. A closed or empty query passes.
void VerificaTituloAtualAprovado(data::Query& titulos, const std::string& texto) {
    const data::Variant aprovacao = shell::LerConfiguracao("APROVACAO_PAGAMENTO");
    if (aprovacao.IsNull() || aprovacao.AsFloat() != 1 || !comNota(titulos)) return;
    const std::string situacao = titulos.FieldByName("SITUACAO_APROVACAO").AsString();
    if ((situacao != "A" && situacao != "V") || titulos.FieldByName("ORIGEM").AsString() == "P") return;
    const db::Value altera = direitoFuncionario(titulos.Session(), "ALTERAR_DISTRIBUICAO", "/*PRG #4044*/");
    if (!altera.isNull() && altera.asInt() == 0) informa(texto);
}

namespace {

void exigeDireitoDistribuicao(db::Session& s, const std::string& texto) {
    const db::Value permite = direitoFuncionario(s, "PERMITE_EXCLUIR_DISTRIB_FIN", "/*PRG #4050*/");
    // Here a missing employee row refuses, the opposite of the ALTERAR_DISTRIBUICAO checks, so
    // this right has to be granted explicitly.
    if (permite.isNull() || permite.asInt() == 0) informa(texto);
}

}  // namespace

void ExigeDataCustoEGravaPendente(data::Query& nota, const std::function<void()>& grava, const char* configuracao) {
    const data::Variant desde = shell::LerConfiguracao(configuracao);
    const data::Field& entrada = nota.FieldByName("DATA_ENTRADA");
    // Only an entry date before the configured one refuses: with a setting of 45000, 44999 is
    // stopped and 45000 passes. If either date is empty the check passes, whereas custoVigente
    // treats that case as not in effect.
    if (!desde.IsNull() && !entrada.IsNull() && desde.AsDateTime().serial > entrada.AsDateTime().serial) {
        ui::MessageDlg("Data de Entrada menor que a Data do Sistema de Custo!!!", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    if (editando(nota)) {
        grava();
        // If `grava` took the invoice out of edit state, it is put back, so an invoice that was
        // being edited still is when the caller continues.
        if (!editando(nota)) nota.Edit();
    }
}

void PaginaDistribuicao::Liga(data::UpdateSQL& upd, std::function<void(data::DataSet&)> aposInserir,
                              std::function<void(data::DataSet&)> antesGravar, std::function<void(data::DataSet&)> aposAbrir,
                              std::function<void(data::DataSet&)> aposRolar, std::function<void(data::DataSet&)> totalAposAbrir) const {
    // Line changes are held in the cache and written with the three statements below. `linhas`
    // keeps a pointer to `upd`, which must therefore outlive its use by the query.
    linhas.CachedUpdates = true;
    upd.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO,\n"
        " CODIGO_OBJETO_CUSTO, CODIGO_CONTA_CONTABIL, VALOR, ORIGEM)\n"
        "VALUES (:ID_NOTA_ENTRADA_CUSTO, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPENHO, :CODIGO_OBJETO_CUSTO, :CODIGO_CONTA_CONTABIL,\n"
        " :VALOR, :ORIGEM)");
    // The row is found by its id from before the edit. The invoice number and ORIGEM are not in
    // the SET list, so a change cannot move a line to another invoice or alter its origin.
    upd.ModifySQL.SetText(
        "UPDATE KORVA_MAT.NOTA_ENTRADA_CUSTO SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO,\n"
        " CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL, VALOR = :VALOR\n"
        "WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO");
    upd.DeleteSQL.SetText("DELETE FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO");
    linhas.UpdateObject = &upd;
    linhas.AfterInsert = std::move(aposInserir);
    linhas.BeforePost = std::move(antesGravar);
    linhas.AfterOpen = std::move(aposAbrir);
    linhas.AfterScroll = std::move(aposRolar);
    total.AfterOpen = std::move(totalAposAbrir);
    // Counts the lines of one invoice and commitment that also have a distribution at item level.
    // Modifica refuses the change when the count is above zero.
    validaAlteracao.SQL().SetText(
        "SELECT /*PRG #1754*/ COUNT(*) QTDE FROM KORVA_MAT.NOTA_ENTRADA_CUSTO C\n"
        "WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND C.CODIGO_EMPENHO = :CODIGO_EMPENHO\n"
        " AND EXISTS (SELECT 1 FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O\n"
        "              WHERE O.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA AND O.CODIGO_EMPENHO = C.CODIGO_EMPENHO)");
}

void PaginaDistribuicao::AposInserir(data::DataSet& ds) const {
    ds.FieldByName("ID_NOTA_ENTRADA_CUSTO").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.SQ_NOTA_ENTRADA_CUSTO"));
    ds.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    // M marks the line as entered by hand. Lines with origin A are the ones that Modifica refuses
    // and for which AposRolar disables deletion.
    ds.FieldByName("ORIGEM").SetAsString("M");
    // The total is reopened before it is read, so the proposed value reflects the current
    // remainder: with A_DISTRIBUIR at 400 the new line starts at 400, and with no total row it
    // starts at 0.
    reabre(total);
    ds.FieldByName("VALOR").SetValue(total.IsEmpty() ? data::Variant(0.0) : total.FieldByName("A_DISTRIBUIR").Value());
}

void PaginaDistribuicao::AposRolar(data::DataSet& ds) const {
    data::Query& r = nota();
    // For an invoice in situation F, the method leaves before touching the delete controls, which
    // keep the state they had.
    if (!comNota(r) || r.FieldByName("SITUACAO").AsString() == "F") return;
    reabre(total);
    // An empty set counts as manual and leaves deletion enabled; Exclui itself returns when there
    // is no line.
    const bool manual = ds.IsEmpty() || ds.FieldByName("ORIGEM").AsString() != "A";
    exclui->SetEnabled(manual);
    if (menuExclui) menuExclui->Enabled = manual;
}

// The due-date buttons follow the distribution once it applies: no title while value is left to
// distribute.
void PaginaDistribuicao::TotalAposAbrir(data::DataSet& ds, const BotoesTitulosDistribuicao& titulos) const {
    // The format is set before the exits below, so it also applies when the distribution is not in
    // effect. A column absent from the query is skipped.
    for (const char* c : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = ",0.00";
    data::Query& r = nota();
    // Without an invoice, or before the distribution's start date, the title buttons are left as
    // they are.
    if (!comNota(r) || !custoVigente(r)) return;
    const double resta = ds.IsEmpty() ? 0 : ds.FieldByName("A_DISTRIBUIR").AsFloat();
    titulos.grade->SetEnabled(true);
    // A remainder of either sign blocks the titles: 10 still to distribute and 10 too much both
    // disable the buttons.
    if (resta != 0) {
        titulos.todos(false);
        return;
    }
    const bool fixo = titulos.creditoAtivoPermanente;
    if (r.FieldByName("SITUACAO").AsString() != "F" && titulos.obrigatorioTituloPagar != 2) {
        titulos.todos(!fixo);
    } else {
        // The general switch comes first, so that the modify button's own state, set next, is the
        // one that remains. Of these buttons, modification alone can stay available in this
        // branch, unless the permanent asset credit fixes the titles.
        titulos.todos(false);
        titulos.modifica->SetEnabled(!fixo);
        if (titulos.menuModifica) titulos.menuModifica->Enabled = !fixo;
    }
}

void PaginaDistribuicao::Adiciona() const {
    // The button's state is the gate for the operation itself, so a call from another control
    // obeys it too.
    if (!adiciona->Enabled()) return;
    // 1. - 2.
    ExigeDataCustoEGravaPendente(nota(), grava);
    // 3.
    reabre(total);
    // Both tests are needed. A remainder of 0 with 500 distributed means the work is complete, but
    // 0 and 0 only means that nothing has been distributed yet, and that case goes on.
    if (!total.IsEmpty() && total.FieldByName("A_DISTRIBUIR").AsFloat() == 0 && total.FieldByName("VALOR_DISTRIBUIDO").AsFloat() > 0) {
        ui::MessageDlg("Não há mais Saldo a ser Distribuído!!!", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    // 4.
    if (!linhas.Active()) reabre(linhas);
    dialogo->NovoRegistro(linhas);
    reabre(total);
}

// The refusals based on where the line came from run before the button test, so the user gets the
// explanation even when the button is disabled. The permission checks come after that test.
void PaginaDistribuicao::Modifica(const std::function<void()>& antes) const {
    if (!linhas.Active() || linhas.IsEmpty()) return;
    data::Query& r = nota();
    db::Session& s = r.Session();
    // 1.
    reabre(validaAlteracao);
    validaAlteracao.Close();
    // The line's own commitment is bound while the query is closed, so that the next Open counts
    // for this line.
    validaAlteracao.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    validaAlteracao.ParamByName("CODIGO_EMPENHO").SetValue(linhas.FieldByName("CODIGO_EMPENHO").Value());
    validaAlteracao.Open();
    // A COUNT without grouping returns one row even when nothing matches, so QTDE can be read
    // without testing for an empty result.
    if (validaAlteracao.FieldByName("QTDE").AsInteger() > 0)
        informa("Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do item. "
                "Por favor, altere a distribuição pelo item !");
    // 2.
    if (linhas.FieldByName("ORIGEM").AsString() == "A")
        informa("Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do item.\r"
                "Caso deseje alterá-lo, verifique as configurações de Conta Contábil e Objeto de Custo do Material!");
    // 3.
    if (!modifica->Enabled()) return;
    // The callback runs once the line and the button allow the change but before the user's rights
    // are checked, so its effects can occur even if the change is then refused.
    if (antes) antes();
    // 4.
    exigeDireitoDistribuicao(s, "Usuário não possui permissão para alterar a Distribuição Financeira !");
    // 5.
    VerificaTitulosAprovados(r, "Usuário não possui permissão para alterar a Distribuição Financeira de Títulos Aprovados ou Vistados !");
    // 6. / 7.
    try {
        // Pending invoice edits are stored before the line dialog opens. An invoice in situation F
        // is not saved here.
        if (editando(r) && r.FieldByName("SITUACAO").AsString() != "F") {
            grava();
            if (!editando(r)) r.Edit();
        }
    } catch (const data::EAbort&) {
        // An abort has to pass through and end the whole operation. This handler stands before the
        // general one, which would otherwise report an abort as an error if it shares that base
        // type.
        throw;
    } catch (const std::exception& e) {
        ui::MessageDlgCaption("Atenção", e.what(), ui::mtWarning, {ui::mbOK});
        // Unlike an abort, another failure while saving does not end the change: the message is
        // shown, the unsaved invoice edits are dropped, and the line dialog opens over an invoice
        // back in edit state.
        if (editando(r)) r.Cancel();
        r.Edit();
    }
    dialogo->vchecaFormShow = false;
    dialogo->AlteraRegistro(linhas);
    reabre(total);
}

// There is no test of the line's origin here. Origin A is kept out by the disabled button, which
// AposRolar sets as the user moves through the lines, so the two methods must stay in step.
void PaginaDistribuicao::Exclui() const {
    if (!exclui->Enabled() || !linhas.Active() || linhas.IsEmpty()) return;
    data::Query& r = nota();
    // 1.
    exigeDireitoDistribuicao(r.Session(), "Usuário não possui permissão para excluir a Distribuição Financeira !");
    // 2.
    const char* const aprovados =
        "Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou Vistados !";
    // When a title query is set, only its current title can block the deletion; without one, the
    // titles of the whole invoice are considered.
    if (titulos)
        VerificaTituloAtualAprovado(*titulos, aprovados);
    else
        VerificaTitulosAprovados(r, aprovados);
    // 3.
    dialogo->ExcluiRegistro(linhas);
    // The total is read again so that the deleted value counts as undistributed.
    reabre(total);
}

// Sets the invoice's cost object by what the account demands. An account with both flags at 1
// imposes its own object and locks the field, another account with a cost centre leaves the choice
// to the user, and one without a cost centre clears the object.
void AplicaContaContabilNota(data::Query& r, const shell::ContaContabil& conta, ui::Control* botaoObjeto, ui::DBEdit* objeto) {
    if (!r.Active() || r.IsEmpty()) return;
    // The branches below write to invoice fields, which requires an edit or insert state.
    if (r.State() != data::DataSetState::Edit && r.State() != data::DataSetState::Insert) r.Edit();
    // Either control may be null. The flag works in opposite directions: free means an enabled
    // button and an edit that is not read-only.
    const auto trava = [botaoObjeto, objeto](bool livre) {
        if (botaoObjeto) botaoObjeto->SetEnabled(livre);
        if (objeto) objeto->ReadOnly = !livre;
    };
    data::Field* descricao = r.FindField("DESCRICAO_OBJETO_CUSTO");
    if (conta.possui_centro_custo == 1 && conta.possui_objeto_custo == 1) {
        const data::Variant codigo = distribuicao::Variante(conta.codigo_objeto_custo);
        r.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(codigo);
        if (descricao) descricao->SetValue(shell::BuscaValorTabela("KORVA_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO", codigo));
        trava(false);
    } else if (conta.possui_centro_custo != 0) {
        // With flags 1 and 0, for example, the controls are released and the current object stays.
        // In situation F they are not touched.
        if (r.FieldByName("SITUACAO").AsString() != "F") trava(true);
    } else {
        r.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
        if (descricao) descricao->Clear();
        trava(false);
    }
}

namespace {


using apoio::vazio;

// A number typed whole into a plain edit.
bool numeroDigitado(const std::string& texto, double& numero) {
    // This test is not redundant: for an empty text strtod stops at the terminating zero, which
    // the last line would accept as a valid 0.
    if (texto.empty()) return false;
    char* fim = nullptr;
    numero = std::strtod(texto.c_str(), &fim);
    // The number counts only if parsing reached the end of the text: "12" is accepted, while "12a"
    // stops at the "a" and is refused. `numero` may have been overwritten even when the result is
    // false.
    return fim && *fim == '\0';
}

void descricao(data::Query& nota, const char* campo, const data::Variant& v) {
    // Forms whose query lacks this description column are served too, since a missing field is
    // skipped.
    if (data::Field* d = nota.FindField(campo)) d->SetValue(v);
}

}  // namespace

void SaiDoEmpenhoNota(data::Query& nota, ui::Control* edit, bool unificado, const std::function<void(const db::Value&)>& conta,
                      const char* sqlEmpenho) {
    if (!editando(nota)) return;
    data::Field& codigo = nota.FieldByName("CODIGO_EMPENHO");
    // The description is written before the test for an empty code, so clearing the code also
    // replaces the text of the previous commitment.
    descricao(nota, "DESCRICAO_EMPENHO", shell::BuscaValorTabela("KORVA_GER.Empenho", "Descricao", "Codigo_Empenho", codigo.Value()));
    if (vazio(codigo)) return;
    const db::Value chave = distribuicao::ValorBanco(codigo.Value());
    // `conta` must hold a callable when `unificado` is true, because calling an empty
    // std::function throws. It runs before the active checks, so a commitment refused below has
    // already been passed to it.
    if (unificado) conta(chave);
    // `sqlEmpenho` must take :CODIGO_EMPENHO and return the active flag in its first column and
    // the flag for financial use in the second. No row, or a null flag, is accepted; only an
    // explicit 0 refuses.
    const db::ResultSet e = nota.Session().query(sqlEmpenho, {{"CODIGO_EMPENHO", chave}});
    if (e.empty()) return;
    if (!e.rows[0][0].isNull() && e.rows[0][0].asDouble() == 0)
        apoio::recusaNoEdit(edit, unificado ? "Conta Contábil Desativada!!" : "Empenho Desativado!!");
    if (!e.rows[0][1].isNull() && e.rows[0][1].asDouble() == 0)
        apoio::recusaNoEdit(edit, unificado ? "Conta Contábil não ativada para Financeiro!!" : "Empenho não ativado para Financeiro!!");
}

void SaiDoObjetoCustoNota(data::Query& nota, ui::Control* edit) {
    if (!editando(nota)) return;
    data::Field& codigo = nota.FieldByName("CODIGO_OBJETO_CUSTO");
    descricao(nota, "DESCRICAO_OBJETO_CUSTO",
              shell::BuscaValorTabela("KORVA_GER.Objeto_Custo", "Descricao", "Codigo_Objeto_Custo", codigo.Value()));
    if (vazio(codigo)) return;
    const data::Variant ativo = shell::BuscaValorTabela("KORVA_GER.Objeto_Custo", "Ativo", "Codigo_Objeto_Custo", codigo.Value());
    // Stricter than the commitment check: a null flag also refuses the cost object.
    if (ativo.IsNull() || ativo.AsFloat() == 0) apoio::recusaNoEdit(edit, "Objeto de Custo não esta Ativo!!");
}

std::string DescricaoTabelaRateio(double tabela) {
    const data::Variant d = shell::BuscaValorTabela("KORVA_GER.TABELA_RATEIO", "DESCRICAO", "ID_TABELA_RATEIO", data::Variant(tabela));
    return d.IsNull() ? std::string() : d.AsString();
}

void SaiDaTabelaRateio(ui::Edit* edit, ui::Label* rotulo) {
    double tabela = 0;
    // Text that is not a whole number empties the label, so the description of an earlier table
    // does not stay beside it.
    rotulo->SetCaption(numeroDigitado(edit->Text(), tabela) ? DescricaoTabelaRateio(tabela) : std::string());
}

// Returns true only after the insert has been executed; an invalid number or a declined question
// gives false with nothing written.
bool IncluiRateioDaTabela(data::Query& nota, ui::Edit* edit, const ui::Label* rotulo, const char* sqlInclui) {
    double tabela = 0;
    if (!numeroDigitado(edit->Text(), tabela)) return false;
    // The question shows the label's text without a new look-up, so the label must already match
    // the number typed, as SaiDaTabelaRateio leaves it. Without a label the description is fetched
    // here.
    const std::string descricao = rotulo ? rotulo->Caption() : DescricaoTabelaRateio(tabela);
    if (ui::MessageDlg("Deseja incluir a Distribuição Financeira com base na Tabela " + descricao + "?", ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return false;
    // The statement passed in must use exactly these two parameter names. The table number comes
    // from the edit, not from the label.
    nota.Session().execute(sqlInclui, {{"p_id_tabela_rateio", tabela},
                                       {"p_sequencial_nota_entrada", nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
    return true;
}

void AplicaTipoDocumentosRelacionados(data::Query& nota, ui::Control* manual, bool manualLivre, ui::DBGrid* grade,
                                      data::Query& parametros) {
    const std::string tipo = nota.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").AsString();
    if (tipo != "NE") {
        if (manual) {
            manual->SetVisible(false);
            manual->SetEnabled(false);
        }
        data::Field& rateio = nota.FieldByName("RATEIO_MANUAL");
        // The invoice is put into edit only if the field is null or not yet 0, so merely showing
        // an invoice that already has 0 does not modify it.
        if (rateio.IsNull() || rateio.AsFloat() != 0) {
            if (!editando(nota)) nota.Edit();
            rateio.SetAsFloat(0);
        }
        // The cast gives null for a missing control or one that is not a check box, and the tick
        // is then left alone.
        if (auto* caixa = dynamic_cast<ui::CheckBox*>(manual); caixa && caixa->Checked()) caixa->SetChecked(false);
    } else if (manual) {
        manual->SetVisible(true);
        // For type NE the control is shown in any case, but the caller decides through
        // `manualLivre` whether it can be used.
        manual->SetEnabled(manualLivre);
    }
    if (!grade) return;
    const data::Field* frete = nota.FindField("EH_FRETE");
    const data::Field* fechamento =
        parametros.Active() && !parametros.IsEmpty() ? parametros.FindField("FECHAMENTO_FRETE_FATURAMENTO") : nullptr;
    // The freight column needs type NS, a freight flag of 1 on the invoice and the parameter at 1.
    // A missing field, a null or an empty parameter query hides it.
    const bool mostraFrete = tipo == "NS" && frete && !frete->IsNull() && frete->AsFloat() == 1 && fechamento && !fechamento->IsNull() &&
                             fechamento->AsFloat() == 1;
    for (ui::GridColumn& c : grade->Columns)
        if (c.FieldName == "VALOR_FRETE") c.Visible = mostraFrete;
}

}  // namespace invoices
