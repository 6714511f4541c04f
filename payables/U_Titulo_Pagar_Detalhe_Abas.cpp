// The controls, statements and events of the detail form's modality, occurrence, attachment and
// history tabs, and their places in the show.
#include <cmath>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "shell/U_KORVA.h"
#include "shell/forms/RotulosCampos.h"

namespace payables {

// Prepares the detail form's tabs for payment modalities, occurrences, attachments, payment
// history, conversions and cancelled payments. One setup method gives the queries their
// statements, ties update statements and event handlers to them, and creates the missing controls
// or completes those already built. The setup itself opens no query: it hooks functions into show
// steps 8, 10, 18 and 20, which run when a title is displayed. Texts about the title read the
// browse's data source directly, so they follow its current row without a copy. The tabs, grids
// and buttons it dereferences must exist beforehand, and a second run would create its controls
// again.
const char* SqlHistoricoPagamento();
// Declared outside the unnamed namespace to keep external linkage; moved inside it, each name
// would become a separate local function with no definition.
const char* SqlMoedasPagamento();
const char* SqlResumoPagamento();

namespace {

// VALOR_TOTAL leaves out modality rows that have an electronic payment item returned as 'R';
// VALOR_MODALIDADE_BAIXADA sums the rows that a PAGAMENTO_TITULO record refers to. With rows of
// 100 and 50, where the 50 came back 'R' and the 100 has a payment, the results are 100 and 100.
// EXISTS counts a row once however many items or payments it has, which a join would not. The
// outer SUM has no GROUP BY, so a title without modalities still yields one row, with zeros
// through NVL.
const char* const kSqlTotalModalidade =
    "SELECT /*PRG #4044*/\n"
    "       NVL(SUM(M.VALOR), 0)\n"
    "     - NVL((SELECT SUM(X.VALOR) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE X\n"
    "             WHERE X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
    "               AND EXISTS (SELECT 1 FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I\n"
    "                            WHERE I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE AND I.RETORNO = 'R')), 0)\n"
    "       VALOR_TOTAL,\n"
    "       NVL((SELECT SUM(X.VALOR) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE X\n"
    "             WHERE X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
    "               AND EXISTS (SELECT 1 FROM KORVA_FIN.PAGAMENTO_TITULO P\n"
    "                            WHERE P.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE)), 0)\n"
    "       VALOR_MODALIDADE_BAIXADA\n"
    "  FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M\n"
    " WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";

// Reversals in red, the other rows in black; the selected cell of the focused grid in white.
void coresBaixa(ui::DBGrid& g, ui::CellDraw& c, data::DataSet& ds) {
    // The field is read only when the query is open and has rows; the short circuit matters
    // because a grid can be painted before the first open. ESTORNO is taken from the dataset's
    // current record, not from the cell, so the colour is right only if that record is the one
    // being drawn.
    const bool estorno = ds.Active() && !ds.IsEmpty() && num(ds.FieldByName("ESTORNO").Value()) == 1;
    c.Font.color = estorno ? ui::clRed : ui::clBlack;
    // Comes last so that white replaces red or black; placed earlier, it would be overwritten by
    // the row colour.
    if (c.Selected && g.Focused()) c.Font.color = ui::clWhite;
}

}  // namespace

// Order matters in a few places: a data text or grid needs its parent control first, and the grid
// helpers need the column list built before them. The event lambdas capture the form itself, so
// the handlers work on its members for as long as the form lives.
void TF_Titulo_Pagar_Detalhe::LigaAbasHistorico() {
    // Points at a member of the browse, so the browse has to outlive the controls bound to it
    // here.
    data::DataSource* titulo = &browse_.DS_TituloPagar;
    // Creates a data text and binds it to a field of the given source. It captures locals by
    // reference, so it is fit for use during this method only and must not be stored in an event.
    const auto texto = [&](const std::string& nome, ui::Control* pai, data::DataSource* fonte, const std::string& campo) {
        auto* t = cria<ui::DBText>(this, nome, pai);
        t->SetDataSource(fonte);
        t->SetDataField(campo);
        return t;
    };

    // Payment modalities.
    Q_Titulo_Modalidade.SQL().SetText(sql_modalidade::ConsultaTituloModalidade());
    // The update object is filled before it is attached on the next line, so the query has its
    // write statements from the moment it knows the object.
    sql_modalidade::MontaUpdate(Upd_Titulo_Modalidade);
    Q_Titulo_Modalidade.UpdateObject = &Upd_Titulo_Modalidade;
    Q_Total_Modalidade.SQL().SetText(kSqlTotalModalidade);
    Q_Titulo_Modalidade.AfterOpen = [this](data::DataSet& d) { Q_Titulo_ModalidadeAfterOpen(d); };
    Q_Titulo_Modalidade.AfterInsert = [this](data::DataSet& d) { Q_Titulo_ModalidadeAfterInsert(d); };
    Q_Titulo_Modalidade.BeforePost = [this](data::DataSet& d) { Q_Titulo_ModalidadeBeforePost(d); };
    DBGrid3->ReadOnly = true;
    // The caption "Dígito" appears twice: the first column is the digit of the supplier's branch,
    // the second that of the account. Tell them apart by field name, never by caption.
    DBGrid3->Columns = {{"Banco", "CODIGO_BANCO_MODALIDADE", true, 45},
                        {"Modalidade", "MODALIDADE_PAGAMENTO", true, 60},
                        {"Descrição", "DESCRICAO_MODALIDADE", true, 200},
                        {"Valor", "VALOR", true, 90},
                        {"Banco Fornecedor", "CODIGO_BANCO_FORNECEDOR", true, 70},
                        {"Agencia Fornecedor", "CODIGO_AGENCIA_FORNECEDOR", true, 70},
                        {"Dígito", "DIGITO_AGENCIA_FORNECEDOR", true, 40},
                        {"CC Fornecedor", "CONTA_CORRENTE_FORNECEDOR", true, 90},
                        {"Dígito", "DIGITO_CONTA_FORNECEDOR", true, 40}};
    // Bound to the title and not to the modality rows, so the amount stays the same while the user
    // moves through the grid.
    DBTextValorCarteira = texto("DBTextValorCarteira", TabSheet4, titulo, "VALOR_CARTEIRA");
    shell::forms::rotulo(this, "lblValorCarteira", DBTextValorCarteira, "Valor Carteira");

    // Occurrences.
    Q_HistoricoOcorrencia.SQL().SetText(
        "SELECT /*PRG #4044*/ H.*, O.DESCRICAO DESCRICAO_OCORRENCIA, O.CAMPO_MODIFICACAO CAMPO_MODIFICACAO_OCORRENCIA,\n"
        "       SUBSTR(H.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR, L.ID_OCORRENCIA_LOGISTICA\n"
        "  FROM KORVA_FIN.HISTORICO_OCORRENCIA H\n"
        "  JOIN KORVA_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR\n"
        "  LEFT JOIN KORVA_FIN.OCORRENCIA_LOGISTICA L ON L.ID_HISTORICO_OCORRENCIA = H.ID_HISTORICO_OCORRENCIA\n"
        " WHERE H.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar\n"
        " ORDER BY H.DATA_CRIACAO, H.SEQUENCIAL_TITULO_PAGAR");
    // Changes are held in memory and written when the updates are applied, through the statements
    // below. These are needed because the select joins three tables, while only
    // HISTORICO_OCORRENCIA is written. The LEFT JOIN keeps occurrences that have no logistics
    // record; for them ID_OCORRENCIA_LOGISTICA is null.
    Q_HistoricoOcorrencia.CachedUpdates = true;
    // Nothing is generated by the statement: the key, user and creation time come from the row's
    // own fields, so they must be filled in before the insert is applied.
    Upd_HistoricoOcorrencia.InsertSQL.SetText(
        "INSERT /*PRG #4044*/ INTO KORVA_FIN.HISTORICO_OCORRENCIA\n"
        "  (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR, DATA, USUARIO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO)\n"
        "VALUES\n"
        "  (:ID_HISTORICO_OCORRENCIA, :ID_OCORRENCIA_PAGAR, :SEQUENCIAL_TITULO_PAGAR, :DATA, :USUARIO, :COMPLEMENTO, :OBSERVACAO,\n"
        "   :DATA_CRIACAO)");
    // DATA_CRIACAO is left out on purpose of the SET list's effect: an edited occurrence keeps its
    // creation time, and with it its place in the list, which is sorted by that column.
    Upd_HistoricoOcorrencia.ModifySQL.SetText(
        "UPDATE /*PRG #4044*/ KORVA_FIN.HISTORICO_OCORRENCIA SET\n"
        "  ID_OCORRENCIA_PAGAR = :ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DATA = :DATA,\n"
        "  USUARIO = :USUARIO, COMPLEMENTO = :COMPLEMENTO, OBSERVACAO = :OBSERVACAO\n"
        "WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA");
    Upd_HistoricoOcorrencia.DeleteSQL.SetText(
        "DELETE /*PRG #4044*/ FROM KORVA_FIN.HISTORICO_OCORRENCIA WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA");
    Q_HistoricoOcorrencia.UpdateObject = &Upd_HistoricoOcorrencia;
    DS_HistoricoOcorrencia.SetDataSet(&Q_HistoricoOcorrencia);
    Q_HistoricoOcorrencia.AfterInsert = [this](data::DataSet& d) { Q_HistoricoOcorrenciaAfterInsert(d); };
    Q_HistoricoOcorrencia.BeforePost = [this](data::DataSet& d) { Q_HistoricoOcorrenciaBeforePost(d); };
    Q_HistoricoOcorrencia.BeforeDelete = [this](data::DataSet& d) { Q_HistoricoOcorrenciaBeforeDelete(d); };
    DBGrid4 = cria<ui::DBGrid>(this, "DBGrid4", TabSheet5);
    DBGrid4->SetDataSource(&DS_HistoricoOcorrencia);
    DBGrid4->ReadOnly = true;
    // The grid shows OBSERVACAO_MOSTRAR, the first 250 characters of the note. The full text
    // remains in OBSERVACAO, the field the insert and update statements write; a note of 400
    // characters is cut on screen but saved whole.
    DBGrid4->Columns = {{"Id", "ID_HISTORICO_OCORRENCIA", true, 50},   {"Data", "DATA", true, 70},
                        {"Usuário", "USUARIO", true, 80},             {"Ocorrência", "ID_OCORRENCIA_PAGAR", true, 60},
                        {"Descrição", "DESCRICAO_OCORRENCIA", true, 200}, {"Complemento", "COMPLEMENTO", true, 100},
                        {"Observação", "OBSERVACAO_MOSTRAR", true, 250}};
    DBGrid4->OnCellClick = [this](ui::DBGrid&, int, int coluna) { DBGrid4CellClick(coluna); };
    PopupMenu4 = ui::make<ui::PopupMenu>(this, "PopupMenu4");
    Adiciona2 = PopupMenu4->AddItem(this, "Adiciona2", "Adiciona", "Ins", [this](ui::Component* s) { Adiciona2Click(s); });
    Exclui2 = PopupMenu4->AddItem(this, "Exclui2", "Exclui", "Ctrl+Del", [this](ui::Component* s) { Exclui2Click(s); });
    DBGrid4->PopupMenu = PopupMenu4;
    b_add_ocorrencia->OnClick = [this](ui::Component* s) { b_add_ocorrenciaClick(s); };
    b_del_ocorrencia->OnClick = [this](ui::Component* s) { b_del_ocorrenciaClick(s); };
    // The table is filtered by tipo as well as by document id, since the id alone would also match
    // a record of another tipo with the same number. The newest cancellation comes first.
    Q_HistoricoCancelamento.SQL().SetText(
        "SELECT /*PRG #4044*/ data_criacao, data, usuario, valor\n"
        "  FROM KORVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA\n"
        " WHERE tipo = 'P'\n"
        "   AND id_documento = :sequencial_titulo\n"
        " ORDER BY data_criacao DESC");
    Q_HistoricoCancelamento.AfterOpen = [this](data::DataSet& d) { Q_HistoricoCancelamentoAfterOpen(d); };
    DS_HistoricoCancelamento.SetDataSet(&Q_HistoricoCancelamento);
    grdHistorico = cria<ui::DBGrid>(this, "grdHistorico", tbHistoricoCancelamentoBaixa);
    grdHistorico->SetDataSource(&DS_HistoricoCancelamento);
    grdHistorico->ReadOnly = true;
    // "Cancelamento" shows when the cancellation was recorded (DATA_CRIACAO), while "Baixa" shows
    // the record's DATA; the two dates are easy to swap when editing the columns.
    grdHistorico->Columns = {{"Cancelamento", "DATA_CRIACAO", true, 120},
                             {"Usuário", "USUARIO", true, 100},
                             {"Baixa", "DATA", true, 80},
                             {"Valor", "VALOR", true, 90}};

    // Attachments: the list never reads the files.
    Q_TituloPagarAnexos.SQL().SetText(
        "SELECT /*PRG #4044*/ ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO\n"
        "  FROM KORVA_FIN.TITULO_PAGAR_ANEXOS\n"
        " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR");
    Q_TituloPagarAnexos.CachedUpdates = true;
    // Only the keys, description and file name pass through these statements. The file's content
    // is not among the parameters, so applying the cached rows does not store it.
    UPD_TituloPagarAnexos.InsertSQL.SetText(
        "INSERT /*PRG #4044*/ INTO KORVA_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO)\n"
        "VALUES (:ID_TITULO_PAGAR_ANEXOS, :SEQUENCIAL_TITULO_PAGAR, :DESCRICAO, :NOME_ARQUIVO)");
    // The key is itself in the SET list, so the WHERE uses the OLD_ value, the key as it was
    // before the edit. With the current value, a row whose key had changed would not be found.
    UPD_TituloPagarAnexos.ModifySQL.SetText(
        "UPDATE /*PRG #4044*/ KORVA_FIN.TITULO_PAGAR_ANEXOS SET ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS,\n"
        "  SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DESCRICAO = :DESCRICAO, NOME_ARQUIVO = :NOME_ARQUIVO\n"
        "WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS");
    UPD_TituloPagarAnexos.DeleteSQL.SetText(
        "DELETE /*PRG #4044*/ FROM KORVA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS");
    Q_TituloPagarAnexos.UpdateObject = &UPD_TituloPagarAnexos;
    DS_TituloPagarAnexos.SetDataSet(&Q_TituloPagarAnexos);
    Q_TituloPagarAnexos.AfterOpen = [this](data::DataSet& d) { Q_TituloPagarAnexosAfterOpen(d); };
    Q_TituloPagarAnexos.AfterInsert = [this](data::DataSet& d) { Q_TituloPagarAnexosAfterInsert(d); };
    Q_TituloPagarAnexos.BeforePost = [this](data::DataSet& d) { Q_TituloPagarAnexosBeforePost(d); };
    Q_TituloPagarAnexos.AfterPost = [this](data::DataSet& d) { Q_TituloPagarAnexosAfterPost(d); };
    cxGridAnexos->SetDataSource(&DS_TituloPagarAnexos);
    cxGridAnexos->ReadOnly = true;
    // Built apart from the list because its editor kind has to be set after the four basic values;
    // a memo editor suits descriptions of more than one line.
    ui::GridColumn descricao{"Descrição", "DESCRICAO", true, 300};
    descricao.Properties.Kind = ui::CellEditorKind::Memo;
    cxGridAnexos->Columns = {descricao, {"Arquivo", "NOME_ARQUIVO", true, 250}};
    // Column numbers start at 0 and follow the order of the list above: 0 is the description and 1
    // the file name. Only a click on the file name runs the handler, so inserting or moving a
    // column means changing this number too.
    cxGridAnexos->OnCellClick = [this](ui::DBGrid&, int, int coluna) {
        if (coluna == 1) cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(cxGridAnexos);
    };
    cxGridAnexos->OnDblClick = [this](ui::Component* s) { B_ModificaAnexosClick(s); };
    B_AdicionaAnexos = cria<ui::SpeedButton>(this, "B_AdicionaAnexos", tabAnexos, "&Adiciona");
    B_AdicionaAnexos->Hint = "Adiciona Anexo";
    B_ModificaAnexos = cria<ui::SpeedButton>(this, "B_ModificaAnexos", tabAnexos, "&Modifica");
    B_ModificaAnexos->Hint = "Modifica Anexo";
    B_ExcluiAnexos = cria<ui::SpeedButton>(this, "B_ExcluiAnexos", tabAnexos, "E&xclui   ");
    B_ExcluiAnexos->Hint = "Exclui Anexo";
    B_AdicionaAnexos->OnClick = [this](ui::Component* s) { B_AdicionaAnexosClick(s); };
    B_ModificaAnexos->OnClick = [this](ui::Component* s) { B_ModificaAnexosClick(s); };
    B_ExcluiAnexos->OnClick = [this](ui::Component* s) { B_ExcluiAnexosClick(s); };
    // The menu items call the same handlers as the three buttons, so a rule added to a handler
    // covers both ways in.
    PopupMenu7 = ui::make<ui::PopupMenu>(this, "PopupMenu7");
    PopupMenu7->AddItem(this, "Adiciona7", "&Adiciona", "Ins", [this](ui::Component* s) { B_AdicionaAnexosClick(s); });
    PopupMenu7->AddItem(this, "Modifica7", "&Modifica", "Alt+Enter", [this](ui::Component* s) { B_ModificaAnexosClick(s); });
    PopupMenu7->AddItem(this, "Exclui7", "&Exclui", "Ctrl+Del", [this](ui::Component* s) { B_ExcluiAnexosClick(s); });
    cxGridAnexos->PopupMenu = PopupMenu7;
    tabAnexos->OnShow = [this](ui::Component* s) { tabAnexosShow(s); };
    B_AnexosNotaEntrada->OnClick = [this](ui::Component* s) { B_AnexosNotaEntradaClick(s); };
    // The invoice attachments button works on the invoice list's current row, so it is enabled
    // only while that list has one.
    Q_NotaEntrada.AfterScroll = [this](data::DataSet& d) { B_AnexosNotaEntrada->SetEnabled(!d.IsEmpty()); };

    // Payment history, totals, conversions, cancelled electronic payments.
    Q_Baixa.SQL().SetText(SqlHistoricoPagamento());
    Q_Baixa.AfterOpen = [this](data::DataSet& d) { Q_BaixaAfterOpen(d); };
    DBGrid1->ReadOnly = true;
    DBGrid1->Columns = {{"Conc.", "CONCILIADO", true, 35},        {"Data", "DATA", true, 70},
                        {"Tipo", "CODIGO_TIPO_BAIXA", true, 40},  {"Moeda", "CIFRA", true, 40},
                        {"Bruto", "VALOR_BRUTO", true, 80},       {"Acréscimos", "ACRESCIMOS", true, 80},
                        {"Descontos", "DESCONTOS", true, 80},     {"Líquido", "VALOR_LIQUIDO", true, 80},
                        {"Cotação", "VALOR_COTACAO", true, 70},   {"Banco", "CODIGO_BANCO", true, 45},
                        {"Agência", "CODIGO_AGENCIA", true, 55},  {"Conta", "NUMERO_CONTA", true, 70},
                        {"Situação", "SITUACAO", true, 120},      {"Documento", "DOCUMENTO", true, 120},
                        {"Observações", "OBSERVACAO", true, 200}, {"Usuário", "USUARIO", true, 80},
                        {"Data Criação", "DATA_CRIACAO", true, 110}};
    // Q_Baixa is passed explicitly rather than taken from the grid, so the colours fit only while
    // DBGrid1 lists that query.
    DBGrid1->OnCustomDrawCell = [this](ui::DBGrid& g, ui::CellDraw& c) { coresBaixa(g, c, Q_Baixa); };
    PopupMenu6 = ui::make<ui::PopupMenu>(this, "PopupMenu6");
    MenuItem6 = PopupMenu6->AddItem(this, "MenuItem6", "Imprime", "Ctrl+P", [this](ui::Component* s) { MenuItem6Click(s); });
    DBGrid1->PopupMenu = PopupMenu6;
    b_imprimir->SetCaption("Im&prime");
    b_imprimir->Hint = "Imprime Histórico Pagamento";
    b_imprimir->OnClick = [this](ui::Component* s) { b_imprimirClick(s); };
    Q_ConfigKorva.SQL().SetText(SqlMoedasPagamento());
    Q_Resumo.SQL().SetText(SqlResumoPagamento());
    Q_Resumo.AfterOpen = [this](data::DataSet& d) { Q_ResumoAfterOpen(d); };
    DS_Resumo.SetDataSet(&Q_Resumo);
    Panel3 = cria<ui::Panel>(this, "Panel3", TabSheet3);
    pLegenda = cria<ui::Panel>(this, "pLegenda", Panel3, "Legenda");
    // The legend names the two kinds of row that coresBaixa separates by ESTORNO; a new kind of
    // row would need a change in both places.
    cria<ui::Label>(this, "lblLiquidacao", pLegenda, "Liquidação");
    cria<ui::Label>(this, "lblEstorno", pLegenda, "Estorno");
    pMoedaNacional = cria<ui::Panel>(this, "pMoedaNacional", Panel3);
    pCotacao = cria<ui::Panel>(this, "pCotacao", Panel3, "Cotação");
    pMoedaEstrangeira = cria<ui::Panel>(this, "pMoedaEstrangeira", Panel3);
    // The labels built with the "Documento" tab move onto the national panel.
    for (ui::Control* c : std::initializer_list<ui::Control*>{lbMoedaNacional, LbNacional, LbEstrangeira1}) c->SetParent(pMoedaNacional);
    cria<ui::Label>(this, "lblOriginal", pMoedaNacional, "Original");
    texto("DBText36", pMoedaNacional, titulo, "VALOR");
    cria<ui::Label>(this, "lblAtualizado", pMoedaNacional, "Atualizado");
    texto("DBText37", pMoedaNacional, titulo, "VALOR_ATUALIZADO");
    texto("DBText38", pMoedaNacional, &DS_Resumo, "VALOR_LIQUIDADO_N");
    // DBText27 and DBText41 show the same field, as do DBText15 and DBText43 below. A change of
    // field has to be made in both texts of a pair.
    DBText27 = texto("DBText27", pMoedaNacional, &DS_Resumo, "VALOR_LIQUIDADO1_E");
    DBText41 = texto("DBText41", pMoedaNacional, &DS_Resumo, "VALOR_LIQUIDADO1_E");
    LbEstrangeira2 = cria<ui::Label>(this, "LbEstrangeira2", pMoedaNacional, "Liquidado");
    DBText15 = texto("DBText15", pMoedaNacional, &DS_Resumo, "VALOR_LIQUIDADO2_E");
    DBText43 = texto("DBText43", pMoedaNacional, &DS_Resumo, "VALOR_LIQUIDADO2_E");
    Label42 = cria<ui::Label>(this, "Label42", pMoedaNacional, "Em Aberto");
    // The open amount has two sources: this text reads the title's VALOR_ATUALIZADO, while
    // DBText35 reads VALOR_ABERTO from the payment history. The texts bound to DS_Baixa follow its
    // current row, so they can change as the user moves through the payments.
    DBTextAberto = texto("DBTextAberto", pMoedaNacional, titulo, "VALOR_ATUALIZADO");
    DBText35 = texto("DBText35", pMoedaNacional, &DS_Baixa, "VALOR_ABERTO");
    DBText42 = texto("DBText42", pMoedaNacional, &DS_Baixa, "VALOR_LIQUIDADO");
    texto("DBText44", pCotacao, titulo, "VALOR_CAMBIO");
    texto("DBText45", pCotacao, titulo, "COTACAO_HOJE");
    lbMoedaEstrangeira = cria<ui::Label>(this, "lbMoedaEstrangeira", pMoedaEstrangeira, "U$");
    texto("DBText46", pMoedaEstrangeira, titulo, "VALOR_TOTAL");
    texto("DBText47", pMoedaEstrangeira, titulo, "VALOR_ATUALIZADO_DOLAR");
    texto("DBText48", pMoedaEstrangeira, titulo, "VALOR_LIQUIDO_DOLAR");

    // One template serves both sides of a conversion, which keeps their columns equal for the
    // shared grid layout. %LADO% chooses the item column that is joined to the title, origin or
    // destination, and %VALOR% the amount shown.
    const std::string conversao =
        "SELECT /*PRG #4044*/ A.SEQUENCIAL_TITULO_PAGAR \"Chave\", A.CODIGO_FORNECEDOR \"Fornecedor\", A.DATA_EMISSAO \"Emissão\",\n"
        "       A.DATA_VENCIMENTO \"Vencimento\", %VALOR% \"Valor\", A.CODIGO_EMPRESA_LOCAL \"Local\", A.CODIGO_EMPRESA \"Empresa\",\n"
        "       A.NUMERO_TITULO \"Número Título\", C.SEQUENCIAL_CONVERSAO \"Conversão\", C.DATA \"Data\", E.CODIGO_ESPECIE \"Esp\"\n"
        "  FROM KORVA_FIN.TITULO_PAGAR A, KORVA_FIN.ITEM_CONVERSAO_PAGAR B, KORVA_FIN.CONVERSAO_TITULO_PAGAR C,\n"
        "       KORVA_FIN.ESPECIE_TITULO E\n"
        " WHERE A.SEQUENCIAL_TITULO_PAGAR = B.%LADO%\n"
        "   AND B.SEQUENCIAL_CONVERSAO = C.SEQUENCIAL_CONVERSAO\n"
        "   AND A.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
        "   AND E.SEQUENCIAL_ESPECIE_TITULO = A.SEQUENCIAL_ESPECIE_TITULO\n"
        "   AND C.SEQUENCIAL_CONVERSAO = :SEQUENCIAL_CONVERSAO";
    // Takes the text by value, so the template stays intact for the second query. It replaces the
    // first occurrence only, which is enough as each marker appears once. A marker absent from the
    // text makes find return npos and replace throw std::out_of_range.
    const auto troca = [](std::string t, const std::string& de, const std::string& para) {
        t.replace(t.find(de), de.size(), para);
        return t;
    };
    // The origin side shows the amount of the conversion item, the destination side the title's
    // own amount. A title of 500 with an item of 300 is listed as 300 among the origins, but as
    // 500 among the destinations.
    Q_ConversaoOrigem.SQL().SetText(troca(troca(conversao, "%VALOR%", "B.VALOR"), "%LADO%", "SEQUENCIAL_TITULO_ORIGEM"));
    // The join gives one row per conversion item, so a destination title named by two items would
    // appear twice; the grouping merges them into one. Every selected column is in the GROUP BY,
    // and a column added to the template must be added here too, or Oracle rejects the statement.
    Q_ConversaoDestino.SQL().SetText(
        troca(troca(conversao, "%VALOR%", "A.VALOR"), "%LADO%", "SEQUENCIAL_TITULO_DESTINO") +
        "\n GROUP BY A.SEQUENCIAL_TITULO_PAGAR, A.CODIGO_FORNECEDOR, A.DATA_EMISSAO, A.DATA_VENCIMENTO, A.VALOR,\n"
        "          A.CODIGO_EMPRESA_LOCAL, A.CODIGO_EMPRESA, A.NUMERO_TITULO, C.SEQUENCIAL_CONVERSAO, C.DATA, E.CODIGO_ESPECIE");
    DS_ConversaoOrigem.SetDataSet(&Q_ConversaoOrigem);
    DS_ConversaoDestino.SetDataSet(&Q_ConversaoDestino);
    cria<ui::Label>(this, "lblOrigem", tbs_Conversao, "Origem");
    cria<ui::Label>(this, "lblDestino", tbs_Conversao, "Destino");
    // These three texts follow the current row of the destination query. The value is therefore
    // that of the selected destination title, not the sum of the conversion.
    lblConversao = texto("lblConversao", tbs_Conversao, &DS_ConversaoDestino, "Conversão");
    lblDataConversao = texto("lblDataConversao", tbs_Conversao, &DS_ConversaoDestino, "Data");
    lblValorConversao = texto("lblValorConversao", tbs_Conversao, &DS_ConversaoDestino, "Valor");
    // The field names are the quoted aliases of the template, which keep their capitals, spaces
    // and accents. Renaming an alias means renaming it here, in the three texts above and in the
    // row colouring below.
    const std::vector<ui::GridColumn> colunasConversao = {
        {"Local", "Local", true, 45},           {"Empresa", "Empresa", true, 55},        {"Chave", "Chave", true, 70},
        {"Esp", "Esp", true, 40},               {"Número Título", "Número Título", true, 100},
        {"Emissão", "Emissão", true, 75},       {"Vencimento", "Vencimento", true, 75}, {"Valor", "Valor", true, 90}};
    // Builds either conversion grid. The query is handed over separately because the drawing code
    // needs its fields, and it must be the one behind the given source.
    const auto grade = [&](const char* nome, data::DataSource* fonte, data::Query& q) {
        auto* g = cria<ui::DBGrid>(this, nome, tbs_Conversao);
        g->SetDataSource(fonte);
        g->ReadOnly = true;
        g->Columns = colunasConversao;
        // The rows of the title shown in navy and bold, the others in black; the selected row of the
        // focused grid in white.
        g->OnCustomDrawCell = [this, &q](ui::DBGrid& grid, ui::CellDraw& c) {
            // The inner lambda outlives this call, but q refers to a query that is a member of the
            // form, so the reference remains valid. The title's key is read at each drawing, so
            // the highlight follows the browse. If a conversion produced titles 21 and 22 and the
            // form shows 21, only row 21 is highlighted.
            const bool proprio = q.Active() && !q.IsEmpty() &&
                                 num(q.FieldByName("Chave").Value()) == num(browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
            c.Font.color = proprio ? ui::clNavy : ui::clBlack;
            c.Font.bold = proprio;
            if (c.Selected && grid.Focused()) c.Font.color = ui::clWhite;
        };
        return g;
    };
    dbg_Origem = grade("dbg_Origem", &DS_ConversaoOrigem, Q_ConversaoOrigem);
    dbg_Destino = grade("dbg_Destino", &DS_ConversaoDestino, Q_ConversaoDestino);
    // DECODE has no default, so a return code outside the four listed gives null and an empty
    // cell. Both joins are inner: a cancellation is listed only while its payment and its modality
    // row exist.
    Q_HistoricoCancelamentoPagFor.SQL().SetText(
        "SELECT /*PRG #4044*/ h.sequencial_pagamento, p.numero_pagamento, h.data_pagamento, h.id_titulo_pagar_modalidade,\n"
        "       DECODE(h.retorno,'E','Enviado','O','OK','R','Rejeitado','F','Finalizado') retorno, h.usuario_cancelamento,\n"
        "       h.data_cancelamento, m.modalidade_pagamento, h.data_baixa\n"
        "  FROM korva_fin.historico_cancelamento_pagfor h, korva_fin.pagamento_eletronico p, korva_fin.titulo_pagar_modalidade m\n"
        " WHERE h.sequencial_titulo_pagar = :sequencial_titulo_pagar\n"
        "   AND p.sequencial_pagamento = h.sequencial_pagamento\n"
        "   AND m.id_titulo_pagar_modalidade = h.id_titulo_pagar_modalidade\n"
        " ORDER BY h.data_cancelamento DESC");
    DS_HistoricoCancelamentoPagFor.SetDataSet(&Q_HistoricoCancelamentoPagFor);
    cria<ui::Label>(this, "lblCancelamentoPagFor", TabSheet7, "Cancelamento");
    grdCancelamentoPagFor = cria<ui::DBGrid>(this, "grdCancelamentoPagFor", TabSheet7);
    grdCancelamentoPagFor->SetDataSource(&DS_HistoricoCancelamentoPagFor);
    grdCancelamentoPagFor->ReadOnly = true;
    grdCancelamentoPagFor->Columns = {{"Chave", "SEQUENCIAL_PAGAMENTO", true, 60},     {"Número Pagamento", "NUMERO_PAGAMENTO", true, 90},
                                      {"Data Pagamento", "DATA_PAGAMENTO", true, 80},   {"Modalidade", "MODALIDADE_PAGAMENTO", true, 60},
                                      {"Retorno", "RETORNO", true, 70},                 {"Data Baixa", "DATA_BAIXA", true, 80},
                                      {"Usuário", "USUARIO_CANCELAMENTO", true, 80},    {"Data", "DATA_CANCELAMENTO", true, 110}};

    // Their places in the show: the currency captions (8), the sub-tables (10), the conversions (18),
    // the cancelled settlements (20).
    encadeia(PassoExibicao[8], [](TF_Titulo_Pagar_Detalhe& f) { f.LegendasMoedas(); });
    // These queries are reopened at each show because the form is used for whichever title is
    // current in the browse; without it they would keep the rows of the previous one.
    encadeia(PassoExibicao[10], [](TF_Titulo_Pagar_Detalhe& f) {
        f.ReabreResumo();
        f.ReabreOcorrencias();
        f.ReabreAnexos();
        f.ReabreCancelamentosPagFor();
    });
    encadeia(PassoExibicao[18], [](TF_Titulo_Pagar_Detalhe& f) { f.ReabreConversoes(); });
    // The key is read when the step runs, not when it is wired, since the browse's current title
    // differs between shows. The query is closed before its parameter changes and then opened, so
    // that it runs again for the new key.
    encadeia(PassoExibicao[20], [](TF_Titulo_Pagar_Detalhe& f) {
        f.Q_HistoricoCancelamento.Close();
        f.Q_HistoricoCancelamento.ParamByName("sequencial_titulo")
            .SetValue(f.Browse().Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
        f.Q_HistoricoCancelamento.Open();
    });
}

}  // namespace payables
