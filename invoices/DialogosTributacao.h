#pragma once
// What the two headers' other-tax dialogs do alike: the tax type's exit (its name, whether the
// invoice's category may take it, a fixed rate, the withholding code it may ask for), the withholding
// code's exit and the box that lets the user take the value over. Each dialog gives its own controls,
// statements and the way a refusal ends the exit.
#include <array>
#include <string>

#include "invoices/CabecalhoFreteTributos.h"
#include "invoices/CriaControle.h"
#include "invoices/ValoresCampo.h"
#include "platform/data/DataSource.h"
#include "platform/data/DbValues.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Color.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices::dialogos_tributacao {

// Raised while its scope runs: a handler that sets one returns at once when re-entered.
class Reentrada {
public:
    explicit Reentrada(bool& marca) : marca_(marca) { marca_ = true; }
    ~Reentrada() { marca_ = false; }
    Reentrada(const Reentrada&) = delete;
    Reentrada& operator=(const Reentrada&) = delete;

private:
    bool& marca_;
};

inline void habilita(ui::Control* c, bool ativo) {
    c->SetEnabled(ativo);
    c->Color_ = ativo ? ui::clWindow : ui::clMenu;
}

// A labelled data edit of the dialog (no label for an empty caption).
inline ui::DBEdit* editDe(ui::Component* dono, const char* nome, ui::Control* pai, data::DataSource* ds, const char* rotulo,
                          const char* campo) {
    if (*rotulo) cria<ui::Label>(dono, std::string("Label_") + nome, pai, rotulo);
    auto* e = cria<ui::DBEdit>(dono, nome, pai);
    e->SetDataSource(ds);
    e->SetDataField(campo);
    e->TabStop = true;
    return e;
}

inline double numero(const data::DataSet& q, const char* campo) {
    const data::Field* f = q.FindField(campo);
    return !f || f->IsNull() ? 0 : f->AsFloat();
}

// What the two other-tax dialogs do differently.
struct PerfilOutraTributacao {
    // A refused tax type or withholding code stops the exit with an abort (else the exit just ends).
    bool recusaAborta;
    // On a finished invoice the rate edit of a type without a fixed rate is disabled (else it stays as it is).
    bool finalizadaDesabilitaAliquota;
    // A negative withholding code counts as none.
    bool retencaoNegativaRecusada;
    // The withholding code's description, by code (:C, or the first name) and tax type (:T, or the second).
    const char* sqlRetencao;
    std::array<const char*, 2> nomesRetencao;
    int colunaDescricaoRetencao;
    // The withholding description is written only while the row is edited.
    bool descricaoSoEmEdicao;
};

inline const PerfilOutraTributacao& PerfilOutraTributacaoNovo() {
    static const PerfilOutraTributacao p{false, true, true,
                                         "SELECT R.DESCRICAO FROM KORVA_FIS.TIPO_IMPOSTO_RET_PERMITIDO P"
                                         " JOIN KORVA_FIS.TIPO_RETENCAO_IRRF R ON R.ID_TIPO_RETENCAO_IRRF = P.ID_TIPO_RETENCAO_IRRF"
                                         " WHERE R.CODIGO_RETENCAO = :C AND P.CODIGO_TIPO_IMPOSTO = :T",
                                         {"C", "T"}, 0, true};
    return p;
}

inline const PerfilOutraTributacao& PerfilOutraTributacaoPrimeiraGeracao() {
    static const PerfilOutraTributacao p{
        true, false, false,
        "SELECT TRI.ID_TIPO_RETENCAO_IRRF, TRI.DESCRICAO FROM KORVA_FIS.TIPO_IMPOSTO_RET_PERMITIDO TIRP,"
        " KORVA_FIS.TIPO_RETENCAO_IRRF TRI WHERE TIRP.ID_TIPO_RETENCAO_IRRF = TRI.ID_TIPO_RETENCAO_IRRF"
        " AND TRI.CODIGO_RETENCAO = :CODIGO_RETENCAO AND TIRP.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO",
        {"CODIGO_RETENCAO", "CODIGO_TIPO_IMPOSTO"}, 1, false};
    return p;
}

// Whether the invoice is finished ("F") or cancelled ("C"): its tax rows are then only read.
inline bool NotaFinalizada(const data::DataSet* nota) {
    if (!nota) return false;
    const data::Field* f = nota->FindField("SITUACAO");
    const std::string s = f && !f->IsNull() ? f->AsString() : std::string();
    return s == "F" || s == "C";
}

// The tax-summary row's dialog shown: the base edit first, the row's defaults, then the controls the
// row may have enabled (`habilita`).
template <class Habilita>
void MostraLinhaTributacao(shell::forms::TF_DetailGrid2& d, ui::Control* base, ui::Component* sender, Habilita habilita) {
    d.FirstTabField = base;
    d.shell::forms::TF_DetailGrid2::FormShow(sender);
    PadraoLinhaTributacao(d.MainTable);
    habilita();
}

// The other-tax dialog shown: the tax code edit first; a row with a tax type runs the type's exit
// (`saiDoTipo`). False without a row.
template <class SaiDoTipo>
bool MostraOutraTributacao(shell::forms::TF_DetailGrid2& d, ui::Control* tipo, ui::Component* sender, SaiDoTipo saiDoTipo) {
    d.FirstTabField = tipo;
    d.shell::forms::TF_DetailGrid2::FormShow(sender);
    if (!d.MainTable) return false;
    if (numero(*d.MainTable, "CODIGO_TIPO_IMPOSTO") > 0) saiDoTipo();
    return true;
}

// The box that lets the user take the row's value over ("1" marked), with its hint.
inline ui::DBCheckBox* CriaCaixaLiberado(ui::Component* dono, ui::Control* pai, data::DataSource* ds) {
    auto* c = cria<ui::DBCheckBox>(dono, "chkLiberadoImposto", pai);
    c->SetDataSource(ds);
    c->SetDataField("LIBERADO_IMPOSTO_CREDITADO");
    c->ValueChecked = "1";
    c->ValueUnchecked = "0";
    c->Hint = "Alterar o valor do imposto";
    return c;
}

// The controls of the other-tax dialog the exits address.
struct CamposOutraTributacao {
    ui::Control *aliquota, *base, *retencao;
    ui::Panel* painelRetencao;
    ui::DBCheckBox* liberado;
    ui::DBEdit* valor;
};

[[noreturn]] inline void paraRecusado() { ui::Abort(); }

// The tax type left: its name; a type the invoice's category may not take is refused; a fixed rate
// is taken and locks the rate edit; a type that goes to the DIRF shows the withholding code, any
// other clears it. The focus goes on to the code or the base unless the release box has it.
inline void SaiDoTipoImposto(data::Query& q, const data::DataSet& nota, const CamposOutraTributacao& c, bool finalizada,
                             bool caixaFocada, void (*foca)(ui::Control*), const PerfilOutraTributacao& p) {
    const bool frete = numero(nota, "EH_FRETE") != 0;
    const auto tipo = q.Session().query(
        std::string("SELECT /*PRG #1754*/ T.DESCRICAO, T.RETENCAO_FONTE, T.INCLUIR_DIRF, T.TIPO_ALIQUOTA_IMP_RETENCAO,"
                    " T.ALIQUOTA_FIXA_IMP_RETENCAO, NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) PERMITIR_TODAS_CATEGORIAS,"
                    " (SELECT COUNT(*) FROM KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA C"
                    "  WHERE C.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA)"
                    " POSSUI_CATEGORIA FROM KORVA_FIS.TIPO_IMPOSTO T WHERE T.CODIGO_TIPO_IMPOSTO = :CODIGO"
                    " AND T.CODIGO_TIPO_IMPOSTO") +
            // A freight invoice takes none of ICMS and IPI, any other none of the main taxes.
            (frete ? " NOT IN (1,2)" : " NOT IN (1,2,3,4,8,11)"),
        {{"CODIGO", numero(q, "CODIGO_TIPO_IMPOSTO")}, {"CATEGORIA", numero(nota, "SEQUENCIAL_CATEGORIA_ENTRADA")}});
    bool dirf = false;
    if (!tipo.empty()) {
        const auto& t = tipo.rows[0];
        if (apoio::editando(q)) q.FieldByName("NOME_IMPOSTO").SetAsString(t[0].isNull() ? "" : t[0].asString());
        if (t[5].asDouble() != 1 && t[6].asDouble() == 0) {
            ui::MessageDlg("Atenção! Este tipo de imposto não é permitido para esta operação de entrada! Verifique o cadastro "
                           "de Tipo Imposto!",
                           ui::mtWarning, {ui::mbOK});
            if (p.recusaAborta) paraRecusado();
            return;
        }
        if (!t[3].isNull() && t[3].asString() == "F") {
            habilita(c.aliquota, false);
            if (apoio::editando(q)) q.FieldByName("ALIQUOTA").SetAsFloat(t[4].isNull() ? 0 : t[4].asDouble());
        } else if (!finalizada || p.finalizadaDesabilitaAliquota) {
            habilita(c.aliquota, !finalizada);
        }
        dirf = !t[2].isNull() && t[2].asDouble() == 1;
    }
    c.painelRetencao->SetVisible(dirf);
    if (!dirf) {
        if (apoio::editando(q)) q.FieldByName("CODIGO_RETENCAO").Clear();
        if (!caixaFocada) foca(c.base);
    } else if (!caixaFocada) {
        foca(c.retencao);
    }
}

// The withholding code left: none, or one the tax type does not allow, is refused; else its
// description is shown.
inline void SaiDoCodigoRetencao(data::Query& q, const PerfilOutraTributacao& p) {
    const double codigo = numero(q, "CODIGO_RETENCAO");
    if (codigo == 0 || (p.retencaoNegativaRecusada && codigo < 0)) {
        ui::MessageDlg("Atenção! Código Retenção não localizado. Por favor verifique.", ui::mtWarning, {ui::mbOK});
        if (p.recusaAborta) paraRecusado();
        return;
    }
    const auto r = q.Session().query(p.sqlRetencao, {{p.nomesRetencao[0], data::ToDbValue(q.FieldByName("CODIGO_RETENCAO").Value())},
                                                     {p.nomesRetencao[1], data::ToDbValue(q.FieldByName("CODIGO_TIPO_IMPOSTO").Value())}});
    if (r.empty()) {
        ui::MessageDlg("Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro de Tipo Imposto!",
                       ui::mtWarning, {ui::mbOK});
        if (p.recusaAborta) paraRecusado();
        return;
    }
    if (p.descricaoSoEmEdicao && !apoio::editando(q)) return;
    const db::Value& descricao = r.rows[0][std::size_t(p.colunaDescricaoRetencao)];
    q.FieldByName("DESCRICAO_CODIGO_RETENCAO").SetAsString(descricao.isNull() ? "" : descricao.asString());
}

// The value follows base and rate (rate % of the base) unless the user took it over.
inline void RecalculaValor(data::Query& q, const ui::DBCheckBox* liberado) {
    const double aliquota = numero(q, "ALIQUOTA");
    if (aliquota != 0 && !liberado->Checked()) q.FieldByName("IMPOSTO_CREDITADO").SetAsFloat(aliquota / 100 * numero(q, "BASE_CALCULO"));
}

// The release box clicked: marked, the value edit opens (light yellow) and takes the focus; unmarked,
// it closes and the value is computed again.
inline void ClicaLiberado(data::Query& q, const CamposOutraTributacao& c, void (*foca)(ui::Control*)) {
    const bool marcado = c.liberado->Checked();
    q.FieldByName("LIBERADO_IMPOSTO_CREDITADO").SetAsFloat(marcado ? 1 : 0);
    c.valor->ReadOnly = !marcado;
    c.valor->Color_ = marcado ? ui::RGB(255, 255, 128) : ui::clBtnFace;
    if (marcado)
        foca(c.valor);
    else
        RecalculaValor(q, c.liberado);
}

}  // namespace invoices::dialogos_tributacao
