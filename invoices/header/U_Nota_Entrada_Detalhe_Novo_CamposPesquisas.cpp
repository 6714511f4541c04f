// The look-ups of the header's coded fields (issuer, rural property, currency, requester, freight
// cities, product reception), their F3 keys, and the exits that only name what was chosen.
#include "invoices/rules/CamposCabecalho.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace {

using apoio::editando;

// Puts the record in edit mode only when it is not there yet, then sets the field. Writes that
// follow in the same handler can therefore go straight to FieldByName, as the ID_ENTIDADE write in
// b_fornecedorClick does.
void escreve(data::Query& r, const char* campo, const data::Variant& v) {
    if (!editando(r)) r.Edit();
    r.FieldByName(campo).SetValue(v);
}

// A code of the record written into a look-up's own text: always a number the record holds.
std::string codigo(const data::Field& f) { return data::FormatFloat("0", f.AsFloat()); }

}  // namespace

// Wires the look-up buttons, the exits and the F3 keys of the coded fields. A look-up writes the
// chosen code to the record and then calls the same exit that a typed code goes through, so naming
// and checking happen in one place.
void TF_Nota_Entrada_Detalhe_Novo::LigaPesquisasCampos() {
    // These three buttons must exist before the rest of the method runs: their OnClick is set
    // below, and the key table copies their pointers when it is built.
    b_solicitante = cria<ui::SpeedButton>(this, "b_solicitante", panel_Solicitante);
    SpeedButton5 = cria<ui::SpeedButton>(this, "SpeedButton5", pnlRecepcao);
    SpeedButton7 = cria<ui::SpeedButton>(this, "SpeedButton7", pnlRecepcao);
    b_fornecedor->OnClick = [this](ui::Component* s) { b_fornecedorClick(s); };
    b_propriedade->OnClick = [this](ui::Component* s) { b_propriedadeClick(s); };
    b_indice->OnClick = [this](ui::Component* s) { b_moedaClick(s); };
    b_solicitante->OnClick = [this](ui::Component* s) { b_solicitanteClick(s); };
    btnCidadeOrigem->OnClick = [this](ui::Component* s) { btnCidadeOrigemClick(s); };
    btnCidadeDestino->OnClick = [this](ui::Component* s) { btnCidadeDestinoClick(s); };
    SpeedButton5->OnClick = [this](ui::Component* s) { SpeedButton7Click(s); };
    SpeedButton7->OnClick = [this](ui::Component* s) { SpeedButton7Click(s); };
    edtIndice->OnExit = [this](ui::Component* s) { DBEdit31Exit(s); };
    edtSolicitante->OnExit = [this](ui::Component* s) { DBEdit11Exit(s); };
    edtCidadeOrigem->OnExit = [this](ui::Component* s) { DBEdit19Exit(s); };
    edtCidadeDestino->OnExit = [this](ui::Component* s) { DBEdit22Exit(s); };
    // F3 clicks the field's look-up button while it is enabled.
    const std::pair<ui::Control*, ui::SpeedButton*> teclas[] = {
        {edtCodigoFornecedor, b_fornecedor}, {edtCNPJFornecedor, b_fornecedor}, {edtPropriedade, b_propriedade},
        {edtIndice, b_indice},               {edtSolicitante, b_solicitante},   {edtCidadeOrigem, btnCidadeOrigem},
        {edtCidadeDestino, btnCidadeDestino}, {edtModalidade, btnModalidade},   {edtRecepcao, SpeedButton7}};
    // The handler outlives this loop and its table, so it keeps its own copy of the button pointer
    // through the init-capture; capturing by reference would leave it dangling. Enabled is asked
    // at each key press, not at wiring time.
    for (auto [edit, botao] : teclas)
        edit->OnKeyDown = [botao = botao](ui::Component*, int& k, unsigned) {
            if (k == ui::VK_F1 + 2 && botao->Enabled()) botao->Click();
        };
    // The value edits that only change the note's total.
    for (ui::DBEdit* e : {DBEdit6, DBEdit26, edtValorIpi, edtValorServico})
        e->OnExit = [this](ui::Component*) {
            // The hook is tested when the exit fires, so it may be assigned after this wiring or
            // stay unset.
            if (Valor_TotalCampos) Valor_TotalCampos(*this);
        };
    edtValorTotal->OnEnter = [this](ui::Component*) {
        if (Valor_TotalCampos) Valor_TotalCampos(*this);
    };
}

// Chooses the issuer from customers or suppliers, depending on which field the code edit is bound
// to. The choice is written first, then DBEdit1Exit treats it like a typed code, and an origin
// note entered for another party is emptied.
void TF_Nota_Entrada_Detalhe_Novo::b_fornecedorClick(ui::Component*) {
    if (!edtCodigoFornecedor->CanFocus()) return;
    edtCodigoFornecedor->SetFocus();
    // Reset before the search opens, so it stays "0" even when the user cancels.
    vCGCFornecedorold = "0";
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    // The edit's binding is the switch for the whole method: it picks the search SQL, the table
    // and the key column, and these three must stay in step.
    const bool cliente = edtCodigoFornecedor->DataField() == "CODIGO_CLIENTE";
    // The first number after the SQL is the position of the code column: 2 here, where the name
    // comes first, and 1 in the look-ups that list the code first.
    const data::Variant escolhido = p->Open(
        cliente ? "SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_CLIENTE \"Código\", CGC \"CGC\", NOME_FANTAZIA \"Fantasia\""
                  " FROM KORVA_FIN.CLIENTE WHERE ID_ENTIDADE IN (SELECT ID_ENTIDADE FROM KORVA_VEN.V_ENTIDADE)"
                : "SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_FORNECEDOR \"Código\", CGC \"CGC\", NOME_FANTASIA \"Fantasia\""
                  " FROM KORVA_MAT.FORNECEDOR WHERE ID_ENTIDADE IN (SELECT ID_ENTIDADE FROM KORVA_VEN.V_ENTIDADE)",
        2, 1, 1, shell::forms::pgWordSearch, "Razão Social");
    data::Query& r = Registro();
    if (!escolhido.IsNull()) {
        const char* tabela = cliente ? "KORVA_FIN.CLIENTE" : "KORVA_MAT.FORNECEDOR";
        const char* chave = cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR";
        // The party the edit showed before the choice: an origin note typed for it belongs to no other.
        const std::string mostrado = edtCodigoFornecedor->Text();
        const data::Variant lido = shell::BuscaValorTabela(tabela, chave, chave, escolhido);
        escreve(r, chave, escolhido);
        // Written along with the code because b_propriedadeClick and SpeedButton7Click filter by
        // the party's entity, and the two fields must describe the same party.
        r.FieldByName("ID_ENTIDADE").SetValue(shell::BuscaValorTabela(tabela, "ID_ENTIDADE", chave, escolhido));
        // Compares texts, with the new code already on the record. With "120" shown and 345
        // chosen, "345" differs from "120" and the result is true; choosing 120 again, or starting
        // from an empty edit, gives false.
        const bool outraParte = !lido.IsNull() && !mostrado.empty() && codigo(r.FieldByName(chave)) != mostrado;
        if (outraParte && edtNotaComplemento->Visible()) {
            ui::MessageDlg("A Nota Fiscal de origem informada não pertence a esse fornecedor!", ui::mtWarning, {ui::mbYes});
            DBEdit1Exit(edtCodigoFornecedor);
            // DBEdit1Exit has run since the last write, so edit mode is checked again here; the
            // Clear of the series below relies on it.
            escreve(r, "NOTA_COMPLEMENTO", data::Variant());
            r.FieldByName("SERIE_COMPLEMENTO").Clear();
        } else {
            DBEdit1Exit(edtCodigoFornecedor);
        }
    }
    // Runs after a cancelled search too, since the height depends only on whether the contract
    // group is visible.
    Panel1->Height = gbContrato->Visible() ? 320 : 220;
}

void TF_Nota_Entrada_Detalhe_Novo::b_propriedadeClick(ui::Component*) {
    if (edtPropriedade->CanFocus()) edtPropriedade->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    data::Query& r = Registro();
    const bool cliente = edtCodigoFornecedor->DataField() == "CODIGO_CLIENTE";
    const data::Field& parte = r.FieldByName(cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR");
    // The list is restricted to the party's own properties, so without a party there is nothing to
    // search.
    if (parte.IsNull()) return;
    // The left join keeps properties that have no row in KORVA_PEC; they are listed with an empty
    // registration and address.
    const data::Variant escolhida = p->Open(
        std::string("SELECT PR.ID_PROPRIEDADE_RURAL \"Código\", P.INSCRICAO_PRODUTOR \"Inscrição\", PR.DESCRICAO \"Nome\","
                    " P.ENDERECO \"Endereço\" FROM KORVA_VEN.V_PROPRIEDADE_RURAL PR"
                    " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = PR.ID_PROPRIEDADE_RURAL"
                    " WHERE PR.ID_ENTIDADE = (SELECT ID_ENTIDADE FROM ") +
            (cliente ? "KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = " : "KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = ") +
            codigo(parte) + ")",
        1, 4, 1, shell::forms::pgWordSearch);
    if (escolhida.IsNull()) return;
    escreve(r, "ID_PROPRIEDADE_RURAL", escolhida);
    DBEdit32Exit(edtPropriedade);
}

void TF_Nota_Entrada_Detalhe_Novo::b_moedaClick(ui::Component* Sender) {
    if (edtIndice->CanFocus()) edtIndice->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal;
    if (!p) return;
    // This search form is shared with b_solicitanteClick, so SQL, ResultField and WordSearch are
    // all set before each Open; leaving one out would reuse the value of the previous look-up.
    p->Query.SQL().SetText("SELECT DESCRICAO \"Descrição\", CODIGO_INDICE \"Código\" FROM KORVA_FIN.INDICE ORDER BY DESCRICAO");
    p->ResultField = 2;
    p->WordSearch = false;
    const data::Variant escolhido = p->Open();
    if (escolhido.IsNull()) return;
    escreve(Registro(), "CODIGO_INDICE", escolhido);
    DBEdit31Exit(Sender);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit31Exit(ui::Component*) {
    data::Query& r = Registro();
    // Leaving the edit while merely browsing must not touch the record. After b_moedaClick the
    // record is already in edit mode, so the name is filled in.
    if (!editando(r)) return;
    r.FieldByName("DESCRICAO_INDICE").SetValue(
        shell::BuscaValorTabela("KORVA_FIN.indice", "descricao", "codigo_indice", r.FieldByName("CODIGO_INDICE").Value()));
}

void TF_Nota_Entrada_Detalhe_Novo::b_solicitanteClick(ui::Component* Sender) {
    if (edtSolicitante->CanFocus()) edtSolicitante->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal;
    if (!p) return;
    // Only employees of the entities in V_ENTIDADE are offered. :WordSearch gets no value here and
    // goes with WordSearch = true below; the name is upper-cased, so the text it is compared with
    // has to be upper case too.
    p->Query.SQL().SetText(
        "SELECT NOME \"Nome\", CODIGO_FUNCIONARIO \"Código\" FROM KORVA_RH.FUNCIONARIO"
        " WHERE ID_ENTIDADE IN (SELECT ID_ENTIDADE FROM KORVA_VEN.V_ENTIDADE) AND UPPER(NOME) LIKE :WordSearch ORDER BY NOME");
    p->ResultField = 2;
    p->WordSearch = true;
    const data::Variant escolhido = p->Open();
    if (escolhido.IsNull()) return;
    escreve(Registro(), "CODIGO_FUNCIONARIO", escolhido);
    DBEdit11Exit(Sender);
}

// Names the requester and refuses an inactive one. The name is written only in edit mode, but the
// activity check also runs while browsing.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit11Exit(ui::Component*) {
    data::Query& r = Registro();
    // An empty code is bound as null, and a comparison with null matches no row, so it ends up
    // like an unknown code: the name is cleared and no message appears.
    const auto f = r.Session().query("SELECT NOME, ID_ENTIDADE FROM KORVA_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = :C",
                                     {{"C", r.FieldByName("CODIGO_FUNCIONARIO").IsNull()
                                                ? db::Value()
                                                : db::Value(r.FieldByName("CODIGO_FUNCIONARIO").AsFloat())}});
    const bool achou = !f.empty() && !f.rows[0][0].isNull();
    if (editando(r)) {
        if (achou)
            r.FieldByName("NOME").SetAsString(f.rows[0][0].asString());
        else
            r.FieldByName("NOME").Clear();
    }
    // An employee without an entity is checked as entity 0. The name has already been written when
    // the refusal comes.
    if (achou && shell::EntidadeAtiva(f.rows[0][1].isNull() ? 0 : f.rows[0][1].asDouble()) == 0) {
        ui::MessageDlg("Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
                       ui::mtError, {ui::mbOK});
        ui::Abort();
    }
}

namespace {

const char* const kCidades = "SELECT ID_CIDADE \"Código\", DESCRICAO \"Cidade\", UF \"UF\" FROM KORVA_FIN.CIDADE";

}  // namespace

// The edit passed in is all that tells the origin from the destination; both use the same city
// list.
void TF_Nota_Entrada_Detalhe_Novo::btnCidadeOrigemClick(ui::Component*) { campos::EscolheCidade(Registro(), edtCidadeOrigem, kCidades); }
void TF_Nota_Entrada_Detalhe_Novo::btnCidadeDestinoClick(ui::Component*) {
    campos::EscolheCidade(Registro(), edtCidadeDestino, kCidades);
}

// Offers the supplier's product receptions that no entry note has taken yet, and hands the choice
// to DBEdit16Exit. Both reception buttons and F3 lead here.
void TF_Nota_Entrada_Detalhe_Novo::SpeedButton7Click(ui::Component* Sender) {
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    data::Query& r = Registro();
    const data::Field &empresa = r.FieldByName("CODIGO_EMPRESA"), &fornecedor = r.FieldByName("CODIGO_FORNECEDOR");
    // Both codes go into the SQL text below, so the search needs the two of them filled in.
    if (empresa.IsNull() || fornecedor.IsNull()) return;
    // A reception counts as taken in two ways: a note has its number and series, or a note points
    // to its id. A reception with no note number cannot match the first test and is left out only
    // by the second.
    const data::Variant escolhida = p->Open(
        "SELECT RP.ID_RECEPCAO_PRODUTO \"Código Recepção\", RP.DATA_RECEPCAO \"Data\", RP.NUMERO_ROMANEIO \"Nº Romaneio\""
        " FROM KORVA_VEN.RECEPCAO_PRODUTO RP WHERE RP.CODIGO_EMPRESA = " + codigo(empresa) +
            " AND RP.ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = " +
            codigo(fornecedor) +
            ") AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.NOTA_ENTRADA = RP.NUMERO_NOTA_ENTRADA"
            " AND N.SERIE = RP.SERIE) AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N2"
            " WHERE N2.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO)",
        1, 1, 1, shell::forms::pgWordSearch);
    if (escolhida.IsNull()) return;
    escreve(r, "ID_RECEPCAO_PRODUTO", escolhida);
    DBEdit16Exit(Sender);
}

}  // namespace invoices
