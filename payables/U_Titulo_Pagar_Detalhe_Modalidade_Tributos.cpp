// Tax and levy payments: the INSS/DARF payment-code parameter with its look-ups and exits, the GPS
// list and document types of the Unibanco tax sheet, and the FGTS boxes.
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/ui/Dialogs.h"
#include "shell/Caracteres.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace payables {

namespace {

// Each payment-code look-up button and the edit it fills.
const std::pair<const char*, const char*> kCodigoPagamento[] = {
    {"SpeedButton9", "DBEdit11"},
    {"psqCodigoPagamentoItau", "dbtCodigoPagamentoItau"},
    {"psqCodigoPagamentoBradesco", "dbtCodigoPagamentoBradesco"},
    {"SpBCodigoPagamentoSicoob", "Edt_CodigoPagamentoSicoob"},
    {"btnSofisaTributoCodPagamento", "edtSofisaTributoCodPagamento"},
    {"btnBanrisulTributoCodPagamento", "edtBanrisulTributoCodPagamento"}};

// Runs the shared search form and returns the value of the chosen result column, counted from 1.
// If the global form does not exist, the answer is an empty variant, which the callers treat like
// a search without a choice.
data::Variant Pesquisa(const std::string& sql, int coluna, bool palavra) {
    if (!shell::forms::F_PesquisaGlobal) return {};
    auto& p = *shell::forms::F_PesquisaGlobal;
    p.Query.SQL().SetText(sql);
    // The search form is global and keeps its settings between uses, so the word search and the
    // result column are set on each call before it opens.
    p.WordSearch = palavra;
    p.ResultField = coluna;
    return p.Open();
}

}  // namespace

// One handler serves the six look-up buttons: the sender is matched against kCodigoPagamento to
// find the edit that goes with it. A sender that is not in the table falls through the loop and
// does nothing.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodigoPagamentoClick(ui::Component* sender) {
    for (auto& [botao, edit] : kCodigoPagamento) {
        if (sender != Controle(botao)) continue;
        ui::Control* e = Controle(edit);
        if (Visible() && e->CanFocus()) e->SetFocus();
        const data::Variant r = Pesquisa(
            "SELECT /*PRG #6018 */ codigo \"Código\", SUBSTR(descricao, 1, 250) \"Descrição\"\n"
            "  FROM KORVA_RH.PARAMETRO_PAGAMENTO_INSS WHERE descricao Like :WordSearch",
            1, true);
        // Without a choice the row keeps its code, identifier and description.
        if (r.IsNull()) return;
        // The code has to be in the row before the exit runs, since both exits read
        // CODIGO_PARAMETRO_PAG_INSS from the row and not from the edit. Calling the exit here
        // resolves the identifier and description at once, without waiting for the user to leave
        // the field.
        Atribui("CODIGO_PARAMETRO_PAG_INSS", r.AsString());
        if (std::string(edit) == "DBEdit11") DBEdit11Exit(e);
        else CodigoPagamentoExit(e);
        return;
    }
}

// Resolves the code in the row to the identifier and description of the INSS parameter. A zero
// code or a closed table ends it before the query runs.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodigoPagamentoExit(ui::Component*) {
    if (!MainTable || !MainTable->Active() || Numero("CODIGO_PARAMETRO_PAG_INSS") == 0) return;
    bool achou = false;
    // The values are copied out so that the fields are assigned after the query is gone and
    // outside the try. The catch thus covers the database read alone, and an error raised while
    // assigning is not swallowed.
    data::Variant id, descricao;
    try {
        data::Query q("Q_CodigoPagamento");
        q.SQL().SetText(
            "SELECT /*PRG #6018 */ ID_PARAMETRO_PAGAMENTO_INSS, DESCRICAO FROM KORVA_RH.PARAMETRO_PAGAMENTO_INSS\n"
            " WHERE CODIGO = :CODIGO_PARAMETRO_PAG_INSS");
        q.ParamByName("CODIGO_PARAMETRO_PAG_INSS").SetAsInteger((long long)Numero("CODIGO_PARAMETRO_PAG_INSS"));
        q.Open();
        // Should several rows carry the same code, the values come from the first one returned.
        achou = !q.IsEmpty();
        if (achou) {
            id = q.FieldByName("ID_PARAMETRO_PAGAMENTO_INSS").Value();
            descricao = q.FieldByName("DESCRICAO").Value();
        }
    } catch (const std::exception&) {
        return;  // a database error leaves the fields as they were
    }
    if (achou) {
        Atribui("ID_PARAMETRO_PAGAMENTO_INSS", id.IsNull() ? "" : id.AsString());
        // Cut to 250 characters, the same length ConsultaTituloModalidade gives this derived
        // column with SUBSTR, so the text looks the same after the row is read again.
        Atribui("DESCRICAO_PARAMETRO_PAG_INSS", descricao.IsNull() ? "" : shell::primeirosCaracteres(descricao.AsString(), 250));
        return;
    }
    ui::MessageDlg("Atenção! \rCódigo de Pagamento não localizado!", ui::mtError, {ui::mbOK});
    // The code that was not found stays for the user to correct, but the identifier and
    // description of an earlier code must not remain beside it.
    Limpa("ID_PARAMETRO_PAGAMENTO_INSS");
    Limpa("DESCRICAO_PARAMETRO_PAG_INSS");
}

// The HSBC payment code: no message; a code without a row clears the identifier with the description
// (keeping the previous identifier would pay under another code).
void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit11Exit(ui::Component*) {
    if (!MainTable || !MainTable->Active() || Numero("CODIGO_PARAMETRO_PAG_INSS") == 0) return;
    try {
        // Read once, so the description and the identifier are looked up with the same code.
        const std::string codigo = Texto("CODIGO_PARAMETRO_PAG_INSS");
        const data::Variant d = shell::BuscaValorTabela("KORVA_RH.PARAMETRO_PAGAMENTO_INSS", "DESCRICAO", "CODIGO", codigo);
        Atribui("DESCRICAO_PARAMETRO_PAG_INSS", d.IsNull() ? "" : d.AsString());
        const data::Variant id =
            shell::BuscaValorTabela("KORVA_RH.PARAMETRO_PAGAMENTO_INSS", "ID_PARAMETRO_PAGAMENTO_INSS", "CODIGO", codigo);
        Atribui("ID_PARAMETRO_PAGAMENTO_INSS", id.IsNull() ? "" : id.AsString());
    } catch (const std::exception&) {
        // Database errors are swallowed here as in the other sheets.
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::psqCodPagGPSUnbClick(ui::Component*) {
    ui::Control* e = Controle("dbeCodReceitaUnb");
    if (Visible() && e->CanFocus()) e->SetFocus();
    // The GPS list is a fixed text with no :WordSearch parameter, so the word search is off.
    // Column 1 is the payment code.
    const data::Variant r = Pesquisa(SQL_TipoDocUnb, 1, false);
    if (!r.IsNull()) Atribui("CODIGO_RECEITA_TRIBUTO", r.AsString());
}

void TF_Titulo_Pagar_Detalhe_Modalidade::psqTipoDocUnbClick(ui::Component*) {
    ui::Control* e = Controle("dbeTipoDocUnb");
    if (Visible() && e->CanFocus()) e->SetFocus();
    // Uses the same list as psqCodPagGPSUnbClick but takes column 3, the document type. Each
    // button fills its own field only, so choosing a type here does not change the payment code.
    const data::Variant r = Pesquisa(SQL_TipoDocUnb, 3, false);
    if (!r.IsNull()) Atribui("TIPO_DOCUMENTO", r.AsString());
}

void TF_Titulo_Pagar_Detalhe_Modalidade::PagamentoFGTSClick(ui::Component* sender) {
    auto* box = dynamic_cast<ui::DBCheckBox*>(sender);
    if (!box || !Editando()) return;
    // Pushes the state of the box into the row first; the test of PAGAMENTO_FGTS below would
    // otherwise read the value from before the click.
    box->UpdateRecord();
    // The contributor type is preset just for a new row and a ticked box. Unticking does not take
    // the 2 back, and an existing row keeps its own type.
    if (Inserindo() && Numero("PAGAMENTO_FGTS") == 1) AtribuiNumero("TIPO_CONTRIBUINTE", 2);
    // Runs last, after the row already holds the new FGTS flag and contributor type.
    HabilitaCamposBanco();
}

// --- events ---

void TF_Titulo_Pagar_Detalhe_Modalidade::LigaEventos() {
    // These helpers assign the event and do not chain it, so a second call for the same control
    // and event would drop the first handler. The handlers capture this form and must not outlive
    // it.
    auto clique = [this](const char* nome, std::function<void(ui::Component*)> h) { Controle(nome)->OnClick = std::move(h); };
    auto saida = [this](const char* nome, std::function<void(ui::Component*)> h) { Controle(nome)->OnExit = std::move(h); };
    // F3 in an edit runs its look-up button (while the button can be used, unless `sempre`).
    auto f3 = [this](const char* edit, const char* botao, bool sempre) {
        ui::Control* b = Controle(botao);
        Controle(edit)->OnKeyDown = [b, sempre](ui::Component*, int& key, unsigned) {
            if (key != 114) return;
            // With `sempre` true the button's state is ignored: F3 in DBEdit2 clicks SpeedButton6
            // even when it is disabled or hidden. With false, as for dbeFilialCitiBank, F3 then
            // does nothing.
            if (!sempre && (!b->Enabled() || !b->Visible())) return;
            b->Click();
        };
    };
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
    B_AtualizaCadForn->OnClick = [this](ui::Component* s) { B_AtualizaCadFornClick(s); };
    PageControl1->OnChange = [this](ui::Component* s) { PageControl1Change(s); };
    saida("DBEdit2", [this](ui::Component* s) { DBEdit2Exit(s); });
    clique("SpeedButton6", [this](ui::Component* s) { SpeedButton6Click(s); });
    f3("DBEdit2", "SpeedButton6", true);
    for (const char* b : {"SpeedButton7", "SpeedButton5", "SpeedButton36", "btnSafraCadBanco", "btnSofisaCadBanco", "SpeedButton31",
                          "SpeedButton11"})
        clique(b, [this](ui::Component* s) { SpeedButton5Click(s); });
    for (const char* n : {"dbFormaLancamento", "dbFormaLancamentoReal", "dbFormaLancamentoUnb", "dbFormaLancamentoCtb",
                          "dbFormaLancamentoItau", "dbFormaLancamentoSantander", "DBCBFormaLancamentoBradesco", "DBComboBox1",
                          "DBComboBox2"}) {
        const std::string nome = n;
        // Only the user's choice counts: the list also changes its text when the row's text changes.
        Controle(n)->OnChange = [this, nome](ui::Component*) {
            if (C<ui::DBComboBox>(nome)->Modified) SelecionaForma(nome);
        };
    }
    // The Bradesco PAGFOR and HSBC lists change by mouse only.
    for (const char* n : {"DBComboBox1", "DBComboBox2"}) {
        // Both events are needed: clearing the key-down code stops arrows and other non-character
        // keys, and clearing the key-press character stops typed letters.
        Controle(n)->OnKeyDown = [](ui::Component*, int& key, unsigned) { key = 0; };
        Controle(n)->OnKeyPress = [](ui::Component*, char& key) { key = 0; };
    }
    for (const char* n : {"cmbBanrisulModalidade", "cmbSafraModalidade", "cmbSofisaModalidade", "DBLkC_ModalidadeSicoob"})
        clique(n, [this](ui::Component* s) { ModalidadeListadaChange(s); });
    auto plano = [this](const char* n) { Controle(n)->Font_.bold = false; };
    Aba("TabBrasil")->OnShow = [plano](ui::Component*) { plano("rgTipoPessoaBB"); };
    Aba("TabReal")->OnShow = [plano](ui::Component*) { plano("rgTipoPessoaReal"); };
    // The six credit sheets reset the same two groups, so whichever is shown takes the bold off
    // both.
    for (const char* n : {"TabCreditoCCBB", "TabCreditoCCReal", "TabCreditoCCUnb", "TabCreditoCCItau", "TabCreditoCCSantander",
                          "TabCreditoCCBradesco"})
        Aba(n)->OnShow = [plano](ui::Component*) {
            plano("rgCamaraCompensacaoReal");
            plano("rgTipoServicoReal");
        };
    saida("DBEdit19", [this](ui::Component* s) { DBEdit19Exit(s); });
    saida("DBEdit6", [this](ui::Component* s) { HSBCBancoExit(s); });
    // The supplier's bank of the Bradesco PAGFOR credit, DOC and tracking sheets and of the HSBC credit
    // sheet, looked up over every bank (F3 in the edit runs its button).
    clique("SpeedButton2", [this](ui::Component* s) { SpeedButton2Click(s); });
    clique("psqBancoBradescoDoc", [this](ui::Component* s) { psqBancoBradescoDocClick(s); });
    clique("psqBancoBradescoDDA", [this](ui::Component* s) { psqBancoBradescoDDAClick(s); });
    clique("SpeedButton8", [this](ui::Component* s) { SpeedButton8Click(s); });
    f3("DBEdit19", "SpeedButton2", true);
    f3("dbeCodBancoFornBradescoDoc", "psqBancoBradescoDoc", true);
    f3("dbeCodBancoFornBradescoDDA", "psqBancoBradescoDDA", true);
    f3("DBEdit6", "SpeedButton8", true);
    saida("dbeCodBancoFornBradescoDDA", [this](ui::Component* s) { dbeCodBancoFornBradescoDDAExit(s); });
    saida("EdtBancoSicoob", [this](ui::Component* s) { SicoobBancoContaExit(s); });
    // The Sicoob account sheet's bank look-up, over every bank (F3 in the edit runs it).
    clique("SpeedButton29", [this](ui::Component* s) {
        // The exit step runs only when the bank search reports success; otherwise the account
        // fields stay as they were. It receives the button as sender, not the edit.
        if (PesquisaBancoFornecedor(Controle("EdtBancoSicoob"))) SicoobBancoContaExit(s);
    });
    f3("EdtBancoSicoob", "SpeedButton29", true);
    clique("AdrockRadioGroup2", [this](ui::Component* s) { AdrockRadioGroup2Click(s); });
    for (const char* n : {"dbeRazaoFavBradescoPagfor", "dbeRazaoFavHSBC", "edtSofisaRazaoFav", "edtBanrisulRazaoFav", "edtSafraRazaoFav"})
        saida(n, [this](ui::Component*) {
            if (!Vazio("RAZAO_SOCIAL_FAVORECIDO")) Atribui("TIPO_PESSOA_FAVORECIDO", "F");
        });
    // Bradesco PAGFOR DOC/TED sheet: leaving each field fills what the bank's file cannot go without and
    // leads on to the next field.
    auto foca = [this](const char* nome) {
        // A sheet can hide its fields, so each one is tested before it takes the focus. The exits
        // below capture this helper by value because they run long after LigaEventos has returned.
        ui::Control* c = Controle(nome);
        if (Visible() && c->Visible() && c->CanFocus()) c->SetFocus();
    };
    saida("AdrockDBDateTimeEdit4", [this, foca](ui::Component*) {
        // "C" and "D" are kept; an empty field or another value, such as "X", becomes "C".
        if (const std::string v = Texto("CAMPO_LIVRE"); v != "C" && v != "D") Atribui("CAMPO_LIVRE", "C");
        foca("AdrockRadioGroup2");
    });
    saida("AdrockRadioGroup2", [this, foca](ui::Component*) {
        if (Vazio("FINALIDADE_DOC")) Atribui("FINALIDADE_DOC", "1");
        // Group 3 may be hidden; the focus then goes straight to group 4 instead of stopping at a
        // control that cannot take it.
        foca(Controle("AdrockRadioGroup3")->Visible() ? "AdrockRadioGroup3" : "AdrockRadioGroup4");
    });
    // The DOC account types have two digits; the credit sheet's one-digit ones do not fit it.
    saida("AdrockRadioGroup3", [this, foca](ui::Component*) {
        // An empty type, "1" or "2" is replaced by "01" and the focus moves on. A two-digit type
        // such as "02" is kept, and the focus is left where the user put it.
        if (const std::string v = Texto("TIPO_CONTA"); v.empty() || v == "1" || v == "2") {
            Atribui("TIPO_CONTA", "01");
            foca("rgTipoContaBradescoDoc");
        }
    });
    // Bradesco PAGFOR tracking sheet: the account type leads on to the document type.
    saida("rgTipoContaBradescoDDA", [this, foca](ui::Component*) {
        // With the document type hidden, nothing is defaulted, so the row does not receive a
        // document type the user cannot see.
        if (!Controle("rgTipoDocumentoBradescoDDA")->Visible()) return;
        if (Vazio("TIPO_DOCUMENTO")) Atribui("TIPO_DOCUMENTO", "01");
        foca("rgTipoDocumentoBradescoDDA");
    });
    // HSBC credit sheet.
    for (const char* n : {"dbeCnpjFavHSBC", "rgTipoContaHSBC"})
        saida(n, [this](ui::Component*) {
            // Fills in "20" where the DOC/TED sheet above uses "1"; both go to the same column,
            // and a purpose already present is kept.
            if (Vazio("FINALIDADE_DOC")) Atribui("FINALIDADE_DOC", "20");
        });
    // Citibank branch.
    clique("psqFilialCitiBank", [this](ui::Component* s) { psqFilialCitiBankClick(s); });
    saida("dbeFilialCitiBank", [this](ui::Component* s) { dbeFilialCitiBankExit(s); });
    f3("dbeFilialCitiBank", "psqFilialCitiBank", false);
    // Tax payments.
    for (auto& [botao, edit] : kCodigoPagamento) {
        clique(botao, [this](ui::Component* s) { CodigoPagamentoClick(s); });
        // DBEdit11 gets the silent exit and the other edits the one that warns about an unknown
        // code. This split must match the one in CodigoPagamentoClick, or the button and the field
        // would treat the same code differently.
        if (std::string(edit) == "DBEdit11") saida(edit, [this](ui::Component* s) { DBEdit11Exit(s); });
        else saida(edit, [this](ui::Component* s) { CodigoPagamentoExit(s); });
        // F3 always works in DBEdit11; in the other edits it depends on the button being enabled
        // and visible.
        f3(edit, botao, std::string(edit) == "DBEdit11");
    }
    clique("psqCodPagGPSUnb", [this](ui::Component* s) { psqCodPagGPSUnbClick(s); });
    clique("psqTipoDocUnb", [this](ui::Component* s) { psqTipoDocUnbClick(s); });
    f3("dbeCodReceitaUnb", "psqCodPagGPSUnb", false);
    f3("dbeTipoDocUnb", "psqTipoDocUnb", false);
    for (const char* n : {"ckPagFGTSBB", "ckPagFGTSReal", "CkBPgtoFGTSSicoob", "cxDBCheckBox1", "cxDBCheckBox2"})
        clique(n, [this](ui::Component* s) { PagamentoFGTSClick(s); });
    // Clear buttons of the bar-code entries.
    auto limpaEntrada = [this, &clique](const char* botao, const char* entrada, const char* campo) {
        clique(botao, [this, entrada, campo](ui::Component*) {
            if (entrada) {
                auto* e = C<ui::Edit>(entrada);
                e->SetText("");
                if (Visible() && e->CanFocus()) e->SetFocus();
            }
            if (campo) Limpa(campo);
        });
    };
    // A null column means that the button clears just the typed entry and leaves the bar code
    // already stored in the row.
    limpaEntrada("SpeedButton1", "ed_Codigo_Barra", nullptr);
    limpaEntrada("SpeedButton12", "edtCodBarHSBC", nullptr);
    limpaEntrada("SpeedButton16", "edtCodBarReal", nullptr);
    limpaEntrada("SpeedButton18", "edtCodBarUnb", nullptr);
    limpaEntrada("SpeedButton20", "edtCodBarCtb", nullptr);
    limpaEntrada("SpeedButton22", "edtCodBarItau", nullptr);
    limpaEntrada("SpBCodigoBarraSicoob", "EdtCodBarraSicoob", nullptr);
    // From here on the entry belongs to the sheets that pay taxes by bar code, and the stored
    // CODIGO_BARRA_BOLETO is cleared together with it.
    limpaEntrada("SpeedButton24", "edtCodBarraSantanderCtaTriComCodigoBarra", "CODIGO_BARRA_BOLETO");
    limpaEntrada("SpeedButton39", "EdtCodBarraBanrisulCtaTriComCodigoBarra", "CODIGO_BARRA_BOLETO");
    limpaEntrada("btnCodBarraSofisaCtaTriComCodigoBarra", "EdtCodBarraSofisaCtaTriComCodigoBarra", "CODIGO_BARRA_BOLETO");
    limpaEntrada("SpeedButton30", "EdtCodBarraSicoobCtaTriComCodigoBarra", "CODIGO_BARRA_BOLETO");
}

}  // namespace payables
