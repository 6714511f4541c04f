#pragma once
// The cost distribution page both invoice headers run: the lines' statements, a new line's defaults,
// the totals that lock the payables buttons until the whole value is distributed, and adding,
// changing and deleting lines with their permission checks. Each header hands its record, datasets,
// line dialog and buttons.
#include <functional>
#include <string>

#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/Control.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "shell/ContaContabil.h"

namespace invoices {

class LinhaCustoNota;

// A distribution starts only on an invoice entered from the cost system's date on (the setting
// `configuracao` holds it); the header's pending changes are saved first. Aborts after the box.
void ExigeDataCustoEGravaPendente(data::Query& nota, const std::function<void()>& grava,
                                  const char* configuracao = "DATA_SISTEMA_CUSTO_NE");

// Approved or visaed titles keep their distribution from a user without ALTERAR_DISTRIBUICAO; every
// title of the invoice is looked at, wherever the title list stands. Aborts after `texto`.
void VerificaTitulosAprovados(data::Query& nota, const std::string& texto);
// The same for the one title the payables list stands on (none when the list is empty or closed).
void VerificaTituloAtualAprovado(data::Query& titulos, const std::string& texto);

// The invoice's own account: one with a cost centre and a single cost object fills that object and
// locks it; another with a cost centre leaves it free (unless the invoice is closed); one without a
// cost centre (or not found for the invoice's company) clears and locks it.
void AplicaContaContabilNota(data::Query& nota, const shell::ContaContabil& conta, ui::Control* botaoObjeto,
                             ui::DBEdit* objeto);

// The header's commitment (with the unified chart, account) edit left: its description shown, the
// account rule run through `conta` with the unified chart, then an inactive code, or one not open to
// the financial module, refused with focus back on `edit`. A code the commitments do not know passes.
// `sqlEmpenho` reads ATIVO and TIPO_EMPENHO_FINANCEIRO of :CODIGO_EMPENHO.
void SaiDoEmpenhoNota(data::Query& nota, ui::Control* edit, bool unificado, const std::function<void(const db::Value&)>& conta,
                      const char* sqlEmpenho);
// The header's cost-object edit left: its description shown, an inactive or unknown one refused.
void SaiDoObjetoCustoNota(data::Query& nota, ui::Control* edit);

// The apportionment table typed in `edit`: its description on `rotulo`; any text but a number shows none.
void SaiDaTabelaRateio(ui::Edit* edit, ui::Label* rotulo);
std::string DescricaoTabelaRateio(double tabela);
// The distribution taken at once from the table typed in `edit`, once the user agrees to the table
// named by `rotulo` (without one, by the table's description); `sqlInclui` runs with
// :p_id_tabela_rateio and :p_sequencial_nota_entrada. Returns whether it ran (the header then reopens
// its lines).
bool IncluiRateioDaTabela(data::Query& nota, ui::Edit* edit, const ui::Label* rotulo, const char* sqlInclui);

// The related documents' kind: manual shares only for "NE" (another kind clears them; `manualLivre`
// says whether the box may be changed under "NE"); the freight column of `grade` only for "NS" on a
// freight invoice whose company (`parametros`, open) closes freight from billing.
void AplicaTipoDocumentosRelacionados(data::Query& nota, ui::Control* manual, bool manualLivre, ui::DBGrid* grade,
                                      data::Query& parametros);

// The payables controls the distribution's total enables.
struct BotoesTitulosDistribuicao {
    ui::Control* grade;
    std::function<void(bool)> todos;
    ui::Control* modifica;
    ui::MenuItem* menuModifica;
    bool creditoAtivoPermanente;
    int obrigatorioTituloPagar;
};

struct PaginaDistribuicao {
    data::Query& linhas;
    data::Query& total;
    data::Query& validaAlteracao;
    LinhaCustoNota* dialogo;
    ui::Control *adiciona, *modifica, *exclui;
    ui::MenuItem* menuExclui;
    std::function<data::Query&()> nota;
    std::function<void(data::Query&)> reabre;
    std::function<void()> grava;
    // The invoice's payables list: given, deleting a line looks at the approval of its current title
    // only; without it, at every title of the invoice.
    data::Query* titulos = nullptr;

    // The lines' statements and events (`aposAbrir` is each header's own).
    void Liga(data::UpdateSQL& upd, std::function<void(data::DataSet&)> aposInserir, std::function<void(data::DataSet&)> antesGravar,
              std::function<void(data::DataSet&)> aposAbrir, std::function<void(data::DataSet&)> aposRolar,
              std::function<void(data::DataSet&)> totalAposAbrir) const;
    // A new line takes what is left to distribute.
    void AposInserir(data::DataSet& ds) const;
    // Only a line typed by hand can be deleted.
    void AposRolar(data::DataSet& ds) const;
    void TotalAposAbrir(data::DataSet& ds, const BotoesTitulosDistribuicao& titulos) const;
    void Adiciona() const;
    // `antes` runs once the line may be changed, before the header is saved.
    void Modifica(const std::function<void()>& antes) const;
    void Exclui() const;
};

}  // namespace invoices
