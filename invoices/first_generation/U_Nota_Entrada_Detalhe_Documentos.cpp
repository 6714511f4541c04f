// The direct-insert form of related invoices: the typed or searched invoice is located, checked
// against this invoice's rows and stored at once; a loading list stores one row per outgoing invoice.
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Documentos.h"

#include <cmath>
#include <optional>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_Global_Form.h"

namespace invoices {

namespace {

// Only shows the box and returns. A caller that must stop the save has to call ui::Abort itself or
// return its own refusal.
void informa(const std::string& texto, ui::DialogKind tipo = ui::mtInformation) { ui::MessageDlg(texto, tipo, {ui::mbOK}); }

// Focusing a hidden or disabled control would raise an error, so such a control is passed over
// without a word.
void foca(ui::Control* c) {
    if (c && c->CanFocus()) c->SetFocus();
}

// Search results can be text, such as a CNPJ, or a numeric key. Text is kept as it is, numbers go
// through textoNumero, and null becomes an empty string.
std::string texto(const data::Variant& v) {
    if (v.IsNull()) return "";
    if (v.Type() == data::VarType::String) return v.AsString();
    return apoio::textoNumero(v.AsFloat());
}

// Turns typed text into a number to bind, or NULL when there is none to use. " 123 " gives 123,
// while blank text, a negative number or text that falls back to -1 gives NULL. In a plain
// equality NULL matches no row, so a mistyped number finds nothing and raises no conversion error.
db::Value numeroDigitado(const std::string& t) {
    const std::string s = shell::TrimTexto(t);
    if (s.empty()) return {};
    const double v = shell::TextoParaFloat(s, -1);
    return v < 0 ? db::Value() : db::Value(v);
}

}  // namespace

TF_Nota_Entrada_Detalhe_Documentos::TF_Nota_Entrada_Detalhe_Documentos(ui::Component* owner, TF_Nota_Entrada_Detalhe& cab)
    : TF_Single_Form5(owner, "TF_Nota_Entrada_Detalhe_Documentos"), cab_(cab) {
    SetName("F_Nota_Entrada_Detalhe_Documentos");
    SetCaption("Detalhes Documentos Relacionados");
    B_Novo = shell::forms::BotaoBarra(this, ToolBar1, "B_Novo", "&Novo", "Fechar a tela");
    B_Grava = shell::forms::BotaoBarra(this, ToolBar1, "B_Grava", "&Grava", "Fechar a tela");
    pc_Notas = cria<ui::PageControl>(this, "pc_Notas", this);
    ts_nota_entrada = cria<ui::TabSheet>(this, "ts_nota_entrada", pc_Notas, "Nota Entrada");
    ts_nota_saida = cria<ui::TabSheet>(this, "ts_nota_saida", pc_Notas, "Nota Saída");
    txt_empresa_ne = cria<ui::Label>(this, "txt_empresa_ne", ts_nota_entrada);
    edt_fornecedor_cliente_ne = cria<ui::Edit>(this, "edt_fornecedor_cliente_ne", ts_nota_entrada);
    b_fornecedor_cliente_ne = cria<ui::SpeedButton>(this, "b_fornecedor_cliente_ne", ts_nota_entrada);
    txt_fornecedor_cliente_ne = cria<ui::Label>(this, "txt_fornecedor_cliente_ne", ts_nota_entrada);
    cria<ui::Label>(this, "LabelNumeroNE", ts_nota_entrada, "Nº Nota");
    edt_numero_nota_ne = cria<ui::Edit>(this, "edt_numero_nota_ne", ts_nota_entrada);
    b_numero_nota_ne = cria<ui::SpeedButton>(this, "b_numero_nota_ne", ts_nota_entrada);
    edt_especie_ne = cria<ui::Edit>(this, "edt_especie_ne", ts_nota_entrada);
    // The species is compared exactly in the queries, so typing is forced to upper case.
    edt_especie_ne->CharCase_ = ui::ecUpperCase;
    edt_serie_ne = cria<ui::Edit>(this, "edt_serie_ne", ts_nota_entrada);
    txt_empresa_ns = cria<ui::Label>(this, "txt_empresa_ns", ts_nota_saida);
    edt_romaneio_ns = cria<ui::Edit>(this, "edt_romaneio_ns", ts_nota_saida);
    b_romaneio_ns = cria<ui::SpeedButton>(this, "b_romaneio_ns", ts_nota_saida);
    edt_numero_nota_ns = cria<ui::Edit>(this, "edt_numero_nota_ns", ts_nota_saida);
    b_numero_nota_ns = cria<ui::SpeedButton>(this, "b_numero_nota_ns", ts_nota_saida);
    txt_numero_documento_ns = cria<ui::Label>(this, "txt_numero_documento_ns", ts_nota_saida);
    edt_especie_ns = cria<ui::Edit>(this, "edt_especie_ns", ts_nota_saida);
    edt_especie_ns->CharCase_ = ui::ecUpperCase;
    edt_serie_ns = cria<ui::Edit>(this, "edt_serie_ns", ts_nota_saida);

    OnShow = [this](ui::Component* s) { FormShow(s); };
    // Closing clears only the visible texts. The keys of the chosen invoices are reset by FormShow
    // when the form is next opened.
    OnClose = [this](ui::Component*, ui::CloseAction&) { limpaTela(); };
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
    pc_Notas->OnChange = [this](ui::Component* s) { pc_NotasChange(s); };
    // Remembers the text on entry so that the exit handler can tell whether it changed. The last
    // search result is dropped so that it is not taken for a choice made in this edit.
    edt_fornecedor_cliente_ne->OnEnter = [this](ui::Component*) {
        cgc_anterior = edt_fornecedor_cliente_ne->Text();
        result = data::Variant();
    };
    // With result cleared, a number typed by hand reaches the exit handler without a key, while
    // one picked by the search brings its key along. That difference decides whether localizaNota
    // is needed when saving.
    edt_numero_nota_ne->OnEnter = [this](ui::Component*) {
        result = data::Variant();
        seq_anterior = edt_numero_nota_ne->Text();
    };
    edt_romaneio_ns->OnEnter = [this](ui::Component*) { rom_anterior = edt_romaneio_ns->Text(); };
    edt_numero_nota_ns->OnEnter = [this](ui::Component*) { seq_anterior = edt_numero_nota_ns->Text(); };
    edt_fornecedor_cliente_ne->OnExit = [this](ui::Component* s) { edt_fornecedor_cliente_neExit(s); };
    edt_numero_nota_ne->OnExit = [this](ui::Component* s) { edt_numero_nota_neExit(s); };
    edt_romaneio_ns->OnExit = [this](ui::Component* s) { edt_romaneio_nsExit(s); };
    edt_numero_nota_ns->OnExit = [this](ui::Component* s) { edt_numero_nota_nsExit(s); };
    const std::pair<ui::Edit*, ui::SpeedButton*> pares[] = {{edt_fornecedor_cliente_ne, b_fornecedor_cliente_ne},
                                                            {edt_numero_nota_ne, b_numero_nota_ne},
                                                            {edt_romaneio_ns, b_romaneio_ns},
                                                            {edt_numero_nota_ns, b_numero_nota_ns}};
    // Each edit gets F3 (key 114) as a shortcut to its own search button. The button is copied
    // into the lambda under the same name because C++17 does not let a structured binding be
    // captured directly, and the pointer must outlast the loop.
    for (auto [edit, botao] : pares)
        edit->OnKeyDown = [botao = botao](ui::Component*, int& k, unsigned) {
            if (k == 114) botao->Click();
        };
    b_fornecedor_cliente_ne->OnClick = [this](ui::Component* s) { b_fornecedor_cliente_neClick(s); };
    b_numero_nota_ne->OnClick = [this](ui::Component* s) { b_numero_nota_neClick(s); };
    b_romaneio_ns->OnClick = [this](ui::Component* s) { b_romaneio_nsClick(s); };
    b_numero_nota_ns->OnClick = [this](ui::Component* s) { b_numero_nota_nsClick(s); };
}

// Reads the key of the invoice open in the header on each call, so this form keeps no copy that
// could go stale when the header moves to another record.
double TF_Nota_Entrada_Detalhe_Documentos::nota() const {
    return cab_.RegistroNota().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
}

void TF_Nota_Entrada_Detalhe_Documentos::FormShow(ui::Component*) {
    // 1.
    B_Novo->Left = 0;
    // Each button starts one pixel after the one before it. With widths of 60 and 70 the three
    // start at 0, 61 and 132.
    B_Grava->Left = B_Novo->Width + 1;
    B_Sair->Left = B_Grava->Left + B_Grava->Width + 1;
    // 2.
    const data::Variant empresa = shell::EmpresaAtual();
    std::string nome;
    // The code is padded to two digits, so company 3 shows as "03" followed by its name. Without a
    // current company both labels stay empty.
    if (!empresa.IsNull())
        nome = data::FormatFloat("00", empresa.AsFloat()) + " " +
               texto(shell::BuscaValorTabela("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", empresa));
    txt_empresa_ne->SetCaption(nome);
    txt_empresa_ns->SetCaption(nome);
    // 3.
    txt_fornecedor_cliente_ne->SetCaption("");
    txt_numero_documento_ns->SetCaption("");
    // A key left from an earlier use would make gravaDocumento skip localizaNota and store the old
    // invoice under a newly typed number.
    result = nota_entrada_relacionada = nota_saida_relacionada = data::Variant();
    // The page is made active before the focus is set, because foca passes over an edit on a
    // hidden page.
    pc_Notas->SetActivePage(ts_nota_entrada);
    foca(edt_fornecedor_cliente_ne);
}

void TF_Nota_Entrada_Detalhe_Documentos::pc_NotasChange(ui::Component*) {
    foca(pc_Notas->ActivePage() == ts_nota_entrada ? edt_fornecedor_cliente_ne : edt_romaneio_ns);
}

// Clears the texts of both tabs but not result or the two related keys. Callers that go on using
// the form must reset those themselves, as the two save buttons do.
void TF_Nota_Entrada_Detalhe_Documentos::limpaTela() {
    for (ui::Edit* e : {edt_fornecedor_cliente_ne, edt_numero_nota_ne, edt_especie_ne, edt_serie_ne, edt_romaneio_ns, edt_numero_nota_ns,
                        edt_especie_ns, edt_serie_ns})
        e->SetText("");
    txt_fornecedor_cliente_ne->SetCaption("");
    txt_numero_documento_ns->SetCaption("");
}

// --- searches (the typed values are bound) ---

void TF_Nota_Entrada_Detalhe_Documentos::pesquisaDocumento(ui::Edit* edit, const std::string& sql, int coluna) {
    sql_busca = sql;
    // The same three values go to every search, though each statement names only those it needs.
    const db::Params parametros{{"SEQUENCIAL_NOTA_ENTRADA", nota()},
                                {"CGC", db::Value(shell::TrimTexto(edt_fornecedor_cliente_ne->Text()))},
                                {"ROMANEIO", db::Value(shell::TrimTexto(edt_romaneio_ns->Text()))}};
    result = apoio::pesquisa(sql, coluna, 1, parametros);
    // Giving up the search empties the edit, so neither the old text nor a half-made choice
    // remains.
    if (result.IsNull()) {
        edit->SetText("");
        return;
    }
    // For an invoice the edit briefly holds the key and not its number. The exit handler sees that
    // the text changed, takes the key from result and writes the real number over it. From "12",
    // picking key 9001 puts "9001" in the edit, and the handler then replaces it with, say, "345".
    edit->SetText(texto(result));
    if (edit->OnExit) edit->OnExit(nullptr);
}

void TF_Nota_Entrada_Detalhe_Documentos::b_fornecedor_cliente_neClick(ui::Component*) {
    foca(edt_fornecedor_cliente_ne);
    // Partners can be clients or suppliers, and only those with at least one incoming invoice are
    // offered. UNION merges rows that are equal in both halves.
    pesquisaDocumento(edt_fornecedor_cliente_ne,
                      "SELECT C.RAZAO_SOCIAL \"Razão Social\", C.CGC \"CNPJ\", C.CODIGO_CLIENTE \"Código\" FROM KORVA_FIN.CLIENTE C"
                      " WHERE EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.CODIGO_CLIENTE = C.CODIGO_CLIENTE)\n"
                      "UNION\n"
                      "SELECT F.RAZAO_SOCIAL, F.CGC, F.CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR F"
                      " WHERE EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR)",
                      2);
}

void TF_Nota_Entrada_Detalhe_Documentos::b_numero_nota_neClick(ui::Component*) {
    // The focus must move before the search: entering the edit clears result and records the old
    // text. Done afterwards, it would wipe the key just chosen.
    foca(edt_numero_nota_ne);
    // Shared by both halves of the UNION. It leaves out this invoice itself, those in situation R
    // or C and those already related to it. The NVL matters because a single NULL in the list
    // would make NOT IN reject every row.
    const char* filtro =
        " AND N.SITUACAO NOT IN ('R', 'C') AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA"
        " AND (:CGC IS NULL OR P.CGC = :CGC)"
        " AND N.SEQUENCIAL_NOTA_ENTRADA NOT IN (SELECT NVL(D.NOTA_ENTRADA_RELACIONADA, -1) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D"
        " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)";
    // Returns the key and not the invoice number, since different partners can use the same
    // number. The exit handler turns it back into a number for display.
    pesquisaDocumento(edt_numero_nota_ne,
                      std::string("SELECT N.NOTA_ENTRADA \"Número Documento\", N.SERIE \"Série\", N.ESPECIE \"Espécie\","
                                  " P.RAZAO_SOCIAL \"Fornecedor/Cliente\", N.SEQUENCIAL_NOTA_ENTRADA \"Sequencial\""
                                  " FROM KORVA_MAT.NOTA_ENTRADA N JOIN KORVA_FIN.CLIENTE P ON P.CODIGO_CLIENTE = N.CODIGO_CLIENTE WHERE 1 = 1") +
                          filtro +
                          "\nUNION\nSELECT N.NOTA_ENTRADA, N.SERIE, N.ESPECIE, P.RAZAO_SOCIAL, N.SEQUENCIAL_NOTA_ENTRADA"
                          " FROM KORVA_MAT.NOTA_ENTRADA N JOIN KORVA_MAT.FORNECEDOR P ON P.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR WHERE 1 = 1" +
                          filtro,
                      5);
}

void TF_Nota_Entrada_Detalhe_Documentos::b_romaneio_nsClick(ui::Component*) {
    foca(edt_romaneio_ns);
    // The loading list's number is its own key, so column 1 goes into the edit as it is. The exit
    // handler then clears the outgoing invoice fields.
    pesquisaDocumento(edt_romaneio_ns,
                      "SELECT r.sequencial_romaneio \"Romaneio\", trunc(r.data) \"Data\", r.placa_veiculo || ' / ' || r.uf_placa \"Placa / U.F.\""
                      " FROM korva_ven.romaneio r",
                      1);
}

void TF_Nota_Entrada_Detalhe_Documentos::b_numero_nota_nsClick(ui::Component*) {
    foca(edt_numero_nota_ns);
    // The loading list is compared as text through TO_CHAR, so letters typed there find nothing
    // and cause no conversion error. When it is NULL the condition drops out and the invoices of
    // all loading lists are offered.
    pesquisaDocumento(edt_numero_nota_ns,
                      "SELECT N.NOTA_SAIDA \"Número Documento\", C.RAZAO_SOCIAL \"Cliente\", N.SEQUENCIAL_ROMANEIO \"Romaneio\","
                      " N.SERIE \"Série\", N.ESPECIE \"Espécie\", N.SEQUENCIAL_NOTA_SAIDA \"Sequencial\""
                      " FROM KORVA_MAT.NOTA_SAIDA N JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
                      " WHERE (:ROMANEIO IS NULL OR TO_CHAR(N.SEQUENCIAL_ROMANEIO) = :ROMANEIO) AND N.SITUACAO NOT IN ('R', 'C')"
                      " AND N.SEQUENCIAL_NOTA_SAIDA NOT IN (SELECT NVL(D.NOTA_SAIDA_RELACIONADA, -1) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D"
                      " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)",
                      6);
}

// --- exits ---

void TF_Nota_Entrada_Detalhe_Documentos::edt_fornecedor_cliente_neExit(ui::Component*) {
    cgc_atual = edt_fornecedor_cliente_ne->Text();
    // Leaving without a change must not clear the invoice fields below.
    if (cgc_atual == cgc_anterior) return;
    txt_fornecedor_cliente_ne->SetCaption("");
    // The number, series and species belonged to the former partner, so they go when the partner
    // changes.
    for (ui::Edit* e : {edt_numero_nota_ne, edt_serie_ne, edt_especie_ne}) e->SetText("");
    const std::string cnpj = shell::TrimTexto(cgc_atual);
    if (cnpj.empty()) return;
    const auto r = cab_.RegistroNota().Session().query(
        "SELECT c.razao_social FROM korva_fin.cliente c where c.cgc = :cnpj UNION SELECT f.razao_social FROM korva_mat.fornecedor f"
        " where f.cgc = :cnpj",
        {{"cnpj", cnpj}});
    // An unknown CNPJ only leaves the name blank. Nothing is refused here, as the partner is
    // tested together with the invoice when saving.
    if (!r.empty()) txt_fornecedor_cliente_ne->SetCaption(r.rows[0][0].isNull() ? "" : r.rows[0][0].asString());
}

void TF_Nota_Entrada_Detalhe_Documentos::edt_numero_nota_neExit(ui::Component*) {
    seq_atual = edt_numero_nota_ne->Text();
    if (seq_atual == seq_anterior) return;
    // Holds the key after a search, and null after typing by hand. In the second case the series
    // and species are cleared for the user to fill in, and localizaNota finds the key from them
    // when saving.
    nota_entrada_relacionada = result;
    if (nota_entrada_relacionada.IsNull()) {
        edt_serie_ne->SetText("");
        edt_especie_ne->SetText("");
        return;
    }
    // The partner may be in the client or the supplier table, so both are read and the first row
    // is used. The key picks a single invoice.
    const auto r = cab_.RegistroNota().Session().query(
        "SELECT P.CGC, P.RAZAO_SOCIAL, N.NOTA_ENTRADA, N.SERIE, N.ESPECIE FROM KORVA_MAT.NOTA_ENTRADA N"
        " JOIN KORVA_FIN.CLIENTE P ON P.CODIGO_CLIENTE = N.CODIGO_CLIENTE WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S\n"
        "UNION\nSELECT P.CGC, P.RAZAO_SOCIAL, N.NOTA_ENTRADA, N.SERIE, N.ESPECIE FROM KORVA_MAT.NOTA_ENTRADA N"
        " JOIN KORVA_MAT.FORNECEDOR P ON P.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S",
        {{"S", nota_entrada_relacionada.AsFloat()}});
    if (r.empty()) return;
    const auto t = [](const db::Value& v) { return v.isNull() ? std::string() : v.asString(); };
    edt_fornecedor_cliente_ne->SetText(t(r.rows[0][0]));
    txt_fornecedor_cliente_ne->SetCaption(t(r.rows[0][1]));
    // Puts the invoice's own number where pesquisaDocumento had written the key.
    edt_numero_nota_ne->SetText(r.rows[0][2].isNull() ? "" : apoio::textoNumero(r.rows[0][2].asDouble()));
    edt_serie_ne->SetText(t(r.rows[0][3]));
    edt_especie_ne->SetText(t(r.rows[0][4]));
}

void TF_Nota_Entrada_Detalhe_Documentos::edt_romaneio_nsExit(ui::Component*) {
    rom_atual = edt_romaneio_ns->Text();
    if (rom_atual == rom_anterior) return;
    // A blank number means the whole loading list to gravaDocumento. Leaving the old one here
    // would relate that single invoice and not the newly typed list.
    for (ui::Edit* e : {edt_numero_nota_ns, edt_serie_ns, edt_especie_ns}) e->SetText("");
    txt_numero_documento_ns->SetCaption("");
}

void TF_Nota_Entrada_Detalhe_Documentos::edt_numero_nota_nsExit(ui::Component*) {
    seq_atual = edt_numero_nota_ns->Text();
    if (seq_atual == seq_anterior) return;
    nota_saida_relacionada = result;
    if (nota_saida_relacionada.IsNull()) {
        edt_serie_ns->SetText("");
        edt_especie_ns->SetText("");
        txt_numero_documento_ns->SetCaption("");
        return;
    }
    // The left join keeps an outgoing invoice whose client is not found; its name is then blank.
    const auto r = cab_.RegistroNota().Session().query(
        "SELECT N.SEQUENCIAL_ROMANEIO, N.NOTA_SAIDA, N.SERIE, N.ESPECIE, C.RAZAO_SOCIAL FROM KORVA_MAT.NOTA_SAIDA N"
        " LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE WHERE N.SEQUENCIAL_NOTA_SAIDA = :S",
        {{"S", nota_saida_relacionada.AsFloat()}});
    if (r.empty()) return;
    const auto t = [](const db::Value& v) { return v.isNull() ? std::string() : v.asString(); };
    // The loading list is filled in from the invoice found. Setting the text from code does not
    // run edt_romaneio_nsExit, which would clear the fields written next.
    edt_romaneio_ns->SetText(r.rows[0][0].isNull() ? "" : apoio::textoNumero(r.rows[0][0].asDouble()));
    edt_numero_nota_ns->SetText(r.rows[0][1].isNull() ? "" : apoio::textoNumero(r.rows[0][1].asDouble()));
    edt_serie_ns->SetText(t(r.rows[0][2]));
    edt_especie_ns->SetText(t(r.rows[0][3]));
    txt_numero_documento_ns->SetCaption(t(r.rows[0][4]));
}

// --- saving ---

// The typed invoice located by its number, series and species (an incoming one also by its partner's
// CNPJ when one is typed): its key, or -1 after the box that says why not.
double TF_Nota_Entrada_Detalhe_Documentos::localizaNota(int tipo) {
    db::Session& s = cab_.RegistroNota().Session();
    const auto texto = [](const db::Value& v) { return v.isNull() ? std::string() : v.asString(); };
    const char* const segunda = "Por favor, localize a nota desejada pelo botão de pesquisa!";
    if (tipo == 0) {
        // A blank CNPJ is bound as the word "null", which the filter tests for in order to drop
        // the partner condition. The number has no such way out: when it is blank or unreadable it
        // is bound as NULL and finds nothing.
        const std::string cgc = shell::TrimTexto(edt_fornecedor_cliente_ne->Text());
        const db::Params p{{"nota_entrada", numeroDigitado(edt_numero_nota_ne->Text())},
                           {"serie", db::Value(shell::TrimTexto(edt_serie_ne->Text()))},
                           {"especie", db::Value(shell::TrimTexto(edt_especie_ne->Text()))},
                           {"cgc", db::Value(cgc.empty() ? std::string("null") : cgc)}};
        // A series or species left blank matches an invoice that has none.
        const char* const filtro =
            " AND n.nota_entrada = :nota_entrada AND NVL(n.serie, ' ') = NVL(:serie, ' ') AND NVL(n.especie, ' ') = NVL(:especie, ' ')"
            " AND (c.cgc = :cgc or :cgc = 'null')";
        // The window count repeats the number of invoices found on each row, so the first row is
        // enough to spot duplicates. UNION makes an invoice count once even if it joins both a
        // client and a supplier.
        const auto r = s.query(std::string("SELECT /*PRG #1754*/ t.sequencial_nota_entrada, t.situacao,"
                                           " count(t.sequencial_nota_entrada) over() quantidade FROM (\n"
                                           " SELECT n.sequencial_nota_entrada, n.situacao FROM korva_mat.nota_entrada n, korva_fin.cliente c"
                                           " WHERE c.codigo_cliente = n.codigo_cliente") +
                                   filtro +
                                   "\n UNION\n"
                                   " SELECT n.sequencial_nota_entrada, n.situacao FROM korva_mat.nota_entrada n, korva_mat.fornecedor c"
                                   " WHERE c.codigo_fornecedor = n.codigo_fornecedor" +
                                   filtro + ") t",
                               p);
        if (r.empty()) {
            informa("A nota de entrada informada não foi localizada. Por favor, verifique os dados!");
            return -1;
        }
        // Number, series and species can be the same for several partners. The user is sent to the
        // search, which returns an exact key.
        if (r.rows[0][2].asInt() > 1) {
            informa(std::string("Existe mais de uma nota de entrada cadastrada com os parametros informados. ") + "\r" + segunda);
            foca(edt_numero_nota_ne);
            return -1;
        }
        const double achada = r.rows[0][0].asDouble();
        // The search already leaves this invoice out, but a number typed by hand can still lead to
        // it.
        if (achada == nota()) {
            informa("Operação não permitida! A Nota Fiscal que está sendo editada não pode ser relacionada a ela mesma!");
            limpaTela();
            return -1;
        }
        const std::string situacao = texto(r.rows[0][1]);
        // Only the first letter counts, and an invoice with a blank situation is accepted.
        if (!situacao.empty() && (situacao[0] == 'C' || situacao[0] == 'R')) {
            informa("Operação não permitida! Nota Fiscal Cancelada ou Denegada!");
            return -1;
        }
        return achada;
    }
    // Loading list, series and species each count only when typed; a note without one is found too.
    const auto r = s.query(
        "SELECT /*PRG #1754*/ n.sequencial_nota_saida, n.situacao, count(n.sequencial_nota_saida) over() quantidade\n"
        "FROM korva_mat.nota_saida n\n"
        "WHERE n.nota_saida = :nota_saida\n"
        " AND (decode(:sequencial_romaneio, '', n.sequencial_romaneio, :sequencial_romaneio) = n.sequencial_romaneio"
        " OR :sequencial_romaneio IS NULL)\n"
        " AND (decode(:serie, '', n.serie, :serie) = n.serie OR :serie IS NULL)\n"
        " AND (decode(:especie, '', n.especie, :especie) = n.especie OR :especie IS NULL)",
        {{"nota_saida", numeroDigitado(edt_numero_nota_ns->Text())},
         {"sequencial_romaneio", numeroDigitado(edt_romaneio_ns->Text())},
         {"serie", db::Value(shell::TrimTexto(edt_serie_ns->Text()))},
         {"especie", db::Value(shell::TrimTexto(edt_especie_ns->Text()))}});
    // Stays -1 through the three refusals below. Only the last branch sets a key, so the focus
    // goes back to the number exactly when the invoice was refused.
    double achada = -1;
    if (r.empty())
        informa("A nota de saída informada não foi localizada. Por favor, verifique os dados!");
    else if (r.rows[0][2].asInt() > 1)
        informa(std::string("Existe mais de uma nota de saída cadastrada com os parametros informados. ") + "\r" + segunda);
    else if (const std::string situacao = texto(r.rows[0][1]); !situacao.empty() && (situacao[0] == 'C' || situacao[0] == 'R'))
        informa("Operação não permitida! Nota Fiscal Cancelada ou Denegada!");
    else
        achada = r.rows[0][0].asDouble();
    if (achada == -1) foca(edt_numero_nota_ns);
    return achada;
}

// Looks for the key among this invoice's rows, in the column of the active tab. It therefore needs
// the key to come from that same tab. Rows of other incoming invoices are not considered here.
bool TF_Nota_Entrada_Detalhe_Documentos::verificaDocumentoRelacionado(double chave) {
    const bool entrada = pc_Notas->ActivePage() == ts_nota_entrada;
    const db::Value n = cab_.RegistroNota().Session().scalar(
        std::string("SELECT /*PRG #1754*/ COUNT(*) FROM korva_mat.nota_entrada_documentos d"
                    " WHERE d.sequencial_nota_entrada = :sequencial_nota_entrada AND ") +
            (entrada ? "d.nota_entrada_relacionada" : "d.nota_saida_relacionada") + " = :chave",
        {{"sequencial_nota_entrada", nota()}, {"chave", chave}});
    if (n.asInt() == 0) return true;
    informa("Documento já relacionado!");
    return false;
}

// An outgoing invoice goes on one incoming invoice only, unless the category allows more: with a
// loading list, any of its outgoing invoices still valid that this invoice does not relate yet.
bool TF_Nota_Entrada_Detalhe_Documentos::verificaNotaSaidaLancada(const data::Variant& saida, const data::Variant& romaneio) {
    data::Query& r = cab_.RegistroNota();
    db::Session& s = r.Session();
    // The permission belongs to the invoice's category. Only the value 1 skips the check; NULL, or
    // a category that is not found, leaves it in force.
    const db::Value permite = s.scalar(
        "SELECT /*PRG #1754*/ permite_relacionar_romaneio FROM korva_mat.categoria_nota_entrada"
        " WHERE sequencial_categoria_entrada = :sequencial_categoria_entrada",
        {{"sequencial_categoria_entrada", r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat()}});
    if (!permite.isNull() && permite.asInt() == 1) return true;
    // Callers pass one of the two arguments and leave the other null. A loading list, when given,
    // decides which query and which message are used.
    const bool lista = !romaneio.IsNull();
    db::ResultSet achada;
    if (lista) {
        // Invoices already related to this one are left out, so part of a list stored earlier does
        // not block the rest. If a list has invoices 1, 2 and 3 and this invoice already relates
        // 1, only 2 or 3 on another incoming invoice causes a refusal. A fraction in the list's
        // number is cut off by floor.
        achada = s.query(
            "SELECT /*PRG #1754*/ ne.nota_entrada FROM korva_mat.nota_entrada ne, korva_mat.nota_entrada_documentos d,"
            " korva_mat.nota_saida n\n"
            "WHERE d.sequencial_nota_entrada = ne.sequencial_nota_entrada AND d.nota_saida_relacionada = n.sequencial_nota_saida\n"
            " AND n.sequencial_romaneio = :sequencial_romaneio AND NVL(n.situacao, ' ') NOT IN ('C', 'R')\n"
            " AND n.sequencial_nota_saida NOT IN (SELECT NVL(x.nota_saida_relacionada, -1) FROM korva_mat.nota_entrada_documentos x"
            " WHERE x.sequencial_nota_entrada = :sequencial_nota_entrada)\n"
            "ORDER BY ne.nota_entrada",
            {{"sequencial_romaneio", std::floor(romaneio.AsFloat())}, {"sequencial_nota_entrada", nota()}});
    } else {
        // With both arguments null the key stays NULL, the query finds nothing and the check
        // passes. An unreadable loading list takes this path and is stopped later by
        // gravaDocumento, which finds no invoices for it.
        db::Value chave;
        if (!saida.IsNull()) chave = db::Value(saida.AsFloat());
        achada = s.query(
            "SELECT /*PRG #1754*/ ne.nota_entrada FROM korva_mat.nota_entrada ne, korva_mat.nota_entrada_documentos d\n"
            "WHERE d.sequencial_nota_entrada = ne.sequencial_nota_entrada AND d.nota_saida_relacionada = :nota_saida_relacionada\n"
            "ORDER BY ne.nota_entrada",
            {{"nota_saida_relacionada", chave}});
    }
    if (achada.empty()) return true;
    // The rows are ordered by number, so the message names the lowest incoming invoice that stands
    // in the way, even if there are several.
    const std::string numero = achada.rows[0][0].isNull() ? std::string() : apoio::textoNumero(achada.rows[0][0].asDouble());
    if (lista)
        informa("Operação não permitida: Uma ou mais Notas Saída do Romaneio " + apoio::textoNumero(std::floor(romaneio.AsFloat())) +
                    " já está(ão) lançada(s) na Nota Entrada " + numero + " !",
                ui::mtError);
    else
        informa("Operação não permitida: A Nota Saída Informada já está lançada na Nota Entrada " + numero + " !", ui::mtError);
    return false;
}

// The row is stored with its kind, so that the related-documents page lists it.
void TF_Nota_Entrada_Detalhe_Documentos::insereLinhaDocumento(bool fechar, double invoice, double entrada, double saida) {
    cab_.RegistroNota().Session().execute(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA_RELACIONADA,"
        " NOTA_SAIDA_RELACIONADA, TIPO) VALUES (korva_mat.sq_nota_entrada_documentos.nextval, :sequencial_nota_entrada,"
        " decode(:nota_entrada_relacionada, 0, NULL, :nota_entrada_relacionada), decode(:nota_saida_relacionada, 0, NULL, :nota_saida_relacionada),"
        " :tipo)",
        {{"sequencial_nota_entrada", invoice},
         {"nota_entrada_relacionada", entrada},
         {"nota_saida_relacionada", saida},
         {"tipo", entrada != 0 ? "E" : "S"}});
    // Empties the edits after every row, so a caller that stores several must have read what it
    // needs from them beforehand.
    limpaTela();
    if (fechar)
        Close();
    else
        foca(pc_Notas->ActivePage() == ts_nota_entrada ? edt_fornecedor_cliente_ne : edt_romaneio_ns);
}

// Finds the invoice on the active tab, checks it and stores it. Each refusal shows its message and
// then aborts, which also leaves the calling button handler before it resets the keys or reopens
// anything.
void TF_Nota_Entrada_Detalhe_Documentos::gravaDocumento(bool fechar) {
    const double invoice = nota();
    if (pc_Notas->ActivePage() == ts_nota_entrada) {
        // 1.
        if (shell::TrimTexto(edt_numero_nota_ne->Text()).empty()) {
            informa("Operação não permitida! Uma nota de entrada deve ser informada!");
            ui::Abort();
        }
        // 2.
        if (nota_entrada_relacionada.IsNull()) {
            // Without a key the number was typed by hand, so the invoice is located by its fields.
            // One picked by the search already has its key and skips this step.
            const double achada = localizaNota(0);
            if (achada == -1) ui::Abort();
            nota_entrada_relacionada = achada;
        }
        // 3., 4.
        if (!verificaDocumentoRelacionado(nota_entrada_relacionada.AsFloat())) ui::Abort();
        insereLinhaDocumento(fechar, invoice, nota_entrada_relacionada.AsFloat(), 0);
        return;
    }
    // Copied before anything is stored, because insereLinhaDocumento clears the edits.
    const std::string romaneio = shell::TrimTexto(edt_romaneio_ns->Text());
    const std::string numero = shell::TrimTexto(edt_numero_nota_ns->Text());
    // 1.
    if (romaneio.empty() && numero.empty()) {
        informa("Operação não permitida! Um romaneio ou uma nota de saída deve ser informada!");
        ui::Abort();
    }
    // A loading list alone means all its invoices. With a number as well, a single invoice is
    // stored and the list only narrows the lookup in localizaNota.
    if (numero.empty()) {
        // 2.
        const db::Value lista = numeroDigitado(romaneio);
        // The list is checked as a whole before the first insertion, so one invoice already used
        // elsewhere stops all of them and no row is stored. An unreadable list is passed on as
        // null.
        if (!verificaNotaSaidaLancada(data::Variant(), lista.isNull() ? data::Variant() : data::Variant(lista.asDouble()))) ui::Abort();
        // Takes the list's invoices that are not in situation C or R and not yet related here.
        // Saving the same list again therefore adds only the missing ones.
        const auto notas = cab_.RegistroNota().Session().query(
            "SELECT N.SEQUENCIAL_NOTA_SAIDA FROM KORVA_MAT.NOTA_SAIDA N WHERE n.sequencial_romaneio = :sequencial_romaneio"
            " AND N.SEQUENCIAL_NOTA_SAIDA NOT IN (SELECT NVL(D.NOTA_SAIDA_RELACIONADA, -1) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D"
            " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA) AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R')"
            " ORDER BY N.SEQUENCIAL_NOTA_SAIDA",
            {{"sequencial_romaneio", lista}, {"SEQUENCIAL_NOTA_ENTRADA", invoice}});
        if (notas.empty()) {
            informa("Não existem notas disponíveis para o romaneio informado!");
            ui::Abort();
        }
        // The form may close only with the last row. With three invoices and fechar true, the
        // calls receive false, false and true.
        for (size_t i = 0; i < notas.rows.size(); ++i)
            insereLinhaDocumento(fechar && i + 1 == notas.rows.size(), invoice, 0, notas.rows[i][0].asDouble());
        return;
    }
    // 3.
    if (nota_saida_relacionada.IsNull()) {
        const double achada = localizaNota(1);
        if (achada == -1) ui::Abort();
        nota_saida_relacionada = achada;
    }
    // This comes before the next check, which would also find this invoice's own row and answer
    // with the less exact message about another incoming invoice.
    if (!verificaDocumentoRelacionado(nota_saida_relacionada.AsFloat())) ui::Abort();
    if (!verificaNotaSaidaLancada(nota_saida_relacionada, data::Variant())) ui::Abort();
    insereLinhaDocumento(fechar, invoice, 0, nota_saida_relacionada.AsFloat());
}

// Stores the document and closes the form. The keys are cleared afterwards so that the next number
// typed is located afresh.
void TF_Nota_Entrada_Detalhe_Documentos::B_GravaClick(ui::Component*) {
    gravaDocumento(true);
    nota_entrada_relacionada = nota_saida_relacionada = data::Variant();
}

void TF_Nota_Entrada_Detalhe_Documentos::B_NovoClick(ui::Component*) {
    gravaDocumento(false);
    nota_entrada_relacionada = nota_saida_relacionada = data::Variant();
    // The form stays open for another document, so the header's list is reopened now to show the
    // row just stored behind it.
    cab_.ReabreDaNota(cab_.q_DocumentosRelacionados);
}

}  // namespace invoices
