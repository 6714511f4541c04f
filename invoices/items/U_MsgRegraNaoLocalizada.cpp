/*
 * Builds and shows a modal notice naming which of the ICMS, IPI and PIS/COFINS entry rules were
 * not found, beside the invoice and item values that bear on them. The constructor makes the
 * controls once and binds most of them to the two data sources, so those fields follow the current
 * records. ChamaTela then picks the visible groups, puts the coded values into words and blocks
 * until the box closes. It reaches the invoice through the source given to the Categoria field, so
 * the form must have been built with its sources first.
 */
#include "invoices/items/U_MsgRegraNaoLocalizada.h"

#include "invoices/rules/CriaControle.h"
#include "shell/forms/RotulosCampos.h"

namespace invoices {

// Starts null, and the constructor does not set it; whoever creates the form assigns it.
TF_MsgRegraNaoLocalizada* F_MsgRegraNaoLocalizada = nullptr;

namespace {

// Source and column are both set here, so the text comes from the current record and ChamaTela
// needs no code to fill these fields.
ui::DBEdit* campo(ui::Component* owner, const std::string& nome, ui::Control* pai, data::DataSource* ds,
                  const std::string& coluna) {
    auto* e = cria<ui::DBEdit>(owner, nome, pai);
    e->SetDataSource(ds);
    e->SetDataField(coluna);
    return e;
}

// A code outside 1 to 4 gives an empty text. That includes the 0 ChamaTela reads for a missing
// value: 3 gives "Operador Logístico", 0 leaves the field blank.
std::string textoNatureza(int n) {
    switch (n) {
        case 1: return "Distribuidor";
        case 2: return "Fabricante";
        case 3: return "Operador Logístico";
        case 4: return "Importador";
    }
    return "";
}

}  // namespace

TF_MsgRegraNaoLocalizada::TF_MsgRegraNaoLocalizada(ui::Component* owner, data::DataSource* nota, data::DataSource* item)
    : ui::Form(owner, "TF_MsgRegraNaoLocalizada") {
    SetName("F_MsgRegraNaoLocalizada");
    SetCaption("ATENÇÃO");
    Width = 560;
    Height = 420;
    PanelTopo = cria<ui::Panel>(this, "PanelTopo", this);
    PanelTopo->Height = 57;
    LabelMensagem = cria<ui::Label>(this, "LabelMensagem", PanelTopo,
                                    "Não foram localizadas todas as Regras de Impostos necessárias para realizar a "
                                    "entrada desse produto.");
    GroupBoxItem = cria<ui::GroupBox>(this, "GroupBoxItem", this, " Ítem da Nota Entrada ");
    // Built by hand because campo only makes plain DBEdit controls.
    DataEntrada = cria<ui::DBDateEdit>(this, "DataEntrada", GroupBoxItem);
    DataEntrada->SetDataSource(nota);
    DataEntrada->SetDataField("DATA_ENTRADA");
    DataEntrada->ReadOnly = true;
    Categoria = campo(this, "Categoria", GroupBoxItem, nota, "SEQUENCIAL_CATEGORIA_ENTRADA");
    NomeCategoria = campo(this, "NomeCategoria", GroupBoxItem, nota, "NOME_CATEGORIA");
    Material = campo(this, "Material", GroupBoxItem, item, "CODIGO_MATERIAL");
    NomeMaterial = campo(this, "NomeMaterial", GroupBoxItem, item, "NOME_MATERIAL");

    GroupBoxICMS = cria<ui::GroupBox>(this, "GroupBoxICMS", this, " Regra de ICMS não localizada ");
    GroupBoxICMS->Height = 89;
    IcmsUfOrigem = campo(this, "IcmsUfOrigem", GroupBoxICMS, nota, "UF_CLIENTE_FORNECEDOR");
    IcmsUfDestino = campo(this, "IcmsUfDestino", GroupBoxICMS, nota, "UF_EMPRESA");
    // An unbound edit, since the invoice holds this as a number code; ChamaTela writes the
    // wording.
    IcmsNatureza = cria<ui::Edit>(this, "IcmsNatureza", GroupBoxICMS);
    IcmsEnquadramento = cria<ui::Edit>(this, "IcmsEnquadramento", GroupBoxICMS);
    IcmsNcm = campo(this, "IcmsNcm", GroupBoxICMS, item, "CODIGO_NCM");
    GroupBoxIPI = cria<ui::GroupBox>(this, "GroupBoxIPI", this, " Regra de IPI não localizada ");
    GroupBoxIPI->Height = 65;
    IpiFornecedor = campo(this, "IpiFornecedor", GroupBoxIPI, nota, "CODIGO_FORNECEDOR");
    IpiRazaoSocial = campo(this, "IpiRazaoSocial", GroupBoxIPI, nota, "RAZAO_SOCIAL_FORNECEDOR");
    IpiNcm = campo(this, "IpiNcm", GroupBoxIPI, item, "CODIGO_NCM");
    GroupBoxPISCOFINS = cria<ui::GroupBox>(this, "GroupBoxPISCOFINS", this, " Regra de PIS/COFINS não localizada ");
    GroupBoxPISCOFINS->Height = 65;
    PisNcm = campo(this, "PisNcm", GroupBoxPISCOFINS, item, "CODIGO_NCM");
    PisFornecedor = campo(this, "PisFornecedor", GroupBoxPISCOFINS, nota, "CODIGO_FORNECEDOR");
    PisEnquadramento = cria<ui::Edit>(this, "PisEnquadramento", GroupBoxPISCOFINS);
    // The tax groups are for reading only. ChamaTela changes their visibility and not this state,
    // so they stay disabled when shown.
    for (ui::GroupBox* g : {GroupBoxICMS, GroupBoxIPI, GroupBoxPISCOFINS}) g->SetEnabled(false);

    PanelBotoes = cria<ui::Panel>(this, "PanelBotoes", this);
    PanelBotoes->Height = 41;
    cxButton1 = cria<ui::Button>(this, "cxButton1", PanelBotoes, "OK");
    cxButton1->OnClick = [this](ui::Component*) { Close(); };
    // The tax groups' fields say what each look-up used.
    shell::forms::rotulaCampos(*this, {
        {IcmsUfOrigem, "UF Origem"},
        {IcmsUfDestino, "UF Destino"},
        {IcmsNatureza, "Natureza"},
        {IcmsEnquadramento, "Enquadramento"},
        {IcmsNcm, "NCM"},
        {IpiFornecedor, "Fornecedor"},
        {IpiNcm, "NCM"},
        {PisNcm, "NCM"},
        {PisFornecedor, "Fornecedor"},
        {PisEnquadramento, "Enquadramento"},
    });
}

void TF_MsgRegraNaoLocalizada::ChamaTela(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS) {
    // The two arrays run in parallel: a flag and its group must keep the same index, or the wrong
    // group is shown.
    const bool falta[3] = {FaltaICMS, FaltaIPI, FaltaPISCOFINS};
    ui::GroupBox* grupos[3] = {GroupBoxICMS, GroupBoxIPI, GroupBoxPISCOFINS};
    for (int i = 0; i < 3; ++i) {
        grupos[i]->SetVisible(falta[i]);
        if (falta[i]) Height = Height - grupos[i]->Height + 20 + PanelTopo->Height + PanelBotoes->Height;
    }
    // The form keeps no pointer to the invoice source, so it is taken back from a field bound to
    // it.
    data::DataSet* nota = Categoria->DataSource() ? Categoria->DataSource()->GetDataSet() : nullptr;
    // Gives 0 for a missing or closed data set, an unknown column and a null value, so the box can
    // still open without a usable invoice record. Decimals are cut off.
    auto inteiro = [&](const char* coluna) -> int {
        if (!nota || !nota->Active()) return 0;
        data::Field* f = nota->FindField(coluna);
        return f && !f->IsNull() ? int(f->AsFloat()) : 0;
    };
    IcmsNatureza->SetText(textoNatureza(inteiro("NATUREZA_ESTABELECIMENTO")));
    switch (inteiro("ENQUADRAMENTO")) {
        case 1: IcmsEnquadramento->SetText("Consumidor"); break;
        case 2: PisEnquadramento->SetText("Simples Nacional"); break;
        default: PisEnquadramento->SetText(""); break;
    }
    // Comes last because it blocks until the box is closed; text set after it would not be seen.
    ShowModal();
}

}  // namespace invoices
