// The ICMS relief of the item ("Valor Desoneração" on the ICMS tab), through the item tax engine.
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/items/engine/DesoneracaoIcms.h"

namespace invoices {

namespace {

// The invoice row as the relief reads it: the list's query names the SUFRAMA validity VALIDADE_SUFRAMA
// and a header of another kind may lack the customer's columns, which then read as empty.
class NotaDesoneracao : public motor::Linha {
public:
    explicit NotaDesoneracao(data::DataSet& ds) : ds_(ds) {}
    double Numero(const std::string& coluna) const override {
        const data::Field* f = campo(coluna);
        return !f || f->IsNull() ? 0 : f->AsFloat();
    }
    std::string Texto(const std::string& coluna) const override {
        const data::Field* f = campo(coluna);
        return !f || f->IsNull() ? std::string() : f->AsString();
    }
    bool Vazio(const std::string& coluna) const override { return Texto(coluna).empty(); }
    void Grava(const std::string&, double) override {}
    void GravaTexto(const std::string&, const std::string&) override {}
    void Limpa(const std::string&) override {}
    bool EmEdicao() const override { return false; }

private:
    const data::Field* campo(const std::string& coluna) const {
        const data::Field* f = ds_.FindField(coluna);
        if (!f && coluna == "DATA_VALIDADE_SUFRAMA") f = ds_.FindField("VALIDADE_SUFRAMA");
        return f;
    }
    data::DataSet& ds_;
};

}  // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::calculaDesoneracaoIcms() {
    Traco("calculaDesoneracaoIcms");
    if (!DetailGridBase::MainTable || !emEdicao()) return;
    motor::LinhaDataSet linha(item());
    NotaDesoneracao linhaNota(nota());
    motor::CstDesoneracao cst;
    cst.cst = V_CodigoSituacaoTributaria.empty() ? item().FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString()
                                                 : V_CodigoSituacaoTributaria;
    cst.tipoTributacao = V_CodigoTipoTributacao;
    cst.diferimento = V_Diferimento;
    cst.tipoReducao = V_CodigoTipoReducao;
    motor::CalculaDesoneracaoIcms(linha, linhaNota, cst);
}

int TF_Nota_Entrada_Detalhe_Item_Novo::exigeBeneficioFiscalIcms(double empresa) {
    return motor::ExigeBeneficioFiscalIcms(empresa);
}

int TF_Nota_Entrada_Detalhe_Item_Novo::possuiBeneficioIcms(const std::string& cst, double empresa) {
    return motor::PossuiBeneficioIcms(cst, empresa);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::buscaAjusteIcmsDesonerado(const std::string& uf, std::string& codigo,
                                                                  double categoria) {
    motor::BuscaAjusteIcmsDesonerado(uf, codigo, categoria);
}

}  // namespace invoices
