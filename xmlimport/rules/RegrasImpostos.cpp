// The tax-code cells of a mapping row (ICMS, IPI, PIS/COFINS): a code must exist, an entry code where
// the table has operations; the rate columns lock or open by the code's taxation; the V3N and V3 PIS/
// COFINS codes bring their rates. Also the ICMS reduction cell, the storage-remittance note and the
// rates of a new row.
#include <memory>
#include <optional>

#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "xmlimport/engine/ConsultasDaCarga.h"
#include "xmlimport/rules/Comum.h"
#include "xmlimport/rules/RegrasImpostos.h"

namespace xmlimport::rules {

using engine::Perfil;
using engine::TF_Mapeamento;

namespace {

struct Imposto {
    const char* consulta;  // bound :C, first column the taxation type
    const char* texto;     // "ICMS inválido."
    const char* captionV2N;
    const char* captionV2;
    const char* captionOutros;
};

const Imposto kIcms{"SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA"
                    " WHERE CODIGO_SITUACAO_TRIBUTARIA = :C",
                    "ICMS inválido.", "ICMS", "ICMS", "ICMS"};
const Imposto kIpi{"SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI"
                   " WHERE CODIGO_SITUACAO_IPI = :C AND OPERACAO = 'E'",
                   "IPI inválido.", "IPI", "IPI", "IPI"};
const Imposto kPisCofins{"SELECT CODIGO_TIPO_TRIBUTACAO, ALIQ_PIS_NAO_CUMULATIVO, ALIQ_PIS_CUMULATIVO,"
                         " ALIQ_COFINS_NAO_CUMULATIVO, ALIQ_COFINS_CUMULATIVO"
                         " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"
                         " WHERE CODIGO_SITUACAO_PIS_COFINS = :C AND OPERACAO = 'E'",
                         "PIS/Cofins inválido.", "PIS/Cofins", "PIS/COFINS", "PIS/Cofins"};

// The code's rows as the fill read them, shared rather than copied.
using Linhas = std::shared_ptr<const db::ResultSet>;

Linhas le(const Imposto& imposto, const std::string& codigo) { return engine::Consulta(imposto.consulta, {{"C", codigo}}); }

[[noreturn]] void recusa(TF_Mapeamento& tela, const Imposto& imposto) {
    switch (tela.perfil().perfil) {
        case Perfil::V3N: Levanta(imposto.texto);
        case Perfil::V2N: Informa(tela, std::string(" - ") + imposto.texto, imposto.captionV2N);
        case Perfil::V2: Informa(tela, imposto.texto, imposto.captionV2);
        default: Informa(tela, imposto.texto, imposto.captionOutros);
    }
}

// The code's row; a code that is not empty and has none is refused.
Linhas confere(TF_Mapeamento& tela, const Imposto& imposto, const data::Field& campo) {
    const std::string codigo = Apara(campo.AsString());
    Linhas r = le(imposto, codigo);
    if (r->empty() && !codigo.empty()) recusa(tela, imposto);
    return r;
}

bool tributado(const db::ResultSet& r) { return !r.empty() && !r.rows[0][0].isNull() && r.rows[0][0].asInt() == 1; }

// A CT-e's rate follows the code: taxed opens the column, any other code zeroes the rate and locks it.
// An NF-e's rate comes from the document and stays locked.
void aliquotas(TF_Mapeamento& tela, const db::ResultSet& r, std::initializer_list<const char*> campos) {
    const bool abre = !NFe(tela) && tributado(r);
    for (const char* c : campos) {
        if (!NFe(tela) && !abre) Item(tela, c).SetAsFloat(0);
        TravaColuna(tela, c, !abre);
    }
}

// V3N and V3: the non-cumulative rate, else the cumulative one, else 0 unless the code is taxed.
std::optional<double> taxa(const db::ResultSet& r, std::size_t naoCumulativa) {
    const db::Value& nc = r.rows[0][naoCumulativa];
    const db::Value& c = r.rows[0][naoCumulativa + 1];
    if (!nc.isNull()) return nc.asDouble();
    if (!c.isNull()) return c.asDouble();
    if (tributado(r)) return std::nullopt;
    return 0.0;
}

void aplicaTaxa(TF_Mapeamento& tela, std::optional<double> aliquota, const char* campoAliquota, const char* campoBase) {
    if (!aliquota) return;
    Item(tela, campoAliquota).SetAsFloat(*aliquota);
    if (Item(tela, campoBase).AsFloat() == 0 && *aliquota > 0)
        Item(tela, campoBase).SetAsFloat(Item(tela, "ProdutoValorLiquido").AsFloat());
}

}  // namespace

void ValidaIcmsPara(TF_Mapeamento& tela, data::Field& campo) { confere(tela, kIcms, campo); }

void ValidaIpiPara(TF_Mapeamento& tela, data::Field& campo) { confere(tela, kIpi, campo); }

void ValidaCofinsPara(TF_Mapeamento& tela, data::Field& campo) {
    const Linhas r = confere(tela, kPisCofins, campo);
    if (r->empty() || !(Eh(tela, Perfil::V3N) || Eh(tela, Perfil::V3))) return;
    aplicaTaxa(tela, taxa(*r, 1), "AliquotaPis", "BaseCalculoPIS");
    aplicaTaxa(tela, taxa(*r, 3), "AliquotaCofins", "BaseCalculoCofins");
}

void MudaIcmsPara(TF_Mapeamento& tela, data::Field& campo) {
    aliquotas(tela, *le(kIcms, Apara(campo.AsString())), {"AliquotaIcms"});
}

void MudaIpiPara(TF_Mapeamento& tela, data::Field& campo) {
    if (!tela.Confere) return;
    const Linhas r = confere(tela, kIpi, campo);
    if (Eh(tela, Perfil::V1)) return;
    aliquotas(tela, *r, {"AliquotaIPI"});
}

void MudaCofinsPara(TF_Mapeamento& tela, data::Field& campo) {
    aliquotas(tela, *le(kPisCofins, Apara(campo.AsString())), {"AliquotaCofins", "AliquotaPis"});
    if ((Eh(tela, Perfil::V3N) || Eh(tela, Perfil::V3)) && tela.permiteAlterarAliqPISCOFINS) {
        TravaColuna(tela, "AliquotaPis", false);
        TravaColuna(tela, "AliquotaCofins", false);
    }
}

void ValidaReducao(TF_Mapeamento& tela, ui::CellValidation& v) {
    if (Apara(v.DisplayValue).empty()) return;
    const std::string icms = Item(tela, "IcmsPara").AsString();
    if (icms == "020" || icms == "070") return;
    static const std::string texto =
        "Não é possível informar o % Redução para o ICMS Informado. Por Favor, Verifique!";
    if (engine::ContextoImportacao::ModoLote()) Levanta(texto);
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
    data::MemTable& t = *tela.RxMemoryData;
    if (t.State() != data::DataSetState::Edit && t.State() != data::DataSetState::Insert) t.Edit();
    t.FieldByName("ReducaoIcms").Clear();
    // The edit ends here: its text is dropped, and the user goes on in the row's own ICMS code.
    tela.cxGrid1->HideEditor(false);
    const int icmsPara = ColunaDe(tela, "IcmsPara");
    if (icmsPara >= 0) tela.cxGrid1->SetFocusedColumn(icmsPara);
    ui::Abort();
}

void ValidaNotaRemessa(TF_Mapeamento& tela, data::Field& campo) {
    data::Field& sequencial = Item(tela, "SequencialNotaSaida");
    const std::string nota = Apara(campo.AsString());
    if (nota.empty()) {
        sequencial.Clear();
        return;
    }
    const std::optional<long long> material = CodigoNumerico(Item(tela, "ProdutoPara").AsString());
    const db::Value achada =
        material ? Banco().scalar(SqlNotasRemessa(":FORNECEDOR", ":MATERIAL", true),
                                  {{"NOTA", nota}, {"FORNECEDOR", tela.codigo_fornecedor}, {"MATERIAL", *material}})
                 : db::Value();
    if (!achada.isNull()) {
        sequencial.SetAsFloat(achada.asDouble());
        return;
    }
    sequencial.Clear();
    if (Eh(tela, Perfil::V3N)) Levanta("Nota Remessa inválido ou não localizada.");
    Informa(tela, "Nota Remessa inválido ou não localizada.", "Nota Remessa");
}

std::string SqlNotasRemessa(const std::string& fornecedor, const std::string& material, bool validacao) {
    const std::string condicoes =
        " FROM KORVA_MAT.NOTA_SAIDA N, KORVA_VEN.CATEGORIA_PEDIDO CP, KORVA_FIN.CLIENTE C, KORVA_MAT.FORNECEDOR F"
        " WHERE N.SITUACAO = 'I'"
        " AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = N.SEQUENCIAL_CATEGORIA_PEDIDO AND CP.REMESSA_ARMAZENAGEM = 1"
        " AND C.CODIGO_CLIENTE = N.CODIGO_CLIENTE AND F.ID_ENTIDADE = C.ID_ENTIDADE"
        " AND F.CODIGO_FORNECEDOR = " + fornecedor +
        " AND EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_SAIDA_PRODUTO I, KORVA_VEN.PRODUTO P"
        " WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA AND P.CODIGO_PRODUTO = I.CODIGO_PRODUTO"
        " AND P.CODIGO_MATERIAL = " + material + ")";
    if (validacao)
        return "SELECT MIN(N.SEQUENCIAL_NOTA_SAIDA)" + condicoes + " AND N.NOTA_SAIDA = :NOTA";
    return "SELECT DISTINCT N.NOTA_SAIDA \"Nota Saída\", N.DATA_SAIDA \"Data Saída\"" + condicoes;
}

void ZeraAliquotas(data::DataSet& itens) {
    for (const char* c : {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"})
        itens.FieldByName(c).SetAsFloat(0);
}

void FormataAliquotas(data::DataSet& itens) {
    for (const char* c : {"AliquotaIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins"})
        itens.FieldByName(c).DisplayFormat = ",00.00";
}

}  // namespace xmlimport::rules
