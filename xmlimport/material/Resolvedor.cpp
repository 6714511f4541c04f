// A row completed from its material: the register's name and units, the factor and the quantities,
// the direct-order flag of the listed purchase orders, the stock room and the direct application.
#include <optional>
#include <stdexcept>

#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "shell/Rotinas.h"
#include "shell/ValorBanco.h"
#include "xmlimport/engine/PrimeiraLinha.h"
#include "xmlimport/material/Comum.h"
#include "xmlimport/material/Consultas.h"
#include "xmlimport/material/Material.h"

namespace xmlimport::material {

using engine::TF_Mapeamento;

namespace {

std::string texto(const data::DataSet& d, const char* campo) { return d.FieldByName(campo).AsString(); }

// The unit a factor is looked up by.
std::string unidadeDoFator(const PerfilMaterial& p, const std::string& unidade) {
    return p.fatorMaiusculo ? Maiuscula(unidade) : unidade;
}

// The material's factor to a unit; nothing when none is registered.
std::optional<double> fatorConversao(const std::string& material, const std::string& unidade) {
    std::optional<double> fator;
    engine::PrimeiraLinha(
        engine::Prepara(kFatorConversao).bind("CODIGO_MATERIAL", material).bind("CODIGO_UNIDADE_MEDIDA", unidade),
        [&](const db::Statement& st) { fator = st.value(0).asDouble(); });
    return fator;
}

void gravaFator(data::MemTable& d, double fator) {
    d.Edit();
    d.FieldByName("FatorConversao").SetAsFloat(fator);
    if (EmEdicao(d)) d.Post();
}

// The stock room and the direct application a row takes.
struct Destino {
    double almoxarifado = 0;
    int aplicacaoDireta = 0;
};

// The first row of a statement over the material (and the company); no row gives 0 and 0.
std::optional<Destino> primeiraLinha(const std::string& sql, const std::string& material, double empresa,
                                     bool comEmpresa) {
    data::Query q("Q_AlmoxarifadoMaterial");
    q.SQL().SetText(sql);
    q.ParamByName("CODIGO_MATERIAL").SetAsString(material);
    if (comEmpresa) q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    Destino d;
    d.almoxarifado = q.FieldByName("CODIGO_ALMOXARIFADO").AsFloat();
    d.aplicacaoDireta = int(q.FieldByName("APLICACAO_DIRETA").AsInteger());
    return d;
}

// The same of a statement over the registers alone (no listed orders), without a dataset of its own:
// a fill runs it for every row.
std::optional<Destino> primeiraLinhaCadastro(std::string_view sql, const std::string& material, double empresa) {
    std::optional<Destino> d;
    engine::PrimeiraLinha(engine::Prepara(sql).bind("CODIGO_MATERIAL", material).bind("CODIGO_EMPRESA", empresa),
                          [&](const db::Statement& st) {
                              d.emplace();
                              d->almoxarifado = st.value(kColunaAlmoxarifado).asDouble();
                              d->aplicacaoDireta = int(st.value(kColunaAplicacaoDireta).asInt());
                          });
    return d;
}

// Stock room and direct application by the order memo (each read's stock-room table by profile and
// by whether the one row or every row is refreshed).
Destino destino(TF_Mapeamento& t, const std::string& material, bool todas) {
    const PerfilMaterial& p = Regras(t);
    const LeituraAlmoxarifado& almox = todas ? p.almoxTodas : p.almoxLinha;
    const double empresa = Empresa(t);
    const std::vector<std::string> ordens = OrdensListadas(t);
    if (!ordens.empty()) {
        OrdensEmClausula lista(ordens);
        if (t.ordemCompraDireta != 0) {
            // Direct orders: the order item says how the material is applied; the material's own stock
            // room, which must be the company's. A material on none of the orders gives no row.
            const std::string sql =
                std::string("SELECT CASE I.TIPO_APLICACAO WHEN 'A' THEN 1 WHEN 'E' THEN 0 ELSE M.APLICACAO_DIRETA END"
                            " APLICACAO_DIRETA,\n"
                            "       M.CODIGO_ALMOXARIFADO\n"
                            "FROM KORVA_MAT.ITEM_COMPRA I\n"
                            "JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
                            "JOIN ") +
                almox.direta +
                " A ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO\n"
                "WHERE I.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
                "  AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                "  AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN " +
                kSubconsultaOrdens;
            return primeiraLinha(sql, material, empresa, true).value_or(Destino{});
        }
        // Other orders: the purchase request behind the order item (kind 2 asks for direct
        // application) and its stock room; a material on none of the orders keeps its own values.
        const std::string semSolicitacao = p.semSolicitacaoUsaMaterial ? "M.APLICACAO_DIRETA" : "0";
        const std::string sql =
            "SELECT CASE WHEN I.CODIGO_MATERIAL IS NULL THEN M.APLICACAO_DIRETA\n"
            "            WHEN S.ID_ITEM_COMPRA IS NULL THEN " +
            semSolicitacao +
            "\n"
            "            WHEN S.TIPO = 2 THEN 1 ELSE 0 END APLICACAO_DIRETA,\n"
            "       NVL(S.CODIGO_ALMOXARIFADO, M.CODIGO_ALMOXARIFADO) CODIGO_ALMOXARIFADO\n"
            "FROM KORVA_MAT.MATERIAL M\n"
            "LEFT JOIN (SELECT IC.CODIGO_MATERIAL, IC.ID_ITEM_COMPRA FROM KORVA_MAT.ITEM_COMPRA IC\n"
            "            WHERE IC.ANO_ORDEM_COMPRA || '/' || IC.NUMERO_ORDEM_COMPRA IN " +
            kSubconsultaOrdens +
            ") I\n"
            "       ON I.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
            "LEFT JOIN KORVA_MAT.SOLICITACAO_COMPRA S ON S.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA\n"
            "WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL";
        return primeiraLinha(sql, material, empresa, false).value_or(Destino{});
    }
    // No orders: the material's own stock room when it is the company's, else the stock's.
    if (auto d = primeiraLinhaCadastro(AlmoxarifadoProprio(almox.semOrdem), material, empresa)) return *d;
    return primeiraLinhaCadastro(kAlmoxarifadoDoEstoque, material, empresa).value_or(Destino{});
}

// A material missing or not in use: its message and the row's material cleared (its other values stay).
void semMaterial(TF_Mapeamento& t, SemMaterial modo, bool posta) {
    data::MemTable& d = *t.RxMemoryData;
    const std::string msg = modo == SemMaterial::CaixaTraco ? " - Material não existe ou está bloqueado!"
                                                            : "Material não existe ou está bloqueado!";
    if (modo != SemMaterial::Levanta) Avisa(msg, "Material");
    Edita(d);
    d.FieldByName("ProdutoPara").SetAsString("");
    d.FieldByName("DescricaoProdutoPara").SetAsString("");
    if (posta) d.CheckBrowseMode();
    if (modo == SemMaterial::Levanta) throw std::runtime_error(msg);
}

// The current row from its material; false when it has none or the material was refused.
bool resolve(TF_Mapeamento& t, bool todas) {
    const PerfilMaterial& p = Regras(t);
    data::MemTable& d = *t.RxMemoryData;
    const std::string material = texto(d, "ProdutoPara");
    if (material.empty()) return false;

    std::string nome, principal, entrada;
    bool cadastrado;
    {
        db::Statement consulta = engine::Prepara(p.somenteUnidadePrincipal ? kMaterialPrincipal : kMaterialUnidade);
        consulta.bind("CODIGO_MATERIAL", material);
        if (!p.somenteUnidadePrincipal) {
            const std::string unidade = texto(d, "UnidadeMedida");
            const bool maiuscula = todas ? p.unidadeMaiusculaTodas : p.unidadeMaiusculaLinha;
            consulta.bind("UNIDADE_MEDIDA_XML", maiuscula ? Maiuscula(unidade) : unidade);
        }
        cadastrado = engine::PrimeiraLinha(consulta, [&](const db::Statement& st) {
            nome = st.value(kColunaNome).asString();
            principal = st.value(kColunaUnidadePrincipal).asString();
            entrada = st.value(kColunaUnidadeEntrada).asString();
        });
    }
    if (!cadastrado) {
        semMaterial(t, todas ? p.semMaterialTodas : p.semMaterialLinha, todas || p.postaAoLimpar);
        return false;
    }

    if (p.editaSemOlharEstado) d.Edit();
    else Edita(d);
    d.FieldByName("DescricaoProdutoPara").SetAsString(nome);
    if (!p.somenteUnidadePrincipal) d.FieldByName("UnidadeEstoque").SetAsString(principal);
    // Where the screen checks the entry unit, a refusal stops the refresh here.
    d.FieldByName("UnidadeMaterial").SetAsString(entrada);
    // The factor of the entry unit, kept for the supplier's unit below when the two are one.
    std::optional<std::string> unidadeLida;
    std::optional<double> fatorLido;
    if (!p.somenteUnidadePrincipal && !entrada.empty()) {
        unidadeLida = unidadeDoFator(p, entrada);
        fatorLido = fatorConversao(material, *unidadeLida);
        if (fatorLido) gravaFator(d, *fatorLido);
    }

    verificaOrdemCompraDireta(t);
    const Destino dst = destino(t, material, todas);
    Edita(d);
    d.FieldByName("CodigoAlmoxarifado").SetAsFloat(dst.almoxarifado);
    d.FieldByName("AplicacaoDireta").SetAsInteger(dst.aplicacaoDireta);
    d.Post();
    // A factor registered for the supplier's own unit wins over the entry unit's. When the two units
    // are one and the row still holds that factor, there is nothing to write again.
    const std::string unidade = unidadeDoFator(p, texto(d, "UnidadeMedida"));
    if (unidade == unidadeLida) {
        const data::Field& atual = d.FieldByName("FatorConversao");
        if (fatorLido && !(!atual.IsNull() && atual.AsFloat() == *fatorLido)) gravaFator(d, *fatorLido);
    } else if (const std::optional<double> fator = fatorConversao(material, unidade)) {
        gravaFator(d, *fator);
    }
    return true;
}

}  // namespace

std::vector<std::string> OrdensListadas(const TF_Mapeamento& tela) {
    std::vector<std::string> linhas;
    if (!tela.Memo_OrdemCompra) return linhas;
    for (const std::string& l : tela.Memo_OrdemCompra->Lines()) {
        const std::string s = shell::TrimTexto(l);
        if (!s.empty()) linhas.push_back(s);
    }
    return linhas;
}

void verificaOrdemCompraDireta(TF_Mapeamento& tela) {
    tela.ordemCompraDireta = 0;
    const std::vector<std::string> ordens = OrdensListadas(tela);
    if (ordens.empty()) return;
    OrdensEmClausula lista(ordens);
    data::Query q("Q_OrdemCompraDireta");
    q.SQL().SetText(std::string("SELECT ANO_ORDEM_COMPRA || '/' || NUMERO_ORDEM_COMPRA ORDEM, DIRETA\n"
                                "FROM KORVA_MAT.ORDEM_COMPRA\n"
                                "WHERE ANO_ORDEM_COMPRA || '/' || NUMERO_ORDEM_COMPRA IN ") +
                    kSubconsultaOrdens);
    q.Open();
    // The first listed order that exists decides, as for the purchase orders' own check: the rows'
    // refresh and the save see the same answer whatever order the database returns them in.
    for (const std::string& ordem : ordens)
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("ORDEM").AsString() == ordem) {
                tela.ordemCompraDireta = q.FieldByName("DIRETA").AsInteger() == 1 ? 1 : 0;
                return;
            }
}

void AtualizaLinha(TF_Mapeamento& tela) { resolve(tela, false); }

void AtualizaTodas(TF_Mapeamento& tela) {
    const PerfilMaterial& p = Regras(tela);
    data::MemTable& d = *tela.RxMemoryData;
    if (!d.Active() || texto(d, "ProdutoPara").empty()) return;
    const int atual = d.RecNo();
    const int linhas = d.RecordCount();
    for (int i = 1; i <= linhas; ++i) {
        d.SetRecNo(i);
        if (texto(d, "ProdutoPara").empty()) continue;
        if (!resolve(tela, true)) continue;
        // The steps may have moved the table: the row is made current again for its cost split.
        d.SetRecNo(i);
        const bool ordens = tela.RxMemoryOrdemCompra && tela.RxMemoryOrdemCompra->Active() &&
                            !tela.RxMemoryOrdemCompra->IsEmpty();
        if (d.FieldByName("AplicacaoDireta").AsInteger() == 1 && (p.rateioTodas == RateioTodas::Sempre || ordens))
            tela.Dispara(p.ganchoRateio, &d.FieldByName("ProdutoPara"), &d);
    }
    if (atual > 0) d.SetRecNo(atual);
}

void AtualizaFatorConversao(TF_Mapeamento& tela, const std::string& CodigoMaterial, const std::string& UnidadeDANFE) {
    if (const std::optional<double> fator = fatorConversao(CodigoMaterial, unidadeDoFator(Regras(tela), UnidadeDANFE)))
        gravaFator(*tela.RxMemoryData, *fator);
}

void AtualizaQuantidades(TF_Mapeamento& tela) {
    data::MemTable& d = *tela.RxMemoryData;
    const data::Field& fator = d.FieldByName("FatorConversao");
    if (fator.IsNull() || fator.TextIsEmpty()) return;
    if (Regras(tela).editaSemOlharEstado) d.Edit();
    else Edita(d);
    const double quantidade = d.FieldByName("ProdutoQtde").AsFloat();
    if (data::Field* compra = d.FindField("QuantidadeCompra")) compra->SetAsFloat(quantidade);
    // Stock quantities keep three decimals, a half going to the even neighbour.
    d.FieldByName("QuantidadeConvertida").SetAsFloat(shell::ArredondaValor(3, quantidade * fator.AsFloat()));
    if (EmEdicao(d)) d.Post();
}

}  // namespace xmlimport::material
