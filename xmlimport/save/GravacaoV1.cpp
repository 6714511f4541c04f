// The save of the NF-e 2.00 / CT-e 1.04 screen: what it does differently from the other screens.
//
// Where the screen of old went wrong the save does not: it tells the user only once the invoice is
// committed, its titles are compared at cents with the document's total (its IPI and freight
// included), a CT-e taken from a folder is moved like on every screen but the current NF-e 4.00 one
// (which leaves it in its folder), a return note teaches no supplier link, nor does a row without the
// supplier's code (a CT-e's freight component, which would blank the code an earlier document taught),
// and the cost split of a directly applied item adds up to the item's value (the last share takes what
// rounding left).
#include "xmlimport/save/GravacaoV1.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"
#include "xmlimport/distribution/Distribuicao.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/material/Material.h"
#include "xmlimport/orders/OrdensCompra.h"
#include "xmlimport/save/Checagens.h"
#include "xmlimport/save/Conclusao.h"
#include "xmlimport/save/Gravacao.h"
#include "xmlimport/save/Interno.h"
#include "xmlimport/save/Itens.h"
#include "xmlimport/save/ItensPerfil.h"

namespace xmlimport::save {

using namespace itens;
using interno::Banco;

namespace {

constexpr const char* kMensagemQuantidade =
    "Atenção! Existem itens sem quantidade informada!\r\n"
    "Para gravar o item é necessário que a quantidade esteja preenchida! Por Favor Verifique os itens!";

constexpr const char* kAliquotas[] = {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"};
// What the merge adds up over an item's rows (expenses and freight are not carried into the item).
constexpr const char* kSomas[] = {"BaseCalculoIcmsST", "ValorIcmsST", "BaseCalculoIPI",    "ValorIPI",
                                  "BaseCalculoPIS",    "BaseCalculoCofins", "ValorPIS",     "ValorCofins",
                                  "BaseCalculoIcms",   "ValorIcms",   "DescontoItem"};

bool devolucao(const TF_Mapeamento& tela) { return interno::FlagCategoria(tela, "DEVOLUCAO") == 1; }

// A text of digits as the number it is (the CFOP column is a number); any other text as it is.
db::Value numeroOuTexto(const std::string& s) {
    bool digitos = !s.empty() && s.size() <= 15;
    for (char c : s) digitos = digitos && c >= '0' && c <= '9';
    return digitos ? db::Value::integer(std::stoll(s)) : db::Value::text(s);
}

double numero(const db::Value& v) {
    if (v.isNull()) return 0;
    if (v.isNumber()) return v.asDouble();
    const auto d = data::TryStrToFloat(v.asString());
    return d ? *d : 0;
}

// A code's row in its table: whether it exists and its first two columns.
struct Situacao {
    bool existe = false;
    double tipo = 0, outra = 0;
};

Situacao situacao(std::map<std::pair<std::string, std::string>, Situacao>& lidas, const std::string& sql,
                  const std::string& codigo) {
    auto [it, nova] = lidas.try_emplace({sql, codigo});
    if (!nova) return it->second;
    const db::ResultSet r = Banco().query(sql, {{"CODIGO", db::Value::text(codigo)}});
    if (r.empty()) return it->second;
    it->second.existe = true;
    it->second.tipo = numero(r.rows.front()[0]);
    if (r.rows.front().size() > 1) it->second.outra = numero(r.rows.front()[1]);
    return it->second;
}

constexpr const char* kZeros[] = {"PERCENTUAL_DESCONTO",     "PERCENTUAL_ACRESCIMO",     "VALOR_DESCONTO",
                                  "VALOR_ACRESCIMO",         "PERCENTUAL_DESCONTO_ITEM", "ACRESCIMO_NOTA",
                                  "CREDITO_PRESUMIDO_PIS_COFINS", "BASE_CALCULO_ISS",    "ALIQUOTA_ISS",
                                  "VALOR_ISS",               "TRIBUTACAO_ALTERADA_MANUAL", "NUMERO_PARCELA_CIAP_BEM",
                                  "VALOR_ORIGINAL_CIAP_BEM", "DESPESAS_ADUANEIRAS",      "BASE_CALCULO_IMPORTACAO",
                                  "VALOR_IMPOSTO_IMPORTACAO", "IOF",                     "DESCONTO_NOTA",
                                  "DESPESAS_ACESSORIAS",     "VALOR_FRETE",              "DESTACA_IPI_BASE_CALCULO_ICMS"};

// The cost split of a directly applied item over the commitments and cost objects of the listed
// orders, each share its part of the item's value less discount (each term rounded to the cent),
// the last share what the others left.
void rateiaItem(TF_Mapeamento& tela, data::MemTable& a) {
    const double material = Num(a, "ProdutoPara");
    const std::vector<distribution::GrupoOrdens> grupos =
        distribution::GruposOrdens(tela, material, tela.ordemCompraDireta != 0);
    if (grupos.empty()) return;
    long double total = 0;
    for (const auto& g : grupos) total += g.valor;
    const double valor = Num(a, "ProdutoValor"), desconto = Num(a, "DescontoItem");
    const long double inteiro = static_cast<long double>(CentavoPar(valor)) - CentavoPar(desconto);
    long double dado = 0;
    for (std::size_t i = 0; i < grupos.size(); ++i) {
        const distribution::GrupoOrdens& g = grupos[i];
        const double rateio = total != 0 ? static_cast<double>(g.valor / total) : 0;
        double parte = CentavoPar(rateio * valor) - CentavoPar(rateio * desconto);
        if (i + 1 == grupos.size() && total != 0) parte = CentavoPar(static_cast<double>(inteiro - dado));
        dado += parte;
        const bool semObjeto = g.objeto.isNull() || numero(g.objeto) == 0;
        Banco().execute(
            "INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, CODIGO_MATERIAL,"
            " CODIGO_ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"
            " VALUES (:ID, :CODIGO_MATERIAL, :CODIGO_ALMOXARIFADO, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_OBJETO_CUSTO,"
            " :CODIGO_EMPENHO, :VALOR)",
            {{"ID", shell::ProximoSequencial("KORVA_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA")},
             {"CODIGO_MATERIAL", g.material},
             {"CODIGO_ALMOXARIFADO", Num(a, "CodigoAlmoxarifado")},
             {"SEQUENCIAL_NOTA_ENTRADA", tela.SequencialNotaEntrada},
             {"CODIGO_OBJETO_CUSTO", semObjeto ? db::Value() : g.objeto},
             {"CODIGO_EMPENHO", g.empenho},
             {"VALOR", parte}});
    }
}

struct Lidos {
    std::map<std::pair<std::string, std::string>, Situacao> situacoes;
    std::set<std::string> unidades;
};

void gravaItem(TF_Mapeamento& tela, data::MemTable& a, Lidos& lidos) {
    const bool cte = tela.TipoDocumentoXML() == "CTe";
    const double sequencial = shell::ProximoSequencial("KORVA_MAT.SQ_ITEM_ENTRADA");
    const double codMaterial = Num(a, "ProdutoPara");
    if (!AlmoxarifadoPermitido(tela, Num(a, "CodigoAlmoxarifado"), codMaterial)) ui::Abort();
    const std::string unidade = Txt(a, "UnidadeMaterial");
    if (!lidos.unidades.count(unidade)) {
        material::validaUnidadeMedida(tela, unidade);
        lidos.unidades.insert(unidade);
    }

    a.Edit();
    const double valor = Num(a, "ProdutoValor"), desconto = Num(a, "DescontoItem");
    const double qtde = Num(a, "ProdutoQtde"), convertida = Num(a, "QuantidadeConvertida");
    const double liquido = valor - desconto;
    // A base of 0 becomes the value less discount, each rounded to the cent (expenses and freight are
    // not carried into this screen's items); the completed base stays on the item.
    auto completa = [&](const char* campo) {
        double b = Num(a, campo);
        if (b == 0) {
            b = CentavoPar(valor) - CentavoPar(desconto);
            Poe(a, campo, b);
        }
        return b;
    };

    const Situacao icms = situacao(lidos.situacoes,
                                   "SELECT CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA FROM KORVA_FIS.SITUACAO_TRIBUTARIA "
                                   "WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO",
                                   Tres(Txt(a, "IcmsPara")));
    const Situacao ipi = situacao(lidos.situacoes,
                                  "SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI "
                                  "WHERE CODIGO_SITUACAO_IPI = :CODIGO",
                                  Tres(Txt(a, "IpiPara")));
    const Situacao pis = situacao(lidos.situacoes,
                                  "SELECT CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO FROM "
                                  "KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE CODIGO_SITUACAO_PIS_COFINS = :CODIGO",
                                  Txt(a, "CofinsPara"));

    // IPI: a taxed code (or one the table lacks) is credited, so the item's cost keeps none of it.
    const bool creditaIpi = !ipi.existe || ipi.tipo == 1;
    double valorIpi = Num(a, "ValorIPI"), aliquotaIpiNfe = 0, baseIpi = 0;
    if (creditaIpi) {
        valorIpi = 0;
        aliquotaIpiNfe = Num(a, "AliquotaIPI");
        baseIpi = completa("BaseCalculoIPI");
        tela.geraCustoMedio = true;
    }
    // ICMS.
    const bool creditaIcms = !icms.existe || icms.tipo == 1;
    double aliquotaIcms = 0, valorIcmsNfe = 0;
    if (creditaIcms) {
        aliquotaIcms = Num(a, "AliquotaIcms");
        valorIcmsNfe = Num(a, "ValorIcms");
        tela.geraCustoMedio = true;
    }
    const bool creditaSt = icms.existe && icms.outra == 1;
    if (creditaSt) tela.geraCustoMedio = true;
    double baseIcms = completa("BaseCalculoIcms");
    // PIS and COFINS: a zero-rate code gives no credit either.
    const bool creditaPis = !pis.existe || (pis.tipo == 1 && pis.outra != 1);
    double aliquotaPis = 0, aliquotaCofins = 0, valorPis = 0, valorCofins = 0;
    if (creditaPis) {
        aliquotaPis = Num(a, "AliquotaPis");
        aliquotaCofins = Num(a, "AliquotaCofins");
        valorPis = Num(a, "ValorPIS");
        valorCofins = Num(a, "ValorCofins");
        tela.geraCustoMedio = true;
    }
    double basePis = Num(a, "BaseCalculoPIS"), baseCofins = Num(a, "BaseCalculoCofins");
    double baseSt = Num(a, "BaseCalculoIcmsST");
    // Every base still 0 is the value less discount, as it is.
    for (double* b : {&basePis, &baseCofins, &baseIcms, &baseSt, &baseIpi})
        if (*b == 0) *b = liquido;

    auto texto = [&](const char* campo) { return db::Value::text(Txt(a, campo)); };
    std::vector<std::pair<std::string, db::Value>> c = {
        {"SEQUENCIAL_ITEM_ENTRADA", sequencial},
        {"SEQUENCIAL_NOTA_ENTRADA", tela.SequencialNotaEntrada},
        {"CODIGO_ALMOXARIFADO", Num(a, "CodigoAlmoxarifado")},
        {"CODIGO_MATERIAL", codMaterial},
        {"APLICACAO_DIRETA", static_cast<long long>(Num(a, "AplicacaoDireta"))},
        {"CODIGO_UNIDADE_MEDIDA", db::Value::text(unidade)},
        {"UNIDADE_ENTRADA", db::Value::text(unidade)},
        {"QUANTIDADE", convertida},
        {"QUANTIDADE_CONVERSAO", qtde},
        {"QUANTIDADE_UND", convertida},
        {"VALOR_MERCADORIA", liquido},
        {"VALOR_TOTAL", liquido},
        {"VALOR_UNITARIO", convertida > 0 ? valor / convertida : valor},
        {"VALOR_UNITARIO_ITEM", Num(a, "ProdutoUnitario")},
        {"VALOR_DESCONTO_ITEM", desconto},
        {"CODIGO_NATUREZA_OPERACAO", numeroOuTexto(shell::TrimTexto(Txt(a, "CfopPara")))},
        {"CODIGO_SITUACAO_TRIBUTARIA", texto("IcmsPara")},
        {"SITUACAO_TRIBUTARIA_ICMS", texto("IcmsPara")},
        {"SITUACAO_TRIBUTARIA_IPI", texto("IpiPara")},
        {"SITUACAO_TRIBUTARIA_PIS", texto("CofinsPara")},
        {"SITUACAO_TRIBUTARIA_COFINS", texto("CofinsPara")},
        {"REDUCAO_ICMS", Num(a, "ReducaoIcms")},
        {"ALIQUOTA_REDUCAO_ICMS_ST", Num(a, "ReducaoIcms")},
        {"IPI", Num(a, "AliquotaIPI")},
        {"VALOR_IPI", valorIpi},
        {"ALIQUOTA_IPI_NFE", aliquotaIpiNfe},
        {"BASE_CALCULO_IPI", baseIpi},
        {"VALOR_IPI_NFE", Num(a, "ValorIPI")},
        {"ICMS", aliquotaIcms},
        {"ALIQUOTA_ICMS_NFE", aliquotaIcms},
        {"VALOR_ICMS_NFE", valorIcmsNfe},
        {"BASE_CALCULO_ICMS", baseIcms},
        {"BASE_CALCULO_ICMS_ST", baseSt},
        {"ALIQUOTA_ICMS_ST", Num(a, "AliquotaIcmsST")},
        {"VALOR_ICMS_ST", Num(a, "ValorIcmsST")},
        {"ALIQUOTA_PIS", aliquotaPis},
        {"ALIQUOTA_PERCENTUAL_PIS", aliquotaPis},
        {"VALOR_PIS_NFE", valorPis},
        {"BASE_CALCULO_PIS", basePis},
        {"ALIQUOTA_COFINS", aliquotaCofins},
        {"ALIQUOTA_PERCENTUAL_COFINS", aliquotaCofins},
        {"VALOR_COFINS_NFE", valorCofins},
        {"BASE_CALCULO_COFINS", baseCofins},
        {"CREDITA_IPI", creditaIpi ? 1 : 0},
        {"CREDITA_ICMS", creditaIcms ? 1 : 0},
        {"CREDITA_ICMS_ST", creditaSt ? 1 : 0},
        {"CREDITA_PIS", creditaPis ? 1 : 0},
        {"CREDITA_COFINS", creditaPis ? 1 : 0},
    };
    for (const char* l : {"LIBERADO_VALOR_ICMS_NFE", "LIBERADO_VALOR_IPI_NFE", "LIBERADO_VALOR_PIS_NFE",
                          "LIBERADO_VALOR_COFINS_NFE", "LIBERADO_VALOR_ISS"})
        c.emplace_back(l, 1);
    for (const char* z : kZeros) c.emplace_back(z, 0);
    std::string nomes, valores;
    db::Params p;
    for (auto& [nome, v] : c) {
        nomes += (nomes.empty() ? "" : ", ") + nome;
        valores += (valores.empty() ? ":" : ", :") + nome;
        p.push_back({nome, v});
    }
    nomes += ", CODIGO_TIPO_CREDITO, CODIGO_BASE_CREDITO";
    valores +=
        ",\n  (SELECT MIN(T.CODIGO_TIPO_CREDITO) FROM KORVA_FIS.TIPO_CREDITO_CFOP T"
        " WHERE T.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO),"
        "\n  (SELECT MIN(B.CODIGO_BASE_CREDITO) FROM KORVA_FIS.BASE_CREDITO_CFOP B"
        " WHERE B.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO)";
    Banco().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (" + nomes + ")\nVALUES (" + valores + ")", p);
    a.Post();

    if (cte) {
        ItemCte item;
        item.descricao = Txt(a, "ProdutoDescricao");
        item.codigoMaterial = codMaterial;
        item.unidade = data::Variant(unidade);
        item.cstIcms = data::Variant(Txt(a, "IcmsPara"));
        item.aliquotaIcms = aliquotaIcms;
        item.cstIpi = data::Variant(Txt(a, "IpiPara"));
        item.aliquotaIpi = aliquotaIpiNfe;
        item.cstPisCofins = data::Variant(Txt(a, "CofinsPara"));
        item.aliquotaPis = aliquotaPis;
        item.aliquotaCofins = aliquotaCofins;
        GravaParametrosCte(tela, item);
    }
    // A directly applied item's cost goes to the cost objects its orders name.
    if (Num(a, "AplicacaoDireta") == 1) rateiaItem(tela, a);
}

bool temAplicacaoDireta(TF_Mapeamento& tela) {
    data::MemTable* a = tela.RxMemoryDataAux;
    if (!a || !a->Active()) return false;
    for (a->First(); !a->Eof(); a->Next())
        if (Num(*a, "AplicacaoDireta") == 1) return true;
    return false;
}

}  // namespace

void ChecaCodigosV1(TF_Mapeamento& tela) {
    struct Coluna {
        const char* campo;
        const char* texto;
        const char* caption;
    };
    static const Coluna colunas[] = {
        {"ProdutoPara", "Existe campo Para do produto que deve ser informado.", "informação"},
        {"CfopPara", "Existe campo Para do CFOP que deve ser informado.", "Informação"},
        {"IcmsPara", "Existe campo Para do ICMS que deve ser informado.", "Informação"},
        {"IpiPara", "Existe campo Para do IPI que deve ser informado.", "Informação"},
        {"CofinsPara", "Existe campo Para do Pis/Cofins que deve ser informado.", "Informação"},
    };
    data::MemTable& t = *tela.RxMemoryData;
    for (const Coluna& c : colunas)
        for (t.First(); !t.Eof(); t.Next())
            if (shell::TrimTexto(Txt(t, c.campo)).empty()) interno::Recusa(tela, c.texto, c.caption);
}

void GravaCabecalhoV1(TF_Mapeamento& tela) {
    const double sequencial = shell::ProximoSequencial("KORVA_MAT.SQ_NOTA_ENTRADA");
    tela.SequencialNotaEntrada = sequencial;
    GravaCabecalhoNota(tela, sequencial, engine::Perfil::V2);
}

void AprendeMateriaisFornecedorV1(TF_Mapeamento& tela) {
    // The issuer of a return is a customer: it has no supplier code to learn under.
    if (devolucao(tela)) return;
    data::MemTable& g = *tela.RxMemoryData;
    for (g.First(); !g.Eof(); g.Next()) {
        const std::string de = Txt(g, "ProdutoDe");
        // A row without the supplier's code (a CT-e's freight component) names no product of his:
        // it would only write an empty code over the one learned from his own documents.
        if (shell::TrimTexto(de).empty()) continue;
        const db::ResultSet r = Banco().query(
            "SELECT CODIGO_MATERIAL_FORNECEDOR, SEQUENCIAL_MATERIAL_FORNECEDOR FROM KORVA_MAT.MATERIAL_FORNECEDOR\n"
            "WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
            "ORDER BY SEQUENCIAL_MATERIAL_FORNECEDOR",
            {{"CODIGO_FORNECEDOR", tela.codFornec}, {"CODIGO_MATERIAL", Num(g, "ProdutoPara")}});
        if (!r.empty()) {
            const auto& l = r.rows.front();
            if ((l[0].isNull() ? std::string() : l[0].asString()) != de)
                Banco().execute(
                    "UPDATE KORVA_MAT.MATERIAL_FORNECEDOR SET CODIGO_MATERIAL_FORNECEDOR = :CODIGO "
                    "WHERE SEQUENCIAL_MATERIAL_FORNECEDOR = :SEQUENCIAL",
                    {{"CODIGO", db::Value::text(de)}, {"SEQUENCIAL", l[1]}});
            continue;
        }
        Banco().execute(
            "INSERT INTO KORVA_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_FORNECEDOR, CODIGO_MATERIAL,\n"
            "  DESCRICAO, CODIGO_UNIDADE_MEDIDA, CODIGO_MATERIAL_FORNECEDOR)\n"
            "VALUES (KORVA_MAT.SQ_MATERIAL_FORNECEDOR.NEXTVAL, :CODIGO_FORNECEDOR, :CODIGO_MATERIAL, :DESCRICAO,\n"
            "  (SELECT CODIGO_UNIDADE_MEDIDA FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL),\n"
            "  :CODIGO)",
            {{"CODIGO_FORNECEDOR", tela.codFornec},
             {"CODIGO_MATERIAL", Num(g, "ProdutoPara")},
             {"DESCRICAO", db::Value::text(Txt(g, "DescricaoProdutoPara"))},
             {"CODIGO", db::Value::text(de)}});
    }
}

void MesclaItensV1(TF_Mapeamento& tela) {
    data::MemTable& g = *tela.RxMemoryData;
    data::MemTable& a = *tela.RxMemoryDataAux;
    OrdenaItens(tela, false);
    if (!a.Active()) a.Open();
    a.EmptyTable();
    const bool cte = tela.TipoDocumentoXML() == "CTe";
    const bool complemento = interno::FlagCategoria(tela, "NOTA_COMPLEMENTO") != 0;
    g.First();
    while (!g.Eof()) {
        const double material = Num(g, "ProdutoPara");
        // The item's first row needs its own quantity (a complementary note may have 0).
        const data::Field* q = g.FindField("QuantidadeConvertida");
        if (!q || q->IsNull() || (q->AsFloat() == 0 && !complemento))
            tela.contexto().Caixa(kMensagemQuantidade, "Informação");

        a.Append();
        Poe(a, "ProdutoPara", data::FloatToStr(material));
        for (const char* c : {"DescricaoProdutoPara", "ProdutoDescricao", "CfopPara", "IcmsPara", "CofinsPara", "IpiPara",
                              "UnidadeMedida", "UnidadeMaterial", "FatorConversao", "CodigoAlmoxarifado", "AplicacaoDireta"})
            if (Tem(a, c) && Tem(g, c)) Poe(a, c, g.FieldByName(c).Value());
        tela.ultimoAlmoxarifado = Num(g, "CodigoAlmoxarifado");
        std::map<std::string, double> aliquota, soma;
        // A CT-e item keeps its first row's rates, an NF-e item its last row's.
        if (cte)
            for (const char* c : kAliquotas) aliquota[c] = Num(g, c);
        double valor = 0, qtde = 0, convertida = 0, reducao = 0;
        while (!g.Eof() && Num(g, "ProdutoPara") == material) {
            valor += Num(g, "ProdutoValor");
            qtde += Num(g, "ProdutoQtde");
            convertida += Num(g, "QuantidadeConvertida");
            if (!cte)
                for (const char* c : kAliquotas) aliquota[c] = Num(g, c);
            reducao = Num(g, "ReducaoIcms");
            for (const char* c : kSomas) soma[c] += Num(g, c);
            g.Next();
        }
        Poe(a, "ProdutoUnitario", qtde > 0 ? valor / qtde : 0);
        Poe(a, "ProdutoValor", valor);
        Poe(a, "ProdutoQtde", qtde);
        Poe(a, "QuantidadeConvertida", convertida);
        Poe(a, "ReducaoIcms", reducao);
        Poe(a, "DespesasAcessorias", 0.0);
        Poe(a, "ValorFrete", 0.0);
        for (const char* c : kAliquotas) Poe(a, c, aliquota[c]);
        for (const char* c : kSomas) Poe(a, c, soma[c]);
        a.Post();
    }
}

void GravaItensV1(TF_Mapeamento& tela) {
    AprendeMateriaisFornecedorV1(tela);
    MesclaItensV1(tela);
    AprendeConversoesECodigos(tela);
    data::MemTable& a = *tela.RxMemoryDataAux;
    Lidos lidos;
    for (a.First(); !a.Eof(); a.Next()) gravaItem(tela, a, lidos);
    // The entry-tax rows of the invoice come from the database, once its items are in.
    interno::GeraTributacaoNota(tela.SequencialNotaEntrada);
}

void ConcluiV1(TF_Mapeamento& tela) {
    if (!engine::ContextoImportacao::ModoLote()) {
        ui::MessageBox("Dados Importados com sucesso.", "Informação", ui::MB_OK | ui::MB_ICONINFORMATION);
        if (temAplicacaoDireta(tela))
            ui::MessageBox(kMensagemAplicacaoDireta, "Importação XML", ui::MB_OK | ui::MB_ICONINFORMATION);
    }
    tela.contexto().LimpaChaveAcesso();
    tela.Close();
}

// Defined with the first-generation NF-e 4.00 screen's direct application.
void RegistraAplicacaoDireta();

void RegistraPrimeiraGeracao() {
    using engine::EventoMapeamento;
    using engine::Perfil;
    engine::RegistraGancho(Perfil::V1, engine::kGrava, [](const EventoMapeamento& e) { B_GravaClick(e.tela); });
    engine::RegistraGancho(Perfil::V1, kPassoItens, [](const EventoMapeamento& e) { GravaItensV1(e.tela); });
    // The NF-e 2.00 screen has no distribution grid: its cost split is written with its items.
    engine::RegistraGancho(Perfil::V1, kPassoCustos, [](const EventoMapeamento& e) { GravaOrdensEntregues(e.tela); });
    engine::RegistraGancho(Perfil::V1, kPassoTitulos, [](const EventoMapeamento& e) { GravaTitulos(e.tela); });
    for (Perfil p : {Perfil::V3, Perfil::V2, Perfil::V1})
        engine::RegistraGancho(p, kPassoCustoMedio, [](const EventoMapeamento& e) {
            AtualizaDadosCustoMedioUnitario(e.tela, e.tela.SequencialNotaEntrada);
        });
    RegistraAplicacaoDireta();
}

}  // namespace xmlimport::save
