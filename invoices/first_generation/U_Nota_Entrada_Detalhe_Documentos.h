/*
 * Declares a form whose page control has two tabs, one for incoming and one for outgoing invoices,
 * with parallel edits, labels and search buttons told apart by the suffixes _ne and _ns. The event
 * handlers are public and take the sending component, while the look-ups, checks and inserts are
 * private. What one event leaves for the next has to sit in the form's own strings and variants,
 * and the invoice being edited is reached through a reference to the header form.
 */
#pragma once
// "Detalhes Documentos Relacionados" of the first-generation header, the direct-insert form: relates
// an incoming invoice, an outgoing invoice or every outgoing invoice of a loading list to the invoice
// being edited by writing the rows at once, without a dataset of its own.
#include <string>

#include "platform/data/Variant.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Form5.h"

namespace invoices {

// A forward declaration is enough, because this class only receives and holds the header by
// reference.
class TF_Nota_Entrada_Detalhe;

class TF_Nota_Entrada_Detalhe_Documentos : public shell::forms::TF_Single_Form5 {
public:
    TF_Nota_Entrada_Detalhe_Documentos(ui::Component* owner, TF_Nota_Entrada_Detalhe& cab);
    void FormShow(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    void B_GravaClick(ui::Component* Sender);
    void pc_NotasChange(ui::Component* Sender);
    void edt_fornecedor_cliente_neExit(ui::Component* Sender);
    void edt_numero_nota_neExit(ui::Component* Sender);
    void edt_romaneio_nsExit(ui::Component* Sender);
    void edt_numero_nota_nsExit(ui::Component* Sender);
    void b_fornecedor_cliente_neClick(ui::Component* Sender);
    void b_numero_nota_neClick(ui::Component* Sender);
    void b_romaneio_nsClick(ui::Component* Sender);
    void b_numero_nota_nsClick(ui::Component* Sender);

    ui::PageControl* pc_Notas;
    ui::TabSheet *ts_nota_entrada, *ts_nota_saida;
    ui::Label *txt_empresa_ne, *txt_empresa_ns, *txt_fornecedor_cliente_ne, *txt_numero_documento_ns;
    ui::Edit *edt_fornecedor_cliente_ne, *edt_numero_nota_ne, *edt_especie_ne, *edt_serie_ne;
    ui::Edit *edt_romaneio_ns, *edt_numero_nota_ns, *edt_especie_ns, *edt_serie_ns;
    ui::SpeedButton *b_fornecedor_cliente_ne, *b_numero_nota_ne, *b_romaneio_ns, *b_numero_nota_ns;
    ui::SpeedButton *B_Novo, *B_Grava;

private:
    void pesquisaDocumento(ui::Edit* edit, const std::string& sql, int coluna);
    double localizaNota(int tipo);
    bool verificaDocumentoRelacionado(double chave);
    bool verificaNotaSaidaLancada(const data::Variant& nota, const data::Variant& romaneio);
    void insereLinhaDocumento(bool fechar, double nota, double entrada, double saida);
    void gravaDocumento(bool fechar);
    void limpaTela();
    double nota() const;

    // Bound once by the constructor and not owned, so the header has to outlive this form.
    TF_Nota_Entrada_Detalhe& cab_;
    std::string sql_busca, seq_anterior, seq_atual, cgc_anterior, cgc_atual, rom_anterior, rom_atual;
    data::Variant result, nota_entrada_relacionada, nota_saida_relacionada;
};

}  // namespace invoices
