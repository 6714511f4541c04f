#pragma once
// TF_Relatorio_Recibo_Nota ("Recibo Materiais", landscape A4): the material receipt of one invoice,
// with the purchase orders delivered with it, the users who authorised and placed those orders, the
// user who received the goods and, per item, the quantity of the invoice and the one counted. The
// caller opens the four queries with the invoice key and sets the receiver; the three lists of
// orders, authorisers and executors are rebuilt before the column header of every page.
#include <string>

#include "platform/data/Query.h"
#include "platform/print/DataSetSource.h"
#include "shell/forms/U_Relatorio_Default.h"

namespace edoc::invoiceprint {

class TF_Relatorio_Recibo_Nota : public shell::forms::TF_Relatorio_Default {
public:
    explicit TF_Relatorio_Recibo_Nota(ui::Component* owner);
    ~TF_Relatorio_Recibo_Nota() override;

    // Opens the four queries on the invoice.
    void AbreConsultas(const data::Variant& sequencialNota);
    // The column header's before-print event: the three texts built again from their queries.
    bool QRBand_CabecalhoBeforePrint(print::Band& band);

    data::Query Q_Recibo{"Q_Recibo"};
    data::Query Q_Ordem_Compra{"Q_Ordem_Compra"};
    data::Query Q_Autorizante{"Q_Autorizante"};
    data::Query Q_Executor{"Q_Executor"};

    // The value labels after "O.C.:", "Autorizante Compra:", "Executor Compra:" and "Receptor Compra:".
    print::Element *QRL_Ordem_Compra, *QRL_Autorizante, *QRL_Executor, *QRL_Receptor;

    const std::string& OrdensCompra() const { return ordensCompra_; }
    const std::string& Autorizantes() const { return autorizantes_; }
    const std::string& Executores() const { return executores_; }

private:
    std::string ordensCompra_, autorizantes_, executores_;
    print::DataSetSource fonteItens_{Q_Recibo};
};

}  // namespace edoc::invoiceprint
