// The cost steps of the save (the slot kPassoCustos): one KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA row per
// row of the cost distribution, then the purchase orders the invoice delivers. Both run inside the
// save's transaction; a failure of any statement (also of the order procedure) rolls the invoice back.
#include <string>

#include "platform/data/FormatSettings.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/orders/OrdensCompra.h"
#include "xmlimport/save/Conclusao.h"
#include "xmlimport/save/Gravacao.h"
#include "xmlimport/save/Interno.h"

namespace xmlimport::save {

using namespace interno;

namespace {

// A code of the distribution (a text field) as a number; Null when empty or zero.
db::Value codigo(const data::Field& f) {
    if (f.IsNull()) return db::Value();
    const std::string t = shell::TrimTexto(f.AsString());
    const auto v = data::TryStrToFloat(t);
    if (!v || *v <= 0) return db::Value();
    return db::Value(*v);
}

double numero(const data::Field& f) {
    if (f.IsNull()) return 0;
    const auto v = data::TryStrToFloat(shell::TrimTexto(f.AsString()));
    return v ? *v : 0;
}

// Inserts the delivered order, reads where the closing starts lowering the orders, and lowers the
// order's balances when the entry date comes before it (or no date is set).
constexpr const char* kInsereOrdemCompra =
    "DECLARE\n"
    "  v_inicio_baixa DATE;\n"
    "BEGIN\n"
    "  INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA,\n"
    "    ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)\n"
    "  VALUES (KORVA_MAT.SQ_ORDEM_COMPRA_ENTREGUE.NEXTVAL, :sequencial_nota_entrada, :ano_ordem_compra,\n"
    "    :numero_ordem_compra);\n"
    "  BEGIN\n"
    "    SELECT inicio_baixa_oc_fechamento INTO v_inicio_baixa FROM KORVA.CONFIG_KORVA;\n"
    "  EXCEPTION\n"
    "    WHEN NO_DATA_FOUND THEN\n"
    "      v_inicio_baixa := NULL;\n"
    "  END;\n"
    "  IF (v_inicio_baixa IS NULL) OR (:p_data_entrada < v_inicio_baixa) THEN\n"
    "    korva_mat.pkg_nota_entrada.AtualizaOrdemCompra(:sequencial_nota_entrada);\n"
    "  END IF;\n"
    "END;";

}  // namespace

void GravaObjetosCusto(TF_Mapeamento& tela) {
    data::MemTable* dist = tela.RxMDistribuicaoCusto;
    if (!dist || !dist->Active()) return;
    dist->SetFiltered(false);
    for (dist->First(); !dist->Eof(); dist->Next()) {
        const double almoxarifado = numero(dist->FieldByName("CodigoAlmoxarifado"));
        const data::Field& empenho = dist->FieldByName("CodigoContaContabil");
        const data::Field& valor = dist->FieldByName("Valor");
        Banco().execute(
            "INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, CODIGO_MATERIAL,"
            " CODIGO_ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"
            " VALUES (:ID, :CODIGO_MATERIAL, :CODIGO_ALMOXARIFADO, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_OBJETO_CUSTO,"
            " :CODIGO_EMPENHO, :VALOR)",
            {{"ID", shell::ProximoSequencial("KORVA_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA")},
             {"CODIGO_MATERIAL", numero(dist->FieldByName("ProdutoPara"))},
             // A share without a stock room goes to the stock room of the save's last item.
             {"CODIGO_ALMOXARIFADO", almoxarifado != 0 ? almoxarifado : tela.ultimoAlmoxarifado},
             {"SEQUENCIAL_NOTA_ENTRADA", tela.SequencialNotaEntrada},
             {"CODIGO_OBJETO_CUSTO", codigo(dist->FieldByName("CodigoObjetoCusto"))},
             {"CODIGO_EMPENHO", empenho.IsNull() ? db::Value() : db::Value(empenho.AsFloat())},
             {"VALOR", valor.IsNull() ? db::Value() : db::Value(valor.AsFloat())}});
    }
}

void GravaOrdensEntregues(TF_Mapeamento& tela) {
    const std::vector<std::string> linhas = orders::LinhasOrdens(tela);
    if (linhas.empty()) return;
    db::Params p;
    const std::string condicao = orders::CondicaoOrdens(linhas, "o.ano_ordem_compra || '/' || o.numero_ordem_compra", p);
    const db::ResultSet ordens =
        Banco().query("select o.ano_ordem_compra, o.numero_ordem_compra from KORVA_MAT.ORDEM_COMPRA o where " + condicao +
                          " order by o.ano_ordem_compra, o.numero_ordem_compra",
                      p);
    const std::optional<double> entrada = tela.edt_Data->Date();
    for (const auto& linha : ordens.rows)
        Banco().execute(kInsereOrdemCompra,
                        {{"sequencial_nota_entrada", tela.SequencialNotaEntrada},
                         {"ano_ordem_compra", linha[0]},
                         {"numero_ordem_compra", linha[1]},
                         {"p_data_entrada", entrada ? db::Value::dateTime(*entrada) : db::Value()}});
}

void GravaCustos(TF_Mapeamento& tela) {
    GravaObjetosCusto(tela);
    GravaOrdensEntregues(tela);
}

}  // namespace xmlimport::save
