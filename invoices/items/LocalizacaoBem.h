#pragma once
// Where the units of an asset-controlled item go, by cost object, shared by both generations' item
// forms: the location rows (each post and delete written at once), their grid with the cost-object
// look-up and the quantity footer, the checks of the sum against the purchase quantity, and the walk
// at closing that gives each of the item's assets the cost object of its row.
#include <functional>

#include "platform/data/Field.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/db/Session.h"
#include "platform/ui/Control.h"
#include "platform/ui/DBGrid.h"

namespace invoices::localizacao {

// The item's rows (parameter sequencial_item_entrada) with the cost object's description; a new row
// takes its key from korva_fis.sq_localizacao_bem and the item of `chaveItem`.
void PreparaConsulta(data::Query& q, data::UpdateSQL& upd, std::function<data::Variant()> chaveItem);

// "Objeto Custo" (button and F3 open the look-up of active cost objects; a typed code is validated),
// "Descrição" (read-only) and "Quantidade" with its footer sum, which `rodape` receives.
void MontaGrade(ui::DBGrid& grade, data::Query& q, std::function<void(double)> rodape);

void PesquisaObjetoCusto(data::Query& q);
// The row takes the code and the description of an active cost object (empty for any other code).
void ValidaObjetoCusto(data::Query& q, const data::Variant& codigo);

// The sum of the rows' quantities.
double SomaQuantidades(data::Query& q);
// The footer's warning when the sum is above the item's purchase quantity; the grid takes the focus.
void AvisaSoma(double soma, const data::Field& quantidadeCompra, ui::Control* grade);
// The closing's question when the sum differs from the purchase quantity; false when the user stays.
bool ConfirmaSoma(double soma, const data::Field& quantidadeCompra);

// A row is appended to the grid (opened for the item when it is not).
void Adiciona(data::Query& q, ui::Control* grade, const data::Variant& chaveItem);
// The focused row goes, after the user's Yes.
void Exclui(data::Query& q);

// Each row gives its cost object to the next assets of the item (`bens`: parameter
// sequencial_item_entrada, column id_bem), as many as its quantity; written at once.
void DistribuiObjetosCusto(data::Query& localizacoes, data::Query& bens, const data::Variant& chaveItem, db::Session& s);

}  // namespace invoices::localizacao
