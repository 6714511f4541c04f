#pragma once
// TF_Titulo_Pagar_Vencimentos_Notas_Entrada ("Vencimentos da Nota de Entrada"): every payable title
// of one incoming invoice, those pointing to it and those of its due dates.
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "shell/forms/C_Form5.h"

namespace payables {

class TF_Titulo_Pagar_Vencimentos_Notas_Entrada : public shell::forms::TF_Single_Form5 {
public:
    explicit TF_Titulo_Pagar_Vencimentos_Notas_Entrada(ui::Component* owner);
    ~TF_Titulo_Pagar_Vencimentos_Notas_Entrada() override;
    void FormShow(ui::Component* sender);
    void Q_VencimentosNotaEntradaBeforeOpen(data::DataSet& ds);
    void Q_VencimentosNotaEntradaAfterOpen(data::DataSet& ds);

    int pb_Sequencial_Nota_Entrada = 0;
    data::Query Q_VencimentosNotaEntrada{"Q_VencimentosNotaEntrada"};
    data::DataSource DS_VencimentosNotaEntrada{"DS_VencimentosNotaEntrada"};
    ui::DBGrid* cxGrid1;
};

extern TF_Titulo_Pagar_Vencimentos_Notas_Entrada* F_Titulo_Pagar_Vencimentos_Notas_Entrada;

}  // namespace payables
