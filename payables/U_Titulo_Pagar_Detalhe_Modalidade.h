#pragma once
// The payment modality of a payable title: one row of the title detail form's Q_Titulo_Modalidade,
// edited through the paying bank's tab, the bank's payment form ("Forma de Lançamento") and the sheet
// that payment form needs. The form owns no data set for the row: every data-aware control is bound to
// the detail form's DS_Titulo_Modalidade. The detail form creates it once and shows it for every add
// or modify, so control states and form fields persist between showings unless FormShow resets them.
//
// Its controls are declared from compact tables (U_Titulo_Pagar_Detalhe_Modalidade_Controles.cpp) and
// reached by name; the per-bank enabling (HabilitaCamposBanco) and the payment-form selectors are data
// tables read by small interpreters (..._Bancos.cpp, ..._Listados.cpp, ..._Formas.cpp).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "payables/DialogosTitulo.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBText.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace payables {

class TF_Titulo_Pagar_Detalhe;
class TF_Titulo_Pagar;

// What other units of the form fill in (bar code and typeable line, PIX keys, the supplier-bank
// look-ups of the sheets, the bank register, the bar-code reader). Each default does nothing and
// accepts.
struct EncaixesModalidade {
    std::function<void()> MontaGridBoleto;
    std::function<void(const std::string& tipo)> HabilitaLayoutContasTributos;
    std::function<void(bool posta)> SetaValorCampoBoleto;
    std::function<void()> AbreLeitorCodBar;
    // The PIX key field's exit check: false refuses the key (the save ends there).
    std::function<bool()> DBM_chave_pixExit;
    // The PIX key-type group's click handler.
    std::function<void()> TipoChavePixClick;
    // Supplier-bank exits of the sheets: the older Bradesco other-issuer sheet (edBanco), the HSBC
    // liquidation sheet (DBEdit13), the collection sheets of the listed banks (by bank code).
    std::function<void()> edBancoExit;
    std::function<void()> DBEdit13Exit;
    std::function<void(int banco)> BancoCobrancaExit;
    // The account-sheet bank exit of Banrisul, Safra and Sofisa (by bank code).
    std::function<void(int banco)> BancoContaExit;
    // The bank register (TF_Banco), shown modally.
    std::function<void()> AbreCadastroBanco;
};

class TF_Titulo_Pagar_Detalhe_Modalidade : public shell::forms::TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe_Modalidade(ui::Component* owner, TF_Titulo_Pagar_Detalhe& detalhe);
    ~TF_Titulo_Pagar_Detalhe_Modalidade() override;

    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void MostraTabBanco();
    void Grava() override;
    void B_GravaClick(ui::Component* sender);
    void PageControl1Change(ui::Component* sender);

    // Per-bank sheets and field enabling, and the routines of the listed-modality banks.
    void HabilitaCamposBanco();
    void HabilitaCamposBanrisul();
    void AjustaModalidadeBanrisul();
    void HabilitaCamposSafra();
    void AjustaModalidadeSafra();
    void HabilitaCamposSofisa();
    void AjustaModalidadeSofisa();
    void HabilitaCamposSicoob();
    void AjustaModalidadeSicoob();

    // Payment forms per bank.
    void DBEdit2Exit(ui::Component* sender);
    void SpeedButton6Click(ui::Component* sender);
    void SpeedButton5Click(ui::Component* sender);
    // The fixed-list selectors (Bradesco PAGFOR, HSBC, Banco do Brasil, Real, Unibanco, Citibank, Itaú,
    // Santander, Bradesco CNAB 240), by the selector's name.
    void SelecionaForma(const std::string& seletor);
    void FormaLancamentoBB();
    void AbreListasBanco();
    // The listed-modality selectors: the shown text into DESCRICAO_MODALIDADE, then the enabling.
    void ModalidadeListadaChange(ui::Component* sender);
    void B_AtualizaCadFornClick(ui::Component* sender);
    void AtualizaContaFornecedor();
    void dbeFilialCitiBankExit(ui::Component* sender);
    void psqFilialCitiBankClick(ui::Component* sender);
    void DBEdit19Exit(ui::Component* sender);
    // The credit sheets' bank look-up over every bank of the register: the edit takes the focus, a
    // chosen code goes into CODIGO_BANCO_FORNECEDOR (true when one was chosen).
    bool PesquisaBancoFornecedor(ui::Control* edit);
    void SpeedButton2Click(ui::Component* sender);
    void psqBancoBradescoDocClick(ui::Component* sender);
    void psqBancoBradescoDDAClick(ui::Component* sender);
    void dbeCodBancoFornBradescoDDAExit(ui::Component* sender);
    void SpeedButton8Click(ui::Component* sender);
    void AdrockRadioGroup2Click(ui::Component* sender);
    void SicoobBancoContaExit(ui::Component* sender);
    void HSBCBancoExit(ui::Component* sender);

    // Tax and levy payments.
    void CodigoPagamentoClick(ui::Component* sender);
    void CodigoPagamentoExit(ui::Component* sender);
    void DBEdit11Exit(ui::Component* sender);
    void psqCodPagGPSUnbClick(ui::Component* sender);
    void psqTipoDocUnbClick(ui::Component* sender);
    void PagamentoFGTSClick(ui::Component* sender);

    // Form state kept between openings.
    std::string SQL_TipoDocUnb;
    std::string SQL_FilialCitiBank;
    std::string SQL_Boleto;
    std::string V_ModalidadePagamento;
    std::string leiaute_pagfor;
    double NovoCodBanco = 0;

    // Look-up queries.
    data::Query Q_EmpresaLocal{"Q_EmpresaLocal"};
    data::Query Q_ModalidadePagFor{"Q_ModalidadePagFor"};
    data::DataSource DS_ModalidadePagFor{"DS_ModalidadePagFor"};
    data::Query Q_FinalidadeDocPagto{"Q_FinalidadeDocPagto"};
    data::Query Q_CompTipoServicoPagto{"Q_CompTipoServicoPagto"};
    data::Query Q_FinalidadeTedPagto{"Q_FinalidadeTedPagto"};
    // The bar-code field grid: an in-memory working copy of the layout's fields and the row's values.
    data::MemTable Q_Grid{"Q_Grid"};
    // The row's update statements, given to the detail form's query when it has none.
    data::UpdateSQL Upd_Titulo_Modalidade{"Upd_Titulo_Modalidade"};

    EncaixesModalidade Encaixes;

    // The form's controls by name (every one named in the tables); raises for an unknown name.
    ui::Control* Controle(const std::string& nome) const;
    template <class T>
    T* C(const std::string& nome) const {
        auto* t = dynamic_cast<T*>(Controle(nome));
        if (!t) throw std::logic_error("controle de tipo inesperado: " + nome);
        return t;
    }
    ui::TabSheet* Aba(const std::string& nome) const { return C<ui::TabSheet>(nome); }

    ui::DBEdit* DBEdit2 = nullptr;
    ui::PageControl* PageControl1 = nullptr;
    ui::SpeedButton* B_AtualizaCadForn = nullptr;
    ui::SpeedButton* B_Leitor = nullptr;

    TF_Titulo_Pagar_Detalhe& Detalhe() const { return detalhe_; }
    TF_Titulo_Pagar& Browse() const;

    // Helpers the units of the form share.
    data::Field& Campo(const std::string& nome) const;
    std::string Texto(const std::string& campo) const;
    bool Vazio(const std::string& campo) const;
    double Numero(const std::string& campo) const;
    void Limpa(const std::string& campo) const;
    void Atribui(const std::string& campo, const std::string& valor) const;
    void AtribuiNumero(const std::string& campo, double valor) const;
    bool Inserindo() const;
    bool Editando() const;
    int BancoModalidade() const;
    std::string Codigo() const { return Texto("MODALIDADE_PAGAMENTO"); }
    // What a payment form's sheet put into the row is cleared when the clerk picks another form, so
    // that only what the new one shows is stored; a bill's value read from its bar code gives way to
    // the value the row had before it.
    // What the payment form shown before put into the row goes when the clerk picks another; `antes`
    // and `nova` are the codes left and picked (a pick of a slip also drops the account of a credit).
    void LimpaFormaAnterior(const std::string& antes = {}, const std::string& nova = {});
    std::optional<data::Variant> valorAntesDaConta;
    std::string formaMostrada;  // the payment form the row had when the clerk last picked or opened it
    data::Field& Titulo(const std::string& campo) const;
    // Shows exactly one sheet of its page control: visible, tab visible, active; the others' tabs hidden.
    void SoAba(const std::string& aba);

    // -- bar code, PIX keys, supplier banks, bank register and bar-code reader --
    void SetarCodBarraBoleto();
    void SetaValorCampoBoleto(bool todosCampos);
    void MontaGridBoleto();
    // Controls declared by the form's other units, reached by Controle like the table's.
    void RegistraControle(const std::string& nome, ui::Control* c);
    bool TemControle(const std::string& nome) const { return controles_.count(nome) > 0; }
    data::DataSource DS_Grid{"DS_Grid"};
    // What those units keep per form (the serial reader, the grid's state); lives as long as the form.
    std::shared_ptr<struct ExtrasModalidade> Extras;

private:
    void MontaControles();
    void RotulaCamposDigitados();
    void MontaSql();
    void ChoiceGroups();
    void LigaEventos();
    void FormShowBradesco();
    // The sheet of the HSBC code; the liquidation codes run that sheet's bank exit unless told not to.
    void FormShowHSBC(bool saidaLiquidacao = true);
    void FormShowBradescoSeletor();
    void FormShowHSBCSeletor(int item);
    void PreencheContaDoFornecedor();
    void TravaFavorecido();
    void CaudaComum();
    bool FavorecidoVisivel(int banco, bool dados) const;
    void BancoParte(int banco);
    void ConfereBanrisul();

    TF_Titulo_Pagar_Detalhe& detalhe_;
    std::map<std::string, ui::Control*> controles_;
    friend struct MontadorModalidade;
};

extern TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade;

// Gives the detail form the modality form (in place of its placeholder).
void InstalaModalidade();

// The row's query text and its update statements.
namespace sql_modalidade {
const std::string& ConsultaTituloModalidade();
void MontaUpdate(data::UpdateSQL& upd);
const std::string& TipoDocUnb();
const std::string& FilialCitiBank();
const std::string& Boleto();
// The published GPS codes of the Unibanco tax sheet: code, identifier type.
struct CodigoGps {
    int codigo;
    char tipo;
    const char* descricao;
};
const std::vector<CodigoGps>& CodigosGps();
}  // namespace sql_modalidade

// A code belongs to a group when its text occurs in the group's literal; an empty code never does.
bool NoGrupo(const std::string& codigo, const char* grupo);

}  // namespace payables
