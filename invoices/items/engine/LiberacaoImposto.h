#pragma once
// The seven release boxes of the item's computed tax values, with one click handler: the box that sent
// the click is told by its data field; its flag is written, its value edit is opened or closed, and a
// value the user himself handed back (the box is the active control) is computed again. A box changed
// by another handler only rewrites its flag and looks: that handler recomputes once with its own flags.
// Written once over TelaLiberacao, so that each generation's form binds its own boxes and edits.
#include <string>

#include "invoices/items/engine/SituacaoItem.h"

namespace invoices::motor {

enum class CaixaLiberacao { BaseIcms, Icms, Ipi, Iss, Pis, Cofins, Desoneracao, Outra };

// By the box's data field: TRIBUTACAO_ALTERADA_MANUAL, LIBERADO_VALOR_ICMS_NFE1, ... (any letter case).
CaixaLiberacao CaixaPorCampo(const std::string& campo);

class TelaLiberacao {
public:
    virtual ~TelaLiberacao() = default;
    // The item row is in edit or insert.
    virtual bool EmEdicao() = 0;
    virtual bool Marcada(CaixaLiberacao caixa) = 0;
    // The box's column := 1 or 0.
    virtual void GravaFlag(CaixaLiberacao caixa, bool marcada) = 0;
    // Unchecks the box (its click follows) and its column.
    virtual void Desmarca(CaixaLiberacao caixa) = 0;
    // The box is the form's active control.
    virtual bool ClicadaPeloUsuario(CaixaLiberacao caixa) = 0;
    // The tax's CST is filled (ICMS for the ICMS value and the relief, IPI, PIS/COFINS).
    virtual bool TemCst(CaixaLiberacao caixa) = 0;
    // The ISS base and rate are both above 0.
    virtual bool BaseEAliquotaIss() = 0;
    // The edit the box opens: read-only with clBtnFace (the rate edit for IPI), or writable.
    virtual void Fecha(CaixaLiberacao caixa) = 0;
    virtual void Abre(CaixaLiberacao caixa) = 0;
    // The looks the tax's routine gives (validators, habilitaCampoLiberado, habilitaLiberacao).
    virtual void Aparencia(CaixaLiberacao caixa) = 0;
    // The released value edit takes the focus when it can.
    virtual void Foca(CaixaLiberacao caixa) = 0;
    virtual void Recalcula(const FlagsSituacao& flags) = 0;
    // The automatic-rule refresh of the form.
    virtual void AtualizaRegras() = 0;
};

// The shared click handler.
void LiberaImposto(TelaLiberacao& tela, CaixaLiberacao caixa);

// The change test of the value edits: an empty edit counts as 0.
inline bool MudouValor(double antes, double depois) { return antes != depois; }

}  // namespace invoices::motor
