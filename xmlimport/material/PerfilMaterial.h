#pragma once
// How the five mapping screens differ in completing a row from its material: one row of flags per
// profile, read by the one resolver.
#include "xmlimport/engine/Perfil.h"

namespace xmlimport::material {

// What a material that is missing or not in use ('D') does to the refresh.
enum class SemMaterial {
    Levanta,     // raised
    Caixa,       // a box captioned "Material" (raised in the batch), then the refresh goes on
    CaixaTraco,  // the same, its text beginning with " - "
};

// After the refresh of every row, the cost split of a directly applied row.
enum class RateioTodas {
    ComOrdens,  // only while the order table has rows
    Sempre,     // every directly applied row
};

struct LeituraAlmoxarifado {
    // The stock-room table the direct-order read and the first read without orders check the company
    // in: "KORVA_MAT.ALMOXARIFADO" or "korva_mat.v_almoxarifado".
    const char* direta;
    const char* semOrdem;
};

struct PerfilMaterial {
    engine::Perfil perfil;
    // The material's name and principal unit only: no unit the item enters in, no stock unit and no
    // factor of that unit (the NF-e 2.00 screen).
    bool somenteUnidadePrincipal;
    // The supplier's unit compared in upper case when the entry unit is looked for: in the refresh of
    // the current row and in the refresh of every row.
    bool unidadeMaiusculaLinha;
    bool unidadeMaiusculaTodas;
    // The unit the factor is looked up by, in upper case.
    bool fatorMaiusculo;
    // The unit of the save's check, in upper case.
    bool validaMaiuscula;
    SemMaterial semMaterialLinha;
    SemMaterial semMaterialTodas;
    // The current-row refresh posts the row once a missing material is cleared.
    bool postaAoLimpar;
    LeituraAlmoxarifado almoxLinha;
    LeituraAlmoxarifado almoxTodas;
    // Orders listed, not direct, an order item without purchase request: the material's own direct
    // application (otherwise 0).
    bool semSolicitacaoUsaMaterial;
    // The row goes into edit whatever its state on entry (otherwise only when it is not being edited).
    bool editaSemOlharEstado;
    RateioTodas rateioTodas;
    // The hook of the cost split of a directly applied material.
    const char* ganchoRateio;
    // The unit button looks the factor up for the chosen unit.
    bool botaoUnidadeAtualizaFator;
    // The material button reads the direct application by the row's stored code (otherwise by the
    // chosen code); with it the order table is filled from the memo before the split, which then
    // runs whether or not the order table has rows.
    bool botaoMaterialPelaLinha;
    // The screen's own material box texts.
    const char* textoSemMaterial;
    const char* textoUnidadeInexistente;
};

const PerfilMaterial& DadosMaterial(engine::Perfil perfil);

inline constexpr const char* kAlmoxarifado = "KORVA_MAT.ALMOXARIFADO";
inline constexpr const char* kVAlmoxarifado = "korva_mat.v_almoxarifado";

}  // namespace xmlimport::material
