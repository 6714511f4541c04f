// The header fields of the detail form and its favoured party: look-ups (F3 presses them), the checks
// when the user leaves a field, the title number's normalisation and the favoured party's account.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Session.h"
#include "platform/db/Utf8.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/ErroConversao.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace payables {

namespace {

// The code a look-up answered, into the row (put into edit when it is not).
void escreveResultado(data::DataSet& t, const char* campo, const data::Variant& valor) {
    if (!emEdicao(t)) t.Edit();
    t.FieldByName(campo).SetValue(valor);
}

// Runs a look-up in the shared search form. The result number is the position, from 1, of the
// column to return: the company search lists the code first and passes 1, the supplier search
// lists the name first and passes 2. A missing search form yields a null value, which callers
// treat like a search without a choice.
data::Variant abre5(const std::string& sql, int resultado, int coluna, int operador) {
    if (!shell::forms::F_PesquisaGlobal5) return data::Variant();
    return shell::forms::F_PesquisaGlobal5->Open(sql, resultado, coluna, operador, shell::forms::pgWordSearch);
}

// Works like abre5 on the other search form, but can also bind parameters. The form's query is
// shared between searches, so it is closed and given its new text before the parameters are looked
// up by name. Bound values are passed as text.
data::Variant abre(const std::string& sql, int resultado, bool palavras, const db::Params& binds = {}) {
    shell::forms::TF_PesquisaGlobal* p = shell::forms::F_PesquisaGlobal;
    if (!p) return data::Variant();
    p->Query.Close();
    p->Query.SQL().SetText(sql);
    for (const auto& [nome, valor] : binds) p->Query.ParamByName(nome).SetValue(data::Variant(valor.asString()));
    p->ResultField = resultado;
    p->WordSearch = palavras;
    return p->Open();
}

// What the title number may hold: signs that bank files refuse become full stops and accented vowels
// lose their accents; the cedilla and the tilde of the n stay.
std::string normalizaNumero(const std::string& texto) {
    // The table is built once, on the first call, by splitting each group at its spaces and
    // pointing every sign in it to the group's replacement.
    static const std::map<std::string, std::string> troca = [] {
        std::map<std::string, std::string> m;
        const std::pair<const char*, const char*> grupos[] = {
            {"$ @ ^ ` ~ ª ´ º", "."}, {"À Á Â Ã Ä", "A"}, {"È É Ê Ë", "E"}, {"Ì Í Î Ï", "I"}, {"Ò Ó Ô Õ Ö", "O"},
            {"Ù Ú Û Ü", "U"},         {"à á â ã ä", "a"}, {"è é ê ë", "e"}, {"ì í î ï", "i"}, {"ò ó ô õ ö", "o"},
            {"ù ú û ü", "u"}};
        for (const auto& [de, para] : grupos)
            for (const std::string& c : shell::SeparaTexto(de, " ")) m[c] = para;
        return m;
    }();
    // Accented letters take more than one byte in UTF-8, so the text is cut at character offsets
    // and whole characters are compared. Each offset is paired with the next one to give the
    // character's length.
    const std::vector<size_t> pos = db::utf8::offsets(texto);
    std::string saida;
    for (size_t i = 0; i + 1 < pos.size(); ++i) {
        const std::string c = texto.substr(pos[i], pos[i + 1] - pos[i]);
        // Characters outside the table are copied as they are: Nº 12/Ã becomes N. 12/A, with the
        // slash and the space kept.
        auto it = troca.find(c);
        saida += it == troca.end() ? c : it->second;
    }
    return saida;
}

}  // namespace

// Gives code outside this unit the same rule that DBEdit1Exit applies to typed numbers.
std::string NormalizaNumeroTitulo(const std::string& texto) { return normalizaNumero(texto); }

// Shows the pattern shared by the look-up buttons: focus the field, search, write the chosen code
// into the row, then run the field's exit handler by hand. That last call gives a picked code the
// same checks and description as a typed one.
void TF_Titulo_Pagar_Detalhe::b_EmpresaClick(ui::Component*) {
    focaSePuder(DBEdit20);
    const data::Variant r = abre5(
        "SELECT /*PRG #4044*/ codigo_empresa \"Código Empresa\", razao_social \"Razão Social\" FROM KORVA_FIS.EMPRESA "
        "WHERE codigo_empresa in (select * from korva.empresas_permitidas)",
        1, 2, 1);
    // A null answer means nothing was chosen, and the row stays untouched, without even being put
    // into edit.
    if (r.IsNull()) return;
    escreveResultado(browse_.Q_TituloPagar, "codigo_empresa", r);
    DBEdit20Exit(DBEdit20);
}

namespace {
// Raises unless the company code typed in the field is listed in korva.empresas_permitidas. Focus
// returns to the field before the exception, so the user is already at the value to correct.
void empresaPermitida(ui::Control* deixado, const std::string& texto) {
    const db::Value v = db::database("Data_Base")
                            .scalar("select * from korva.empresas_permitidas where codigo_empresa = :codigo_empresa",
                                    {{"codigo_empresa", std::int64_t(shell::textoParaInteiro(texto))}});
    if (!v.isNull()) return;
    focaSePuder(deixado);
    throw std::runtime_error("Empresa não permitida!");
}
}  // namespace

void TF_Titulo_Pagar_Detalhe::DBEdit20Exit(ui::Component*) {
    data::Query& t = browse_.Q_TituloPagar;
    if (DBEdit20->Text().empty() || !emEdicao(t)) return;
    // The permission check comes first because it raises, so a refused company reaches neither the
    // adjustment nor the name look-up.
    empresaPermitida(DBEdit20, DBEdit20->Text());
    AjustaLocalCobranca();
    t.FieldByName("Razao_Social_Empresa")
        .SetValue(shell::BuscaValorTabela("KORVA_FIS.EMPRESA", "Razao_social", "Codigo_Empresa", t.FieldByName("CODIGO_EMPRESA").Value()));
}

// Offers the same permitted companies as b_EmpresaClick but writes to codigo_empresa_local, so the
// two codes can differ.
void TF_Titulo_Pagar_Detalhe::B_LocalClick(ui::Component*) {
    focaSePuder(DBEdit13);
    const data::Variant r = abre5(
        "SELECT /*PRG #4044*/ codigo_empresa \"Código Empresa\", razao_social \"Razão Social\" FROM KORVA_FIS.EMPRESA "
        "WHERE codigo_empresa in (select * from korva.empresas_permitidas)",
        1, 2, 1);
    if (r.IsNull()) return;
    escreveResultado(browse_.Q_TituloPagar, "codigo_empresa_local", r);
    DBEdit13Exit(DBEdit13);
}

// Applies the rules of DBEdit20Exit to the second company field and fills its own name field,
// Razao_Social_Local.
void TF_Titulo_Pagar_Detalhe::DBEdit13Exit(ui::Component*) {
    data::Query& t = browse_.Q_TituloPagar;
    if (DBEdit13->Text().empty() || !emEdicao(t)) return;
    empresaPermitida(DBEdit13, DBEdit13->Text());
    AjustaLocalCobranca();
    t.FieldByName("Razao_Social_Local")
        .SetValue(shell::BuscaValorTabela("KORVA_FIS.EMPRESA", "Razao_social", "Codigo_Empresa",
                                          t.FieldByName("CODIGO_EMPRESA_LOCAL").Value()));
}

void TF_Titulo_Pagar_Detalhe::B_EspecieClick(ui::Component*) {
    focaSePuder(DBEdit15);
    // The user is bound as a parameter, so the list holds only the kinds granted in
    // especie_titulo_usuario. The code is the second column, hence result 2.
    const data::Variant r = abre(
        "SELECT /*PRG #4044*/ E.descricao \"Descrição\", E.Codigo_especie \"Código\" FROM KORVA_FIN.ESPECIE_TITULO E\n"
        " WHERE EXISTS (SELECT 1 FROM korva_fin.especie_titulo_usuario eu WHERE eu.id_especie_titulo = "
        "e.sequencial_especie_titulo AND eu.usuario = :usuario)\n ORDER BY descricao",
        2, false, {{"usuario", usuarioMaiusculo()}});
    if (r.IsNull()) return;
    escreveResultado(browse_.Q_TituloPagar, "CODIGO_ESPECIE", r);
    DBEdit15Exit(DBEdit15);
}

void TF_Titulo_Pagar_Detalhe::DBEdit15Exit(ui::Component*) {
    data::Query& t = browse_.Q_TituloPagar;
    if (!emEdicao(t)) return;
    // A blank field is not skipped here, unlike in the other exit handlers: the description stays
    // empty and the blank is refused in the same way as a code not granted to the user.
    std::string descricao;
    if (!DBEdit15->Text().empty())
        descricao = db::database("Data_Base")
                        .scalar("SELECT /*PRG #4044*/ E.Descricao FROM KORVA_FIN.ESPECIE_TITULO E WHERE E.Codigo_Especie = :codigo"
                                " AND EXISTS (SELECT 1 FROM korva_fin.especie_titulo_usuario eu WHERE eu.id_especie_titulo = "
                                "e.sequencial_especie_titulo AND eu.usuario = :usuario)",
                                {{"codigo", t.FieldByName("codigo_especie").AsString()}, {"usuario", usuarioMaiusculo()}})
                        .asString();
    if (descricao.empty()) {
        ui::MessageDlg("Espécie de título não permitida para o usuário! Por favor, verifique!", ui::mtInformation, {ui::mbOK});
        // The control, the code and the description are cleared together so that the row keeps no
        // part of the refused kind. Abort then stops the action without a second message.
        DBEdit15->SetText("");
        t.FieldByName("CODIGO_ESPECIE").Clear();
        t.FieldByName("DESCRICAO_ESPECIE_TITULO").Clear();
        ui::Abort();
    }
    t.FieldByName("Descricao_Especie_Titulo").SetAsString(descricao);
}

void TF_Titulo_Pagar_Detalhe::DBEdit1Exit(ui::Component*) {
    data::Query& t = browse_.Q_TituloPagar;
    // The control's text is normalised and compared with the stored number, so an unchanged number
    // causes no write. Typing 12$A stores 12.A.
    const std::string normalizado = normalizaNumero(DBEdit1->Text());
    if (normalizado == t.FieldByName("NUMERO_TITULO").AsString()) return;
    // A read-only view holds no change to write.
    if (!emEdicao(t)) return;
    t.FieldByName("NUMERO_TITULO").SetAsString(normalizado);
}

void TF_Titulo_Pagar_Detalhe::b_FornecedorClick(ui::Component*) {
    focaSePuder(DBEdit2);
    // The join with v_entidade drops suppliers that have no matching entity, besides the filter on
    // active ones. The code is the second column, hence result 2.
    const data::Variant r = abre5(
        "SELECT /*PRG #4044*/ F.razao_social \"Nome\", F.codigo_fornecedor \"Código\", F.cgc \"CNPJ\", F.nome_fantasia \"Nome "
        "Fantasia\" FROM KORVA_MAT.Fornecedor F, korva_ven.v_entidade e WHERE F.situacao = 'A' and F.id_entidade = e.id_entidade",
        2, 1, 1);
    if (r.IsNull()) return;
    escreveResultado(browse_.Q_TituloPagar, "CODIGO_FORNECEDOR", r);
    DBEdit2Exit(DBEdit2);
}

void TF_Titulo_Pagar_Detalhe::DBEdit2Exit(ui::Component*) {
    data::Query& t = browse_.Q_TituloPagar;
    if (DBEdit2->Text().empty() || !emEdicao(t)) return;
    // Two different values are called situacao here. The WHERE clause tests the table's own
    // column, while the selected one is the result of SITUACAO_FORNECEDOR and is what the blocked
    // test below reads as l[3]. Later indexes follow the order of this select list.
    db::ResultSet r = db::database("Data_Base").query(
        "SELECT /*PRG #4044*/ codigo_fornecedor, razao_social, cgc, \n"
        "       KORVA_MAT.SITUACAO_FORNECEDOR(codigo_fornecedor) situacao, tipo_pessoa, id_entidade \n"
        "  FROM korva_mat.fornecedor \n"
        " WHERE codigo_fornecedor = :codigo_fornecedor and situacao = 'A' ",
        {{"codigo_fornecedor", num(t.FieldByName("CODIGO_FORNECEDOR").Value())}});
    // An unknown or inactive supplier only clears the name and ends quietly; no message is shown
    // and nothing is aborted.
    if (r.empty()) {
        t.FieldByName("Razao_Social_Fornecedor").Clear();
        return;
    }
    const auto& l = r.rows[0];
    t.FieldByName("Razao_Social_Fornecedor").SetAsString(l[1].asString());
    t.FieldByName("CGC_FORNECEDOR").SetAsString(l[2].asString());
    t.FieldByName("TIPO_PESSOA_FORNECEDOR").SetAsString(l[4].asString());
    // The entity has its own active flag, so a supplier active in its own table can still be
    // refused here. A supplier without an entity skips this test.
    if (!l[5].isNull() && shell::EntidadeAtiva(l[5].asDouble()) == 0) {
        ui::MessageDlg("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
                       ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    if (l[3].asString() == "B") {
        ui::MessageBox("Não é possível realizar esta operação com um fornecedor bloqueado", "Fornecedor bloqueado",
                       ui::MB_ICONWARNING);
        focaSePuder(DBEdit2);
        ui::Abort();
    }
}

void TF_Titulo_Pagar_Detalhe::b_indiceClick(ui::Component*) {
    focaSePuder(DBEdit4);
    const data::Variant r =
        abre("SELECT /*PRG #4044*/ descricao \"Descricao\", codigo_indice \"Código\" FROM KORVA_FIN.Indice", 2, false);
    if (r.IsNull()) return;
    escreveResultado(browse_.Q_TituloPagar, "CODIGO_INDICE", r);
    // The exit handler is called through the control's event, and only if one is assigned, where
    // the other look-ups call their handler directly.
    if (DBEdit4->OnExit) DBEdit4->OnExit(DBEdit4);
}

void TF_Titulo_Pagar_Detalhe::b_BancoClick(ui::Component*) {
    focaSePuder(DBEdit10);
    // This is the one call to abre with word search on, and its SQL has a :wordsearch parameter
    // that is not among the binds. Both have to stay together.
    const data::Variant r = abre(
        "SELECT /*PRG #4044*/ Nome \"Banco\", Codigo_Banco \"Código\" FROM KORVA_FIN.Banco WHERE nome like :wordsearch", 2, true);
    if (r.IsNull()) return;
    escreveResultado(browse_.Q_TituloPagar, "CODIGO_BANCO", r);
    DBEdit10Exit(DBEdit10);
}

void TF_Titulo_Pagar_Detalhe::DBEdit10Exit(ui::Component*) {
    data::Query& t = browse_.Q_TituloPagar;
    if (DBEdit10->Text().empty() || !emEdicao(t)) return;
    t.FieldByName("Nome_Banco").SetValue(shell::BuscaValorTabela("KORVA_FIN.Banco", "Nome", "Codigo_Banco", t.FieldByName("CODIGO_BANCO").Value()));
}

void TF_Titulo_Pagar_Detalhe::btnFavorecidoClick(ui::Component*) {
    data::Query& t = browse_.Q_TituloPagar;
    // The search is limited to the accounts of the title's supplier, so it cannot be built without
    // one.
    if (t.FieldByName("CODIGO_FORNECEDOR").IsNull()) {
        ui::MessageDlg("Informe o Fornecedor!", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    focaSePuder(edtFavorecido);
    // The supplier is a number of the row, written as digits only.
    const std::string fornecedor = std::to_string(static_cast<long long>(num(t.FieldByName("CODIGO_FORNECEDOR").Value())));
    // F2 is the title's supplier and F the favoured party, linked by the account row that names
    // both entities. The number is joined into the text because abre5 takes no parameters.
    const data::Variant r = abre5(
        "SELECT /*PRG #4044*/ F.CODIGO_FORNECEDOR \"Código\", F.RAZAO_SOCIAL \"Razão Social\", CCE.CONTA || '-' || "
        "CCE.DIGITO_CONTA \"Conta\", CCE.AGENCIA || '-' || CCE.DIGITO_AGENCIA \"Agência\", F.CGC \"CNPJ\" FROM "
        "KORVA_FIN.CONTA_CORRENTE_ENTIDADE CCE, KORVA_MAT.FORNECEDOR F, KORVA_MAT.FORNECEDOR F2 WHERE F.ID_ENTIDADE = "
        "CCE.ID_ENTIDADE_FAVORECIDO AND CCE.ID_ENTIDADE =  F2.ID_ENTIDADE AND F2.CODIGO_FORNECEDOR = " + fornecedor,
        1, 2, 3);
    if (r.IsNull()) return;
    escreveResultado(t, "CODIGO_FAVORECIDO", r);
    edtFavorecidoExit(edtFavorecido);
}

void TF_Titulo_Pagar_Detalhe::edtFavorecidoExit(ui::Component*) {
    data::Query& t = browse_.Q_TituloPagar;
    const double favorecido = num(t.FieldByName("CODIGO_FAVORECIDO").Value());
    // A code of zero means there is no favoured party, and the fields are left as they are.
    if (favorecido == 0) return;
    // A favoured party is accepted only with an account registered under the title's supplier.
    // With no supplier a null is bound, which equals nothing in SQL, so no row comes back and the
    // party is refused.
    db::ResultSet r = db::database("Data_Base").query(
        "SELECT /*PRG #4044*/ F.ID_ENTIDADE, F.RAZAO_SOCIAL, F.CGC, F.TIPO_PESSOA, CCE.CODIGO_BANCO, CCE.AGENCIA,"
        " CCE.DIGITO_AGENCIA, CCE.CONTA, CCE.DIGITO_CONTA, B.NOME NOME_BANCO, CCE.TIPO_PESSOA_FAVORECIDO\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE_ENTIDADE CCE, KORVA_MAT.FORNECEDOR F, KORVA_MAT.FORNECEDOR F2, KORVA_FIN.BANCO B\n"
        " WHERE F.CODIGO_FORNECEDOR = :codigo_favorecido\n"
        "   AND CCE.CODIGO_BANCO = B.CODIGO_BANCO AND CCE.ID_ENTIDADE_FAVORECIDO = F.ID_ENTIDADE\n"
        "   AND CCE.ID_ENTIDADE =  F2.ID_ENTIDADE AND F2.CODIGO_FORNECEDOR = :codigo_fornecedor",
        {{"codigo_favorecido", favorecido},
         {"codigo_fornecedor", t.FieldByName("CODIGO_FORNECEDOR").IsNull()
                                   ? db::Value()
                                   : db::Value(num(t.FieldByName("CODIGO_FORNECEDOR").Value()))}});
    // Both outcomes below write to the row, one clearing fields and one filling them, so edit
    // state is ensured before they part.
    if (!emEdicao(t)) t.Edit();
    if (r.empty()) {
        // The displayed details are cleared before the warning, so they do not go on showing
        // another party's account beside the refused code.
        for (const char* c : {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV"})
            t.FieldByName(c).Clear();
        ui::MessageDlg("Favorecido inválido, ou não ativo no Sistema!", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    // Reads a column of the first row by its position in the select list, counted from 0: 4 is the
    // bank code, 9 the bank name and 10 the favoured person type. Changing the list means
    // renumbering the calls below.
    const auto v = [&r](int i) { return r.rows[0][size_t(i)].asString(); };
    t.FieldByName("RAZAO_FAVORECIDO").SetAsString(v(1));
    t.FieldByName("CGC_FAVORECIDO").SetAsString(v(2));
    // These three fields hold joined text: agency 1234 with digit 5 reads 1234-5. The fields
    // ending in CCE keep the same parts separate, so nothing has to split the joined text again.
    t.FieldByName("BANCO_FAV").SetAsString(v(4) + "-" + v(9));
    t.FieldByName("CODIGO_AGENCIA_FAV").SetAsString(v(5) + "-" + v(6));
    t.FieldByName("CONTA_CORRENTE_FAV").SetAsString(v(7) + "-" + v(8));
    t.FieldByName("CODIGO_BANCO_FAVORECIDO_CCE").SetAsString(v(4));
    t.FieldByName("TIPO_PESSOA_FAVORECIDO_CCE").SetAsString(v(10));
    t.FieldByName("CONTA_FAVORECIDO_CCE").SetAsString(v(7));
    t.FieldByName("DIGITO_CONTA_FAVORECIDO_CCE").SetAsString(v(8));
    t.FieldByName("AGENCIA_FAVORECIDO_CCE").SetAsString(v(5));
    t.FieldByName("DIGITO_AGENCIA_CCE").SetAsString(v(6));
    AplicaPessoaFavorecido(v(3));
}

// Fits the tax number's label and edit mask to the kind of person. J is labelled CNPJ and any
// other value, an empty one included, CPF.
void TF_Titulo_Pagar_Detalhe::AplicaPessoaFavorecido(const std::string& tipo) {
    lblCNPJ->SetCaption(tipo == "J" ? "CNPJ" : "CPF");
    Q_Aux.Close();
    Q_Aux.ParamByName("TIPO_ENTIDADE").SetAsString(tipo);
    Q_Aux.Open();
    // When no mask is found for the type, an empty one is assigned, which removes the mask left by
    // the previous favoured party.
    const std::string mascara = Q_Aux.IsEmpty() ? "" : Q_Aux.FieldByName("MASCARA").AsString();
    browse_.Q_TituloPagar.FieldByName("CGC_FAVORECIDO").EditMask = mascara;
}

}  // namespace payables
