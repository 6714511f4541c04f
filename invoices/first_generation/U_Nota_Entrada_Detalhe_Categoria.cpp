// The entry category of a first-generation header: its look-up and the exit of the category edit run
// the category engine over this form (party mode, numbering, tabs, groups, value fields, transport,
// and the form fields the item, payables and occurrence-report code read later); and the value
// fields and the typed series, which follow two of the category's flags and the document model.
#include "invoices/rules/CriaControle.h"
#include "invoices/rules/MotorCategoria.h"
#include "invoices/rules/PassosCabecalho.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Apoio.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace invoices {

using namespace primeira_geracao;

namespace {

// Lets a shared category engine work on this form without knowing it: an adapter hands the engine
// the form's queries, its controls and a working copy of its flags. LigaEventosCategoria has to
// run first, because it creates the adapter, wires the edit events and builds many of the
// controls. After that, the category exit, the category search and the model defaults all enter
// through roda, which copies the flags in, runs one step and copies them back. The value and
// series handlers skip the adapter and work directly on the invoice record, recording old and new
// amounts around the total and tax recalculation.
constexpr const char* kFiltroCategoria =
    " T.ATIVA = 1 AND (T.UTILIZA_PERMISSAO_USUARIO = 0 OR EXISTS (SELECT 1 FROM KORVA_MAT.CATEGORIA_ENTRADA_USUARIO Z"
    " WHERE Z.SEQUENCIAL_CATEGORIA_ENTRADA = T.SEQUENCIAL_CATEGORIA_ENTRADA AND Z.USUARIO = USER))";

// The category's columns the exit reads.
std::string sqlFlags() {
    // The user filter is not applied here, so the flags of an inactive or restricted category can
    // still be read by its key; the name look-up and the search are what apply it.
    std::string s = "SELECT /*PRG #1754*/ ";
    // Each name gets the CN prefix and a trailing comma, which is valid only because the model
    // columns appended below always follow. A flag the engine is to read from this statement has
    // to be added to this list.
    for (const char* f :
         {"SERVICOS", "FRETE", "ESTOQUE", "LIVRO_FISCAL", "CONTA_DEBITO", "SOLICITA_NUMERO_RECEPCAO", "EFD_REGISTROC100",
          "OBJETO_CUSTO_ITEM_NOTA_ENTRADA", "DEVOLUCAO", "IMPRIME_NOTA_DEVOLUCAO", "INFORMAR_EQUIPAMENTO_ITEM", "NOTA_COMPLEMENTO",
          "UTILIZA_INVOICE", "SOLICITAR_BOLETIM_OCORRENCIA", "REGISTRO_88_GRF", "VALIDA_COMISSAO", "VALIDA_COMISSAO_COMPRA",
          "VALIDA_FECHAMENTO_FRETE_COMPRA", "IMPORTACAO", "PORTARIA_CAT108_2013", "EXIGE_ORDEM_COMPRA_ANIMAIS",
          "RELACIONAR_DOCUMENTOS", "ID_MODELO_DOCUMENTO_EFD", "CREDITO_ICMS_ATIVO_PERMANENTE", "POSSUI_RECEPCAO_FISICA",
          "UTILIZA_QUANTIDADE_CAIXA", "EXIGE_ORDEM_ABASTECIMENTO", "INCLUIR_ESC_PIS_COFINS", "POSSUI_RECEPCAO_MATERIAL",
          "CREDITO_CIAP", "CONTRATO_DESPESA", "EXIGE_OS_MNT_APLICACAO_DIRETA", "INFORMAR_QTDE_AUX_MOV_ESTOQUE",
          "OBRIGATORIO_TITULO_PAGAR", "REALIZAR_APONTAMENTO_RET_REM", "NFE_PRODUTOR_RURAL", "NFE_ESTORNO",
          "OBRIGATORIO_ORDEM_COMPRA"})
        s += std::string("CN.") + f + ", ";
    // The left join keeps the category's row when it has no document model; the model columns are
    // then null. TO_CHAR reserves a leading blank for the sign, which LTRIM removes: a default
    // series of 1 with the format 000 becomes " 001" and then "001". Without a format the default
    // series is returned as stored.
    return s +
           "MDE.CODIGO CODIGO_MODELO_DOCUMENTO_EFD, MDE.DESCRICAO DESC_MODELO_DOCUMENTO_EFD,"
           " CASE WHEN MDE.FORMATO_SERIE IS NOT NULL THEN LTRIM(TO_CHAR(TO_NUMBER(MDE.SERIE_PADRAO), MDE.FORMATO_SERIE))"
           " ELSE MDE.SERIE_PADRAO END SERIE_PADRAO"
           " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA CN"
           " LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD MDE ON MDE.ID_MODELO_DOCUMENTO_EFD = CN.ID_MODELO_DOCUMENTO_EFD"
           " WHERE CN.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
}

// Gives null when the form has no component of that name or when it is not a DBEdit.
// LigaEventosCategoria uses the results without a check, so the named edits must already exist
// when it runs.
ui::DBEdit* edit(ui::Component& dono, const char* nome) { return dynamic_cast<ui::DBEdit*>(dono.FindComponent(nome)); }

}  // namespace

// The header as the category engine sees it: its controls under the engine's names, its own
// statements, focus order and hooks, and the form fields the other themes read, carried over to
// the engine's flags before a run and back after it.
class CategoriaPrimeiraGeracao final : public CabecalhoCategoria {
public:
    // Only the fixed profile is set here. The controls are not bound yet, because several of them
    // are created after this object; liga picks them up at the start of a run.
    explicit CategoriaPrimeiraGeracao(TF_Nota_Entrada_Detalhe& f) : f_(f) {
        perfilCategoria.sqlCategoria = sqlFlags();
        // Must match the column alias that ends the select list in sqlFlags.
        perfilCategoria.colunaSeriePadrao = "SERIE_PADRAO";
        // The shared filter starts with a blank and refers to the alias T, so a statement that
        // appends it can end in AND or WHERE but must name the category table T. An inactive
        // category, or one the database user has no permission row for when it requires one,
        // returns no name.
        perfilCategoria.sqlNomeCategoria =
            std::string("SELECT /*PRG #1754*/ T.DESCRICAO FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA T"
                        " WHERE T.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA AND") +
            kFiltroCategoria;
        perfilCategoria.recusadaMantemTela = true;
        perfilCategoria.numeroProprioEhEmissaoPropria = true;
        perfilCategoria.regrasOcultamContratoEGado = false;
    }

    // Runs the engine's step with the form's controls and fields.
    // A step the running one starts (the focus it moves leaves the category edit again) works on the
    // flags as they are.
    template <class Passo>
    void roda(Passo&& passo) {
        // A nested step must neither bring the flags in nor take them back. Calling traz here
        // would overwrite what the outer step has already changed with the form's older values,
        // and the outer run still needs its own copy afterwards.
        if (rodando_) {
            passo(*this);
            return;
        }
        // Binding again at each outer run means the engine gets the form's current control
        // pointers, including those assigned after the adapter was built.
        liga();
        traz();
        rodando_ = true;
        // The copy back sits in a destructor so that it also happens when the step throws.
        // Otherwise rodando_ would stay true, and later runs would take the nested path and never
        // exchange flags with the form again.
        struct Devolve {
            CategoriaPrimeiraGeracao& c;
            ~Devolve() {
                c.rodando_ = false;
                // Overwrites the form's fields with the engine's copy, so a value that other code
                // writes to one of these form fields during a run is lost. Form code called from a
                // hook also still reads the values from before the run.
                c.leva();
            }
        } devolve{*this};
        passo(*this);
    }

    data::Query& Registro() const override { return f_.Registro(); }
    FlagsCategoria& Flags() override { return flags_; }
    data::Query& ParametrosEmpresa() override { return f_.Q_Parametros; }
    data::Query& EspecieSerieModelo() override { return f_.Q_EspecieSerie; }
    data::Query& ModalidadeDaCategoria() override { return f_.Q_ModalidadeTransporte; }
    data::Query& TiposDeFrete() override { return f_.Q_ModalidadeFrete; }
    data::Query& EstadosDestino() override { return f_.Q_UF; }
    // Reopens a query for the current invoice, filling only the parameters it declares, so one
    // routine serves queries with different parameter sets. A parameter with no matching record
    // field keeps its earlier value.
    void ReabreDaNota(data::Query& q) override {
        q.Close();
        const struct {
            const char* parametro;
            const char* campo;
        } ligacoes[] = {{"SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA"},
                        {"CODIGO_EMPRESA", "CODIGO_EMPRESA"},
                        {"CODIGO", "CODIGO_MODELO_DOCUMENTO"},
                        {"SEQUENCIAL_CATEGORIA_ENTRADA", "SEQUENCIAL_CATEGORIA_ENTRADA"}};
        for (const auto& l : ligacoes)
            if (data::Param* p = q.GetParams().FindParam(l.parametro))
                if (data::Field* c = Registro().FindField(l.campo)) p->SetValue(c->Value());
        q.Open();
    }
    // Read from the list form's query; a detail form opened without a list gives an empty status.
    // The two getters below fall back in the same way, to 0 and to an empty string.
    std::string SituacaoGravada() const override {
        return f_.lista_ ? f_.lista_->Q_Nota_Entrada.FieldByName("SITUACAO").AsString() : "";
    }
    int UtilizaNfe() const override { return f_.lista_ ? f_.lista_->utiliza_nfe : 0; }
    std::string CalculoFaturamento() const override { return f_.lista_ ? f_.lista_->vCalculoFaturamento : ""; }
    // The same controls serve both parties: they are bound to other fields, not swapped. Only 1
    // selects the client; any other value selects the supplier.
    void HabilitaFornecedorOuCliente(int Tipo) override {
        const bool cliente = Tipo == 1;
        f_.Label1->SetCaption(cliente ? "Cliente" : "Fornecedor");
        f_.DBEdit1->SetDataField(cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR");
        f_.DBEdtCNPJPessoa->SetDataField(cliente ? "CGC_CLIENTE" : "CGC_FORNECEDOR");
        f_.DBText1->SetDataField(cliente ? "RAZAO_SOCIAL_CLIENTE" : "RAZAO_SOCIAL_FORNECEDOR");
    }
    void ExibeChaveAcesso() override { f_.ExibeChaveAcesso(); }
    void ExibeDadosEnergia() override { f_.configuraNotaEnergia(); }
    void exibePageControlInferior() override { f_.exibePageControlInferior(); }
    void AtualizaPainelChave() override { f_.exibeConsultaChaveAcesso(); }
    void AplicaModalidade() override { f_.aplicaModalidadeCategoria(); }
    // The query is closed first so that the new company and note type take effect when it opens
    // again; the number comes from its first row.
    double NumeroNfe(const std::string& tipoNota) override {
        data::Query& q = f_.Q_NumeroNFe;
        q.Close();
        q.ParamByName("CODIGO_EMPRESA").SetValue(Registro().FieldByName("CODIGO_EMPRESA").Value());
        q.ParamByName("TIPO_NOTA").SetValue(data::Variant(tipoNota));
        q.Open();
        return q.FieldByName("NUMERO_NOTA").AsFloat();
    }
    // Keeps the species and series as they are when the return is numbered. AntesSituacaoNfe uses
    // these copies to take the number again, so a later edit of the two fields does not change
    // which numbering it asks for.
    void DevolucaoNumerada() override {
        f_.especieProposta = Registro().FieldByName("ESPECIE").Value();
        f_.serieProposta = Registro().FieldByName("SERIE").Value();
    }
    // Works by position on the eleven columns set in LigaEventosCategoria: 0 is the material and
    // stays untouched, 1 to 5 are the quantities, and 6 to 10 are the weight fields. For a
    // material receipt the quantities are hidden and the weight columns are captioned as
    // quantities, while their bound fields stay the same. Reordering the grid means changing these
    // ranges.
    void ColunasRecepcaoFisica(bool material) override {
        auto& colunas = f_.grdRecepcaoFisica->Columns;
        for (std::size_t i = 1; i <= 5; ++i) colunas[i].Visible = !material;
        for (std::size_t i = 6; i <= 10; ++i) colunas[i].Caption = material ? "Quantidade" : "Kg";
    }
    // Moves to the first control in the list that can take the focus, and only while the category
    // edit still has it, so a focus that has already gone elsewhere is not pulled back. SetFocus
    // makes DBEdit28 fire its exit again, which roda handles as a nested step.
    void FocaAposCategoria() override {
        for (ui::Control* c : std::initializer_list<ui::Control*>{f_.DBEdit4, f_.DBEdit25, f_.DBEdit30, f_.dbNFOrigem,
                                                                  f_.dbSerieOrigem, f_.DBEdtCNPJPessoa})
            if (c->CanFocus() && f_.DBEdit28->Focused()) {
                c->SetFocus();
                return;
            }
    }

private:
    // Maps the engine's control names to this form's. Some targets have two names on the form:
    // DBEdit10 is DBEditTotal and DBEdit3 is DBEditSerie, so the engine and the value handlers act
    // on the same edits.
    void liga() {
        DBEdit28 = f_.DBEdit28;
        edtCNPJFornecedor = f_.DBEdtCNPJPessoa;
        edtNotaEntrada = f_.DBEdit4;
        edtDocumento = f_.DBEdit25;
        edtNumeroComplemento = f_.DBEdit30;
        edtEspecie = f_.DBEditEspecie;
        edtSerie = f_.DBEditSerie;
        edtNotaComplemento = f_.dbNFOrigem;
        edtSerieComplemento = f_.dbSerieOrigem;
        edtTotalProdutos = f_.DBEdit7;
        DBEdit8 = f_.DBEdit8;
        edtDespesas = f_.DBEdit9;
        edtValorServico = f_.DBEdit29;
        edtValorTotal = f_.DBEdit10;
        b_add_vencimento = f_.b_add_titulo;
        b_modifica_vencimento = f_.b_modifica_titulo;
        b_exclui_vencimento = f_.b_exclui_titulo;
        AdicionaVencimento1 = f_.AdicionaVencimento1;
        ModificaVencimento1 = f_.ModificaVencimento1;
        ExcluiVencimento1 = f_.ExcluiVencimento1;
        grdTitulos = f_.DBGrid2;
        tsDocumentosRelacionados = f_.tsDocumentosRelacionados;
        TabSheetFrete = f_.TabSheetFrete;
        TabSheetImpostos = f_.TabSheetImpostos;
        TabSheetEquipamento = f_.TabSheetEquipamento;
        TabInvoice = f_.TabInvoice;
        tsContabil = f_.tbsContabil;
        tsTransporte = f_.tbsTransporte;
        pnlRecepcao = f_.PnRecepcao;
        pnlCustoTopo = f_.Panel9;
        panel_Solicitante = f_.panel_Solicitante;
        PnlContaCorrente = f_.PnlContaCorrente;
        Pnl_FechamentoComissaEntidade = f_.Pnl_FechamentoComissaEntidade;
        lblPnl_FechamentoComissaEntidade = f_.Lb_ComissaoEntidade;
        lblUFDestino = f_.Label63;
        cbUFDestinoLista = f_.DBLookupComboBox1;
        lblNotaComplemento = f_.LblNFOrigem;
        lblSerieComplemento = f_.LblSerieComplemento;
        b_nota_complemento = f_.b_NF_Origem;
        GrIcmsIpi = f_.GrIcmsIpi;
        GrOutros = f_.GrOutrosImpostos;
        gbBoletim = f_.GroupBox6;
        GroupBox1 = f_.GroupBox1;
        gbOrdemAbastecimento = f_.gbOrdemAbastecimento;
        gbContrato = f_.grbContratoDespesas;
        gbCartaFrete = f_.gbCartaFrete;
        gbOrdemCompraAnimais = f_.groupOrdemCompraAnimais;
        gbRecepcaoFisica = f_.grpRecepcaoFisica;
        grpRegraFinanceira = f_.GRB_RegraFinanceira;
        b_boletim = f_.SpeedButton8;
        b_exclui_boletim = f_.SpeedButton9;
        // Transport.
        pnlTransporte = f_.PnlTransporte;
        pnlVolumes = f_.PnlQuantVol;
        lblPlaca = f_.Label18;
        edtPlaca = f_.DBEdit14;
        edtUFPlaca = f_.DBEdit18;
        edtTransportadora = f_.DBEdit13;
        txtTransportadora = f_.DBEdit15;
        lblTransportadora = f_.Label16;
        btnTransportadora = f_.b_transportadora;
        lblModalidade = f_.Label20;
        txtModalidade = f_.DBText18;
        btnModalidade = f_.b_modalidade;
        edtModalidade = f_.DBEdit17;
    }
    // Has to list the same flags as leva. A flag copied only here would lose the engine's change,
    // and one copied only there would overwrite the form with whatever the adapter last held.
    void traz() {
        FlagsCategoria& g = flags_;
        g.v_atualiza_boletim = f_.v_atualiza_boletim;
        g.NFE_transferenciaICMS = f_.NFE_transferenciaICMS;
        g.NFeEstorno = f_.NFeEstorno;
        g.FsolicitarBoletimOcorrencia_ = f_.FsolicitarBoletimOcorrencia;
        g.vInformarQtdeAuxMovEstoque_ = f_.vInformarQtdeAuxMovEstoque;
        g.vNFE_Produtor_Rural_ = f_.vNFE_Produtor_Rural_;
        g.utiliza_registroc100 = f_.utiliza_registroc100;
        g.vObrigatorioTituloPagar = f_.vObrigatorioTituloPagar;
        g.vRealizaApontamentoRetornoNotaRemessa_ = f_.vRealizaApontamentoRetornoNotaRemessa;
        g.utilizaQuantidadeCaixa = f_.utilizaQuantidadeCaixa;
        g.Estoque_ = f_.Estoque;
        g.v_credito_icms_ativo_permanente = f_.v_credito_icms_ativo_permanente;
        g.valida_comissao = f_.valida_comissao;
        g.valida_comissao_compra = f_.valida_comissao_compra;
        g.valida_fechamento_frete_compra = f_.valida_fechamento_frete_compra;
        g.solicita_boletim_ocorrencia_ = f_.solicita_boletim_ocorrencia;
        g.exige_ordem_abastecimento = f_.exige_ordem_abastecimento;
        g.contrato_despesa_ = f_.contrato_despesa_;
        g.v_nf_importacao_cat108 = f_.v_nf_importacao_cat108;
        g.obriga_ordem_compra = f_.obriga_ordem_compra;
        g.utiliza_workflow = f_.utiliza_workflow;
        g.v_codigo_modelo_documento_old = f_.v_codigo_modelo_documento_old;
        g.v_sequencial_categoria_entrada_old = f_.v_sequencial_categoria_entrada_old;
    }
    void leva() {
        const FlagsCategoria& g = flags_;
        f_.v_atualiza_boletim = g.v_atualiza_boletim;
        // The form keeps these three as integers, hence the conversions on the way back;
        // DBEdit7Enter compares FsolicitarBoletimOcorrencia with 1.
        f_.NFE_transferenciaICMS = int(g.NFE_transferenciaICMS);
        f_.NFeEstorno = int(g.NFeEstorno);
        f_.FsolicitarBoletimOcorrencia = int(g.FsolicitarBoletimOcorrencia_);
        f_.vInformarQtdeAuxMovEstoque = g.vInformarQtdeAuxMovEstoque_;
        f_.vNFE_Produtor_Rural_ = g.vNFE_Produtor_Rural_;
        f_.utiliza_registroc100 = g.utiliza_registroc100;
        f_.vObrigatorioTituloPagar = g.vObrigatorioTituloPagar;
        f_.vRealizaApontamentoRetornoNotaRemessa = g.vRealizaApontamentoRetornoNotaRemessa_;
        f_.utilizaQuantidadeCaixa = g.utilizaQuantidadeCaixa;
        f_.Estoque = g.Estoque_;
        f_.v_credito_icms_ativo_permanente = g.v_credito_icms_ativo_permanente;
        f_.valida_comissao = g.valida_comissao;
        f_.valida_comissao_compra = g.valida_comissao_compra;
        f_.valida_fechamento_frete_compra = g.valida_fechamento_frete_compra;
        f_.solicita_boletim_ocorrencia = g.solicita_boletim_ocorrencia_;
        f_.exige_ordem_abastecimento = g.exige_ordem_abastecimento;
        f_.contrato_despesa_ = g.contrato_despesa_;
        f_.v_nf_importacao_cat108 = g.v_nf_importacao_cat108;
        f_.obriga_ordem_compra = g.obriga_ordem_compra;
        f_.utiliza_workflow = g.utiliza_workflow;
        f_.v_codigo_modelo_documento_old = g.v_codigo_modelo_documento_old;
        f_.v_sequencial_categoria_entrada_old = g.v_sequencial_categoria_entrada_old;
    }

    // A plain reference: the form owns the adapter through Categoria_, and the adapter must not be
    // used after the form is gone.
    TF_Nota_Entrada_Detalhe& f_;
    // Lives as long as the adapter, so flags that traz does not refresh keep their value from one
    // run to the next.
    FlagsCategoria flags_;
    bool rodando_ = false;
};


void TF_Nota_Entrada_Detalhe::LigaEventosCategoria() {
    // The aliases come first because the handlers and property settings below go through these
    // pointers. DBEdit28, DBEdit26, DBEdit29, Panel24 and the parent panels and tabs are not
    // created here and must exist beforehand.
    DBEdit7 = edit(*this, "DBEdit7");
    DBEdit8 = edit(*this, "DBEdit8");
    DBEdit6 = edit(*this, "DBEdit6");
    DBEdit9 = edit(*this, "DBEdit9");
    DBEdit10 = DBEditTotal;
    DBEdit3 = DBEditSerie;
    DBEdit6->SetEnabled(false);
    b_categoria->OnClick = [this](ui::Component* s) { b_categoriaClick(s); };
    // VK_F1 + 2 is the F3 key, which works as a shortcut for the category button and respects its
    // disabled state.
    DBEdit28->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && b_categoria->Enabled()) b_categoria->Click();
    };
    Ganchos.DBEdit28Exit = [](TF_Nota_Entrada_Detalhe& f) { f.DBEdit28Exit(f.DBEdit28); };
    Categoria_ = std::make_shared<CategoriaPrimeiraGeracao>(*this);
    // Without a list form the data controls created below get no data source.
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    // The destination state of a freight invoice.
    Q_UF.SQL().SetText(
        "SELECT /*PRG #1754*/ UF FROM (SELECT NULL UF, 0 ORDEM FROM DUAL UNION ALL SELECT E.UF, 1 ORDEM FROM KORVA_MAT.ESTADO E)"
        " ORDER BY ORDEM, UF");
    DS_UF.SetDataSet(&Q_UF);
    Panel9 = cria<ui::Panel>(this, "Panel9", GrCusto);
    Label63 = cria<ui::Label>(this, "Label63", Panel1, "UF Destino");
    DBLookupComboBox1 = cria<ui::DBLookupComboBox>(this, "DBLookupComboBox1", Panel1);
    DBLookupComboBox1->SetDataSource(ds);
    DBLookupComboBox1->SetDataField("UF_DESTINO");
    DBLookupComboBox1->SetListSource(&DS_UF);
    DBLookupComboBox1->SetKeyField("UF");
    DBLookupComboBox1->SetListField("UF");
    Label63->SetVisible(false);
    DBLookupComboBox1->SetVisible(false);
    // The transport tab's carrier label, and the volumes of an import or a reversal note.
    Label16 = cria<ui::Label>(this, "Label16", panelFrete, "Transportadora");
    PnlTransporte = cria<ui::Panel>(this, "PnlTransporte", tbsTransporte);
    PnlQuantVol = cria<ui::Panel>(this, "PnlQuantVol", tbsTransporte);
    PnlQuantVol->SetVisible(false);
    cria<ui::Label>(this, "LabelEspecieVolumes", PnlQuantVol, "Espécie Volumes");
    campoDados(this, "DBEditEspecieVolumes", PnlQuantVol, ds, "ESPECIE_VOLUMES");
    cria<ui::Label>(this, "LabelQuantidadeVolumes", PnlQuantVol, "Quantidade Volumes");
    campoDados(this, "DBEditQuantidadeVolumes", PnlQuantVol, ds, "QUANTIDADE_VOLUMES");
    DBEdit7->OnEnter = [this](ui::Component* s) { DBEdit7Enter(s); };
    DBEdit7->OnExit = [this](ui::Component* s) { DBEdit7Exit(s); };
    // Records the expenses before they are edited; DBEdit9Exit records the value after, giving the
    // old and new pair.
    DBEdit9->OnEnter = [this](ui::Component*) {
        old_despesas_acessorias = apoio::numero(Registro().FieldByName("DESPESAS_ACESSORIAS"));
    };
    DBEdit9->OnExit = [this](ui::Component* s) { DBEdit9Exit(s); };
    DBEdit6->OnExit = [this](ui::Component* s) { DBEdit6Exit(s); };
    DBEdit10->OnEnter = [this](ui::Component* s) { DBEdit10Enter(s); };
    // Leaving the values panel, or the ICMS ST and services values, keeps the total too.
    Panel24->OnExit = [this](ui::Component*) {
        // Here the invoice's status decides, not the record's edit state: with F, C or R the total
        // is left alone, and with any other status it is made again.
        const std::string situacao = Registro().FieldByName("SITUACAO").AsString();
        if (situacao != "F" && situacao != "C" && situacao != "R") Valor_Total(nullptr);
    };
    for (ui::DBEdit* e : {DBEdit26, DBEdit29})
        e->OnExit = [this](ui::Component*) {
            // Merely tabbing through these edits while the record is not being edited leaves the
            // total as it is.
            if (editando(Registro())) Valor_Total(nullptr);
        };
    DBEdit3->OnExit = [this](ui::Component* s) { DBEdit3Exit(s); };
    // The groups the category shows or hides.
    gbOrdemAbastecimento = cria<ui::GroupBox>(this, "gbOrdemAbastecimento", TabSheetDados, "Ordem Abastecimento");
    grbContratoDespesas = cria<ui::GroupBox>(this, "grbContratoDespesas", TabSheetDados, "Contrato Despesas");
    groupOrdemCompraAnimais = cria<ui::GroupBox>(this, "groupOrdemCompraAnimais", TabSheetDados, "Ordem Compra Animais");
    GRB_RegraFinanceira = cria<ui::GroupBox>(this, "GRB_RegraFinanceira", GroupBox6, "Regra Financeira");
    gbCartaFrete = cria<ui::GroupBox>(this, "gbCartaFrete", TabSheetDados, "Carta Frete");
    passos::MontaCartaFrete(this, Q_CartaFrete, DS_CartaFrete, gbCartaFrete,
                            [this]() -> data::DataSet& { return Registro(); }, "##,###,##0.00");
    for (ui::Control* g : {static_cast<ui::Control*>(gbOrdemAbastecimento), static_cast<ui::Control*>(grbContratoDespesas),
                           static_cast<ui::Control*>(groupOrdemCompraAnimais), static_cast<ui::Control*>(GRB_RegraFinanceira)})
        g->SetVisible(false);
    GrIcmsIpi = cria<ui::GroupBox>(this, "GrIcmsIpi", TabSheetImpostos, "ICMS / IPI");
    GrOutrosImpostos = cria<ui::GroupBox>(this, "GrOutrosImpostos", TabSheetImpostos, "Outros Impostos");
    grpRecepcaoFisica = cria<ui::GroupBox>(this, "grpRecepcaoFisica", TabSheetDados, "Recepção Física");
    grpRecepcaoFisica->SetVisible(false);
    grdRecepcaoFisica = cria<ui::DBGrid>(this, "grdRecepcaoFisica", grpRecepcaoFisica);
    grdRecepcaoFisica->ReadOnly = true;
    // The order matters, because ColunasRecepcaoFisica addresses these columns by index.
    grdRecepcaoFisica->Columns = {colunaGrade("Material", "CODIGO_MATERIAL"),
                                  colunaGrade("Qtde. Nota", "QTDE_NOTA"),
                                  colunaGrade("Qtde. Recepção", "QTDE_RECEPCAO"),
                                  colunaGrade("Qtde. Compl.", "QTDE_COMPL"),
                                  colunaGrade("Qtde. Dev.", "QTDE_DEV"),
                                  colunaGrade("Dif. Qtde.", "DIF_QTDE"),
                                  colunaGrade("Kg", "PESO_NOTA"),
                                  colunaGrade("Kg", "PESO_RECEPCAO"),
                                  colunaGrade("Kg", "PESO_COMPL"),
                                  colunaGrade("Kg", "PESO_DEV"),
                                  colunaGrade("Kg", "DIF_PESO")};
    Q_BO.SQL().SetText(
        "SELECT /*PRG #1754*/ B.ID_BOLETIM_OCORRENCIA_DEV, B.SEQUENCIAL_PEDIDO FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B"
        " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    // SERIE_FORMATADA is null unless the model has both a format and a default series. DBEdit3Exit
    // relies on this query being open and reads FORMATO_SERIE from it to decide whether a typed
    // series needs formatting.
    Q_EspecieSerie.SQL().SetText(
        "SELECT /*PRG #1754*/ M.ESPECIE_PADRAO, M.SERIE_PADRAO, M.FORMATO_SERIE,"
        " CASE WHEN M.FORMATO_SERIE IS NOT NULL AND M.SERIE_PADRAO IS NOT NULL"
        " THEN LTRIM(TO_CHAR(TO_NUMBER(M.SERIE_PADRAO), M.FORMATO_SERIE)) END SERIE_FORMATADA"
        " FROM KORVA_FIS.MODELO_DOCUMENTO_EFD M WHERE M.CODIGO = :CODIGO");
}

void TF_Nota_Entrada_Detalhe::b_categoriaClick(ui::Component* Sender) {
    // Uses the same filter as the name look-up, so the search does not offer a category that the
    // look-up would then fail to name.
    const std::string pesquisa =
        std::string("SELECT /*PRG #1754*/ T.DESCRICAO \"Descrição\", T.SEQUENCIAL_CATEGORIA_ENTRADA \"Código\""
                    " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA T WHERE") +
        kFiltroCategoria;
    Categoria_->roda([&](CabecalhoCategoria& t) {
        // The callback applies the chosen category through the ordinary exit. When it fires during
        // this run, it takes the nested path in roda and shares the flags already loaded.
        PesquisaCategoria(t, pesquisa, Sender, [this](ui::Component* s) { DBEdit28Exit(s); });
    });
}

void TF_Nota_Entrada_Detalhe::DBEdit28Exit(ui::Component* Sender) {
    // A new invoice is numbered as a return again only by a category that numbers it now.
    if (Registro().State() == data::DataSetState::Insert && !Categoria_->aplicandoCategoria)
        Categoria_->numeroDevolucaoAtribuido = false;
    Categoria_->roda([Sender](CabecalhoCategoria& t) { AplicaCategoria(t, Sender); });
}

// The number a new return took at the category is taken again under the numbering lock, of the
// species and series the category gave it.
void TF_Nota_Entrada_Detalhe::AntesSituacaoNfe(data::DataSet& ds, bool novo) {
    // Only a new invoice whose number came from the category is renumbered; otherwise the number
    // already in the data set stands.
    if (!novo || !Categoria_->numeroDevolucaoAtribuido) return;
    db::Session& s = Registro().Session();
    // The lock must come before the number is read, and on the same session. Oracle holds it until
    // the transaction ends and makes other writers of the two tables wait, so no other session can
    // insert a note with that number in between.
    s.execute("BEGIN LOCK TABLE KORVA_MAT.NOTA_SAIDA, KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE; END;");
    ds.FieldByName("NOTA_ENTRADA")
        .SetAsFloat(ProximoNumeroDevolucao(s, valorDe(Registro().FieldByName("CODIGO_EMPRESA").Value()), valorDe(especieProposta),
                                           valorDe(serieProposta)));
}

void TF_Nota_Entrada_Detalhe::AplicaEspecieSerie(bool comEspecie) {
    // Goes through roda as well, so the model defaults work with bound controls and current flags
    // even when no category exit has run yet.
    Categoria_->roda([comEspecie](CabecalhoCategoria& t) { AplicaPadroesModelo(t, comEspecie); });
}

// Values.

void TF_Nota_Entrada_Detalhe::DBEdit7Enter(ui::Component*) {
    data::Query& r = Registro();
    // Has to be taken before the field is zeroed below. If the total was 1500, old_total_produtos
    // keeps 1500 while the field shows 0, and DBEdit7Exit later stores the retyped amount as the
    // new total.
    old_total_produtos = apoio::numero(r.FieldByName("TOTAL_PRODUTOS"));
    // Unless the category asks for an occurrence report, entering the field only records the old
    // total.
    if (FsolicitarBoletimOcorrencia != 1) return;
    Q_BO.Close();
    Q_BO.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    Q_BO.Open();
    if (!Q_BO.IsEmpty())
        recusaNoEdit(nullptr,
               "Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada ");
    // Entering the edit can itself start an edit of the record, since the total is cleared to be
    // typed again.
    if (!editando(r)) r.Edit();
    r.FieldByName("TOTAL_PRODUTOS").SetAsFloat(0);
}

// The products total and the expenses keep the invoice's total once there are products; the items'
// taxes follow them, also when the orders' totals run these exits.
void TF_Nota_Entrada_Detalhe::DBEdit7Exit(ui::Component*) {
    data::Query& r = Registro();
    if (!editando(r)) return;
    // With a products total of zero the invoice's total is left as it is, but the new value is
    // still recorded and the items' taxes are still recalculated.
    if (apoio::numero(r.FieldByName("TOTAL_PRODUTOS")) > 0) Valor_Total(nullptr);
    new_total_produtos = apoio::numero(r.FieldByName("TOTAL_PRODUTOS"));
    RecalculaImpostoItens();
}

void TF_Nota_Entrada_Detalhe::DBEdit9Exit(ui::Component*) {
    data::Query& r = Registro();
    if (!editando(r)) return;
    // The new amount is stored before the recalculations, so the old and new pair is complete when
    // RecalculaImpostoItens runs.
    new_despesas_acessorias = apoio::numero(r.FieldByName("DESPESAS_ACESSORIAS"));
    if (apoio::numero(r.FieldByName("TOTAL_PRODUTOS")) > 0) Valor_Total(nullptr);
    RecalculaImpostoItens();
}

// Freight left, total entered: the total is made again from its parts.
void TF_Nota_Entrada_Detalhe::DBEdit6Exit(ui::Component*) {
    if (editando(Registro())) Valor_Total(nullptr);
}

void TF_Nota_Entrada_Detalhe::DBEdit10Enter(ui::Component*) { Valor_Total(nullptr); }

// A typed series takes the document model's format; the typed text reaches the database bound.
void TF_Nota_Entrada_Detalhe::DBEdit3Exit(ui::Component*) {
    data::Query& r = Registro();
    // The series stays as typed when the model query was never opened, found no model, or found a
    // model without a format.
    if (!Q_EspecieSerie.Active() || Q_EspecieSerie.IsEmpty() || Q_EspecieSerie.FieldByName("FORMATO_SERIE").IsNull()) return;
    const std::string serie = r.FieldByName("SERIE").AsString();
    if (serie.empty()) return;
    // With the format 000, a typed 1 is stored as 001. Leaving the field again changes nothing
    // more, because 001 converts to 1 and back to 001. The format is looked up by the invoice's
    // own model code, not taken from the open query.
    const db::Value formatada = r.Session().scalar(
        "SELECT /*PRG #1754*/ LTRIM(TO_CHAR(TO_NUMBER(:SERIE), FORMATO_SERIE)) FROM KORVA_FIS.MODELO_DOCUMENTO_EFD"
        " WHERE CODIGO = :CODIGO",
        {{"SERIE", serie}, {"CODIGO", r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString()}});
    // Null means that no row matched the model code or that the conversion gave nothing; the typed
    // text is then kept.
    if (formatada.isNull()) return;
    // The exit can fire while the record is only being browsed, and the field can be written only
    // in an edit state.
    if (!editando(r)) r.Edit();
    r.FieldByName("SERIE").SetAsString(formatada.asString());
}

}  // namespace invoices
