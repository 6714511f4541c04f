// The rows of an NF-e: one per det, the supplier's side read from the item and the own side from the
// learned pairs (manual mode) or the automatic rules.
#include "platform/db/Session.h"
#include "shell/Rotinas.h"
#include "xmlimport/category/Categoria.h"
#include "xmlimport/category/Construcao.h"
#include "xmlimport/category/Pares.h"
#include "xmlimport/engine/TextosXml.h"
#include "xmlimport/orders/OrdensCompra.h"
#include "xmlimport/rules/Comum.h"

namespace xmlimport::category {

using engine::TextoFilho;
using xml::bind::BoundNode;

namespace {

// A code as the grid shows it: every "-1" taken out.
std::string semMenosUm(std::string s) {
    for (std::size_t i; (i = s.find("-1")) != std::string::npos;) s.erase(i, 2);
    return s;
}

const BoundNode* filho(const BoundNode* pai, const char* nome) { return pai ? pai->findChild(nome) : nullptr; }

std::string atributo(const BoundNode& n, const char* nome) {
    for (const xml::Attribute& a : n.attributes())
        if (a.localName == nome || a.name == nome) return a.value;
    return "";
}

}  // namespace

void Construcao::NFe() {
    if (p_.calculaQtd) {
        const db::Value q = rules::Banco().scalar(
            "SELECT INFORMAR_QTDE_AUX_MOV_ESTOQUE FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA\n"
            "WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :sequencial_categoria_entrada",
            {{"sequencial_categoria_entrada", tela_.edt_CategoriaEntrada->Text()}});
        tela_.calcula_qtd = q.isNull() ? 0 : q.asDouble();
    }
    const BoundNode* inf = filho(filho(tela_.DocXML, "NFe"), "infNFe");
    engine::ParaCada(inf, "det", [this](BoundNode& det) { linhaNFe(det); });
}

void Construcao::linhaNFe(const BoundNode& det) {
    const BoundNode* prod = det.findChild("prod");
    const BoundNode* imposto = det.findChild("imposto");
    d_.Append();
    const std::string cProd = Decodifica(TextoFilho(prod, "cProd"));
    texto("ProdutoDe", cProd);
    texto("ProdutoDescricao", TextoFilho(prod, "xProd"));
    if (p_.idItem)
        if (const auto n = rules::CodigoNumerico(atributo(det, "nItem"))) numero("id_item", double(*n));
    numeroXml("ProdutoQtde", TextoFilho(prod, "qCom"));
    texto("UnidadeMedida", Decodifica(TextoFilho(prod, "uCom")));
    numeroXml("ProdutoUnitario", TextoFilho(prod, "vUnCom"));
    numeroXml("ProdutoValor", TextoFilho(prod, "vProd"));
    numeroXml("ValorFrete", TextoFilho(prod, "vFrete"));
    numeroXml("DescontoItem", TextoFilho(prod, "vDesc"));
    numeroXml("DespesasAcessorias", TextoFilho(prod, "vOutro"));
    // The net value: less the discount, plus the other expenses; the freight stays out of it.
    double liquido = valor("ProdutoValor");
    if (valor("DescontoItem") > 0) liquido -= valor("DescontoItem");
    if (valor("DespesasAcessorias") > 0) liquido += valor("DespesasAcessorias");
    numero("ProdutoValorLiquido", shell::ArredondaValor(2, liquido));

    if (p_.ordensDoItem && tela_.RxMemoryOrdemCompra) {
        const std::string pedido = TextoFilho(prod, "xPed");
        if (!pedido.empty()) {
            data::MemTable& o = *tela_.RxMemoryOrdemCompra;
            o.Append();
            o.FieldByName("NUMERO_ORDEM_COMPRA").SetAsString(pedido);
            o.Post();
        }
    }

    const std::string cfopDe = Decodifica(TextoFilho(prod, "CFOP"));
    texto("CfopDe", cfopDe);

    // The own material: the supplier's learned pair is its only source.
    const std::optional<MaterialFornecedor> material = BuscaMaterialFornecedor(tela_.CNPJEmitente, cProd);
    classificacao_ = material ? material->classificacaoFiscal : 0;
    if (material) {
        para("ProdutoPara", material->codigoMaterial);
    } else {
        for (const char* c : {"ProdutoPara", "DescricaoProdutoPara", "CodigoAlmoxarifado", "AplicacaoDireta"}) limpa(c);
    }

    // ICMS and the CFOP.
    const std::optional<std::string> cfopPara =
        automatico_ ? std::nullopt : parCfop_(cfopDe, [&] { return BuscaParCfop(cfopDe, categoria_); });
    const ImpostoLido icms = LeIcmsNFe(filho(imposto, "ICMS"), p_.valorIcms40, p_.reducoes);
    const std::string icmsDe = semMenosUm(icms.cst);
    texto("IcmsDe", icmsDe);
    if (automatico_) {
        regra(Tributo::Icms, true);
        if (p_.stRetido) {
            numeroXml("ALIQUOTA_ICMS_ST_RETIDO", icms.aliquotaSt);
            numeroXml("BASE_CALCULO_ICMS_ST_RETIDO", icms.baseSt);
            numeroXml("ALIQUOTA_RED_ICMS_ST_RETIDO", icms.reducaoSt);
            numeroXml("VALOR_ICMS_ST_RETIDO", icms.valorSt);
        }
        mostraBotaoRegras(true);
    } else {
        para("CfopPara", cfopPara.value_or(""));
        para("IcmsPara", parIcms_({icms.cst, icmsDe}, [&] { return BuscaParIcms(icms.cst, icmsDe, categoria_); })
                             .value_or(""));
        mostraBotaoRegras(false);
    }

    // IPI.
    const ImpostoLido ipi = LeIpi(filho(imposto, "IPI"));
    const std::string ipiDe = semMenosUm(ipi.cst);
    texto("IpiDe", ipiDe);
    if (automatico_) {
        regra(Tributo::Ipi, true);
    } else {
        // Where an item without IPI has no pair to look for, only its latest entry gives the code.
        std::optional<std::string> ipiPara;
        if (!(p_.ipiSemCstSemPar && ipi.cst.empty()))
            ipiPara = parIpi_({ipi.cst, ipiDe}, [&] { return BuscaParIpi(ipi.cst, ipiDe, categoria_); });
        // An item without an IPI code of a known supplier product takes the code of its latest entry.
        if (p_.ipiUltimaEntrada && ipi.cst.empty() && material)
            if (auto ultima = BuscaIpiUltimaEntrada(material->codigoFornecedor, material->codigoMaterial,
                                                    shell::TextoParaFloat(cfopPara.value_or(""), 0)))
                ipiPara = ultima;
        para("IpiPara", ipiPara.value_or(""));
    }

    // PIS and COFINS: the grid's source code is the PIS one.
    const ImpostoLido cofins = LePisCofins(filho(imposto, "COFINS"), "COFINS");
    const ImpostoLido pis = LePisCofins(filho(imposto, "PIS"), "PIS");
    const std::string cofinsDe = semMenosUm(pis.cst);
    texto("CofinsDe", cofinsDe);
    if (automatico_) {
        regra(Tributo::PisCofins, true);
        mostraBotaoRegras(true);
        grava();
        return;
    }
    const double empresa = p_.aliquotasPadrao ? orders::EmpresaTela(tela_) : 0;
    const std::optional<ParPisCofins> par = parPisCofins_(
        {{cofins.cst, cofinsDe}, empresa}, [&] { return BuscaParPisCofins(cofins.cst, cofinsDe, categoria_, empresa); });
    // Either the figures come after the code, so that what the document and the category give stands
    // over the rates the code's cell rules put in, or the code comes last and its rules have the final
    // word (a code without rates zeroes them).
    if (!p_.pisCofinsCodigoPorUltimo) para("CofinsPara", par ? par->para : "");
    numeroXml("AliquotaCofins", cofins.aliquota);
    numeroXml("BaseCalculoCofins", cofins.base);
    numeroXml("ValorCofins", cofins.valor);
    numeroXml("AliquotaPis", pis.aliquota);
    numeroXml("BaseCalculoPIS", pis.base);
    numeroXml("ValorPIS", pis.valor);
    if (p_.aliquotasPadrao && par) {
        const auto padrao = [&](const data::Variant& aliquota, const char* cAliquota, const char* cBase, const char* cValor) {
            if (aliquota.IsNull() || aliquota.AsFloat() <= 0) return;
            numero(cAliquota, aliquota.AsFloat());
            if (valor(cBase) == 0) numero(cBase, valor("ProdutoValorLiquido"));
            numero(cValor, shell::ArredondaValor(2, valor(cAliquota) * valor(cBase) / 100));
            tela_.permiteAlterarAliqPISCOFINS = true;
        };
        padrao(par->aliquotaPis, "AliquotaPis", "BaseCalculoPIS", "ValorPIS");
        padrao(par->aliquotaCofins, "AliquotaCofins", "BaseCalculoCofins", "ValorCofins");
        if (tela_.permiteAlterarAliqPISCOFINS) {
            rules::TravaColuna(tela_, "AliquotaPis", false);
            rules::TravaColuna(tela_, "AliquotaCofins", false);
        }
    }
    if (p_.pisCofinsCodigoPorUltimo) para("CofinsPara", par ? par->para : "");

    // The supplier's remaining figures.
    numeroXml("AliquotaIcms", icms.aliquota);
    numeroXml("AliquotaIcmsST", icms.aliquotaSt);
    numeroXml("AliquotaIPI", ipi.aliquota);
    if (p_.reducoes) numeroXml("ReducaoIcms", icms.reducao);
    numeroXml("BaseCalculoIcms", icms.base);
    numeroXml("BaseCalculoIcmsST", icms.baseSt);
    numeroXml("BaseCalculoIPI", ipi.base);
    numeroXml("ValorIcms", icms.valor);
    numeroXml("ValorIcmsST", icms.valorSt);
    if (p_.stRetido) {
        numeroXml("VALOR_ICMS_ST_RETIDO", icms.valorSt);
        numeroXml("ALIQUOTA_ICMS_ST_RETIDO", icms.aliquotaSt);
        numeroXml("ALIQUOTA_RED_ICMS_ST_RETIDO", icms.reducaoSt);
        numeroXml("BASE_CALCULO_ICMS_ST_RETIDO", icms.baseSt);
        if (!icms.valorSt.empty() && icms.valorSt != "0") numero("FORMATO_ICMS_ST_RETIDO", 1);
        else limpa("FORMATO_ICMS_ST_RETIDO");
    }
    numeroXml("ValorIPI", ipi.valor);
    // The IPI goes into the net value only: PIS and COFINS keep the one base the supplier gave them.
    // The current screens' save stores PIS as base times rate, so a grown base would overstate the
    // tax; the first generation's stores the document's value, where a grown base would leave the
    // item's PIS base at odds with its own rate and value and with the COFINS base beside it.
    if (p_.ipiNoLiquido && !ipi.valor.empty())
        numero("ProdutoValorLiquido", shell::ArredondaValor(2, valor("ProdutoValorLiquido") + valor("ValorIPI")));
    if (p_.freteNoLiquido && valor("ValorFrete") > 0)
        numero("ProdutoValorLiquido", shell::ArredondaValor(2, valor("ProdutoValorLiquido") + valor("ValorFrete")));
    mostraBotaoRegras(false);
    grava();
}

}  // namespace xmlimport::category
