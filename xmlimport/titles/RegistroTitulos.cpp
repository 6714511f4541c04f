// The titles grid and the header boxes on each profile: their controls, and the handlers bound by name.
#include "invoices/rules/CriaControle.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Types.h"
#include "xmlimport/category/Categoria.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/titles/Titulos.h"

namespace xmlimport::titles {

using engine::EventoMapeamento;
using engine::Perfil;
using engine::RegistraGancho;
using engine::TF_Mapeamento;
using invoices::cria;

namespace {

// Function keys have consecutive virtual-key codes, so two past F1 is F3. The grid's key handler
// and the two contract edits compare against it.
constexpr int kF3 = ui::VK_F1 + 2;

// Adapts a handler that wants nothing but the screen to the hook signature, dropping the event's
// table and column. Handlers that read e.tabela or e.coluna can't go through it and are registered
// as they are.
template <class F>
engine::Gancho gancho(F f) {
    return [f](const EventoMapeamento& e) { f(e.tela); };
}

// Starts from the shared grid column and adds the read-only flag. A column made with visivel false
// still belongs to the grid, so its cell text can be read: the advance colouring depends on that.
ui::GridColumn coluna(const char* caption, const char* campo, bool somenteLeitura = false, bool visivel = true) {
    ui::GridColumn c = invoices::colunaGrade(caption, campo, visivel);
    c.ReadOnly = somenteLeitura;
    return c;
}

// Answers for the row the table stands on, not for a row being drawn. The open and non-empty tests
// come first, so the field is not read when there is no current row.
bool adiantamento(TF_Mapeamento& tela) {
    data::MemTable& t = *tela.RxMTitulos;
    return t.Active() && !t.IsEmpty() && t.FieldByName("Adiantamento").AsInteger() == 1;
}

// The titles grid: its columns, the supplier's button and F3, the pop-up items; on the current NF-e
// 4.00 screen the advance rows, read-only and drawn blue.
void ligaGradeTitulos(TF_Mapeamento& tela) {
    // The handlers below outlive this call and hold the screen by pointer, so the screen has to
    // live as long as its grid can raise events.
    TF_Mapeamento* p = &tela;
    const bool v3n = tela.perfil().perfil == Perfil::V3N;
    ui::DBGrid& g = *tela.cxGrid2;
    ui::GridColumn fornecedor = coluna("Fornecedor", "Fornecedor");
    fornecedor.EditButton = true;
    // The string is the key under which RegistraTitulos binds the look-up and must match it letter
    // for letter. The column travels with the event because that hook does nothing without one.
    fornecedor.OnButtonClick = [p](ui::DBGrid&, const ui::GridColumn& c) {
        p->Dispara("cxGrid2DBTableView1FornedeorPropertiesButtonClick", nullptr, p->RxMTitulos, &c);
    };
    ui::GridColumn vencimento = coluna("Data Vencimento", "DataVencimento");
    vencimento.Properties.Kind = ui::CellEditorKind::Date;
    // The list takes copies of the columns, so the supplier's button and the date editor have to
    // be set up before this line; later changes to the locals would not reach the grid.
    g.Columns = {fornecedor, coluna("Razão Social", "RazaoSocial", true), vencimento, coluna("Valor", "Valor"),
                 coluna("Aprovado", "Aprovado", false, false)};
    // Observação shows the text calculaTitulo derives from the flag. Adiantamento is hidden but
    // needed: the draw handler below looks it up among the grid's columns.
    if (v3n) {
        g.Columns.push_back(coluna("Observação", "AdiantamentoDescricao", true));
        g.Columns.push_back(coluna("Adiantamento", "Adiantamento", true, false));
        g.Columns.push_back(coluna("SequencialTitulo", "SequencialTitulo", true, false));
    }
    // The NF-e 2.00 screen's titles grid has no footer; the others sum the values there.
    if (tela.perfil().perfil != Perfil::V1) g.Footer.push_back({"Valor", ui::SummaryKind::Sum, "###,###,###,##0.00"});
    // F3 acts as a click on the button of the column being edited. The key is zeroed once the
    // click has been made, to mark it as used; on a column without a button, or for another key,
    // it passes on unchanged.
    g.OnEditKeyDown = [](ui::DBGrid& grid, const ui::GridColumn& c, int& key, unsigned) {
        if (key != kF3 || !c.EditButton || !c.OnButtonClick) return;
        c.OnButtonClick(grid, c);
        key = 0;
    };
    // The form's grid pop-up: "&Adiciona" and "&Exclui" run the buttons' handlers (disabled with the
    // buttons), "&Modifica" is hidden.
    tela.Adiciona1->OnClick = [p](ui::Component*) { p->Dispara("Adiciona1Click"); };
    tela.Exclui1->OnClick = [p](ui::Component*) { p->Dispara("Exclui1Click"); };
    tela.Modifica1->Visible = false;
    g.PopupMenu = tela.PopupMenu2;
    // What follows depends on the Adiantamento column, which was added above for V3N alone.
    if (!v3n) return;
    // Decided each time an editor opens, from the table's current row. It only ever locks: on an
    // ordinary title the editor keeps whatever the column's own ReadOnly gave it.
    g.OnInitEdit = [p](ui::DBGrid&, const ui::GridColumn&, ui::CellEditor& editor) {
        if (adiantamento(*p)) editor.ReadOnly = true;
    };
    // The order of the assignments sets the precedence: default text colour, then the selected
    // row's colours, then blue for an advance. A selected advance row is therefore blue on the
    // clWindow background.
    g.OnCustomDrawCell = [](ui::DBGrid& grid, ui::CellDraw& c) {
        c.Font.color = ui::clWindowText;
        if (c.Selected) {
            c.Font.color = ui::clBlack;
            c.Background = ui::clWindow;
        }
        // The row's advance flag through its hidden column, without moving the table.
        for (std::size_t i = 0; i < grid.Columns.size(); ++i)
            if (grid.Columns[i].FieldName == "Adiantamento" && grid.CellText(c.Row, int(i)) == "1")
                c.Font.color = ui::clBlue;
    };
}

ui::Label* rotulo(TF_Mapeamento& tela, const char* nome, ui::Control* pai, const char* texto) {
    return cria<ui::Label>(&tela, nome, pai, texto);
}

// Derives the handler's name from the control's: "btnContrato" fires "btnContratoClick". Renaming
// a button therefore means renaming its hook in RegistraTitulos. The name is captured by value
// because the local string is gone when the click comes; a null dica leaves the hint untouched.
ui::SpeedButton* botao(TF_Mapeamento& tela, const char* nome, ui::Control* pai, const char* dica) {
    TF_Mapeamento* p = &tela;
    auto* b = cria<ui::SpeedButton>(&tela, nome, pai);
    if (dica) b->Hint = dica;
    const std::string handler = std::string(nome) + "Click";
    b->OnClick = [p, handler](ui::Component*) { p->Dispara(handler); };
    return b;
}

// The contents of the current NF-e 4.00 screen's header boxes.
void criaCaixas(TF_Mapeamento& tela) {
    TF_Mapeamento* p = &tela;
    tela.DS_BO.SetDataSet(tela.RxMemoryBO);
    tela.grd_BoletimOcorrencia = cria<ui::DBGrid>(&tela, "grd_BoletimOcorrencia", tela.gbBoletimOcorrencia);
    tela.grd_BoletimOcorrencia->ReadOnly = true;
    tela.grd_BoletimOcorrencia->Columns = {coluna("B.O.", "ID_BOLETIM_OCORRENCIA_DEV", true),
                                           coluna("Data", "DATA", true),
                                           coluna("Pedido", "SEQUENCIAL_PEDIDO", true),
                                           coluna("Recepção Física", "DESC_RECEPCAO_FISICA", true, false),
                                           coluna("N.F.", "NF", true),
                                           coluna("Tipo Devolução", "TIPO_DEVOLUCAO", true)};
    tela.grd_BoletimOcorrencia->SetDataSource(&tela.DS_BO);
    tela.btnAdicionaBO = botao(tela, "btnAdicionaBO", tela.gbBoletimOcorrencia, "Adiciona registro ");
    tela.btnExcluiBO = botao(tela, "btnExcluiBO", tela.gbBoletimOcorrencia, "Exclui registro ");
    tela.GRB_RegraFinanceira = cria<ui::GroupBox>(&tela, "GRB_RegraFinanceira", tela.gbBoletimOcorrencia, "Regra Financeira");
    // Starts hidden inside the occurrence box, so showing that box does not by itself show the
    // rule.
    tela.GRB_RegraFinanceira->SetVisible(false);
    tela.cxDB_RegraFinanceira = cria<ui::RadioGroup>(&tela, "cxDB_RegraFinanceira", tela.GRB_RegraFinanceira);
    tela.cxDB_RegraFinanceira->Items = {"Reembolso", "Compensação"};

    tela.DS_OcAnimais.SetDataSet(tela.RxMemoryOcAnimais);
    tela.grd_OrdCompAnimais = cria<ui::DBGrid>(&tela, "grd_OrdCompAnimais", tela.gbOrdemCompraAnimais);
    tela.grd_OrdCompAnimais->ReadOnly = true;
    ui::GridColumn valor = coluna("Valor Total", "VALOR_TOTAL", true);
    // Two sections split by the semicolon: zero and positive values use the first, whose leading
    // space stands where the second puts the minus sign.
    valor.Properties.DisplayFormat = " ,0.00;-,0.00";
    tela.grd_OrdCompAnimais->Columns = {coluna("Número", "ID_ORDEM_COMPRA_GADO", true),
                                        coluna("Pecuarista", "PECUARISTA", true),
                                        coluna("Propriedade", "PROPRIEDADE", true), valor};
    tela.grd_OrdCompAnimais->SetDataSource(&tela.DS_OcAnimais);
    tela.btnAdicionaOcAnimais = botao(tela, "btnAdicionaOcAnimais", tela.gbOrdemCompraAnimais, "Adiciona registro ");
    tela.btnExcluiOcAnimais = botao(tela, "btnExcluiOcAnimais", tela.gbOrdemCompraAnimais, "Exclui registro ");

    ui::GroupBox* c = tela.gbContratoDespesas;
    // Each edit and value of the box is named by the label before it.
    ui::Label* nome = rotulo(tela, "lblContrato", c, "Contrato");
    tela.edtContrato = cria<ui::Edit>(&tela, "edtContrato", c);
    nome->FocusControl = tela.edtContrato;
    tela.btnContrato = botao(tela, "btnContrato", c, nullptr);
    tela.txtContrato = rotulo(tela, "txtContrato", c, "");
    // The same pointer moves on to the next label, so the previous label's FocusControl must be
    // set before this reassignment.
    nome = rotulo(tela, "lblParcela", c, "Parcela");
    tela.edtParcela = cria<ui::Edit>(&tela, "edtParcela", c);
    nome->FocusControl = tela.edtParcela;
    // The instalment edit begins disabled, while its button is left as created.
    tela.edtParcela->SetEnabled(false);
    tela.btnParcela = botao(tela, "btnParcela", c, nullptr);
    nome = rotulo(tela, "lblValor", c, "Valor");
    tela.txtValor = rotulo(tela, "txtValor", c, "");
    nome->FocusControl = tela.txtValor;
    nome = rotulo(tela, "lblVencimento", c, "Vencimento");
    tela.edtDataVencimento = cria<ui::DateEdit>(&tela, "edtDataVencimento", c);
    nome->FocusControl = tela.edtDataVencimento;
    tela.edtContrato->OnExit = [p](ui::Component*) { p->Dispara("edtContratoExit"); };
    tela.edtParcela->OnExit = [p](ui::Component*) { p->Dispara("edtParcelaExit"); };
    tela.edtDataVencimento->OnExit = [p](ui::Component*) { p->Dispara("edtDataVencimentoExit"); };
    // Builds the F3 handler for one button. The pointer is copied when f3 is called, so both
    // buttons must already exist at the two calls below. A disabled button ignores the key.
    const auto f3 = [](ui::SpeedButton* b) {
        return [b](ui::Component*, int& key, unsigned) {
            if (key == kF3 && b->Enabled()) b->Click();
        };
    };
    tela.edtContrato->OnKeyDown = f3(tela.btnContrato);
    tela.edtParcela->OnKeyDown = f3(tela.btnParcela);

    // A screen may have no such query, and then nothing is bound. The formats are applied after
    // each opening, and FindField lets a result lacking one of the three fields pass without an
    // error.
    if (data::Query* q = tela.Q_Titulo_Adiantamento) {
        tela.DS_Titulo_Adiantamento.SetDataSet(q);
        q->AfterOpen = [](data::DataSet& d) {
            for (const char* campo : {"VALOR", "VALOR_ABERTO", "RESSARCIMENTO_ABERTO"})
                if (data::Field* f = d.FindField(campo)) f->DisplayFormat = ",0.00";
        };
    }
}

// Every profile gets the grid; the header boxes need V3N and an existing occurrence box. That one
// test stands for the three group boxes, as criaCaixas uses the other two without checking them.
void ligaTitulos(TF_Mapeamento& tela) {
    ligaGradeTitulos(tela);
    if (tela.perfil().perfil == Perfil::V3N && tela.gbBoletimOcorrencia) criaCaixas(tela);
}

// Defaults for a new row. GeradorTitulos::Acrescenta writes its counter over Sequencial but does
// not touch Adiantamento, so this 0 is what marks its rows as ordinary titles, left out of
// somaAdiantamentos.
void novoTitulo(const EventoMapeamento& e) {
    e.tabela->FieldByName("Adiantamento").SetAsInteger(0);
    e.tabela->FieldByName("Sequencial").SetAsInteger(0);
}

// Recomputes the text from the flag, so the two can't disagree: 1 gives "Adiantamento", anything
// else an empty text.
void calculaTitulo(const EventoMapeamento& e) {
    e.tabela->FieldByName("AdiantamentoDescricao")
        .SetAsString(e.tabela->FieldByName("Adiantamento").AsInteger() == 1 ? "Adiantamento" : "");
}

}  // namespace

// Binds names to handlers without touching a control; the controls are wired when the kLigaTitulos
// hook runs for a screen. The first group goes to every profile, the second to V3N, the one
// profile for which criaCaixas creates the boxes that fire those names.
void RegistraTitulos() {
    for (Perfil p : engine::TodosPerfis()) {
        RegistraGancho(p, engine::kLigaTitulos, gancho(ligaTitulos));
        RegistraGancho(p, category::kGeraTitulosAutomaticos, gancho(geraTitulosAutomaticos));
        RegistraGancho(p, "sbInserirTituloClick", gancho(sbInserirTituloClick));
        RegistraGancho(p, "sbExcluirTituloClick", gancho(sbExcluirTituloClick));
        // The pop-up items run the buttons' handlers; they are enabled and disabled with the buttons.
        RegistraGancho(p, "Adiciona1Click", gancho(sbInserirTituloClick));
        RegistraGancho(p, "Exclui1Click", gancho(sbExcluirTituloClick));
        RegistraGancho(p, "cxGrid2DBTableView1FornedeorPropertiesButtonClick", [](const EventoMapeamento& e) {
            if (e.coluna) pesquisaFornecedorTitulo(e.tela);
        });
        // Also bound to the referenced documents' Nota (V3N, V2N), where it checks the current title.
        RegistraGancho(p, "RxMTitulosfornecedorChange", [](const EventoMapeamento& e) {
            // The second argument is true when the event names no table or names the titles table.
            // A change in a referenced document brings another table, so it arrives as false and a
            // title already carrying that supplier's name is left alone.
            RxMTitulosfornecedorChange(e.tela, e.tabela == nullptr || e.tabela == e.tela.RxMTitulos);
        });
    }
    const Perfil v = Perfil::V3N;
    // This hook and the next are passed without gancho because they write to the event's table.
    RegistraGancho(v, "RxMTitulosNewRecord", novoTitulo);
    RegistraGancho(v, "RxMTitulosCalcFields", calculaTitulo);
    RegistraGancho(v, category::kLimpaDadosCategoria, gancho(limpaDadosCategoria));
    RegistraGancho(v, category::kConfiguraPaineisCategoria, gancho(configuraPaineisCategoria));
    // From here on the names are those fired by the buttons made in botao and by the OnExit
    // handlers of criaCaixas; both sides must stay spelled alike.
    RegistraGancho(v, "btnAdicionaBOClick", gancho(btnAdicionaBOClick));
    RegistraGancho(v, "btnExcluiBOClick", gancho(btnExcluiBOClick));
    RegistraGancho(v, "btnAdicionaOcAnimaisClick", gancho(btnAdicionaOcAnimaisClick));
    RegistraGancho(v, "btnExcluiOcAnimaisClick", gancho(btnExcluiOcAnimaisClick));
    RegistraGancho(v, "btnContratoClick", gancho(btnContratoClick));
    RegistraGancho(v, "edtContratoExit", gancho(edtContratoExit));
    RegistraGancho(v, "btnParcelaClick", gancho(btnParcelaClick));
    RegistraGancho(v, "edtParcelaExit", gancho(edtParcelaExit));
    RegistraGancho(v, "edtDataVencimentoExit", gancho(edtDataVencimentoExit));
}

}  // namespace xmlimport::titles
