/*
 * Puts one screen object behind the TelaMapeamentoXml interface, so the caller can fill and drive
 * a TF_Mapeamento without knowing its type. Setters write straight into the screen's public fields
 * or edits, and the event methods call its handlers directly. The factory at the end picks a
 * profile from the requested generation, creates the screen and hands it to an adapter that holds
 * it until destruction. Values are not checked or converted on the way through.
 */
#include "xmlimport/engine/TelaMapeamentoAdaptador.h"

#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::engine {

namespace {

class Adaptador : public invoices::TelaMapeamentoXml {
public:
    // The pointer is used without a null check by the methods below, so it must be a live screen
    // for as long as the adapter exists.
    explicit Adaptador(TF_Mapeamento* tela) : tela_(tela) {}
    // The screen goes, and with it its global instance.
    ~Adaptador() override { tela_->Free(); }

    ui::Form* Tela() override { return tela_; }
    void SetCodigoEmpresa(double codigo) override { tela_->CodigoEmpresa = codigo; }
    void SetUfEmpresa(const std::string& uf) override { tela_->UfEmpresa = uf; }
    void SetnChaveAcesso(const std::string& chave) override { tela_->nChaveAcesso = chave; }
    void SetnEspecie(const std::string& especie) override { tela_->nEspecie = especie; }
    void Setcodigo_fornecedor(double codigo) override { tela_->codigo_fornecedor = codigo; }
    std::string CNPJEmitente() const override { return tela_->CNPJEmitente; }
    void SetMultiCte(double conta, double objetoCusto, const std::string& descricaoConta,
                     const std::string& descricaoObjeto) override {
        tela_->MultiCte_CONTA = conta;
        tela_->MultiCte_OBJETO_CUSTO = objetoCusto;
        tela_->MultiCte_DESCR_CONTA_CONTABIL_MC = descricaoConta;
        tela_->MultiCte_DESCR_OBJETO_CUSTO_MC = descricaoObjeto;
    }
    void CarregaXml(const std::string& texto) override { tela_->CarregaXml(texto); }
    void ExecutaWS(const std::string& sEspecie) override { tela_->ExecutaWS(sEspecie); }
    void HabilitaDesabilitaImpostoEntradaAutomatico() override { tela_->HabilitaDesabilitaImpostoEntradaAutomatico(); }
    void CarregaDadosNotaFiscal() override { tela_->CarregaDadosNotaFiscal(); }
    // The handler takes a sender, as form events do, and the screen passes itself; the same goes
    // for the two handlers below.
    void FormShow() override { tela_->FormShow(tela_); }
    void SetDatas(double dataEmissao, double dataEntrada) override {
        tela_->edt_DataEmi->SetDate(dataEmissao);
        tela_->edt_Data->SetDate(dataEntrada);
    }
    void SetCategoriaEntrada(double categoria) override { tela_->edt_CategoriaEntrada->SetValue(categoria); }
    void edt_CategoriaEntradaExit() override { tela_->edt_CategoriaEntradaExit(tela_); }
    void B_GravaClick() override { tela_->B_GravaClick(tela_); }
    int ShowModal() override { return tela_->ShowModal(); }

private:
    TF_Mapeamento* tela_;
};

}  // namespace

std::unique_ptr<invoices::TelaMapeamentoXml> CriaTelaMapeamentoXml(invoices::GeracaoMapeamento geracao,
                                                                   ui::Component* owner,
                                                                   ContextoImportacao& contexto) {
    // Only V3_Novo selects V3N; every other generation value falls to V2N.
    const Perfil perfil = geracao == invoices::GeracaoMapeamento::V3_Novo ? Perfil::V3N : Perfil::V2N;
    return std::make_unique<Adaptador>(CriaMapeamento(perfil, owner, contexto));
}

}  // namespace xmlimport::engine
