// The entry category of a first-generation header: its look-up, and the exit of the category edit
// that reshapes the form (party mode, numbering, tabs, groups, value fields) and sets the form fields
// the item, payables and occurrence-report code read later; and the value fields and the typed
// series, which follow two of the category's flags and the document model.
#include <cmath>

#include "invoices/CriaControle.h"
#include "invoices/PassosCabecalho.h"
#include "invoices/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Apoio.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace invoices {

using namespace primeira_geracao;

namespace {

// The category's columns the exit reads, in this order.
const char* const kFlags[] = {"SERVICOS", "FRETE", "ESTOQUE", "LIVRO_FISCAL", "CONTA_DEBITO", "SOLICITA_NUMERO_RECEPCAO",
                              "EFD_REGISTROC100", "OBJETO_CUSTO_ITEM_NOTA_ENTRADA", "DEVOLUCAO", "IMPRIME_NOTA_DEVOLUCAO",
                              "INFORMAR_EQUIPAMENTO_ITEM", "NOTA_COMPLEMENTO", "UTILIZA_INVOICE",
                              "SOLICITAR_BOLETIM_OCORRENCIA", "REGISTRO_88_GRF", "VALIDA_COMISSAO", "VALIDA_COMISSAO_COMPRA",
                              "VALIDA_FECHAMENTO_FRETE_COMPRA", "IMPORTACAO", "PORTARIA_CAT108_2013",
                              "EXIGE_ORDEM_COMPRA_ANIMAIS", "RELACIONAR_DOCUMENTOS", "CREDITO_ICMS_ATIVO_PERMANENTE",
                              "POSSUI_RECEPCAO_FISICA", "UTILIZA_QUANTIDADE_CAIXA", "EXIGE_ORDEM_ABASTECIMENTO",
                              "INCLUIR_ESC_PIS_COFINS", "POSSUI_RECEPCAO_MATERIAL", "CREDITO_CIAP", "CONTRATO_DESPESA",
                              "EXIGE_OS_MNT_APLICACAO_DIRETA", "INFORMAR_QTDE_AUX_MOV_ESTOQUE", "OBRIGATORIO_TITULO_PAGAR",
                              "REALIZAR_APONTAMENTO_RET_REM", "NFE_PRODUTOR_RURAL", "NFE_ESTORNO", "ID_MODELO_DOCUMENTO_EFD"};

struct Categoria {
    db::ResultSet linha;
    int flag(const char* nome) const {
        for (std::size_t i = 0; i < std::size(kFlags); ++i)
            if (std::string(kFlags[i]) == nome) {
                const db::Value& v = linha.rows[0][i];
                return v.isNull() ? 0 : int(v.asDouble());
            }
        return 0;
    }
    const db::Value& coluna(std::size_t extra) const { return linha.rows[0][std::size(kFlags) + extra]; }
};

std::string sqlFlags() {
    std::string s = "SELECT /*PRG #1754*/ ";
    for (const char* f : kFlags) s += std::string("CN.") + f + ", ";
    return s +
           "MDE.CODIGO CODIGO_MODELO_DOCUMENTO_EFD, MDE.DESCRICAO DESC_MODELO_DOCUMENTO_EFD,"
           " CASE WHEN MDE.FORMATO_SERIE IS NOT NULL THEN LTRIM(TO_CHAR(TO_NUMBER(MDE.SERIE_PADRAO), MDE.FORMATO_SERIE))"
           " ELSE MDE.SERIE_PADRAO END SERIE_PADRAO"
           " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA CN"
           " LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD MDE ON MDE.ID_MODELO_DOCUMENTO_EFD = CN.ID_MODELO_DOCUMENTO_EFD"
           " WHERE CN.SEQUENCIAL_CATEGORIA_ENTRADA = :CODIGO_CATEGORIA";
}

constexpr const char* kFiltroCategoria =
    " T.ATIVA = 1 AND (T.UTILIZA_PERMISSAO_USUARIO = 0 OR EXISTS (SELECT 1 FROM KORVA_MAT.CATEGORIA_ENTRADA_USUARIO Z"
    " WHERE Z.SEQUENCIAL_CATEGORIA_ENTRADA = T.SEQUENCIAL_CATEGORIA_ENTRADA AND Z.USUARIO = USER))";

void habilitaValor(ui::Control* c, bool sim) {
    c->SetEnabled(sim);
    c->Color_ = sim ? ui::clWindow : ui::clMenu;
}

ui::DBEdit* edit(ui::Component& dono, const char* nome) { return dynamic_cast<ui::DBEdit*>(dono.FindComponent(nome)); }

}  // namespace

void TF_Nota_Entrada_Detalhe::LigaEventosCategoria() {
    DBEdit7 = edit(*this, "DBEditProdutos");
    DBEdit8 = edit(*this, "DBEditDescontos");
    DBEdit6 = edit(*this, "DBEditFrete");
    DBEdit9 = edit(*this, "DBEditDespesas");
    DBEdit10 = DBEditTotal;
    DBEdit3 = DBEditSerie;
    DBEdit6->SetEnabled(false);
    b_categoria->OnClick = [this](ui::Component* s) { b_categoriaClick(s); };
    DBEdit28->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && b_categoria->Enabled()) b_categoria->Click();
    };
    Ganchos.DBEdit28Exit = [](TF_Nota_Entrada_Detalhe& f) { f.DBEdit28Exit(f.DBEdit28); };
    DBEdit7->OnEnter = [this](ui::Component* s) { DBEdit7Enter(s); };
    DBEdit7->OnExit = [this](ui::Component* s) { DBEdit7Exit(s); };
    DBEdit9->OnEnter = [this](ui::Component*) {
        old_despesas_acessorias = apoio::numero(Registro().FieldByName("DESPESAS_ACESSORIAS"));
    };
    DBEdit9->OnExit = [this](ui::Component* s) { DBEdit9Exit(s); };
    DBEdit3->OnExit = [this](ui::Component* s) { DBEdit3Exit(s); };
    // The groups the category shows or hides.
    gbOrdemAbastecimento = cria<ui::GroupBox>(this, "gbOrdemAbastecimento", TabSheetDados, "Ordem de Abastecimento");
    grbContratoDespesas = cria<ui::GroupBox>(this, "grbContratoDespesas", TabSheetDados, "Contrato de Despesas");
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
    Q_EspecieSerie.SQL().SetText(
        "SELECT /*PRG #1754*/ M.ESPECIE_PADRAO, M.SERIE_PADRAO, M.FORMATO_SERIE,"
        " CASE WHEN M.FORMATO_SERIE IS NOT NULL AND M.SERIE_PADRAO IS NOT NULL"
        " THEN LTRIM(TO_CHAR(TO_NUMBER(M.SERIE_PADRAO), M.FORMATO_SERIE)) END SERIE_FORMATADA"
        " FROM KORVA_FIS.MODELO_DOCUMENTO_EFD M WHERE M.CODIGO = :CODIGO");
}

void TF_Nota_Entrada_Detalhe::b_categoriaClick(ui::Component* Sender) {
    data::Query& r = Registro();
    if (editando(r)) {
        r.FieldByName("CODIGO_FUNCIONARIO").Clear();
        r.FieldByName("NOME").Clear();
    }
    if (!DBEdit28->CanFocus()) return;
    DBEdit28->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal;
    if (!p) return;
    p->Query.SQL().SetText(std::string("SELECT /*PRG #1754*/ T.DESCRICAO \"Descrição\", T.SEQUENCIAL_CATEGORIA_ENTRADA \"Código\""
                                       " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA T WHERE") +
                           kFiltroCategoria);
    p->ResultField = 2;
    p->WordSearch = false;
    const data::Variant v = p->Open();
    if (v.IsNull()) return;
    if (!editando(r)) r.Edit();
    r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetValue(v);
    DBEdit28Exit(Sender);
}

void TF_Nota_Entrada_Detalhe::DBEdit28Exit(ui::Component* Sender) {
    if (emSaidaCategoria) return;
    emSaidaCategoria = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{emSaidaCategoria};
    data::Query& r = Registro();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    const bool inserindo = r.State() == data::DataSetState::Insert;
    const db::Value categoria = valorDe(F("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    // C1.
    const auto c1 = r.Session().query(
        "SELECT /*PRG #1754*/ IMPRIME_NOTA_DEVOLUCAO, NOTA_TRANSFERENCIA_ICMS, NFE_ESTORNO FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA"
        " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CODIGO_CATEGORIA",
        {{"CODIGO_CATEGORIA", categoria}});
    if (!c1.empty()) {
        auto n = [&](std::size_t i) { return c1.rows[0][i].isNull() ? 0 : int(c1.rows[0][i].asDouble()); };
        v_atualiza_boletim = n(0) == 0;
        NFE_transferenciaICMS = n(1);
        NFeEstorno = n(2);
    }
    if (!editando(r)) return;
    // C2.
    tsDocumentosRelacionados->TabVisible = false;
    // C3. The category's name; the origin invoice number of the record is left as it is.
    const double atual = categoria.isNull() ? 0 : categoria.asDouble();
    if (inserindo || atual != v_sequencial_categoria_entrada_old) {
        const db::Value nome = r.Session().scalar(
            std::string("SELECT /*PRG #1754*/ T.DESCRICAO FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA T"
                        " WHERE T.SEQUENCIAL_CATEGORIA_ENTRADA = :C AND") + kFiltroCategoria,
            {{"C", categoria}});
        F("NOME_CATEGORIA").SetValue(nome.isNull() ? data::Variant(std::string()) : variante(nome));
        if (nome.isNull()) {
            // An unknown or forbidden category changes nothing else.
            v_sequencial_categoria_entrada_old = atual;
            return;
        }
    }
    // C4.
    Categoria cat{r.Session().query(sqlFlags(), {{"CODIGO_CATEGORIA", categoria}})};
    const bool existe = !cat.linha.empty();
    vInformarQtdeAuxMovEstoque =
        existe && lista_ && lista_->vCalculoFaturamento == "METODO_M" ? cat.flag("INFORMAR_QTDE_AUX_MOV_ESTOQUE") : 0;
    if (existe) {
        // C5.
        vNFE_Produtor_Rural_ = cat.flag("NFE_PRODUTOR_RURAL");
        utiliza_registroc100 = cat.flag("EFD_REGISTROC100");
        vObrigatorioTituloPagar = cat.flag("OBRIGATORIO_TITULO_PAGAR");
        vRealizaApontamentoRetornoNotaRemessa = cat.flag("REALIZAR_APONTAMENTO_RET_REM");
        utilizaQuantidadeCaixa = cat.flag("UTILIZA_QUANTIDADE_CAIXA");
        valida_comissao = cat.flag("VALIDA_COMISSAO") == 1;
        valida_comissao_compra = cat.flag("VALIDA_COMISSAO_COMPRA") == 1;
        valida_fechamento_frete_compra = cat.flag("VALIDA_FECHAMENTO_FRETE_COMPRA") == 1;
        FsolicitarBoletimOcorrencia = cat.flag("SOLICITAR_BOLETIM_OCORRENCIA");
        if (inserindo) {
            F("EH_FRETE").SetAsFloat(cat.flag("FRETE"));
            F("CREDITO_CIAP").SetAsFloat(cat.flag("CREDITO_CIAP"));
            F("EXIGE_OS_MNT_APLICACAO_DIRETA").SetAsFloat(cat.flag("EXIGE_OS_MNT_APLICACAO_DIRETA"));
        }
        poe(F("IMPRIME_NOTA"), data::Variant(double(cat.flag("IMPRIME_NOTA_DEVOLUCAO"))));
        if (inserindo) {
            F("CODIGO_MODELO_DOCUMENTO").SetValue(variante(cat.coluna(0)));
            F("DESCRICAO_MODELO_DOCUMENTO").SetValue(variante(cat.coluna(1)));
            F("ID_MODELO_DOCUMENTO_EFD").SetValue(variante(cat.linha.rows[0][std::size(kFlags) - 1]));
            F("SERIE").SetValue(variante(cat.coluna(2)));
            v_codigo_modelo_documento_old = F("CODIGO_MODELO_DOCUMENTO").AsString();
        }
        v_credito_icms_ativo_permanente = cat.flag("CREDITO_ICMS_ATIVO_PERMANENTE");
        auto reabreParametros = [&] {
            Q_Parametros.Close();
            Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
            Q_Parametros.Open();
        };
        auto parametro = [&](const char* n) { return Q_Parametros.IsEmpty() ? data::Variant() : Q_Parametros.FieldByName(n).Value(); };
        if (vNFE_Produtor_Rural_ == 1) {
            reabreParametros();
            poe(F("ESPECIE"), parametro("ESPECIE_NFE_ENT_PRODUTOR_RURAL"));
            poe(F("SERIE"), parametro("SERIE_NFE_ENT_PRODUTOR_RURAL"));
        }
        // C6.
        const bool ativoPermanente = v_credito_icms_ativo_permanente == 1;
        if (ativoPermanente)
            for (const char* c : {"TOTAL_PRODUTOS", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_SERVICO", "VALOR_TOTAL"})
                F(c).SetAsFloat(0);
        for (ui::Control* e : {static_cast<ui::Control*>(DBEdit7), static_cast<ui::Control*>(DBEdit8),
                               static_cast<ui::Control*>(DBEdit9), static_cast<ui::Control*>(DBEdit29),
                               static_cast<ui::Control*>(DBEdit10)})
            habilitaValor(e, !ativoPermanente);
        for (ui::Control* b : {b_add_titulo, b_modifica_titulo, b_exclui_titulo}) b->SetEnabled(!ativoPermanente);
        DBGrid2->SetEnabled(true);
        // C7.
        PnRecepcao->SetVisible(cat.flag("SOLICITA_NUMERO_RECEPCAO") == 1);
        Estoque = cat.flag("ESTOQUE");
        TabSheetFrete->TabVisible = false;
        if (cat.flag("FRETE") != 1 && !F("UF_DESTINO").IsNull()) F("UF_DESTINO").Clear();
        // C8.
        const bool livro = cat.flag("LIVRO_FISCAL") == 1, debito = cat.flag("CONTA_DEBITO") == 1;
        TabSheetImpostos->TabVisible = livro || debito;
        GrIcmsIpi->SetVisible(livro || cat.flag("INCLUIR_ESC_PIS_COFINS") == 1);
        GrOutrosImpostos->SetVisible(debito);
        TabSheetEquipamento->TabVisible = cat.flag("INFORMAR_EQUIPAMENTO_ITEM") == 1;
        TabInvoice->TabVisible = cat.flag("UTILIZA_INVOICE") == 1;
        // C9.
        const bool boletim = cat.flag("SOLICITAR_BOLETIM_OCORRENCIA") == 1;
        const bool abastecimento = cat.flag("EXIGE_ORDEM_ABASTECIMENTO") == 1;
        const bool contrato = cat.flag("CONTRATO_DESPESA") == 1;
        if (boletim) {
            GroupBox6->SetVisible(true);
            const data::Variant inicio = shell::LerConfiguracao("INICIO_NOVA_DEV_FINANCEIRA");
            GRB_RegraFinanceira->SetVisible(!inicio.IsNull() && !F("DATA_ENTRADA").IsNull() &&
                                            std::floor(F("DATA_ENTRADA").AsDateTime().serial) >=
                                                std::floor(inicio.AsDateTime().serial));
            GroupBox1->SetVisible(false);
            gbOrdemAbastecimento->SetVisible(false);
            solicita_boletim_ocorrencia = 1;
            exige_ordem_abastecimento = 0;
        } else if (abastecimento) {
            gbOrdemAbastecimento->SetVisible(true);
            for (ui::Control* g : {static_cast<ui::Control*>(GroupBox6), static_cast<ui::Control*>(GRB_RegraFinanceira),
                                   static_cast<ui::Control*>(GroupBox1)})
                g->SetVisible(false);
            solicita_boletim_ocorrencia = 0;
            exige_ordem_abastecimento = 1;
        } else if (contrato) {
            grbContratoDespesas->SetVisible(true);
            for (ui::Control* g : {static_cast<ui::Control*>(GroupBox1), static_cast<ui::Control*>(GroupBox6),
                                   static_cast<ui::Control*>(GRB_RegraFinanceira), static_cast<ui::Control*>(gbOrdemAbastecimento),
                                   static_cast<ui::Control*>(gbCartaFrete), static_cast<ui::Control*>(groupOrdemCompraAnimais)})
                g->SetVisible(false);
            solicita_boletim_ocorrencia = exige_ordem_abastecimento = 0;
            contrato_despesa_ = 1;
        } else {
            GroupBox1->SetVisible(true);
            for (ui::Control* g : {static_cast<ui::Control*>(GroupBox6), static_cast<ui::Control*>(GRB_RegraFinanceira),
                                   static_cast<ui::Control*>(gbOrdemAbastecimento)})
                g->SetVisible(false);
            solicita_boletim_ocorrencia = exige_ordem_abastecimento = contrato_despesa_ = 0;
        }
        if (cat.flag("EXIGE_ORDEM_COMPRA_ANIMAIS") == 1) {
            for (ui::Control* g : {static_cast<ui::Control*>(GroupBox6), static_cast<ui::Control*>(GRB_RegraFinanceira),
                                   static_cast<ui::Control*>(GroupBox1)})
                g->SetVisible(false);
            solicita_boletim_ocorrencia = 0;
            groupOrdemCompraAnimais->SetVisible(true);
        }
        // C10.
        const data::Variant custo = shell::LerConfiguracao("UTILIZA_OBJETO_CUSTO_ENTRADA");
        tbsContabil->TabVisible = !custo.IsNull() && custo.AsFloat() == 1;
        // C11.
        const std::string modelo = F("CODIGO_MODELO_DOCUMENTO").AsString();
        const bool transporteModelo = modelo == "57" || modelo == "63" || modelo == "67";
        if (cat.flag("REGISTRO_88_GRF") != 1 && cat.flag("IMPORTACAO") != 1 && cat.flag("NFE_ESTORNO") != 1 &&
            !transporteModelo && NFeEstorno != 1) {
            tbsTransporte->TabVisible = false;
            F("PLACA_VEICULO").EditMask = "";
        } else {
            tbsTransporte->TabVisible = true;
            F("PLACA_VEICULO").EditMask = "LLL 0A00";
        }
        if (tbsTransporte->TabVisible) {
            if (!Q_Parametros.Active()) reabreParametros();
            Q_ModalidadeFrete.Close();
            Q_ModalidadeFrete.Open();
        }
        // C12.
        const bool devolucao = cat.flag("DEVOLUCAO") == 1;
        if (inserindo) numeroProprioProposto = false;
        if (devolucao) {
            Label1->SetCaption("Cliente");
            DBEdit1->SetDataField("CODIGO_CLIENTE");
            DBEdtCNPJPessoa->SetDataField("CGC_CLIENTE");
            DBText1->SetDataField("RAZAO_SOCIAL_CLIENTE");
            if (!F("CODIGO_FORNECEDOR").IsNull()) F("CODIGO_FORNECEDOR").Clear();
            if (inserindo && cat.flag("IMPRIME_NOTA_DEVOLUCAO") == 1) {
                reabreParametros();
                if (apoio::numero(Q_Parametros.FieldByName("CONTROLA_NUMERACAO_NOTA")) == 1) {
                    F("SERIE").SetValue(parametro("SERIE_MATERIA_PRIMA"));
                    F("ESPECIE").SetValue(parametro("ESPECIE_MATERIA_PRIMA"));
                    if (vazio(F("NOTA_ENTRADA"))) {
                        especieProposta = F("ESPECIE").Value();
                        serieProposta = F("SERIE").Value();
                        F("NOTA_ENTRADA").SetAsFloat(ProximaNotaPropria(especieProposta, serieProposta));
                        numeroProprioProposto = true;
                    }
                } else if (lista_ && lista_->Q_Nota_Entrada.FieldByName("SITUACAO").AsString() != "F") {
                    AplicaEspecieSerie(true);
                }
            }
        } else {
            Label1->SetCaption("Fornecedor");
            DBEdit1->SetDataField("CODIGO_FORNECEDOR");
            DBEdtCNPJPessoa->SetDataField("CGC_FORNECEDOR");
            DBText1->SetDataField("RAZAO_SOCIAL_FORNECEDOR");
            if (!F("CODIGO_CLIENTE").IsNull()) F("CODIGO_CLIENTE").Clear();
        }
        // C13.
        const bool complemento = cat.flag("NOTA_COMPLEMENTO") == 1;
        for (ui::Control* c : {static_cast<ui::Control*>(LblNFOrigem), static_cast<ui::Control*>(dbNFOrigem),
                               static_cast<ui::Control*>(b_NF_Origem), static_cast<ui::Control*>(LblSerieComplemento),
                               static_cast<ui::Control*>(dbSerieOrigem)})
            c->SetVisible(complemento);
        if (!complemento) {
            if (!F("NOTA_COMPLEMENTO").IsNull()) F("NOTA_COMPLEMENTO").Clear();
            if (!F("SERIE_COMPLEMENTO").IsNull()) F("SERIE_COMPLEMENTO").Clear();
        }
        // C14.
        const bool propria = lista_ && lista_->utiliza_nfe == 1 && cat.flag("IMPRIME_NOTA_DEVOLUCAO") == 1;
        if (propria) {
            reabreParametros();
            if (inserindo) {
                const char* tipo = vNFE_Produtor_Rural_ == 1 ? "NEP" : devolucao ? "DS" : "NE";
                F("SERIE").SetValue(parametro(devolucao ? "SERIE_DEVOLUCAO_SAIDA" : "SERIE_MATERIA_PRIMA"));
                F("ESPECIE").SetValue(parametro(devolucao ? "ESPECIE_DEVOLUCAO_SAIDA" : "ESPECIE_MATERIA_PRIMA"));
                Q_NumeroNFe.Close();
                Q_NumeroNFe.ParamByName("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
                Q_NumeroNFe.ParamByName("TIPO_NOTA").SetValue(data::Variant(std::string(tipo)));
                Q_NumeroNFe.Open();
                F("NOTA_ENTRADA").SetValue(Q_NumeroNFe.FieldByName("NUMERO_NOTA").Value());
                F("ORIGEM").SetAsString("D");
            }
        } else {
            // A number the module proposed counts as the module's, so that the next proposal is past it.
            if (inserindo) F("ORIGEM").SetAsString(numeroProprioProposto ? "D" : "M");
            if (lista_ && lista_->Q_Nota_Entrada.FieldByName("SITUACAO").AsString() != "F") AplicaEspecieSerie(inserindo);
        }
        for (ui::Control* e : {static_cast<ui::Control*>(DBEditEspecie), static_cast<ui::Control*>(DBEditSerie),
                               static_cast<ui::Control*>(DBEdit4), static_cast<ui::Control*>(DBEdit25),
                               static_cast<ui::Control*>(DBEdit30)})
            e->SetEnabled(!propria);
        // A note the module issues itself takes no typed access key.
        const bool emitida = apoio::numero(F("IMPRIME_NOTA")) == 1;
        DBEdit_ChaveAcessoNFe->SetEnabled(!emitida);
        DBEdit_ChaveAcessoNFe->Color_ = emitida ? ui::clMenu : ui::clWindow;
        // C15.
        tsDocumentosRelacionados->TabVisible = cat.flag("RELACIONAR_DOCUMENTOS") == 1;
        const bool material = cat.flag("POSSUI_RECEPCAO_MATERIAL") == 1;
        grpRecepcaoFisica->SetVisible(cat.flag("POSSUI_RECEPCAO_FISICA") == 1 || boletim || material);
        for (std::size_t i = 1; i <= 5; ++i) grdRecepcaoFisica->Columns[i].Visible = !(grpRecepcaoFisica->Visible() && material);
        for (std::size_t i = 6; i <= 10; ++i)
            grdRecepcaoFisica->Columns[i].Caption = grpRecepcaoFisica->Visible() && material ? "Quantidade" : "Kg";
        // C16.
        v_nf_importacao_cat108 = cat.flag("IMPORTACAO") == 1 && cat.flag("PORTARIA_CAT108_2013") == 1;
    }
    // C17.
    const db::Value obriga = r.Session().scalar(
        "SELECT /*PRG #1754*/ OBRIGATORIO_ORDEM_COMPRA FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
        {{"C", categoria}});
    if (!obriga.isNull()) obriga_ordem_compra = int(obriga.asDouble());
    const db::Value workflow = r.Session().scalar(
        "SELECT /*PRG #1754*/ MAX(NVL(W.ATIVO, 0)) FROM KORVA_GER.GRUPO_WORKFLOW W WHERE W.ID_TABELA_BASE = 1");
    utiliza_workflow = workflow.isNull() ? 0 : int(workflow.asDouble());
    panel_Solicitante->SetVisible(utiliza_workflow == 1 && obriga_ordem_compra == 0 && contrato_despesa_ == 0);
    exibePaineisComissao();
    if (F("CODIGO_MODELO_DOCUMENTO").AsString() == "55" && inserindo) F("ESPECIE").SetAsString("NFe");
    // C18.
    if (Sender == DBEdit28)
        for (ui::Control* c : {static_cast<ui::Control*>(DBEdit4), static_cast<ui::Control*>(DBEdit25),
                               static_cast<ui::Control*>(DBEdit30), static_cast<ui::Control*>(dbNFOrigem),
                               static_cast<ui::Control*>(dbSerieOrigem), static_cast<ui::Control*>(DBEdtCNPJPessoa)})
            if (c->CanFocus() && DBEdit28->Focused()) {
                c->SetFocus();
                break;
            }
    // C19.
    configuraNotaEnergia();
    exibePageControlInferior();
    aplicaModalidadeCategoria();
    v_sequencial_categoria_entrada_old = atual;
    exibeConsultaChaveAcesso();
}

// The next own number of a return the module numbers itself: over the company's outgoing notes and
// its incoming notes it numbered, of the species and series the category gave. The save takes it
// again under the numbering lock with the same species and series, so that this is only the
// proposal shown.
double TF_Nota_Entrada_Detalhe::ProximaNotaPropria(const data::Variant& especie, const data::Variant& serie) {
    data::Query& r = Registro();
    return r.Session()
        .scalar("SELECT /*PRG #1754*/ NVL(MAX(NOTA_SAIDA), 0) + 1 FROM (SELECT NOTA_SAIDA FROM KORVA_MAT.NOTA_SAIDA"
                " WHERE CODIGO_EMPRESA = :E AND ESPECIE = :ESP AND SERIE = :SER UNION ALL SELECT NOTA_ENTRADA"
                " FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = :E AND ESPECIE = :ESP AND SERIE = :SER AND ORIGEM = 'D')",
                {{"E", valorDe(r.FieldByName("CODIGO_EMPRESA").Value())},
                 {"ESP", valorDe(especie)},
                 {"SER", valorDe(serie)}})
        .asDouble();
}

void TF_Nota_Entrada_Detalhe::AntesSituacaoNfe(data::DataSet& ds, bool novo) {
    if (!novo || !numeroProprioProposto) return;
    Registro().Session().execute("BEGIN LOCK TABLE KORVA_MAT.NOTA_SAIDA, KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE; END;");
    ds.FieldByName("NOTA_ENTRADA").SetAsFloat(ProximaNotaPropria(especieProposta, serieProposta));
}

// Species and series of the document model (the producer's ones for a rural-producer NF-e).
void TF_Nota_Entrada_Detalhe::AplicaEspecieSerie(bool comEspecie) {
    data::Query& r = Registro();
    Q_EspecieSerie.Close();
    Q_EspecieSerie.ParamByName("CODIGO").SetValue(r.FieldByName("CODIGO_MODELO_DOCUMENTO").Value());
    Q_EspecieSerie.Open();
    if (!Q_EspecieSerie.IsEmpty()) {
        const data::Field& serie = Q_EspecieSerie.FieldByName("SERIE_PADRAO");
        const data::Field& especie = Q_EspecieSerie.FieldByName("ESPECIE_PADRAO");
        if (comEspecie && !especie.IsNull()) poe(r.FieldByName("ESPECIE"), especie.Value());
        if (!serie.IsNull())
            poe(r.FieldByName("SERIE"), Q_EspecieSerie.FieldByName("FORMATO_SERIE").IsNull()
                                            ? serie.Value()
                                            : Q_EspecieSerie.FieldByName("SERIE_FORMATADA").Value());
    }
    if (vNFE_Produtor_Rural_ == 1 && !Q_Parametros.IsEmpty()) {
        poe(r.FieldByName("ESPECIE"), Q_Parametros.FieldByName("ESPECIE_NFE_ENT_PRODUTOR_RURAL").Value());
        poe(r.FieldByName("SERIE"), Q_Parametros.FieldByName("SERIE_NFE_ENT_PRODUTOR_RURAL").Value());
    }
}

// Values.

void TF_Nota_Entrada_Detalhe::DBEdit7Enter(ui::Component*) {
    data::Query& r = Registro();
    old_total_produtos = apoio::numero(r.FieldByName("TOTAL_PRODUTOS"));
    if (FsolicitarBoletimOcorrencia != 1) return;
    Q_BO.Close();
    Q_BO.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    Q_BO.Open();
    if (!Q_BO.IsEmpty())
        recusa(nullptr,
               "Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada ");
    if (!editando(r)) r.Edit();
    r.FieldByName("TOTAL_PRODUTOS").SetAsFloat(0);
}

void TF_Nota_Entrada_Detalhe::DBEdit7Exit(ui::Component*) {
    data::Query& r = Registro();
    if (!editando(r)) return;
    new_total_produtos = apoio::numero(r.FieldByName("TOTAL_PRODUTOS"));
}

void TF_Nota_Entrada_Detalhe::DBEdit9Exit(ui::Component*) {
    data::Query& r = Registro();
    if (!editando(r)) return;
    new_despesas_acessorias = apoio::numero(r.FieldByName("DESPESAS_ACESSORIAS"));
}

// A typed series takes the document model's format; the typed text reaches the database bound.
void TF_Nota_Entrada_Detalhe::DBEdit3Exit(ui::Component*) {
    data::Query& r = Registro();
    if (!Q_EspecieSerie.Active() || Q_EspecieSerie.IsEmpty() || Q_EspecieSerie.FieldByName("FORMATO_SERIE").IsNull()) return;
    const std::string serie = r.FieldByName("SERIE").AsString();
    if (serie.empty()) return;
    const db::Value formatada = r.Session().scalar(
        "SELECT /*PRG #1754*/ LTRIM(TO_CHAR(TO_NUMBER(:SERIE), FORMATO_SERIE)) FROM KORVA_FIS.MODELO_DOCUMENTO_EFD"
        " WHERE CODIGO = :CODIGO",
        {{"SERIE", serie}, {"CODIGO", r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString()}});
    if (formatada.isNull()) return;
    if (!editando(r)) r.Edit();
    r.FieldByName("SERIE").SetAsString(formatada.asString());
}

}  // namespace invoices
