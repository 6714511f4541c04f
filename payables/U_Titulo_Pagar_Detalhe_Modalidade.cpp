// The payment modality form's life: creation, the show steps, the bank tab of the paying bank, the
// save with the Banrisul PIX checks and the save of return mode, and its place among the dialogs of
// the title detail form.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_CodigoBarras.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Extras.h"

#include <cctype>

#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Captions.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/FieldLink.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtControls.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_Global_Form.h"

namespace payables {

// Points at the form shown last. FormShow sets it, not the constructor, so it stays null until a
// first showing. The destructor clears it only while it still names the form being destroyed, so
// freeing one form does not wipe the pointer to another.
TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade = nullptr;

namespace {

// Compares without regard to letter case, one byte at a time. The length test comes first because
// the loop indexes both texts by the length of the first. The cast to unsigned char is required,
// since toupper is undefined for a negative char, which accented letters can produce.
bool mesmoTexto(const std::string& a, const char* b) {
    const std::string bb(b);
    if (a.size() != bb.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper((unsigned char)a[i]) != std::toupper((unsigned char)bb[i])) return false;
    return true;
}

// A null dataset counts as not being edited, so callers may ask before FormShow has set MainTable.
// Insert counts as editing too; Inserindo is the narrower test for a new row.
bool emEdicao(const data::DataSet* ds) {
    return ds && (ds->State() == data::DataSetState::Edit || ds->State() == data::DataSetState::Insert);
}

// The bank tabs and the bank each shows (237 chooses its tab by the layout).
const std::pair<const char*, int> kAbasBanco[] = {
    {"TabBrasil", 1},   {"TabSantander", 33}, {"tabBanrisul", 41}, {"TabBradesco", 237}, {"TabBradescoCNAB240", 237},
    {"TabItau", 341},   {"TabReal", 356},     {"TabHSBC", 399},    {"TabUnibanco", 409}, {"tabSafra", 422},
    {"tabSofisa", 637}, {"TabCitibank", 745}, {"TbSSicoob", 756}};

// The Banrisul PIX checks show their refusal in an information box of this caption.
const char* const kIndisponivel = ".:: Opção Não Disponível ::.";

}  // namespace

// The form takes its parts from their units: the bar code, the PIX keys, the supplier bank and the
// serial reader.
void InstalaEncaixesModalidade(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    InstalaCodigoBarras(f);
    InstalaPix(f);
    InstalaBancoFornecedor(f);
    InstalaLeitor(f);
}

// The order matters. MontaSql looks up combos by name, so it follows MontaControles, and
// RotulaCamposDigitados walks the component tree once it is built. The detail form is kept by
// reference and used again in the destructor, so it must outlive this form.
TF_Titulo_Pagar_Detalhe_Modalidade::TF_Titulo_Pagar_Detalhe_Modalidade(ui::Component* owner, TF_Titulo_Pagar_Detalhe& detalhe)
    : TF_DetailGrid2(owner, "TF_Titulo_Pagar_Detalhe_Modalidade"), detalhe_(detalhe) {
    SetName("F_Titulo_Pagar_Detalhe_Modalidade");
    SetCaption("Modalidade de Pagamento");
    Width = 886;
    Height = 629;
    B_AtualizaCadForn = shell::forms::BotaoBarra(this, ToolBar1, "B_AtualizaCadForn", "&Atualizar Fornecedor",
                                                 "Atualizar dados de conta corrente no cadastro do fornecedor");
    B_Leitor = shell::forms::BotaoBarra(this, ToolBar1, "B_Leitor", "&Leitor",
                                        "Possibilita configurar o Dispositivo Óptico (Leitor CodBar)");
    MontaControles();
    MontaSql();
    LigaEventos();
    InstalaEncaixesModalidade(*this);
    RotulaCamposDigitados();
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

// Every field the clerk types into is named on the screen: a group by its own caption, the bank code by
// the label beside it, the others by what they hold.
void TF_Titulo_Pagar_Detalhe_Modalidade::RotulaCamposDigitados() {
    static const std::pair<const char*, const char*> porCampo[] = {
        {"CODIGO_BANCO_FORNECEDOR", "Banco Fornecedor"},
        {"CODIGO_AGENCIA_FORNECEDOR", "Agência"},
        {"DIGITO_AGENCIA_FORNECEDOR", "Dígito Agência"},
        {"CONTA_CORRENTE_FORNECEDOR", "Conta Corrente"},
        {"DIGITO_CONTA_FORNECEDOR", "Dígito Conta"},
        {"ID_TIPO_CODBAR", "Tipo Código de Barras"},
        {"VALOR_CAMPO", "Valor"},
        {"VALOR", "Valor"},
        {"EXERCICIO", "Exercício (MMAAAA)"},
        {"NUMERO_REFERENCIA_TRIBUTO", "Número Referência"},
        {"CODIGO_PARAMETRO_PAG_INSS", "Código Pagamento"},
        {"CODIGO_BARRA_BOLETO", "Código de Barras"},
        {"LINHA_DIGITAVEL_BLOCO1", "Linha Digitável Bloco 1"},
        {"LINHA_DIGITAVEL_BLOCO2", "Linha Digitável Bloco 2"},
        {"LINHA_DIGITAVEL_BLOCO3", "Linha Digitável Bloco 3"},
        {"LINHA_DIGITAVEL_BLOCO4", "Linha Digitável Bloco 4"},
        {"DATA_VENCIMENTO_BOLETO", "Data Vencimento"},
        {"DATA_PAGAMENTO_BOLETO", "Data Pagamento"},
    };
    // Ties the label to the bank code edit unless the label already serves another control. This
    // is done before the loop, which skips controls that already have a caption.
    if (auto* banco = dynamic_cast<ui::Label*>(Controle("lblBanco")); banco && !banco->FocusControl) banco->FocusControl = DBEdit2;
    std::vector<ui::Component*> todos;
    ui::user::allComponents(*this, todos);
    for (ui::Component* comp : todos) {
        auto* c = dynamic_cast<ui::Control*>(comp);
        // A control that cannot be edited, or that already has a caption, is left as it is, so the
        // table below only fills gaps.
        if (!c || !c->Editable() || !ui::captionOf(*c).empty()) continue;
        if (dynamic_cast<ui::RadioGroup*>(c) || dynamic_cast<ui::CheckBox*>(c)) {
            c->LabelCaption = c->Caption();
            continue;
        }
        std::string campo;
        if (auto* d = dynamic_cast<ui::DataAware*>(c)) campo = d->DataField();
        // An edit without a data field is recognised by its name and treated as the bar code
        // field. This search is case-sensitive, unlike the field comparison that follows.
        if (campo.empty() && c->Name().find("CodBarra") != std::string::npos) campo = "CODIGO_BARRA_BOLETO";
        for (auto& [f, caption] : porCampo)
            if (mesmoTexto(campo, f)) c->LabelCaption = caption;
    }
}

TF_Titulo_Pagar_Detalhe_Modalidade::~TF_Titulo_Pagar_Detalhe_Modalidade() {
    // The query belongs to the detail form and outlives this one, while the update object is a
    // member here. Without this reset the query would keep a pointer to a destroyed object. An
    // update object set by someone else is left in place.
    if (detalhe_.Q_Titulo_Modalidade.UpdateObject == &Upd_Titulo_Modalidade) detalhe_.Q_Titulo_Modalidade.UpdateObject = nullptr;
    if (F_Titulo_Pagar_Detalhe_Modalidade == this) F_Titulo_Pagar_Detalhe_Modalidade = nullptr;
}

TF_Titulo_Pagar& TF_Titulo_Pagar_Detalhe_Modalidade::Browse() const { return detalhe_.Browse(); }

// Sets statement texts and links the lists but opens nothing. The list queries all take the same
// parameter, codigo_banco, so each must be reopened when the bank changes.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaSql() {
    Q_EmpresaLocal.SQL().SetText(
        "SELECT /*PRG #6018 */ E.CGC, E.RAZAO_SOCIAL, E.TIPO_PESSOA FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :codigo_empresa");
    Q_ModalidadePagFor.SQL().SetText(
        "SELECT /*PRG #6018 */ MODALIDADE_PAGAMENTO, DESCRICAO_MODALIDADE, CODIGO_BANCO, TIPO, EVIAR_OBSERVACAO\n"
        "  FROM KORVA_FIN.V_DESCRICAO_MODALIDADE_PAGTO WHERE CODIGO_BANCO = :codigo_banco ORDER BY DESCRICAO_MODALIDADE");
    DS_ModalidadePagFor.SetDataSet(&Q_ModalidadePagFor);
    Q_FinalidadeDocPagto.SQL().SetText(
        "SELECT /*PRG #6018 */ FINALIDADE_DOC, DESCRICAO_FINALIDADE_DOC, CODIGO_BANCO FROM KORVA_FIN.V_FINALIDADE_DOC_PAGTO"
        " WHERE CODIGO_BANCO = :codigo_banco");
    Q_CompTipoServicoPagto.SQL().SetText(
        "SELECT /*PRG #6018 */ COMP_TIPO_SERVICO, DESCRICAO_COMP_TIPO_SERVICO, CODIGO_BANCO FROM KORVA_FIN.V_COMP_TIPO_SERVICO_PAGTO"
        " WHERE CODIGO_BANCO = :codigo_banco");
    Q_FinalidadeTedPagto.SQL().SetText(
        "SELECT /*PRG #6018 */ FINALIDADE_TED, DESCRICAO_FINALIDADE_TED, CODIGO_BANCO FROM KORVA_FIN.V_FINALIDADE_TED_PAGTO"
        " WHERE CODIGO_BANCO = :codigo_banco");
    // These combos share one data source, so the list holds the modalities of a single bank at a
    // time. MostraTabBanco opens the lists for banks 41, 422, 637 and 756; a new combo here needs
    // its bank added there as well.
    for (const char* n : {"cmbBanrisulModalidade", "cmbSafraModalidade", "cmbSofisaModalidade", "DBLkC_ModalidadeSicoob"}) {
        auto* l = C<ui::DBLookupComboBox>(n);
        l->SetListSource(&DS_ModalidadePagFor);
        l->SetKeyField("MODALIDADE_PAGAMENTO");
        l->SetListField("DESCRICAO_MODALIDADE");
    }
    // The row's query and update statements, when the detail form's query has none of its own.
    sql_modalidade::MontaUpdate(Upd_Titulo_Modalidade);
    data::Query& q = detalhe_.Q_Titulo_Modalidade;
    // A query that already has an update object keeps both its text and its updates. Otherwise the
    // text is set only while the query is closed, so rows already loaded are not disturbed, and an
    // open query just gains the update object.
    if (!q.UpdateObject) {
        if (!q.Active()) q.SQL().SetText(sql_modalidade::ConsultaTituloModalidade());
        q.UpdateObject = &Upd_Titulo_Modalidade;
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::FormCreate(ui::Component* sender) {
    TF_DetailGrid2::FormCreate(sender);
    SQL_TipoDocUnb = sql_modalidade::TipoDocUnb();
    SQL_FilialCitiBank = sql_modalidade::FilialCitiBank();
    SQL_Boleto = sql_modalidade::Boleto();
}

// --- helpers ---

data::Field& TF_Titulo_Pagar_Detalhe_Modalidade::Campo(const std::string& nome) const { return MainTable->FieldByName(nome); }

// Gives empty text for a null field, a closed table or no table at all. Vazio and Numero build on
// it and so can be called before the row is open, whereas Campo goes straight to MainTable and
// needs it set.
std::string TF_Titulo_Pagar_Detalhe_Modalidade::Texto(const std::string& campo) const {
    if (!MainTable || !MainTable->Active()) return "";
    data::Field& f = Campo(campo);
    return f.IsNull() ? "" : f.AsString();
}

bool TF_Titulo_Pagar_Detalhe_Modalidade::Vazio(const std::string& campo) const { return Texto(campo).empty(); }

double TF_Titulo_Pagar_Detalhe_Modalidade::Numero(const std::string& campo) const {
    return shell::TextoParaFloat(Texto(campo), 0);
}

// Assignments reach the row only while it is edited; a look-only showing changes nothing.
void TF_Titulo_Pagar_Detalhe_Modalidade::Limpa(const std::string& campo) const {
    if (emEdicao(MainTable)) Campo(campo).Clear();
}

// Empty text is stored as null, not as an empty value, which is what Vazio later reads back as
// empty. AtribuiNumero has no such rule: a 0 passed to it is written as 0.
void TF_Titulo_Pagar_Detalhe_Modalidade::Atribui(const std::string& campo, const std::string& valor) const {
    if (!emEdicao(MainTable)) return;
    if (valor.empty()) Campo(campo).Clear();
    else Campo(campo).SetAsString(valor);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AtribuiNumero(const std::string& campo, double valor) const {
    if (emEdicao(MainTable)) Campo(campo).SetAsFloat(valor);
}

bool TF_Titulo_Pagar_Detalhe_Modalidade::Inserindo() const {
    return MainTable && MainTable->State() == data::DataSetState::Insert;
}

bool TF_Titulo_Pagar_Detalhe_Modalidade::Editando() const { return emEdicao(MainTable); }

int TF_Titulo_Pagar_Detalhe_Modalidade::BancoModalidade() const { return int(Numero("CODIGO_BANCO_MODALIDADE")); }

// Reads the title selected in the browse form, not the modality row that Campo and Texto work on.
// The supplier and the favoured party come from here.
data::Field& TF_Titulo_Pagar_Detalhe_Modalidade::Titulo(const std::string& campo) const {
    return Browse().Q_TituloPagar.FieldByName(campo);
}

// --- showing ---

void TF_Titulo_Pagar_Detalhe_Modalidade::MostraTabBanco() {
    // With a closed table the bank is taken as 0, and 0 matches no tab, so every bank tab is
    // hidden.
    const bool aberta = MainTable && MainTable->Active();
    const int banco = aberta ? BancoModalidade() : 0;
    ui::TabSheet* visivel = nullptr;
    for (auto& [nome, codigo] : kAbasBanco) {
        bool v = aberta && banco != 0 && banco == codigo;
        // Both Bradesco tabs carry 237, so the layout picks one. With "CNAB 240" the test is true
        // == true for TabBradescoCNAB240 and false == true for TabBradesco. Any other layout, even
        // an empty one, shows TabBradesco, so leiaute_pagfor must be set before this runs.
        if (codigo == 237 && v) v = (std::string(nome) == "TabBradescoCNAB240") == (leiaute_pagfor == "CNAB 240");
        Aba(nome)->TabVisible = v;
        if (v) visivel = Aba(nome);
    }
    // When no tab matches the bank, the active page is left alone.
    if (visivel) PageControl1->SetActivePage(visivel);
    V_ModalidadePagamento.clear();
    if (banco == 41 || banco == 422 || banco == 637 || banco == 756) AbreListasBanco();
    HabilitaCamposBanco();
}

// The payment code selects one row of the table, and that row decides the page and its title. For
// example, "07" shows TabSheet_doc titled "TED CIP", makes the value read-only and shows the date
// edit with its label. A code outside the table changes nothing, not even the visibility of
// PageControl2.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormShowBradesco() {
    struct Linha {
        const char* codigo;
        const char* aba;
        const char* caption;
    };
    static const Linha linhas[] = {{"01", "TabSheet_cc", "Crédito em Conta Corrente"},
                                   {"02", "TabSheet_ChequeOp", nullptr},
                                   {"03", "TabSheet_doc", "DOC - Documento de Ordem de Crédito"},
                                   {"05", "TabSheet_cc", "Crédito em Conta Corrente Real Time"},
                                   {"07", "TabSheet_doc", "TED CIP"},
                                   {"08", "TabSheet_doc", "TED STR"},
                                   {"31", "TabSheet_terceiro", nullptr}};
    const std::string codigo = Codigo();
    for (const Linha& l : linhas) {
        if (codigo != l.codigo) continue;
        auto* pc = C<ui::PageControl>("PageControl2");
        pc->SetVisible(true);
        for (const char* n : {"TabSheet_cc", "TabSheet_doc", "TabSheet_terceiro", "TabSheet_ChequeOp"})
            Aba(n)->TabVisible = std::string(n) == l.aba;
        // A null caption in the table means the page keeps the title it has.
        if (l.caption) Aba(l.aba)->SetCaption(l.caption);
        pc->SetActivePage(Aba(l.aba));
        auto* valor = C<ui::DBEdit>("edValorBradesco");
        const bool cc = codigo == "01" || codigo == "05";
        const bool doc = codigo == "03" || codigo == "07" || codigo == "08";
        // Assigned in both directions, so moving from "07" to "03" on the same form unlocks the
        // value again.
        valor->ReadOnly = codigo == "02" || codigo == "07" || codigo == "31";
        // The edit is blanked on screen in any case, but Limpa touches the row only while it is
        // edited. The document type "05" is preset for a new row alone, so reopening a saved one
        // does not overwrite what was chosen.
        if (codigo == "01") {
            C<ui::DBEdit>("dbeInstrucaoBradesco")->SetText("");
            Limpa("INSTRUCAO");
            if (Inserindo()) Atribui("TIPO_DOCUMENTO", "05");
        }
        if (cc) {
            Controle("Label45")->SetVisible(codigo == "01");
            Controle("AdrockRadioGroup5")->SetVisible(codigo == "01");
            Controle("Label3")->SetVisible(codigo == "05");
            Controle("AdrockDBDateTimeEdit1")->SetVisible(codigo == "05");
        }
        if (doc) {
            Controle("AdrockRadioGroup2")->SetEnabled(true);
            // Runs the group's click handler by hand, so what depends on the selection is brought
            // in line without waiting for the clerk to click.
            AdrockRadioGroup2Click(this);
            Controle("AdrockRadioGroup3")->SetEnabled(true);
            Controle("AdrockRadioGroup4")->SetEnabled(true);
            Controle("Label2")->SetVisible(codigo != "03");
            Controle("AdrockDBDateTimeEdit4")->SetVisible(codigo != "03");
        }
        if (codigo == "31" && Numero("CODIGO_BANCO_FORNECEDOR") > 0 && Encaixes.edBancoExit) Encaixes.edBancoExit();
        return;
    }
}

// Works like FormShowBradesco, with one table row per code, but the row also carries the locking
// of the fields. The flag asks for DBEdit13's exit step as well, which runs only for codes "30"
// and "31" with a supplier bank above zero.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormShowHSBC(bool saidaLiquidacao) {
    struct Linha {
        const char* codigo;
        const char* aba;
        const char* caption;
        // Agency and its digit, account and its digit, service type, value: 'E' editable, 'R' read-only,
        // '-' unchanged; the INSS code 'S' shown, 'H' hidden, '-' unchanged.
        const char* modos;
    };
    static const Linha linhas[] = {{"01", "TabSheet1", "Crédito em Conta Corrente", "EEEEH"},
                                   {"02", "TabSheet1", "Crédito Administrativo", "EREEH"},
                                   {"03", "TabSheet1", "DOC - Documento de Ordem de Crédito", "EEEEH"},
                                   {"05", "TabSheet1", "Crédito em Conta Poupança", "REEEH"},
                                   {"07", "TabSheet1", "Emissão de Cheque Salário", "RRE-H"},
                                   {"34", "TabSheet1", "Arrecadação de Tributos Federeais", "RRR-S"},
                                   {"30", "TabSheet2", "Liquidação de Títulos em Carteira de Cobrança no HSBC", "-----"},
                                   {"31", "TabSheet2", "Liquidação de Títulos em Carteira em outros Bancos", "-----"}};
    const std::string codigo = Codigo();
    for (const Linha& l : linhas) {
        if (codigo != l.codigo) continue;
        auto* pc = C<ui::PageControl>("PageControl3");
        pc->SetVisible(true);
        for (const char* n : {"TabSheet1", "TabSheet2"}) Aba(n)->TabVisible = std::string(n) == l.aba;
        Aba(l.aba)->SetCaption(l.caption);
        pc->SetActivePage(Aba(l.aba));
        // Applies one letter of modos to a group of edits, setting lock and colour together so
        // that a read-only edit also looks it. Tracing "07" with "RRE-H": agency and account are
        // locked, the service type is open, the value is untouched and the INSS code is hidden.
        auto modo = [this](std::initializer_list<const char*> nomes, char m) {
            if (m == '-') return;
            for (const char* n : nomes) {
                auto* e = C<ui::DBEdit>(n);
                e->ReadOnly = m == 'R';
                e->Color_ = m == 'R' ? ui::clMenu : ui::clWindow;
            }
        };
        modo({"DBEdit7", "DBEdit9"}, l.modos[0]);
        modo({"DBEdit8", "DBEdit10"}, l.modos[1]);
        // The service type is a radio group, so it takes only the lock and cannot go through modo,
        // which expects edits.
        if (l.modos[2] != '-') C<ui::DBRadioGroup>("AdrockDBRadioGroup12")->ReadOnly = l.modos[2] == 'R';
        modo({"DBEdit3"}, l.modos[3]);
        if (l.modos[4] != '-')
            for (const char* n : {"Label17", "DBEdit11", "DBText4", "SpeedButton9"}) Controle(n)->SetVisible(l.modos[4] == 'S');
        if (codigo == "03") {
            Controle("AdrockRadioGroup3")->SetEnabled(true);
            Controle("AdrockRadioGroup4")->SetEnabled(true);
        }
        if (codigo == "05") Controle("AdrockRadioGroup5")->SetVisible(false);
        if (saidaLiquidacao && (codigo == "30" || codigo == "31") && Numero("CODIGO_BANCO_FORNECEDOR") > 0 && Encaixes.DBEdit13Exit)
            Encaixes.DBEdit13Exit();
        return;
    }
}

// Fills only the fields that are still empty, so an account already on the row wins over the
// supplier's register. The pairs are needed because the names differ, as in
// DIGITO_CONTA_FORNECEDOR, which comes from DIGITO_CONTA_CORRENTE. Each column is looked up
// separately, so one failure costs one field.
void TF_Titulo_Pagar_Detalhe_Modalidade::PreencheContaDoFornecedor() {
    static const std::pair<const char*, const char*> campos[] = {{"CODIGO_BANCO_FORNECEDOR", "CODIGO_BANCO"},
                                                                 {"CONTA_CORRENTE_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR"},
                                                                 {"DIGITO_CONTA_FORNECEDOR", "DIGITO_CONTA_CORRENTE"},
                                                                 {"CODIGO_AGENCIA_FORNECEDOR", "CODIGO_AGENCIA"},
                                                                 {"DIGITO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA"}};
    const data::Variant fornecedor = Titulo("CODIGO_FORNECEDOR").Value();
    for (auto& [campo, coluna] : campos) {
        try {
            if (!Vazio(campo)) continue;
            const data::Variant v = shell::BuscaValorTabela("KORVA_MAT.Fornecedor", coluna, "Codigo_Fornecedor", fornecedor);
            if (!v.IsNull()) Atribui(campo, v.AsString());
        } catch (const std::exception&) {
            // A field that cannot be filled stays empty; the next one is still tried.
        }
    }
}

// Fixes the account to the favoured party's by disabling the bank search buttons and locking the
// account fields wherever they appear. FormShow calls it near the end because FormShowBradesco and
// FormShowHSBC assign ReadOnly per code, and running them afterwards could unlock these fields
// again.
void TF_Titulo_Pagar_Detalhe_Modalidade::TravaFavorecido() {
    for (const char* n : {"SpeedButton29", "SpeedButton2", "SpeedButton8", "psqBancoBB1", "psqBancoReal1", "psqBancoUnb1",
                          "psqBancoCtb1", "psqBancoItau1", "psqBancoSantander1", "psqBancoBradesco"})
        Controle(n)->SetEnabled(false);
    static const char* const campos[] = {"CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                                         "DIGITO_CONTA_FORNECEDOR",  "RAZAO_SOCIAL_FAVORECIDO",   "CONTA_CORRENTE_FORNECEDOR",
                                         "CNPJ_CPF_FAVORECIDO"};
    auto daConta = [](const std::string& campo) {
        for (const char* c : campos)
            if (mesmoTexto(campo, c)) return true;
        return false;
    };
    const auto& todos = Components();
    // Fields are matched by data field rather than by control name, so the same column is locked
    // on every bank tab that shows it.
    for (auto it = todos.rbegin(); it != todos.rend(); ++it) {
        if (auto* e = dynamic_cast<ui::DBEdit*>(*it)) {
            if (daConta(e->DataField())) e->ReadOnly = true;
            // The grey is applied to any read-only edit, including those locked earlier by their
            // payment code, so locked fields look alike.
            if (e->ReadOnly) e->Color_ = ui::clBtnFace;
        } else if (auto* r = dynamic_cast<ui::DBRadioGroup*>(*it); r && mesmoTexto(r->DataField(), "TIPO_PESSOA_FAVORECIDO")) {
            r->ReadOnly = true;
        }
    }
}

// The numbered steps depend on their order. MainTable comes before anything that reads the row,
// the layout before the tabs, the tabs before the payment pages, and the locks after the steps
// that enable controls. Moving a step can silently undo another.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormShow(ui::Component* sender) {
    F_Titulo_Pagar_Detalhe_Modalidade = this;
    valorAntesDaConta.reset();
    // 1 and 2.
    FirstTabField = DBEdit2;
    MainTable = &detalhe_.Q_Titulo_Modalidade;
    const bool devolucao = Browse().utiliza_devolucao == 1;
    B_Novo->SetEnabled(!devolucao);
    // 3 and 4.
    if (MainTable->State() == data::DataSetState::Edit) leiaute_pagfor = Texto("LEIAUTE_PAGFOR");
    Controle("pnlPagadorItau")->SetVisible(false);
    // 5 to 7.
    MostraTabBanco();
    TF_DetailGrid2::FormShow(sender);
    Q_Grid.Close();
    // 8.
    const std::string codigo = Codigo();
    // Text already in the field gets the same exit step as if the clerk had just left it. Codes
    // "45" and "47" are left out; their account fields are handled further down.
    if (codigo != "45" && codigo != "47" && !C<ui::DBEdit>("DBEdit19")->Text().empty()) DBEdit19Exit(this);
    // 9.
    for (const char* n : {"ed_Codigo_Barra", "edtCodBarHSBC", "edtCodBarBB", "edtCodBarReal", "edtCodBarUnb", "edtCodBarCtb",
                          "edtCodBarItau", "edtCodBarSantander", "edtCodBarBradesco"})
        C<ui::Edit>(n)->SetText("");
    for (const char* n : {"rg_Linha_Barra", "rgTipoLayoutHSBC", "rgTipoLayoutBB", "rgTipoLayoutReal", "rgTipoLayoutUnb",
                          "rgTipoLayoutCtb", "rgTipoLayoutItau", "rgTipoLayoutSantander", "rgTipoLayoutBradesco",
                          "RdGTipoLayoutSicoob", "RdGTipoLayoutTributosSicoob", "rgTipoLayoutSantanderCtaTriComCodigoBarra",
                          "rgTipoLayoutBradescoCtaTriComCodigoBarra"}) {
        auto* g = C<ui::RadioGroup>(n);
        ExtrasModalidade& x = payables::Extras(*this);
        // The flag marks that the layouts are being reset by code, not chosen by the clerk. It is
        // lowered on the exception path as well, because a flag left raised would make later real
        // choices look like a reset.
        x.repondoLeiautes = true;
        try {
            // A group without items is skipped, since index 0 would not exist in it.
            if (!g->Items.empty()) g->SetItemIndex(0);
        } catch (...) {
            x.repondoLeiautes = false;
            throw;
        }
        x.repondoLeiautes = false;
    }
    // 10 and 11.
    if (Aba("TabBradesco")->TabVisible && leiaute_pagfor != "CNAB 240") FormShowBradesco();
    else if (Aba("TabHSBC")->TabVisible) FormShowHSBC();
    // 12.
    Aba("TabPix")->TabVisible = false;
    // The fields are enabled anew because the payment pages and the PIX tab have changed since
    // MostraTabBanco did so.
    FormaLancamentoBB();
    HabilitaCamposBanco();
    // 13.
    if (Inserindo()) PreencheContaDoFornecedor();
    // 14.
    if (codigo == "45" || (codigo == "47" && MainTable->State() == data::DataSetState::Edit)) {
        // Runs after the supplier's account was filled in, so a new row with "45" ends up with no
        // account even though the step before supplied one. It then loses PIX_QRCODE but keeps the
        // key. An edited row with "47" does the reverse: it loses the key and its type and keeps
        // the QR code.
        for (const char* k : {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                              "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"})
            Limpa(k);
        if (codigo == "45") Limpa("PIX_QRCODE");
        else {
            Limpa("TIPO_CHAVE");
            Limpa("CHAVE_PIX");
        }
    }
    // 15 and 16.
    const double favorecido = Titulo("CODIGO_FAVORECIDO").IsNull() ? 0 : Titulo("CODIGO_FAVORECIDO").AsFloat();
    // A null favoured party counts as 0. Updating the supplier's register is offered only then,
    // because otherwise the account shown is not to be taken as the supplier's own.
    B_AtualizaCadForn->SetEnabled(favorecido == 0);
    if (Encaixes.AbreLeitorCodBar) Encaixes.AbreLeitorCodBar();
    // 17.
    if (detalhe_.v_nota_entrada_fechado) {
        // A closed entry note makes the whole form look-only. It must follow the lines that enable
        // B_Novo and B_AtualizaCadForn, or they would come back to life. The other controls are
        // named one by one in addition to those reached through PageControl1.
        shell::HabilitaControles(*PageControl1, false);
        for (ui::Control* c : {static_cast<ui::Control*>(DBEdit2), Controle("SpeedButton6"), Controle("SpeedButton7"),
                               static_cast<ui::Control*>(B_Novo), static_cast<ui::Control*>(B_Grava),
                               static_cast<ui::Control*>(B_AtualizaCadForn), static_cast<ui::Control*>(B_Leitor)})
            c->SetEnabled(false);
    }
    // 18 and 19.
    if (favorecido > 0) TravaFavorecido();
    // Taken at the very end, so both record what the clerk actually sees after the filling and
    // clearing above, not what the row held on entry.
    NovoCodBanco = Numero("CODIGO_BANCO_FORNECEDOR");
    formaMostrada = Codigo();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::PageControl1Change(ui::Component*) { HabilitaCamposBanco(); }

// --- saving ---

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfereBanrisul() {
    if (BancoModalidade() != 41) return;
    const std::string codigo = Codigo();
    const bool pix = NoGrupo(codigo, "45");
    // Shows the message and then aborts, so the checks below need no return of their own and Grava
    // does not reach the save.
    auto recusa = [](const std::string& texto) {
        ui::MessageDlgCaption(kIndisponivel, texto, ui::mtInformation, {ui::mbOK});
        ui::Abort();
    };
    // Index 2 of the clearing house group stands for PIX and is accepted only with a payment code
    // from the PIX group. The opposite is not refused here: a PIX code with another clearing house
    // goes on to the key checks.
    if (C<ui::DBRadioGroup>("rgpBanrisulCamaraCompensacao")->ItemIndex() == 2 && !pix)
        recusa("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\"");
    if (!pix) return;
    const int tipo = C<ui::DBRadioGroup>("ckb_Banrisul_tipo_chave_pix")->ItemIndex();
    // An index of -1 means that no key type is selected.
    if (tipo < 0)
        recusa("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é obrigatório o campo \"Tipo PIX\" prenchido! Por favor verifique");
    // Types 0 to 3 need a key, while a higher index passes without one. The text is trimmed first,
    // so a key made only of spaces counts as missing.
    if (tipo <= 3 && shell::AparaTexto(C<ui::DBMemo>("edt_Banrisul_chave_pix")->Text()).empty())
        recusa("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é obrigatório o campo \"CHAVE PIX\" prenchido! Por favor verifique");
}

void TF_Titulo_Pagar_Detalhe_Modalidade::Grava() {
    // Checked before the inherited save, so a refusal leaves the row unsaved and still open for
    // correction.
    ConfereBanrisul();
    TF_DetailGrid2::Grava();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::B_GravaClick(ui::Component* sender) {
    // The key check belongs to the PIX unit and is reached through a hook. With no hook installed
    // the key counts as accepted; otherwise a false result stops the save and leaves the form
    // open.
    auto chaveAceita = [this] { return !Encaixes.DBM_chave_pixExit || Encaixes.DBM_chave_pixExit(); };
    if (Codigo() == "45" && !chaveAceita()) return;
    // In return mode the key is checked for every payment code, not just "45", and the row is
    // posted, applied and committed right here instead of through the inherited click. The form
    // closes only once all three have succeeded.
    if (Browse().utiliza_devolucao == 1) {
        if (!chaveAceita()) return;
        data::Query& q = detalhe_.Q_Titulo_Modalidade;
        try {
            q.Post();
            q.ApplyUpdates();
            q.CommitUpdates();
        } catch (...) {
            // If Post worked but applying or committing failed, the query is already back in
            // Browse, so it is put into Edit again for the clerk to correct and retry. If Post
            // itself failed, the row is still being edited and needs nothing. The error is passed
            // on either way.
            if (q.State() == data::DataSetState::Browse && q.Active()) q.Edit();
            throw;
        }
        Close();
        return;
    }
    TF_DetailGrid2::B_GravaClick(sender);
}

// --- the detail form's dialog ---

namespace {

// Adapts the form to the dialog interface that the detail form works with, so new, change and
// delete requests reach the form's own methods. One form is created with the dialog and kept until
// the dialog is destroyed.
class DialogoModalidade : public DialogoTituloPagar {
public:
    explicit DialogoModalidade(TF_Titulo_Pagar_Detalhe& detalhe)
        : form_(ui::createForm<TF_Titulo_Pagar_Detalhe_Modalidade>(&detalhe, detalhe)) {}
    ~DialogoModalidade() override {
        // The form is released through Free, the toolkit's own way for components, because the raw
        // pointer would not release it.
        if (form_) form_->Free();
    }
    ui::Form* Tela() override { return form_; }
    void NovoRegistro(data::Query& q) override { form_->NovoRegistro(q); }
    void AlteraRegistro(data::Query& q) override { form_->AlteraRegistro(q); }
    void ExcluiRegistro(data::Query& q) override { form_->ExcluiRegistro(q); }

private:
    TF_Titulo_Pagar_Detalhe_Modalidade* form_;
};

}  // namespace

// Registers a factory and creates no form yet. It has to run before the detail form first asks for
// the modality dialog. Each request builds a new dialog, and the caller owns it through the
// unique_ptr.
void InstalaModalidade() {
    InstalaFabricaDialogoTitulo(DialogoTitulo::Modalidade, [](DialogoTitulo, TF_Titulo_Pagar_Detalhe& detalhe) {
        return std::unique_ptr<DialogoTituloPagar>(new DialogoModalidade(detalhe));
    });
}

}  // namespace payables
