/*
 * Shows, for reading only, the ICMS, IPI and PIS/COFINS rules identified by three ids, each in its
 * own grid. ChamaTela stores the ids and shows the form modally; the show handler then runs one
 * query per tax and sets the widths of the three boxes. As each query opens, its handler formats
 * the date and rate fields. The constructor must have set up queries, grids and columns before
 * that, and the ids must be stored before the form is shown.
 */
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"

#include "invoices/rules/CriaControle.h"

namespace invoices {

TF_Nota_Entrada_Detalhe_Item_RegrasImposto* F_Nota_Entrada_Detalhe_Item_RegrasImposto = nullptr;

namespace {

// Describes one grid column. The visible flag defaults to true, so an entry gives a third value
// only to hide its column.
struct Linha {
    const char* campo;
    const char* titulo;
    bool visivel = true;
};

// Appends to the columns already there, so it is to be called once per grid. Both the columns and
// the grid are locked, since the rules are only consulted here.
void linhas(ui::DBGrid& g, std::initializer_list<Linha> ls) {
    for (const Linha& l : ls) {
        ui::GridColumn c;
        c.FieldName = l.campo;
        c.Caption = l.titulo;
        c.Visible = l.visivel;
        c.ReadOnly = true;
        g.Columns.push_back(c);
    }
    g.ReadOnly = true;
    g.Options.Editing = false;
}

// Dates with the time of the change; rates with two places.
void formatos(data::DataSet& q, std::initializer_list<const char*> taxas) {
    // The fields are found by type, so a date column that i.* brings in later gets the format
    // without a change here.
    for (int i = 0; i < q.FieldCount(); ++i)
        if (q.Fields(i).DataType() == data::FieldType::DateTime || q.Fields(i).DataType() == data::FieldType::Date)
            q.Fields(i).DisplayFormat = "dd/mm/yyyy hh:mm";
    // Rates are given by name because other numeric fields, such as ids and codes, must not get
    // decimals. A name the query lacks is skipped: 18 shows as 18.00, and a misspelt name simply
    // stays unformatted.
    for (const char* t : taxas)
        if (data::Field* f = q.FindField(t)) f->DisplayFormat = "#,0.00";
}

}  // namespace

// Prepares everything but reads no rule; the queries run when the form is shown, once their ids
// are known.
TF_Nota_Entrada_Detalhe_Item_RegrasImposto::TF_Nota_Entrada_Detalhe_Item_RegrasImposto(ui::Component* owner)
    : ui::Form(owner, "TF_Nota_Entrada_Detalhe_Item_RegrasImposto") {
    SetName("F_Nota_Entrada_Detalhe_Item_RegrasImposto");
    SetCaption("Regras de Impostos de Entrada");
    Width = 1000;
    Height = 600;
    // The category join is an inner one, so a rule without its category gives no row, while the
    // (+) keeps a rule that names no NCM. The decodes turn codes into text: natureza 2 reads
    // "Fabricante", and null or an unlisted code stays blank. For the DIFAL form only 'D' gives
    // the double base; anything else, null included, reads as the single base.
    Q_ICMS.SQL().SetText(
        "select /*PRG #1757*/ 0 selecionado, i.*, c.descricao descricao_categoria, cf.codigo_ncm,\n"
        "       decode(nvl(i.natureza_estabelecimento,0), 1, 'Distribuidor', 2, 'Fabricante', 3, 'Operador "
        "Logístico', 4, 'Importador', null) descricao_natureza,\n"
        "       decode(nvl(i.enquadramento_estabelecimento,0), 1, 'Consumidor', 2, 'Simples Nacional', null) "
        "descricao_enquadramento,\n"
        "       decode(i.difal_forma_calculo,'D', 'Base Dupla (Por Dentro)' ,'Base Única (Por Fora)') "
        "descricao_difal_forma_calculo\n"
        "  from KORVA_FIS.PARAMETRO_IMP_ENT_ICMS i, KORVA_MAT.CATEGORIA_NOTA_ENTRADA c, KORVA_FIS.CLASSIFICACAO_FISCAL cf\n"
        " where c.sequencial_categoria_entrada = i.sequencial_categoria_entrada\n"
        "   and cf.id_classificacao_fiscal (+) = i.id_classificacao_fiscal\n"
        "   and i.id_parametro_imp_ent_icms = :id_parametro_imp_ent_icms");
    // Supplier and NCM are both outer joined: a rule not tied to a supplier still appears, with
    // its company name and CNPJ blank.
    Q_IPI.SQL().SetText(
        "select /*PRG #1757*/ 0 selecionado, i.*, c.descricao descricao_categoria, f.razao_social, f.cgc, cf.codigo_ncm\n"
        "  from KORVA_FIS.PARAMETRO_IMP_ENT_IPI i, KORVA_MAT.CATEGORIA_NOTA_ENTRADA c, KORVA_MAT.FORNECEDOR f,\n"
        "       KORVA_FIS.CLASSIFICACAO_FISCAL cf\n"
        " where c.sequencial_categoria_entrada = i.sequencial_categoria_entrada\n"
        "   and f.id_entidade (+) = i.id_entidade\n"
        "   and cf.id_classificacao_fiscal (+) = i.id_classificacao_fiscal\n"
        "   and i.id_parametro_imp_ent_ipi = :id_parametro_imp_ent_ipi");
    // The enquadramento codes do not mean the same as in the ICMS query: 1 is "Pessoa Jurídica"
    // here and "Consumidor" there, so the two decodes cannot be shared.
    Q_PISCOFINS.SQL().SetText(
        "select /*PRG #1757*/ 0 selecionado, i.*, c.descricao descricao_categoria, f.razao_social, f.cgc, cf.codigo_ncm,\n"
        "       decode(i.enquadramento_estabelecimento, 1, 'Pessoa Jurídica', 2, 'Pessoa Física', 3, 'Consumidor "
        "Final', null) descricao_enquadramento\n"
        "  from KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS i, KORVA_MAT.CATEGORIA_NOTA_ENTRADA c, KORVA_MAT.FORNECEDOR f,\n"
        "       KORVA_FIS.CLASSIFICACAO_FISCAL cf\n"
        " where c.sequencial_categoria_entrada = i.sequencial_categoria_entrada\n"
        "   and f.id_entidade (+) = i.id_entidade\n"
        "   and cf.id_classificacao_fiscal (+) = i.id_classificacao_fiscal\n"
        "   and i.id_parametro_imp_ent_piscofins = :id_parametro_imp_ent_piscofins");
    // A change to these datasets would stay in memory; no update statements are set and nothing
    // here applies them.
    for (data::Query* q : {&Q_ICMS, &Q_IPI, &Q_PISCOFINS}) q->CachedUpdates = true;
    // Formatting waits for the opening, when the fields of the result can be looked up, and is
    // repeated each time the query is opened again. Each tax passes its own list of rate fields.
    Q_ICMS.AfterOpen = [](data::DataSet& q) {
        formatos(q, {"ALIQUOTA", "ALIQUOTA_REDUCAO", "PERC_ST_INTERNO", "PERC_ST_MVA", "PERC_ST_REDUCAO",
                     "ALIQUOTA_DIFERIMENTO", "ALIQUOTA_DIFERENCIAL", "ALIQUOTA_ORIGEM", "ALIQUOTA_ICMS_INTERNO"});
    };
    Q_IPI.AfterOpen = [](data::DataSet& q) { formatos(q, {"ALIQUOTA"}); };
    Q_PISCOFINS.AfterOpen = [](data::DataSet& q) { formatos(q, {"ALIQUOTA_PIS", "ALIQUOTA_COFINS", "CREDITO_PRESUMIDO"}); };
    DS_ICMS.SetDataSet(&Q_ICMS);
    DS_IPI.SetDataSet(&Q_IPI);
    DS_PISCOFINS.SetDataSet(&Q_PISCOFINS);

    // The boxes come first because each grid is created inside its box.
    GroupBoxICMS = cria<ui::GroupBox>(this, "GroupBoxICMS", this, " ICMS ");
    GroupBoxIPI = cria<ui::GroupBox>(this, "GroupBoxIPI", this, " IPI ");
    GroupBoxPISCOFINS = cria<ui::GroupBox>(this, "GroupBoxPISCOFINS", this, " PIS/COFINS ");
    GridICMS = cria<ui::DBGrid>(this, "GridICMS", GroupBoxICMS);
    GridIPI = cria<ui::DBGrid>(this, "GridIPI", GroupBoxIPI);
    GridPISCOFINS = cria<ui::DBGrid>(this, "GridPISCOFINS", GroupBoxPISCOFINS);
    GridICMS->SetDataSource(&DS_ICMS);
    GridIPI->SetDataSource(&DS_IPI);
    GridPISCOFINS->SetDataSource(&DS_PISCOFINS);
    // Where a rule holds a code and the query adds its text, the code column is hidden and the
    // text shown under the same caption, as with the two "Natureza" columns. The field names must
    // match the columns and aliases of the ICMS query; SELECIONADO is its constant 0 and stays
    // hidden.
    linhas(*GridICMS, {{"SELECIONADO", "", false},
                       {"ID_PARAMETRO_IMP_ENT_ICMS", "Código Regra"},
                       {"SEQUENCIAL_CATEGORIA_ENTRADA", "Código Categoria"},
                       {"DESCRICAO_CATEGORIA", "Categoria"},
                       {"UF_ORIGEM", "UF Origem"},
                       {"UF_DESTINO", "UF Destino"},
                       {"NATUREZA_ESTABELECIMENTO", "Natureza", false},
                       {"DESCRICAO_NATUREZA", "Natureza"},
                       {"ENQUADRAMENTO_ESTABELECIMENTO", "Enquadramento", false},
                       {"DESCRICAO_ENQUADRAMENTO", "Enquadramento"},
                       {"ID_CLASSIFICACAO_FISCAL", "NCM", false},
                       {"CODIGO_NCM", "NCM"},
                       {"DATA_INICIAL", "Data Inicial"},
                       {"DATA_FINAL", "Data Final"},
                       {"CODIGO_NATUREZA_OPERACAO", "CFOP"},
                       {"CODIGO_SITUACAO_TRIBUTARIA", "CST"},
                       {"ALIQUOTA", "Alíquota"},
                       {"ALIQUOTA_REDUCAO", "Redução"},
                       {"PERC_ST_INTERNO", "ST Interna"},
                       {"PERC_ST_MVA", "ST MVA"},
                       {"PERC_ST_REDUCAO", "ST Redução"},
                       {"ALIQUOTA_DIFERIMENTO", "Alíquota Diferimento"},
                       {"USUARIO_CRIACAO", "Usuário Criação"},
                       {"DATA_CRIACAO", "Data Criação"},
                       {"USUARIO_ALTERACAO", "Usuário Alteração"},
                       {"DATA_ALTERACAO", "Data Alteração"},
                       {"ALIQUOTA_ORIGEM", "Alíquota Origem"},
                       {"ALIQUOTA_ICMS_INTERNO", "Alíq. ICMS Interno"},
                       {"ALIQUOTA_DIFERENCIAL", "Alíquota Diferencial"},
                       {"DESCRICAO_DIFAL_FORMA_CALCULO", "Forma Cálculo"}});
    // The supplier's id stays visible beside CNPJ and company name, which come from the outer join
    // and are blank when the rule has no supplier. Only the NCM id and the selection column are
    // hidden.
    linhas(*GridIPI, {{"SELECIONADO", "", false},
                      {"ID_PARAMETRO_IMP_ENT_IPI", "Código Regra"},
                      {"SEQUENCIAL_CATEGORIA_ENTRADA", "Código Categoria"},
                      {"DESCRICAO_CATEGORIA", "Categoria"},
                      {"ID_ENTIDADE", "Fornecedor"},
                      {"CGC", "CNPJ"},
                      {"RAZAO_SOCIAL", "Razão Social"},
                      {"ID_CLASSIFICACAO_FISCAL", "NCM", false},
                      {"CODIGO_NCM", "NCM"},
                      {"DATA_INICIAL", "Data Inicial"},
                      {"DATA_FINAL", "Data Final"},
                      {"CODIGO_SITUACAO_TRIBUTARIA", "CST"},
                      {"ALIQUOTA", "Alíquota"},
                      {"USUARIO_CRIACAO", "Usuário Criação"},
                      {"DATA_CRIACAO", "Data Criação"},
                      {"USUARIO_ALTERACAO", "Usuário Alteração"},
                      {"DATA_ALTERACAO", "Data Alteração"}});
    // This tax has two rates where IPI has one, plus the credit base, credit type and presumed
    // credit. The enquadramento and NCM codes are hidden in favour of their texts.
    linhas(*GridPISCOFINS, {{"SELECIONADO", "", false},
                            {"ID_PARAMETRO_IMP_ENT_PISCOFINS", "Código Regra"},
                            {"SEQUENCIAL_CATEGORIA_ENTRADA", "Código Categoria"},
                            {"DESCRICAO_CATEGORIA", "Categoria"},
                            {"ID_ENTIDADE", "Fornecedor"},
                            {"CGC", "CNPJ"},
                            {"RAZAO_SOCIAL", "Razão Social"},
                            {"ENQUADRAMENTO_ESTABELECIMENTO", "Enquadramento", false},
                            {"DESCRICAO_ENQUADRAMENTO", "Enquadramento"},
                            {"ID_CLASSIFICACAO_FISCAL", "NCM", false},
                            {"CODIGO_NCM", "NCM"},
                            {"DATA_INICIAL", "Data Inicial"},
                            {"DATA_FINAL", "Data Final"},
                            {"CODIGO_BASE_CREDITO", "Base de Crédito"},
                            {"CODIGO_TIPO_CREDITO", "Tipo de Crédito"},
                            {"CODIGO_SITUACAO_TRIBUTARIA", "CST"},
                            {"ALIQUOTA_PIS", "Alíquota PIS"},
                            {"ALIQUOTA_COFINS", "Alíquota COFINS"},
                            {"CREDITO_PRESUMIDO", "Crédito Presumido"},
                            {"USUARIO_CRIACAO", "Usuário Criação"},
                            {"DATA_CRIACAO", "Data Criação"},
                            {"USUARIO_ALTERACAO", "Usuário Alteração"},
                            {"DATA_ALTERACAO", "Data Alteração"}});

    B_Sair = cria<ui::SpeedButton>(this, "B_Sair", this, "&Sair");
    B_Sair->Hint = "Fechar a janela";
    // Setting a modal result is what ends the ShowModal call that ChamaTela is waiting in.
    B_Sair->OnClick = [this](ui::Component*) { SetModalResult(ui::mrCancel); };
    // Both steps run at every showing, so a form used again loads the rules of the newest ids.
    OnShow = [this](ui::Component*) {
        FormShow();
        FormResize();
    };
}

// The ids go into the members before ShowModal because the show handler reads them from there; set
// later, the grids would load the earlier rules. The call returns once the user leaves the window.
// An id that matches no rule leaves its grid empty and the other two unaffected.
void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::ChamaTela(double ID_ParametroICMS, double ID_ParametroIPI,
                                                          double ID_ParametroPISCOFINS) {
    vID_ParametroICMS = ID_ParametroICMS;
    vID_ParametroIPI = ID_ParametroIPI;
    vID_ParametroPISCOFINS = ID_ParametroPISCOFINS;
    ShowModal();
    Close();
}

void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::FormShow() {
    // Pairs each query with its id, so a tax added to the form needs its entry here or its grid
    // stays unloaded.
    const std::pair<data::Query*, double> consultas[] = {
        {&Q_ICMS, vID_ParametroICMS}, {&Q_IPI, vID_ParametroIPI}, {&Q_PISCOFINS, vID_ParametroPISCOFINS}};
    for (const auto& [q, id] : consultas) {
        // The query may still be open from an earlier showing; it is closed so that the new id
        // takes effect at the opening.
        q->Close();
        // The parameter is taken by position because its name differs in each query. This holds
        // while each SQL text has a single parameter; another one placed before it would receive
        // the id instead.
        q->GetParams()[0].SetAsFloat(id);
        q->Open();
    }
}

void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::FormResize() {
    // Leaves 100 of the form's width outside the boxes and splits the rest in three: the initial
    // 1000 gives 300 each. The division drops the remainder, so 1100 gives 333.
    const int largura = (Width - 100) / 3;
    for (ui::GroupBox* g : {GroupBoxICMS, GroupBoxIPI, GroupBoxPISCOFINS}) g->Width = largura;
}

}  // namespace invoices
