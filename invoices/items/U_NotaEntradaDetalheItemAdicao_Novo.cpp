#include "invoices/items/U_NotaEntradaDetalheItemAdicao_Novo.h"

#include "invoices/CriaControle.h"
#include "invoices/items/engine/ImportacaoItem.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

TF_NotaEntradaDetalheItemAdicao_Novo* F_NotaEntradaDetalheItemAdicao_Novo = nullptr;

const char* const kPesquisaFornecedorAtivo =
    "SELECT /*PRG #1754*/ codigo_fornecedor \"Código\", razao_social \"Razão Social\", cgc \"CGC\", nome_fantasia "
    "\"Fantasia\"   FROM KORVA_MAT.Fornecedor  WHERE SITUACAO = 'A'  ORDER BY razao_social ";

TF_NotaEntradaDetalheItemAdicao_Novo::TF_NotaEntradaDetalheItemAdicao_Novo(ui::Component* owner,
                                                                           data::DataSource* DS_Adicao)
    : TF_DetailGrid5(owner, "TF_NotaEntradaDetalheItemAdicao_Novo"), ds_(DS_Adicao) {
    SetName("F_NotaEntradaDetalheItemAdicao_Novo");
    SetCaption("Adição");
    auto campo = [&](const std::string& nome, const std::string& coluna) {
        auto* e = cria<ui::DBEdit>(this, nome, this);
        e->SetDataSource(ds_);
        e->SetDataField(coluna);
        e->TabStop = true;
        return e;
    };
    cria<ui::Label>(this, "lblNumeroAdicao", this, "Número Adição");
    DBEdtNumeroAdicao = campo("DBEdtNumeroAdicao", "NUMERO_ADICAO");
    DBEdtNumeroAdicao->MaxLength = 3;
    cria<ui::Label>(this, "lblCodFabricante", this, "Código Fabricante");
    DBEdtCodFabricante = campo("DBEdtCodFabricante", "CODIGO_FORNECEDOR");
    B_CodFabricante = cria<ui::SpeedButton>(this, "B_CodFabricante", this);
    DBTextFabricante = cria<ui::DBText>(this, "DBTextFabricante", this);
    DBTextFabricante->SetDataSource(ds_);
    DBTextFabricante->SetDataField("RAZAO_SOCIAL_FABRICANTE");
    DBTextFabricante->Font_.bold = true;
    DBTextFabricante->Font_.color = ui::clNavy;
    cria<ui::Label>(this, "lblDesconto", this, "Desconto");
    DBEdtDesconto = campo("DBEdtDesconto", "DESCONTO");
    FirstTabField = DBEdtNumeroAdicao;
    B_CodFabricante->OnClick = [this](ui::Component*) { B_CodFabricanteClick(); };
    DBEdtCodFabricante->OnExit = [this](ui::Component*) { DBEdtCodFabricanteExit(); };
    DBEdtCodFabricante->OnKeyDown = [this](ui::Component*, int& key, unsigned) {
        if (key == 114 && B_CodFabricante->Enabled()) B_CodFabricante->Click();
    };
}

TF_NotaEntradaDetalheItemAdicao_Novo::~TF_NotaEntradaDetalheItemAdicao_Novo() {
    if (F_NotaEntradaDetalheItemAdicao_Novo == this) F_NotaEntradaDetalheItemAdicao_Novo = nullptr;
}

void TF_NotaEntradaDetalheItemAdicao_Novo::B_CodFabricanteClick() {
    auto* p = shell::forms::F_PesquisaGlobal2;
    data::DataSet* adicao = ds_->GetDataSet();
    if (!p || !adicao) return;
    const data::Variant codigo = p->Open(kPesquisaFornecedorAtivo, 1, 2, 1, shell::forms::pgWordSearch);
    if (codigo.IsNull()) return;
    if (adicao->State() != data::DataSetState::Edit && adicao->State() != data::DataSetState::Insert) adicao->Edit();
    adicao->FieldByName("CODIGO_FORNECEDOR").SetValue(codigo);
    DBEdtCodFabricanteExit();
}

// An unknown or inactive code clears the manufacturer without a word; the save then refuses it.
void TF_NotaEntradaDetalheItemAdicao_Novo::DBEdtCodFabricanteExit() {
    data::DataSet* adicao = ds_->GetDataSet();
    if (!adicao || (adicao->State() != data::DataSetState::Edit && adicao->State() != data::DataSetState::Insert)) return;
    const data::Field& codigo = adicao->FieldByName("CODIGO_FORNECEDOR");
    const motor::FornecedorAtivo f = motor::BuscaFornecedorAtivo(codigo.IsNull() ? "" : codigo.AsString());
    adicao->FieldByName("RAZAO_SOCIAL_FABRICANTE").SetValue(f.encontrado ? f.razaoSocial : data::Variant());
    adicao->FieldByName("CODIGO_FABRICANTE").SetValue(f.encontrado ? f.idEntidade : data::Variant());
}

}  // namespace invoices
