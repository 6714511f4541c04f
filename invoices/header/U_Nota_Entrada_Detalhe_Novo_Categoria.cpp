// The entry category of the header (its look-up, and its application through the category engine) and
// the nature of operation checked against the states.
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_Sql.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

// The kind of nature the look-up offers for the company's and the party's states; empty: every
// entry nature (freight invoices).
std::string TipoNaturezaPesquisa(const std::string& ufEmpresa, const std::string& ufParte, bool frete) {
    // Freight is decided first, so the states do not matter for it. Otherwise SP with SP gives
    // "DE", SP with EX gives "EI" and SP with MG gives "FE". Edit1Exit refuses by the same split,
    // so the two must change together.
    if (frete) return "";
    if (ufEmpresa == ufParte) return "DE";
    return ufParte == "EX" ? "EI" : "FE";
}

void TF_Nota_Entrada_Detalhe_Novo::b_categoriaClick(ui::Component* Sender) {
    // The exit is handed over as a callback, so a category picked in the search can be applied
    // through the same route as a typed one.
    PesquisaCategoria(*this, sql_cabecalho::PesquisaCategoria(), Sender, [this](ui::Component* s) { DBEdit28Exit(s); });
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit28KeyDown(ui::Component*, int& Key, unsigned) {
    if (Key == ui::VK_F1 + 2 && b_categoria->Enabled()) b_categoria->Click();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit28Exit(ui::Component* Sender) { AplicaCategoria(*this, Sender); }

// The invoices:: prefix is required on these three: without it the name would resolve to the
// member itself and not to the free function that takes the form.
void TF_Nota_Entrada_Detalhe_Novo::AplicaModalidadeCategoria() { invoices::AplicaModalidadeCategoria(*this); }
void TF_Nota_Entrada_Detalhe_Novo::BloqueiaTransporte() { invoices::BloqueiaTransporte(*this); }
void TF_Nota_Entrada_Detalhe_Novo::LiberaTransporte() { invoices::LiberaTransporte(*this); }

// Searches the natures that fit the states on the record, and runs the choice through Edit1Exit so
// that it is checked like a typed code.
void TF_Nota_Entrada_Detalhe_Novo::SpeedButton1Click(ui::Component*) {
    if (Edit1->CanFocus()) Edit1->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    data::Query& r = Registro();
    const std::string tipo = TipoNaturezaPesquisa(r.FieldByName("UF_EMPRESA").AsString(),
                                                  r.FieldByName("UF_CLIENTE_FORNECEDOR").AsString(),
                                                  r.FieldByName("EH_FRETE").AsInteger() == 1);
    const data::Variant escolhida = p->Open(sql_cabecalho::PesquisaNatureza(tipo), 2, 1, 1, shell::forms::pgWordSearch);
    if (escolhida.IsNull()) return;
    Edit1->SetText(escolhida.AsString());
    Edit1Exit(Edit1);
}

void TF_Nota_Entrada_Detalhe_Novo::Edit1KeyDown(ui::Component*, int& Key, unsigned) {
    if (Key == ui::VK_F1 + 2 && SpeedButton1->Enabled()) SpeedButton1->Click();
}

// Checks the typed nature of operation: it must exist and must fit the states of company and
// party. Only then are its description and the tax grid refreshed, unless a refusal could not take
// the focus.
void TF_Nota_Entrada_Detalhe_Novo::Edit1Exit(ui::Component*) {
    const std::string texto = Edit1->Text();
    // 1.
    btnProcessar->SetEnabled(texto != "0" && !texto.empty());
    // 2.
    if (texto.empty()) return;
    double codigo = 0;
    try {
        codigo = std::stod(texto);
    } catch (...) {
        // Text that is not a number is looked up as -1, so it goes through the same not-found
        // refusal as an unknown code.
        codigo = -1;
    }
    data::Query& r = Registro();
    // The refusals keep the focus in the combo; where it cannot take it, the checks end there.
    auto recusa = [this](const std::string& mensagem, bool abaImpostos) -> bool {
        // Set before the message and the Abort, because nothing after the Abort runs and the flag
        // has to survive it.
        encontrouDivergencia = true;
        ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
        if (abaImpostos && TabSheetImpostos->TabVisible) PageControl1->SetActivePage(TabSheetImpostos);
        // Asked after the possible tab change, so it judges the page that is showing by then.
        // SetFocus is skipped when the edit already has the focus.
        if (Edit1->CanFocus()) {
            if (ActiveControl() != Edit1) Edit1->SetFocus();
            ui::Abort();
        }
        return false;
    };
    // 3.
    const auto n = r.Session().query(sql_cabecalho::NaturezaOperacao(), {{"CODIGO", codigo}});
    if (n.empty()) {
        recusa("CFOP inexistente !", false);
        return;
    }
    const std::string tipo = n.rows[0][1].asString();
    // 4.
    const data::Variant pais = shell::LerConfiguracao("CODIGO_PAIS_EMPRESA");
    // A missing setting counts as not abroad, so the state checks below apply.
    const bool exterior = !pais.IsNull() && pais.AsFloat() == 5860;
    if (r.FieldByName("EH_FRETE").AsInteger() == 0 && !exterior) {
        const std::string ufEmpresa = r.FieldByName("UF_EMPRESA").AsString();
        const std::string ufParte = r.FieldByName("UF_CLIENTE_FORNECEDOR").AsString();
        // At most one branch can refuse. For SP and MG with a nature of type "DE", the first test
        // fails because the states differ, the second because the party is not EX, and the third
        // refuses. Equal states are tested first, as in TipoNaturezaPesquisa.
        if (ufEmpresa == ufParte && tipo != "DE")
            recusa("Não pode utilizar esta CFOP, pois não é de Dentro do Estado!", false);
        else if (ufParte == "EX" && tipo != "EI")
            recusa("Não pode utilizar esta CFOP, pois não é Exportação/Importação !", false);
        else if (ufEmpresa != ufParte && ufParte != "EX" && tipo != "FE")
            recusa("Não pode utilizar esta CFOP, pois não é Fora do Estado!", true);
    }
    // 5.
    Label32->SetCaption(n.rows[0][0].asString());
    ReabreGridTributacao();
}

}  // namespace invoices
