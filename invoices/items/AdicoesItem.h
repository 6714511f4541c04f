#pragma once
// The import declaration's additions of an item, shared by both generations' item forms and their
// "Adição" record forms: the additions' query and update object with the new-row defaults and the
// checks before a post, the record form's controls, and the manufacturer typed as a supplier code.
#include <functional>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid5.h"

namespace invoices {
// The supplier look-up of exporters and manufacturers: the active suppliers by name.
extern const char* const kPesquisaFornecedorAtivo;
}  // namespace invoices

namespace invoices::adicoes {

// The item's additions (parameter sequencial_item_entrada) with the manufacturer's razao_social_fabricante
// and codigo_fornecedor; a new row takes its key from KORVA_MAT.SQ_ITEM_ENTRADA_ADICAO and the item of
// `chaveItem`; a row without number or manufacturer is refused, `dialogo` (when shown) taking the focus.
void PreparaConsulta(data::Query& q, data::UpdateSQL& upd, std::function<data::Variant()> chaveItem,
                     std::function<ui::Form*()> dialogo);

// The names the record form's controls carry in each generation.
struct Nomes {
    std::string numero, fabricante, botao, razao, desconto;
};
struct Controles {
    ui::DBEdit *numero, *fabricante, *desconto;
    ui::SpeedButton* botao;
    ui::DBText* razao;
};
// "Número Adição" (first field, 3 characters), "Código Fabricante" with its look-up (button and F3) and
// the manufacturer's name, "Desconto"; all on `ds`.
Controles MontaDialogo(shell::forms::TF_DetailGrid5& f, data::DataSource* ds, const Nomes& nomes);

// The look-up of the active suppliers into CODIGO_FORNECEDOR, then the manufacturer's exit.
void PesquisaFabricante(data::DataSet* adicao);
// The active supplier of the typed code gives the name and the entity stored as the manufacturer; an
// unknown or inactive code clears both without a word (the post then refuses the row).
void SaidaFabricante(data::DataSet* adicao);

}  // namespace invoices::adicoes
