#pragma once
// The header's "Fin&anceiro" tab on the demo's invoice 1 (supplier 102's NF-e of company 1): a title
// species the user may use as the company's default, the invoice's total set by the test, and the
// payables forms behind its due-date buttons as the module installs them.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <cmath>

#include "CenarioCabecalho.h"
#include "invoices/rules/FormulariosTituloPagar.h"
#include "module/RegistroAreas.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ScriptedAgent.h"

namespace invoices_teste {

// What the payables rule both headers run says when a title is added: refused for the invoice's total,
// and stopped for the IRRF withheld without its title settings.
inline constexpr const char* kZero = "Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!";
inline constexpr const char* kSuperior =
    "Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!";
inline constexpr const char* kConfigureImpostoIrrf =
    "Configure os parâmetros para Geração do Título a Pagar Em Detalhes do Cadastro Tipo Imposto!\r"
    "Tipo Imposto: \r5-IRRF";

// The payables forms behind the due-date buttons, as the module's load installs them (the program
// links the module), taken away when the object goes.
struct FormulariosPagar {
    FormulariosPagar() { module::InstalaFormulariosTituloPagar(); }
    ~FormulariosPagar() { invoices::InstalaFormulariosTituloPagar({}); }
    FormulariosPagar(const FormulariosPagar&) = delete;
    FormulariosPagar& operator=(const FormulariosPagar&) = delete;
};

class CenarioFinanceiro : public CenarioCabecalho {
public:
    explicit CenarioFinanceiro(double total = 1000);
    // A stored title of the invoice; the columns given override the defaults.
    double titulo(const db::Params& colunas = {});
    // A paid advance of the invoice's supplier linked to the invoice for `usado`.
    double adiantamentoVinculado(double valor, double usado);
    void retencao(double valor, int geraTitulo, int consideraFinanceiro = 1, bool configurado = true);
    // The carrier rule of the supplier's entity: the shares and the approval criterion.
    void regraTransportadora(const std::vector<double>& percentuais, const std::string& criterio);
    // The header on invoice 1 with the Financeiro tab shown.
    void financeiro(const std::function<void(invoices::TF_Nota_Entrada_Detalhe_Novo&)>& turno);
    long long contaTitulos();
    static constexpr double kNota = 1;
    static constexpr double kFornecedor = 102;
};

// How the clerk leaves the payable-title detail form: saved ("Grava", the due dates the header left
// to him typed first), changed and left unsaved (No to "Dados alterados"), or closed untouched.
enum class FimTitulo { Grava, Desiste, Fecha };

// The payable-title detail form the due-date buttons open, expected next: `turno` reads the title as
// the header prepared it (or as it was stored), then the clerk leaves it as `fim` says.
// (Either generation's scene: its `c.agente` and `s()`.)
template <class Cena>
void tituloNaTela(Cena& k, std::function<void(payables::TF_Titulo_Pagar_Detalhe&, data::Query&)> turno,
                  FimTitulo fim = FimTitulo::Desiste) {
    k.c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&k, turno = std::move(turno), fim](ui::Form& form) {
        auto& d = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe&>(form);
        if (turno) turno(d, *d.MainTable);
        switch (fim) {
        case FimTitulo::Grava: {
            // The focus is on the original due date.
            const std::string vencimento = data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(k.s().now()) + 30});
            ui::user::type(d, "DBDateEdit2", vencimento);
            if (d.MainTable->FieldByName("DATA_VENCIMENTO").IsNull()) ui::user::type(d, "DBDateEdit3", vencimento);
            ui::user::press(d, "B_Grava");
            break;
        }
        case FimTitulo::Desiste:
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            form.Close();
            break;
        case FimTitulo::Fecha:
            form.Close();
            break;
        }
    });
}

// A title of the invoice as the payables store it: in the company's own branch, created by the user,
// due in 30 days (a day, no time) from the start; the columns given override these.
inline double tituloDaNota(CenarioFinanceiro& k, db::Params colunas = {}) {
    const db::Value vencimento = k.s().scalar("SELECT TRUNC(SYSDATE) + 30 FROM DUAL");
    colunas.insert(colunas.begin(), {{"CODIGO_EMPRESA_LOCAL", 1}, {"USUARIO_CRIACAO", "KORVA"}, {"DATA_VENCIMENTO_ORIGINAL", vencimento},
                                     {"DATA_VENCIMENTO", vencimento}});
    return k.titulo(colunas);
}

}  // namespace invoices_teste
