// The current NF-e 4.00 screen's reactions to its tax codes: a CT-e's ICMS and PIS/COFINS rates
// zeroed and locked for codes that are not taxed, and the CFOP look-up rule of a row.
#include "platform/data/FormatSettings.h"
#include "platform/data/Query.h"
#include "xmlimport/material/Comum.h"
#include "xmlimport/material/Material.h"

namespace xmlimport::material {

using engine::TF_Mapeamento;

namespace {

// CODIGO_TIPO_TRIBUTACAO of a code as text ("" when the code is not registered).
std::string tipoTributacao(const char* tabela, const char* chave, const std::string& codigo) {
    data::Query q("Q_TipoTributacao");
    q.SQL().SetText(std::string("SELECT CODIGO_TIPO_TRIBUTACAO FROM ") + tabela + " WHERE " + chave + " = :CODIGO");
    q.ParamByName("CODIGO").SetAsString(codigo);
    q.Open();
    return q.IsEmpty() ? std::string() : q.FieldByName("CODIGO_TIPO_TRIBUTACAO").AsString();
}

void somenteLeitura(TF_Mapeamento& t, const char* campo, bool valor) {
    if (ui::GridColumn* c = Coluna(t, campo)) c->ReadOnly = valor;
}

// The entry natures whose code begins with a digit (0: any entry nature).
std::string listaCfop(int digito) {
    std::string sql =
        "SELECT CODIGO_NATUREZA_OPERACAO \"Código\", NOME \"Descrição\"\n"
        "FROM KORVA_MAT.NATUREZA_OPERACAO\n"
        "WHERE OPERACAO = 'E'";
    if (digito > 0) sql += " AND SUBSTR(CODIGO_NATUREZA_OPERACAO, 1,1) = " + std::to_string(digito) + " ";
    return sql;
}

bool excecaoUf(TF_Mapeamento& t) {
    data::Query q("Q_ExcecaoUfCfop");
    q.SQL().SetText(
        "SELECT 1 FROM KORVA_MAT.CATEGORIA_EXCECAO_UF_CFOP\n"
        "WHERE UF = :UF AND SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA");
    q.ParamByName("UF").SetAsString(t.UfDestinatario);
    q.ParamByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsFloat(t.edt_CategoriaEntrada->Value());
    q.Open();
    return !q.IsEmpty();
}

}  // namespace

void IcmsParaMudou(TF_Mapeamento& tela, const data::Field& campo) {
    if (tela.TipoDocumentoXML() == "NFe") {
        somenteLeitura(tela, "AliquotaIcms", true);
        return;
    }
    const bool tributado =
        tipoTributacao("KORVA_FIS.SITUACAO_TRIBUTARIA", "CODIGO_SITUACAO_TRIBUTARIA", campo.AsString()) == "1";
    if (!tributado) tela.RxMemoryData->FieldByName("AliquotaIcms").SetAsFloat(0);
    somenteLeitura(tela, "AliquotaIcms", !tributado);
}

void CofinsParaMudou(TF_Mapeamento& tela, const data::Field& campo) {
    bool bloqueia = true;
    if (tela.TipoDocumentoXML() != "NFe") {
        bloqueia = tipoTributacao("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", "CODIGO_SITUACAO_PIS_COFINS",
                                  campo.AsString()) != "1";
        if (bloqueia) {
            tela.RxMemoryData->FieldByName("AliquotaCofins").SetAsFloat(0);
            tela.RxMemoryData->FieldByName("AliquotaPis").SetAsFloat(0);
        }
    }
    if (tela.permiteAlterarAliqPISCOFINS) bloqueia = false;
    somenteLeitura(tela, "AliquotaPis", bloqueia);
    somenteLeitura(tela, "AliquotaCofins", bloqueia);
}

void defineRegraCfop(TF_Mapeamento& tela) {
    if (tela.TipoDocumentoXML() == "NFe") {
        // The supplier's CFOP read as a number and written back: its first digit tells the operation.
        const auto cfop = data::TryStrToFloat(tela.RxMemoryData->FieldByName("CfopDe").AsString());
        const char digito = cfop ? Literal(*cfop)[0] : '\0';
        if (digito == '5' || digito == '6' || digito == '7') {
            tela.ExisteRegraNFE = true;
            tela.SQLRegraCFOPNFE = listaCfop(digito - '4');
        } else {
            tela.ExisteRegraNFE = false;
        }
        return;
    }
    // A CT-e by the issuer's state against the recipient's ("EX": abroad).
    tela.ExisteRegraCTE = true;
    if (tela.UF != tela.UfDestinatario)
        tela.SQLRegraCFOPCTE = listaCfop(tela.UF == "EX" ? 3 : 2);
    else if (tela.vPermiteTrasporteInterestadual == 1 && excecaoUf(tela))
        tela.SQLRegraCFOPCTE = listaCfop(0);
    else
        tela.SQLRegraCFOPCTE = listaCfop(1);
}

}  // namespace xmlimport::material
