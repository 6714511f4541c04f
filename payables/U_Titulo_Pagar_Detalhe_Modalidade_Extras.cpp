// What the bar-code, PIX, supplier-bank and reader units keep per modality form, and the controls each
// of them declares from its table.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Extras.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/StdControls.h"
#include "platform/sys/Timers.h"

namespace payables {

using F = TF_Titulo_Pagar_Detalhe_Modalidade;

ExtrasModalidade::~ExtrasModalidade() {
    if (temporizador) sys::timers().stop(temporizador);
}

ExtrasModalidade& Extras(F& f) {
    if (!f.Extras) f.Extras = std::make_shared<ExtrasModalidade>();
    return *f.Extras;
}

// Declares each control of a "kind|name|parent|field" table that the form does not have yet. Kinds: L
// label, E data-aware edit, D data-aware date edit, M data-aware memo, R data-aware radio group, G
// radio group, B speed button, e plain edit, N panel.
void DeclaraControlesModalidade(F& f, const char* tabela) {
    std::istringstream linhas(tabela);
    std::string linha;
    while (std::getline(linhas, linha)) {
        if (linha.empty()) continue;
        std::vector<std::string> p;
        std::string atual;
        for (char c : linha) {
            if (c == '|') {
                p.push_back(atual);
                atual.clear();
            } else {
                atual += c;
            }
        }
        p.push_back(atual);
        if (p.size() != 4 || p[0].size() != 1) throw std::logic_error("linha de controle inválida: " + linha);
        if (f.TemControle(p[1])) continue;
        ui::Control* pai = f.Controle(p[2]);
        data::DataSource* ds = &f.Detalhe().DS_Titulo_Modalidade;
        ui::Control* c = nullptr;
        auto liga = [&](auto* ctl) {
            ctl->SetDataSource(ds);
            ctl->SetDataField(p[3]);
            return ctl;
        };
        switch (p[0][0]) {
            case 'L': c = ui::make<ui::Label>(&f, p[1], pai); break;
            case 'B': c = ui::make<ui::SpeedButton>(&f, p[1], pai); break;
            case 'e': c = ui::make<ui::Edit>(&f, p[1], pai); break;
            case 'G': c = ui::make<ui::RadioGroup>(&f, p[1], pai); break;
            case 'N': c = ui::make<ui::Panel>(&f, p[1], pai); break;
            case 'E': {
                auto* e = liga(ui::make<ui::DBEdit>(&f, p[1], pai));
                e->Color_ = ui::clWindow;
                c = e;
                break;
            }
            case 'D': c = liga(ui::make<ui::DBDateEdit>(&f, p[1], pai)); break;
            case 'M': c = liga(ui::make<ui::DBMemo>(&f, p[1], pai)); break;
            case 'R': c = liga(ui::make<ui::DBRadioGroup>(&f, p[1], pai)); break;
            default: throw std::logic_error("tipo de controle desconhecido: " + p[1]);
        }
        f.RegistraControle(p[1], c);
    }
}

}  // namespace payables
