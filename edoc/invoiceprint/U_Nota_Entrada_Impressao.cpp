/*
 * Runs a modal dialog straight on the list's current invoice row: the customer and carrier edits
 * are bound to that row, while the property is a free text copied into it by hand. FormShow reads
 * the calculo_faturamento setting, which then decides which panels show, which property table is
 * searched and what OK checks. The look-up buttons store the choice and call the matching exit
 * handler, which refreshes the name beside the edit. OK posts and applies the row, in a
 * transaction of its own when none is open, and Cancel drops the edit. The property also goes back
 * to the list through IdPropriedade.
 */
#include "edoc/invoiceprint/U_Nota_Entrada_Impressao.h"

#include <cmath>

#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace edoc::invoiceprint {

namespace {

// Trims blanks, tabs and line ends from both ends: "  12 " has its first kept character at 2 and
// its last at 3, so two characters are taken, "12".
std::string apara(std::string s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    // A text of blanks alone has no first character to start from, and substr would throw on npos.
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

std::string texto(const data::Variant& v) { return v.IsNull() ? std::string() : apara(v.AsString()); }

// A key of the database written into a look-up's SQL: always a whole number.
std::string inteiro(double v) {
    char b[32];
    // Truncates before formatting because %.0f rounds: 12.7 must give "12", not "13". No exponent
    // or decimal separator can get into the SQL this way.
    std::snprintf(b, sizeof b, "%.0f", std::trunc(v));
    return b;
}

}  // namespace

TF_Nota_Entrada_Impressao::TF_Nota_Entrada_Impressao(ui::Component* owner, shell::ContextoImpressaoLista& lista)
    : TFilter(owner, "TF_Nota_Entrada_Impressao"), lista_(lista) {
    SetName("F_Nota_Entrada_Impressao");
    SetCaption("Impressão");
    Width = 480;
    Height = 170;
    // The same source serves both bound edits and the name text, so what is typed goes to the
    // list's own row and not to a copy.
    data::DataSource* ds = &lista_.DataSourceNotaEntrada();

    pnCliente = ui::make<ui::Panel>(this, "pnCliente", this);
    Label1 = ui::make<ui::Label>(this, "Label1", pnCliente);
    Label1->SetCaption("Cliente");
    DBEdit1 = ui::make<ui::DBEdit>(this, "DBEdit1", pnCliente);
    DBEdit1->SetDataSource(ds);
    DBEdit1->SetDataField("CODIGO_CLIENTE");
    Label1->FocusControl = DBEdit1;
    b_Cliente = ui::make<ui::SpeedButton>(this, "b_Cliente", pnCliente);
    DBText1 = ui::make<ui::DBText>(this, "DBText1", pnCliente);
    DBText1->SetDataSource(ds);
    DBText1->SetDataField("RAZAO_SOCIAL_CLIENTE");

    pnPropriedade = ui::make<ui::Panel>(this, "pnPropriedade", this);
    Label2 = ui::make<ui::Label>(this, "Label2", pnPropriedade);
    Label2->SetCaption("Propriedade");
    Edit_Propriedade = ui::make<ui::Edit>(this, "Edit_Propriedade", pnPropriedade);
    Label2->FocusControl = Edit_Propriedade;
    b_propriedade = ui::make<ui::SpeedButton>(this, "b_propriedade", pnPropriedade);
    Lb_Propriedade = ui::make<ui::Label>(this, "Lb_Propriedade", pnPropriedade);
    Lb_Propriedade->SetCaption("-");

    pnTransportadora = ui::make<ui::Panel>(this, "pnTransportadora", this);
    Label3 = ui::make<ui::Label>(this, "Label3", pnTransportadora);
    Label3->SetCaption("Transportadora");
    DBEdit2 = ui::make<ui::DBEdit>(this, "DBEdit2", pnTransportadora);
    DBEdit2->SetDataSource(ds);
    DBEdit2->SetDataField("SEQUENCIAL_TRANSPORTADORA");
    Label3->FocusControl = DBEdit2;
    b_transportadora = ui::make<ui::SpeedButton>(this, "b_transportadora", pnTransportadora);
    Lb_Transportadora = ui::make<ui::Label>(this, "Lb_Transportadora", pnTransportadora);

    // F3 in an edit clicks its look-up button while that is enabled.
    auto f3 = [](ui::SpeedButton* b) {
        return [b](ui::Component*, int& key, unsigned) {
            if (key == ui::VK_F1 + 2 && b->Enabled()) b->Click();
        };
    };
    // The helper copies the button pointer when it is called, so the buttons must already have
    // been made by this point.
    DBEdit1->OnKeyDown = f3(b_Cliente);
    Edit_Propriedade->OnKeyDown = f3(b_propriedade);
    DBEdit2->OnKeyDown = f3(b_transportadora);
    b_Cliente->OnClick = [this](ui::Component* s) { b_ClienteClick(s); };
    b_propriedade->OnClick = [this](ui::Component* s) { b_propriedadeClick(s); };
    b_transportadora->OnClick = [this](ui::Component* s) { b_transportadoraClick(s); };
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    Edit_Propriedade->OnExit = [this](ui::Component* s) { Edit_PropriedadeExit(s); };
    DBEdit2->OnExit = [this](ui::Component* s) { DBEdit2Exit(s); };
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::Component* s) { B_CancelaClick(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

// Must come before a write to the row. A row already in Edit or Insert is left as it is, so an
// insert under way is not turned into an edit.
void TF_Nota_Entrada_Impressao::EmEdicao() {
    if (nota().State() != data::DataSetState::Edit && nota().State() != data::DataSetState::Insert) nota().Edit();
}

void TF_Nota_Entrada_Impressao::FormShow(ui::Component*) {
    // The carrier's name is no field of the row, so it is looked up once here for the code the
    // invoice already has.
    DBEdit2Exit(DBEdit2);
    // Read before the property handlers run, since they branch on this value to choose the table
    // and whether to write to the row.
    calculoFaturamento_ = texto(shell::LerConfiguracao("calculo_faturamento"));
    data::Field& propriedade = nota().FieldByName("ID_PROPRIEDADE_RURAL");
    if (calculoFaturamento_ == "METODO_A") {
        pnPropriedade->SetVisible(true);
        Lb_Propriedade->SetCaption("-");
        Edit_Propriedade->SetText(propriedade.IsNull() ? "" : propriedade.AsString());
        Edit_PropriedadeExit(Edit_Propriedade);
        const data::Field& cliente = nota().FieldByName("CODIGO_CLIENTE");
        // An invoice without a customer, null or zero, is marked "G", and one with a customer "I".
        // This is set on showing and is not changed when the customer is changed in the dialog.
        lista_.SituacaoImpressao() = cliente.IsNull() || cliente.AsFloat() == 0 ? "G" : "I";
    } else if (calculoFaturamento_ == "METODO_C") {
        pnCliente->SetVisible(false);
        Edit_Propriedade->SetText(propriedade.IsNull() ? "" : propriedade.AsString());
    } else {
        pnPropriedade->SetVisible(false);
        // With the property hidden the text is emptied too, so OK finds no key and clears
        // ID_PROPRIEDADE_RURAL in the row.
        Edit_Propriedade->SetText("");
    }
    EmEdicao();
    // Starts from zero so that a property chosen for an earlier invoice is not carried over;
    // B_OKClick sets it when a key is given.
    lista_.IdPropriedade() = 0;
}

// Stores the picked code in the row and then runs the exit handler by hand, because setting the
// field from code does not leave the edit. A null result changes nothing.
void TF_Nota_Entrada_Impressao::b_ClienteClick(ui::Component*) {
    const data::Variant v = shell::forms::F_PesquisaGlobal2->Open(
        "SELECT razao_social \"Razão Social\", codigo_cliente \"Código\", cgc \"CGC\", nome_fantazia \"Fantasia\""
        " FROM KORVA_FIN.CLIENTE",
        2, 1, 1, shell::forms::pgWordSearch);
    if (v.IsNull()) return;
    EmEdicao();
    nota().FieldByName("CODIGO_CLIENTE").SetValue(v);
    DBEdit1Exit(DBEdit1);
}

// Keeps the customer name stored in the row in step with the code; a null code gives a null name.
void TF_Nota_Entrada_Impressao::DBEdit1Exit(ui::Component*) {
    const data::Field& cliente = nota().FieldByName("CODIGO_CLIENTE");
    const data::Variant nome = cliente.IsNull() ? data::Variant()
                                                : shell::BuscaValorTabela("KORVA_FIN.CLIENTE", "RAZAO_SOCIAL",
                                                                          "CODIGO_CLIENTE", cliente.Value());
    data::Field& razao = nota().FieldByName("RAZAO_SOCIAL_CLIENTE");
    // Skips the write when nothing changed, so just passing through the edit does not put the row
    // into edit state. The null test is needed because texto gives the same empty text for a null
    // and for a blank name.
    if (razao.AsString() == texto(nome) && razao.IsNull() == nome.IsNull()) return;
    EmEdicao();
    razao.SetValue(nome);
}

void TF_Nota_Entrada_Impressao::b_propriedadeClick(ui::Component*) {
    std::string sql;
    if (calculoFaturamento_ == "METODO_A") {
        sql = "SELECT ENDERECO \"Endereço\", ID_PROPRIEDADE_RURAL \"Código\" FROM KORVA_COOP.PROPRIEDADE_RURAL";
        const data::Field& cliente = nota().FieldByName("CODIGO_CLIENTE");
        // With a customer set, the list is narrowed to the properties of the entity behind that
        // customer: code 57 ends the text with "CODIGO_CLIENTE = 57)". A null or zero code leaves
        // the whole table to choose from.
        if (!cliente.IsNull() && cliente.AsFloat() != 0)
            sql += " WHERE ID_ENTIDADE = (SELECT ID_ENTIDADE FROM KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = " +
                   inteiro(cliente.AsFloat()) + ")";
    } else {
        sql = "SELECT DESCRICAO \"Descrição\", id_propriedade_rural \"Código\" FROM KORVA_PEC.PROPRIEDADE_RURAL";
    }
    const data::Variant v = shell::forms::F_PesquisaGlobal2->Open(sql, 2, 1, 1, shell::forms::pgWordSearch);
    if (v.IsNull()) return;
    Edit_Propriedade->SetText(v.AsString());
    Edit_PropriedadeExit(Edit_Propriedade);
}

// Shows the description of the typed key. Under METODO_A it just updates the caption and leaves
// the row to B_OKClick; otherwise it also writes the key into the row.
void TF_Nota_Entrada_Impressao::Edit_PropriedadeExit(ui::Component*) {
    const std::string chave = apara(Edit_Propriedade->Text());
    if (calculoFaturamento_ == "METODO_A") {
        const data::Variant endereco =
            chave.empty() ? data::Variant()
                          : shell::BuscaValorTabela("KORVA_COOP.PROPRIEDADE_RURAL", "ENDERECO", "ID_PROPRIEDADE_RURAL",
                                                    data::Variant(chave));
        Lb_Propriedade->SetCaption(endereco.IsNull() ? "-" : endereco.AsString());
        return;
    }
    // A hidden property panel must not touch the row, so the handler stops before the conversion
    // and the write.
    if (!pnPropriedade->Visible()) return;
    // A text that is no number raises the conversion error and the focus stays.
    const data::Variant id = chave.empty() ? data::Variant() : data::Variant(data::StrToFloat(chave));
    const data::Variant descricao =
        id.IsNull() ? data::Variant()
                    : shell::BuscaValorTabela("KORVA_PEC.PROPRIEDADE_RURAL", "DESCRICAO", "ID_PROPRIEDADE_RURAL", id);
    Lb_Propriedade->SetCaption(descricao.IsNull() ? "-" : descricao.AsString());
    EmEdicao();
    // An empty text arrives here as a null id, which removes the property from the row.
    nota().FieldByName("ID_PROPRIEDADE_RURAL").SetValue(id);
}

void TF_Nota_Entrada_Impressao::b_transportadoraClick(ui::Component*) {
    const data::Variant v = shell::forms::F_PesquisaGlobal2->Open(
        "SELECT razao_social \"Razão Social\", sequencial_transportadora \"Código\" FROM KORVA_VEN.TRANSPORTADORA", 2,
        1, 1, shell::forms::pgWordSearch);
    if (v.IsNull()) return;
    EmEdicao();
    nota().FieldByName("SEQUENCIAL_TRANSPORTADORA").SetValue(v);
    DBEdit2Exit(DBEdit2);
}

// Refreshes the caption alone and never writes to the row, which is why FormShow can call it
// before the row is in edit state. A null or unknown carrier gives an empty caption.
void TF_Nota_Entrada_Impressao::DBEdit2Exit(ui::Component*) {
    const data::Field& t = nota().FieldByName("SEQUENCIAL_TRANSPORTADORA");
    const data::Variant nome =
        t.IsNull() ? data::Variant()
                   : shell::BuscaValorTabela("KORVA_VEN.TRANSPORTADORA", "RAZAO_SOCIAL", "SEQUENCIAL_TRANSPORTADORA",
                                             t.Value());
    Lb_Transportadora->SetCaption(texto(nome));
}

void TF_Nota_Entrada_Impressao::B_OKClick(ui::Component*) {
    // Takes the focus off the edits before their values are checked and saved.
    SetActiveControl(nullptr);
    // The customer panel is hidden under METODO_C, so the code that came with the invoice is
    // checked here. When it is null or not in the customer table, the dialog stays open because no
    // modal result is set.
    if (calculoFaturamento_ == "METODO_C") {
        const data::Field& cliente = nota().FieldByName("CODIGO_CLIENTE");
        if (cliente.IsNull() ||
            shell::BuscaValorTabela("KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", "CODIGO_CLIENTE", cliente.Value()).IsNull()) {
            ui::MessageDlg("Cliente não cadastrado !", ui::mtError, {ui::mbOK});
            return;
        }
    }
    if (texto(nota().FieldByName("CGC_CLIENTE").Value()).empty()) {
        const data::Field& cgcFornecedor = nota().FieldByName("CGC_FORNECEDOR");
        // The supplier's CGC is taken over only if a customer with that CGC exists; otherwise a
        // null is stored.
        const data::Variant cgc = cgcFornecedor.IsNull() ? data::Variant()
                                                         : shell::BuscaValorTabela("KORVA_FIN.CLIENTE", "CGC", "CGC",
                                                                                   cgcFornecedor.Value());
        EmEdicao();
        nota().FieldByName("CGC_CLIENTE").SetValue(cgc);
    }
    const std::string chave = apara(Edit_Propriedade->Text());
    EmEdicao();
    if (!chave.empty()) {
        // A text that is no number raises here, before anything is posted, so the dialog stays
        // open with nothing saved.
        const double id = data::StrToFloat(chave);
        lista_.IdPropriedade() = id;
        nota().FieldByName("ID_PROPRIEDADE_RURAL").SetAsFloat(id);
    } else {
        nota().FieldByName("ID_PROPRIEDADE_RURAL").Clear();
    }
    // A row still being inserted is not posted here; it keeps its pending values and the dialog
    // closes with OK.
    if (nota().State() == data::DataSetState::Edit) {
        db::Session& banco = nota().Session();
        // When the session is already in a transaction, this code neither commits nor rolls back,
        // and whoever opened it decides. The flag must be taken before startTransaction, which
        // would change the answer.
        const bool propria = !banco.inTransaction();
        try {
            nota().Post();
            if (propria) banco.startTransaction();
            nota().ApplyUpdates();
            if (propria && banco.inTransaction()) banco.commit();
        } catch (...) {
            // The inTransaction test covers a failure in Post, which comes before the transaction
            // is started.
            if (propria && banco.inTransaction()) banco.rollback();
            nota().CancelUpdates();
            // Passing the error on skips the modal result below, so a failed save does not close
            // the dialog as if it had worked.
            throw;
        }
        nota().CommitUpdates();
    }
    SetModalResult(ui::mrOk);
}

void TF_Nota_Entrada_Impressao::B_CancelaClick(ui::Component*) {
    // An OK that failed while saving may already have set the property, so it is put back to zero.
    lista_.IdPropriedade() = 0;
    // The look-ups wrote into the row: discarding the edit keeps them from being saved later.
    if (nota().State() == data::DataSetState::Edit || nota().State() == data::DataSetState::Insert) nota().Cancel();
    SetModalResult(ui::mrCancel);
}

}  // namespace edoc::invoiceprint
