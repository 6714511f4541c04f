// The dialog of one related document: one tab per kind of document, only the invoice's kind shown;
// its field handlers look the typed documents up and fill the row, the header checks it at the save.
#include <cmath>
#include <stdexcept>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "invoices/documents/DocumentosRelacionados.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "shell/U_KORVA.h"

namespace invoices {

namespace {

using apoio::editando;

// Null, disabled or unfocusable controls are skipped without a word, so a caller may name the edit
// it prefers even when habilita has just locked it or its tab is hidden.
void foca(ui::Control* c) {
    if (c && c->Enabled() && c->CanFocus()) c->SetFocus();
}

// The grey or window colour is applied to edits alone, since the cast yields null for speed
// buttons; those just change their enabled flag. That is why mixed lists of edits and buttons can
// be passed through here one by one.
void habilita(ui::Control* c, bool sim) {
    c->SetEnabled(sim);
    if (auto* e = dynamic_cast<ui::DBEdit*>(c)) e->Color_ = sim ? ui::clWindow : ui::clMenu;
}

// A database null empties the field instead of going through the variant conversion, so query
// columns from outer joins can be copied straight into the row.
void poe(data::Field& f, const db::Value& v) {
    if (v.isNull())
        f.Clear();
    else
        f.SetValue(apoio::variante(v));
}

// A shipping list R carried by a carrier whose entity is supplier :F, or holding an outgoing note to a
// customer whose entity is that supplier (a customer whose entity is no supplier: whose code is :F).
const char* const kRomaneioDoFornecedor =
    "(EXISTS (SELECT 1 FROM KORVA_VEN.TRANSPORTADORA T JOIN KORVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = T.ID_ENTIDADE"
    "  WHERE T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA AND F.CODIGO_FORNECEDOR = :F)"
    " OR EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA S JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE"
    "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = C.ID_ENTIDADE"
    "  WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO AND (F.CODIGO_FORNECEDOR = :F"
    "  OR (F.CODIGO_FORNECEDOR IS NULL AND C.CODIGO_CLIENTE = :F))))";

// An outgoing note S whose shipping list was carried by supplier :F, or addressed to a customer whose
// entity is that supplier (a customer whose entity is no supplier: whose code is :F).
const char* const kNotaSaidaDoFornecedor =
    "(EXISTS (SELECT 1 FROM KORVA_VEN.ROMANEIO R2 JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R2.SEQUENCIAL_TRANSPORTADORA"
    "  JOIN KORVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = T.ID_ENTIDADE"
    "  WHERE R2.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO AND F.CODIGO_FORNECEDOR = :F)"
    " OR EXISTS (SELECT 1 FROM KORVA_FIN.CLIENTE C2 LEFT JOIN KORVA_MAT.FORNECEDOR F2 ON F2.ID_ENTIDADE = C2.ID_ENTIDADE"
    "  WHERE C2.CODIGO_CLIENTE = S.CODIGO_CLIENTE AND (F2.CODIGO_FORNECEDOR = :F"
    "  OR (F2.CODIGO_FORNECEDOR IS NULL AND C2.CODIGO_CLIENTE = :F))))";

// An outgoing note S of shipping list :ROMANEIO or of a list whose master it is.
const char* const kNotaSaidaDoRomaneio =
    "S.SEQUENCIAL_ROMANEIO IN (SELECT R3.SEQUENCIAL_ROMANEIO FROM KORVA_VEN.ROMANEIO R3"
    " WHERE TO_CHAR(R3.SEQUENCIAL_ROMANEIO) = :ROMANEIO OR TO_CHAR(R3.SEQUENCIAL_ROMANEIO_MESTRE) = :ROMANEIO)";

// The invoice's counterpart entity: its supplier's when it has one, else its customer's.
const char* const kEntidadeDaNota =
    "(SELECT NVL((SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR),"
    " (SELECT CL.ID_ENTIDADE FROM KORVA_FIN.CLIENTE CL WHERE CL.CODIGO_CLIENTE = :CLIENTE)) ID_ENTIDADE FROM DUAL) P";

// Needs the aliases C (the CT-e) and P (the row of kEntidadeDaNota) in the surrounding query, and
// starts with a blank because the callers end on a bare WHERE or AND. The invoice's entity may
// hold one of five roles in the CT-e. When P.ID_ENTIDADE is null the IN is unknown, so no CT-e is
// found.
const char* const kCteDaEntidade =
    " C.SITUACAO = 'A' AND P.ID_ENTIDADE IN (C.EMITENTE_ID_ENTIDADE, C.REMETENTE_ID_ENTIDADE,"
    " C.DESTINATARIO_ID_ENTIDADE, C.TOMADOR_ID_ENTIDADE, C.EXPEDIDOR_ID_ENTIDADE)";

// A typed key as a number; Null when blank or not a number.
db::Value numeroDigitado(const std::string& texto) {
    // The -1 fallback doubles as the marker for text that is no number, so typed negatives come
    // out as Null too: "12" gives 12, "0" gives 0, "abc" and "-3" give Null. The searches rely on
    // that Null to mean "no filter" or "no match".
    const std::string t = shell::TrimTexto(texto);
    if (t.empty()) return db::Value();
    const double v = shell::TextoParaFloat(t, -1);
    return v < 0 ? db::Value() : db::Value(v);
}

}  // namespace

// Builds the source from the header's own data source, query and current record. The lambda holds
// a reference to the header and asks for the record at the moment of use, so the header has to
// outlive this dialog.
TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(
    ui::Component* owner, TF_Nota_Entrada_Detalhe_Novo& cab)
    : TF_DetailGrid5(owner, "TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo"),
      fonte_{&cab.DS_DocumentosRelacionados, &cab.q_DocumentosRelacionados, [&cab] { return cab.RegistroAtual(); }} {
    Monta();
}

// Takes a ready-made source, so a caller other than the header above can run the same dialog on
// its own rows, record and options.
TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(
    ui::Component* owner, FonteDocumentosRelacionados fonte)
    : TF_DetailGrid5(owner, "TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo"), fonte_(std::move(fonte)) {
    Monta();
}

// For a form that runs under another class name and component name: the class goes to the base,
// and the name is set before Monta creates the controls.
TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(
    ui::Component* owner, FonteDocumentosRelacionados fonte, const std::string& classe, const std::string& nome)
    : TF_DetailGrid5(owner, classe), fonte_(std::move(fonte)) {
    SetName(nome);
    Monta();
}

// Fetches the invoice record through the source's callback on each call instead of keeping a
// pointer, so a change of the current record is seen. A missing callback or a null record raises
// an exception, which means callers can use the reference without testing it.
data::Query& TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::registro() {
    data::Query* r = fonte_.registro ? fonte_.registro() : nullptr;
    if (!r) throw std::logic_error("Documentos relacionados sem nota");
    return *r;
}

// Creates the controls, binds them to the row and connects the events. The order matters: tabs
// come before the controls they parent, the captions look finished controls up by name, and
// LigaPesquisas comes last because its lambdas copy the button pointers.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::Monta() {
    SetCaption("Detalhes Documentos Relacionados");
    data::DataSource* ds = fonte_.ds;
    pc_Notas = cria<ui::PageControl>(this, "pc_Notas", this);
    ts_nota_entrada = cria<ui::TabSheet>(this, "ts_nota_entrada", pc_Notas, "Nota Entrada");
    ts_nota_saida = cria<ui::TabSheet>(this, "ts_nota_saida", pc_Notas, "Nota Saída");
    TabNFP = cria<ui::TabSheet>(this, "TabNFP", pc_Notas, "Recebimento de Gado");
    TabNP = cria<ui::TabSheet>(this, "TabNP", pc_Notas, "Nota Fiscal Produtor");
    TabCTe = cria<ui::TabSheet>(this, "TabCTe", pc_Notas, "CT-e");
    // Several tabs edit the same row columns, NUMERO_DOCUMENTO and CODIGO_FORNECEDOR among them,
    // so changing the tab empties the row's document fields rather than showing one kind's values
    // under another.
    pc_Notas->OnChange = [this](ui::Component* s) { pc_NotasChange(s); };
    // The company of the invoice being edited (the first-generation list need not be open).
    const data::Field* empresa = fonte_.registro && fonte_.registro() ? registro().FindField("RAZAO_SOCIAL_EMPRESA") : nullptr;
    // Read once, while the dialog is built. With no record or no such column the three company
    // labels are simply blank.
    const std::string nomeEmpresa = empresa ? empresa->AsString() : "";
    lblEmpresaNE = cria<ui::Label>(this, "lblEmpresaNE", ts_nota_entrada, nomeEmpresa);
    lblEmpresaNS = cria<ui::Label>(this, "lblEmpresaNS", ts_nota_saida, nomeEmpresa);
    lblEmpresaRG = cria<ui::Label>(this, "lblEmpresaRG", TabNFP, nomeEmpresa);

    // On this tab CODIGO_FORNECEDOR carries the CGC of the supplier or customer, as the exit
    // handler and the search show. On TabNFP the same column carries the supplier's code, so code
    // that reads it must know which tab filled it.
    edt_fornecedor_cliente_ne = campoDados(this, "edt_fornecedor_cliente_ne", ts_nota_entrada, ds, "CODIGO_FORNECEDOR");
    b_fornecedor_cliente_ne = cria<ui::SpeedButton>(this, "b_fornecedor_cliente_ne", ts_nota_entrada);
    campoDados(this, "txt_fornecedor_cliente_ne", ts_nota_entrada, ds, "CLIENTE_FORNECEDOR", true);
    edt_numero_nota_ne = campoDados(this, "edt_numero_nota_ne", ts_nota_entrada, ds, "NUMERO_DOCUMENTO");
    b_numero_nota_ne = cria<ui::SpeedButton>(this, "b_numero_nota_ne", ts_nota_entrada);
    for (const char* f : {"ESPECIE", "SERIE", "CHAVE_ACESSO", "DATA_ENTRADA"})
        campoDados(this, std::string("ne_") + f, ts_nota_entrada, ds, f, true);
    lblValorRateio = cria<ui::Label>(this, "lblValorRateio", ts_nota_entrada, "Valor Rateio");
    DBEditValorRateio = campoDados(this, "DBEditValorRateio", ts_nota_entrada, ds, "VALOR_RATEIO");
    edt_fornecedor_cliente_ne->OnEnter = [this](ui::Component* s) { edt_fornecedor_cliente_neEnter(s); };
    edt_fornecedor_cliente_ne->OnExit = [this](ui::Component* s) { edt_fornecedor_cliente_neExit(s); };
    edt_numero_nota_ne->OnEnter = [this](ui::Component* s) { edt_numero_nota_neEnter(s); };
    edt_numero_nota_ne->OnExit = [this](ui::Component* s) { edt_numero_nota_neExit(s); };

    // The shipping list narrows the outgoing notes: when it is filled, edt_numero_nota_ns accepts
    // notes of that list or of lists under it, and when it is blank, notes tied to the invoice's
    // supplier.
    edt_romaneio_ns = campoDados(this, "edt_romaneio_ns", ts_nota_saida, ds, "SEQUENCIAL_ROMANEIO");
    b_romaneio_ns = cria<ui::SpeedButton>(this, "b_romaneio_ns", ts_nota_saida);
    edt_numero_nota_ns = campoDados(this, "edt_numero_nota_ns", ts_nota_saida, ds, "NUMERO_DOCUMENTO");
    b_numero_nota_ns = cria<ui::SpeedButton>(this, "b_numero_nota_ns", ts_nota_saida);
    campoDados(this, "txt_numero_documento_ns", ts_nota_saida, ds, "CLIENTE_FORNECEDOR", true);
    for (const char* f : {"ESPECIE", "SERIE", "CHAVE_ACESSO"}) campoDados(this, std::string("ns_") + f, ts_nota_saida, ds, f, true);
    edt_romaneio_ns->OnEnter = [this](ui::Component* s) { edt_romaneio_nsEnter(s); };
    edt_romaneio_ns->OnExit = [this](ui::Component* s) { edt_romaneio_nsExit(s); };
    edt_numero_nota_ns->OnEnter = [this](ui::Component* s) { edt_numero_nota_nsEnter(s); };
    edt_numero_nota_ns->OnExit = [this](ui::Component* s) { edt_numero_nota_nsExit(s); };

    edtforn = campoDados(this, "edtforn", TabNFP, ds, "CODIGO_FORNECEDOR");
    B_FORN = cria<ui::SpeedButton>(this, "B_FORN", TabNFP);
    campoDados(this, "txt_forn", TabNFP, ds, "DESCRICAO_FORNECEDOR", true);
    EDTnfp = campoDados(this, "EDTnfp", TabNFP, ds, "ID_NOTA_FISCAL_PRODUTOR");
    BT_NFP = cria<ui::SpeedButton>(this, "BT_NFP", TabNFP);
    campoDados(this, "txt_nfp", TabNFP, ds, "DESCRICAO_NOTA", true);
    edtRecebimento = campoDados(this, "edtRecebimento", TabNFP, ds, "ID_RECEBIMENTO_GADO");
    b_recebimento = cria<ui::SpeedButton>(this, "b_recebimento", TabNFP);
    campoDados(this, "edtSerie", TabNFP, ds, "SERIE", true);
    campoDados(this, "Editvalor", TabNFP, ds, "VALOR_TOTAL", true);
    campoDados(this, "txt_frete", TabNFP, ds, "VALOR_FRETE", true);

    // The producer-note models: the row keeps the key, the combo shows the model's text.
    Q_modeloDocumentoFiscal.SQL().SetText(
        "SELECT 1 MODELO_DOCUMENTO_FISCAL, '1B - Nota Fiscal Avulsa' DESCRICAO_DOCUMENTO_FISCAL FROM DUAL UNION ALL\n"
        "SELECT 4, '04 - Nota Fiscal de Produtor' FROM DUAL UNION ALL\n"
        "SELECT 5, '55 - Nota Fiscal Eletrônica' FROM DUAL UNION ALL\n"
        "SELECT 6, '01 - Nota Fiscal Modelo 1' FROM DUAL UNION ALL\n"
        "SELECT 7, 'GTA - Guia Trânsito Animal' FROM DUAL");
    ds_modeloDocumentoFiscal.SetDataSet(&Q_modeloDocumentoFiscal);
    // The list is a constant query, opened once. Its keys are not the model numbers shown in the
    // text: "55" has key 5 and "01" has key 6. DBLookupComboBox1CloseUp tests the keys 5, 6 and 7
    // and FormShow proposes 4, so a change of keys must be made in those places as well.
    Q_modeloDocumentoFiscal.Open();
    DBLookupComboBox1 = cria<ui::DBLookupComboBox>(this, "DBLookupComboBox1", TabNP);
    DBLookupComboBox1->SetListSource(&ds_modeloDocumentoFiscal);
    DBLookupComboBox1->SetKeyField("MODELO_DOCUMENTO_FISCAL");
    DBLookupComboBox1->SetListField("DESCRICAO_DOCUMENTO_FISCAL");
    DBLookupComboBox1->SetDataSource(ds);
    DBLookupComboBox1->SetDataField("NP_MODELO_DOCUMENTO_FISCAL");
    DBLookupComboBox1->OnCloseUp = [this](ui::Component* s) { DBLookupComboBox1CloseUp(s); };
    // Leaving the combo applies the model too; the focus the model moves to the key edit leaves it
    // again, which applies nothing twice.
    DBLookupComboBox1->OnExit = [this](ui::Component* s) {
        if (!aplicandoModelo_) DBLookupComboBox1CloseUp(s);
    };
    DBComboBox1 = cria<ui::DBComboBox>(this, "DBComboBox1", TabNP);
    DBComboBox1->SetDataSource(ds);
    DBComboBox1->SetDataField("ESPECIE");
    DBComboBox1->Items = {"NF", "NFe", "NFP"};
    // The species follows from the chosen model, which DBLookupComboBox1CloseUp writes to ESPECIE,
    // so the user cannot pick it here.
    DBComboBox1->SetEnabled(false);
    DBEdit10ChaveAcesso = campoDados(this, "DBEdit10ChaveAcesso", TabNP, ds, "CHAVE_ACESSO");
    DBEdit1 = campoDados(this, "DBEdit1", TabNP, ds, "NUMERO_DOCUMENTO");
    DBEdit1->MaxLength = 9;
    DBEdit8 = campoDados(this, "DBEdit8", TabNP, ds, "SERIE");
    DBEdit8->CharCase_ = ui::ecUpperCase;
    DBEdit2 = campoDados(this, "DBEdit2", TabNP, ds, "CODIGO_ENTIDADE");
    campoDados(this, "txt_pecuarista", TabNP, ds, "CLIENTE_FORNECEDOR", true);
    DBEdit3 = campoDados(this, "DBEdit3", TabNP, ds, "NP_ID_PROPRIEDADE_RURAL");
    campoDados(this, "txt_propriedade", TabNP, ds, "DESC_PROPRIEDADE_RURAL", true);
    AdrockDBDateTimeEdit2 = cria<ui::DBDateEdit>(this, "AdrockDBDateTimeEdit2", TabNP);
    AdrockDBDateTimeEdit2->SetDataSource(ds);
    AdrockDBDateTimeEdit2->SetDataField("DATA_EMISSAO");
    SpeedButton3 = cria<ui::SpeedButton>(this, "SpeedButton3", TabNP);
    SpeedButton3->Hint = "Pesquisa Proprietários";
    SpeedButton12 = cria<ui::SpeedButton>(this, "SpeedButton12", TabNP);
    SpeedButton12->Hint = "Pesquisa Propriedades Rurais";
    DBEdit2->OnEnter = [this](ui::Component* s) { DBEdit2Enter(s); };
    DBEdit2->OnExit = [this](ui::Component* s) { DBEdit2Exit(s); };
    DBEdit3->OnExit = [this](ui::Component* s) { DBEdit3Exit(s); };

    edtNumeroCTe = campoDados(this, "edtNumeroCTe", TabCTe, ds, "ID_CTE");
    spbBuscaCTe = cria<ui::SpeedButton>(this, "spbBuscaCTe", TabCTe);
    for (const char* f : {"ESPECIE", "SERIE", "CHAVE_ACESSO", "DATA_EMISSAO"}) campoDados(this, std::string("ct_") + f, TabCTe, ds, f, true);
    edtNumeroCTe->OnEnter = [this](ui::Component* s) { edtNumeroCTeEnter(s); };
    edtNumeroCTe->OnExit = [this](ui::Component* s) { edtNumeroCTeExit(s); };

    // The captions over the fields of each tab.
    const std::pair<const char*, const char*> rotulos[] = {
        {"edt_fornecedor_cliente_ne", "Fornecedor/Cliente"}, {"edt_numero_nota_ne", "Nº Nota"},
        {"ne_ESPECIE", "Espécie"},                            {"ne_SERIE", "Série"},
        {"ne_CHAVE_ACESSO", "Chave de Acesso"},               {"ne_DATA_ENTRADA", "Data Entrada"},
        {"edt_romaneio_ns", "Romaneio"},                      {"edt_numero_nota_ns", "Nº Nota"},
        {"ns_ESPECIE", "Espécie"},                            {"ns_SERIE", "Série"},
        {"ns_CHAVE_ACESSO", "Chave de Acesso"},               {"edtforn", "Fornecedor"},
        {"EDTnfp", "Nota"},                                   {"edtRecebimento", "Recebimento"},
        {"edtSerie", "Série"},                                {"Editvalor", "Valor"},
        {"DBLookupComboBox1", "Modelo Documento Fiscal"},     {"DBComboBox1", "Espécie"},
        {"DBEdit10ChaveAcesso", "Chave de Acesso"},           {"DBEdit1", " Número"},
        {"DBEdit8", "Série / Sub-Série"},                     {"DBEdit2", "Pecuarista"},
        {"DBEdit3", "Propriedade Rural"},                     {"AdrockDBDateTimeEdit2", "Data Emissão"},
        {"edtNumeroCTe", "CT-e"},                             {"ct_ESPECIE", "Espécie"},
        {"ct_SERIE", "Série"},                                {"ct_CHAVE_ACESSO", "Chave de Acesso"},
        {"ct_DATA_EMISSAO", "Data Emissão"}};
    // Finds each control by the name it was created with, including those whose names the loops
    // above put together, such as "ne_" plus "SERIE". A renamed control has to be renamed in the
    // table too. The label goes on the control's own parent, which puts it on the right tab.
    for (const auto& [controle, texto] : rotulos) {
        auto& c = Find<ui::Control>(controle);
        cria<ui::Label>(this, std::string("lbl_") + controle, c.Parent(), texto)->FocusControl = &c;
    }

    // Turns a typed number plus CGC into the key of an incoming note, leaving out the invoice
    // itself, notes in situation R or C and notes it already relates to. The NVL to -1 is needed
    // because related rows without an incoming note hold a null there, and one null inside NOT IN
    // would make the query return nothing.
    Q_BuscaNota.SQL().SetText(
        "SELECT /*PRG #1754*/ N.SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA N\n"
        " LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
        " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
        "WHERE TO_CHAR(N.NOTA_ENTRADA) = :NUMERO AND NVL(C.CGC, F.CGC) = :CNPJ AND NVL(N.SITUACAO, ' ') NOT IN ('R', 'C')\n"
        " AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA\n"
        " AND N.SEQUENCIAL_NOTA_ENTRADA NOT IN (SELECT NVL(D.NOTA_ENTRADA_RELACIONADA, -1) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D"
        " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)\n"
        "ORDER BY N.SEQUENCIAL_NOTA_ENTRADA");

    // These assignments put the dialog's handlers on the form and its two buttons; each of the
    // three calls the TF_DetailGrid5 version itself, so the base behaviour still takes part.
    OnShow = [this](ui::Component* s) { FormShow(s); };
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
    LigaPesquisas();
}

// The source must come with a row query, since the pointer is used without a test.
data::Query& TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::linha() { return *fonte_.linhas; }

// Chooses the visible tab in two passes. First the row's state and links suggest one and set what
// may be edited; then the invoice's TIPO_DOCUMENTOS_RELACIONADOS, when it is one of the five known
// kinds, overrides that choice. The locks set in the first pass stay in force after the second.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::FormShow(ui::Component* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    data::Query& d = linha();
    data::Query& r = registro();
    const std::string tipo = r.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").AsString();
    for (ui::TabSheet* t : {ts_nota_entrada, ts_nota_saida, TabNFP, TabNP, TabCTe}) t->TabVisible = false;
    // A link counts as present when its column exists, is not null and is not zero, so a row query
    // that lacks one of the columns is accepted and a stored 0 reads as "no link".
    const auto tem = [&](const char* f) {
        const data::Field* c = d.FindField(f);
        return c && !c->IsNull() && c->AsFloat() != 0;
    };
    ui::TabSheet* aba = nullptr;
    // An existing row shows its kind by which link it holds. The tests exclude each other's links,
    // so a row with both an incoming and an outgoing note matches neither of those two branches.
    if (d.State() == data::DataSetState::Edit) {
        if (tem("ID_NOTA_FISCAL_PRODUTOR") && !tem("NOTA_ENTRADA_RELACIONADA") && !tem("NOTA_SAIDA_RELACIONADA")) {
            aba = TabNFP;
            B_Grava->SetEnabled(true);
            B_Novo->SetEnabled(true);
        } else if (tem("NOTA_SAIDA_RELACIONADA") && !tem("NOTA_ENTRADA_RELACIONADA")) {
            // Such a row cannot be changed.
            aba = ts_nota_saida;
            B_Grava->SetEnabled(false);
            B_Novo->SetEnabled(false);
            for (ui::Control* c : std::initializer_list<ui::Control*>{edt_romaneio_ns, edt_numero_nota_ns, b_romaneio_ns, b_numero_nota_ns})
                habilita(c, false);
        } else if (tem("NOTA_ENTRADA_RELACIONADA") && !tem("NOTA_SAIDA_RELACIONADA")) {
            // The controls that identify the note are locked, as changing them would point the row
            // at another document. DBEditValorRateio is not in the list, so this branch leaves the
            // apportioned value open to editing.
            aba = ts_nota_entrada;
            B_Novo->SetEnabled(false);
            for (ui::Control* c : std::initializer_list<ui::Control*>{edt_fornecedor_cliente_ne, edt_numero_nota_ne,
                                                                      b_fornecedor_cliente_ne, b_numero_nota_ne})
                habilita(c, false);
        } else if (tipo == "NP") {
            aba = TabNP;
            B_Grava->SetEnabled(true);
            B_Novo->SetEnabled(true);
        }
    } else {
        // For a row not in edit state the three tabs appear for now; the type decides below which
        // of them remain. The buttons and edits are enabled again because an earlier showing of
        // this same dialog on an existing row may have locked them.
        for (ui::TabSheet* t : {ts_nota_entrada, ts_nota_saida, TabNFP}) t->TabVisible = true;
        B_Grava->SetEnabled(true);
        B_Novo->SetEnabled(true);
        for (ui::Control* c : std::initializer_list<ui::Control*>{edt_romaneio_ns, edt_numero_nota_ns, edt_fornecedor_cliente_ne,
                                                                  edt_numero_nota_ne, DBEditValorRateio, b_romaneio_ns, b_numero_nota_ns,
                                                                  b_fornecedor_cliente_ne, b_numero_nota_ne})
            habilita(c, true);
        for (const char* f : {"ID_NOTA_FISCAL_PRODUTOR", "NUMERO_DOCUMENTO", "SEQUENCIAL_ROMANEIO", "CODIGO_FORNECEDOR", "SERIE",
                              "CHAVE_ACESSO", "ESPECIE"})
            d.FieldByName(f).Clear();
    }
    // The five known kinds reduce the dialog to one tab. With another or blank kind,
    // semTipoMantemAbas keeps the tabs left visible above and opens on the incoming note; without
    // that flag the tabs are hidden, and only one picked from the row's links comes back.
    const bool tipoConhecido = tipo == "NE" || tipo == "NS" || tipo == "RG" || tipo == "CT" || tipo == "NP";
    if (!tipoConhecido && fonte_.semTipoMantemAbas) {
        if (!aba && ts_nota_entrada->TabVisible) aba = ts_nota_entrada;
    } else {
        for (ui::TabSheet* t : {ts_nota_entrada, ts_nota_saida, TabNFP, TabNP, TabCTe}) t->TabVisible = false;
    }
    if (tipo == "NE") {
        aba = ts_nota_entrada;
        // The apportioned value is typed only when the invoice is set to manual apportionment, so
        // the edit and its label show or hide together.
        const bool manual = r.FieldByName("RATEIO_MANUAL").AsString() == "1";
        DBEditValorRateio->SetVisible(manual);
        lblValorRateio->SetVisible(manual);
    } else if (tipo == "NS") {
        aba = ts_nota_saida;
    } else if (tipo == "RG") {
        aba = TabNFP;
    } else if (tipo == "CT") {
        aba = TabCTe;
    } else if (tipo == "NP") {
        aba = TabNP;
        // Forgets the breeder code remembered from an earlier showing, which DBEdit2Exit would
        // otherwise compare with the code of this row.
        vPecuaristaOld = 0;
        if (d.State() == data::DataSetState::Insert) {
            // The server's date and time is cut to the day by floor: a value of 100.75 is stored
            // as 100. The date thus does not depend on the workstation's clock.
            d.FieldByName("DATA_EMISSAO").SetValue(data::Variant(data::DateTime{std::floor(shell::DataHoraServidor())}));
            // The starting values agree with what DBLookupComboBox1CloseUp would set for key 4:
            // species "NFP" and a locked access key. They have to change together.
            d.FieldByName("NP_MODELO_DOCUMENTO_FISCAL").SetAsFloat(4);
            d.FieldByName("ESPECIE").SetAsString("NFP");
            habilita(DBEdit10ChaveAcesso, false);
        } else {
            // On a stored row the access key can be edited only for species "NFe", the one species
            // the model handler opens it for.
            habilita(DBEdit10ChaveAcesso, d.FieldByName("ESPECIE").AsString() == "NFe");
            if (!editando(d)) d.Edit();
        }
    }
    if (aba) {
        // The tab is made visible before it becomes the active page, because the steps above may
        // have hidden it.
        aba->TabVisible = true;
        pc_Notas->SetActivePage(aba);
    }
    // The keys found for an earlier row are dropped, so that a relation picked before cannot be
    // carried over to this one.
    nota_entrada_relacionada = data::Variant();
    nota_saida_relacionada = data::Variant();
    if (aba == ts_nota_entrada) foca(edt_fornecedor_cliente_ne);
    else if (aba == ts_nota_saida) foca(edt_romaneio_ns);
    else if (aba == TabNFP) foca(edtforn);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_NovoClick(ui::Component* Sender) {
    // The focus goes to the first edit of the active tab before the base handler acts on the new
    // row. Tabs other than the two note tabs aim at edtforn, which foca passes over when it cannot
    // take the focus.
    ui::TabSheet* aba = pc_Notas->ActivePage();
    foca(aba == ts_nota_entrada ? static_cast<ui::Control*>(edt_fornecedor_cliente_ne) : aba == ts_nota_saida ? edt_romaneio_ns : edtforn);
    TF_DetailGrid5::B_NovoClick(Sender);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_GravaClick(ui::Component* Sender) {
    // The base saves first; the cleaning after it works on what is stored in the database for this
    // invoice.
    TF_DetailGrid5::B_GravaClick(Sender);
    // A shipping-list relation leaves the row being entered behind with no outgoing note.
    data::Query& r = registro();
    // Runs only for sources that ask for it and only for invoices of kind "NS". The removal goes
    // by the invoice's key over the invoice's own session, so it covers the rows of this invoice
    // and not just the one on screen.
    if (fonte_.removeLinhasSemNotaSaida && r.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").AsString() == "NS") {
        const documentos::NotaRelacionadora n{r.Session(), r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()};
        n.removeLinhasSemNotaSaida();
    }
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::pc_NotasChange(ui::Component*) { limparCampos(); }

// Empties the fields that the document look-ups fill, and with them the two relation keys, so that
// no key outlives the text it was found from. A closed row query is left alone, and a row being
// browsed is put into edit first, as a field can be changed only then.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::limparCampos() {
    data::Query& d = linha();
    if (!d.Active()) return;
    if (!editando(d)) d.Edit();
    for (const char* f : {"ID_NOTA_FISCAL_PRODUTOR", "NUMERO_DOCUMENTO", "SEQUENCIAL_ROMANEIO", "CODIGO_FORNECEDOR", "SERIE",
                          "CHAVE_ACESSO", "ESPECIE", "ID_RECEBIMENTO_GADO", "DESCRICAO_FORNECEDOR", "DESCRICAO_NOTA", "VALOR_FRETE",
                          "CLIENTE_FORNECEDOR", "DATA_ENTRADA", "ID_CTE"})
        d.FieldByName(f).Clear();
    nota_entrada_relacionada = data::Variant();
    nota_saida_relacionada = data::Variant();
}

// --- Nota Entrada ---

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_fornecedor_cliente_neEnter(ui::Component*) {
    // Keeps the text on entry so the exit handler can tell a real change from just passing
    // through. Clearing result drops the outcome of an earlier search, which may belong to another
    // field, as all searches share that member.
    cgc_anterior = edt_fornecedor_cliente_ne->Text();
    result = data::Variant();
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_fornecedor_cliente_neExit(ui::Component*) {
    cgc_atual = edt_fornecedor_cliente_ne->Text();
    // Without this test, tabbing through the edit would wipe the note already chosen below it.
    if (cgc_atual == cgc_anterior) return;
    data::Query& d = linha();
    if (!editando(d)) d.Edit();
    // A new CGC makes the note found for the old one meaningless, so its number and details go
    // too. The clearing comes before the blank test, so emptying the edit also empties them.
    for (const char* f : {"CLIENTE_FORNECEDOR", "NUMERO_DOCUMENTO", "SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_ENTRADA"}) d.FieldByName(f).Clear();
    if (shell::TrimTexto(cgc_atual).empty()) return;
    // One CGC may belong to a customer or a supplier, so both tables are asked and the first row's
    // name is shown. An unknown CGC leaves the name blank and gives no message.
    const auto nome = d.Session().query("SELECT RAZAO_SOCIAL FROM KORVA_FIN.CLIENTE WHERE CGC = :CGC UNION ALL"
                                        " SELECT RAZAO_SOCIAL FROM KORVA_MAT.FORNECEDOR WHERE CGC = :CGC",
                                        {{"CGC", db::Value(cgc_atual)}});
    if (!nome.empty()) poe(d.FieldByName("CLIENTE_FORNECEDOR"), nome.rows[0][0]);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_neEnter(ui::Component*) {
    // A null result tells the exit handler that the number was typed and still has to be looked
    // up; a search fills it with the note's key.
    result = data::Variant();
    seq_anterior = edt_numero_nota_ne->Text();
}

// Serves two paths. After a search, result already holds the note's key and the edit briefly shows
// that key; after typing, result is null and the key is looked up from number and CGC. Both then
// load the note by key, which also replaces the edit's content with the real note number.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_neExit(ui::Component*) {
    data::Query& d = linha();
    seq_atual = edt_numero_nota_ne->Text();
    const double nota = registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    // With a blank CGC the parameter is Null, the comparison in Q_BuscaNota is not true for any
    // note, and the number stays unresolved. The user therefore has to fill the supplier or
    // customer first, or use the search.
    if (result.IsNull() && !shell::TrimTexto(seq_atual).empty()) {
        const std::string cnpj = shell::TrimTexto(edt_fornecedor_cliente_ne->Text());
        apoio::reabre(Q_BuscaNota, {{"NUMERO", data::Variant(shell::TrimTexto(seq_atual))},
                                    {"CNPJ", cnpj.empty() ? data::Variant() : data::Variant(cnpj)},
                                    {"SEQUENCIAL_NOTA_ENTRADA", data::Variant(nota)}});
        if (!Q_BuscaNota.IsEmpty()) result = Q_BuscaNota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value();
        Q_BuscaNota.Close();
    }
    // If the number is unchanged, the relation and the row stay as they were, even though the
    // look-up above may have run.
    if (seq_atual == seq_anterior) return;
    nota_entrada_relacionada = result;
    if (!editando(d)) d.Edit();
    // An unknown or blank number clears the note's details and leaves the relation key null, but
    // keeps the typed number and the supplier so the user can correct them.
    if (result.IsNull()) {
        for (const char* f : {"SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_ENTRADA"}) d.FieldByName(f).Clear();
        return;
    }
    const auto n = d.Session().query(
        "SELECT NVL(C.CGC, F.CGC), NVL(C.RAZAO_SOCIAL, F.RAZAO_SOCIAL), TO_CHAR(N.NOTA_ENTRADA), N.SERIE, N.ESPECIE, N.CHAVE_ACESSO_NFE,"
        " N.DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA N LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
        " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S",
        {{"S", result.AsFloat()}});
    if (n.empty()) return;
    // The names stand in the order of the SELECT's columns, and the loop pairs them by position:
    // column 0, the CGC, goes to CODIGO_FORNECEDOR and column 6 to DATA_ENTRADA. A column added to
    // one side must be added to the other.
    const char* campos[] = {"CODIGO_FORNECEDOR", "CLIENTE_FORNECEDOR", "NUMERO_DOCUMENTO", "SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_ENTRADA"};
    for (int i = 0; i < 7; ++i) poe(d.FieldByName(campos[i]), n.rows[0][std::size_t(i)]);
}

// --- Nota Saída ---

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_romaneio_nsEnter(ui::Component*) { rom_anterior = edt_romaneio_ns->Text(); }

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_romaneio_nsExit(ui::Component*) {
    data::Query& d = linha();
    rom_atual = shell::TrimTexto(edt_romaneio_ns->Text());
    // A blank shipping list is allowed: the note is then looked up through the invoice's supplier
    // instead.
    if (rom_atual.empty()) return;
    db::Params p;
    p.push_back({"ROMANEIO", db::Value(rom_atual)});
    p.push_back({"F", apoio::valorBanco(registro().FieldByName("CODIGO_FORNECEDOR"))});
    // The number is compared as text, so letters in the edit match nothing instead of raising a
    // conversion error. The match is exact: list 7 is found by "7" and not by "007".
    const auto n = d.Session().scalar(
        std::string("SELECT COUNT(*) FROM KORVA_VEN.ROMANEIO R WHERE TO_CHAR(R.SEQUENCIAL_ROMANEIO) = :ROMANEIO AND ") +
            kRomaneioDoFornecedor,
        p);
    if (n.asInt() == 0) {
        ui::MessageDlg(std::string("O Romaneio informado não foi transportado pela transportadora informada na nota ") + "\r" +
                           "ou não possue nenhum nota saída para o fornecedor informado na nota! Por Favor verifique!",
                       ui::mtError, {ui::mbOK});
        // The refused number is removed from the row and the focus returns to the edit; Abort then
        // ends the handling, so the comparison with the previous list below is not reached.
        if (!editando(d)) d.Edit();
        d.FieldByName("SEQUENCIAL_ROMANEIO").Clear();
        foca(edt_romaneio_ns);
        ui::Abort();
    }
    // The note chosen before may not belong to the new list, so its details are cleared. Both
    // sides are compared trimmed, so added blanks do not count as a change.
    if (rom_atual != shell::TrimTexto(rom_anterior)) {
        if (!editando(d)) d.Edit();
        for (const char* f : {"NUMERO_DOCUMENTO", "CLIENTE_FORNECEDOR", "SERIE", "ESPECIE"}) d.FieldByName(f).Clear();
    }
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_nsEnter(ui::Component*) { seq_anterior = edt_numero_nota_ns->Text(); }

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edt_numero_nota_nsExit(ui::Component* Sender) {
    data::Query& d = linha();
    seq_atual = edt_numero_nota_ns->Text();
    // The search button passes itself as Sender, which is how this handler tells a picked note
    // from a typed one. It decides whether result is a note's key or a note's number, so
    // b_numero_nota_nsClick must go on passing the button and not the edit.
    const bool pesquisa = Sender == b_numero_nota_ns;
    // A search goes on even when the text looks unchanged, because what it put into the edit is a
    // key and still has to be turned into the note's number.
    if (seq_atual == seq_anterior && !pesquisa) return;
    if (!pesquisa) result = shell::TrimTexto(seq_atual).empty() ? data::Variant() : data::Variant(shell::TrimTexto(seq_atual));
    if (!editando(d)) d.Edit();
    if (result.IsNull()) {
        for (const char* f : {"SERIE", "ESPECIE", "CLIENTE_FORNECEDOR"}) d.FieldByName(f).Clear();
        return;
    }
    const std::string romaneio = romaneioDaLinha();
    // The value is bound as a number for a key and as text for a typed number, matching the two
    // forms of the :V condition below.
    db::Params p{{"V", pesquisa ? db::Value(result.AsFloat()) : db::Value(result.AsString())}};
    // Exactly one of the two parameters is bound, because each note condition names only its own.
    // This test and the one that picks the condition in the SQL must stay the same.
    if (romaneio.empty())
        p.push_back({"F", db::Value(fornecedorDaNota())});
    else
        p.push_back({"ROMANEIO", db::Value(romaneio)});
    const auto n = d.Session().query(
        std::string("SELECT S.SEQUENCIAL_NOTA_SAIDA, C.RAZAO_SOCIAL, TO_CHAR(S.NOTA_SAIDA), S.SEQUENCIAL_ROMANEIO, S.SERIE, S.ESPECIE,"
                    " S.CHAVE_ACESSO_NFE FROM KORVA_MAT.NOTA_SAIDA S LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE"
                    " LEFT JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO WHERE ") +
            (pesquisa ? "S.SEQUENCIAL_NOTA_SAIDA = :V" : "TO_CHAR(S.NOTA_SAIDA) = :V") + " AND NVL(S.SITUACAO, ' ') NOT IN ('C', 'R') AND " +
            (romaneio.empty() ? kNotaSaidaDoFornecedor : kNotaSaidaDoRomaneio) + " ORDER BY S.SEQUENCIAL_NOTA_SAIDA",
        p);
    // When no note matches, the row and the relation key are left as they stand. When several
    // share the number, the lowest key wins through the ORDER BY.
    if (n.empty()) return;
    const auto& l = n.rows[0];
    nota_saida_relacionada = apoio::variante(l[0]);
    poe(d.FieldByName("CLIENTE_FORNECEDOR"), l[1]);
    poe(d.FieldByName("NUMERO_DOCUMENTO"), l[2]);
    poe(d.FieldByName("SEQUENCIAL_ROMANEIO"), l[3]);
    poe(d.FieldByName("SERIE"), l[4]);
    poe(d.FieldByName("ESPECIE"), l[5]);
    poe(d.FieldByName("CHAVE_ACESSO"), l[6]);
    // Records the number just written as the previous one, so that leaving the edit afterwards is
    // no change. For instance, a search puts key 9001 in the edit, this handler replaces it with
    // note 350, and the next exit compares "350" with "350" and stops.
    seq_anterior = l[2].isNull() ? "" : l[2].asString();
}

// --- Nota Fiscal Produtor ---

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit2Enter(ui::Component*) {
    // The code on entry is kept so that DBEdit2Exit proposes a property only for a breeder that
    // really changed.
    vPecuaristaOld = shell::TextoParaFloat(DBEdit2->Text(), 0);
}

// Checks the typed breeder, stores the entity's internal key next to the code and, on a new row,
// proposes a property. The property handlers look up by that key, not by the code, so it has to be
// set before they are of use.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit2Exit(ui::Component*) {
    data::Query& d = linha();
    const double codigo = shell::TextoParaFloat(DBEdit2->Text(), 0);
    if (!editando(d)) d.Edit();
    // Blank text and text that is no number also convert to 0, so these cases just remove the
    // name, with no message.
    if (codigo == 0) {
        d.FieldByName("CLIENTE_FORNECEDOR").Clear();
        return;
    }
    // The entity must have a relationship of type code 5, the same condition SpeedButton3Click
    // puts on its search, so both ways of choosing accept the same entities.
    const auto e = d.Session().query(
        "SELECT E.NOME, E.ID_ENTIDADE FROM KORVA_VEN.ENTIDADE E WHERE E.CODIGO_ENTIDADE = :C AND EXISTS (SELECT 1"
        " FROM KORVA_VEN.RELACIONAMENTO_ENTIDADE R JOIN KORVA_VEN.TIPO_ENTIDADE T ON T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE"
        " WHERE R.ID_ENTIDADE = E.ID_ENTIDADE AND T.CODIGO_TIPO_ENTIDADE = 5)",
        {{"C", codigo}});
    if (e.empty()) {
        ui::MessageDlg("O Código selecionado não é um pecuarista válido! ", ui::mtInformation, {ui::mbOK});
        foca(DBEdit2);
        d.FieldByName("CLIENTE_FORNECEDOR").Clear();
        return;
    }
    poe(d.FieldByName("CLIENTE_FORNECEDOR"), e.rows[0][0]);
    poe(d.FieldByName("NP_ID_ENTIDADE"), e.rows[0][1]);
    // On a stored row, or when the code did not change, the property already chosen is kept; going
    // on would overwrite it with the breeder's first one.
    if (d.State() != data::DataSetState::Insert || codigo == vPecuaristaOld) return;
    const auto p = d.Session().query("SELECT ID_PROPRIEDADE_RURAL, DESCRICAO FROM KORVA_PEC.PROPRIEDADE_RURAL WHERE ID_ENTIDADE = :E"
                                     " ORDER BY ID_PROPRIEDADE_RURAL",
                                     {{"E", e.rows[0][1]}});
    // With no property registered the name is cleared again along with the property fields, and
    // the focus goes back to the code.
    if (p.empty()) {
        ui::MessageDlg("Não existe Propriedade Rural cadastrada para o Pecuarista! ", ui::mtInformation, {ui::mbOK});
        foca(DBEdit2);
        for (const char* f : {"CLIENTE_FORNECEDOR", "DESC_PROPRIEDADE_RURAL", "NP_ID_PROPRIEDADE_RURAL"}) d.FieldByName(f).Clear();
        return;
    }
    // The property with the lowest key is only a proposal; another of the same breeder can be
    // typed or searched in DBEdit3.
    poe(d.FieldByName("NP_ID_PROPRIEDADE_RURAL"), p.rows[0][0]);
    poe(d.FieldByName("DESC_PROPRIEDADE_RURAL"), p.rows[0][1]);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBEdit3Exit(ui::Component*) {
    data::Query& d = linha();
    if (shell::TrimTexto(DBEdit3->Text()).empty()) return;
    // The property has to belong to the breeder in the row. With no breeder yet, the parameter is
    // Null, nothing matches and the description is cleared.
    const auto p = d.Session().query("SELECT DESCRICAO FROM KORVA_PEC.PROPRIEDADE_RURAL WHERE ID_PROPRIEDADE_RURAL = :P AND ID_ENTIDADE = :E",
                                     {{"P", shell::TextoParaFloat(DBEdit3->Text(), 0)},
                                      {"E", d.FieldByName("NP_ID_ENTIDADE").IsNull() ? db::Value()
                                                                                     : db::Value(d.FieldByName("NP_ID_ENTIDADE").AsFloat())}});
    if (!editando(d)) d.Edit();
    if (p.empty())
        d.FieldByName("DESC_PROPRIEDADE_RURAL").Clear();
    else
        poe(d.FieldByName("DESC_PROPRIEDADE_RURAL"), p.rows[0][0]);
}

// Derives the species and the state of the access key from the chosen model. It runs when the list
// closes and when the combo loses the focus, so it must give the same outcome when run twice on
// one model.
void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::DBLookupComboBox1CloseUp(ui::Component*) {
    // Puts the flag back on each way out, the early return and exceptions included. It restores
    // the earlier value rather than false, so a nested call would not end the outer one's
    // protection.
    struct Aplicando {
        bool& b;
        bool antes;
        ~Aplicando() { b = antes; }
    } aplicando{aplicandoModelo_, aplicandoModelo_};
    aplicandoModelo_ = true;
    data::Query& d = linha();
    const data::Field& m = d.FieldByName("NP_MODELO_DOCUMENTO_FISCAL");
    // A blank model counts as 0 and takes the path of the models without an access key, ending as
    // "NFP".
    const int modelo = m.IsNull() || m.AsString().empty() ? 0 : int(m.AsFloat());
    if (!editando(d)) d.Edit();
    // Key 5 is the electronic note, the one model with an access key here. An access key already
    // typed is kept and the focus moves to its edit.
    if (modelo == 5) {
        habilita(DBEdit10ChaveAcesso, true);
        d.FieldByName("ESPECIE").SetAsString("NFe");
        foca(DBEdit10ChaveAcesso);
        return;
    }
    // The other models have no access key, so one left from an earlier choice is removed and the
    // edit locked. Key 6 then gives "NF", key 7 "GTA", and the rest, such as 1 and 4, "NFP".
    d.FieldByName("CHAVE_ACESSO").Clear();
    habilita(DBEdit10ChaveAcesso, false);
    d.FieldByName("ESPECIE").SetAsString(modelo == 6 ? "NF" : modelo == 7 ? "GTA" : "NFP");
}

// --- CT-e ---

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtNumeroCTeEnter(ui::Component*) { seq_anterior = edtNumeroCTe->Text(); }

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtNumeroCTeExit(ui::Component*) {
    data::Query& d = linha();
    seq_atual = edtNumeroCTe->Text();
    // Passing through the edit without a change neither queries nor touches the row.
    if (seq_atual == seq_anterior) return;
    if (!editando(d)) d.Edit();
    if (shell::TrimTexto(seq_atual).empty()) {
        for (const char* f : {"SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_EMISSAO", "TIPO_LINHA"}) d.FieldByName(f).Clear();
        return;
    }
    data::Query& r = registro();
    // Zero or missing codes become Null, which lets kEntidadeDaNota fall through to the customer.
    // With supplier 0 and customer 42, the supplier look-up yields nothing and the NVL takes the
    // entity of customer 42.
    const auto numero = [&](const char* f) {
        const data::Field* c = r.FindField(f);
        return c && !c->IsNull() && c->AsFloat() > 0 ? db::Value(c->AsFloat()) : db::Value();
    };
    // The last condition accepts a CT-e that names no invoice or names this one, and otherwise one
    // that no document row uses. For invoice 10: a CT-e with null or 10 passes, one with 11 passes
    // only if it is not related anywhere. The LEFT JOIN refers to P, so kEntidadeDaNota must stay
    // the last item before it.
    const auto c = d.Session().query(
        std::string("SELECT E.NOME, TO_CHAR(C.NUMERO_DOCUMENTO), TO_CHAR(C.SERIE), TO_CHAR(C.ESPECIE), C.CHAVE_ACESSO, C.DATA_EMISSAO\n"
                    "FROM KORVA_FIS.CTE C, ") +
            kEntidadeDaNota +
            "\n LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE\nWHERE TO_CHAR(C.ID_CTE) = :CTE AND" + kCteDaEntidade +
            "\n AND (NVL(C.SEQUENCIAL_NOTA_ENTRADA, :NOTA) = :NOTA OR NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D"
            " WHERE D.ID_CTE = C.ID_CTE))",
        {{"FORNECEDOR", numero("CODIGO_FORNECEDOR")}, {"CLIENTE", numero("CODIGO_CLIENTE")}, {"CTE", db::Value(shell::TrimTexto(seq_atual))},
         {"NOTA", db::Value(std::int64_t(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()))}});
    if (c.empty()) return;
    // Paired by position with the SELECT's columns; the two lists must keep the same order.
    const char* campos[] = {"CLIENTE_FORNECEDOR", "NUMERO_DOCUMENTO", "SERIE", "ESPECIE", "CHAVE_ACESSO", "DATA_EMISSAO"};
    for (int i = 0; i < 6; ++i) poe(d.FieldByName(campos[i]), c.rows[0][std::size_t(i)]);
    // Marks the row as a CT-e line; emptying the edit removes the mark again, together with the
    // document's details.
    d.FieldByName("TIPO_LINHA").SetAsString("C");
}

// --- Recebimento de Gado ---

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtfornExit(ui::Component*) {
    data::Query& d = linha();
    const std::string codigo = shell::TrimTexto(edtforn->Text());
    if (!editando(d)) d.Edit();
    if (codigo.empty() || codigo == "0") {
        d.FieldByName("CODIGO_FORNECEDOR").SetAsString("0");
        d.FieldByName("DESCRICAO_FORNECEDOR").SetAsString("<Todos>");
        return;
    }
    // Text that is no number is bound as Null, which equals no supplier code, instead of reaching
    // the database as text to be converted.
    const auto nome = d.Session().scalar("SELECT RAZAO_SOCIAL FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :C",
                                         {{"C", numeroDigitado(codigo)}});
    poe(d.FieldByName("DESCRICAO_FORNECEDOR"), nome);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::EDTnfpExit(ui::Component*) {
    data::Query& d = linha();
    const db::Value nota = numeroDigitado(EDTnfp->Text());
    if (nota.isNull()) return;
    // The typed value is the note's internal key, not its printed number. The receipt is reached
    // through the purchase order both share; the outer join keeps notes with no receipt, and with
    // several receipts the one with the lowest key supplies the freight.
    const auto n = d.Session().query(
        "SELECT P.ID_NOTA_FISCAL_PRODUTOR, P.NUMERO_NOTA_FISCAL_PRODUTOR, P.DATA_EMISSAO, P.SERIE, R.VALOR_FRETE, R.ID_RECEBIMENTO_GADO"
        " FROM KORVA_PEC.NOTA_FISCAL_PRODUTOR P LEFT JOIN KORVA_PEC.RECEBIMENTO_GADO R ON R.ID_ORDEM_COMPRA_GADO = P.ID_ORDEM_COMPRA_GADO"
        " WHERE P.ID_NOTA_FISCAL_PRODUTOR = :N ORDER BY R.ID_RECEBIMENTO_GADO",
        {{"N", nota}});
    if (n.empty()) return;
    const auto& l = n.rows[0];
    if (!editando(d)) d.Edit();
    poe(d.FieldByName("ID_NOTA_FISCAL_PRODUTOR"), l[0]);
    // The day is made from the date with its time cut off, and stays blank when the note has none.
    // Number 123 without a date thus reads "123 - ".
    const std::string dia = l[2].isNull() ? "" : data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(l[2].asDouble())});
    d.FieldByName("DESCRICAO_NOTA").SetAsString((l[1].isNull() ? "" : l[1].asString()) + " - " + dia);
    poe(d.FieldByName("SERIE"), l[3]);
    // The total and the freight both take the receipt's freight value; without a receipt both are
    // cleared.
    poe(d.FieldByName("VALOR_TOTAL"), l[4]);
    poe(d.FieldByName("VALOR_FRETE"), l[4]);
    // A receipt the user has already entered is kept; the one found through the purchase order
    // only fills a blank.
    if (shell::TrimTexto(edtRecebimento->Text()).empty()) poe(d.FieldByName("ID_RECEBIMENTO_GADO"), l[5]);
    b_recebimento->SetEnabled(false);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::edtRecebimentoExit(ui::Component*) {
    data::Query& d = linha();
    const db::Value recebimento = numeroDigitado(edtRecebimento->Text());
    // Blank or non-numeric text leaves the freight as the note's handler set it. A known receipt
    // replaces VALOR_FRETE alone, which matters when the purchase order has several receipts with
    // different freights.
    if (recebimento.isNull()) return;
    const auto frete = d.Session().query("SELECT VALOR_FRETE FROM KORVA_PEC.RECEBIMENTO_GADO WHERE ID_RECEBIMENTO_GADO = :R",
                                         {{"R", recebimento}});
    if (frete.empty()) return;
    if (!editando(d)) d.Edit();
    poe(d.FieldByName("VALOR_FRETE"), frete.rows[0][0]);
}

// --- searches ---

double TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::fornecedorDaNota() {
    // Gives 0 when the invoice has no supplier or its record has no such column. The value is then
    // bound as supplier 0 in the searches and not as Null.
    const data::Field* f = registro().FindField("CODIGO_FORNECEDOR");
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

double TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::sequencialDaNota() {
    return registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
}

std::string TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::romaneioDaLinha() {
    // The row's value comes first and the edit's text is the fallback for a number not yet in the
    // row. An empty answer makes the note look-up and its search switch to the supplier's
    // condition, so both call this method and agree with each other.
    const data::Field* f = linha().Active() ? linha().FindField("SEQUENCIAL_ROMANEIO") : nullptr;
    const std::string daLinha = f && !f->IsNull() ? shell::TrimTexto(f->AsString()) : "";
    return daLinha.empty() ? shell::TrimTexto(edt_romaneio_ns->Text()) : daLinha;
}

db::Params TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::parametrosEntidade() {
    // Supplies the two parameters kEntidadeDaNota names, with the rule edtNumeroCTeExit applies:
    // codes that are missing, null or not above zero become Null.
    data::Query& r = registro();
    const auto numero = [&](const char* f) {
        const data::Field* c = r.FindField(f);
        return c && !c->IsNull() && c->AsFloat() > 0 ? db::Value(c->AsFloat()) : db::Value();
    };
    return {{"FORNECEDOR", numero("CODIGO_FORNECEDOR")}, {"CLIENTE", numero("CODIGO_CLIENTE")}};
}

// Common path of the searches: runs the query's pick list, keeps the chosen value in result,
// writes it to the edit's field and calls the edit's exit handler, so a picked document fills the
// row just like a typed one. return_field counts columns from 1. Returns false when nothing was
// chosen.
bool TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_pesquisaClick(ui::DBEdit* edt_resultado, const std::string& sql2,
                                                                          ui::Component* sender, int return_field,
                                                                          const db::Params& parametros, bool limpaSemEscolha) {
    sql_busca = sql2;
    result = apoio::pesquisa(sql2, return_field, 1, parametros);
    data::Query& d = linha();
    data::Field* campo = edt_resultado->Field();
    // Leaving the search without a choice empties the field only if the caller wants that; result
    // is null from here on in both cases.
    if (result.IsNull()) {
        if (limpaSemEscolha && campo) {
            if (!editando(d)) d.Edit();
            campo->Clear();
        }
        return false;
    }
    if (!campo) return true;
    if (!editando(d)) d.Edit();
    campo->SetValue(result);
    // Called by hand because setting the field does not leave the edit. The sender is passed on,
    // since edt_numero_nota_nsExit acts differently when it gets the search button.
    if (edt_resultado->OnExit) edt_resultado->OnExit(sender);
    return true;
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_fornecedor_cliente_neClick(ui::Component*) {
    // Returns column 2, the CGC, because that is what the edit and its exit handler work with.
    // Only customers and suppliers with at least one incoming note are offered, and the final
    // false keeps the current CGC when the user picks nothing.
    b_pesquisaClick(edt_fornecedor_cliente_ne,
                    "SELECT C.RAZAO_SOCIAL \"Razão Social\", C.CGC \"CNPJ\", C.CODIGO_CLIENTE \"Código\" FROM KORVA_FIN.CLIENTE C"
                    " WHERE EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.CODIGO_CLIENTE = C.CODIGO_CLIENTE)\n"
                    "UNION ALL\n"
                    "SELECT F.RAZAO_SOCIAL, F.CGC, F.CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR F"
                    " WHERE EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR)",
                    edt_fornecedor_cliente_ne, 2, {}, false);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_numero_nota_neClick(ui::Component*) {
    const std::string cnpj = shell::TrimTexto(edt_fornecedor_cliente_ne->Text());
    // Returns column 5, the note's key, as numbers repeat between suppliers.
    // edt_numero_nota_neExit finds that key in result, loads the note and puts the real number in
    // the edit. The exclusions match those of Q_BuscaNota, so a note refused when typed is not
    // offered here.
    b_pesquisaClick(edt_numero_nota_ne,
                    "SELECT TO_CHAR(N.NOTA_ENTRADA) \"Número Documento\", N.SERIE \"Série\", N.ESPECIE \"Espécie\","
                    " NVL(C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) \"Fornecedor/Cliente\", N.SEQUENCIAL_NOTA_ENTRADA \"Sequencial\","
                    " N.DATA_ENTRADA \"Data\"\n"
                    "FROM KORVA_MAT.NOTA_ENTRADA N LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
                    " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
                    "WHERE (:CNPJ IS NULL OR NVL(C.CGC, F.CGC) = :CNPJ) AND NVL(N.SITUACAO, ' ') NOT IN ('R', 'C')\n"
                    " AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA\n"
                    " AND N.SEQUENCIAL_NOTA_ENTRADA NOT IN (SELECT NVL(D.NOTA_ENTRADA_RELACIONADA, -1)"
                    " FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)",
                    edt_numero_nota_ne, 5, {{"CNPJ", db::Value(cnpj)}, {"SEQUENCIAL_NOTA_ENTRADA", db::Value(sequencialDaNota())}});
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_romaneio_nsClick(ui::Component*) {
    // Filters by the same kRomaneioDoFornecedor condition that edt_romaneio_nsExit checks on the
    // chosen list. The latest lists come first.
    b_pesquisaClick(edt_romaneio_ns,
                    std::string("SELECT R.SEQUENCIAL_ROMANEIO \"Romaneio\", TRUNC(R.DATA) \"Data\","
                                " R.PLACA_VEICULO || ' / ' || R.UF_PLACA \"Placa / U.F.\" FROM KORVA_VEN.ROMANEIO R WHERE ") +
                        kRomaneioDoFornecedor + " ORDER BY R.DATA DESC, R.SEQUENCIAL_ROMANEIO DESC",
                    edt_romaneio_ns, 1, {{"F", db::Value(fornecedorDaNota())}});
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_numero_nota_nsClick(ui::Component*) {
    const std::string romaneio = romaneioDaLinha();
    db::Params p{{"SEQUENCIAL_NOTA_ENTRADA", db::Value(sequencialDaNota())}};
    // Binds the one parameter that the condition appended at the end of the query uses, chosen by
    // the same test on the shipping list.
    if (romaneio.empty())
        p.push_back({"F", db::Value(fornecedorDaNota())});
    else
        p.push_back({"ROMANEIO", db::Value(romaneio)});
    // Returns column 6, the note's key, and passes the button as sender so that
    // edt_numero_nota_nsExit reads the value as a key. The condition constants need the outgoing
    // note under the alias S.
    b_pesquisaClick(edt_numero_nota_ns,
                    std::string("SELECT TO_CHAR(S.NOTA_SAIDA) \"Número Documento\", C.RAZAO_SOCIAL \"Cliente\","
                                " S.SEQUENCIAL_ROMANEIO \"Romaneio\", S.SERIE \"Série\", S.ESPECIE \"Espécie\","
                                " S.SEQUENCIAL_NOTA_SAIDA \"Sequencial\"\n"
                                "FROM KORVA_MAT.NOTA_SAIDA S LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
                                "WHERE NVL(S.SITUACAO, ' ') NOT IN ('R', 'C')\n"
                                " AND S.SEQUENCIAL_NOTA_SAIDA NOT IN (SELECT NVL(D.NOTA_SAIDA_RELACIONADA, -1)"
                                " FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)\n"
                                " AND ") +
                        (romaneio.empty() ? kNotaSaidaDoFornecedor : kNotaSaidaDoRomaneio),
                    b_numero_nota_ns, 6, p);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::B_FORNClick(ui::Component*) {
    b_pesquisaClick(edtforn,
                    "SELECT 0 \"Código\", '<Todos>' \"Razão Social\", '<Todos>' \"Fantasia\" FROM DUAL\n"
                    "UNION ALL\n"
                    "SELECT F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, F.NOME_FANTASIA FROM KORVA_MAT.FORNECEDOR F\n"
                    "ORDER BY 1",
                    edtforn, 1);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::BT_NFPClick(ui::Component*) {
    // Both filters drop out when blank: with no receipt and supplier 0 or blank, the list shows
    // the producer notes whose purchase order has a receipt. With supplier 15 it keeps those whose
    // entity is that of supplier 15, since these notes know the entity and not the supplier's
    // code.
    b_pesquisaClick(EDTnfp,
                    "SELECT P.ID_NOTA_FISCAL_PRODUTOR \"Código\", P.NUMERO_NOTA_FISCAL_PRODUTOR \"Número\", P.DATA_EMISSAO \"Data\","
                    " P.ESPECIE \"Espécie\" FROM KORVA_PEC.NOTA_FISCAL_PRODUTOR P\n"
                    "WHERE EXISTS (SELECT 1 FROM KORVA_PEC.RECEBIMENTO_GADO R WHERE R.ID_ORDEM_COMPRA_GADO = P.ID_ORDEM_COMPRA_GADO"
                    " AND (:RECEBIMENTO IS NULL OR R.ID_RECEBIMENTO_GADO = :RECEBIMENTO))\n"
                    " AND (NVL(:FORNECEDOR, 0) = 0 OR P.ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F"
                    " WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR))\n"
                    "ORDER BY P.DATA_EMISSAO DESC, P.ID_NOTA_FISCAL_PRODUTOR DESC",
                    EDTnfp, 1,
                    {{"RECEBIMENTO", numeroDigitado(edtRecebimento->Text())}, {"FORNECEDOR", numeroDigitado(edtforn->Text())}});
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::b_recebimentoClick(ui::Component*) {
    // Without a note the list holds the receipts whose purchase order has a producer note. With
    // one, the first half is false and the second keeps the receipts of that note's purchase
    // order.
    b_pesquisaClick(edtRecebimento,
                    "SELECT R.ID_RECEBIMENTO_GADO \"Código\", R.DATA_EMISSAO \"Data Emissão\", R.VALOR_FRETE \"Valor\""
                    " FROM KORVA_PEC.RECEBIMENTO_GADO R\n"
                    "WHERE (:NOTA IS NULL AND EXISTS (SELECT 1 FROM KORVA_PEC.NOTA_FISCAL_PRODUTOR P"
                    " WHERE P.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO))\n"
                    " OR R.ID_ORDEM_COMPRA_GADO = (SELECT P.ID_ORDEM_COMPRA_GADO FROM KORVA_PEC.NOTA_FISCAL_PRODUTOR P"
                    " WHERE P.ID_NOTA_FISCAL_PRODUTOR = :NOTA)\n"
                    "ORDER BY R.ID_RECEBIMENTO_GADO DESC",
                    edtRecebimento, 1, {{"NOTA", numeroDigitado(EDTnfp->Text())}});
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::SpeedButton3Click(ui::Component*) {
    b_pesquisaClick(DBEdit2,
                    "SELECT E.CODIGO_ENTIDADE \"Entidade\", E.NOME \"Nome\", E.CPF_CNPJ \"CPF/CNPJ\" FROM KORVA_VEN.ENTIDADE E"
                    " WHERE EXISTS (SELECT 1 FROM KORVA_VEN.RELACIONAMENTO_ENTIDADE R JOIN KORVA_VEN.TIPO_ENTIDADE T"
                    " ON T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE WHERE R.ID_ENTIDADE = E.ID_ENTIDADE AND T.CODIGO_TIPO_ENTIDADE = 5)\n"
                    "ORDER BY E.NOME",
                    DBEdit2, 1);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::SpeedButton12Click(ui::Component*) {
    // The owner's key comes from DBEdit2Exit. While it is null the query finds no property, so the
    // breeder has to be chosen first.
    const data::Field& entidade = linha().FieldByName("NP_ID_ENTIDADE");
    b_pesquisaClick(DBEdit3,
                    "SELECT P.ID_PROPRIEDADE_RURAL \"Propriedade Rural\", P.INSCRICAO_PRODUTOR \"Inscrição Produtor\", P.CEP \"Cep\","
                    " P.CNPJ \"CNPJ\", P.ENDERECO || ' ' || P.NUMERO \"Endereço\", P.TELEFONE \"Telefone\""
                    " FROM KORVA_PEC.PROPRIEDADE_RURAL P WHERE P.ID_ENTIDADE = :ID_ENTIDADE ORDER BY P.ID_PROPRIEDADE_RURAL",
                    DBEdit3, 1, {{"ID_ENTIDADE", entidade.IsNull() ? db::Value() : db::Value(entidade.AsFloat())}});
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::spbBuscaCTeClick(ui::Component*) {
    // The two entity parameters are joined by the invoice's key, which keeps a CT-e related to
    // another invoice out of the list. One related to this invoice is still offered.
    db::Params p = parametrosEntidade();
    p.push_back({"NOTA", db::Value(sequencialDaNota())});
    b_pesquisaClick(edtNumeroCTe,
                    std::string("SELECT C.ID_CTE \"CTE\", C.NUMERO_DOCUMENTO \"Número Documento\", C.SERIE \"Série\","
                                " C.ESPECIE \"Espécie\", E.NOME \"Fornecedor/Cliente\", C.DATA_EMISSAO \"Data Emissão\","
                                " C.CHAVE_ACESSO \"Chave Acesso\"\nFROM KORVA_FIS.CTE C, ") +
                        kEntidadeDaNota + "\n LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE\nWHERE" + kCteDaEntidade +
                        "\n AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D WHERE D.ID_CTE = C.ID_CTE"
                        " AND D.SEQUENCIAL_NOTA_ENTRADA <> :NOTA)\nORDER BY C.ID_CTE DESC",
                    edtNumeroCTe, 1, p);
}

void TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo::LigaPesquisas() {
    // Pairs each edit with its search button, so a new searchable field needs its line here
    // besides its click handler below.
    const std::pair<ui::DBEdit*, ui::SpeedButton*> campos[] = {
        {edt_fornecedor_cliente_ne, b_fornecedor_cliente_ne}, {edt_numero_nota_ne, b_numero_nota_ne}, {edt_romaneio_ns, b_romaneio_ns},
        {edt_numero_nota_ns, b_numero_nota_ns},                {edtforn, B_FORN},                       {EDTnfp, BT_NFP},
        {edtRecebimento, b_recebimento},                       {DBEdit2, SpeedButton3},                 {DBEdit3, SpeedButton12},
        {edtNumeroCTe, spbBuscaCTe}};
    for (const auto& [campo, botao] : campos) {
        // The pointer is copied to a plain variable because a structured binding cannot be
        // captured by a lambda before C++20.
        ui::SpeedButton* b = botao;
        campo->OnKeyDown = [b](ui::Component*, int& k, unsigned) {
            // VK_F1 + 2 is the F3 key, which runs the same search as the button beside the edit.
            if (k == ui::VK_F1 + 2) b->Click();
        };
    }
    b_fornecedor_cliente_ne->OnClick = [this](ui::Component* s) { b_fornecedor_cliente_neClick(s); };
    b_numero_nota_ne->OnClick = [this](ui::Component* s) { b_numero_nota_neClick(s); };
    b_romaneio_ns->OnClick = [this](ui::Component* s) { b_romaneio_nsClick(s); };
    b_numero_nota_ns->OnClick = [this](ui::Component* s) { b_numero_nota_nsClick(s); };
    B_FORN->OnClick = [this](ui::Component* s) { B_FORNClick(s); };
    BT_NFP->OnClick = [this](ui::Component* s) { BT_NFPClick(s); };
    b_recebimento->OnClick = [this](ui::Component* s) { b_recebimentoClick(s); };
    SpeedButton3->OnClick = [this](ui::Component* s) { SpeedButton3Click(s); };
    SpeedButton12->OnClick = [this](ui::Component* s) { SpeedButton12Click(s); };
    spbBuscaCTe->OnClick = [this](ui::Component* s) { spbBuscaCTeClick(s); };
    // The cattle receipt edits get their exit handlers here rather than in Monta; b_pesquisaClick
    // depends on them to fill the row after a choice.
    edtforn->OnExit = [this](ui::Component* s) { edtfornExit(s); };
    EDTnfp->OnExit = [this](ui::Component* s) { EDTnfpExit(s); };
    edtRecebimento->OnExit = [this](ui::Component* s) { edtRecebimentoExit(s); };
}

}  // namespace invoices
