#pragma once
// What the bar-code, PIX, supplier-bank and reader units keep per modality form.
#include <memory>
#include <string>
#include <vector>

#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/sys/SerialPort.h"
#include "platform/ui/StdControls.h"

namespace payables {

// An indicator light watching the reader's port.
class ComLed : public ui::Control {
public:
    using ui::Control::Control;
    std::string ClassName() const override { return "TComLed"; }
    std::string Kind() const override { return "luz"; }
    bool Windowed() const override { return false; }
    std::string ValueText() const override { return Ligada ? "(ligada)" : "(desligada)"; }
    bool Ligada = false;
    std::function<void(ComLed& luz, bool ligada)> OnChange;
    void Muda(bool ligada) {
        if (ligada == Ligada) return;
        Ligada = ligada;
        if (OnChange) OnChange(*this, ligada);
    }
};

struct ExtrasModalidade {
    // The grid is being filled by MontaGridBoleto (its own rows, not the user's).
    bool montandoGrade = false;
    // While the show puts the layout choosers back on the bar code: a click then is no change of the clerk.
    bool repondoLeiautes = false;
    sys::SerialPort ComPortLeitor;
    // The reader's lights with the label beside each.
    std::vector<std::pair<ComLed*, ui::Label*>> luzes;
    // The timer that reads the open port (0: none).
    int temporizador = 0;
    ~ExtrasModalidade();
};

ExtrasModalidade& Extras(TF_Titulo_Pagar_Detalhe_Modalidade& f);

// Declares each control of a "kind|name|parent|field" table that the form does not have yet. Kinds: L
// label, E data-aware edit, D data-aware date edit, M data-aware memo, R data-aware radio group, G
// radio group, B speed button, e plain edit, N panel.
void DeclaraControlesModalidade(TF_Titulo_Pagar_Detalhe_Modalidade& f, const char* tabela);

}  // namespace payables
