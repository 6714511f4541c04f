#include "xmlimport/engine/TF_Mapeamento.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "invoices/list/ConferenciaDocumento.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/rules/TelaMapeamentoXml.h"
#include "platform/data/FormatSettings.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "shell/forms/U_Preview.h"
#include "xmlimport/engine/CamposPerfil.h"
#include "xmlimport/engine/Consultas.h"
#include "xmlimport/engine/Documento.h"

namespace xmlimport::engine {

namespace {

using invoices::cria;

// Two material codes are the same material when they are the same number ("10" and "010"), or the
// same text when either is no number.
bool mesmoMaterial(const std::string& a, const std::string& b) {
    auto x = data::TryStrToFloat(a), y = data::TryStrToFloat(b);
    if (x && y) return *x == *y;
    return a == b;
}

FabricaVisualizadorRegras& fabricaVisualizador() {
    static FabricaVisualizadorRegras f;
    return f;
}

ui::Form*& visualizador() {
    static ui::Form* v = nullptr;
    return v;
}

void criaVisualizadorRegras() {
    LiberaVisualizadorRegras();
    visualizador() = fabricaVisualizador()
                         ? fabricaVisualizador()()
                         : ui::createForm<ui::Form>(nullptr, "TF_Nota_Entrada_Detalhe_Item_RegrasImposto");
}

}  // namespace

void InstalaFabricaVisualizadorRegras(FabricaVisualizadorRegras fabrica) { fabricaVisualizador() = std::move(fabrica); }
ui::Form* VisualizadorRegras() { return visualizador(); }
void LiberaVisualizadorRegras() {
    if (ui::Form* v = visualizador()) {
        visualizador() = nullptr;
        v->Free();
    }
}

TF_Mapeamento::TF_Mapeamento(ui::Component* owner, Perfil perfil, ContextoImportacao& contexto)
    : TF_DetailGrid5(owner, DadosPerfil(perfil).classe), perfil_(DadosPerfil(perfil)), contexto_(contexto) {
    SetName(perfil_.componente);
    SetCaption(perfil_.caption);
    B_Novo->SetCaption("&Imprimir Divergencias");
    B_Novo->SetVisible(false);
    Novo1->Visible = false;
    if (perfil_.geracaoAtual) B_Grava->SetCaption("&Importar");
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
    criaTabelas();
    criaConsultas();
    criaTela();
    Dispara(kLigaOrdensDistribuicao);
    Dispara(kMontaRelatorioDivergencia);
    Dispara(kLigaTitulos);
}

TF_Mapeamento::~TF_Mapeamento() {
    // The data sources let go of the tables and statements first (they go before the sources do).
    for (data::DataSource* ds : {&DataSource, &Ds_Titulos, &DS_DocRelacionados, &DS_DistribuicaoCusto, &DS_FormatoST})
        ds->SetDataSet(nullptr);
    for (data::DataSource* ds : {&DS_BO, &DS_OcAnimais, &DS_Titulo_Adiantamento}) ds->SetDataSet(nullptr);
    // No global instance is left pointing at a screen that is gone.
    if (contexto_.Instancia(perfil_.perfil) == this) contexto_.Instancia(perfil_.perfil) = nullptr;
}

// ---- tables and statements ------------------------------------------------------------------

void TF_Mapeamento::criaTabelas() {
    for (const TabelaMemoria& def : CamposDoPerfil(perfil_.perfil).tabelas) {
        auto t = std::make_unique<data::MemTable>(def.nome);
        // The original's in-memory datasets keep as many characters as a field holds.
        t->CutTexts = true;
        for (const CampoMemoria& c : def.campos) {
            data::Field& f = t->AddField(c.nome, c.tipo, c.tamanho,
                                         c.calculado ? data::FieldKind::Calculated : data::FieldKind::Data);
            if (!c.calculado) t->AddFieldDef(c.nome, c.tipo, c.tamanho);
            f.DisplayFormat = c.formato;
            // The item grid's checks wait for the end of the load.
            const bool itens = std::string(def.nome) == "RxMemoryData";
            for (const EventoNomeado& e : c.eventos) {
                const std::string nome = e.tratador;
                if (std::string(e.evento) == "OnChange") {
                    // A change handler that refuses the value (the material's) has already put the field
                    // back: the cell's editor goes too, or every later cell would first retry the text.
                    f.OnChange = [this, nome, itens, lembrado = GanchoLembrado()](data::Field& campo) mutable {
                        try {
                            Dispara(nome, lembrado, &campo, &campo.GetDataSet());
                        } catch (...) {
                            if (itens) largaTextoRecusado(cxGrid1, campo);
                            throw;
                        }
                    };
                } else {
                    f.OnValidate = [this, nome, itens, lembrado = GanchoLembrado()](data::Field& campo) mutable {
                        if (itens && !Confere) return;
                        try {
                            Dispara(nome, lembrado, &campo, &campo.GetDataSet());
                        } catch (...) {
                            if (itens) largaTextoRecusado(cxGrid1, campo);
                            throw;
                        }
                    };
                }
            }
        }
        ligaEventosTabela(*t, def);
        if (std::string(def.nome) == "RxMemoryData") {
            // A code typed into a row (still in edit) updates the list of what is still unmapped too.
            for (const char* nome : {"ProdutoPara", "CfopPara", "IcmsPara", "IpiPara", "CofinsPara"})
                if (data::Field* f = t->FindField(nome))
                    f->OnChange = [this, antes = std::move(f->OnChange)](data::Field& campo) {
                        if (antes) antes(campo);
                        if (!construindoLinhas && lblPendencias && lblPendencias->Visible()) Dispara(kMostraPendencias);
                    };
            // A row completed (or emptied) in the grid updates the list of what is still unmapped.
            t->AfterPost = [this, antes = std::move(t->AfterPost)](data::DataSet& d) {
                if (antes) antes(d);
                if (!construindoLinhas && lblPendencias && lblPendencias->Visible()) Dispara(kMostraPendencias);
            };
        }
        tabelas_[def.nome] = std::move(t);
    }
    RxMemoryData = Tabela("RxMemoryData");
    RxMemoryDataAux = Tabela("RxMemoryDataAux");
    RxMTitulos = Tabela("RxMTitulos");
    RxMDistribuicaoCusto = Tabela("RxMDistribuicaoCusto");
    RxMDistribuicaoCustoAux = Tabela("RxMDistribuicaoCustoAux");
    RxMemoryDocRelacionados = Tabela("RxMemoryDocRelacionados");
    RxMemoryOrdemCompra = Tabela("RxMemoryOrdemCompra");
    RxMemoryBO = Tabela("RxMemoryBO");
    RxMemoryOcAnimais = Tabela("RxMemoryOcAnimais");
    DataSource.SetDataSet(RxMemoryData);
    Ds_Titulos.SetDataSet(RxMTitulos);
    DS_DocRelacionados.SetDataSet(RxMemoryDocRelacionados);
    if (RxMDistribuicaoCusto) DS_DistribuicaoCusto.SetDataSet(RxMDistribuicaoCusto);
}

void TF_Mapeamento::ligaEventosTabela(data::MemTable& t, const TabelaMemoria& def) {
    const bool itens = std::string(def.nome) == "RxMemoryData";
    for (const EventoNomeado& e : def.eventos) {
        const std::string evento = e.evento, nome = e.tratador;
        auto dispara = [this, nome, lembrado = GanchoLembrado()](data::DataSet& d) mutable { Dispara(nome, lembrado, nullptr, &d); };
        if (evento == "AfterOpen") {
            t.AfterOpen = [this, itens, dispara](data::DataSet& d) mutable {
                if (itens && perfil_.formatosAliquotas) {
                    d.FieldByName("AliquotaIcms").DisplayFormat = ",00.00";
                    d.FieldByName("AliquotaIPI").DisplayFormat = ",00.00";
                    d.FieldByName("AliquotaPis").DisplayFormat = ",00.0000";
                    d.FieldByName("AliquotaCofins").DisplayFormat = ",00.0000";
                }
                dispara(d);
            };
        } else if (evento == "OnNewRecord") {
            // A new item row starts with its five rates at 0: plain number fields, found once here
            // (the table's fields live as long as the screen), that take the value as it is; the
            // grid hears of the new row's values once, not once a rate.
            std::vector<data::Field*> aliquotas;
            if (itens && perfil_.aliquotasIniciais)
                for (const char* c : {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"})
                    aliquotas.push_back(&t.FieldByName(c));
            t.OnNewRecord = [dispara, aliquotas = std::move(aliquotas)](data::DataSet& d) mutable {
                if (!aliquotas.empty()) {
                    static const data::Variant zero(0.0);
                    d.DisableControls();
                    try {
                        for (data::Field* f : aliquotas) f->SetValue(zero);
                    } catch (...) {
                        d.EnableControls();
                        throw;
                    }
                    d.EnableControls();
                }
                dispara(d);
            };
        } else if (evento == "AfterScroll") {
            t.AfterScroll = [this, itens, dispara](data::DataSet& d) mutable {
                if (itens) mostraDistribuicao();
                dispara(d);
            };
        } else if (evento == "BeforeInsert") t.BeforeInsert = dispara;
        else if (evento == "BeforeEdit") t.BeforeEdit = dispara;
        else if (evento == "BeforeDelete") t.BeforeDelete = dispara;
        else if (evento == "BeforePost") t.BeforePost = dispara;
        else if (evento == "AfterPost") t.AfterPost = dispara;
        else if (evento == "AfterDelete") t.AfterDelete = dispara;
        else if (evento == "OnCalcFields") t.OnCalcFields = dispara;
        else if (evento == "OnFilterRecord") t.OnFilterRecord = [this, nome](data::DataSet& d) {
            Dispara(nome, nullptr, &d);
            return true;
        };
    }
}

void TF_Mapeamento::criaConsultas() {
    for (const ConsultaNomeada& c : CatalogoConsultas()) {
        bool tem = false;
        for (Perfil p : c.perfis) tem = tem || p == perfil_.perfil;
        if (!tem) continue;
        auto q = std::make_unique<data::Query>(c.nome);
        q->SQL().SetText(c.sql);
        consultas_[c.nome] = std::move(q);
    }
    Q_FormatoST = Consulta("Q_FormatoST");
    Q_Divergencia = Consulta("Q_Divergencia");
    Q_ParametrosMateriais = Consulta("Q_ParametrosMateriais");
    q_CategoriaEntrada = Consulta("q_CategoriaEntrada");
    Q_Almoxarifado = Consulta("Q_Almoxarifado");
    Q_VerificaTransportadora = Consulta("Q_VerificaTransportadora");
    Q_Titulo_Adiantamento = Consulta("Q_Titulo_Adiantamento");
    Q_BuscaNotaEntrada = Consulta("Q_BuscaNotaEntrada");
    Q_BuscaNfe = Consulta("Q_BuscaNfe");
    Q_GravaXML = Consulta("Q_GravaXML");
    if (Q_FormatoST) DS_FormatoST.SetDataSet(Q_FormatoST);
}

data::MemTable* TF_Mapeamento::Tabela(const std::string& nome) const {
    auto it = tabelas_.find(nome);
    return it == tabelas_.end() ? nullptr : it->second.get();
}

data::Query* TF_Mapeamento::Consulta(const std::string& nome) const {
    auto it = consultas_.find(nome);
    return it == consultas_.end() ? nullptr : it->second.get();
}

// ---- controls --------------------------------------------------------------------------------

void TF_Mapeamento::criaTela() {
    Panel_Dados = cria<ui::Panel>(this, "Panel_Dados", this);
    // Each header value is named by the label before it.
    ui::Label* rotulo = cria<ui::Label>(this, "Label_Documento", Panel_Dados, "Nota Entrada");
    L_Documento = cria<ui::Label>(this, "L_Documento", Panel_Dados);
    rotulo->FocusControl = L_Documento;
    rotulo = cria<ui::Label>(this, "Label_Remetente", Panel_Dados, "Remetente");
    L_Remetente = cria<ui::Label>(this, "L_Remetente", Panel_Dados);
    rotulo->FocusControl = L_Remetente;
    rotulo = cria<ui::Label>(this, "Label_Valor", Panel_Dados, "Valor");
    L_Valor = cria<ui::Label>(this, "L_Valor", Panel_Dados);
    rotulo->FocusControl = L_Valor;
    rotulo = cria<ui::Label>(this, "Label_DataEmi", Panel_Dados, "Data Emissão");
    edt_DataEmi = cria<ui::DateEdit>(this, "edt_DataEmi", Panel_Dados);
    rotulo->FocusControl = edt_DataEmi;
    rotulo = cria<ui::Label>(this, "Label_Data", Panel_Dados, "Data Entrada");
    edt_Data = cria<ui::DateEdit>(this, "edt_Data", Panel_Dados);
    rotulo->FocusControl = edt_Data;
    rotulo = cria<ui::Label>(this, "Label_Categoria", Panel_Dados, "Categoria de Entrada");
    edt_CategoriaEntrada = cria<shell::forms::TNumEdit>(this, "edt_CategoriaEntrada", Panel_Dados);
    rotulo->FocusControl = edt_CategoriaEntrada;
    edt_CategoriaEntrada->SetDecimals(0);
    edt_CategoriaEntrada->OnExit = [this](ui::Component* s) { edt_CategoriaEntradaExit(s); };
    ligaEventosCategoria();
    b_Pesquisa = cria<ui::SpeedButton>(this, "b_Pesquisa", Panel_Dados);
    b_Pesquisa->OnClick = [this](ui::Component*) { Dispara("b_PesquisaClick"); };
    lblCategoria = cria<ui::Label>(this, "lblCategoria", Panel_Dados);
    lbPreenchimento = cria<ui::Label>(this, "lbPreenchimento", Panel_Dados,
                                      "* Preencher a Data de Entrada e Categoria para os ítens serem exibidos");
    // Only the current screens keep the prompt up to date; the first generation's have none.
    lbPreenchimento->SetVisible(perfil_.geracaoAtual);
    btnPreview = cria<ui::Button>(this, "btnPreview", Panel_Dados, "&DANFE");
    btnPreview->OnClick = [this](ui::Component*) { Dispara("btnPreviewClick"); };
    btnVisualizaRegrasImpostos = cria<ui::Button>(this, "btnVisualizaRegrasImpostos", this, "Visualizar Regras de Impostos");
    btnVisualizaRegrasImpostos->Hint = "Visualizar Regras de Impostos";
    btnVisualizaRegrasImpostos->SetVisible(false);
    btnVisualizaRegrasImpostos->OnClick = [this](ui::Component*) { Dispara("btnVisualizaRegrasImpostosClick"); };
    if (perfil_.nfe == ModeloNFe::Nfe310) {
        ui::Label* ordem = cria<ui::Label>(this, "Label2", Panel_Dados, "Ordem Compra");
        Memo_OrdemCompra = cria<ui::Memo>(this, "Memo_OrdemCompra", Panel_Dados);
        ordem->FocusControl = Memo_OrdemCompra;
        Memo_OrdemCompra->ReadOnly = true;
        cria<ui::SpeedButton>(this, "B_OrdemCompra", Panel_Dados)->OnClick = [this](ui::Component*) {
            Dispara("B_OrdemCompraClick");
        };
        ui::SpeedButton* limpa = cria<ui::SpeedButton>(this, "B_LimpaOC", Panel_Dados);
        limpa->Hint = "Limpar";
        limpa->OnClick = [this](ui::Component*) { Dispara("B_LimpaOCClick"); };
    }
    if (perfil_.caixasCabecalho) {
        pnTopoDireito = cria<ui::Panel>(this, "pnTopoDireito", Panel_Dados);
        gbBoletimOcorrencia = cria<ui::GroupBox>(this, "gbBoletimOcorrencia", pnTopoDireito, "Boletim Ocorrência");
        gbOrdemCompra = cria<ui::GroupBox>(this, "gbOrdemCompra", pnTopoDireito, "Ordem Compra");
        gbOrdemCompraAnimais = cria<ui::GroupBox>(this, "gbOrdemCompraAnimais", pnTopoDireito, "Ordem Compra Animais");
        gbContratoDespesas = cria<ui::GroupBox>(this, "gbContratoDespesas", pnTopoDireito, "Contrato Despesas");
        for (ui::GroupBox* g : {gbBoletimOcorrencia, gbOrdemCompra, gbOrdemCompraAnimais, gbContratoDespesas})
            g->SetVisible(false);
    }
    if (perfil_.perfil != Perfil::V1)
        cria<ui::Label>(this, "Label8", this, "*Agrupar Qtde: Não somar a quantidade ao fazer a importação");

    ui::Control* paiGrade = this;
    if (perfil_.abertura == QuadroAbertura::PaginasItens) {
        pgcItens = cria<ui::PageControl>(this, "pgcItens", this);
        tsItensNota = cria<ui::TabSheet>(this, "tsItensNota", pgcItens, "Itens Nota");
        tsItensCompra = cria<ui::TabSheet>(this, "tsItensCompra", pgcItens, "Itens Compra");
        paiGrade = tsItensNota;
    }
    cxGrid1 = cria<ui::DBGrid>(this, "cxGrid1", paiGrade);
    criaGrade();
    lblPendencias = cria<ui::Label>(this, "lblPendencias", paiGrade);
    lblPendencias->SetVisible(false);

    grpTituloPagar = cria<ui::GroupBox>(this, "grpTituloPagar", this, "Títulos a Pagar");
    cxGrid2 = cria<ui::DBGrid>(this, "cxGrid2", grpTituloPagar);
    cxGrid2->SetDataSource(&Ds_Titulos);
    pTituloPagar = cria<ui::Panel>(this, "pTituloPagar", grpTituloPagar);
    sbInserirTitulo = cria<ui::SpeedButton>(this, "sbInserirTitulo", pTituloPagar, "Inclui Titulo");
    sbExcluirTitulo = cria<ui::SpeedButton>(this, "sbExcluirTitulo", pTituloPagar, "Exclui Titulo");
    sbInserirTitulo->Hint = "Inclui Titulo";
    sbExcluirTitulo->Hint = "Exclui Titulo";
    sbInserirTitulo->OnClick = [this](ui::Component*) { Dispara("sbInserirTituloClick"); };
    sbExcluirTitulo->OnClick = [this](ui::Component*) { Dispara("sbExcluirTituloClick"); };

    grpDocReferenciados = cria<ui::GroupBox>(this, "grpDocReferenciados", this, "Documentos Referenciados");
    cxGridDocRelacionados = cria<ui::DBGrid>(this, "cxGridDBTableView1", grpDocReferenciados);
    cxGridDocRelacionados->SetDataSource(&DS_DocRelacionados);
    cxGridDocRelacionados->ReadOnly = true;
    if (perfil_.caixasCabecalho) {
        pnlDocRefNaoEncontrado = cria<ui::Panel>(
            this, "pnlDocRefNaoEncontrado", grpDocReferenciados,
            "Documento referenciado não encontrado em Notas Entrada ou a Nota de Entrada não está fechada");
        pnlDocRefNaoEncontrado->SetVisible(false);
    }
    if (perfil_.distribuicaoCusto) {
        GBDistribuicao = cria<ui::GroupBox>(this, "GBDistribuicao", this, "Distribuição Financeira");
        cxGridDBDistribuicaoFinanceira = cria<ui::DBGrid>(this, "cxGridDBDistribuicaoFinanceira", GBDistribuicao);
        cxGridDBDistribuicaoFinanceira->SetDataSource(&DS_DistribuicaoCusto);
        // Shown only while the current item is of direct application: with no item yet there is no
        // material a share could belong to.
        GBDistribuicao->SetVisible(false);
    }
    pnlGerandoNota = cria<ui::Panel>(this, "pnlGerandoNota", this, "Aguarde, criando nota!");
    pnlGerandoNota->SetVisible(false);
}

void TF_Mapeamento::criaGrade() {
    const GradeMapeamento& g = CamposDoPerfil(perfil_.perfil).grade;
    cxGrid1->Bands.assign(g.bandas.begin(), g.bandas.end());
    for (const ColunaGrade& c : g.colunas) {
        ui::GridColumn col;
        col.Caption = c.titulo;
        col.FieldName = c.campo;
        for (std::size_t b = 0; b < g.bandas.size(); ++b)
            if (std::string(g.bandas[b]) == c.banda) col.BandIndex = int(b);
        col.ReadOnly = c.somenteLeitura;
        col.CheckBox = c.marca;
        if (c.memo) col.Properties.Kind = ui::CellEditorKind::Memo;
        if (c.lista) {
            col.Properties.Kind = ui::CellEditorKind::LookupCombo;
            col.Properties.ListSource = &DS_FormatoST;
            col.Properties.KeyFieldNames = "ID";
            col.Properties.ListFieldNames = "DESCRICAO";
        }
        if (c.botao) {
            col.EditButton = true;
            const std::string nome = std::string("cxGrid1DBBandedTableView1") + c.campo + "PropertiesButtonClick";
            col.OnButtonClick = [this, nome](ui::DBGrid&, const ui::GridColumn& coluna) {
                Dispara(nome, nullptr, RxMemoryData, &coluna);
            };
        }
        const std::string valida = std::string("cxGrid1DBBandedTableView1") + c.campo + "PropertiesValidate";
        col.Properties.OnValidate = [this, valida](ui::DBGrid&, const ui::GridColumn& coluna, ui::CellValidation& v) {
            Dispara(valida, nullptr, RxMemoryData, &coluna, &v);
        };
        cxGrid1->Columns.push_back(std::move(col));
    }
    for (const auto& [campo, formato] : g.rodape) cxGrid1->Footer.push_back({campo, ui::SummaryKind::Sum, formato});
    cxGrid1->Options.GoToNextCellOnEnter = true;
    cxGrid1->Options.FocusCellOnTab = true;
    cxGrid1->OnEditKeyDown = [this](ui::DBGrid& grid, const ui::GridColumn& col, int& key, unsigned shift) {
        cxGrid1DBBandedTableView1EditKeyDown(grid, col, key, shift);
    };
    cxGrid1->SetDataSource(&DataSource);
}

// A value the item table refused does not stay in the grid's cell: the cell's editor is let go, so
// the cell shows what the field kept (the value it had before).
void TF_Mapeamento::largaTextoRecusado(ui::DBGrid* grade, const data::Field& campo) {
    if (!grade || !grade->IsEditing()) return;
    const int coluna = grade->Editor().Column;
    if (coluna >= 0 && coluna < int(grade->Columns.size()) &&
        grade->Columns[std::size_t(coluna)].FieldName == campo.FieldName())
        grade->HideEditor(false);
}

// The entry date's and the category edit's events, bound to their handlers' names.
void TF_Mapeamento::ligaEventosCategoria() {
    edt_CategoriaEntrada->OnChange = [this](ui::Component*) { Dispara("edt_CategoriaEntradaChange"); };
    edt_CategoriaEntrada->OnKeyDown = [this](ui::Component*, int& key, unsigned shift) {
        categoriaTecla = key;
        categoriaShift = shift;
        Dispara("edt_CategoriaEntradaKeyDown");
        key = categoriaTecla;
    };
    edt_Data->OnChange = [this](ui::Component*) {
        Dispara("edt_DataPropertiesChange");
        Dispara("edt_DataPropertiesEditValueChanged");
    };
}

// ---- hooks -----------------------------------------------------------------------------------

bool TF_Mapeamento::Dispara(const std::string& nome, data::Field* campo, data::DataSet* tabela,
                            const ui::GridColumn* coluna, ui::CellValidation* validacao) {
    const Gancho* g = BuscaGancho(perfil_.perfil, nome);
    if (!g) {
        semGancho(nome);
        return false;
    }
    (*g)(EventoMapeamento{*this, campo, tabela, coluna, validacao});
    return true;
}

bool TF_Mapeamento::Dispara(const std::string& nome, GanchoLembrado& lembrado, data::Field* campo, data::DataSet* tabela) {
    const Gancho* g = lembrado.Busca(perfil_.perfil, nome);
    if (!g) {
        if (lembrado.PrimeiraFalta()) semGancho(nome);
        return false;
    }
    (*g)(EventoMapeamento{*this, campo, tabela});
    return true;
}

// Once per screen and name: a field event fires for every row.
void TF_Mapeamento::semGancho(const std::string& nome) {
    if (GanchoOpcional(perfil_.perfil, nome) || !semGanchoRelatado_.insert(nome).second) return;
    ui::wiring::report({perfil_.classe, "gancho", nome});
}

std::vector<ui::wiring::Hook> TF_Mapeamento::Hooks() const {
    std::vector<ui::wiring::Hook> hooks;
    std::set<std::string> vistos;
    auto add = [&](const std::string& nome) {
        if (!vistos.insert(nome).second) return;
        hooks.push_back({nome, BuscaGancho(perfil_.perfil, nome) != nullptr, GanchoOpcional(perfil_.perfil, nome)});
    };
    // What the fields of the screen's tables fire, then what is registered (its names of controls'
    // handlers). The tables' own events are reported as they fire: the parts bind some of them on the
    // table directly.
    for (const TabelaMemoria& t : CamposDoPerfil(perfil_.perfil).tabelas)
        for (const CampoMemoria& c : t.campos)
            for (const EventoNomeado& e : c.eventos) add(e.tratador);
    for (const std::string& nome : GanchosRegistrados(perfil_.perfil)) add(nome);
    return hooks;
}

// ---- life cycle ------------------------------------------------------------------------------

void TF_Mapeamento::FormCreate(ui::Component* sender) {
    TF_DetailGrid5::FormCreate(sender);
    Confere = false;
    ExisteRegraNFE = false;
    ExisteRegraCTE = false;
    if (perfil_.baixaModoMultiCte) invoices::ModoImportacaoMultiCTe() = false;
    if (perfil_.criaVisualizadorRegras) criaVisualizadorRegras();
}

void TF_Mapeamento::FormShow(ui::Component* sender) {
    TF_DetailGrid5::FormShow(sender);
    if (perfil_.abertura != QuadroAbertura::Carga) {
        abreQuadro();
        return;
    }
    if (perfil_.geracaoAtual) {
        HabilitaDesabilitaImpostoEntradaAutomatico();
        // A load that fails ends the showing's handler, not the showing: the screen stays up.
        emHandler([this] { CarregaDadosNotaFiscal(); });
        if (pnlDocRefNaoEncontrado) pnlDocRefNaoEncontrado->SetVisible(false);
        return;
    }
    tipoDocumento_ = contexto_.DocumentoCTe() ? "CTe" : "NFe";
    contexto_.TipoDocumento = tipoDocumento_;
    emHandler([this] { carrega(); });
}

void TF_Mapeamento::abreQuadro() {
    const bool grade = perfil_.abertura == QuadroAbertura::GradeTitulos;
    if (grade && Q_FormatoST) {
        Q_FormatoST->Close();
        Q_FormatoST->Open();
    }
    edt_CategoriaEntrada->SetText("");
    tipoDocumento_ = contexto_.DocumentoCTe() ? "CTe" : "NFe";
    contexto_.TipoDocumentoXML = tipoDocumento_;
    const bool nfe = tipoDocumento_ == "NFe";
    if (grade) {
        cxGrid1->Height = nfe ? 262 : 210;
    } else {
        pgcItens->Height = nfe ? 347 : 135;
        tsItensCompra->TabVisible = nfe;
    }
    pTituloPagar->SetVisible(!nfe);
    if (q_CategoriaEntrada) q_CategoriaEntrada->Close();
    reabreVazia(RxMemoryData);
    // The rows built for a category are gone with the grid: the next category the clerk commits
    // builds them again, the one he had typed before included.
    old_Categoria = 0;
    if (grade) reabreVazia(RxMDistribuicaoCusto);
    Q_ParametrosMateriais->Close();
    const data::Variant empresa = contexto_.Empresa();
    Q_ParametrosMateriais->ParamByName("codigo_empresa").SetAsFloat(empresa.IsNull() ? CodigoEmpresa : empresa.AsFloat());
    Q_ParametrosMateriais->Open();
    if (grade) reabreVazia(RxMemoryOrdemCompra);
    if (pgcItens) pgcItens->SetActivePage(tsItensNota);
    // The showing goes on whatever the load does; only a load that ends sets Confere.
    emHandler([this] { carrega(); });
    if (!Confere) return;
    // A screen still hidden (driven, or not up yet) remembers the control for when it shows.
    if (edt_DataEmi->CanFocus()) SetActiveControl(edt_DataEmi);
    else if (edt_Data->CanFocus()) SetActiveControl(edt_Data);
}

void TF_Mapeamento::emHandler(const std::function<void()>& passo) {
    // The batch that drives the screen hears of a failed load itself (it is the row's error);
    // a user's showing reports it through the application's handler and goes on.
    if (ContextoImportacao::ModoLote()) passo();
    else ui::application().Dispatch(this, passo);
}

void TF_Mapeamento::carrega() {
    // Each showing loads the document again, and the checks wait for that load too.
    Confere = false;
    Dispara(kCarregaDocumento);
    Confere = true;
}

void TF_Mapeamento::reabreVazia(data::MemTable* t) {
    if (!t) return;
    t->Close();
    t->Open();
}

void TF_Mapeamento::CarregaDadosNotaFiscal() {
    tipoDocumento_ = nEspecie == "NFE" ? "NFe" : "CTe";
    contexto_.TipoDocumentoXML = tipoDocumento_;
    carrega();
}

void TF_Mapeamento::HabilitaDesabilitaImpostoEntradaAutomatico() { Dispara(kImpostoAutomatico); }

void TF_Mapeamento::FormClose(ui::Component* sender, ui::CloseAction& action) {
    if (perfil_.fechaLibera) action = ui::caFree;
    TF_DetailGrid5::FormClose(sender, action);
}

void TF_Mapeamento::FormDestroy(ui::Component*) {
    if (perfil_.destroiLimpaInstancia && contexto_.Instancia(perfil_.perfil) == this)
        contexto_.Instancia(perfil_.perfil) = nullptr;
}

std::string TF_Mapeamento::TipoDocumentoXML() const {
    if (!tipoDocumento_.empty()) return tipoDocumento_;
    if (perfil_.geracaoAtual) return nEspecie == "NFE" ? "NFe" : "CTe";
    return contexto_.DocumentoCTe() ? "CTe" : "NFe";
}

// ---- the document ----------------------------------------------------------------------------

void TF_Mapeamento::CarregaXml(const std::string& texto) {
    XMLDocument1.setActive(false);
    XMLDocument1.setXml(texto);
}

void TF_Mapeamento::ExecutaWS(const std::string& sEspecie) {
    std::string especie = sEspecie;
    if (especie.empty()) especie = perfil_.geracaoAtual ? nEspecie : (contexto_.DocumentoCTe() ? "CTE" : "NFE");
    DocumentoLigado d;
    if (especie == "NFE") {
        d = LigaNFe(perfil_.nfe, XMLDocument1);
        DocXML = d.raiz;
    } else {
        d = LigaCTe(perfil_.cte, XMLDocument1);
        DocXMLCTe = d.raiz;
        CNPJEmitenteCTe = d.cnpjTomador;
        CNPJTipoCTe = d.tipoTomador;
    }
    CNPJEmitente = d.cnpjEmitente;
    // A document whose Id holds no access key goes no further than its reading.
    if (d.raiz) invoices::ConfereChaveAcesso(d.raiz->dom(), especie != "NFE");
    // The first-generation screens hand the recipient to whoever drives them, every screen to the
    // acquisition dialog that opened it.
    if (!perfil_.geracaoAtual || contexto_.dialogo) contexto_.EntregaDestinatario(d.cnpjDestinatario);
}

// ---- handlers --------------------------------------------------------------------------------

void TF_Mapeamento::B_GravaClick(ui::Component*) { Dispara(kGrava); }

void TF_Mapeamento::edt_CategoriaEntradaExit(ui::Component*) { Dispara(kCategoriaSaida); }

void TF_Mapeamento::B_NovoClick(ui::Component*) {
    Q_Divergencia->Close();
    const data::Variant empresa = contexto_.Empresa();
    Q_Divergencia->ParamByName("CODIGO_EMPRESA").SetAsFloat(perfil_.geracaoAtual || empresa.IsNull() ? CodigoEmpresa
                                                                                                      : empresa.AsFloat());
    Q_Divergencia->ParamByName("DATA_IMPORTACAO").SetAsDateTime(data::DateTime{std::floor(sys::clock().now())});
    Q_Divergencia->Open();
    // The preview goes with the handler, also when it fails.
    ui::Freed<shell::forms::TF_Preview> preview(ui::createForm<shell::forms::TF_Preview>(this));
    preview->Execute(ppRDivergencia);
}

void TF_Mapeamento::cxGrid1DBBandedTableView1EditKeyDown(ui::DBGrid& grid, const ui::GridColumn& column, int& key,
                                                         unsigned) {
    if (key != ui::VK_F1 + 2 || !column.EditButton || !column.OnButtonClick) return;
    // The own material and the four own codes take F3 as their button's key whatever the document and
    // the mode (in automatic mode the tax codes' buttons then open nothing themselves); every other
    // button column answers F3 only on an NF-e in manual mode. One press opens one look-up.
    static const std::set<std::string> teclaDoBotao = {"ProdutoPara", "CfopPara", "IcmsPara", "IpiPara", "CofinsPara"};
    const bool daGrade = TipoDocumentoXML() == "NFe" && !vImpostoEntradaAutomatico;
    if (!daGrade && !teclaDoBotao.count(column.FieldName)) return;
    key = 0;
    column.OnButtonClick(grid, column);
}

data::Variant TF_Mapeamento::abrePesquisa(const std::string& SQL) {
    if (!shell::forms::F_PesquisaGlobal5) throw std::runtime_error("TF_PesquisaGlobal5 não foi criada");
    data::Variant v = shell::forms::F_PesquisaGlobal5->Open(SQL, 1, 2, 3, shell::forms::pgWordSearch, "");
    return v.IsNull() ? data::Variant(std::string()) : v;
}

void TF_Mapeamento::mostraDistribuicao() {
    if (!RxMDistribuicaoCusto || !GBDistribuicao || !RxMemoryData->Active()) return;
    // A new row (its AplicacaoDireta still empty) has no distribution to show.
    const data::Field& aplicacao = RxMemoryData->FieldByName("AplicacaoDireta");
    if (RxMemoryData->IsEmpty() || aplicacao.IsNull() || aplicacao.AsInteger() != 1) {
        GBDistribuicao->SetVisible(false);
        return;
    }
    // The material's rows by comparing codes: a code is a value, never part of a filter text.
    const std::string material = RxMemoryData->FieldByName("ProdutoPara").AsString();
    RxMDistribuicaoCusto->SetFiltered(false);
    RxMDistribuicaoCusto->OnFilterRecord = [material](data::DataSet& d) {
        return mesmoMaterial(d.FieldByName("ProdutoPara").AsString(), material);
    };
    RxMDistribuicaoCusto->SetFiltered(true);
    GBDistribuicao->SetVisible(true);
}

// ---- creation --------------------------------------------------------------------------------

TF_Mapeamento* CriaMapeamento(Perfil perfil, ui::Component* owner, ContextoImportacao& contexto) {
    TF_Mapeamento* f = ui::createForm<TF_Mapeamento>(owner, perfil, contexto);
    contexto.Instancia(perfil) = f;
    return f;
}

}  // namespace xmlimport::engine
