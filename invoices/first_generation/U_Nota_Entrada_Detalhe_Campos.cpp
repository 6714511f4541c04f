// The top of the first-generation header: the company, the party (supplier, or customer on a return)
// by code or CNPJ, the rural property, the stamped-paper number, the origin invoice of a complement,
// the requester, the freight cities and the CFOP picker of the tax summary. Every exit that changes
// the record acts only while the record is being edited.
#include "invoices/rules/DistribuicaoCusto.h"
#include "invoices/rules/CabecalhoFreteTributos.h"
#include "invoices/rules/CamposCabecalho.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Apoio.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Overlay.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

using namespace primeira_geracao;

namespace {

// Makes F3 (VK_F1 + 2) press the look-up button beside an edit, but only while that button is
// enabled, so a locked field cannot be changed from the keyboard. The lambda copies the button
// pointer, so the button must be created before this call. It also replaces a key handler set
// earlier on the edit.
void teclaF3(ui::Control* edit, ui::SpeedButton* botao) {
    edit->OnKeyDown = [botao](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && botao->Enabled()) botao->Click();
    };
}

}  // namespace

// Creates the controls of the header's top part, binds them to the list form's data source and
// attaches their handlers. The panels, and edits such as DBEdit1, DBEdit5 and dbNFOrigem, are used
// without being created here, so they must exist before this runs.
void TF_Nota_Entrada_Detalhe::LigaEventosIdentidade() {
    // Without a list form the data source is null, and the controls created below are bound to no
    // record.
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    // Company and party.
    b_empresa->OnClick = [this](ui::Component* s) { b_empresaClick(s); };
    DBEdit5->OnExit = [this](ui::Component* s) { DBEdit5Exit(s); };
    teclaF3(DBEdit5, b_empresa);
    b_fornecedor = cria<ui::SpeedButton>(this, "b_fornecedor", Panel11);
    b_fornecedor->OnClick = [this](ui::Component* s) { b_fornecedorClick(s); };
    DBText1 = cria<ui::DBText>(this, "DBText1", Panel11);
    DBText1->SetDataSource(ds);
    DBText1->SetDataField("RAZAO_SOCIAL_FORNECEDOR");
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    DBEdtCNPJPessoa->OnExit = [this](ui::Component* s) { DBEdtCNPJPessoaExit(s); };
    teclaF3(DBEdit1, b_fornecedor);
    teclaF3(DBEdtCNPJPessoa, b_fornecedor);
    campos::LigaMarcasParte(*this, DBEdit1, DBEdtCNPJPessoa, [this] { AtualizaPlaceholders(); });
    Ganchos.AtualizaPlaceholders = [](TF_Nota_Entrada_Detalhe& f) { f.AtualizaPlaceholders(); };
    // Origin invoice.
    LblNFOrigem = cria<ui::Label>(this, "LblNFOrigem", Panel11, "NF Origem");
    b_NF_Origem = cria<ui::SpeedButton>(this, "b_NF_Origem", Panel11);
    b_NF_Origem->OnClick = [this](ui::Component* s) { b_NF_OrigemClick(s); };
    teclaF3(dbNFOrigem, b_NF_Origem);
    LblSerieComplemento = cria<ui::Label>(this, "LblSerieComplemento", Panel11, "Série");
    // The origin invoice controls start hidden. Their visibility matters beyond layout:
    // b_fornecedorClick tests dbNFOrigem to decide whether a change of party must drop the origin
    // invoice. The casts give the mixed control types the one type that the list needs.
    for (ui::Control* c : {static_cast<ui::Control*>(LblNFOrigem), static_cast<ui::Control*>(dbNFOrigem),
                           static_cast<ui::Control*>(b_NF_Origem), static_cast<ui::Control*>(LblSerieComplemento),
                           static_cast<ui::Control*>(dbSerieOrigem)})
        c->SetVisible(false);
    // Rural property and stamped paper.
    DBEdit32 = campoDados(this, "DBEdit32", panel_propriedade, ds, "ID_PROPRIEDADE_RURAL");
    DBEdit32->OnExit = [this](ui::Component* s) { DBEdit32Exit(s); };
    b_propriedade = cria<ui::SpeedButton>(this, "b_propriedade", panel_propriedade);
    b_propriedade->OnClick = [this](ui::Component* s) { b_propriedadeClick(s); };
    teclaF3(DBEdit32, b_propriedade);
    DBETimbrado = campoDados(this, "DBETimbrado", PnlControleTimbrado, ds, "NUMERO_TIMBRADO");
    DBETimbrado->OnExit = [this](ui::Component* s) { DBETimbradoExit(s); };
    // The column holds one character; the codes are the condition of sale of a stamped invoice.
    DBRGFormaPagamento = cria<ui::DBRadioGroup>(this, "DBRGFormaPagamento", PnlControleTimbrado);
    DBRGFormaPagamento->Items = {"CONTADO", "CREDITO"};
    // Values pair with Items by position: choosing CONTADO stores "1" and CREDITO stores "2".
    // Reordering one list without the other would change the meaning of stored invoices.
    DBRGFormaPagamento->Values = {"1", "2"};
    DBRGFormaPagamento->Columns = 2;
    DBRGFormaPagamento->SetDataSource(ds);
    DBRGFormaPagamento->SetDataField("FORMA_PAGAMENTO");
    // Requester.
    DBEdit11 = campoDados(this, "DBEdit11", panel_Solicitante, ds, "CODIGO_FUNCIONARIO");
    DBEdit11->OnExit = [this](ui::Component* s) { DBEdit11Exit(s); };
    b_solicitante = cria<ui::SpeedButton>(this, "b_solicitante", panel_Solicitante);
    b_solicitante->OnClick = [this](ui::Component*) {
        // A picked requester goes through the same exit as a typed one, so the name is filled in
        // and the inactive check is made in both cases. Cancelling the search skips the exit.
        if (EscolheNoRegistro(Registro(), "CODIGO_FUNCIONARIO",
                              "SELECT /*PRG #1754*/ F.NOME \"Nome\", F.CODIGO_FUNCIONARIO \"Código\" FROM KORVA_RH.FUNCIONARIO F"
                              " JOIN KORVA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE WHERE F.NOME LIKE :wordsearch",
                              true, 2))
            DBEdit11Exit(DBEdit11);
    };
    teclaF3(DBEdit11, b_solicitante);
    // Freight cities.
    DBEdit19 = campoDados(this, "DBEdit19", panelFrete, ds, "ORIGEM_FRETE");
    DBEdit19->OnExit = [this](ui::Component* s) { DBEdit19Exit(s); };
    btnCidadeOrigem = cria<ui::SpeedButton>(this, "btnCidadeOrigem", panelFrete);
    DBEdit22 = campoDados(this, "DBEdit22", panelFrete, ds, "DESTINO_FRETE");
    DBEdit22->OnExit = [this](ui::Component* s) { DBEdit22Exit(s); };
    btnCidadeDestino = cria<ui::SpeedButton>(this, "btnCidadeDestino", panelFrete);
    for (auto [botao, edit] : {std::pair{btnCidadeOrigem, DBEdit19}, {btnCidadeDestino, DBEdit22}}) {
        // The capture edit = edit makes a real copy, because a structured binding cannot portably
        // be captured by name in a lambda. Each button therefore keeps the edit of its own pair.
        botao->OnClick = [this, edit = edit](ui::Component*) {
            campos::EscolheCidade(Registro(), edit,
                                  "SELECT /*PRG #1754*/ ID_CIDADE \"Código\", DESCRICAO \"Cidade\", UF \"UF\" FROM KORVA_FIN.CIDADE");
        };
        teclaF3(edit, botao);
    }
    // The CFOP picker of the tax summary.
    SpeedButton1 = cria<ui::SpeedButton>(this, "SpeedButton1", TabSheetImpostos);
    SpeedButton1->OnClick = [this](ui::Component* s) { SpeedButton1Click(s); };
    // The hook starts as a function that does nothing. It is set before the three wiring calls
    // below, so a value assigned in one of them would not be overwritten here.
    AtualizaTransportadoraCte = [](TF_Nota_Entrada_Detalhe&) {};
    LigaEventosCategoria();
    LigaEventosFrete();
    LigaEventosExportacao();
}

// Company.

void TF_Nota_Entrada_Detalhe::b_empresaClick(ui::Component* Sender) {
    // The screen state may enable the button again; a stored invoice's company still stays as it is.
    if (!DBEdit5->Enabled()) return;
    // The exit runs only when a company was actually chosen, and it treats the choice like a typed
    // code.
    if (campos::EscolheEmpresa(Registro(), DBEdit5, campos::PerfilCamposPrimeiraGeracao())) DBEdit5Exit(Sender);
}

void TF_Nota_Entrada_Detalhe::DBEdit5Exit(ui::Component*) {
    // The shared company exit receives two steps of this form: showing the access-key query, and
    // running the access-key edit's own exit again. The second is tested first because that edit
    // may have no handler attached.
    campos::SaiDaEmpresa(*this, Registro(), DBEdit5, campos::PerfilCamposPrimeiraGeracao(), [this] { exibeConsultaChaveAcesso(); },
                         [this] {
                             if (DBEdit_ChaveAcessoNFe->OnExit) DBEdit_ChaveAcessoNFe->OnExit(DBEdit_ChaveAcessoNFe);
                         });
}

// Supplier or customer.

void TF_Nota_Entrada_Detalhe::b_fornecedorClick(ui::Component*) {
    // An edit that cannot take the focus is disabled or hidden, so the party is not open to change
    // and the search is not offered.
    if (!DBEdit1->CanFocus()) return;
    DBEdit1->SetFocus();
    // The remembered CNPJ is reset before the search opens, so this happens even if the user then
    // cancels. carregaDadosFornecedor passes it to the supplier look-up.
    vCGCFornecedorold = "0";
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    // The same edit serves both kinds of party. The field it is bound to is the switch:
    // CODIGO_CLIENTE means a customer, anything else a supplier. Rebinding DBEdit1 therefore also
    // changes which tables the look-ups here read.
    const bool cliente = DBEdit1->DataField() == "CODIGO_CLIENTE";
    const data::Variant v = p->Open(
        cliente ? "SELECT /*PRG #1754*/ C.RAZAO_SOCIAL \"Razão Social\", C.CODIGO_CLIENTE \"Código\", C.CGC \"CGC\","
                  " C.NOME_FANTAZIA \"Fantasia\" FROM KORVA_FIN.CLIENTE C JOIN KORVA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE"
                : "SELECT /*PRG #1754*/ F.RAZAO_SOCIAL \"Razão Social\", F.CODIGO_FORNECEDOR \"Código\", F.CGC \"CGC\","
                  " F.NOME_FANTASIA \"Fantasia\" FROM KORVA_MAT.FORNECEDOR F JOIN KORVA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE",
        2, 1, 1, shell::forms::pgWordSearch);
    if (v.IsNull()) return;
    // The picked code is remembered for the exit that follows; the last callback in saiDaParte
    // sets it back to 0.
    codigo_fornecedor_pesquisa_lupa = v.AsFloat();
    data::Query& r = Registro();
    if (!editando(r)) r.Edit();
    const bool existe = !shell::BuscaValorTabela(cliente ? "korva_fin.cliente" : "korva_mat.fornecedor",
                                                 cliente ? "codigo_cliente" : "codigo_fornecedor",
                                                 cliente ? "codigo_cliente" : "codigo_fornecedor", v)
                             .IsNull();
    const std::string anterior = DBEdit1->Text();
    // The code is turned into the text that the edit would show, so that it can be compared with
    // what was there before.
    const std::string escolhido = texto(v);
    // An origin invoice belongs to one party, so changing the party drops it. If the edit showed
    // 120 and 345 is picked while the origin field is visible, the user is warned, 345 is written,
    // its exit runs, and the origin number and series are cleared. With an empty edit, or with the
    // same code picked again, the origin invoice is kept.
    if (existe && escolhido != anterior && !anterior.empty() && dbNFOrigem->Visible()) {
        ui::MessageDlg("A Nota Fiscal de origem informada não pertence a esse fornecedor!", ui::mtWarning, {ui::mbYes});
        r.FieldByName(DBEdit1->DataField()).SetValue(v);
        DBEdit1Exit(DBEdit1);
        r.FieldByName("NOTA_COMPLEMENTO").Clear();
        r.FieldByName("SERIE_COMPLEMENTO").Clear();
        return;
    }
    r.FieldByName(DBEdit1->DataField()).SetValue(v);
    DBEdit1Exit(DBEdit1);
}

namespace {

// Common exit of the party's code and CNPJ edits: deixado is the edit being left and outro its
// counterpart, so the two handlers below differ only in the order of these arguments. DBEdit1 is
// passed a second time because its bound field tells customer from supplier. The callbacks supply
// the supplier load, the customer load, the carrier refresh and the final clean-up.
void saiDaParte(TF_Nota_Entrada_Detalhe& f, data::Query& r, ui::DBEdit* deixado, ui::DBEdit* outro) {
    campos::SaiDaParte(f, r, deixado, outro, f.DBEdit1, f.ctrl, campos::PerfilCamposPrimeiraGeracao(),
                       {[&f] { f.carregaDadosFornecedor(); }, [&f] { f.carregaDadosCliente(); },
                        [&f] {
                            if (f.AtualizaTransportadoraCte) f.AtualizaTransportadoraCte(f);
                        },
                        [&f] {
                            // The code picked in the search is good for one exit only. Clearing it
                            // keeps a later, typed code from being taken for a picked one.
                            f.codigo_fornecedor_pesquisa_lupa = 0;
                            f.AtualizaPlaceholders();
                        }});
}

}  // namespace

void TF_Nota_Entrada_Detalhe::DBEdit1Exit(ui::Component*) { saiDaParte(*this, Registro(), DBEdit1, DBEdtCNPJPessoa); }
void TF_Nota_Entrada_Detalhe::DBEdtCNPJPessoaExit(ui::Component*) {
    saiDaParte(*this, Registro(), DBEdtCNPJPessoa, DBEdit1);
}

void TF_Nota_Entrada_Detalhe::carregaDadosFornecedor() {
    data::Query& r = Registro();
    // The first argument tells whether to search by CNPJ instead of by code. It is true when ctrl
    // points to the CNPJ edit or its transparent overlay, so ctrl must be up to date before this
    // method runs.
    campos::BuscaFornecedor{
        ctrl == DBEdtCNPJPessoa || ctrl == edtCNPJTransparente, campos::PerfilCamposPrimeiraGeracao(),
        // One CNPJ, several supplier codes: the user picks one.
        [](const std::string& cgc) {
            auto* p = shell::forms::F_PesquisaGlobal5;
            // Without the search dialog, the answer is null, the same as no choice.
            if (!p) return data::Variant();
            return distribuicao::Pesquisa(
                *p,
                [p] {
                    return p->Open("SELECT /*PRG #1754*/ F.CODIGO_FORNECEDOR \"Código\", F.RAZAO_SOCIAL \"Razão Social\","
                                   " F.ENDERECO \"Endereço\", F.UF \"UF\" FROM KORVA_MAT.FORNECEDOR F WHERE F.CGC = :CGC",
                                   1, 2, 3, shell::forms::pgWordSearch);
                },
                {{"CGC", data::Variant(cgc)}});
        },
        [this](bool visivel) { exibePropriedadeRural(visivel); },
        [this] {
            // The document number mask is optional: a missing list form, a closed or empty
            // parameter query, or an absent column all give an empty mask. FindField is used
            // because its result can be tested for null.
            if (lista_ && lista_->Q_NotaEntradaParametro.Active() && !lista_->Q_NotaEntradaParametro.IsEmpty())
                if (const data::Field* m = lista_->Q_NotaEntradaParametro.FindField("MASCARA_NUMERO_DOCUMENTO")) return m->AsString();
            return std::string();
        }}
        .Executa(r, vCGCFornecedorold);
}

void TF_Nota_Entrada_Detalhe::carregaDadosCliente() {
    // The rural property panel is checked only when the customer look-up reports success. On the
    // supplier side, the look-up switches the panel itself through its callback.
    if (campos::BuscaCliente(*this, Registro(), ctrl == DBEdtCNPJPessoa || ctrl == edtCNPJTransparente,
                             campos::PerfilCamposPrimeiraGeracao()))
        verificaPropriedadeRural();
}

void TF_Nota_Entrada_Detalhe::AtualizaPlaceholders() {
    // The refresh is also reached from hooks and focus events, and the steps below read fields, so
    // it does nothing while the record's query is closed.
    if (!Registro().Active()) return;
    campos::MarcasDaParte(Registro(), DBEdit1, DBEdtCNPJPessoa, edtCodTransparente, edtCNPJTransparente);
    verificaPropriedadeRural();
}

void TF_Nota_Entrada_Detalhe::verificaPropriedadeRural() {
    exibePropriedadeRural(campos::TemPropriedadeRural(Registro(), DBEdit1, campos::PerfilCamposPrimeiraGeracao()));
}

// Shows or hides the rural property panel and fits Panel1's height to it. The record is touched
// only when it is already being edited, so merely displaying an invoice does not modify it.
void TF_Nota_Entrada_Detalhe::exibePropriedadeRural(bool Visivel) {
    data::Query& r = Registro();
    // The stamped paper panel needs the same extra room: Panel1 is 148 high if either panel shows,
    // and 133 if neither does. The property's code and description are cleared only in the second
    // case.
    if (Visivel || PnlControleTimbrado->Visible()) {
        Panel1->Height = 148;
    } else {
        Panel1->Height = 133;
        if (editando(r)) {
            // Each field is cleared only if it holds a value, which spares a needless write to the
            // record.
            if (!r.FieldByName("ID_PROPRIEDADE_RURAL").IsNull()) r.FieldByName("ID_PROPRIEDADE_RURAL").Clear();
            if (!r.FieldByName("DESC_PROPRIEDADE_RURAL").IsNull()) r.FieldByName("DESC_PROPRIEDADE_RURAL").Clear();
        }
    }
    panel_propriedade->SetVisible(Visivel);
    // On an imported invoice the property can be seen but not changed: the panel follows Visivel,
    // while the edit and its button also need IMPORTADA to be 0.
    const bool importada = r.FieldByName("IMPORTADA").AsFloat() != 0;
    DBEdit32->SetEnabled(Visivel && !importada);
    b_propriedade->SetEnabled(Visivel && !importada);
}

// The properties of the invoice's party: the customer's on a return, else the supplier's; the party's
// code reaches the look-up's query as a bound value.
void TF_Nota_Entrada_Detalhe::b_propriedadeClick(ui::Component*) {
    if (DBEdit32->CanFocus()) DBEdit32->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    data::Query& r = Registro();
    const bool cliente = DBEdit1->DataField() == "CODIGO_CLIENTE";
    // Only the table and column names differ between the two parties, and they come from fixed
    // text. The subquery turns the party's code into its entity, to which the properties belong.
    const std::string sql =
        std::string("SELECT /*PRG #1754*/ P.ID_PROPRIEDADE_RURAL \"Código\", R.INSCRICAO_PRODUTOR \"Inscrição\","
                    " P.DESCRICAO \"Nome\", R.ENDERECO \"Endereço\" FROM KORVA_VEN.V_PROPRIEDADE_RURAL P"
                    " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL R ON R.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL"
                    " WHERE P.ID_ENTIDADE = (SELECT ID_ENTIDADE FROM ") +
        (cliente ? "KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = :PARTE)" : "KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :PARTE)");
    const data::Variant parte = r.FieldByName(cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR").Value();
    const data::Variant escolhida =
        distribuicao::Pesquisa(*p, [&] { return p->Open(sql, 1, 4, 1, shell::forms::pgWordSearch); }, {{"PARTE", parte}});
    if (escolhida.IsNull()) return;
    // The record goes into edit mode only after a property has been chosen, so a cancelled search
    // leaves it alone. The exit then runs as if the code had been typed.
    if (!editando(r)) r.Edit();
    r.FieldByName("ID_PROPRIEDADE_RURAL").SetValue(escolhida);
    DBEdit32Exit(DBEdit32);
}

// Stamped paper: a foreign party takes any number, another needs a registered one.
void TF_Nota_Entrada_Detalhe::DBETimbradoExit(ui::Component*) {
    data::Query& r = Registro();
    if (!editando(r)) return;
    // Without a number, the control id and the expiry date are cleared as well, so they cannot go
    // on describing a number that was removed.
    if (vazio(r.FieldByName("NUMERO_TIMBRADO"))) {
        r.FieldByName("ID_CONTROLE_TIMBRADO").Clear();
        r.FieldByName("DATA_VALIDADE").Clear();
        return;
    }
    // The supplier's code is preferred, and the customer's is used only when the supplier field is
    // empty. The query below looks for the code on both sides, among entities of type E.
    const std::string parte = vazio(r.FieldByName("CODIGO_FORNECEDOR")) ? r.FieldByName("CODIGO_CLIENTE").AsString()
                                                                        : r.FieldByName("CODIGO_FORNECEDOR").AsString();
    const bool estrangeira = !r.Session()
                                  .query("SELECT /*PRG #1754*/ 1 FROM KORVA_VEN.ENTIDADE E"
                                         " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = E.ID_ENTIDADE"
                                         " LEFT JOIN KORVA_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE"
                                         " WHERE E.TIPO_ENTIDADE = 'E'"
                                         " AND ((F.CODIGO_FORNECEDOR = :cgc) OR (C.CODIGO_CLIENTE = :cgc))",
                                         {{"cgc", parte}})
                                  .empty();
    // For a foreign party the typed number stands as it is, and the control id and expiry date are
    // not touched.
    if (estrangeira) return;
    // A number counts as registered in two ways: directly under the invoice's supplier, or under a
    // supplier that shares its entity with the invoice's customer. The second lets a return find
    // paper registered for the same party as a supplier. UNION removes a row found both ways, and
    // the order by expiry puts the earliest first: of two matches ending in March and June, the
    // March one is taken.
    const auto t = r.Session().query(
        "SELECT * FROM (SELECT /*PRG #1754*/ C.ID_CONTROLE_TIMBRADO, C.NUMERO_TIMBRADO, C.DATA_VALIDADE"
        " FROM KORVA_FIS.CONTROLE_TIMBRADO C WHERE C.CODIGO_FORNECEDOR = :F AND C.NUMERO_TIMBRADO = :N"
        " UNION SELECT C.ID_CONTROLE_TIMBRADO, C.NUMERO_TIMBRADO, C.DATA_VALIDADE FROM KORVA_FIS.CONTROLE_TIMBRADO C"
        " JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = C.CODIGO_FORNECEDOR"
        " JOIN KORVA_FIN.CLIENTE CC ON CC.ID_ENTIDADE = F.ID_ENTIDADE"
        " WHERE CC.CODIGO_CLIENTE = :CL AND C.NUMERO_TIMBRADO = :N) X ORDER BY X.DATA_VALIDADE",
        {{"F", valorDe(r.FieldByName("CODIGO_FORNECEDOR").Value())},
         {"CL", valorDe(r.FieldByName("CODIGO_CLIENTE").Value())},
         {"N", valorDe(r.FieldByName("NUMERO_TIMBRADO").Value())}});
    // The refusal ends in an abort, so the reads of row 0 below are reached only when a row
    // exists.
    if (t.empty()) recusaNoEdit(DBETimbrado, "Número Timbrado inválido ou não cadastrado! Por favor, verifique!", ui::mtError);
    r.FieldByName("ID_CONTROLE_TIMBRADO").SetValue(variante(t.rows[0][0]));
    r.FieldByName("DATA_VALIDADE").SetValue(variante(t.rows[0][2]));
}

// The origin invoice of a complement: the company's invoices, of the typed party when there is one.
// Company and party reach the look-up's query as bound values.
void TF_Nota_Entrada_Detalhe::b_NF_OrigemClick(ui::Component*) {
    if (dbNFOrigem->CanFocus()) dbNFOrigem->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    data::Query& r = Registro();
    const bool cliente = DBEdit1->DataField() == "CODIGO_CLIENTE";
    const data::Variant empresa = r.FieldByName("CODIGO_EMPRESA").Value();
    const std::string parte = r.FieldByName(cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR").AsString();
    // Both selects keep the invoice key as their fifth column, and the 5 passed to Open below
    // counts on it. A new column must go after the key, as the CNPJ does in the supplier version.
    std::string sql =
        cliente ? "SELECT /*PRG #1754*/ N.NOTA_ENTRADA \"N° NF\", N.SERIE \"Série\", NVL(N.CODIGO_CLIENTE,N.CODIGO_FORNECEDOR) \"Cliente\","
                  " NVL(C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) \"Razão Social\", N.SEQUENCIAL_NOTA_ENTRADA \"Chave NF\""
                : "SELECT /*PRG #1754*/ N.NOTA_ENTRADA \"N° NF\", N.SERIE \"Série\", NVL(N.CODIGO_FORNECEDOR,N.CODIGO_CLIENTE) \"Fornecedor\","
                  " NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) \"Razão Social\", N.SEQUENCIAL_NOTA_ENTRADA \"Chave NF\", NVL(F.CGC, C.CGC) \"CGC\"";
    sql += " FROM KORVA_MAT.NOTA_ENTRADA N JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA T"
           " ON T.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
           " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
           " LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
           " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA";
    const bool comParte = !parte.empty();
    // The condition and its parameter are added under the same test, so the query never names a
    // PARTE that is not bound. TO_CHAR is there because the party's code is compared as text. With
    // no party typed, the search covers all the company's invoices.
    if (comParte)
        sql += cliente ? " AND TO_CHAR(NVL(N.CODIGO_CLIENTE,N.CODIGO_FORNECEDOR)) = :PARTE"
                       : " AND TO_CHAR(NVL(N.CODIGO_FORNECEDOR,N.CODIGO_CLIENTE)) = :PARTE";
    std::map<std::string, data::Variant> parametros{{"CODIGO_EMPRESA", empresa}};
    if (comParte) parametros["PARTE"] = data::Variant(parte);
    const data::Variant chave =
        distribuicao::Pesquisa(*p, [&] { return p->Open(sql, 5, 1, 1, shell::forms::pgWordSearch); }, parametros);
    if (chave.IsNull()) return;
    // The dialog returns just the key, so the number, series and party are read again from the
    // invoice itself. If the row is no longer there, the record is left unchanged.
    const auto o = r.Session().query(
        "SELECT /*PRG #1754*/ NOTA_ENTRADA, SERIE, CODIGO_CLIENTE, NVL(CODIGO_FORNECEDOR, CODIGO_CLIENTE)"
        " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
        {{"S", chave.AsFloat()}});
    if (o.empty()) return;
    if (!editando(r)) r.Edit();
    r.FieldByName("NOTA_COMPLEMENTO").SetValue(variante(o.rows[0][0]));
    r.FieldByName("SERIE_COMPLEMENTO").SetValue(variante(o.rows[0][1]));
    // Column 2 is the customer's code; column 3 is the supplier's, or the customer's when the
    // invoice has no supplier. The field to fill follows the kind of party DBEdit1 is bound to.
    r.FieldByName(cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR").SetValue(variante(o.rows[0][cliente ? 2 : 3]));
    // The origin invoice may bring a party different from the typed one, or the first one, so the
    // party's exit runs to load its data.
    DBEdit1Exit(DBEdit1);
}

// Requester: the name is read in any state; an inactive entity is refused and code and name stay.
void TF_Nota_Entrada_Detalhe::DBEdit11Exit(ui::Component*) {
    data::Query& r = Registro();
    const data::Variant codigo = r.FieldByName("CODIGO_FUNCIONARIO").Value();
    const data::Variant nome = shell::BuscaValorTabela("KORVA_RH.FUNCIONARIO", "NOME", "CODIGO_FUNCIONARIO", codigo);
    // For an unknown code the look-up gives null, so the name of the previous requester is wiped
    // rather than left beside the new code.
    if (editando(r)) r.FieldByName("NOME").SetValue(nome);
    // An unknown or nameless requester ends here without a message; the active check needs an
    // employee that was found.
    if (nome.IsNull() || nome.AsString().empty()) return;
    const data::Variant entidade = shell::BuscaValorTabela("KORVA_RH.FUNCIONARIO", "ID_ENTIDADE", "CODIGO_FUNCIONARIO", codigo);
    // An employee without an entity is checked as entity 0. Only a result of 0 from the check
    // leads to the refusal.
    if (shell::EntidadeAtiva(entidade.IsNull() ? 0 : entidade.AsFloat()) == 0)
        recusaNoEdit(nullptr, "Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
               ui::mtError);
}

// The CFOP picker offers the natures that fit where the party is: freight notes all entry natures,
// then same state, other state, abroad.
void TF_Nota_Entrada_Detalhe::SpeedButton1Click(ui::Component*) {
    if (Edit1->CanFocus()) Edit1->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    data::Query& r = Registro();
    std::string tipo;
    // For a freight note tipo stays empty, which later leaves the type filter out of the query.
    if (r.FieldByName("EH_FRETE").AsFloat() != 1) {
        const std::string ufEmpresa = r.FieldByName("UF_EMPRESA").AsString();
        const std::string ufParte = r.FieldByName("UF_CLIENTE_FORNECEDOR").AsString();
        // With the company in SP, a party in SP gives DE, one in MG gives FE and one in EX gives
        // EI. Equality is tested first, so two equal values give DE whatever they are, even when
        // both are empty.
        tipo = ufEmpresa == ufParte ? "DE" : ufParte != "EX" ? "FE" : "EI";
    }
    // The type can be joined into the text because it is one of the three literals above or empty;
    // no typed value reaches this query.
    const std::string sql = "SELECT /*PRG #1754*/ NOME \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Código\""
                            " FROM KORVA_MAT.NATUREZA_OPERACAO WHERE OPERACAO = 'E'" +
                            (tipo.empty() ? std::string() : " AND TIPO_NATUREZA = '" + tipo + "'") + " ORDER BY NOME";
    const data::Variant v = p->Open(sql, 2, 1, 1, shell::forms::pgWordSearch);
    if (v.IsNull()) return;
    Edit1->SetText(v.AsString());
    // Setting the text from code is not the user leaving the edit, so its exit handler is called
    // by hand to act on the picked CFOP.
    if (Edit1->OnExit) Edit1->OnExit(Edit1);
}

void TF_Nota_Entrada_Detalhe::Lista_Natureza() {
    const std::string atual = Edit1->Text();
    Registro().Session().query(
        "SELECT /*PRG #1754*/ DISTINCT CODIGO_NATUREZA_OPERACAO FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :nota",
        {{"nota", valorDe(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value())}});
    // The CFOP already shown is put back and the edit's exit runs again, so what that handler
    // derives from the code is refreshed without a new choice by the user.
    Edit1->SetText(atual);
    if (Edit1->OnExit) Edit1->OnExit(Edit1);
}

}  // namespace invoices
