/*
 * Builds a payable title with its payment modality form and drives both as a clerk would. The
 * constructor registers the dialogs, gives the supplier its bank data, opens the title and points
 * the modality dataset at it; the other methods rely on that state. Tests work in two ways: nova
 * and edita put the dataset in insert or edit state and use the form directly, while adiciona and
 * modifica press the title's buttons and play a turn inside the modal form. Both edita and
 * modifica start from the row guarda stores, and both modal paths leave through sai.
 */
#include "CenarioModalidade.h"

#include <gtest/gtest.h>

#include "payables/DialogosTitulo.h"
#include "payables/RegistroArea.h"
#include "platform/ui/Actions.h"
#include "platform/ui/FieldLink.h"
#include "platform/ui/StdControls.h"
#include "shell/U_KORVA.h"

namespace payables_teste {

CenarioModalidade::CenarioModalidade(const db::Params& titulo) {
    // The area's dialogs, the modality form among them, as the module's load registers them.
    payables::RegistraArea();
    modalidades.bancos().listas();
    s().execute(
        "UPDATE KORVA_MAT.FORNECEDOR SET CODIGO_BANCO = 341, CODIGO_AGENCIA = '1234', DIGITO_AGENCIA = '5',"
        " CONTA_CORRENTE_FORNECEDOR = '98765', DIGITO_CONTA_CORRENTE = '0', TIPO_CHAVE = '03', CHAVE_PIX = '11222333000181'"
        " WHERE CODIGO_FORNECEDOR = 100");
    // The parameter hides the method of the same name, hence this->. The key it returns is what
    // guarda later ties its row to.
    chave = this->titulo(titulo);
    abre(chave);
    // The title must be open before its dialog can be asked for. The cast gives null if the
    // dialog's screen is of another class.
    form = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe_Modalidade*>(
        detalhe().Dialogo(payables::DialogoTitulo::Modalidade)->Tela());
    // The parameter is set while the query is closed, so that the new opening reads the modalities
    // of this title.
    m().Close();
    m().ParamByName("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(chave);
    m().Open();
}

CenarioModalidade::~CenarioModalidade() {
    if (browse) browse->Free();
    browse = nullptr;
    // The factories are installed outside this object and would outlast it, so empty ones replace
    // them and the next scenario starts without these dialogs.
    payables::InstalaFabricaDialogoTitulo({});
    for (payables::DialogoTitulo d : {payables::DialogoTitulo::Modalidade, payables::DialogoTitulo::Ocorrencia,
                                      payables::DialogoTitulo::Anexos})
        payables::InstalaFabricaDialogoTitulo(d, {});
}

// Bank, code and layout are set before MostraTabBanco, so that it runs with all of them in place.
// The new row is left unposted for the test to go on with.
void CenarioModalidade::nova(int banco, const std::string& codigo, const std::string& leiaute) {
    f().MainTable = &m();
    m().Insert();
    m().FieldByName("CODIGO_BANCO_MODALIDADE").SetAsFloat(banco);
    m().FieldByName("MODALIDADE_PAGAMENTO").SetAsString(codigo);
    f().leiaute_pagfor = leiaute;
    f().MostraTabBanco();
}

void CenarioModalidade::adiciona(int banco, const std::function<void()>& turno) {
    // A title already being inserted or edited is left in that state.
    if (q().State() == data::DataSetState::Browse) q().Edit();
    // The turn is registered before the button is pressed, because the press opens the form
    // modally and returns only after it closes.
    agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& tela) {
        // A bank of 0 leaves the field as the form brings it; otherwise Tab leaves the field, as a
        // clerk's entry would.
        if (banco) {
            ui::user::type(tela, "DBEdit2", std::to_string(banco));
            ui::user::key(tela, "Tab");
        }
        turno();
        // A new row is a change: leaving without saving asks, and the clerk gives it up.
        sai(tela, true);
    });
    ui::user::tab(detalhe(), "TabSheet4");
    ui::user::press(detalhe(), "SpeedButton1");
}

// Leaving expects no question here, so a turn that ends with unsaved changes must call descarta
// itself before it returns.
void CenarioModalidade::modifica(const db::Params& colunas, const std::function<void()>& turno) {
    guarda(colunas);
    agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& tela) {
        turno();
        sai(tela, false);
    });
    ui::user::tab(detalhe(), "TabSheet4");
    ui::user::press(detalhe(), "SpeedButton2");
}

void CenarioModalidade::sai(ui::Form& tela, bool pergunta) {
    // Closed by the turn itself ("Grava"): nothing left to leave.
    if (tela.ModalResult() != ui::mrNone) return;
    // The question appears while B_Sair is being pressed, so its answer has to be waiting
    // beforehand.
    if (pergunta) descarta();
    ui::user::press(tela, "B_Sair");
}

// Stores modality 900 of the open title, replacing an earlier one so that a test may call this
// repeatedly. The given columns win over the defaults: passing VALOR as 250 drops the default 100,
// so the insert names the column once.
void CenarioModalidade::guarda(const db::Params& colunas) {
    s().execute("DELETE FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = 900");
    // The payer and the drawer every opening fills in when empty, as a row saved through the form carries
    // them: opening the row again changes nothing, so that only what a test changes makes leaving ask.
    db::Params p = {{"ID_TITULO_PAGAR_MODALIDADE", 900}, {"SEQUENCIAL_TITULO_PAGAR", chave}, {"VALOR", 100.0},
                    {"RAZAO_SOCIAL_PAGADOR", "EMPRESA 1"}, {"TIPO_PESSOA_SACADOR", "J"}, {"CNPJ_CPF_SACADOR", "11222333000181"}};
    for (auto& c : colunas) {
        std::erase_if(p, [&](const db::Param& q) { return q.name == c.name; });
        p.push_back(c);
    }
    fixture.row("KORVA_FIN.TITULO_PAGAR_MODALIDADE", p);
    // Stored after the title was opened: the list is read again, as the title's next opening reads it.
    m().Close();
    m().Open();
    // Reopening does not stay on the stored row, and the callers edit whichever row is current.
    m().Locate("ID_TITULO_PAGAR_MODALIDADE", data::Variant(900));
}

void CenarioModalidade::edita(const db::Params& colunas) {
    guarda(colunas);
    f().MainTable = &m();
    m().Edit();
}

// Chooses an item by its code although the combo shows texts: the position of the code in the
// query is used as the position in the list, so both must keep the same order. A code on the third
// row gives i = 2 and types ListTexts().at(2).
void CenarioModalidade::listada(const std::string& seletor, const std::string& codigo) {
    auto* l = f().C<ui::DBLookupComboBox>(seletor);
    data::DataSet& lista = f().Q_ModalidadePagFor;
    int i = 0;
    for (lista.First(); !lista.Eof(); lista.Next(), ++i)
        if (lista.FieldByName("MODALIDADE_PAGAMENTO").AsString() == codigo) {
            ui::user::type(f(), seletor, l->ListTexts().at(size_t(i)));
            return;
        }
    ADD_FAILURE() << seletor << " sem o código " << codigo;
}

// For banks 41, 422, 637 and 756 the item is a code to look up; for the others it is the text
// typed into the combo. A bank outside the table falls back on the layout: "CNAB 240" takes
// DBCBFormaLancamentoBradesco, another layout DBComboBox1. Bank 341 uses its own combo whatever
// the layout.
void CenarioModalidade::forma(const std::string& item) {
    const int banco = int(m().FieldByName("CODIGO_BANCO_MODALIDADE").AsFloat());
    switch (banco) {
        case 41: return listada("cmbBanrisulModalidade", item);
        case 422: return listada("cmbSafraModalidade", item);
        case 637: return listada("cmbSofisaModalidade", item);
        case 756: return listada("DBLkC_ModalidadeSicoob", item);
        default: break;
    }
    const std::pair<int, const char*> seletores[] = {{1, "dbFormaLancamento"},       {33, "dbFormaLancamentoSantander"},
                                                     {341, "dbFormaLancamentoItau"},  {356, "dbFormaLancamentoReal"},
                                                     {399, "DBComboBox2"},            {409, "dbFormaLancamentoUnb"},
                                                     {745, "dbFormaLancamentoCtb"}};
    std::string seletor = f().leiaute_pagfor == "CNAB 240" ? "DBCBFormaLancamentoBradesco" : "DBComboBox1";
    for (const auto& [b, n] : seletores)
        if (b == banco) seletor = n;
    ui::user::type(f(), seletor, item);
}

void CenarioModalidade::digita(const std::string& campo, const std::string& texto) {
    ui::user::type(f(), campo, texto);
    ui::user::key(f(), "Tab");
}

// Types into the first control bound to the column that a clerk could use now. Several controls
// may show one column, so those out of reach or read-only are passed over; if none remains the
// test fails instead of writing to the dataset.
void CenarioModalidade::preenche(const std::string& coluna, const std::string& texto) {
    for (ui::Component* k : f().Components()) {
        auto* d = dynamic_cast<ui::DataAware*>(k);
        auto* e = dynamic_cast<ui::Control*>(k);
        if (!d || !e || d->DataSource() != &detalhe().DS_Titulo_Modalidade || d->DataField() != coluna) continue;
        if (!dynamic_cast<ui::Edit*>(k) && !dynamic_cast<ui::Memo*>(k)) continue;
        if (!ui::user::reachable(e) || e->ReadOnly) continue;
        digita(e->Name(), texto);
        return;
    }
    ADD_FAILURE() << "nenhum campo de " << coluna << " na folha mostrada";
}

// Only queues the answer No, so it must be called before the action that raises the question.
void CenarioModalidade::descarta() {
    agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, ui::mrNo, ui::mrCancel},
                         ui::mrNo);
}

void CenarioModalidade::mostra() {
    f().Hide();
    f().Show();
}

// Setting the field directly bypasses the combo, so the form's enabling of fields is run by hand.
void CenarioModalidade::codigo(const std::string& c) {
    m().FieldByName("MODALIDADE_PAGAMENTO").SetAsString(c);
    f().HabilitaCamposBanco();
}

// Reads the stored supplier, not a dataset's copy. The column goes into the SQL text as it stands,
// so it must be a valid column or expression.
std::string CenarioModalidade::fornecedor(const std::string& coluna) {
    return s().scalar("SELECT " + coluna + " FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 100").asString();
}

}  // namespace payables_teste
