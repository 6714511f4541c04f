#include "shell/U_KORVA_Controles.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "shell/ErroConversao.h"
#include "shell/U_KORVA_Consultas.h"

namespace shell {

namespace {

bool uma(const ui::Control& c, std::initializer_list<std::string_view> nomes) {
    const std::string n = c.ClassName();
    return std::find(nomes.begin(), nomes.end(), n) != nomes.end();
}

// The original's custom-edit family; its combo boxes are list controls, not edits.
bool edicao(const ui::Control& c) {
    return dynamic_cast<const ui::Edit*>(&c) != nullptr && !uma(c, {"TComboBox", "TDBComboBox"});
}

bool botaoOuEscolha(const ui::Control& c) {
    return dynamic_cast<const ui::Button*>(&c) != nullptr || dynamic_cast<const ui::RadioGroup*>(&c) != nullptr ||
           (dynamic_cast<const ui::CheckBox*>(&c) != nullptr && !uma(c, {"TRadioButton"})) ||
           uma(c, {"TDBCheckBox", "TcxRadioGroup"});
}

}  // namespace

void HabilitaControles(ui::Control& Container, bool Habilita) {
    const std::vector<ui::Control*> filhos = Container.Controls();
    for (ui::Control* c : filhos) {
        if (c->Windowed() && c->ControlCount() > 0) HabilitaControles(*c, Habilita);
        if (uma(*c, {"TEdit"}) || dynamic_cast<ui::DBEdit*>(c) != nullptr) {
            c->ReadOnly = !Habilita;
        } else if (edicao(*c) || botaoOuEscolha(*c) ||
                   uma(*c, {"TcxDBRadioGroup", "TcxDateEdit", "TcxDBDateEdit", "TDBLookupComboBox",
                            "TcxDBCurrencyEdit", "TcxGrid", "TDBGrid", "TcxDBCheckBox"})) {
            c->SetEnabled(Habilita);
        }
    }
}

void HabilitaControlesModo(ui::Control& Container, int Modo) {
    const std::vector<ui::Control*> filhos = Container.Controls();
    for (ui::Control* c : filhos) {
        if (c->Windowed() && c->ControlCount() > 1) {
            HabilitaControlesModo(*c, Modo);
            continue;
        }
        if (c->Windowed() && c->ControlCount() == 1) continue;
        if (dynamic_cast<ui::Edit*>(c) != nullptr) {
            BloqueiaControles(*c, Modo);
        } else if (botaoOuEscolha(*c)) {
            c->SetEnabled(Modo == 1);
        } else if (uma(*c, {"TcxDBRadioGroup"})) {
            c->ReadOnly = Modo == 0;
        } else if (uma(*c, {"TcxDateEdit", "TcxDBDateEdit", "TDBLookupComboBox", "TcxDBCalcEdit", "TDBComboBox"})) {
            BloqueiaControles(*c, Modo);
        }
    }
}

void BloqueiaControles(ui::Control& Controle, int Modo) {
    if (uma(Controle, {"TcxDBMemo"})) {
        Controle.ReadOnly = Modo == 0;
        Controle.Color_ = Modo == 0 ? ui::clMenu : ui::clWhite;
        return;
    }
    if (!uma(Controle, {"TEdit", "TDBEdit", "TMemo", "TDBMemo", "TcxDateEdit", "TcxDBDateEdit", "TDBLookupComboBox",
                        "TDBDateEdit", "TcxDBCalcEdit", "TDBComboBox"}))
        return;
    const bool memo = uma(Controle, {"TMemo", "TDBMemo"});
    if (Modo != 0) {
        Controle.SetEnabled(true);
        Controle.ReadOnly = false;
        Controle.TabStop = true;
        Controle.Color_ = ui::clWhite;
    } else {
        Controle.ReadOnly = true;
        Controle.TabStop = memo;
        Controle.Color_ = ui::clMenu;
    }
}

void BloqueiaCampo(ui::Control& Controle, bool Desbloqueia) {
    BloqueiaControles(Controle, Desbloqueia ? 1 : 0);
}

void OrdenaBotoesToolBar(ui::Control& Barra) {
    const std::vector<ui::Control*> controles = Barra.Controls();
    const int n = static_cast<int>(controles.size());
    int posicao = 0;
    for (int tag = 0; tag < n; ++tag) {
        auto it = std::find_if(controles.begin(), controles.end(), [&](ui::Control* c) { return c->Tag == tag; });
        if (it == controles.end() || !(*it)->Visible()) continue;
        (*it)->Left = posicao;
        posicao += (*it)->Width;
    }
}

void FocaCampo(ui::Control& Edit) {
    std::vector<ui::Control*> cadeia;
    const ui::Control* formulario = Edit.ParentForm();
    for (ui::Control* c = &Edit; c != nullptr && c != formulario; c = c->Parent()) cadeia.push_back(c);
    for (auto it = cadeia.rbegin(); it != cadeia.rend(); ++it) {
        ui::Control* c = *it;
        if (auto* aba = dynamic_cast<ui::TabSheet*>(c)) {
            if (auto* paginas = dynamic_cast<ui::PageControl*>(aba->Parent())) paginas->SetActivePage(aba);
        }
        if (c->CanFocus()) c->SetFocus();
    }
}

void HabilitaCampoDiferimento(const std::string& CST, ui::DBEdit& Edit, int Diferimento) {
    if (Diferimento == -1 && !CST.empty()) {
        const auto v = BuscaValorTabela("Korva_fis.Situacao_Tributaria", "diferimento", "codigo_situacao_tributaria", CST);
        if (v.IsNull()) throw ErroConversao("Could not convert variant of type (Null) into type (Integer)");
        Diferimento = static_cast<int>(v.AsInteger());
    }
    if (Diferimento == 1) {
        Edit.SetEnabled(true);
        Edit.Color_ = ui::clWhite;
        return;
    }
    Edit.SetEnabled(false);
    if (data::Field* f = Edit.Field()) f->SetAsFloat(0);
    Edit.Color_ = ui::clMenu;
}

}  // namespace shell
