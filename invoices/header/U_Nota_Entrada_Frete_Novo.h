#pragma once
// The record form of one invoice a freight invoice pays for (tab "Rateio de Frete" of the header): the
// supplier and the number of the covered invoice, which the save turns into the invoice's key. Both
// headers run the one form; a profile keeps what each one's form does its own way.
#include <functional>

#include "platform/db/Value.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

struct PerfilRateioFrete {
    const char* classe;
    const char* nome;  // the form's own name; nullptr: none
    // The suppliers' look-up is the simple one (else the one that opens on "Razão Social").
    bool fornecedoresPesquisa2;
    // The invoices' look-up opens on this column.
    int colunaNota;
    // The edit takes the focus before its look-up opens.
    bool focaAntesDaPesquisa;
    // Between the two lines of the "more than one invoice" warning.
    const char* quebraLinha;
    // A number no invoice of the supplier has is refused here (else the row's own check refuses it).
    bool recusaSemNota;
};

class TF_RateioFrete : public shell::forms::TF_DetailGrid2 {
public:
    // `ds`: the header's DS_Frete_Nota; `empresa`: the freight invoice's company, which the covered
    // invoices share.
    TF_RateioFrete(ui::Component* owner, const PerfilRateioFrete& perfil, data::DataSource* ds, std::function<db::Value()> empresa);

    void FormShow(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    void B_GravaClick(ui::Component* Sender);
    void b_fornecedorClick(ui::Component* Sender);
    void b_NotaClick(ui::Component* Sender);
    void DBEdit1Exit(ui::Component* Sender);
    void DBEdit1KeyDown(ui::Component* Sender, int& Key, unsigned Shift);
    // The covered invoice of the typed number, the row's supplier and the freight invoice's company.
    void ObtemSequencialNota();

    ui::DBEdit *DBEdit1, *DBEdit2;
    ui::DBText* DBText1;
    ui::SpeedButton *b_fornecedor, *b_Nota;

private:
    const PerfilRateioFrete& perfil_;
    std::function<db::Value()> empresa_;
};

class TF_Nota_Entrada_Frete_Novo : public TF_RateioFrete {
public:
    explicit TF_Nota_Entrada_Frete_Novo(ui::Component* owner);
};

// The factory the header's sub-form registry uses (InstalaFabricaSubformulario).
ui::Form* CriaNotaEntradaFreteNovo();

}  // namespace invoices
