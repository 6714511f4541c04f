// The tabs both item forms carry alike (see AbasItem.h).
#include "invoices/items/AbasItem.h"

#include <algorithm>
#include <memory>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/items/LigacaoControles.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Processos.h"
#include "invoices/items/engine/AparenciaImposto.h"
#include "invoices/items/engine/RetencaoPrevidencia.h"
#include "platform/data/FormatFloat.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "invoices/items/engine/FilhosItem.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/U_KORVA_Consultas.h"

namespace invoices {

// --- the generations' profiles ----------------------------------------------------------------------

const PerfilPrevidencia kPrevidenciaPrimeiraGeracao{"pgctrlPrevidRetencoes",      "tbPrincipal", "tbAdicional",
                                                    "chkLiberaRetencaoPrincipal", "chkLiberaRetencaoAdicional",
                                                    "\r",                         true};
// Members are filled by position, so a new profile member has to go at the same place in both
// initialisers. The break text sits inside the warning that edtTipoImpostoExit shows, and the
// closing false keeps btnTipoImpostoClick and btnTipoServicoClick from focusing the edit before
// the search opens. The control names are the ones CriaAbaPrevidencia gives to the pages and
// release boxes.
const PerfilPrevidencia kPrevidenciaAtual{"pgctrlPrevidRetencoes",      "tbPrincipal", "tbAdicional",
                                          "chkLiberaRetencaoPrincipal", "chkLiberaRetencaoAdicional",
                                          "\r\n",                       false};

// The "SELECT ... *" text is only the head of a query: b_AdicionaLoteClick appends a second count
// and FROM DUAL, so it must end in the multiplication sign and use :M for the material. The two
// UPDATE texts are the alternatives LotesPorOrigem chooses from, the first writing nothing but the
// expiry date, the second every column the user may fill in.
const PerfilLotes kLotesPrimeiraGeracao{
    "L.ID_ITEM_COMPRA, L.ID_DEVOLUCAO_CLIENTE_ITEM, L.ETIQUETA_IMPRESSA, L.REFERENCIA2", false, false, true,
    "SELECT /*PRG #1757*/ (SELECT COUNT(*) FROM KORVA_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = :M) *", false, false, false,
    "UPDATE /*PRG #1757*/ KORVA_MAT.LOTE_VALIDADE\n"
    "   SET DATA_VALIDADE = :DATA_VALIDADE\n"
    " WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE",
    "UPDATE /*PRG #1757*/ KORVA_MAT.LOTE_VALIDADE\n"
    "   SET SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, QUANTIDADE = :QUANTIDADE,\n"
    "       DATA_VALIDADE = :DATA_VALIDADE, NUMERO_LOTE_FABRICA = :NUMERO_LOTE_FABRICA,\n"
    "       DOCUMENTO = :DOCUMENTO, REFERENCIA = :REFERENCIA, REFERENCIA2 = :REFERENCIA2\n"
    " WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE",
    false};
// The trailing columns stand in a different order here than in the other profile. That does no
// harm to the UNION ALL, because colunasLote puts the same list into both halves and the rows are
// then read by field name. The flags are positional, so check each one against the struct before
// moving or adding any.
const PerfilLotes kLotesAtual{
    "L.REFERENCIA2, L.ID_ITEM_COMPRA, L.ID_DEVOLUCAO_CLIENTE_ITEM, L.ETIQUETA_IMPRESSA", true, true, false,
    "SELECT (SELECT COUNT(*) FROM KORVA_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = :M) *", true, true, true,
    "UPDATE KORVA_MAT.LOTE_VALIDADE SET DATA_VALIDADE = :DATA_VALIDADE WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE",
    "UPDATE KORVA_MAT.LOTE_VALIDADE SET SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, QUANTIDADE = :QUANTIDADE,"
    " DATA_VALIDADE = :DATA_VALIDADE, NUMERO_LOTE_FABRICA = :NUMERO_LOTE_FABRICA, DOCUMENTO = :DOCUMENTO,"
    " REFERENCIA = :REFERENCIA, REFERENCIA2 = :REFERENCIA2 WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE",
    true};

// The next code is 1 on an empty table, otherwise the highest plus one: with 120 as the highest,
// 121. The second query looks for the code on goods of other items; NVL turns a good without an
// item into -1, so such a good also counts as belonging to someone else. The leading false makes
// codes travel as numbers.
const PerfilBens kBensPrimeiraGeracao{
    false,
    "SELECT /*PRG #1757*/ DECODE(COUNT(CODIGO_BEM),0,1,MAX(CODIGO_BEM)+1) FROM KORVA_FIS.BEM",
    "SELECT /*PRG #1757*/ 1 FROM KORVA_FIS.BEM WHERE CODIGO_BEM = :CODIGO_BEM"
    "   AND NVL(SEQUENCIAL_ITEM_ENTRADA, -1) <> :SEQUENCIAL_ITEM_ENTRADA",
    "SELECT /*PRG #1757*/ ID_BEM FROM KORVA_FIS.BEM WHERE CODIGO_BEM = :CODIGO_BEM AND CODIGO_EMPRESA = :CODIGO_EMPRESA",
    "UPDATE /*PRG #1757*/ korva_fis.bem SET descricao = :descricao, complemento = :complemento, id_categoria = :id_categoria,"
    " id_marca_bem = :id_marca_bem, id_modelo_bem = :id_modelo_bem, valor_aquisicao = :valor_aquisicao,"
    " valor_base_depreciacao = :valor_base_depreciacao, valor_depreciacao_acumulada = :valor_depreciacao_acumulada,"
    " vida_util = :vida_util, taxa_depreciacao = :taxa_depreciacao, codigo_objeto_custo = :codigo_objeto_custo,"
    " id_local = :id_local, responsavel = :responsavel, observacao_local = :observacao_local,"
    " valor_base_ciap = :valor_base_ciap, credita_pis = :credita_pis, aliquota_pis = :aliquota_pis,"
    " credita_cofins = :credita_cofins, aliquota_cofins = :aliquota_cofins, numero_parcela_ciap = :numero_parcela_ciap,"
    " valor_original_ciap = :valor_original_ciap"
    " WHERE id_bem = :id_bem"};

// The leading true makes GeraBensItem and AtualizaBemItem send the cost object, the location and
// the initial code as text. The texts may order their parameters differently from the other
// profile since parameters are bound by name, but every name used in the UPDATE must stay among
// those AtualizaBemItem supplies.
const PerfilBens kBensAtual{
    true,
    "SELECT DECODE(COUNT(CODIGO_BEM),0,1,MAX(CODIGO_BEM)+1) PROXIMO FROM KORVA_FIS.BEM",
    "SELECT 1 FROM KORVA_FIS.BEM WHERE CODIGO_BEM = :CODIGO_BEM "
    "   AND NVL(SEQUENCIAL_ITEM_ENTRADA, -1) <> :SEQUENCIAL_ITEM_ENTRADA",
    "SELECT ID_BEM FROM KORVA_FIS.BEM WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND CODIGO_BEM = :CODIGO_BEM",
    " UPDATE korva_fis.bem SET descricao = :descricao, complemento = :complemento, id_categoria = :id_categoria,"
    " id_marca_bem = :id_marca_bem, id_modelo_bem = :id_modelo_bem, valor_aquisicao = :valor_aquisicao,"
    " valor_base_depreciacao = :valor_base_depreciacao, valor_depreciacao_acumulada = :valor_depreciacao_acumulada,"
    " vida_util = :vida_util, taxa_depreciacao = :taxa_depreciacao, codigo_objeto_custo = :codigo_objeto_custo,"
    " id_local = :id_local, responsavel = :responsavel, observacao_local = :observacao_local,"
    " valor_base_ciap = :valor_base_ciap, numero_parcela_ciap = :numero_parcela_ciap,"
    " valor_original_ciap = :valor_original_ciap, credita_pis = :credita_pis, aliquota_pis = :aliquota_pis,"
    " credita_cofins = :credita_cofins, aliquota_cofins = :aliquota_cofins"
    " WHERE id_bem = :id_bem"};

// --- the material's look-ups ----------------------------------------------------------------------

void MaterialPeloCodigoFornecedor(data::DataSet& i, data::DataSet& nota, const std::string& codigo, ui::Control* caixas,
                                  ui::Control* quantidade, ui::Control* material) {
    // Turns the supplier's own code for a material into the house material. The match needs both
    // the invoice's supplier and the typed code, since two suppliers may use the same code for
    // different materials.
    data::Query q("Q_MaterialFornecedor");
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ M.NOME, M.CODIGO_MATERIAL\n"
        "FROM KORVA_MAT.MATERIAL M, KORVA_MAT.MATERIAL_FORNECEDOR MF\n"
        "WHERE MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
        "AND   MF.CODIGO_FORNECEDOR           = :CODIGO_FORNECEDOR\n"
        "AND   MF.CODIGO_MATERIAL_FORNECEDOR  = :CODIGO_MATERIAL_FORNECEDOR");
    q.ParamByName("CODIGO_FORNECEDOR").SetValue(nota.FieldByName("CODIGO_FORNECEDOR").Value());
    q.ParamByName("CODIGO_MATERIAL_FORNECEDOR").SetAsString(codigo);
    q.Open();
    if (!q.IsEmpty()) {
        // A locked material field is left alone, name included, so that code and name stay a pair.
        // The supplier's code is still recorded on the line in that case.
        if (!i.FieldByName("CODIGO_MATERIAL").ReadOnly) {
            i.FieldByName("NOME_MATERIAL").SetValue(q.FieldByName("NOME").Value());
            i.FieldByName("CODIGO_MATERIAL").SetValue(q.FieldByName("CODIGO_MATERIAL").Value());
        }
        i.FieldByName("CODIGO_MATERIAL_FORNECEDOR").SetAsString(codigo);
        // On success the focus goes on to the boxes field when it is shown, otherwise straight to
        // the quantity; a code that is not found sends it to the material so the user can choose
        // there.
        apoio::foca(caixas->Visible() ? caixas : quantidade);
    } else {
        ui::MessageDlg("Código Material Fornecedor não Cadastrado !", ui::mtError, {ui::mbOK});
        apoio::foca(material);
    }
    // Runs whether or not the code was found, working from the material the line holds at this
    // point. The unit code is looked up first because the description is then found through it. An
    // exception here is swallowed, so the steps after the failing one are skipped and the fields
    // keep what they had.
    try {
        const data::Variant unidade = shell::BuscaValorTabela("KORVA_MAT.Material", "Codigo_Unidade_Medida", "Codigo_Material",
                                                              i.FieldByName("CODIGO_MATERIAL").Value());
        i.FieldByName("UNIDADE_ENTRADA").SetValue(unidade);
        i.FieldByName("DESC_UNIDADE_ENTRADA")
            .SetValue(shell::BuscaValorTabela("KORVA_MAT.UNIDADE_MEDIDA", "DESCRICAO", "CODIGO_UNIDADE_MEDIDA", unidade));
        i.FieldByName("CODIGO_MATERIAL_FORNECEDOR").SetAsString(codigo);
    } catch (const std::exception&) {
    }
}

data::Variant PesquisaAlmoxarifadoItem(data::DataSet& item, data::DataSet& nota) {
    // Without the shared search form the answer is a null Variant. Callers therefore have to treat
    // null as "nothing chosen" and leave the warehouse as it is.
    auto* p = shell::forms::F_PesquisaGlobal;
    if (!p) return {};
    p->Query.Close();
    p->Query.SQL().SetText(
        "SELECT /*PRG #1757*/ A.NOME \"Nome\", A.CODIGO_ALMOXARIFADO \"Código\"\n"
        "  FROM KORVA_MAT.v_Almoxarifado A, KORVA_MAT.estoque E\n"
        " WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO\n"
        "   AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND E.ativo = 1\n"
        "   AND E.CODIGO_MATERIAL = :CODIGO_MATERIAL");
    p->Query.ParamByName("CODIGO_EMPRESA").SetValue(nota.FieldByName("CODIGO_EMPRESA").Value());
    p->Query.ParamByName("CODIGO_MATERIAL").SetValue(item.FieldByName("CODIGO_MATERIAL").Value());
    // The result is the second column of the SELECT, the warehouse code, not the name shown first.
    // Reordering the columns means changing this number too.
    p->ResultField = 2;
    p->WordSearch = false;
    return p->Open();
}

// --- the save in place ----------------------------------------------------------------------------

void GravaItemNoLugar(data::DataSet& itens, data::DataSetEvent& guardado, const std::function<void()>& grava) {
    // Saves the item while the user stays on it. The BeforePost handler is taken off so that its
    // checks do not run during grava, and it is kept in the caller's variable, where the caller
    // can still reach it in the meantime.
    guardado = itens.BeforePost;
    itens.BeforePost = nullptr;
    // Gives the handler back before going into edit again. A successful post leaves the dataset
    // out of edit, so Edit is called to let the user go on typing; after a failed post it may
    // still be in Edit or Insert, and then the state is left untouched.
    auto devolve = [&] {
        itens.BeforePost = guardado;
        if (itens.State() != data::DataSetState::Edit && itens.State() != data::DataSetState::Insert) itens.Edit();
    };
    try {
        grava();
    } catch (...) {
        // The handler has to come back on this path as well, otherwise one failed save would leave
        // the item without its BeforePost checks from then on. The exception goes on to the caller
        // afterwards.
        devolve();
        throw;
    }
    devolve();
}

// Prepares the instalment query and the serial/plate query, both written through cached updates
// and an UpdateSQL object. The handlers hold references to the queries and the queries hold
// pointers to the UpdateSQL objects, so all four must stay at the same address for as long as the
// queries are used. Opening them and setting their parameters is left to the caller.
void PreparaConsultasBens(data::Query& ciap, data::UpdateSQL& atualizaCiap, data::Query& seriePlaca,
                          data::UpdateSQL& atualizaSeriePlaca, std::function<data::Variant()> sequencialItem) {
    // Instalment n falls n - 1 months after the entry: the rows are read in instalment order.
    ciap.SQL().SetText(
        "SELECT /*PRG #1757*/ I.ID_ITEM_ENTRADA_BEM_CIAP, I.SEQUENCIAL_ITEM_ENTRADA, I.NUMERO_PARCELA, I.VALOR,\n"
        "       TO_CHAR(ADD_MONTHS(:DATA_AQUISICAO, (ROWNUM - 1)), 'YYYY') ANO,\n"
        "       TO_CHAR(ADD_MONTHS(:DATA_AQUISICAO, (ROWNUM - 1)), 'MM') MES,\n"
        "       SUM(I.VALOR) OVER() TOTAL_PARCELAS\n"
        "  FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP I\n"
        " WHERE I.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA\n"
        " ORDER BY I.NUMERO_PARCELA");
    // Only the instalment's value is written back. Year, month and total are calculated by the
    // SELECT, and the row is found by its key as it was before the edit.
    atualizaCiap.ModifySQL.SetText(
        "UPDATE KORVA_MAT.ITEM_ENTRADA_BEM_CIAP SET VALOR = :VALOR WHERE ID_ITEM_ENTRADA_BEM_CIAP = :OLD_ID_ITEM_ENTRADA_BEM_CIAP");
    ciap.CachedUpdates = true;
    ciap.UpdateObject = &atualizaCiap;
    ciap.AfterOpen = [](data::DataSet& d) {
        if (data::Field* c = d.FindField("VALOR")) c->DisplayFormat = "R$ ,0.000;-R$ ,0.000";
    };
    // Each posted row goes to the database at once instead of waiting for a later batch.
    // ApplyUpdates must come before CommitUpdates, which then clears the change from the cache so
    // it is not sent again with the next row.
    ciap.AfterPost = [&ciap](data::DataSet&) {
        ciap.ApplyUpdates();
        ciap.CommitUpdates();
    };
    seriePlaca.SQL().SetText(
        "SELECT /*PRG #1757*/ ROWNUM SEQ, IB.ID_ITEM_ENTRADA_BEM, IB.SEQUENCIAL_ITEM_ENTRADA, IB.ID_BEM, IB.NUMERO_SERIE,\n"
        "       IB.NUMERO_PLACA_REGISTRO, B.CODIGO_BEM\n"
        "  FROM KORVA_MAT.ITEM_ENTRADA_BEM IB, KORVA_FIS.BEM B\n"
        " WHERE IB.ID_BEM = B.ID_BEM (+)\n"
        "   AND IB.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA\n"
        " ORDER BY IB.ID_ITEM_ENTRADA_BEM");
    atualizaSeriePlaca.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.ITEM_ENTRADA_BEM (ID_ITEM_ENTRADA_BEM, SEQUENCIAL_ITEM_ENTRADA, ID_BEM, NUMERO_SERIE,"
        " NUMERO_PLACA_REGISTRO) VALUES (:ID_ITEM_ENTRADA_BEM, :SEQUENCIAL_ITEM_ENTRADA, :ID_BEM, :NUMERO_SERIE,"
        " :NUMERO_PLACA_REGISTRO)");
    atualizaSeriePlaca.ModifySQL.SetText(
        "UPDATE KORVA_MAT.ITEM_ENTRADA_BEM SET ID_ITEM_ENTRADA_BEM = :ID_ITEM_ENTRADA_BEM, SEQUENCIAL_ITEM_ENTRADA ="
        " :SEQUENCIAL_ITEM_ENTRADA, ID_BEM = :ID_BEM, NUMERO_SERIE = :NUMERO_SERIE, NUMERO_PLACA_REGISTRO ="
        " :NUMERO_PLACA_REGISTRO WHERE ID_ITEM_ENTRADA_BEM = :OLD_ID_ITEM_ENTRADA_BEM");
    atualizaSeriePlaca.DeleteSQL.SetText(
        "DELETE FROM KORVA_MAT.ITEM_ENTRADA_BEM WHERE ID_ITEM_ENTRADA_BEM = :OLD_ID_ITEM_ENTRADA_BEM");
    seriePlaca.CachedUpdates = true;
    seriePlaca.UpdateObject = &atualizaSeriePlaca;
    // Users may fill in the rows that exist but may not add or remove any through this dataset, so
    // both operations are stopped before they start.
    seriePlaca.BeforeInsert = [](data::DataSet&) { ui::Abort(); };
    seriePlaca.BeforeDelete = [](data::DataSet&) { ui::Abort(); };
    // The item key is asked for at the moment of posting, not when the queries are prepared, so
    // the row gets the key of the item that is current then.
    seriePlaca.BeforePost = [sequencialItem](data::DataSet& d) {
        d.FieldByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(sequencialItem());
    };
    seriePlaca.AfterPost = [&seriePlaca](data::DataSet&) {
        seriePlaca.ApplyUpdates();
        seriePlaca.CommitUpdates();
    };
}

namespace {

// A null field stays null in the database parameter. Reading it with AsFloat or AsString alone
// would lose the difference between "not filled in" and zero or an empty text.
db::Value banco(const data::Field& f) { return f.IsNull() ? db::Value() : db::Value(f.AsFloat()); }
db::Value textoBanco(const data::Field& f) { return f.IsNull() ? db::Value() : db::Value(f.AsString()); }

}  // namespace

// The number is read, not reserved: nothing here keeps another session from reading the same one
// before the good is stored. A null answer counts as 1, the same start the query gives for an
// empty table.
double ProximoCodigoBem(db::Session& s, const PerfilBens& perfil) {
    const db::Value v = s.scalar(perfil.sqlProximoCodigo);
    return v.isNull() ? 1 : v.asDouble();
}

// Returns 0 when the company has no good with this code, so 0 must be read as "not found". The
// code alone is not enough to find a good: the company is part of the condition.
double IdBem(db::Session& s, const PerfilBens& perfil, double codigo, double empresa) {
    const db::Value v =
        s.scalar(perfil.sqlIdBem, {{"CODIGO_BEM", db::Value(codigo)}, {"CODIGO_EMPRESA", db::Value(empresa)}});
    return v.isNull() ? 0 : v.asDouble();
}

// Rebuilds the goods of an item. The item's rows are generated for the quantity in units, its
// goods are removed, and then the code is checked against other items. The result is 0 when no new
// code was needed, otherwise the first code used for the goods just included, which the caller
// needs because it differs from the one passed in.
double GeraBensItem(db::Session& s, data::DataSet& i, data::DataSet& nota, const std::string& codigo,
                    const PerfilBens& perfil) {
    const db::Value chave = banco(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA"));
    s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(:SEQUENCIAL_ITEM_ENTRADA, :QUANTIDADE_NEW); END;",
              {{"SEQUENCIAL_ITEM_ENTRADA", chave}, {"QUANTIDADE_NEW", banco(i.FieldByName("QUANTIDADE_UND"))}});
    s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.EXCLUIR_BEM(:SEQUENCIAL_ITEM_ENTRADA); END;", {{"SEQUENCIAL_ITEM_ENTRADA", chave}});
    // No row means no other item's good holds this code, and the method ends with 0. If code 50
    // already belongs to another item and the highest code is 120, the goods are included starting
    // at 121 and 121 is returned.
    if (s.query(perfil.sqlCodigoDeOutroItem, {{"CODIGO_BEM", db::Value(codigo)}, {"SEQUENCIAL_ITEM_ENTRADA", chave}}).empty())
        return 0;
    const double novo = ProximoCodigoBem(s, perfil);
    auto n = [&](const char* c) { return banco(i.FieldByName(c)); };
    auto t = [&](const char* c) { return textoBanco(i.FieldByName(c)); };
    // The profile decides whether these codes travel as text or as number. Only the columns routed
    // through this helper, and the initial code below, change type; the other parameters are the
    // same for both profiles.
    auto codigoBem = [&](const char* c) { return perfil.codigosComoTexto ? t(c) : n(c); };
    // Looked up with FindField because not every item query needs to carry this column; when it is
    // missing, the parameter is sent as null.
    data::Field* agregado = i.FindField("ID_AGREGADO");
    // Two parameters are not fed by the column of the same name: VALOR_TOTAL takes the item's unit
    // value, with the quantity passed separately, and VALOR_BASE_CIAP takes VALOR_BASE_CIAP_BEM.
    // The text form of the initial code is formatted with "0", so 121 is sent as "121" without
    // decimals.
    s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM(:SEQUENCIAL_NOTA_ENTRADA, :QUANTIDADE, :SEQUENCIAL_ITEM_ENTRADA,"
              " :DESCRICAO_BEM, :COMPLEMENTO_BEM, :ID_CATEGORIA_BEM, :ID_MARCA_BEM, :ID_MODELO_BEM, :VALOR_TOTAL,"
              " :VALOR_BASE_DEPRECIACAO_BEM, :VIDA_UTIL_BEM, :TAXA_DEPRECIACAO_BEM, :VALOR_DEPRECIACAO_ACUMULADA,"
              " :CODIGO_OBJETO_CUSTO_BEM, :ID_LOCAL_BEM, :RESPONSAVEL_BEM, :ID_BEM, :OBSERVACAO_LOCAL_BEM,"
              " :CODIGO_BEM_INICIAL, :VALOR_BASE_CIAP, :CREDITA_PIS, :ALIQUOTA_PIS, :CREDITA_COFINS, :ALIQUOTA_COFINS,"
              " :ID_AGREGADO, :NUMERO_PARCELA_CIAP_BEM, :VALOR_ORIGINAL_CIAP_BEM); END;",
              {{"SEQUENCIAL_NOTA_ENTRADA", banco(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA"))},
               {"QUANTIDADE", n("QUANTIDADE_UND")},
               {"SEQUENCIAL_ITEM_ENTRADA", chave},
               {"DESCRICAO_BEM", t("DESCRICAO_BEM")},
               {"COMPLEMENTO_BEM", t("COMPLEMENTO_BEM")},
               {"ID_CATEGORIA_BEM", n("ID_CATEGORIA_BEM")},
               {"ID_MARCA_BEM", n("ID_MARCA_BEM")},
               {"ID_MODELO_BEM", n("ID_MODELO_BEM")},
               {"VALOR_TOTAL", n("VALOR_UNITARIO_ITEM")},
               {"VALOR_BASE_DEPRECIACAO_BEM", n("VALOR_BASE_DEPRECIACAO_BEM")},
               {"VIDA_UTIL_BEM", n("VIDA_UTIL_BEM")},
               {"TAXA_DEPRECIACAO_BEM", n("TAXA_DEPRECIACAO_BEM")},
               {"VALOR_DEPRECIACAO_ACUMULADA", n("VALOR_DEPRECIACAO_ACUMULADA")},
               {"CODIGO_OBJETO_CUSTO_BEM", codigoBem("CODIGO_OBJETO_CUSTO_BEM")},
               {"ID_LOCAL_BEM", codigoBem("ID_LOCAL_BEM")},
               {"RESPONSAVEL_BEM", t("RESPONSAVEL_BEM")},
               {"ID_BEM", n("ID_BEM")},
               {"OBSERVACAO_LOCAL_BEM", t("OBSERVACAO_LOCAL_BEM")},
               {"CODIGO_BEM_INICIAL", perfil.codigosComoTexto ? db::Value(data::FormatFloat("0", novo)) : db::Value(novo)},
               {"VALOR_BASE_CIAP", n("VALOR_BASE_CIAP_BEM")},
               {"CREDITA_PIS", n("CREDITA_PIS")},
               {"ALIQUOTA_PIS", n("ALIQUOTA_PIS")},
               {"CREDITA_COFINS", n("CREDITA_COFINS")},
               {"ALIQUOTA_COFINS", n("ALIQUOTA_COFINS")},
               {"ID_AGREGADO", !agregado ? db::Value() : codigoBem("ID_AGREGADO")},
               {"NUMERO_PARCELA_CIAP_BEM", n("NUMERO_PARCELA_CIAP_BEM")},
               {"VALOR_ORIGINAL_CIAP_BEM", n("VALOR_ORIGINAL_CIAP_BEM")}});
    return novo;
}

// Copies the item's asset data onto the good already stored under the initial code and company.
// IdBem gives 0 when there is none, and the UPDATE then looks for id_bem 0. The acquisition value
// comes from the unit value, matching what GeraBensItem sends when goods are included.
void AtualizaBemItem(db::Session& s, data::DataSet& i, const PerfilBens& perfil) {
    const double idBem = IdBem(s, perfil, apoio::numero(i.FieldByName("CODIGO_BEM_INICIAL")),
                               apoio::numero(i.FieldByName("CODIGO_EMPRESA")));
    auto n = [&](const char* c) { return banco(i.FieldByName(c)); };
    auto t = [&](const char* c) { return textoBanco(i.FieldByName(c)); };
    auto codigoBem = [&](const char* c) { return perfil.codigosComoTexto ? t(c) : n(c); };
    s.execute(perfil.sqlAtualizaBem,
              {{"descricao", t("DESCRICAO_BEM")},
            {"complemento", t("COMPLEMENTO_BEM")},
            {"id_categoria", n("ID_CATEGORIA_BEM")},
            {"id_marca_bem", n("ID_MARCA_BEM")},
            {"id_modelo_bem", n("ID_MODELO_BEM")},
            {"valor_aquisicao", n("VALOR_UNITARIO_ITEM")},
            {"valor_base_depreciacao", n("VALOR_BASE_DEPRECIACAO_BEM")},
            {"valor_depreciacao_acumulada", n("VALOR_DEPRECIACAO_ACUMULADA")},
            {"vida_util", n("VIDA_UTIL_BEM")},
            {"taxa_depreciacao", n("TAXA_DEPRECIACAO_BEM")},
            {"codigo_objeto_custo", codigoBem("CODIGO_OBJETO_CUSTO_BEM")},
            {"id_local", codigoBem("ID_LOCAL_BEM")},
            {"responsavel", t("RESPONSAVEL_BEM")},
            {"observacao_local", t("OBSERVACAO_LOCAL_BEM")},
            {"valor_base_ciap", n("VALOR_BASE_CIAP_BEM")},
            {"credita_pis", n("CREDITA_PIS")},
            {"aliquota_pis", n("ALIQUOTA_PIS")},
            {"credita_cofins", n("CREDITA_COFINS")},
            {"aliquota_cofins", n("ALIQUOTA_COFINS")},
            {"numero_parcela_ciap", n("NUMERO_PARCELA_CIAP_BEM")},
            {"valor_original_ciap", n("VALOR_ORIGINAL_CIAP_BEM")},
            {"id_bem", db::Value(idBem)}});
}

// The instalment value is worked out by the caller and passed on as given, next to the credit
// taken from the item's CIAP base. Nothing is compared here, so count, value and base have to
// agree before the call. An instalment query already open must be reopened to show the result.
void GeraParcelasCiap(db::Session& s, data::DataSet& i, double parcelas, double valorParcela) {
    s.execute(
        "BEGIN KORVA_MAT.PKG_ITEM_ENTRADA_BEM_CIAP.GERAR_PARCELA_ITEM_ENTRADA(:SEQUENCIAL_ITEM_ENTRADA, :NUMERO_PARCELAS,"
        " :VALOR_CREDITO, :VALOR_PARCELA); END;",
        {{"SEQUENCIAL_ITEM_ENTRADA", banco(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA"))},
         {"NUMERO_PARCELAS", db::Value(parcelas)},
         {"VALOR_CREDITO", banco(i.FieldByName("VALOR_BASE_CIAP_BEM"))},
         {"VALOR_PARCELA", db::Value(valorParcela)}});
}

namespace {

using apoio::foca;
using apoio::numero;

// The entry tax types with social-security retention the invoice's category may use.
const char* const kTiposImposto =
    "  FROM KORVA_FIS.tipo_imposto t\n"
    " WHERE t.entrada = 1\n"
    "   AND t.reinf_retencao_previdenciaria = 1\n"
    "   AND (NVL(t.PERMITIR_TODAS_CATEGORIAS, 1) = 1\n"
    "        OR (NVL(t.PERMITIR_TODAS_CATEGORIAS, 1) = 0\n"
    "            AND EXISTS (SELECT 1 FROM KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA c\n"
    "                         WHERE c.CODIGO_TIPO_IMPOSTO = t.codigo_tipo_imposto\n"
    "                           AND c.SEQUENCIAL_CATEGORIA_ENTRADA = :sequencial_categoria_entrada)))\n";

// Writes only when the query has the column. The description columns go through here because an
// item query may lack them, while columns that must exist are reached with FieldByName.
void grava(data::DataSet& ds, const char* coluna, const data::Variant& v) {
    if (data::Field* f = ds.FindField(coluna)) f->SetValue(v);
}

// Locks typing but leaves the control enabled, so the value can still be focused and copied. The
// enabled state belongs to HabilitaPrevidencia.
void somenteLeitura(ui::DBEdit* e, bool leitura) {
    e->ReadOnly = leitura;
    e->Color_ = leitura ? ui::clBtnFace : ui::clWindow;
}

// The look of a retention the user may type (released) or not.
void liberada(ui::DBEdit* e, bool marcada) {
    // Unlike somenteLeitura, this also changes the enabled state, which HabilitaPrevidencia sets
    // for the same edits. When both are called, this one has to come last to have its way.
    e->SetEnabled(marcada);
    e->ReadOnly = !marcada;
    e->Color_ = marcada ? motor::kCorLiberado : ui::clBtnFace;
    e->Font_.color = marcada ? ui::clBlack : ui::clGray;
}

using apoio::vazio;

}  // namespace

// --- tax type and service classification -----------------------------------------------------------

void AbaPrevidencia::btnTipoImpostoClick() {
    // The list is limited to the types the invoice's category may use. A cancelled search returns
    // null and leaves the line as it was, without even entering edit. A chosen code is written by
    // the program, so the exit handler is called by hand to bring in the description and rates
    // just as it would for a typed code.
    if (perfil_.focaAntesDaPesquisa) foca(edtTipoImposto);
    const data::Variant codigo = apoio::pesquisa(
        std::string("SELECT /*PRG #1757*/ t.codigo_tipo_imposto \"Código\", t.descricao \"Nome\"\n") + kTiposImposto, 1, 2,
        {{"sequencial_categoria_entrada", db::Value(numero(NotaPrevidencia().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA")))}});
    if (codigo.IsNull()) return;
    data::DataSet& i = *LinhaPrevidencia();
    if (!EditandoPrevidencia()) i.Edit();
    i.FieldByName("CODIGO_TIPO_IMPOSTO").SetValue(codigo);
    edtTipoImpostoExit();
}

// An unknown type is reported and its code kept: the save refuses an incomplete withholding.
void AbaPrevidencia::edtTipoImpostoExit() {
    data::DataSet& i = *LinhaPrevidencia();
    data::DataSet& nota = NotaPrevidencia();
    // With no type, only the description is cleared, and only while the line is already in edit:
    // merely passing through the field must not put an untouched item into edit.
    if (vazio(i.FieldByName("CODIGO_TIPO_IMPOSTO"))) {
        if (EditandoPrevidencia()) grava(i, "DESCRICAO_TIPO_IMPOSTO", {});
        return;
    }
    data::Query q("Q_TipoImposto");
    q.SQL().SetText(std::string("SELECT /*PRG #1757*/ t.descricao, t.REINF_ALIQUOTA_PRINCIPAL, t.REINF_ALIQUOTA_CPRB,\n"
                                "       t.REINF_ALIQUOTA_15_ANOS, t.REINF_ALIQUOTA_20_ANOS, t.REINF_ALIQUOTA_25_ANOS,\n"
                                "       NVL(t.PERMITIR_ALIQUOTAS_DIVERSAS, 0) PERMITIR_ALIQUOTAS_DIVERSAS\n") +
                    kTiposImposto + "   AND t.codigo_tipo_imposto = :codigo_tipo_imposto");
    // The same restriction as in the search applies to a typed code, so a type that exists but is
    // not open to this category is treated as not found.
    q.ParamByName("sequencial_categoria_entrada").SetValue(nota.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    q.ParamByName("codigo_tipo_imposto").SetAsFloat(numero(i.FieldByName("CODIGO_TIPO_IMPOSTO")));
    q.Open();
    if (!EditandoPrevidencia()) i.Edit();
    if (q.IsEmpty()) {
        grava(i, "DESCRICAO_TIPO_IMPOSTO", {});
        ui::MessageDlg(std::string("Código tipo imposto informado não foi encontrado.") + perfil_.quebraAvisoTipo +
                           " Verifique o cadastro de Tipo Imposto!",
                       ui::mtWarning, {ui::mbOK});
        foca(edtTipoImposto);
        return;
    }
    grava(i, "DESCRICAO_TIPO_IMPOSTO", q.FieldByName("descricao").Value());
    grava(i, "PERMITIR_ALIQUOTAS_DIVERSAS", q.FieldByName("PERMITIR_ALIQUOTAS_DIVERSAS").Value());
    // A supplier flagged with 1 pays social security on gross revenue and gets the CPRB rate; any
    // other value, null included, gets the principal rate. With a type holding 11 as principal and
    // 3.5 as CPRB, a flagged supplier's line takes 3.5. The rates for 15, 20 and 25 years do not
    // depend on the flag.
    const data::Variant cprb = shell::BuscaValorTabela("KORVA_MAT.FORNECEDOR", "PREVIDENCIA_SOBRE_RECEITA_BRU",
                                                       "CODIGO_FORNECEDOR", nota.FieldByName("CODIGO_FORNECEDOR").Value());
    const bool sobreReceita = !cprb.IsNull() && cprb.AsFloat() == 1;
    i.FieldByName("PREV_ALIQUOTA").SetValue(q.FieldByName(sobreReceita ? "REINF_ALIQUOTA_CPRB" : "REINF_ALIQUOTA_PRINCIPAL").Value());
    i.FieldByName("PREV_ALIQUOTA_15_ANOS").SetValue(q.FieldByName("REINF_ALIQUOTA_15_ANOS").Value());
    i.FieldByName("PREV_ALIQUOTA_20_ANOS").SetValue(q.FieldByName("REINF_ALIQUOTA_20_ANOS").Value());
    i.FieldByName("PREV_ALIQUOTA_25_ANOS").SetValue(q.FieldByName("REINF_ALIQUOTA_25_ANOS").Value());
    // Only empty amounts become zero; bases already typed survive a change of type. This has to
    // precede the calculation, which follows with the new rates.
    for (const char* c : {"PREV_BASE_CALCULO", "PREV_RETENCAO_SUBCONTRATADO", "PREV_BASE_15_ANOS", "PREV_BASE_20_ANOS",
                          "PREV_BASE_25_ANOS", "PREV_RETENCAO_ADICIONAL"})
        if (i.FieldByName(c).IsNull()) i.FieldByName(c).SetAsFloat(0);
    CalculaRetencaoPrevidencia();
    // The rates can be typed over only when the type allows differing rates. The flag was also
    // stored on the line above, which lets tbPrevidenciaShow restore the same locks when the tab
    // is shown again.
    const bool diversas = numero(q.FieldByName("PERMITIR_ALIQUOTAS_DIVERSAS")) != 0;
    for (ui::DBEdit* e : {edtPrincipalAliq, edtAliq15Anos, edtAliq20Anos, edtAliq25Anos}) somenteLeitura(e, !diversas);
}

void AbaPrevidencia::btnTipoServicoClick() {
    // Works like the tax type search, but the list of services is not narrowed by category. The
    // exit handler is again called by hand to fetch the description.
    if (perfil_.focaAntesDaPesquisa) foca(edtTipoServico);
    const data::Variant codigo = apoio::pesquisa(
        "select codigo \"Código\", descricao \"Descrição\" from korva_fis.v_reinf_classificacao_servicos t", 1, 2);
    if (codigo.IsNull()) return;
    data::DataSet& i = *LinhaPrevidencia();
    if (!EditandoPrevidencia()) i.Edit();
    i.FieldByName("CODIGO_TIPO_SERVICO").SetValue(codigo);
    edtTipoServicoExit();
}

void AbaPrevidencia::edtTipoServicoExit() {
    data::DataSet& i = *LinhaPrevidencia();
    const data::Field& codigo = i.FieldByName("CODIGO_TIPO_SERVICO");
    if (vazio(codigo)) {
        if (EditandoPrevidencia()) grava(i, "DESCRICAO_TIPO_SERVICO", {});
        return;
    }
    // The code is passed as text, whatever the type of the line's field. An unknown code clears
    // the description, warns and returns the focus, but the code itself stays on the line.
    const data::Variant descricao = shell::BuscaValorTabela("KORVA_FIS.V_REINF_CLASSIFICACAO_SERVICOS", "descricao", "codigo",
                                                            data::Variant(codigo.AsString()));
    if (!EditandoPrevidencia()) i.Edit();
    grava(i, "DESCRICAO_TIPO_SERVICO", descricao);
    if (descricao.IsNull()) {
        ui::MessageDlg("Código tipo serviço informado não foi encontrado.", ui::mtWarning, {ui::mbOK});
        foca(edtTipoServico);
    }
}

// --- retention and totals -------------------------------------------------------------------------

void AbaPrevidencia::CalculaRetencaoPrevidencia() {
    // Item queries without PREV_TOTAL_GERAL are skipped, so handlers may call this with any line.
    // The adapter lets the calculation read and write the dataset's fields directly, and the two
    // boxes tell it which of the two retentions is released for typing.
    data::DataSet* i = LinhaPrevidencia();
    if (!i || !i->FindField("PREV_TOTAL_GERAL")) return;
    motor::LinhaDataSet linha(*i);
    motor::CalculaRetencaoPrevidencia(linha, liberaPrincipal_->Checked(), liberaAdicional_->Checked());
}

// The totals are display columns of the header's item query only; they are kept while the item is edited.
void AbaPrevidencia::TotalizaRetencaoPrevidencia() {
    data::DataSet* i = LinhaPrevidencia();
    if (!i || !EditandoPrevidencia() || !i->FindField("PREV_TOTAL_GERAL")) return;
    motor::LinhaDataSet linha(*i);
    motor::TotalizaRetencaoPrevidencia(linha);
}

// --- the boxes ------------------------------------------------------------------------------------

void AbaPrevidencia::chkPossuiContribuicaoClick() {
    data::DataSet* i = LinhaPrevidencia();
    if (!i || !EditandoPrevidencia()) return;
    // Invoices in situation "F" do not accept the change, and the Abort comes before any control
    // or value is touched.
    if (SituacaoPrevidencia() == "F") ui::Abort();
    const bool possui = chkPossuiContribuicao->Checked();
    HabilitaPrevidencia(possui);
    // A base is proposed only where there is none. A line with base 1500 that is unticked and
    // ticked again keeps 1500, while one with 0 receives the proposed amount. Unticking does not
    // clear the base.
    if (possui && numero(i->FieldByName("PREV_BASE_CALCULO")) == 0) {
        motor::LinhaDataSet linha(*i);
        i->FieldByName("PREV_BASE_CALCULO").SetAsFloat(motor::BaseRetencaoProposta(linha, SemDescontoPrevidencia()));
    }
    liberaPrincipal_->SetEnabled(possui);
    liberaAdicional_->SetEnabled(possui);
}

void AbaPrevidencia::HabilitaPrevidencia(bool flag) {
    // The click handlers are taken off as well as the controls disabled, so a search or process
    // dialog cannot be started while the item has no contribution.
    btnTipoImposto->OnClick = flag ? ui::NotifyEvent([this](ui::Component*) { btnTipoImpostoClick(); }) : nullptr;
    btnTipoServico->OnClick = flag ? ui::NotifyEvent([this](ui::Component*) { btnTipoServicoClick(); }) : nullptr;
    lblPrevProcessoPrincipal->OnClick =
        flag ? ui::NotifyEvent([this](ui::Component*) { lblPrevProcessoPrincipalClick(); }) : nullptr;
    lblPrevProcessoAdicional->OnClick =
        flag ? ui::NotifyEvent([this](ui::Component*) { lblPrevProcessoAdicionalClick(); }) : nullptr;
    // Only direct children of these four containers are touched. Filtering by class name leaves
    // the check boxes and description texts out, which matters for chkPossuiContribuicao: it sits
    // on the first panel and must stay clickable to switch the tab back on.
    const ui::Control* pais[] = {pnlPrevClient, pnlTotalPrev, retencaoPrincipal_, retencaoAdicional_};
    for (ui::Component* comp : form_->Components()) {
        auto* c = dynamic_cast<ui::Control*>(comp);
        if (!c || std::find(std::begin(pais), std::end(pais), c->Parent()) == std::end(pais)) continue;
        const std::string classe = c->ClassName();
        const bool edicao = classe == "TDBEdit" || classe == "TcxDBCurrencyEdit";
        if (classe != "TLabel" && classe != "TSpeedButton" && !edicao) continue;
        c->SetEnabled(flag);
        // Tag 1 marks the fields the user always types in. Rates, retentions and totals have Tag
        // 0, so enabling the tab does not make them editable; they are opened separately by
        // somenteLeitura and liberada.
        if (edicao && c->Tag == 1) {
            c->Color_ = flag ? ui::clWhite : ui::clBtnFace;
            c->ReadOnly = !flag;
        }
    }
}

void AbaPrevidencia::chkLiberaRetencaoPrincipalClick() {
    // Ticking opens the calculated amount for typing and leaves it as the starting value.
    // Unticking locks it and recalculates, so the amount follows base and rate again.
    const bool marcada = liberaPrincipal_->Checked();
    liberada(edtPrincipalRetApurada, marcada);
    if (!marcada) CalculaRetencaoPrevidencia();
}

void AbaPrevidencia::chkLiberaRetencaoAdicionalClick() {
    const bool marcada = liberaAdicional_->Checked();
    liberada(edtAdicionalApurada, marcada);
    if (!marcada) CalculaRetencaoPrevidencia();
}

void AbaPrevidencia::edtPrevBaseCalculoExit() { CalculaRetencaoPrevidencia(); }
void AbaPrevidencia::edtPrincipalAliqExit() { CalculaRetencaoPrevidencia(); }
// Leaving a released amount runs only the totals, because the amount was typed and not derived.
// Bases and rates go through the full calculation instead.
void AbaPrevidencia::edtPrincipalRetApuradaExit() { TotalizaRetencaoPrevidencia(); }
void AbaPrevidencia::edtAdicionalApuradaExit() { TotalizaRetencaoPrevidencia(); }

void AbaPrevidencia::tbPrevidenciaShow() {
    data::DataSet* i = LinhaPrevidencia();
    // With no line open, or a query lacking the column, the rates are shown locked.
    data::Field* f = i ? i->FindField("PERMITIR_ALIQUOTAS_DIVERSAS") : nullptr;
    const bool diversas = f && numero(*f) != 0;
    for (ui::DBEdit* e : {edtPrincipalAliq, edtAliq15Anos, edtAliq20Anos, edtAliq25Anos}) somenteLeitura(e, !diversas);
}

// Brings the tab into line with the item just loaded. The order matters: HabilitaPrevidencia
// enables every edit on the pages, including the two calculated retentions, and the liberada calls
// afterwards disable those again unless their box is ticked.
void AbaPrevidencia::MostraPrevidencia() {
    TotalizaRetencaoPrevidencia();
    const bool possui = chkPossuiContribuicao->Checked();
    HabilitaPrevidencia(possui);
    liberaPrincipal_->SetEnabled(possui);
    liberaAdicional_->SetEnabled(possui);
    liberada(edtPrincipalRetApurada, liberaPrincipal_->Checked());
    liberada(edtAdicionalApurada, liberaAdicional_->Checked());
}

// --- the processes ---------------------------------------------------------------------------------

void AbaPrevidencia::lblPrevProcessoPrincipalClick() {
    // The first argument is the process type, 0 for the principal retention and 1 for the
    // additional one, and must match the column that receives the total. The item key is read
    // here, before AbreProcessosPrevidencia saves the item, so the line must already have its key.
    AbreProcessosPrevidencia(0, "PREV_VALOR_PROCESSO_PRINCIPAL", numero(LinhaPrevidencia()->FieldByName("SEQUENCIAL_ITEM_ENTRADA")),
                             numero(NotaPrevidencia().FieldByName("CODIGO_EMPRESA")));
}

void AbaPrevidencia::lblPrevProcessoAdicionalClick() {
    AbreProcessosPrevidencia(1, "PREV_VALOR_PROCESSO_ADICIONAL", numero(LinhaPrevidencia()->FieldByName("SEQUENCIAL_ITEM_ENTRADA")),
                             numero(NotaPrevidencia().FieldByName("CODIGO_EMPRESA")));
}

// The process rows belong to a stored item: the item is saved in place first.
void AbaPrevidencia::AbreProcessosPrevidencia(int tipo, const std::string& campo, double sequencialItem, double empresa) {
    GravaAntesDosProcessos();
    auto* dialogo = ui::createForm<TF_Nota_Entrada_Detalhe_Item_Processos>(nullptr, sequencialItem,
                                                                            TipoProcessoPrevidencia(tipo), empresa);
    // The dialog is created without an owner, so this guard frees it, also when an exception
    // leaves the method. It must outlive the reading of the total below.
    std::unique_ptr<ui::Form, void (*)(ui::Form*)> libera(dialogo, [](ui::Form* f) { f->Free(); });
    dialogo->ShowModal();
    // The total is taken over however the dialog was closed, since its answer is not looked at.
    // The recalculation follows because the amount not retained through processes enters the
    // totals.
    LinhaPrevidencia()->FieldByName(campo).SetAsFloat(dialogo->valorTotalDosProcessos());
    CalculaRetencaoPrevidencia();
}

// --- controls and wiring ---------------------------------------------------------------------------

void AbaPrevidencia::CriaAbaPrevidencia(ui::Component& form, ui::TabSheet* aba, data::DataSource* ds) {
    // Builds the tab in code. It must run once per form, before any other method that touches
    // these controls, and chkPossuiContribuicao must exist already: it is only moved to the new
    // panel, not created. The parents are made first because each control needs its container.
    form_ = &form;
    ui::Component* f = &form;
    // The flag digitavel becomes the Tag that HabilitaPrevidencia reads. Fields created with false
    // start read-only and grey; some of them, such as the rates and the calculated retentions, are
    // opened later under their own conditions.
    auto campo = [&](const std::string& nome, ui::Control* pai, const std::string& coluna, bool digitavel,
                     const std::string& formato = "") {
        auto* e = cria<ui::DBEdit>(f, nome, pai);
        e->SetDataSource(ds);
        e->SetDataField(coluna);
        e->Tag = digitavel ? 1 : 0;
        if (!formato.empty()) e->SetDisplayFormat(formato);
        if (!digitavel) {
            e->ReadOnly = true;
            e->Color_ = ui::clBtnFace;
            e->Font_.color = ui::clNavy;
        }
        return e;
    };
    auto caixa = [&](const std::string& nome, ui::Control* pai, const std::string& coluna) {
        auto* c = cria<ui::DBCheckBox>(f, nome, pai, "");
        c->SetDataSource(ds);
        c->SetDataField(coluna);
        c->ValueChecked = "1";
        c->ValueUnchecked = "0";
        return c;
    };
    auto texto = [&](const std::string& nome, ui::Control* pai, const std::string& coluna) {
        auto* t = cria<ui::DBText>(f, nome, pai);
        t->SetDataSource(ds);
        t->SetDataField(coluna);
        t->Font_.color = ui::clNavy;
        return t;
    };
    pnlPrevClient = cria<ui::Panel>(f, "pnlPrevClient", aba);
    pnlTotalPrev = cria<ui::Panel>(f, "pnlTotalPrev", aba);
    chkPossuiContribuicao->SetParent(pnlPrevClient);
    cria<ui::Label>(f, "lblTipoImposto", pnlPrevClient, "Tipo Imposto");
    edtTipoImposto = campo("edtTipoImposto", pnlPrevClient, "CODIGO_TIPO_IMPOSTO", true);
    btnTipoImposto = cria<ui::SpeedButton>(f, "btnTipoImposto", pnlPrevClient);
    txtTipoImposto = texto("txtTipoImposto", pnlPrevClient, "DESCRICAO_TIPO_IMPOSTO");
    cria<ui::Label>(f, "lblTipoServico", pnlPrevClient, "Tipo Serviço");
    edtTipoServico = campo("edtTipoServico", pnlPrevClient, "CODIGO_TIPO_SERVICO", true);
    btnTipoServico = cria<ui::SpeedButton>(f, "btnTipoServico", pnlPrevClient);
    txtTipoServico = texto("txtTipoServico", pnlPrevClient, "DESCRICAO_TIPO_SERVICO");
    for (ui::Control* b : {static_cast<ui::Control*>(btnTipoImposto), static_cast<ui::Control*>(btnTipoServico)}) b->Tag = 1;
    // These names come from the profile because the forms use their own names for the pages and
    // release boxes. The remaining controls have the same names everywhere.
    paginasRetencao_ = cria<ui::PageControl>(f, perfil_.paginas, pnlPrevClient);
    retencaoPrincipal_ = cria<ui::TabSheet>(f, perfil_.principal, paginasRetencao_, "Retenção Principal");
    retencaoAdicional_ = cria<ui::TabSheet>(f, perfil_.adicional, paginasRetencao_, "Retenção Adicional");

    ui::TabSheet* p = retencaoPrincipal_;
    cria<ui::Label>(f, "lblPrevBaseCalculo", p, "Base Retenção");
    edtPrevBaseCalculo = campo("edtPrevBaseCalculo", p, "PREV_BASE_CALCULO", true);
    edtPrincipalAliq = campo("edtPrincipalAliq", p, "PREV_ALIQUOTA", false, ",0.00 %");
    cria<ui::Label>(f, "lblPrincipalRetApurada", p, "Retenção Apurada (+)");
    edtPrincipalRetApurada = campo("edtPrincipalRetApurada", p, "PREV_RETENCAO_PRINCIPAL", false);
    liberaPrincipal_ = caixa(perfil_.liberaPrincipal, p, "LIBERA_RETENCAO_PRINCIPAL");
    cria<ui::Label>(f, "lblPrincipalSub", p, "Ret. Subcontratados (-)");
    edtPrincipalSub = campo("edtPrincipalSub", p, "PREV_RETENCAO_SUBCONTRATADO", true);
    cria<ui::Label>(f, "lblPrincipalRetido", p, "Não Retidos por Processos (-)");
    edtPrincipalRetido = campo("edtPrincipalRetido", p, "PREV_VALOR_PROCESSO_PRINCIPAL", false);
    lblPrevProcessoPrincipal = cria<ui::Label>(f, "lblPrevProcessoPrincipal", p, "Detalhes");
    cria<ui::Label>(f, "lblPrincipalTotal", p, "TOTAL   = ");
    edtPrincipalTotal = campo("edtPrincipalTotal", p, "PREV_TOTAL_PRINCIPAL", false);

    ui::TabSheet* a = retencaoAdicional_;
    cria<ui::Label>(f, "lbl15Anos", a, "15 anos");
    cria<ui::Label>(f, "lbl20Anos", a, "20 anos");
    cria<ui::Label>(f, "lbl25Anos", a, "25 anos");
    edt15Anos = campo("edt15Anos", a, "PREV_BASE_15_ANOS", true);
    edt20anos = campo("edt20anos", a, "PREV_BASE_20_ANOS", true);
    edt25Anos = campo("edt25Anos", a, "PREV_BASE_25_ANOS", true);
    edtAliq15Anos = campo("edtAliq15Anos", a, "PREV_ALIQUOTA_15_ANOS", false, ",0.00 %");
    edtAliq20Anos = campo("edtAliq20Anos", a, "PREV_ALIQUOTA_20_ANOS", false, ",0.00 %");
    edtAliq25Anos = campo("edtAliq25Anos", a, "PREV_ALIQUOTA_25_ANOS", false, ",0.00 %");
    cria<ui::Label>(f, "lblAdicionalApurada", a, "Retenção Apurada (+)");
    edtAdicionalApurada = campo("edtAdicionalApurada", a, "PREV_RETENCAO_ADICIONAL", false);
    liberaAdicional_ = caixa(perfil_.liberaAdicional, a, "LIBERA_RETENCAO_ADICIONAL");
    cria<ui::Label>(f, "lblValorProcessoAdicional", a, "Não Retido por Processo (-)");
    edtValorProcessoAdicional = campo("edtValorProcessoAdicional", a, "PREV_VALOR_PROCESSO_ADICIONAL", false);
    lblPrevProcessoAdicional = cria<ui::Label>(f, "lblPrevProcessoAdicional", a, "Detalhes");
    cria<ui::Label>(f, "lblAdicionalTotal", a, "TOTAL    =");
    edtAdicionalTotal = campo("edtAdicionalTotal", a, "PREV_TOTAL_ADICIONAL", false);

    cria<ui::Label>(f, "lblTotalGeralPrevidencia", pnlTotalPrev, "Total Retenção");
    edtTotalGeralPrevidencia = campo("edtTotalGeralPrevidencia", pnlTotalPrev, "PREV_TOTAL_GERAL", false);
    for (ui::Label* l : {lblPrevProcessoPrincipal, lblPrevProcessoAdicional}) {
        l->Tag = 1;
        l->Font_.color = ui::clBlue;
    }

    AoSair(edtTipoImposto, [this] { edtTipoImpostoExit(); });
    F3Clica(edtTipoImposto, btnTipoImposto, true);
    AoSair(edtTipoServico, [this] { edtTipoServicoExit(); });
    F3Clica(edtTipoServico, btnTipoServico, true);
    // Every typed base and the subcontracted amount share one handler, since a change in one of
    // them affects the whole calculation, not just its own page.
    for (ui::DBEdit* e : {edtPrevBaseCalculo, edtPrincipalSub, edt15Anos, edt20anos, edt25Anos})
        AoSair(e, [this] { edtPrevBaseCalculoExit(); });
    for (ui::DBEdit* e : {edtPrincipalAliq, edtAliq15Anos, edtAliq20Anos, edtAliq25Anos})
        AoSair(e, [this] { edtPrincipalAliqExit(); });
    AoSair(edtPrincipalRetApurada, [this] { edtPrincipalRetApuradaExit(); });
    AoSair(edtAdicionalApurada, [this] { edtAdicionalApuradaExit(); });
    chkPossuiContribuicao->OnClick = [this](ui::Component*) { chkPossuiContribuicaoClick(); };
    liberaPrincipal_->OnClick = [this](ui::Component*) { chkLiberaRetencaoPrincipalClick(); };
    liberaAdicional_->OnClick = [this](ui::Component*) { chkLiberaRetencaoAdicionalClick(); };
    aba->OnShow = [this](ui::Component*) { tbPrevidenciaShow(); };
    // Must stay last, as it touches the buttons, labels and containers created above. The tab
    // starts switched off until MostraPrevidencia or a click on the box enables it.
    HabilitaPrevidencia(false);
}

// --- the batches -------------------------------------------------------------------------------------

namespace {

void reabreLotes(data::Query& q, const data::Variant& item) {
    q.Close();
    q.ParamByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(item);
    q.Open();
}

// Both halves of the batch query take their columns from here, which keeps their number and order
// equal, as UNION ALL requires. Only the item and quantity expressions differ between the halves.
std::string colunasLote(const PerfilLotes& p, const std::string& item, const std::string& quantidade) {
    return "L.ID_LOTE_VALIDADE, " + item +
           " SEQUENCIAL_ITEM_ENTRADA, L.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO,\n"
           "       U.DESCRICAO DESCRICAO_UNIDADE_MEDIDA, " +
           quantidade + " QUANTIDADE, L.DATA_VALIDADE, L.NUMERO_LOTE_FABRICA,\n       L.DOCUMENTO, L.REFERENCIA, " +
           p.colunasFinais + "\n";
}

const char* const kProdutoUnidade =
    "  LEFT JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA\n";
// Leaves out a batch that also has a transfer row for the same item, because the second half of
// the query already brings it with the transferred quantity.
const char* const kNaoTransferido =
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T\n"
    "                    WHERE T.ID_LOTE_VALIDADE = L.ID_LOTE_VALIDADE\n"
    "                      AND T.SEQUENCIAL_ITEM_ENTRADA = L.SEQUENCIAL_ITEM_ENTRADA)\n";

// The item's own batches come first, then those reaching it by transfer. If batch 10 belongs to
// item 5 with 100 and has a transfer of 40 to item 5, it appears once, with 40. ORDER BY 1 sorts
// by batch number, which is why the batch id must stay the first column.
std::string sqlLotes(const PerfilLotes& p) {
    return "SELECT /*PRG #1757*/ " + colunasLote(p, "L.SEQUENCIAL_ITEM_ENTRADA", "L.QUANTIDADE") +
           "  FROM KORVA_MAT.LOTE_VALIDADE L\n" + kProdutoUnidade +
           " WHERE L.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA\n" + kNaoTransferido + "UNION ALL\nSELECT " +
           colunasLote(p, p.itemDoLoteTransferido ? "NVL(L.SEQUENCIAL_ITEM_ENTRADA, T.SEQUENCIAL_ITEM_ENTRADA)"
                                                  : "T.SEQUENCIAL_ITEM_ENTRADA",
                       "T.QUANTIDADE") +
           "  FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T\n"
           "  JOIN KORVA_MAT.LOTE_VALIDADE L ON L.ID_LOTE_VALIDADE = T.ID_LOTE_VALIDADE\n" +
           kProdutoUnidade + " WHERE T.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA" + (p.ordenaPorLote ? "\n ORDER BY 1" : "");
}

// Adds up the same two sources, converting each quantity through the product before summing, since
// batches of one item may be in different units. An item without batches gives 0, not null. The
// profile decides whether own batches that were also transferred to the item are left out of the
// first half.
std::string sqlTotalLote(const PerfilLotes& p) {
    return std::string(
               "SELECT /*PRG #1757*/ NVL(SUM(KORVA_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(X.SEQUENCIAL_PRODUTO,\n"
               "       X.QUANTIDADE)), 0) QUANTIDADE\n"
               "  FROM (SELECT L.SEQUENCIAL_PRODUTO, L.QUANTIDADE FROM KORVA_MAT.LOTE_VALIDADE L\n"
               "         WHERE L.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA\n") +
           (p.totalSemTransferidosDoItem ? "           AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T\n"
                                           "                            WHERE T.ID_LOTE_VALIDADE = L.ID_LOTE_VALIDADE\n"
                                           "                              AND T.SEQUENCIAL_ITEM_ENTRADA = L.SEQUENCIAL_ITEM_ENTRADA)\n"
                                         : "") +
           "        UNION ALL\n"
           "        SELECT L.SEQUENCIAL_PRODUTO, T.QUANTIDADE FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T\n"
           "          JOIN KORVA_MAT.LOTE_VALIDADE L ON L.ID_LOTE_VALIDADE = T.ID_LOTE_VALIDADE\n"
           "         WHERE T.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA) X";
}

// Columns are found by their exact caption, and -1 means there is none. Renaming a caption in
// PreparaLotes therefore also means changing the texts compared in SaiColunaLote, LotesPorOrigem
// and b_AdicionaLoteClick.
int colunaDe(const ui::DBGrid& g, const std::string& caption) {
    for (std::size_t i = 0; i < g.Columns.size(); ++i)
        if (g.Columns[i].Caption == caption) return int(i);
    return -1;
}

ui::GridColumn colunaLote(const std::string& caption, const std::string& campo, bool somenteLeitura = false) {
    ui::GridColumn c;
    c.Caption = caption;
    c.FieldName = campo;
    c.ReadOnly = somenteLeitura;
    return c;
}

}  // namespace

void AbaLotes::ReabreTotalLote() { reabreLotes(Q_TotalLote, LinhaLotes().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value()); }

// Returns true when the batches had to be generated and false when the item had some already.
// After generating, the batches are read again and the total is reopened; on the false path the
// total is not refreshed here.
bool AbaLotes::AbreLotesDoItem() {
    data::DataSet& i = LinhaLotes();
    const data::Variant chave = i.FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value();
    reabreLotes(Q_LoteValidade, chave);
    if (!Q_LoteValidade.IsEmpty()) return false;
    motor::ExecutaBlocoConfirmado(Q_LoteValidade.Session(),
                                  "/*PRG #1757*/ korva_mat.pkg_lote_validade.gera_lote_validade(:sequencial_item,:codigo_material);",
                                  {{"sequencial_item", db::Value(numero(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA")))},
                                   {"codigo_material", db::Value(numero(i.FieldByName("CODIGO_MATERIAL")))}});
    reabreLotes(Q_LoteValidade, chave);
    ReabreTotalLote();
    return true;
}

void AbaLotes::b_AdicionaLoteClick() {
    AdicionouLote() = true;
    if (!EditandoLotes()) return;
    // This call must come before the batch is created, because the new row points to the item
    // through its key. Setting LoteValidadeAberto then opens the gate that
    // Q_LoteValidadeBeforeInsert checks.
    GravaAntesDoLote();
    LoteValidadeAberto = 1;
    data::DataSet& item = LinhaLotes();
    db::Session& s = Q_LoteValidade.Session();
    // Multiplies the number of the material's products by the number of those in the material's
    // own unit with one per box. Three products, one of them such a basic one, give 3 and the
    // search leaves out products in the material's unit. A single product that is the basic one
    // gives 1, and three with no basic one give 0: both searches then offer everything.
    const double pares =
        s.scalar(std::string(perfil_.inicioContaPares) +
                     " (SELECT COUNT(*) FROM KORVA_VEN.PRODUTO P, KORVA_MAT.MATERIAL M WHERE P.CODIGO_MATERIAL = :M"
                     "   AND M.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND P.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA"
                     "   AND P.QUANTIDADE_CAIXA = 1) FROM DUAL",
                 {{"M", db::Value(numero(item.FieldByName("CODIGO_MATERIAL")))}})
            .asDouble();
    data::Variant produto;
    if (auto* p = shell::forms::F_PesquisaGlobal) {
        p->Query.Close();
        p->Query.SQL().SetText(
            pares <= 1
                ? "SELECT /*PRG #1757*/ P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\", U.DESCRICAO \"Unidade Medida\"\n"
                  "  FROM KORVA_VEN.PRODUTO P LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA\n"
                  " WHERE P.CODIGO_MATERIAL = :material AND UPPER(P.DESCRICAO) LIKE UPPER(:wordsearch)"
                : "SELECT /*PRG #1757*/ P.CODIGO_PRODUTO \"Codigo\", P.DESCRICAO \"Descrição\", U.DESCRICAO \"Unidade Medida\"\n"
                  "  FROM KORVA_VEN.PRODUTO P LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA\n"
                  " WHERE P.CODIGO_MATERIAL = :material AND UPPER(P.DESCRICAO) LIKE UPPER(:wordsearch)\n"
                  "   AND P.CODIGO_UNIDADE_MEDIDA <> (SELECT M.CODIGO_UNIDADE_MEDIDA FROM KORVA_MAT.MATERIAL M\n"
                  "                                   WHERE M.CODIGO_MATERIAL = :material)");
        p->Query.ParamByName("material").SetValue(item.FieldByName("CODIGO_MATERIAL").Value());
        p->ResultField = 1;
        p->WordSearch = true;
        produto = p->Open();
    }
    if (!produto.IsNull()) {
        // The new batch number is drawn from the sequence in the same query that reads the
        // product. The columns are used by position below because two of them are called
        // DESCRICAO, so their order must not change.
        const db::ResultSet r = s.query(
            "SELECT /*PRG #1757*/ P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, U.DESCRICAO,"
            " KORVA_MAT.SQ_LOTE_VALIDADE.NEXTVAL ID_Lote_Validade\n"
            "  FROM KORVA_VEN.PRODUTO P LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA\n"
            " WHERE P.Codigo_Produto = :1",
            {{"1", db::Value(produto.AsString())}});
        if (!r.empty()) {
            const auto& l = r.rows[0];
            // Append passes the open gate, and AfterInsert makes the joined product columns
            // writable so they can be filled here. The quantity starts at 0, which the batch check
            // would not have to accept: AdicionouLote is true, so Q_LoteValidadeBeforePost skips
            // it. Post then writes the row to the database through Q_LoteValidadeAfterPost.
            Q_LoteValidade.Append();
            Q_LoteValidade.FieldByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(item.FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
            Q_LoteValidade.FieldByName("ID_LOTE_VALIDADE").SetValue(apoio::variante(l[4]));
            Q_LoteValidade.FieldByName("SEQUENCIAL_PRODUTO").SetValue(apoio::variante(l[0]));
            Q_LoteValidade.FieldByName("CODIGO_PRODUTO").SetValue(apoio::variante(l[1]));
            Q_LoteValidade.FieldByName("DESCRICAO").SetValue(apoio::variante(l[2]));
            Q_LoteValidade.FieldByName("DESCRICAO_UNIDADE_MEDIDA").SetValue(apoio::variante(l[3]));
            Q_LoteValidade.FieldByName("QUANTIDADE").SetAsFloat(0);
            Q_LoteValidade.Post();
            // Reads the batches again so that the new one appears as the database holds it, with
            // the rest of the list.
            reabreLotes(Q_LoteValidade, item.FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
            if (perfil_.ultimoSoAoAdicionar) {
                Q_LoteValidade.Last();
                apoio::focaVisivel(grade_);
            }
        }
    }
    if (!Q_LoteValidade.IsEmpty()) {
        // Without the profile flag the cursor goes to the last batch even if the search was
        // cancelled; with it, only after a batch was really added. In both cases the user lands on
        // the quantity, the next thing to fill in.
        if (!perfil_.ultimoSoAoAdicionar) Q_LoteValidade.Last();
        apoio::focaVisivel(grade_);
        focaColunaLote(colunaDe(*grade_, "Qtde"));
    }
}

void AbaLotes::b_ModificaLoteClick() {
    // Clearing the flag switches the full batch check back on, so from here a post needs valid
    // quantity, expiry and factory number.
    AdicionouLote() = false;
    if (Q_LoteValidade.Active() && !Q_LoteValidade.IsEmpty() && !apoio::editando(Q_LoteValidade)) Q_LoteValidade.Edit();
}

void AbaLotes::b_ExcluiLoteClick() {
    if (!Q_LoteValidade.Active() || Q_LoteValidade.IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes) return;
    // Delete fires AfterDelete, which applies the removal to the database. Only then can the total
    // be reopened, since it is summed from the tables and not from the rows in the grid.
    Q_LoteValidade.Delete();
    ReabreTotalLote();
}

void AbaLotes::Q_LoteValidadeBeforeInsert() {
    // Keeps the grid from creating rows by itself, for instance by moving below the last one,
    // until a batch has been added through b_AdicionaLoteClick.
    if (LoteValidadeAberto == 0) ui::Abort();
}

void AbaLotes::Q_LoteValidadeBeforePost() {
    data::DataSet& l = Q_LoteValidade;
    // A batch just added is still empty, so quantity, expiry and factory number are checked only
    // when the user is not in the adding step. The expiry is compared using the server's clock,
    // not that of the workstation.
    if (!AdicionouLote()) {
        const data::Field& validade = l.FieldByName("DATA_VALIDADE");
        const motor::FalhaLote f = motor::ChecaLote(
            numero(l.FieldByName("QUANTIDADE")),
            validade.IsNull() ? db::Value() : db::Value::dateTime(validade.AsDateTime().serial),
            l.FieldByName("NUMERO_LOTE_FABRICA").IsNull() ? "" : l.FieldByName("NUMERO_LOTE_FABRICA").AsString(),
            shell::DataHoraServidor());
        if (!f.mensagem.empty()) {
            ui::MessageDlg(f.mensagem, ui::mtError, {ui::mbOK});
            // Moves to the column at fault before aborting. The grid's column handler notices that
            // the focus is no longer where the user was going and leaves it on the column named by
            // the message.
            if (const int c = colunaDe(*grade_, f.coluna); c >= 0) focaColunaLote(c);
            ui::Abort();
        }
    }
    if (l.FieldByName("SEQUENCIAL_ITEM_ENTRADA").IsNull()) {
        ui::MessageDlg("Sequencial Item Entrada não pode ser nulo !", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
}

void AbaLotes::Q_LoteValidadeAfterPost() {
    data::Query& l = Q_LoteValidade;
    // A row without a product is not kept: it is deleted, which fires AfterDelete, and the Abort
    // ends the post there.
    if (l.FieldByName("CODIGO_PRODUTO").IsNull()) {
        l.Delete();
        ui::Abort();
    }
    // The row must be applied before the total is reopened, because the total is summed in the
    // database and would otherwise miss the change just made.
    l.ApplyUpdates();
    l.CommitUpdates();
    ReabreTotalLote();
    // Only a total above the item's quantity is reported. For an item of 100, batches of 60 and 40
    // pass, as do 60 and 30, while 60 and 50 bring up the message and abort whatever started the
    // post.
    if (numero(Q_TotalLote.FieldByName("QUANTIDADE")) > numero(LinhaLotes().FieldByName("QUANTIDADE_UND"))) {
        ui::MessageDlg("Quantidade do Lote não pode ser maior que a Quantidade da Nota !", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
}

// Tells the grid whether the column may be left: false makes the handler put the focus back. With
// no batch in the list the answer is false too. Post may abort from in here, and that exception
// reaches the grid's handler.
bool AbaLotes::SaiColunaLote(const std::string& coluna) {
    data::Query& l = Q_LoteValidade;
    if (!l.Active() || l.IsEmpty()) return false;
    // These two columns close the entry of a batch, so leaving them posts the row even if other
    // fields are empty, and the check in BeforePost then names what is missing.
    if (coluna == "N° Lote Fábrica" || coluna == "Germinação") {
        if (l.FieldByName("CODIGO_PRODUTO").IsNull()) {
            l.Delete();
            return false;
        }
        if (apoio::editando(l)) l.Post();
        return true;
    }
    // Leaving quantity or expiry posts only a batch that is being modified and has expiry,
    // quantity and factory number filled in. An incomplete row stays in edit without a message, so
    // the user can carry on to the next column.
    if ((coluna == "Qtde" || coluna == "Validade") && l.State() == data::DataSetState::Edit &&
        !l.FieldByName("DATA_VALIDADE").IsNull() && !l.FieldByName("QUANTIDADE").IsNull() &&
        !l.FieldByName("NUMERO_LOTE_FABRICA").IsNull())
        l.Post();
    return true;
}

void AbaLotes::PreparaLotes(ui::Component& form, ui::TabSheet* aba, ui::DBGrid* grade, ui::Control* adiciona,
                            ui::Control* modifica, ui::Control* exclui) {
    // Grid and buttons are required here, since their events are set below. The stored pointers
    // are tested before use elsewhere because those methods may run before this one.
    grade_ = grade;
    adiciona_ = adiciona;
    modifica_ = modifica;
    exclui_ = exclui;
    Q_LoteValidade.SQL().SetText(sqlLotes(perfil_));
    Q_TotalLote.SQL().SetText(sqlTotalLote(perfil_));
    Q_TotalLote.AfterOpen = [](data::DataSet& d) {
        if (data::Field* c = d.FindField("QUANTIDADE")) c->DisplayFormat = "###,###,##0.000";
    };
    Upd_LoteValidade.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO, QUANTIDADE,"
        " DATA_VALIDADE, NUMERO_LOTE_FABRICA, DOCUMENTO, REFERENCIA, REFERENCIA2) VALUES (:ID_LOTE_VALIDADE,"
        " :SEQUENCIAL_ITEM_ENTRADA, :SEQUENCIAL_PRODUTO, :QUANTIDADE, :DATA_VALIDADE, :NUMERO_LOTE_FABRICA, :DOCUMENTO,"
        " :REFERENCIA, :REFERENCIA2)");
    Upd_LoteValidade.DeleteSQL.SetText("DELETE FROM KORVA_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE");
    Q_LoteValidade.CachedUpdates = true;
    Q_LoteValidade.UpdateObject = &Upd_LoteValidade;
    Q_LoteValidade.AfterOpen = [](data::DataSet& d) {
        if (data::Field* c = d.FindField("QUANTIDADE")) c->DisplayFormat = "###,###,##0.000";
        if (data::Field* c = d.FindField("DATA_VALIDADE")) c->EditMask = "!99/99/0000;1;_";
        // These columns come from joins or expressions and could otherwise refuse values. They
        // must be writable for b_AdicionaLoteClick to fill in the new row; what the user may type
        // in is governed by the grid columns instead.
        for (const char* n : {"CODIGO_PRODUTO", "DESCRICAO", "DESCRICAO_UNIDADE_MEDIDA", "SEQUENCIAL_ITEM_ENTRADA"})
            if (data::Field* c = d.FindField(n)) c->ReadOnly = false;
    };
    // The same handler serves inserts, so a new row finds the display formats, the date mask and
    // the writable columns in place.
    Q_LoteValidade.AfterInsert = Q_LoteValidade.AfterOpen;
    Q_LoteValidade.BeforeInsert = [this](data::DataSet&) { Q_LoteValidadeBeforeInsert(); };
    Q_LoteValidade.BeforePost = [this](data::DataSet&) { Q_LoteValidadeBeforePost(); };
    Q_LoteValidade.AfterPost = [this](data::DataSet&) { Q_LoteValidadeAfterPost(); };
    Q_LoteValidade.AfterDelete = [this](data::DataSet&) {
        Q_LoteValidade.ApplyUpdates();
        Q_LoteValidade.CommitUpdates();
    };
    DS_LoteValidade.SetDataSet(&Q_LoteValidade);
    DS_TotalLote.SetDataSet(&Q_TotalLote);
    grade->SetDataSource(&DS_LoteValidade);
    // Tab goes from cell to cell, as in any data grid of the original: leaving a column is what writes
    // a completed batch.
    grade->Options.FocusCellOnTab = true;
    grade->Columns = {colunaLote("Nº Lote", "ID_LOTE_VALIDADE", true),
                      colunaLote("Código", "CODIGO_PRODUTO", true),
                      colunaLote("Produto", "DESCRICAO", true),
                      colunaLote("Unidade", "DESCRICAO_UNIDADE_MEDIDA", perfil_.unidadeSomenteLeitura),
                      colunaLote("Qtde", "QUANTIDADE"),
                      colunaLote("Validade", "DATA_VALIDADE"),
                      colunaLote("N° Lote Fábrica", "NUMERO_LOTE_FABRICA"),
                      colunaLote("At./Cert.", "DOCUMENTO"),
                      colunaLote("Pureza", "REFERENCIA"),
                      colunaLote("Germinação", "REFERENCIA2")};
    cria<ui::Label>(&form, "lblTotalLote", aba, "Total do Lote");
    // Beside the caption, the total in the material's unit, the one the item's quantity must match.
    auto* total = cria<ui::DBText>(&form, "DBTextTotalLote", aba);
    total->SetDataSource(&DS_TotalLote);
    total->SetDataField("QUANTIDADE");
    auto* unidade = cria<ui::DBText>(&form, "DBTextUnidadeLote", aba);
    // This source gets its dataset in MostraLotesNaAbertura, so the unit stays blank until an item
    // has been shown.
    unidade->SetDataSource(&DS_ItemLote);
    unidade->SetDataField("CODIGO_UNIDADE_MEDIDA");
    adiciona->OnClick = [this](ui::Component*) { b_AdicionaLoteClick(); };
    modifica->OnClick = [this](ui::Component*) { b_ModificaLoteClick(); };
    exclui->OnClick = [this](ui::Component*) { b_ExcluiLoteClick(); };
    // The shortcuts go through Adiciona2Click and Exclui2Click, which test the button first. Ins
    // and Ctrl+Del therefore do nothing while LotesPorOrigem has the matching button disabled.
    PopupMenu3 = ui::make<ui::PopupMenu>(&form, "PopupMenu3");
    Adiciona2 = PopupMenu3->AddItem(&form, "Adiciona2", "Adiciona", "Ins", [this](ui::Component*) { Adiciona2Click(); });
    Exclui2 = PopupMenu3->AddItem(&form, "Exclui2", "Exclui", "Ctrl+Del", [this](ui::Component*) { Exclui2Click(); });
    grade->PopupMenu = PopupMenu3;
    // A column is left only when its row allows it: the move is taken back and stops there, unless the
    // row's refused check has put the focus on the column of the field it names.
    grade->OnFocusedItemChanged = [this](ui::DBGrid& g, int anterior, int nova) {
        // Moves made by focaColunaLote are ignored, otherwise putting the focus back would count
        // as leaving a column and run the check again. An index outside the columns means there
        // was no column to leave.
        if (movendoColuna_ || anterior < 0 || anterior >= int(g.Columns.size())) return;
        try {
            if (SaiColunaLote(g.Columns[anterior].Caption)) return;
        } catch (const ui::EAbort&) {
            // If the focus is still on the target column, the refusal did not choose a place, and
            // the user goes back to the column just left. If it has already moved, as after a
            // failed batch check, it is left there.
            if (g.FocusedColumn() == nova) focaColunaLote(anterior);
            throw;
        }
        focaColunaLote(anterior);
        ui::Abort();
    };
}

void AbaLotes::focaColunaLote(int coluna) {
    // The earlier value is restored instead of false, so a call made while another move is under
    // way does not lift the guard too early. It is restored on an exception as well; otherwise the
    // grid would stop checking columns.
    const bool antes = movendoColuna_;
    movendoColuna_ = true;
    try {
        grade_->SetFocusedColumn(coluna);
    } catch (...) {
        movendoColuna_ = antes;
        throw;
    }
    movendoColuna_ = antes;
}

void AbaLotes::Adiciona2Click() {
    if (adiciona_ && adiciona_->Enabled()) b_AdicionaLoteClick();
}

void AbaLotes::Exclui2Click() {
    if (exclui_ && exclui_->Enabled()) b_ExcluiLoteClick();
}

void AbaLotes::MostraLotesNaAbertura(ui::TabSheet& aba, data::DataSet& item, data::DataSet& nota,
                                     const std::string& situacao) {
    const data::Field& transferencia = nota.FieldByName("TRANSFERENCIA");
    // The tab appears only when the material uses batches, the invoice is not a transfer (null
    // counts as none) and the situation is neither "C" nor "R"; the profile may hide it for "O"
    // too. The queries below are opened even when the tab is hidden.
    aba.TabVisible = item.FieldByName("UTILIZA_LOTE_VALIDADE").AsString() == "S" &&
                     (transferencia.IsNull() || transferencia.AsFloat() == 0) && situacao != "C" &&
                     situacao != "R" && !(perfil_.ocultaEmAnalise && situacao == "O");
    if (DS_ItemLote.GetDataSet() != &item) DS_ItemLote.SetDataSet(&item);
    const data::Variant chave = item.FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value();
    for (data::Query* q : {&Q_LoteValidade, &Q_TotalLote}) {
        q->Close();
        if (data::Param* p = q->GetParams().FindParam("SEQUENCIAL_ITEM_ENTRADA")) p->SetValue(chave);
        q->Open();
    }
    // Comes last because it depends on the invoice's origin: "R" limits the batches to changes of
    // the expiry date.
    LotesPorOrigem(nota.FieldByName("ORIGEM").AsString() == "R");
}

void AbaLotes::LotesPorOrigem(bool retorno) {
    // The UPDATE is swapped along with the controls, so on a return only the expiry date can reach
    // the database, whatever else may have been changed in the row. Adding and deleting are
    // switched off in that case, while modifying stays available.
    Upd_LoteValidade.ModifySQL.SetText(retorno ? perfil_.sqlAlteraValidade : perfil_.sqlAlteraLote);
    if (adiciona_) adiciona_->SetEnabled(!retorno);
    if (exclui_) exclui_->SetEnabled(!retorno);
    if (modifica_) modifica_->SetEnabled(true);
    if (!perfil_.travaColunasNoRetorno || !grade_) return;
    // Batch number, product columns and unit are skipped because their lock was fixed when the
    // grid was built; including them would unlock them for every invoice that is not a return. The
    // expiry column stays editable in both cases.
    for (ui::GridColumn& c : grade_->Columns)
        if (c.Caption != "Validade" && c.FieldName != "ID_LOTE_VALIDADE" && c.FieldName != "CODIGO_PRODUTO" &&
            c.FieldName != "DESCRICAO" && c.FieldName != "DESCRICAO_UNIDADE_MEDIDA")
            c.ReadOnly = retorno;
}

}  // namespace invoices
