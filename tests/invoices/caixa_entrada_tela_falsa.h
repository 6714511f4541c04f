/*
 * Takes the place of the real screens through a factory: TelasFalsas installs a function that
 * builds a TelaFalsa for each request, and every one of them writes into the single RegistroTelas
 * the installer owns. The record outlives the screens, so a test can read the order of calls, the
 * values received and the number still alive after the import has destroyed them. Company and key
 * must be set before the save or the modal show, because the inserted invoice takes both from the
 * record. Two hooks let a test look, or throw, in the middle of loading and saving.
 */
#pragma once
// A stand-in for the XML mapping screens the inbox and the Multi CTe import drive: it records what the
// list does with it, reads the issuer's CNPJ from the document on ExecutaWS and, on its modal show or
// its save, inserts an open ('A') invoice with the key it was given.
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "database/Fixture.h"
#include "invoices/TelaMapeamentoXml.h"
#include "platform/db/Session.h"
#include "platform/ui/Form.h"

namespace invoices_teste {

// Opened in binary so that the bytes arrive unchanged. A missing file throws with its name and
// does not pass as an empty document.
inline std::string fixtureXml(const std::string& nome) {
    std::ifstream in(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/xml/" + nome, std::ios::binary);
    if (!in) throw std::runtime_error("falta o arquivo " + nome);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct RegistroTelas {
    std::vector<std::string> passos;
    int criadas = 0, vivas = 0;
    std::vector<invoices::GeracaoMapeamento> geracoes;
    double empresa = 0, fornecedor = 0, categoria = 0, dataEmissao = 0, conta = 0, objeto = 0;
    std::string uf, chave, especie;
    bool modoNoGrava = false;
    // Run inside the save (after the invoice is written, unless it throws first).
    std::function<void()> noGrava;
    // Runs while the screen loads: in CarregaDadosNotaFiscal or in FormShow, whichever the caller
    // uses.
    std::function<void()> naCarga;
};

class TelaFalsa : public invoices::TelaMapeamentoXml {
public:
    TelaFalsa(RegistroTelas& r, invoices::GeracaoMapeamento g, ui::Component* owner)
        : r_(r), form_(ui::createForm<ui::Form>(owner, g == invoices::GeracaoMapeamento::V3_Novo
                                                           ? "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"
                                                           : "TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo")) {
        ++r_.criadas;
        ++r_.vivas;
        r_.geracoes.push_back(g);
    }
    ~TelaFalsa() override {
        --r_.vivas;
        form_->Free();
    }
    ui::Form* Tela() override { return form_; }
    void SetCodigoEmpresa(double c) override { r_.empresa = c; }
    void SetUfEmpresa(const std::string& uf) override { r_.uf = uf; }
    void SetnChaveAcesso(const std::string& c) override { r_.chave = c; }
    void SetnEspecie(const std::string& e) override { r_.especie = e; }
    void Setcodigo_fornecedor(double c) override { r_.fornecedor = c; }
    std::string CNPJEmitente() const override { return cnpj_; }
    void SetMultiCte(double conta, double objeto, const std::string&, const std::string&) override {
        r_.conta = conta;
        r_.objeto = objeto;
        r_.passos.push_back("multicte");
    }
    void CarregaXml(const std::string& texto) override { texto_ = texto; }
    void ExecutaWS(const std::string& e) override {
        r_.passos.push_back("ExecutaWS " + e);
        const std::size_t emit = texto_.find("<emit>");
        // The search starts at <emit> so that another party's CNPJ earlier in the text is not
        // taken; without that tag it starts at the beginning. The 6 is the length of "<CNPJ>":
        // with the tag at 100, the number starts at 106. When no tag is found the old value stays.
        const std::size_t a = texto_.find("<CNPJ>", emit == std::string::npos ? 0 : emit);
        if (a != std::string::npos) cnpj_ = texto_.substr(a + 6, texto_.find("</CNPJ>", a) - a - 6);
    }
    void HabilitaDesabilitaImpostoEntradaAutomatico() override { r_.passos.push_back("impostos"); }
    void CarregaDadosNotaFiscal() override {
        r_.passos.push_back("carga");
        if (r_.naCarga) r_.naCarga();
    }
    void FormShow() override {
        r_.passos.push_back("FormShow");
        if (r_.naCarga) r_.naCarga();
    }
    void SetDatas(double emissao, double) override { r_.dataEmissao = emissao; }
    void SetCategoriaEntrada(double c) override { r_.categoria = c; }
    void edt_CategoriaEntradaExit() override { r_.passos.push_back("categoria"); }
    void B_GravaClick() override {
        r_.passos.push_back("grava");
        // Noted before the hook runs, so it is kept even when the hook throws and no invoice is
        // written.
        r_.modoNoGrava = invoices::ModoImportacaoMultiCTe();
        if (r_.noGrava) r_.noGrava();
        insereNota();
    }
    int ShowModal() override {
        r_.passos.push_back("mostra");
        insereNota();
        return ui::mrOk;
    }

private:
    void insereNota() {
        auto& s = db::database("Data_Base");
        // Takes the highest number plus one, or 1 in an empty table. The invoice number follows
        // from it: 3 gives 880003.
        const long long seq = s.scalar("SELECT NVL(MAX(SEQUENCIAL_NOTA_ENTRADA), 0) + 1 FROM KORVA_MAT.NOTA_ENTRADA").asInt();
        database::Fixture(s).row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", seq},
                                                            {"CODIGO_EMPRESA", r_.empresa},
                                                            {"NOTA_ENTRADA", 880000 + seq},
                                                            {"SITUACAO", "A"},
                                                            {"CHAVE_ACESSO_NFE", r_.chave}});
    }
    RegistroTelas& r_;
    ui::Form* form_;
    std::string texto_, cnpj_;
};

// Installs the stand-in for the life of the object.
struct TelasFalsas {
    RegistroTelas r;
    TelasFalsas() {
        // The lambda holds this object's address, so the object must stay where it is while the
        // factory is installed.
        invoices::InstalaFabricaTelaMapeamentoXml([this](invoices::GeracaoMapeamento g, ui::Component* o) {
            return std::make_unique<TelaFalsa>(r, g, o);
        });
    }
    ~TelasFalsas() { invoices::InstalaFabricaTelaMapeamentoXml({}); }
};

}  // namespace invoices_teste
