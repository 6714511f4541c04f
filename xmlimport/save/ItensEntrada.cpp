// One KORVA_MAT.ITEM_ENTRADA row per merged item: quantities and values, the codes of the mapping, and
// the bases, rates, values and credits of ICMS, ICMS ST, IPI, PIS and COFINS by the taxation type of
// the mapped codes.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "shell/ValorBanco.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_IcmsBanco.h"
#include "xmlimport/material/Material.h"
#include "xmlimport/save/Gravacao.h"
#include "xmlimport/save/Interno.h"
#include "xmlimport/save/Itens.h"
#include "xmlimport/save/ItensPerfil.h"

namespace xmlimport::save {

using namespace itens;
using interno::Banco;

namespace {

db::Value numeroOuTexto(const std::string& s) {
    bool digitos = !s.empty() && s.size() <= 15;
    for (char c : s) digitos = digitos && c >= '0' && c <= '9';
    return digitos ? db::Value::integer(std::stoll(s)) : db::Value::text(s);
}

data::Variant variante(const db::Value& v) {
    if (v.isNull()) return data::Variant();
    if (v.isNumber()) return data::Variant(v.asDouble());
    return data::Variant(v.asString());
}

double numero(const db::Value& v) {
    if (v.isNull()) return 0;
    if (v.isNumber()) return v.asDouble();
    const auto d = data::TryStrToFloat(v.asString());
    return d ? *d : 0;
}

// The taxation type of a code in its table: found (with the row's columns) or not.
struct Situacao {
    bool existe = false;
    double tipo = 0, outra = 0;
};

// The codes already read in this save (the tables do not change while it runs), by statement and code.
using Situacoes = std::map<std::pair<const char*, std::string>, Situacao>;

Situacao situacao(Situacoes& lidas, const char* sql, const std::string& codigo) {
    auto [it, nova] = lidas.try_emplace({sql, codigo});
    if (!nova) return it->second;
    const db::ResultSet r = Banco().query(sql, {{"CODIGO", db::Value::text(codigo)}});
    Situacao& s = it->second;
    if (r.empty()) return s;
    s.existe = true;
    s.tipo = numero(r.rows.front()[0]);
    if (r.rows.front().size() > 1) s.outra = numero(r.rows.front()[1]);
    return s;
}

// The statement of an item: the bound columns, then the columns the database computes. Without
// automatic entry tax nothing reads the item's key before the row is written, so the row takes it
// from the sequence itself rather than through a statement of its own.
std::string instrucao(const std::vector<const char*>& colunas, const PerfilItens& r, bool automatico) {
    std::string nomes, valores;
    for (const char* c : colunas) {
        const std::string_view nome = c;
        if (nome == "TOTAL") continue;  // only a parameter of the computed total
        nomes += (nomes.empty() ? "" : ", ") + std::string(nome);
        valores += valores.empty() ? "" : ", ";
        if (nome == "SEQUENCIAL_ITEM_ENTRADA" && !automatico) valores += "KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL";
        else valores += ":" + std::string(nome);
    }
    nomes += ", VALOR_TOTAL, CODIGO_TIPO_CREDITO, CODIGO_BASE_CREDITO, DESTACA_IPI_BASE_CALCULO_ICMS";
    // The NF-e 4.00 screens add the IPI to the total when it is the goods' value, as it always is here.
    valores += r.totalComIpi ? ",\n  :TOTAL + CASE WHEN NVL(:VALOR_IPI, 0) > 0 AND :TOTAL = :VALOR_MERCADORIA THEN :VALOR_IPI ELSE 0 END"
                             : ",\n  :TOTAL";
    valores +=
        ",\n  (SELECT MIN(T.CODIGO_TIPO_CREDITO) FROM KORVA_FIS.TIPO_CREDITO_CFOP T"
        " WHERE T.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO),"
        "\n  (SELECT MIN(B.CODIGO_BASE_CREDITO) FROM KORVA_FIS.BASE_CREDITO_CFOP B"
        " WHERE B.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO)";
    valores += r.destacaDoMaterial
                   ? ",\n  (SELECT V.DESTACA_IPI_BASE_CALCULO_ICMS FROM KORVA_MAT.V_MATERIAL V WHERE V.CODIGO_MATERIAL = :CODIGO_MATERIAL)"
                   : ", 0";
    return "INSERT INTO KORVA_MAT.ITEM_ENTRADA (" + nomes + ")\nVALUES (" + valores + ")";
}

constexpr const char* kZeros[] = {"PERCENTUAL_DESCONTO",     "PERCENTUAL_ACRESCIMO",     "VALOR_DESCONTO",
                                  "VALOR_ACRESCIMO",         "PERCENTUAL_DESCONTO_ITEM", "ACRESCIMO_NOTA",
                                  "CREDITO_PRESUMIDO_PIS_COFINS", "BASE_CALCULO_ISS",    "ALIQUOTA_ISS",
                                  "VALOR_ISS",               "TRIBUTACAO_ALTERADA_MANUAL", "NUMERO_PARCELA_CIAP_BEM",
                                  "VALOR_ORIGINAL_CIAP_BEM", "DESPESAS_ADUANEIRAS",      "BASE_CALCULO_IMPORTACAO",
                                  "VALOR_IMPOSTO_IMPORTACAO", "IOF",                     "DESCONTO_NOTA"};

// What one save has already read: the kind of document and its total, the tax codes and the units
// found; the item's statement, prepared for the first item and run for each (its columns are the same
// for every item of a save), and the stock room's check, kept the same way; the columns and values of
// the item, whose room the next item writes over.
struct Lidos {
    bool cte = false;
    double totalDocumento = 0;
    Situacoes situacoes;
    std::set<std::string> unidades;
    std::vector<const char*> colunas;
    std::optional<interno::Preparada> insercao;
    std::optional<interno::Preparada> estoque;
    std::vector<std::pair<const char*, db::Value>> valores;
};

void gravaItem(TF_Mapeamento& tela, const PerfilItens& r, data::MemTable& a, Lidos& lidos) {
    Situacoes& lidas = lidos.situacoes;
    const bool cte = lidos.cte;
    const bool automatico = tela.vImpostoEntradaAutomatico;
    const double nota = tela.SequencialNotaEntrada;
    const double totalDocumento = lidos.totalDocumento;

    // The key (taken by the row itself without automatic entry tax), the stock room and the unit.
    const db::Value sequencial =
        automatico ? db::Value(shell::ProximoSequencial("KORVA_MAT.SQ_ITEM_ENTRADA")) : db::Value();
    const double codMaterial = Num(a, "ProdutoPara");
    if (!AlmoxarifadoPermitido(tela, Num(a, "CodigoAlmoxarifado"), codMaterial, lidos.estoque)) ui::Abort();
    const std::string unidade = Txt(a, "UnidadeMaterial");
    if (!lidos.unidades.count(unidade)) {
        material::validaUnidadeMedida(tela, unidade);
        lidos.unidades.insert(unidade);
    }

    a.Edit();
    const double valor = Num(a, "ProdutoValor"), desconto = Num(a, "DescontoItem"),
                 despesas = Num(a, "DespesasAcessorias"), frete = Num(a, "ValorFrete");
    const double qtde = Num(a, "ProdutoQtde"), convertida = Num(a, "QuantidadeConvertida");
    const double liquido = valor - desconto;
    // A base of 0 becomes the item's value less discount plus expenses and freight, each term rounded
    // to the cent first; the completed base is kept on the item.
    const double baseCompleta = CentavoPar(valor) - CentavoPar(desconto) + CentavoPar(despesas) + CentavoPar(frete);
    auto completa = [&](const char* campo) {
        double b = Num(a, campo);
        if (b == 0) {
            b = baseCompleta;
            Poe(a, campo, b);
        }
        return b;
    };

    const Situacao icms = situacao(lidas,
        "SELECT CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA "
        "WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO",
        Tres(Txt(a, "IcmsPara")));
    const bool creditaIcms = !icms.existe || icms.tipo == 1;

    // Automatic entry tax: the item's own ICMS from its own value, expenses, freight and IPI.
    double icmsAuto = Num(a, "AliquotaIcms"), reducaoAuto = Num(a, "ReducaoIcms"), baseAuto = 0, valorAuto = 0;
    if (automatico) {
        shell::TDadosCalculoIcms d;
        d.ValorMercadoria = liquido;
        d.TotalProdutosNota = liquido;
        d.DespesasAcessoriasNota = liquido != 0 ? despesas : 0;
        d.ValorFrete = frete;
        d.ValorIpiBase = Num(a, "ValorIPI");
        d.SequencialItemEntrada = sequencial.asDouble();
        d.SequencialNotaEntrada = nota;
        d.CalculaValorIcms = 1;
        d.RecalculaBase = 1;
        d.CodigoTipoTributacao = creditaIcms ? 1 : icms.tipo;
        shell::CalculaIcmsItem(icmsAuto, reducaoAuto, baseAuto, d);
        valorAuto = d.ValorIcmsNfe;
    }

    // IPI: a taxed code (or one the table lacks) gives the credit.
    const Situacao ipi = situacao(lidas,
        "SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = :CODIGO",
        Tres(Txt(a, "IpiPara")));
    const bool creditaIpi = !ipi.existe || ipi.tipo == 1;
    const double valorIpi = Num(a, "ValorIPI");
    double aliquotaIpiNfe = 0, baseIpi = 0;
    if (creditaIpi) {
        aliquotaIpiNfe = Num(a, "AliquotaIPI");
        baseIpi = cte ? totalDocumento : completa("BaseCalculoIPI");
        tela.geraCustoMedio = true;
    }
    if (r.valoresPorAliquota && aliquotaIpiNfe > 0) Poe(a, "ValorIPI", baseIpi * aliquotaIpiNfe / 100);
    const double valorIpiNfe = Num(a, "ValorIPI");

    // ICMS.
    double aliquotaIcms = 0, valorIcmsNfe = 0;
    if (creditaIcms) {
        aliquotaIcms = automatico ? icmsAuto : Num(a, "AliquotaIcms");
        valorIcmsNfe = automatico ? valorAuto : Num(a, "ValorIcms");
        tela.geraCustoMedio = true;
    }
    const bool creditaSt = icms.existe && icms.outra == 1;
    if (creditaSt) tela.geraCustoMedio = true;
    double baseIcms = cte ? totalDocumento : completa("BaseCalculoIcms");
    if (automatico) baseIcms = baseAuto;

    // PIS and COFINS: the code unpadded; a zero-rate code gives no credit either.
    const Situacao pis = situacao(lidas,
        "SELECT CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS "
        "WHERE CODIGO_SITUACAO_PIS_COFINS = :CODIGO",
        Txt(a, "CofinsPara"));
    const bool creditaPis = !pis.existe || (pis.tipo == 1 && pis.outra != 1);
    double aliquotaPis = 0, aliquotaCofins = 0, valorPisNfe = 0, valorCofinsNfe = 0;
    if (creditaPis) {
        aliquotaPis = Num(a, "AliquotaPis");
        aliquotaCofins = Num(a, "AliquotaCofins");
        valorPisNfe = Num(a, "ValorPIS");
        valorCofinsNfe = Num(a, "ValorCofins");
        tela.geraCustoMedio = true;
    }
    const double basePis = cte ? Num(a, "BaseCalculoPIS") : completa("BaseCalculoPIS");
    const double baseCofins = cte ? Num(a, "BaseCalculoCofins") : completa("BaseCalculoCofins");
    if (r.valoresPorAliquota) {
        if (aliquotaPis > 0) valorPisNfe = basePis * aliquotaPis / 100;
        if (aliquotaCofins > 0) valorCofinsNfe = baseCofins * aliquotaCofins / 100;
    }

    // The first generation's NF-e 4.00 screen credits ICMS and IPI as its category says.
    double flagIcms = creditaIcms ? 1 : 0, flagIpi = creditaIpi ? 1 : 0, flagSt = creditaSt ? 1 : 0,
           flagPis = creditaPis ? 1 : 0;
    if (r.creditosDaCategoria) {
        const db::ResultSet c = Banco().query(
            "SELECT CREDITA_ICMS, CREDITA_IPI FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
            {{"C", shell::paraValor(tela.SeqCategoriaEntrada())}});
        flagIcms = c.empty() ? 0 : numero(c.rows.front()[0]);
        flagIpi = c.empty() ? 0 : numero(c.rows.front()[1]);
        flagSt = flagPis = 0;
    }

    auto texto = [&](const char* campo) { return db::Value::text(Txt(a, campo)); };
    const bool comConversao = convertida > 0;
    double quantidade = convertida, quantidadeConversao = qtde, quantidadeUnd = 0;
    if (r.quantidadeSoComConversao) {
        quantidade = comConversao ? convertida : 0;
        quantidadeConversao = comConversao ? qtde : 0;
        quantidadeUnd = quantidade;
    } else {
        quantidadeUnd = material::retornaQtd(tela, codMaterial, qtde, convertida, unidade);
    }
    const db::Value liberado = automatico ? 0 : 1;
    // The rule ids of automatic entry tax; Null in manual mode.
    auto regra = [&](const char* campo) {
        data::Field* f = a.FindField(campo);
        return automatico && f ? shell::paraValor(f->Value()) : db::Value();
    };

    // Room for every column up front: the list below, the zeros and the retained ST's; each value is
    // built where it stays.
    std::vector<std::pair<const char*, db::Value>>& c = lidos.valores;
    c.clear();
    c.reserve(96);
    c.emplace_back("SEQUENCIAL_ITEM_ENTRADA", sequencial);
    c.emplace_back("SEQUENCIAL_NOTA_ENTRADA", nota);
    c.emplace_back("CODIGO_ALMOXARIFADO", Num(a, "CodigoAlmoxarifado"));
    c.emplace_back("CODIGO_MATERIAL", codMaterial);
    c.emplace_back("QUANTIDADE", quantidade);
    c.emplace_back("VALOR_UNITARIO", comConversao ? valor / convertida : valor);
    c.emplace_back("IPI", Num(a, "AliquotaIPI"));
    c.emplace_back("ICMS", aliquotaIcms);
    c.emplace_back("CODIGO_UNIDADE_MEDIDA", db::Value::text(unidade));
    c.emplace_back("QUANTIDADE_CONVERSAO", quantidadeConversao);
    c.emplace_back("REDUCAO_ICMS", Num(a, "ReducaoIcms"));
    c.emplace_back("CREDITA_IPI", flagIpi);
    c.emplace_back("CREDITA_ICMS", flagIcms);
    c.emplace_back("VALOR_MERCADORIA", liquido);
    c.emplace_back("VALOR_IPI", valorIpi);
    c.emplace_back("TOTAL", liquido);
    c.emplace_back("VALOR_UNITARIO_ITEM", Num(a, "ProdutoUnitario"));
    c.emplace_back("VALOR_DESCONTO_ITEM", desconto);
    c.emplace_back("UNIDADE_ENTRADA", texto("UnidadeEstoque"));
    c.emplace_back("QUANTIDADE_UND", quantidadeUnd);
    c.emplace_back("APLICACAO_DIRETA", static_cast<long long>(Num(a, "AplicacaoDireta")));
    c.emplace_back("CODIGO_NATUREZA_OPERACAO", numeroOuTexto(shell::TrimTexto(Txt(a, "CfopPara"))));
    // The own ICMS code, unpadded, in both of the item's ICMS code columns.
    c.emplace_back("CODIGO_SITUACAO_TRIBUTARIA", texto("IcmsPara"));
    c.emplace_back("SITUACAO_TRIBUTARIA_ICMS", texto("IcmsPara"));
    c.emplace_back("CREDITA_PIS", flagPis);
    c.emplace_back("CREDITA_COFINS", flagPis);
    c.emplace_back("ALIQUOTA_PIS", aliquotaPis);
    c.emplace_back("ALIQUOTA_COFINS", aliquotaCofins);
    c.emplace_back("BASE_CALCULO_ICMS", baseIcms);
    c.emplace_back("ALIQUOTA_ICMS_NFE", aliquotaIcms);
    c.emplace_back("VALOR_ICMS_NFE", valorIcmsNfe);
    c.emplace_back("BASE_CALCULO_ICMS_ST", Num(a, "BaseCalculoIcmsST"));
    c.emplace_back("ALIQUOTA_ICMS_ST", Num(a, "AliquotaIcmsST"));
    c.emplace_back("VALOR_ICMS_ST", Num(a, "ValorIcmsST"));
    c.emplace_back("SITUACAO_TRIBUTARIA_IPI", texto("IpiPara"));
    c.emplace_back("BASE_CALCULO_IPI", baseIpi);
    c.emplace_back("ALIQUOTA_IPI_NFE", aliquotaIpiNfe);
    c.emplace_back("SITUACAO_TRIBUTARIA_PIS", texto("CofinsPara"));
    c.emplace_back("SITUACAO_TRIBUTARIA_COFINS", texto("CofinsPara"));
    c.emplace_back("BASE_CALCULO_PIS", basePis);
    c.emplace_back("BASE_CALCULO_COFINS", baseCofins);
    c.emplace_back("ALIQUOTA_PERCENTUAL_PIS", aliquotaPis);
    c.emplace_back("ALIQUOTA_PERCENTUAL_COFINS", aliquotaCofins);
    c.emplace_back("VALOR_PIS_NFE", valorPisNfe);
    c.emplace_back("VALOR_COFINS_NFE", valorCofinsNfe);
    c.emplace_back("CREDITA_ICMS_ST", flagSt);
    c.emplace_back("ALIQUOTA_REDUCAO_ICMS_ST", Num(a, "ReducaoIcms"));
    c.emplace_back("VALOR_FRETE", frete);
    c.emplace_back("DESPESAS_ACESSORIAS", despesas);
    c.emplace_back("VALOR_IPI_NFE", valorIpiNfe);
    c.emplace_back("LIBERADO_VALOR_ICMS_NFE", liberado);
    c.emplace_back("LIBERADO_VALOR_IPI_NFE", liberado);
    c.emplace_back("LIBERADO_VALOR_PIS_NFE", liberado);
    c.emplace_back("LIBERADO_VALOR_COFINS_NFE", liberado);
    c.emplace_back("LIBERADO_VALOR_ISS", liberado);
    c.emplace_back("ID_PARAMETRO_IMP_ENT_ICMS", regra("id_parametro_imp_ent_ICMS"));
    c.emplace_back("ID_PARAMETRO_IMP_ENT_IPI", regra("id_parametro_imp_ent_IPI"));
    c.emplace_back("ID_PARAMETRO_IMP_ENT_PISCOFINS", regra("id_parametro_imp_ent_PISCOFINS"));
    for (const char* z : kZeros) c.emplace_back(z, 0);
    if (r.retidoSt) {
        const double notaSaida = tela.vRealizaApontamentoRetornoNotaRemessa == 1 ? Num(a, "SequencialNotaSaida") : 0;
        c.emplace_back("SEQUENCIAL_NOTA_SAIDA", notaSaida == 0 ? db::Value() : db::Value(notaSaida));
        c.emplace_back("QUANTIDADE_CAIXA", Num(a, "QtdeCxPc"));
        c.emplace_back("BASE_CALCULO_ICMS_ST_RETIDO", Num(a, "BASE_CALCULO_ICMS_ST_RETIDO"));
        c.emplace_back("ALIQUOTA_ICMS_ST_RETIDO", Num(a, "ALIQUOTA_ICMS_ST_RETIDO"));
        c.emplace_back("ALIQUOTA_RED_ICMS_ST_RETIDO", Num(a, "ALIQUOTA_RED_ICMS_ST_RETIDO"));
        c.emplace_back("VALOR_ICMS_ST_RETIDO", Num(a, "VALOR_ICMS_ST_RETIDO"));
        c.emplace_back("FORMATO_ICMS_ST_RETIDO", shell::paraValor(a.FieldByName("FORMATO_ICMS_ST_RETIDO").Value()));
    }
    bool mesmas = lidos.insercao && lidos.colunas.size() == c.size();
    for (std::size_t i = 0; mesmas && i < c.size(); ++i) mesmas = lidos.colunas[i] == c[i].first;
    if (!mesmas) {
        lidos.colunas.clear();
        for (const auto& [nome, v] : c) lidos.colunas.push_back(nome);
        lidos.insercao.emplace(instrucao(lidos.colunas, r, automatico), lidos.colunas);
    }
    for (std::size_t i = 0; i < c.size(); ++i) lidos.insercao->poe(i, c[i].second);
    lidos.insercao->executa();
    a.Post();

    // A CT-e item teaches its category the parameters of its own component.
    if (cte) {
        ItemCte item;
        item.descricao = Txt(a, "ProdutoDescricao");
        item.codigoMaterial = codMaterial;
        item.unidade = variante(db::Value::text(unidade));
        item.cstIcms = variante(texto("IcmsPara"));
        item.aliquotaIcms = aliquotaIcms;
        item.cstIpi = variante(texto("IpiPara"));
        item.aliquotaIpi = aliquotaIpiNfe;
        item.cstPisCofins = variante(texto("CofinsPara"));
        item.aliquotaPis = aliquotaPis;
        item.aliquotaCofins = aliquotaCofins;
        GravaParametrosCte(tela, item);
    }
}

}  // namespace

void GravaItensEntrada(TF_Mapeamento& tela) {
    const PerfilItens& r = Regras(tela);
    data::MemTable& a = *tela.RxMemoryDataAux;
    Lidos lidos;
    lidos.cte = tela.TipoDocumentoXML() == "CTe";
    lidos.totalDocumento = interno::NumeroTexto(tela.ValorTotal);
    for (a.First(); !a.Eof(); a.Next()) gravaItem(tela, r, a, lidos);
}

void GravaItens(TF_Mapeamento& tela) {
    AprendeMateriaisFornecedor(tela);
    MesclaItens(tela);
    AprendeConversoesECodigos(tela);
    GravaItensEntrada(tela);
}

void RegistraItens() {
    for (engine::Perfil p : {engine::Perfil::V3N, engine::Perfil::V3, engine::Perfil::V2N, engine::Perfil::V2})
        engine::RegistraGancho(p, kPassoItens, [](const engine::EventoMapeamento& e) { GravaItens(e.tela); });
}

}  // namespace xmlimport::save
