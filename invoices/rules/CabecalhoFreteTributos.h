#pragma once
// What both header generations run alike on their transport and tax pages: the carrier look-up, the
// freight-apportionment row check (each with its own statement) and the entry-tax summary's query.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/DBGrid.h"

namespace data {
class DataSource;
class Query;
class UpdateSQL;
}  // namespace data

namespace data {
class DataSet;
}  // namespace data

namespace ui {
class Component;
class Control;
class DBRadioGroup;
class MenuItem;
}  // namespace ui

namespace invoices {

// The global search over sqlPesquisa (the code in its column `coluna`): a choice is written into campo
// of the record, put in edit state for it; false when the user chose nothing.
bool EscolheNoRegistro(data::Query& registro, const char* campo, const std::string& sqlPesquisa, bool porPalavra,
                       int coluna = 2);

// Focuses the carrier edit, lets the user choose over sqlPesquisa (the code in column 2, word search)
// and writes the chosen carrier into the invoice record before its exit runs.
void PesquisaTransportadora(data::Query& registro, ui::Control* edit, const std::string& sqlPesquisa,
                            const std::function<void()>& saida);

// A freight row whose invoice (SEQUENCIAL_NOTA_ENTRADA, read by sqlNota as its number and entry date)
// entered on another day than the freight invoice is posted only when the user confirms.
void ConfirmaEntradaDoRateio(data::Query& registro, const data::Query& linha, const std::string& sqlNota);

// The entry-tax summary of the invoice (KORVA_MAT.TRIBUTACAO_ENTRADA) with its cached updates, and
// the columns its grid shows.
void MontaResumoTributacao(data::Query& resumo, data::UpdateSQL& atualizacao);
std::vector<ui::GridColumn> ColunasResumoTributacao();

// The other-tax row dialog's controls: the tax code, base, rate, value and withholding edits, the
// release box, the tax and withholding look-ups, the dialog's buttons and the menu items a finished
// invoice disables and an open one enables.
struct ControlesOutraTributacao {
    ui::Control *codigo, *base, *aliquota, *valor, *retencao, *liberado, *imposto, *codigoRetencao, *novo, *grava;
    std::vector<ui::MenuItem*> menusFechada, menusAberta;
    // The release box is shaded like the edits.
    bool liberadoComoEdicao = false;
};
// Base and rate of the row when the dialog opened, and as the user leaves them.
struct ValoresOutraTributacao {
    double &baseAntiga, &aliquotaAntiga, &baseNova, &aliquotaNova;
};
// The other-tax dialog as it opens on a row. A finished invoice's row is only read; on an open invoice
// the tax and the withholding are chosen on a new row only, and a fixed withholding rate is not typed.
// The focus goes to the tax code, else to the base (through the dialog's own focusing), and the row's
// base and rate are remembered.
void AbreOutraTributacao(const ControlesOutraTributacao& c, const data::DataSet& linha, bool finalizada,
                         const std::function<void(ui::Control*)>& focaBase, ValoresOutraTributacao valores);

// The tax and the kind of taxation of a tax-summary row, as radio groups on pai.
struct RadiosTributacao {
    ui::DBRadioGroup *tipoImposto, *tipoTributacao;
};
RadiosTributacao CriaRadiosTributacao(ui::Component* dono, ui::Control* pai, data::DataSource* ds);

// A tax-summary row shown in its dialog while being edited: a tax other than ICMS or IPI starts as ICMS
// with the first kind of taxation.
void PadraoLinhaTributacao(data::Query* linha);
// The row's credited tax from its base and rate, while it is being edited.
void ImpostoDaLinhaTributacao(data::Query* linha);

// A row of the tax summary typed by the user: its key, the invoice, zero values, origin "M".
void NovaLinhaTributacao(data::DataSet& linha, const data::DataSet& nota);

}  // namespace invoices
