#pragma once
// What both invoice headers do alike with the rows under an invoice and with the invoice's totals:
// a row's pending change written at once, the export invoices' list, the total recomputed from its
// parts and the values the items carry up to the invoice.
#include <functional>
#include <string>

#include "invoices/rules/ValoresCampo.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/db/Session.h"
#include "platform/ui/Control.h"
#include "platform/ui/StdControls.h"

namespace invoices::linhas {

// `corpo` runs in its own transaction unless one is open (then it belongs to that one). A failure
// undoes the own transaction, runs `aoFalhar` and goes on to the caller.
inline void EmTransacao(db::Session& s, const std::function<void()>& corpo, const std::function<void()>& aoFalhar = {}) {
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        corpo();
        if (propria && s.inTransaction()) s.commit();
    } catch (...) {
        if (propria && s.inTransaction()) s.rollback();
        if (aoFalhar) aoFalhar();
        throw;
    }
}

// The dataset's pending changes are written now, by themselves.
inline void GravaPendentes(data::Query& q) {
    EmTransacao(q.Session(), [&q] { q.ApplyUpdates(); });
    q.CommitUpdates();
}

// The export invoices an expense invoice is split over, one row each, written as it is posted.
inline void PreparaInvoices(data::Query& q, data::UpdateSQL& u, const std::string& sql) {
    q.SQL().SetText(sql);
    q.CachedUpdates = true;
    u.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR)\n"
        "VALUES (:ID_NOTA_ENTRADA_INVOICE, :SEQUENCIAL_NOTA_ENTRADA, :ID_INVOICE, :VALOR)");
    u.ModifySQL.SetText(
        "UPDATE KORVA_MAT.NOTA_ENTRADA_INVOICE SET ID_INVOICE = :ID_INVOICE, VALOR = :VALOR\n"
        "WHERE ID_NOTA_ENTRADA_INVOICE = :OLD_ID_NOTA_ENTRADA_INVOICE");
    u.DeleteSQL.SetText("DELETE FROM KORVA_MAT.NOTA_ENTRADA_INVOICE WHERE ID_NOTA_ENTRADA_INVOICE = :OLD_ID_NOTA_ENTRADA_INVOICE");
    q.UpdateObject = &u;
}

// The invoices a freight invoice's freight is apportioned over, one row each, kept until the header
// writes them: `sql` reads them, `modifica` is the header's update statement. After opening the
// value is formatted; a new row takes its key from the sequence and the freight invoice's key.
void PreparaFretes(data::Query& q, data::UpdateSQL& u, const std::string& sql, const char* modifica,
                   const std::function<data::Query&()>& nota);

// How a header's export-invoice rows differ: the sequence of a new row's key, the warning of an
// export invoice the invoice already has in another row, and whether the rows' sum is compared with
// the invoice's total in cents, as the footer shows them.
struct PerfilInvoices {
    const char* sequencia;
    const char* mensagemRepetida;
    bool emCentavos;
};
const PerfilInvoices& PerfilInvoicesNovo();
const PerfilInvoices& PerfilInvoicesPrimeiraGeracao();

// A new row takes the invoice's key and its own key from the sequence.
void NovaLinhaInvoice(data::DataSet& linha, data::Query& nota, const PerfilInvoices& perfil);
// The export invoice `id` chosen for the current row (nothing chosen: nothing happens), with its
// number, sales order, description and company read by `invoice`.
void EscolheInvoice(data::Query& linhas, data::Query& invoice, const data::Variant& id);
// An export invoice the invoice already has in another stored row is refused with the warning: the
// row is dropped (a new one) or returns to what is stored, and the post is aborted silently.
void RecusaInvoiceRepetida(data::Query& nota, data::DataSet& linha, const PerfilInvoices& perfil);
// The rows' sum of VALOR; above 0 and above the invoice's total it is reported with an error box and
// `grade` takes the focus when it can.
double SomaInvoices(data::Query& linhas, data::Query& nota, ui::Control* grade, const PerfilInvoices& perfil);

// One import-declaration value an import item must carry: its column, the warning, the item form's
// inner tab and control that take the user there, and whether 0 counts as missing.
struct ExigenciaImportacao {
    const char* campo;
    const char* mensagem;
    const char* aba;
    const char* controle;
    bool zeroFalta;
};
// The values in their order; the first missing (Null or an empty text; spaces pass) is refused with
// its warning, `foca` takes the user to its control and the save is aborted silently.
void ValidaDadosImportacao(const data::DataSet& item, const std::function<void(const ExigenciaImportacao&)>& foca);

// The invoice's products, discounts and expenses the items' taxes were last spread with, and the
// ones typed since (the header's fields of those names).
struct RateioNota {
    double &novoProdutos, &antigoProdutos, &novosDescontos, &antigosDescontos, &novasDespesas, &antigasDespesas;

    template <class Cabecalho>
    static RateioNota De(Cabecalho& f) {
        return {f.new_total_produtos, f.old_total_produtos, f.new_descontos,
                f.old_descontos,      f.new_despesas_acessorias, f.old_despesas_acessorias};
    }
    // The typed values are the ones spread now.
    void Espalhado() const {
        antigoProdutos = novoProdutos;
        antigosDescontos = novosDescontos;
        antigasDespesas = novasDespesas;
    }
};
// Whether the items' taxes are spread again. Expenses need a products (or services) value: refused,
// `produtos` takes the focus. Nothing changed, nothing to spread or no item: no. Items whose taxes were
// changed by hand (`sqlManual` reads their most and their count under `parametro`) ask first, and a
// No puts the values spread before back on the invoice.
bool ConfirmaRecalculo(data::Query& nota, const RateioNota& rateio, ui::Control* produtos, const char* sqlManual,
                       const char* parametro);
// The items' unit values corrected for the invoice's discount, as `corrigidos` (the header's
// Q_ItemNota) reads them, when the invoice has one.
void CorrigeValoresUnitarios(data::Query& nota, data::Query& corrigidos, double chave);

// Whether the current item's cost-object split differs from its value: its total, less its share of
// the invoice's discount when the invoice has a discount and products or services, plus its freight
// and expenses, compared in cents as the screen shows them. With `zeroSemValor` an item of value 0 has
// no value to compare and always differs.
bool ItemComDivergenciaRateio(data::Query& nota, const data::DataSet& item, bool zeroSemValor);
// The items whose split differs (every item under a category that splits cost per item, else those of
// direct application) are refused, by their codes, before titles are added to the invoice.
void VerificaDivergenciaRateio(data::Query& nota, data::Query& itens, bool zeroSemValor);

// The invoice's total from its parts, the record put in edit first. An empty value counts as 0; any
// other failure reaches the error dialog and the total stays as it was.
inline void CalculaValorTotal(data::Query& n) {
    if (!apoio::editando(n)) n.Edit();
    const auto parte = [&n](const char* campo) {
        const data::Field* f = n.FindField(campo);
        return f && !f->IsNull() ? f->AsFloat() : 0.0;
    };
    const double total = parte("TOTAL_PRODUTOS") - parte("DESCONTOS") + parte("FRETE") + parte("DESPESAS_ACESSORIAS") +
                         parte("VALOR_IPI") + parte("SUBSTITUICAO_ICMS") + parte("VALOR_SERVICO");
    n.FieldByName("VALOR_TOTAL").SetAsFloat(total);
}

// The items' ST, freight and import-tax sums written into the invoice, which is saved and left in edit.
// `sql` reads the three sums with the invoice key under `parametro`.
inline void AtualizaValoresDosItens(data::Query& n, const std::string& sql, const char* parametro, const std::function<void()>& grava) {
    const auto somas = n.Session().query(sql, {{parametro, apoio::valorBanco(n.FieldByName("SEQUENCIAL_NOTA_ENTRADA"))}});
    if (!apoio::editando(n)) n.Edit();
    n.FieldByName("SUBSTITUICAO_ICMS").SetAsFloat(somas.rows[0][0].asDouble());
    n.FieldByName("FRETE").SetAsFloat(somas.rows[0][1].asDouble());
    n.FieldByName("VALOR_IMPOSTO_IMPORTACAO").SetAsFloat(somas.rows[0][2].asDouble());
    grava();
    if (!apoio::editando(n)) n.Edit();
}

// The invoice's net and gross weights from its items: an item in KG weighs its quantity, one whose
// product counts no shipped quantity its boxes (else its quantity) times the product's net weight;
// the packing's tare comes on top for the gross. `edita` puts the record in edit first.
void PesoNota(data::Query& nota, bool edita);

// The items searched as the user types, within the invoice, partial and case-insensitive: for `campo`
// 0 by material code (text other than a number clears the edit), else by `colunaNome`.
void PesquisaItem(data::Query& itens, const data::Query& nota, int campo, ui::Edit& edit, const char* colunaNome);

}  // namespace invoices::linhas
