#pragma once
// How the five screens differ in committing a category and building its rows: one row of flags per
// profile, read by the one builder.
#include "xmlimport/engine/Perfil.h"

namespace xmlimport::category {

// The commit of the category edit.
enum class Confirmacao {
    AtualNFe400,   // V3N: every commit rereads the row and its flags; an unknown category is raised
    AtualNFe310,   // V2N: only the first commit reads; " - " box; titles on every commit
    Geracao1NFe310,  // V2: as V2N, its own box text
    Geracao1NFe400,  // V3: a changed category rereads the row and its two flags
    Geracao1NFe200,  // V1: only the first commit reads
};

struct PerfilCategoria {
    engine::Perfil perfil;
    Confirmacao confirmacao;
    // The ICMS40 group's value element: "vICMSDeson" (3.10, 4.00) or "vICMS" (2.00).
    const char* valorIcms40;
    // The NF-e ICMS reader gives the base reductions pRedBC and pRedBCST.
    bool reducoes;
    // A CT-e ICMS45 group gives "0" as rate, base and value (otherwise nothing).
    bool icms45Zeros;
    // The rows take the item number nItem (NF-e) and the component index (CT-e) as id_item.
    bool idItem;
    // An item's xPed becomes a row of the document's purchase orders.
    bool ordensDoItem;
    // The net value grows by the item's IPI value (manual mode) and, V3, by its freight.
    bool ipiNoLiquido;
    bool freteNoLiquido;
    // An item without an IPI CST whose supplier pair is known takes the IPI code of the supplier's
    // latest entry of that material and CFOP.
    bool ipiUltimaEntrada;
    // The PIS/COFINS pair brings the target code's default rates and the row's PIS/COFINS values.
    bool aliquotasPadrao;
    // The retained ICMS ST cells (formato, rate, base, reduction, value).
    bool stRetido;
    // Automatic entry tax may be in force (the current screens).
    bool automatico;
    // A failed rule look-up is raised (otherwise boxed, and the screen closes).
    bool regraLevanta;
    // A CT-e gives one "FRETE" row whatever its components.
    bool cteUmaLinha;
    // The IPI CST a CT-e component without parameters shows ("" keeps it empty).
    const char* ipiCteSemParametro;
    // The category's INFORMAR_QTDE_AUX_MOV_ESTOQUE is kept for the save (NF-e).
    bool calculaQtd;
    // A CT-e row's automatic ICMS rule also gives its base reduction and retained-ST format, as an
    // NF-e item's does.
    bool regraIcmsCteCompleta = false;
    // The own PIS/COFINS code goes in after the document's figures and the default rates, so that
    // what its cell rules set stands (a code whose rates are 0 zeroes them); otherwise before them
    // (where the code's rules set no rate the order does not matter).
    bool pisCofinsCodigoPorUltimo = false;
    // An item without an IPI CST looks up no IPI pair (only the latest entry may give its code).
    bool ipiSemCstSemPar = false;
};

const PerfilCategoria& DadosCategoria(engine::Perfil perfil);

}  // namespace xmlimport::category
