// The invoice record on the list's dataset: Novo, Altera and Exclui, and the record's rules (the
// defaults of a new invoice, the ordered save checks, the work after a post, the delete guard and the
// complement chain) on what this list and its header hold.
#include <optional>

#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/db/Session.h"

namespace invoices {

namespace {

db::Session& banco() { return db::database("Data_Base"); }

}  // namespace

// The company query is opened first if needed, and a refusal by RecusaTodas ends the method before
// the header is prepared or a record inserted.
void TF_Nota_Entrada_Novo::B_NovoClick(ui::Component*) {
    if (!Q_Empresa.Active()) ReabreEmpresas();
    if (RecusaTodas()) return;
    Cabecalho().PreparaNovo();
    Cabecalho().NovoRegistro(Q_Nota_Entrada);
}

void TF_Nota_Entrada_Novo::B_AlteraClick(ui::Component*) {
    if (!Q_Nota_Entrada.Active() || Q_Nota_Entrada.IsEmpty()) return;
    // Clears what an XML import or an earlier edit left behind. With the import mode still on,
    // ParteInformada would answer true without looking at the supplier or customer.
    ModoImportacaoXML() = false;
    encontrouDivergencia = false;
    geraCustoMedio = false;
    // The header is told whether the invoice is a return before the record goes into edit.
    Cabecalho().PreparaAltera(Q_Nota_Entrada.FieldByName("DEVOLUCAO").AsInteger() == 1);
    Cabecalho().AlteraRegistro(Q_Nota_Entrada);
}

void TF_Nota_Entrada_Novo::B_ExcluiClick(ui::Component*) {
    if (!Q_Nota_Entrada.Active() || Q_Nota_Entrada.IsEmpty()) return;
    Cabecalho().ExcluiRegistro(Q_Nota_Entrada);
}

// What the shared record rules read of this list and of its header form.
class ContextoRegrasListaNovo : public ContextoRegrasNota {
public:
    // Holds only a reference to the list, which must therefore outlive this object; Regras creates
    // it with the list itself.
    explicit ContextoRegrasListaNovo(TF_Nota_Entrada_Novo& l) : l_(l) {}
    // This and the following members ask the header again on each call, so the rules see its
    // present state and not a copy taken when they were created.
    bool Mostrando() const override { return l_.Cabecalho().Mostrando(); }
    std::string ErroChaveAcessoSefaz() const override { return l_.Cabecalho().ErroChaveAcessoSefaz(); }
    int vNFE_Produtor_Rural() const override { return l_.Cabecalho().vNFE_Produtor_Rural(); }
    int contrato_despesa() const override { return l_.Cabecalho().contrato_despesa(); }
    int plano_contas_unificado() const override { return l_.Cabecalho().plano_contas_unificado(); }
    shell::ContaContabil verifica_conta_contabil(const db::Value& e) override { return l_.Cabecalho().verifica_conta_contabil(e); }
    bool valida_ordem_compra_animais() const override { return l_.Cabecalho().valida_ordem_compra_animais(); }
    int QuantidadeOrdensCompraAnimais() const override { return l_.Cabecalho().QuantidadeOrdensCompraAnimais(); }
    std::string CaptionConferirNota() const override { return l_.Cabecalho().CaptionConferirNota(); }
    std::string RotuloFornecedorCliente() const override { return l_.Cabecalho().RotuloFornecedorCliente(); }
    bool ChaveAcessoHabilitada() const override { return l_.Cabecalho().ChaveAcessoHabilitada(); }
    void Foca(const std::string& c) override { l_.Cabecalho().Foca(c); }
    void MostraAbaModelo() override { l_.Cabecalho().MostraAbaItens(); }
    // The record's supplier, or its customer on a return; an invoice made from an XML is not asked.
    bool ParteInformada(data::DataSet& ds) override {
        if (ModoImportacaoXML()) return true;
        // A DEVOLUCAO of 1 checks CODIGO_CLIENTE, any other value CODIGO_FORNECEDOR. A null field
        // or one holding only spaces counts as not given.
        const bool devolucao = ds.FieldByName("DEVOLUCAO").AsInteger() == 1;
        const data::Field& f = ds.FieldByName(devolucao ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR");
        std::string t = f.IsNull() ? std::string() : f.AsString();
        return t.find_first_not_of(' ') != std::string::npos;
    }
    // The company the list's combo shows (none for "<Todas>").
    data::Variant EmpresaDocumento(data::DataSet&) override { return data::Variant(l_.EmpresaCombo()); }
    // The flag lives on the list and stays set until it is cleared, as B_AlteraClick does before
    // each edit.
    void DivergenciaEncontrada() override { l_.encontrouDivergencia = true; }
    void AntesSituacaoNfe(data::DataSet& ds, bool novo) override {
        // For an existing record the message is wanted only if the field has changed: old 5 and
        // new 5 give false, old 5 and new 7 give true. A new record leaves the flag as it was.
        if (!novo)
            l_.v_ExibeMensagem = !(ds.FieldByName("ID_BOLETIM_OCORRENCIA_DEV").Value() ==
                                   ds.FieldByName("ID_BOLETIM_OCORRENCIA_DEV").OldValue());
    }
    std::string vFluxoEntrada() const override { return l_.vFluxoEntrada; }
    int utiliza_nfe() const override { return l_.utiliza_nfe; }
    int tipo_ambiente() const override { return l_.tipo_ambiente; }
    double codigo_pais_empresa() const override { return l_.codigo_pais_empresa; }
    double EmpresaLista() override {
        // The rules may ask while the company query is closed, so it is reopened before the combo
        // is read.
        if (!l_.Q_Empresa.Active()) l_.ReabreEmpresas();
        return l_.EmpresaCombo();
    }
    std::optional<TRetornoNFOrigem> ProximaNFOrigem(double empresa, double nota, const std::string& serie, int devolucao,
                                                    double parte) override {
        // Looks up a single link of the complement chain. No row gives nullopt, and if there are
        // several only the first is used.
        const auto r = banco().query(kSqlBuscaNFOrigem, {{"CODIGO_EMPRESA", empresa},
                                                         {"NOTA_COMPLEMENTO", nota},
                                                         {"SERIE_COMPLEMENTO", serie},
                                                         {"DEVOLUCAO", db::Value(std::int64_t(devolucao))},
                                                         {"COD_CLI_FOR", parte}});
        if (r.empty()) return std::nullopt;
        const auto& l = r.rows[0];
        TRetornoNFOrigem o;
        // Columns are read by position, so the order here must follow the select list of
        // kSqlBuscaNFOrigem: inserting a column there shifts every field after it.
        o.sequencial_nota_entrada = l[0].asDouble();
        o.codigo_empresa = l[1].asDouble();
        o.Nota_Entrada = l[2].asDouble();
        o.Serie = l[3].asString();
        o.Nota_Complemento = l[4].asDouble();
        o.Serie_Complemento = l[5].asString();
        o.cod_cli_for = l[6].asDouble();
        o.devolucao = int(l[7].asInt());
        return o;
    }

private:
    TF_Nota_Entrada_Novo& l_;
};

// Creates the rules on first use and returns the same object afterwards. The context is built
// first because the rules object is constructed on it, and both are kept in members so the context
// stays alive with the rules.
RegrasRegistroNota& TF_Nota_Entrada_Novo::Regras() {
    if (!regras_) {
        contextoRegras_ = std::make_unique<ContextoRegrasListaNovo>(*this);
        regras_ = std::make_unique<RegrasRegistroNota>(*contextoRegras_, PerfilRegrasNota{});
    }
    return *regras_;
}

void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterInsert(data::DataSet& ds) {
    Regras().AfterInsert(ds);
    // Runs after the shared defaults are in the record, so the header's choice between supplier
    // and customer is set last.
    Cabecalho().HabilitaFornecedorOuCliente(0);
}

void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforePost(data::DataSet& ds) { Regras().BeforePost(ds); }

void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterPost(data::DataSet& ds) {
    // The rules decide what to lock and this callback applies it, which keeps the header form out
    // of the shared rules.
    Regras().AfterPost(ds, [this](bool categoria, bool empresa) { Cabecalho().BloqueiaCategoriaEmpresa(categoria, empresa); });
}

void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforeDelete(data::DataSet& ds) { Regras().BeforeDelete(ds); }

// The search itself belongs to the shared rules; the list contributes its query through
// ProximaNFOrigem in the context above.
TRetornoNFOrigem TF_Nota_Entrada_Novo::BuscaNFOrigem(TRetornoNFOrigem NF) { return Regras().BuscaNFOrigem(NF); }

}  // namespace invoices
