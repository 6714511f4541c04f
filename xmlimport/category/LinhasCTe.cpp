// The rows of a CT-e: one per value component (or one "FRETE" row), mapped through the category's
// CT-e import parameters; the CFOP and the ICMS code still go through the category's pairs.
#include <vector>

#include "shell/Rotinas.h"
#include "xmlimport/category/Categoria.h"
#include "xmlimport/category/Construcao.h"
#include "xmlimport/category/Pares.h"
#include "xmlimport/engine/TextosXml.h"

namespace xmlimport::category {

using engine::TextoFilho;
using xml::bind::BoundNode;

namespace {

std::string semMenosUm(std::string s) {
    for (std::size_t i; (i = s.find("-1")) != std::string::npos;) s.erase(i, 2);
    return s;
}

const BoundNode* filho(const BoundNode* pai, const char* nome) { return pai ? pai->findChild(nome) : nullptr; }

}  // namespace

void Construcao::CTe() {
    const BoundNode* inf = filho(filho(tela_.DocXMLCTe, "CTe"), "infCte");
    const BoundNode* vPrest = filho(inf, "vPrest");
    std::vector<const BoundNode*> componentes;
    engine::ParaCada(vPrest, "Comp", [&](BoundNode& c) { componentes.push_back(&c); });
    if (p_.cteUmaLinha || componentes.empty()) {
        linhaCTe(inf, "FRETE", TextoFilho(vPrest, "vTPrest"), 0);
    } else {
        for (std::size_t i = 0; i < componentes.size(); ++i)
            linhaCTe(inf, Decodifica(TextoFilho(componentes[i], "xNome")), TextoFilho(componentes[i], "vComp"), int(i));
    }
    rateiaIcmsCTe();
}

void Construcao::linhaCTe(const BoundNode* inf, const std::string& descricao, const std::string& valorTexto,
                          int indice) {
    d_.Append();
    if (p_.idItem) numero("id_item", indice);
    texto("ProdutoDescricao", descricao);
    numeroXml("ProdutoUnitario", valorTexto);
    numeroXml("ProdutoValor", valorTexto);
    numero("ProdutoValorLiquido", valor("ProdutoValor"));
    // The parameter is looked for by the description as the row holds it.
    const std::string nome = d_.FieldByName("ProdutoDescricao").AsString();
    const std::optional<ParametroCte> parametro = BuscaParametroCte(categoria_, nome);

    const std::string cfopDe = Decodifica(TextoFilho(filho(inf, "ide"), "CFOP"));
    const ImpostoLido icms = LeIcmsCTe(filho(inf, "imp"), p_.icms45Zeros);
    const std::string icmsDe = semMenosUm(icms.cst);
    const std::optional<std::string> cfopPara = automatico_ ? std::nullopt : BuscaParCfop(cfopDe, categoria_);
    const std::optional<std::string> icmsPara = automatico_ ? std::nullopt : BuscaParIcms(icms.cst, icmsDe, categoria_);

    if (parametro) {
        classificacao_ = parametro->classificacaoFiscal;
        numero("ProdutoQtde", 1);
        texto("UnidadeMedida", parametro->unidade);
        para("ProdutoPara", parametro->codigoMaterial);
        // The parameter's component name stands in the row, not the material's.
        texto("DescricaoProdutoPara", parametro->descricao);
        texto("CfopDe", cfopDe);
        texto("IcmsDe", icmsDe);
        if (automatico_) {
            regra(Tributo::Icms, false);
            regra(Tributo::Ipi, false);
            regra(Tributo::PisCofins, false);
            mostraBotaoRegras(true);
        } else {
            // Each code runs its cell rules before the parameter's rates are written over them.
            para("IcmsPara", parametro->cstIcms);
            para("IpiPara", parametro->cstIpi);
            para("CofinsPara", parametro->cstPisCofins);
            variante("AliquotaIPI", parametro->aliquotaIpi);
            variante("AliquotaPis", parametro->aliquotaPis);
            variante("AliquotaCofins", parametro->aliquotaCofins);
            variante("AliquotaIcms", parametro->aliquotaIcms);
            para("CfopPara", cfopPara.value_or(""));
            // The category's ICMS pair wins over the parameter's code.
            if (icmsPara) para("IcmsPara", *icmsPara);
            // The parameter gives the entry's codes and rates; the amounts are the document's. Without
            // them a category's second CT-e (the first one taught the parameter) is stored with no ICMS
            // and its closing refuses the item.
            numeroXml("BaseCalculoIcms", icms.base);
            numeroXml("ValorIcms", icms.valor);
            numeroXml("AliquotaIcmsST", icms.aliquotaSt);
            numeroXml("BaseCalculoIcmsST", icms.baseSt);
            numeroXml("ValorIcmsST", icms.valorSt);
            mostraBotaoRegras(false);
        }
        grava();
        if (!automatico_) linhasIcmsCTe_.push_back(d_.GetBookmark());
        return;
    }

    classificacao_ = 0;
    numero("ProdutoQtde", 1);
    texto("CfopDe", cfopDe);
    texto("IcmsDe", icmsDe);
    // A CT-e carries no IPI: the row shows the profile's code for it and its pair is looked up.
    const std::string ipiDe = p_.ipiCteSemParametro;
    texto("IpiDe", ipiDe);
    if (automatico_) {
        regra(Tributo::Icms, false);
        regra(Tributo::Ipi, false);
        regra(Tributo::PisCofins, false);
        for (const char* c : {"BaseCalculoCofins", "ValorCofins", "BaseCalculoPIS", "ValorPIS"}) numero(c, 0);
        mostraBotaoRegras(true);
    } else {
        para("CfopPara", cfopPara.value_or(""));
        para("IcmsPara", icmsPara.value_or(""));
        if (const auto ipiPara = BuscaParIpi(ipiDe, ipiDe, categoria_)) para("IpiPara", *ipiPara);
        limpa("CofinsDe");
        para("CofinsPara", "");
        for (const char* c : {"AliquotaCofins", "BaseCalculoCofins", "ValorCofins", "AliquotaPis", "BaseCalculoPIS", "ValorPIS"})
            numero(c, 0);
        numeroXml("AliquotaIcms", icms.aliquota);
        numeroXml("AliquotaIcmsST", icms.aliquotaSt);
        numeroXml("BaseCalculoIcms", icms.base);
        numeroXml("BaseCalculoIcmsST", icms.baseSt);
        numeroXml("ValorIcms", icms.valor);
        numeroXml("ValorIcmsST", icms.valorSt);
        for (const char* c : {"AliquotaIPI", "BaseCalculoIPI", "ValorIPI"}) numero(c, 0);
        mostraBotaoRegras(false);
    }
    for (const char* c : {"ValorFrete", "DescontoItem", "DespesasAcessorias"}) numero(c, 0);
    limpa("UnidadeMedida");
    grava();
    if (!automatico_) linhasIcmsCTe_.push_back(d_.GetBookmark());
}

void Construcao::rateiaIcmsCTe() {
    if (linhasIcmsCTe_.size() < 2) return;
    double soma = 0;
    for (const data::Bookmark& b : linhasIcmsCTe_) {
        d_.GotoBookmark(b);
        soma += valor("ProdutoValor");
    }
    if (soma <= 0) return;
    // Every row holds the document's whole amounts; each keeps its share of them by its value.
    for (const char* campoValor : {"BaseCalculoIcms", "ValorIcms", "BaseCalculoIcmsST", "ValorIcmsST"}) {
        d_.GotoBookmark(linhasIcmsCTe_.front());
        if (!campo(campoValor) || campo(campoValor)->IsNull()) continue;
        const double total = valor(campoValor);
        double dado = 0;
        for (std::size_t i = 0; i < linhasIcmsCTe_.size(); ++i) {
            d_.GotoBookmark(linhasIcmsCTe_[i]);
            const double parte = i + 1 < linhasIcmsCTe_.size()
                                     ? shell::ArredondaValor(2, total * valor("ProdutoValor") / soma)
                                     : shell::ArredondaValor(2, total - dado);
            dado += parte;
            numero(campoValor, parte);
            grava();
        }
    }
}

}  // namespace xmlimport::category
