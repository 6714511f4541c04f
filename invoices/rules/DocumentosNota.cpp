/*
 * Connects the document pages of an incoming invoice (purchase orders, related documents,
 * attachments, equipment history) to their datasets, dialogs and rules. The `Liga` functions close
 * a dataset, give it its statements and cached updates and leave it closed, so they must run
 * before the page opens its list. Page actions work on the shared header record `nota`: where a
 * new row needs the invoice's key, they save the header's pending changes first and then run the
 * dialog. The insertion rules fill a new row from that header, and the rules run before posting
 * check and complete it, stopping the post through `ui::Abort`.
 */
#include "invoices/rules/DocumentosNota.h"

#include <cmath>
#include <optional>
#include <string>

#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"
#include "invoices/rules/ValoresCampo.h"
#include "invoices/documents/AnexosNota.h"
#include "invoices/documents/DocumentosRelacionados.h"
#include "invoices/documents/OrdensNota.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_DetailGrid2.h"
#include "shell/forms/C_DetailGrid5.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace invoices {

namespace {

namespace doc = documentos;

void informa(const std::string& texto, ui::DialogKind tipo = ui::mtInformation) { ui::MessageDlg(texto, tipo, {ui::mbOK}); }

// A missing key becomes 0, both for null and for empty text, so statements fed by this receive 0
// and not null. Where absence must stay distinct from a real 0, `opcional` is used instead.
double chave(const data::Field& f) { return f.IsNull() || f.AsString().empty() ? 0 : f.AsFloat(); }

// Takes the pointer `FindField` returns, so a column the query lacks, a null and an empty text
// give the same empty result. A stored 0 remains a value.
std::optional<double> opcional(const data::Field* f) {
    if (!f || f->IsNull() || f->AsString().empty()) return std::nullopt;
    return f->AsFloat();
}

// Null alone counts as absent here; unlike the field overload, empty text is not tested for.
std::optional<double> opcional(const data::Variant& v) {
    if (v.IsNull()) return std::nullopt;
    return v.AsFloat();
}

// A row being inserted counts as editing too, so the many `if (!editando(x)) x.Edit()` guards
// leave a fresh insertion as it is.
bool editando(const data::DataSet& ds) {
    return ds.State() == data::DataSetState::Edit || ds.State() == data::DataSetState::Insert;
}

// The serial's fraction is the time of day; dropping it makes 45000.75 and 45000.0 print the same
// date.
std::string dia(double serial) { return data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(serial)}); }

const char* const kVariasOrdens =
    "Operação não permitida! Está configurado nos Parâmetros Nota Entrada que não permite Várias Ordens de Compra"
    " para a mesma nota fiscal. Por favor verifique.";

// Marked as not returning, which is what lets callers write `if (!ordem) recusa(...)` and use
// `*ordem` straight after. It depends on `ui::Abort` leaving by other means than a return.
[[noreturn]] void recusa(const std::string& texto) {
    informa(texto, ui::mtError);
    ui::Abort();
}

}  // namespace

// Builds the save as a callable instead of running it, hence the second pair of parentheses at the
// call sites. It holds `nota` by reference, so the header must outlive it, while `grava` is moved
// in. With `sempre` false a header that is merely being browsed is left alone; with `sempre` true
// it is put in edit first, so `grava` runs either way.
std::function<void()> GravaPendente(data::Query& nota, std::function<void()> grava, bool sempre) {
    return [&nota, grava = std::move(grava), sempre] {
        if (!editando(nota)) {
            if (!sempre) return;
            nota.Edit();
        }
        grava();
        // Saving may post the header and leave it browsing; it goes back to edit so the user can
        // go on. When `grava` throws, this is not reached and the exception passes through.
        if (!editando(nota)) nota.Edit();
    };
}

// --- delivered purchase orders ---

void LigaOrdensGado(data::Query& ordens, data::UpdateSQL& upd, const char* modifica) {
    // The old result has to be closed before the statement is replaced. The dataset stays closed
    // afterwards, and opening it is up to the caller.
    ordens.Close();
    ordens.SQL().SetText(doc::SqlOrdensCompraGado());
    // Posted rows stay in memory until the dataset's updates are applied through `upd`. No event
    // that applies them is set here, unlike in `LigaOrdensEntregues`, so the owner must do it.
    // `upd` is kept by address and must outlive the dataset's use of it.
    ordens.CachedUpdates = true;
    upd.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO (ID_NOTA_ENTRADA_ORD_COMP_GADO, SEQUENCIAL_NOTA_ENTRADA,"
        " ID_ORDEM_COMPRA_GADO) VALUES (:ID_NOTA_ENTRADA_ORD_COMP_GADO, :SEQUENCIAL_NOTA_ENTRADA, :ID_ORDEM_COMPRA_GADO)");
    // The update statement is the one part that varies between callers; insertion and deletion are
    // fixed.
    upd.ModifySQL.SetText(modifica);
    upd.DeleteSQL.SetText(
        "DELETE FROM KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO WHERE ID_NOTA_ENTRADA_ORD_COMP_GADO = :OLD_ID_NOTA_ENTRADA_ORD_COMP_GADO");
    ordens.UpdateObject = &upd;
}

// Unlinks the supply order from the invoice and does not delete it: its row stays with a null
// invoice. The update goes straight through the session, past the dataset, so the list has to be
// reopened before the row disappears from it.
void RemoveOrdemAbastecimento(data::Query& nota, data::Query& ordens, const std::function<void(data::Query&)>& reabre) {
    if (!ordens.Active() || ordens.IsEmpty()) return;
    if (ui::MessageDlg("Deseja remover a Ordem de Abastecimento selecionada?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    nota.Session().execute(
        "UPDATE KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE ID_CTE_VIAGEM_ABASTECIMENTO = :ID",
        {{"ID", chave(ordens.FieldByName("ID_CTE_VIAGEM_ABASTECIMENTO"))}});
    reabre(ordens);
}

void LigaOrdensEntregues(data::Query& ordens, data::UpdateSQL& upd, std::function<data::Query&()> nota,
                         std::function<void(data::DataSet&)> antesGravar) {
    ordens.Close();
    ordens.SQL().SetText(doc::SqlOrdemCompraEntregue());
    ordens.CachedUpdates = true;
    // The row's own key is drawn from the sequence inside the statement, so the dataset does not
    // supply it. Update and deletion accordingly find the row by its old invoice, year and order
    // number.
    upd.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA,"
        " NUMERO_ORDEM_COMPRA) VALUES (KORVA_MAT.SQ_ORDEM_COMPRA_ENTREGUE.NEXTVAL, :SEQUENCIAL_NOTA_ENTRADA, :ANO_ORDEM_COMPRA,"
        " :NUMERO_ORDEM_COMPRA)");
    // A stored null year matches whatever the old year was. Changing order 15 of 2023 reaches rows
    // of that invoice with number 15 whose year is 2023 or null. If the old year itself is null,
    // the equality is not true and just the null-year rows match.
    upd.ModifySQL.SetText(
        "UPDATE KORVA_MAT.ORDEM_COMPRA_ENTREGUE SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,"
        " ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA"
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND (ANO_ORDEM_COMPRA IS NULL OR ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA)"
        " AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA");
    upd.DeleteSQL.SetText(
        "DELETE FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"
        " AND (ANO_ORDEM_COMPRA IS NULL OR ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA) AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA");
    ordens.UpdateObject = &upd;
    ordens.AfterOpen = [&ordens](data::DataSet&) {
        if (data::Field* v = ordens.FindField("VALOR_TOTAL")) v->DisplayFormat = "###,###,##0.00";
    };
    // `nota` is a function called at the moment of insertion, so the new row takes the key of the
    // header current then, not of the one current when the events were set.
    ordens.AfterInsert = [nota](data::DataSet& ds) {
        ds.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    };
    ordens.BeforePost = std::move(antesGravar);
    // Makes each post or deletion reach the database at once despite the cached updates.
    // `ApplyUpdates` runs the statements, and `CommitUpdates` then clears the pending marks so the
    // next post does not send the same rows again. If applying throws, the marks stay and the
    // change is still pending.
    const auto guarda = [&ordens](data::DataSet&) {
        ordens.ApplyUpdates();
        ordens.CommitUpdates();
    };
    ordens.AfterPost = guarda;
    ordens.AfterDelete = guarda;
}

// Turns the order number as typed (`NUMERO_ORDEM`) into the stored pair of number and year,
// refusing the row when it cannot. Refusals leave by `ui::Abort`, so the row is not posted and
// stays open for correction.
void OrdemEntregueAntesGravar(data::Query& nota, data::DataSet& ds, bool validaEmissao) {
    db::Session& s = nota.Session();
    const double sequencial = chave(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA"));
    const std::string numero = shell::TrimTexto(ds.FieldByName("NUMERO_ORDEM").AsString());
    // Tested before the lookup, so where the company does not allow several orders the user gets
    // that message even if the typed order does not exist. A blank number skips this test and
    // stops just below.
    if (!numero.empty() && !doc::PermiteVariasOrdens(s, chave(nota.FieldByName("CODIGO_EMPRESA"))) &&
        doc::PossuiOrdemEntregue(s, sequencial))
        recusa(kVariasOrdens);
    // A blank number stops the post without a message; nothing after this line has to deal with an
    // empty text.
    if (numero.empty()) ui::Abort();
    const auto ordem = doc::LocalizaOrdem(s, sequencial, numero, false);
    if (!ordem) recusa("Ordem compra inexistente ou não pertence ao mesmo fornecedor da nota !");
    ds.FieldByName("NUMERO_ORDEM_COMPRA").SetAsFloat(ordem->numeroOrdemCompra);
    ds.FieldByName("ANO_ORDEM_COMPRA").SetAsFloat(ordem->anoOrdemCompra);
    // Looked up with `FindField` because not every dataset using this rule need carry these two
    // columns; where one is missing it is skipped.
    if (data::Field* e = ds.FindField("CODIGO_EMPENHO")) e->SetValue(apoio::variante(ordem->codigoEmpenho));
    if (data::Field* p = ds.FindField("PRAZO_PAGAMENTO")) p->SetValue(apoio::variante(ordem->prazoPagamento));
    const data::Field& emissao = nota.FieldByName("DATA_EMISSAO");
    // Whole days are compared: an order at 45000.9 against an invoice at 45000.2 passes, since
    // both floor to 45000, while an order at 45001.1 is refused. A missing date on either side
    // passes. The row's fields are already filled by now, but the abort keeps them from being
    // posted.
    if (validaEmissao && !emissao.IsNull() && !ordem->dataEmissao.isNull() &&
        std::floor(ordem->dataEmissao.asDouble()) > std::floor(emissao.AsDateTime().serial))
        recusa("A emissão da ordem compra (" + dia(ordem->dataEmissao.asDouble()) + ") não pode ser maior que a emissão da nota (" +
               dia(emissao.AsDateTime().serial) + ") !");
}

void AtualizaTotaisOrdens(data::Query& nota, const std::function<void()>& descontos, const std::function<void()>& acrescimos) {
    // The sums are asked for by session and invoice key alone, so order lines still waiting in a
    // dataset do not count. Apply them before calling this.
    const doc::TotaisOrdens t = doc::TotaisDasOrdens(nota.Session(), chave(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA")));
    if (!editando(nota)) nota.Edit();
    nota.FieldByName("TOTAL_PRODUTOS").SetAsFloat(t.produtos);
    nota.FieldByName("VALOR_SERVICO").SetAsFloat(t.servicos);
    nota.FieldByName("VALOR_IPI").SetAsFloat(t.ipi);
    // Read back from the header, so the conditions below test what the record now holds.
    const double produtos = nota.FieldByName("TOTAL_PRODUTOS").AsFloat();
    const double servicos = nota.FieldByName("VALOR_SERVICO").AsFloat();
    // `&&` binds tighter than `||`. With products 100, services 0 and discounts 5, 5 is written;
    // with products 100, services 0 and discounts 0, the field keeps its value; with services
    // above 0 the total is written even when it is 0. The callback runs after the field is set, so
    // it can work from the new value.
    if ((t.descontos > 0 && produtos > 0) || servicos > 0) {
        nota.FieldByName("DESCONTOS").SetAsFloat(t.descontos);
        descontos();
    }
    // Same condition as for the discounts, with the additions' total and its own callback.
    if ((t.acrescimos > 0 && produtos > 0) || servicos > 0) {
        nota.FieldByName("DESPESAS_ACESSORIAS").SetAsFloat(t.acrescimos);
        acrescimos();
    }
}

void DialogoOrdemCompra::LimpaRotulos() const {
    for (ui::Label* l : {data, processo, valor}) l->SetCaption("");
}

namespace {

// The supplier's head office stands for its whole group when the invoice names one.
std::string CnpjDoGrupo(const data::DataSet& nota) {
    const data::Field* matriz = nota.FindField("CGC_MATRIZ");
    const std::string cgcMatriz = matriz ? shell::TrimTexto(matriz->AsString()) : "";
    if (!cgcMatriz.empty()) return cgcMatriz;
    // Without a head office the supplier's own registration is used as it stands. When the dataset
    // has neither column the result is empty text.
    const data::Field* proprio = nota.FindField("CGC_FORNECEDOR");
    return proprio ? proprio->AsString() : "";
}

}  // namespace

// Lets the user pick an order in the shared search form and puts its number in `NUMERO_ORDEM`. It
// does not fill the year and stored number; `SaiNumero` resolves those. Returns false, with the
// row untouched, when there is no search form or nothing was chosen.
bool DialogoOrdemCompra::Pesquisa() const {
    auto* p = shell::forms::F_PesquisaGlobal;
    if (!p) return false;
    // The form is one global object used for other searches too, so its query and options are set
    // again here before it opens.
    p->Query.Close();
    p->Query.SQL().SetText(doc::SqlPesquisaOrdensCompra());
    p->Query.ParamByName("fornecedor").SetAsString(CnpjDoGrupo(nota));
    p->Query.ParamByName("data_emissao").SetValue(nota.FieldByName("DATA_EMISSAO").Value());
    p->Query.ParamByName("codigo_empresa").SetValue(nota.FieldByName("CODIGO_EMPRESA").Value());
    p->ResultField = 2;
    p->WordSearch = false;
    p->Width = 750;
    const data::Variant escolhida = p->Open();
    if (escolhida.IsNull()) return false;
    if (!editando(ordens)) ordens.Edit();
    ordens.FieldByName("NUMERO_ORDEM").SetAsString(escolhida.AsString());
    return true;
}

// Resolves the typed number against the open orders, shows the order's date, process and value,
// and fills its year and stored number. With `soEmEdicao` set, leaving the box while the row is
// just being browsed does nothing, so moving through the page does not start an edit.
void DialogoOrdemCompra::SaiNumero() const {
    if (!ordens.Active() || (soEmEdicao && !editando(ordens))) return;
    const std::string texto = numero->Text();
    // Text in the box is copied to the field first, since the field may not have received it yet.
    // A blank box does not erase the field: with an empty box and "15" in the field, 15 is still
    // looked up.
    if (!shell::TrimTexto(texto).empty()) {
        if (!editando(ordens)) ordens.Edit();
        ordens.FieldByName("NUMERO_ORDEM").SetAsString(texto);
    }
    const std::string digitado = ordens.FieldByName("NUMERO_ORDEM").AsString();
    if (shell::TrimTexto(digitado).empty()) return;
    const data::Variant emissao = nota.FieldByName("DATA_EMISSAO").Value();
    // The supplier's group and the invoice's issue date narrow the search; an invoice without a
    // date passes a null, not a date of 0.
    const auto ordem = doc::LocalizaOrdemAberta(nota.Session(), digitado, CnpjDoGrupo(nota),
                                                emissao.IsNull() ? db::Value() : db::Value::dateTime(emissao.AsDateTime().serial));
    if (!ordem) {
        // This warns without aborting, so the user can leave the box. The cleared number is what
        // later stops the row, because `OrdemEntregueAntesGravar` refuses to post a blank one.
        ui::MessageDlg("Ordem de Compra não cadastrada ou já baixada!", ui::mtWarning, {ui::mbOK});
        if (!editando(ordens)) ordens.Edit();
        ordens.FieldByName("NUMERO_ORDEM").Clear();
        return;
    }
    data->SetCaption(ordem->dataEmissao.isNull() ? "" : dia(ordem->dataEmissao.asDouble()));
    processo->SetCaption(ordem->processo.isNull() ? "" : ordem->processo.asString());
    valor->SetCaption(ordem->valor.isNull() ? "" : data::FormatFloat("###,###,##0.00", ordem->valor.asDouble()));
    if (!editando(ordens)) ordens.Edit();
    ordens.FieldByName("ANO_ORDEM_COMPRA").SetAsFloat(ordem->anoOrdemCompra);
    ordens.FieldByName("NUMERO_ORDEM_COMPRA").SetAsFloat(ordem->numeroOrdemCompra);
}

void DialogoOrdemCompra::GeraItens(const std::function<void()>& grava) const {
    // Generation is given nothing but keys, so a pending order line must be saved before it runs.
    // The row then returns to edit, the state it was found in.
    if (editando(ordens)) {
        grava();
        ordens.Edit();
    }
    db::Session& s = ordens.Session();
    try {
        doc::GeraItemEntradaOrdem(s, chave(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA")), chave(ordens.FieldByName("ANO_ORDEM_COMPRA")),
                                  chave(ordens.FieldByName("NUMERO_ORDEM_COMPRA")));
    } catch (...) {
        // Undoes what a failed generation left in the open transaction, along with anything else
        // not yet committed there, and rethrows so the caller still sees the error. The
        // `inTransaction` test avoids a rollback with nothing open.
        if (s.inTransaction()) s.rollback();
        throw;
    }
}

// --- related documents ---

void LigaDocumentosRelacionados(data::Query& linhas, data::UpdateSQL& upd, std::function<void(data::DataSet&)> aposInserir,
                                std::function<void(data::DataSet&)> antesGravar) {
    // Sets up the related documents' list. No event here applies the cached updates, so posted
    // rows wait until the owner of the dataset applies them.
    linhas.Close();
    linhas.SQL().SetText(doc::SqlDocumentosRelacionados());
    linhas.CachedUpdates = true;
    // `DECODE(x, 0, NULL, x)` stores a 0 as null, which is why `AntesGravar` can write 0 into the
    // invoice column a row does not use. The `NP_` columns are kept for kind 'P' alone: a row of
    // kind 'S' stores null in them whatever the dataset holds.
    upd.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA_RELACIONADA,"
        " NOTA_SAIDA_RELACIONADA, ID_NOTA_FISCAL_PRODUTOR, TIPO, ID_RECEBIMENTO_GADO, VALOR_RATEIO, SEQUENCIAL_ROMANEIO,"
        " NP_MODELO_DOCUMENTO_FISCAL, NP_ESPECIE, NP_CHAVE_ACESSO, NP_NUMERO_NOTA_FISCAL_PRODUTOR, NP_SERIE, NP_ID_PROPRIEDADE_RURAL,"
        " NP_ID_ENTIDADE, NP_DATA_EMISSAO, ID_CTE)\n"
        "VALUES (:ID_NOTA_ENTRADA_DOCUMENTOS, :SEQUENCIAL_NOTA_ENTRADA, DECODE(:NOTA_ENTRADA_RELACIONADA, 0, NULL, :NOTA_ENTRADA_RELACIONADA),"
        " DECODE(:NOTA_SAIDA_RELACIONADA, 0, NULL, :NOTA_SAIDA_RELACIONADA), :ID_NOTA_FISCAL_PRODUTOR, :TIPO_LINHA, :ID_RECEBIMENTO_GADO,"
        " :VALOR_RATEIO, :SEQUENCIAL_ROMANEIO,"
        " DECODE(:TIPO_LINHA, 'P', :NP_MODELO_DOCUMENTO_FISCAL, NULL), DECODE(:TIPO_LINHA, 'P', :ESPECIE, NULL), DECODE(:TIPO_LINHA, 'P', :CHAVE_ACESSO, NULL),"
        " DECODE(:TIPO_LINHA, 'P', :NUMERO_DOCUMENTO, NULL), DECODE(:TIPO_LINHA, 'P', :SERIE, NULL), DECODE(:TIPO_LINHA, 'P', :NP_ID_PROPRIEDADE_RURAL, NULL),"
        " DECODE(:TIPO_LINHA, 'P', :NP_ID_ENTIDADE, NULL), DECODE(:TIPO_LINHA, 'P', :DATA_EMISSAO, NULL), :ID_CTE)");
    // The conditions read the stored `TIPO` column, not `:TIPO_LINHA`, and `TIPO` itself is not
    // among the columns set. A row therefore keeps the kind it was inserted with, even if
    // `AntesGravar` put another one in the dataset.
    upd.ModifySQL.SetText(
        "UPDATE KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS SET NOTA_ENTRADA_RELACIONADA = DECODE(:NOTA_ENTRADA_RELACIONADA, 0, NULL, :NOTA_ENTRADA_RELACIONADA),"
        " NOTA_SAIDA_RELACIONADA = DECODE(:NOTA_SAIDA_RELACIONADA, 0, NULL, :NOTA_SAIDA_RELACIONADA),"
        " ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR, ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO, VALOR_RATEIO = :VALOR_RATEIO,"
        " SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,"
        " NP_MODELO_DOCUMENTO_FISCAL = DECODE(TIPO, 'P', :NP_MODELO_DOCUMENTO_FISCAL, NULL), NP_ESPECIE = DECODE(TIPO, 'P', :ESPECIE, NULL),"
        " NP_CHAVE_ACESSO = DECODE(TIPO, 'P', :CHAVE_ACESSO, NULL), NP_NUMERO_NOTA_FISCAL_PRODUTOR = DECODE(TIPO, 'P', :NUMERO_DOCUMENTO, NULL),"
        " NP_SERIE = DECODE(TIPO, 'P', :SERIE, NULL), NP_ID_PROPRIEDADE_RURAL = DECODE(TIPO, 'P', :NP_ID_PROPRIEDADE_RURAL, NULL),"
        " NP_ID_ENTIDADE = DECODE(TIPO, 'P', :NP_ID_ENTIDADE, NULL), NP_DATA_EMISSAO = DECODE(TIPO, 'P', :DATA_EMISSAO, NULL), ID_CTE = :ID_CTE\n"
        "WHERE ID_NOTA_ENTRADA_DOCUMENTOS = :OLD_ID_NOTA_ENTRADA_DOCUMENTOS");
    upd.DeleteSQL.SetText("DELETE FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE ID_NOTA_ENTRADA_DOCUMENTOS = :OLD_ID_NOTA_ENTRADA_DOCUMENTOS");
    linhas.UpdateObject = &upd;
    linhas.AfterOpen = [](data::DataSet& ds) { RegrasDocumentosRelacionados::AposAbrir(ds); };
    linhas.AfterInsert = std::move(aposInserir);
    linhas.BeforePost = std::move(antesGravar);
}

// With the flags off, an invoice found by lookup is not kept in the dialog, the repetition check
// on outgoing invoices also runs when a row is changed, a whole loading list still needs a manual
// share, and producer columns are not cleared for lack of a property.
const PerfilDocumentosRelacionados& PerfilDocumentosNovo() {
    static const PerfilDocumentosRelacionados p{"KORVA_MAT.SQ_NOTA_ENTRADA_DOCUMENTOS", false, false, false, false};
    return p;
}

// The opposite choice for those same behaviours, with the same sequence under a lower-case name.
// Like the other profile it is one static object, so the reference stays valid.
const PerfilDocumentosRelacionados& PerfilDocumentosPrimeiraGeracao() {
    static const PerfilDocumentosRelacionados p{"korva_mat.sq_nota_entrada_documentos", true, true, true, true};
    return p;
}

void RegrasDocumentosRelacionados::AposAbrir(data::DataSet& ds) {
    for (const char* f : {"VALOR_TOTAL", "VALOR_FRETE", "VALOR_RATEIO"})
        if (data::Field* c = ds.FindField(f)) c->DisplayFormat = "0.00";
    // The mask splits the key's 44 digits into groups of 2, 4, 14, 2, 3, 9, 9 and 1. The `0` after
    // the first semicolon keeps the separators out of the stored value, and `_` stands for a digit
    // not typed yet.
    if (data::Field* c = ds.FindField("CHAVE_ACESSO")) c->EditMask = "99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_";
}

// Runs the dialog and then reopens and redraws the list whether it ended well or threw, so the
// screen does not keep a half-edited row. The exception continues after the refresh.
void AcoesDocumentosRelacionados::roda(bool nova) const {
    try {
        dialogo(nova);
    } catch (...) {
        reabre(linhas);
        exibe();
        throw;
    }
    reabre(linhas);
    exibe();
}

void AcoesDocumentosRelacionados::Adiciona(const ui::Control& botao) const {
    if (!botao.Enabled()) return;
    // `sempre` is left out, so a header being browsed is not put in edit just to add a document.
    GravaPendente(nota, grava)();
    reabre(linhas);
    roda(true);
}

void AcoesDocumentosRelacionados::Modifica(const ui::Control& botao) const {
    if (!botao.Enabled() || !linhas.Active() || linhas.IsEmpty()) return;
    // Has to come before the save: it tests whether the header is in edit, and `GravaPendente`
    // leaves it in edit, so run afterwards it would refuse on a header that was only being
    // browsed.
    if (RegrasDocumentosRelacionados::RecusaAlterarInconsistencia(nota, linhas)) return;
    // Saving and reopening lose the cursor's place, so the row's key is kept and used to stand on
    // it again before the dialog opens.
    const double linha = chave(linhas.FieldByName("ID_NOTA_ENTRADA_DOCUMENTOS"));
    GravaPendente(nota, grava, true)();
    reabre(linhas);
    linhas.Locate("ID_NOTA_ENTRADA_DOCUMENTOS", data::Variant(linha));
    roda(false);
}

// Deletes by key directly through the session, not through the cached updates, and without saving
// the header. The list is reopened because the dataset does not know the row is gone.
void AcoesDocumentosRelacionados::Exclui(const ui::Control& botao) const {
    if (!botao.Enabled() || !linhas.Active() || linhas.IsEmpty()) return;
    if (ui::MessageDlg("Confirma exclusão do registro?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes) return;
    nota.Session().execute("DELETE FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE ID_NOTA_ENTRADA_DOCUMENTOS = :ID",
                           {{"ID", chave(linhas.FieldByName("ID_NOTA_ENTRADA_DOCUMENTOS"))}});
    reabre(linhas);
    exibe();
}

// Returns true when the change was refused and the user told. The refusal applies while the header
// is in edit; under insertion or browsing the row passes.
bool RegrasDocumentosRelacionados::RecusaAlterarInconsistencia(const data::Query& nota, const data::Query& linhas) {
    if (linhas.FieldByName("TIPO").AsString() != "Inconsistência" || nota.State() != data::DataSetState::Edit) return false;
    ui::MessageDlg("Operação Não Permitida! Não é possível alterar este registro pois não foi encontrado no sistema após a"
                   " importação!Por favor, exclua e lance-o novamente!",
                   ui::mtWarning, {ui::mbOK});
    return true;
}

void RegrasDocumentosRelacionados::AposInserir(data::DataSet& ds, const std::function<double()>& pendente) const {
    data::Query& r = nota;
    // The key is drawn at insertion, so the row can be identified before it is stored; a cancelled
    // row leaves a gap in the sequence.
    ds.FieldByName("ID_NOTA_ENTRADA_DOCUMENTOS").SetAsFloat(shell::ProximoSequencial(perfil.sequencia));
    // Under manual sharing the new row starts with the amount `pendente` reports.
    if (r.FieldByName("RATEIO_MANUAL").AsString() == "1") ds.FieldByName("VALOR_RATEIO").SetAsFloat(pendente());
    if (r.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").AsString() != "NP") return;
    ds.FieldByName("ESPECIE").SetAsString("NFP");
    const data::Field& fornecedor = r.FieldByName("CODIGO_FORNECEDOR");
    const data::Field* propriedade = r.FindField("ID_PROPRIEDADE_RURAL");
    // The supplier is proposed as the producer when the header names both a supplier and a rural
    // property. With one of them missing, the profile decides whether the producer columns are
    // blanked or left as they are.
    if (!fornecedor.IsNull() && propriedade && !propriedade->IsNull()) {
        ds.FieldByName("CODIGO_ENTIDADE").SetValue(fornecedor.Value());
        if (const data::Field* n = r.FindField("RAZAO_SOCIAL_FORNECEDOR")) ds.FieldByName("CLIENTE_FORNECEDOR").SetValue(n->Value());
        ds.FieldByName("NP_ID_PROPRIEDADE_RURAL").SetValue(propriedade->Value());
        if (const data::Field* d = r.FindField("DESC_PROPRIEDADE_RURAL")) ds.FieldByName("DESC_PROPRIEDADE_RURAL").SetValue(d->Value());
    } else if (perfil.limpaProdutorSemPropriedade) {
        for (const char* c : {"CODIGO_FORNECEDOR", "CLIENTE_FORNECEDOR", "NP_ID_PROPRIEDADE_RURAL", "DESC_PROPRIEDADE_RURAL"})
            ds.FieldByName(c).Clear();
    }
    ds.FieldByName("DATA_EMISSAO").SetValue(r.FieldByName("DATA_EMISSAO").Value());
    ds.FieldByName("TIPO_LINHA").SetAsString("P");
    ds.FieldByName("NP_MODELO_DOCUMENTO_FISCAL").SetAsFloat(4);
}

// Finds the invoice described by the current row: 0 asks for an incoming one, other values for an
// outgoing one. The result -1 means none could be settled on, and the callers then abort.
double RegrasDocumentosRelacionados::SequencialNota(int tipo_nota) const {
    const doc::NotaRelacionadora n{nota.Session(), chave(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA"))};
    const doc::DadosDocumento dados{linhas.FieldByName("NUMERO_DOCUMENTO").AsString(), linhas.FieldByName("SERIE").AsString(),
                                    linhas.FieldByName("ESPECIE").AsString(), linhas.FieldByName("CODIGO_FORNECEDOR").AsString(),
                                    opcional(linhas.FindField("SEQUENCIAL_ROMANEIO"))};
    return n.sequencial_nota(tipo_nota == 0 ? doc::tn_Entrada : doc::tn_Saida, dados);
}

// A null has nothing to check and passes. The active tab says whether the number is an incoming
// invoice; without a dialog it is treated as an outgoing one.
bool RegrasDocumentosRelacionados::VerificaNotaRelacionada(const data::Variant& nota_relacionada) const {
    const doc::NotaRelacionadora n{nota.Session(), chave(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA"))};
    const bool abaEntrada = dialogo && dialogo->pc_Notas->ActivePage() == dialogo->ts_nota_entrada;
    return nota_relacionada.IsNull() || n.verificaNotaRelacionada(abaEntrada, nota_relacionada.AsFloat());
}

// An outgoing invoice (or a loading list's) already on another incoming invoice is refused unless the
// category allows relating a loading list more than once.
bool RegrasDocumentosRelacionados::VerificaRomaneioRelacionado(const data::Variant& nota_relacionada,
                                                               const data::Variant& romaneio) const {
    const doc::NotaRelacionadora n{nota.Session(), chave(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA")),
                                   chave(nota.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA"))};
    return n.verificaRomaneioRelacionado(opcional(nota_relacionada), opcional(romaneio));
}

// Decides the row's kind from the dialog's active tab, settles which document it points to and
// checks shares and producer data before the post. It returns false when the row may be stored,
// and true when a whole loading list was related instead: its rows are already made, and the
// caller must not store the typed one.
bool RegrasDocumentosRelacionados::AntesGravar(data::DataSet& ds, const std::function<void()>& validaRateio) const {
    data::Query& r = nota;
    auto* dlg = dialogo;
    // 1.
    ds.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    // Without a dialog no tab matches, so the kind can come just from the producer invoice in step
    // 5 or from the "NP" rule in step 7.
    ui::TabSheet* aba = dlg ? dlg->pc_Notas->ActivePage() : nullptr;
    const bool inserindo = ds.State() == data::DataSetState::Insert;
    const std::string kind = r.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").AsString();
    const doc::NotaRelacionadora relacionadora{r.Session(), chave(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA")),
                                               chave(r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA")),
                                               r.FieldByName("VALOR_TOTAL").AsFloat()};
    auto tipo = [&](const char* t) { ds.FieldByName("TIPO_LINHA").SetAsString(t); };
    bool romaneioEmMassa = false;
    // 2.
    if (dlg && aba == dlg->TabCTe && shell::TrimTexto(dlg->edtNumeroCTe->Text()).empty()) {
        informa("Operação não permitida! CTe não informado!");
        ui::Abort();
    }
    if (dlg && aba == dlg->ts_nota_entrada) {
        // 3.
        data::Variant escolhida = dlg->nota_entrada_relacionada;
        if (shell::TrimTexto(dlg->edt_numero_nota_ne->Text()).empty() && escolhida.IsNull()) {
            informa("Operação não permitida! Uma nota de entrada deve ser informada!");
            ui::Abort();
        }
        // An invoice already chosen in the dialog wins; only without one are the typed number,
        // series and species looked up.
        if (escolhida.IsNull()) {
            const double achada = SequencialNota(0);
            if (achada == -1) ui::Abort();
            escolhida = achada;
            if (perfil.guardaNotaLocalizada) dlg->nota_entrada_relacionada = escolhida;
        }
        if (inserindo && !VerificaNotaRelacionada(escolhida)) ui::Abort();
        tipo("E");
        if (inserindo) ds.FieldByName("NOTA_ENTRADA_RELACIONADA").SetValue(escolhida);
        // The side not used gets 0, which the insert and update statements turn into null. The
        // outgoing branch does the same the other way round.
        ds.FieldByName("NOTA_SAIDA_RELACIONADA").SetAsFloat(0);
    } else if (dlg && aba == dlg->ts_nota_saida) {
        // 4.
        const std::string romaneio = shell::TrimTexto(dlg->edt_romaneio_ns->Text());
        const std::string numeroNota = shell::TrimTexto(dlg->edt_numero_nota_ns->Text());
        if (romaneio.empty() && numeroNota.empty()) {
            informa("Operação não permitida! Um romaneio ou uma nota de saída deve ser informada!");
            ui::Abort();
        }
        // A list alone relates the whole list; with an invoice number as well, just that invoice
        // is related. List "120" with no number takes this path, while list "120" with number "45"
        // goes to the single-invoice branch.
        if (!romaneio.empty() && numeroNota.empty()) {
            // One row per available outgoing invoice of the list; the row typed here is not stored.
            if (!relacionadora.relacionaRomaneio(romaneio, opcional(dlg->nota_saida_relacionada))) ui::Abort();
            romaneioEmMassa = true;
        } else {
            data::Variant escolhida = dlg->nota_saida_relacionada;
            if (escolhida.IsNull()) {
                const double achada = SequencialNota(1);
                if (achada == -1) ui::Abort();
                escolhida = achada;
                if (perfil.guardaNotaLocalizada) dlg->nota_saida_relacionada = escolhida;
            }
            // A changed row may be exempt from the repetition check, depending on the profile; a
            // new one is checked under either.
            if ((inserindo || !perfil.saidaRepetidaSoAoInserir) && !VerificaNotaRelacionada(escolhida)) ui::Abort();
            // Asked on top of the check above, because this one concerns the invoice being on
            // another incoming invoice. The list argument is null since a single invoice is at
            // stake.
            if (!VerificaRomaneioRelacionado(escolhida, data::Variant())) ui::Abort();
            tipo("S");
            ds.FieldByName("NOTA_SAIDA_RELACIONADA").SetValue(escolhida);
            ds.FieldByName("NOTA_ENTRADA_RELACIONADA").SetAsFloat(0);
        }
    } else if (!ds.FieldByName("ID_NOTA_FISCAL_PRODUTOR").IsNull()) {
        // 5.
        tipo("R");
        // A producer invoice already registered is held by its own key, so both invoice columns
        // are emptied through the 0 convention.
        ds.FieldByName("NOTA_ENTRADA_RELACIONADA").SetAsFloat(0);
        ds.FieldByName("NOTA_SAIDA_RELACIONADA").SetAsFloat(0);
    }
    // 6.
    if (!(romaneioEmMassa && perfil.romaneioSemRateio) && r.FieldByName("RATEIO_MANUAL").AsString() == "1") {
        // Under manual sharing a null and a 0 are refused alike. `validaRateio` runs after this,
        // so it can count on a share being present.
        const data::Field& rateio = ds.FieldByName("VALOR_RATEIO");
        if (rateio.IsNull() || rateio.AsFloat() == 0) {
            informa("Atenção! Quando a opção Rateio Manual estiver selecionada para os documentos referenciados é obrigatório"
                    " preencher o Valor de Rateio!",
                    ui::mtError);
            ui::Abort();
        }
        validaRateio();
    }
    // 7.
    if (kind != "NP") {
        // Removes producer data left in the row from when the header had the "NP" kind or from its
        // defaults.
        ds.FieldByName("NP_ID_PROPRIEDADE_RURAL").Clear();
        ds.FieldByName("NP_MODELO_DOCUMENTO_FISCAL").Clear();
    } else {
        doc::NotaProdutor np{opcional(ds.FindField("CODIGO_ENTIDADE")),
                             opcional(ds.FindField("NP_ID_PROPRIEDADE_RURAL")),
                             opcional(ds.FindField("NP_MODELO_DOCUMENTO_FISCAL")),
                             ds.FieldByName("ESPECIE").AsString(),
                             ds.FieldByName("NUMERO_DOCUMENTO").AsString(),
                             ds.FieldByName("SERIE").AsString(),
                             ds.FieldByName("CHAVE_ACESSO").AsString(),
                             ds.FieldByName("DATA_EMISSAO").IsNull()
                                 ? std::nullopt
                                 : std::optional<double>(ds.FieldByName("DATA_EMISSAO").AsDateTime().serial),
                             std::nullopt};
        // The date in the dialog's box takes precedence for this comparison; if the box has no
        // field or the field is empty, the row's own issue date stands in for it.
        if (dlg && dlg->AdrockDBDateTimeEdit2->Field() && !dlg->AdrockDBDateTimeEdit2->Field()->IsNull())
            np.dataDialogo = dlg->AdrockDBDateTimeEdit2->Field()->AsDateTime().serial;
        else
            np.dataDialogo = np.dataEmissao;
        bool limpa = false;
        // The check can ask through `limpa` for the property to be dropped. That is done before
        // the abort, so the user returns to a row with the property blank and has to choose again.
        if (!doc::ChecaNotaProdutor(r.Session(), np, limpa)) {
            if (limpa) ds.FieldByName("NP_ID_PROPRIEDADE_RURAL").Clear();
            ui::Abort();
        }
        // Replaces whatever kind the tab gave: under "NP" a row that passes the check is a
        // producer row.
        tipo("P");
    }
    if (romaneioEmMassa) {
        // Returns before the missing-kind test and before any post, as the list's rows have
        // already been related.
        tipo("S");
        return true;
    }
    // A row stored with no kind would never be listed again: refused instead.
    if (ds.FieldByName("TIPO_LINHA").AsString().empty()) {
        informa(dlg && aba == dlg->TabNFP  ? "Operação não permitida! Uma nota fiscal de produtor deve ser informada!"
                : dlg && aba == dlg->TabCTe ? "Operação não permitida! CTe não localizado!"
                                            : "Operação não permitida! O documento informado não foi localizado. Por favor, verifique os dados!");
        ui::Abort();
    }
    return false;
}

// --- attachments ---

namespace {

bool comLinha(const data::Query& q) { return q.Active() && !q.IsEmpty(); }

// "N" is the kind `PaginaAnexos::AposInserir` gives an invoice's own attachment; rows of another
// kind are listed here but cannot be changed from this page.
bool daNota(const data::Query& anexos) { return anexos.FieldByName("TIPO").AsString() == "N"; }

}  // namespace

void LigaAnexosNota(data::Query& anexos, data::UpdateSQL& upd, std::function<void(data::DataSet&)> aposRolar,
                    std::function<void(data::DataSet&)> aposInserir, std::function<void(data::DataSet&)> antesGravar) {
    anexos.Close();
    anexos.SQL().SetText(doc::SqlAnexosNota());
    anexos.CachedUpdates = true;
    // `TIPO`, `ORIGEM` and `ID_ANEXO`, which `AposInserir` also fills, are not stored by this
    // statement; they make the new row behave like the listed ones until the list is reopened.
    upd.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA_ANEXOS (DESCRICAO, NOME_ARQUIVO, ID_NOTA_ENTRADA_ANEXOS, SEQUENCIAL_NOTA_ENTRADA)"
        " VALUES (:DESCRICAO, :NOME_ARQUIVO, :ID_NOTA_ENTRADA_ANEXOS, :SEQUENCIAL_NOTA_ENTRADA)");
    upd.ModifySQL.SetText(
        "UPDATE KORVA_MAT.NOTA_ENTRADA_ANEXOS SET DESCRICAO = :DESCRICAO, NOME_ARQUIVO = :NOME_ARQUIVO"
        " WHERE ID_NOTA_ENTRADA_ANEXOS = :OLD_ID_NOTA_ENTRADA_ANEXOS");
    upd.DeleteSQL.SetText("DELETE FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS WHERE ID_NOTA_ENTRADA_ANEXOS = :OLD_ID_NOTA_ENTRADA_ANEXOS");
    anexos.UpdateObject = &upd;
    anexos.AfterScroll = std::move(aposRolar);
    anexos.AfterInsert = std::move(aposInserir);
    anexos.BeforePost = std::move(antesGravar);
}

void LigaHistoricoEquipamentoNota(data::Query& historico, data::UpdateSQL& upd, bool primeiraGeracao,
                                  std::function<void(data::DataSet&)> aposInserir, std::function<void(data::DataSet&)> antesGravar) {
    historico.Close();
    historico.SQL().SetText(doc::SqlHistoricoEquipamento());
    historico.CachedUpdates = true;
    // Both branches do the same work on the same table and parameters. They differ in letter case,
    // which SQL ignores in unquoted names, so a change to one must be repeated in the other.
    if (primeiraGeracao) {
        upd.InsertSQL.SetText(
            "INSERT INTO korva_mat.historico_nota_equipamento (id_historico_nota_equipamento, id_bem, sequencial_nota_entrada, observacoes)"
            " VALUES (:ID_HISTORICO_NOTA_EQUIPAMENTO, :ID_BEM, :SEQUENCIAL_NOTA_ENTRADA, :OBSERVACOES)");
        upd.ModifySQL.SetText(
            "UPDATE korva_mat.historico_nota_equipamento SET id_bem = :ID_BEM, observacoes = :OBSERVACOES"
            " WHERE id_historico_nota_equipamento = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO");
        upd.DeleteSQL.SetText(
            "DELETE FROM korva_mat.historico_nota_equipamento WHERE id_historico_nota_equipamento = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO");
    } else {
        upd.InsertSQL.SetText(
            "INSERT INTO KORVA_MAT.HISTORICO_NOTA_EQUIPAMENTO (ID_HISTORICO_NOTA_EQUIPAMENTO, ID_BEM, SEQUENCIAL_NOTA_ENTRADA, OBSERVACOES)"
            " VALUES (:ID_HISTORICO_NOTA_EQUIPAMENTO, :ID_BEM, :SEQUENCIAL_NOTA_ENTRADA, :OBSERVACOES)");
        upd.ModifySQL.SetText(
            "UPDATE KORVA_MAT.HISTORICO_NOTA_EQUIPAMENTO SET ID_BEM = :ID_BEM, OBSERVACOES = :OBSERVACOES"
            " WHERE ID_HISTORICO_NOTA_EQUIPAMENTO = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO");
        upd.DeleteSQL.SetText(
            "DELETE FROM KORVA_MAT.HISTORICO_NOTA_EQUIPAMENTO WHERE ID_HISTORICO_NOTA_EQUIPAMENTO = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO");
    }
    historico.UpdateObject = &upd;
    historico.AfterInsert = std::move(aposInserir);
    historico.BeforePost = std::move(antesGravar);
}

void PaginaAnexos::Adiciona() const {
    if (!adiciona->Enabled()) return;
    // The new row copies the invoice's key from the header, so the header is saved before the
    // dialog opens. This happens even when there is no dialog.
    gravaPendente();
    if (!anexos.Active()) reabre(anexos);
    if (dialogo) dialogo->NovoRegistro(anexos);
}

void PaginaAnexos::Modifica() const {
    // A payable's attachment belongs to the payable.
    if (!modifica->Enabled() || !comLinha(anexos) || !daNota(anexos)) return;
    gravaPendente();
    if (dialogo) dialogo->AlteraRegistro(anexos);
}

// Shares the guards of `Modifica`, so a payable's attachment cannot be deleted here either. No
// question is asked at this level; the deletion is handed to the dialog.
void PaginaAnexos::Exclui() const {
    if (!exclui->Enabled() || !comLinha(anexos) || !daNota(anexos)) return;
    gravaPendente();
    if (dialogo) dialogo->ExcluiRegistro(anexos);
}

void PaginaAnexos::AposRolar(const data::Query* nota, data::DataSet& ds) const {
    if (!nota) return;
    const std::string situacao = nota->FieldByName("SITUACAO").AsString();
    // In these three states scrolling leaves the buttons as they were set elsewhere; going on
    // would enable them again on the invoice's own attachments.
    if (situacao == "F" || situacao == "C" || situacao == "R") return;
    // An empty list disables both buttons. The local name hides the helper of the same name, which
    // takes a query and does not test for emptiness.
    const bool daNota = !ds.IsEmpty() && ds.FieldByName("TIPO").AsString() == "N";
    modifica->SetEnabled(daNota);
    exclui->SetEnabled(daNota);
}

void PaginaAnexos::AposInserir(const data::Query& nota, data::DataSet& ds) {
    const double id = shell::ProximoSequencial("KORVA_MAT.SQ_NOTA_ENTRADA_ANEXOS");
    ds.FieldByName("ID_NOTA_ENTRADA_ANEXOS").SetAsFloat(id);
    ds.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    ds.FieldByName("TIPO").SetAsString("N");
    ds.FieldByName("ORIGEM").SetAsString("Nota Entrada");
    // For an invoice's own attachment both identifiers are the same number, so `Abre`, which reads
    // `TIPO` and `ID_ANEXO`, can work from a row that was just inserted.
    ds.FieldByName("ID_ANEXO").SetAsFloat(id);
}

void PaginaAnexos::AntesGravar(data::DataSet& ds) {
    // Text made of spaces counts as missing. The file is tested before the description, and the
    // first failure stops the post, so the user sees one message at a time.
    if (shell::TrimTexto(ds.FieldByName("NOME_ARQUIVO").AsString()).empty()) {
        informa("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique.", ui::mtError);
        ui::Abort();
    }
    if (shell::TrimTexto(ds.FieldByName("DESCRICAO").AsString()).empty()) {
        informa("OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique.", ui::mtError);
        ui::Abort();
    }
}

// The stored file goes to a folder of its own inside the user's private temporary folder, under a
// plain file name, and the shell opens it once.
void PaginaAnexos::Abre(const data::Query& nota) const {
    // There is no kind test here: payables' attachments can be opened too, and the kind goes along
    // with the key to tell which attachment is meant.
    if (!comLinha(anexos)) return;
    doc::AbreAnexoNota(nota.Session(), anexos.FieldByName("TIPO").AsString(), chave(anexos.FieldByName("ID_ANEXO")));
}

// --- asset history ---

void PaginaHistoricoBem::Adiciona() const {
    if (!adiciona->Enabled()) return;
    // Adding saves the header because the new row refers to it; changing and deleting work on an
    // existing row and do not save it.
    gravaNota();
    if (!historico.Active()) reabre(historico);
    if (dialogo) dialogo->NovoRegistro(historico);
}

void PaginaHistoricoBem::Modifica() const {
    if (!modifica->Enabled() || !comLinha(historico)) return;
    if (dialogo) dialogo->AlteraRegistro(historico);
    // Reopened after the dialog so the list shows the row as the query returns it. Adding and
    // deleting do not reopen it here.
    reabre(historico);
}

void PaginaHistoricoBem::Exclui() const {
    if (!exclui->Enabled() || !comLinha(historico)) return;
    if (dialogo) dialogo->ExcluiRegistro(historico);
}

void PaginaHistoricoBem::AposInserir(const data::Query& nota, data::DataSet& ds) {
    ds.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    // The insert statement takes this key from the row, not from the sequence, so it must be set
    // before the row is applied.
    ds.FieldByName("ID_HISTORICO_NOTA_EQUIPAMENTO").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.SQ_HISTORICO_NOTA_EQUIPAMENTO"));
}

// Stops the post when the row has no asset or one the invoice does not contain. Null and empty
// text are tested first, so the database is asked just when there is a number to ask about.
void PaginaHistoricoBem::AntesGravar(const data::Query& nota, data::DataSet& ds, bool bemDoObjetoCusto, ui::Control* bem) {
    const data::Field& id = ds.FieldByName("ID_BEM");
    if (id.IsNull() || id.AsString().empty() ||
        !doc::BemIdDaNota(nota.Session(), chave(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA")), id.AsFloat(), bemDoObjetoCusto)) {
        informa("Bem Inválido! Não existe lançamentos para o mesmo nesta nota !");
        if (bem && bem->CanFocus()) bem->SetFocus();
        ui::Abort();
    }
    // Keeps a short form of the note for display: a 60-character text gives its first 40. This
    // column is not in the statements set by `LigaHistoricoEquipamentoNota`; the full text is what
    // gets stored.
    ds.FieldByName("OBSERVACAO").SetAsString(doc::PrimeirosCaracteres(ds.FieldByName("OBSERVACOES").AsString(), 40));
}

// Puts the chosen asset's code in the row and reports whether one was chosen. The asset's key and
// description are not filled here; `SaiBem` finds them from the code.
bool PaginaHistoricoBem::PesquisaBem(const data::Query& nota, data::Query& historico, ui::Control* bem) {
    // Focus goes to the asset box before the search opens, so it is there afterwards even when the
    // user picks nothing.
    if (bem && bem->CanFocus()) bem->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal;
    if (!p) return false;
    p->Query.Close();
    p->Query.SQL().SetText(doc::SqlPesquisaBensNota());
    p->Query.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    p->ResultField = 1;
    p->WordSearch = true;
    const data::Variant escolhido = p->Open();
    if (escolhido.IsNull()) return false;
    if (!editando(historico)) historico.Edit();
    // A numeric code goes in as its digits.
    historico.FieldByName("CODIGO_BEM")
        .SetAsString(escolhido.Type() == data::VarType::String ? escolhido.AsString() : apoio::textoNumero(escolhido.AsFloat()));
    return true;
}

// Looks for the typed code among the invoice's assets and fills code, key and description
// together, so they stay in step. An unknown code is refused with focus back on the box, and the
// row keeps its previous values. `bem` is used without a null test, so the caller must supply it.
void PaginaHistoricoBem::SaiBem(const data::Query& nota, data::Query& historico, ui::DBEdit* bem, bool idComoTexto) {
    const auto achado = doc::BemDaNota(historico.Session(), chave(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA")), bem->Text());
    if (!achado) {
        informa("Bem Inválido! Não existe lançamento para o mesmo nesta nota !");
        if (bem->CanFocus()) bem->SetFocus();
        ui::Abort();
    }
    if (!editando(historico)) historico.Edit();
    // The code as found replaces what was typed.
    historico.FieldByName("CODIGO_BEM").SetAsString(achado->codigo);
    // The value is the same either way; the flag chooses between writing the key as its digits and
    // as a number.
    if (idComoTexto)
        historico.FieldByName("ID_BEM").SetAsString(apoio::textoNumero(achado->idBem));
    else
        historico.FieldByName("ID_BEM").SetAsFloat(achado->idBem);
    historico.FieldByName("DESCRICAO").SetAsString(achado->descricao);
}

}  // namespace invoices
