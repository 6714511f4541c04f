// The merge of the grid rows into the items the save writes (RxMemoryDataAux), and the profiles'
// differences in the item steps.
#include <map>
#include <stdexcept>

#include "platform/data/FormatSettings.h"
#include "shell/Rotinas.h"
#include "xmlimport/save/Checagens.h"
#include "xmlimport/save/Interno.h"
#include "xmlimport/save/Itens.h"
#include "xmlimport/save/ItensPerfil.h"

namespace xmlimport::save {

namespace itens {

const PerfilItens& Regras(const TF_Mapeamento& tela) {
    static const PerfilItens v3n{.chaveNotaSaida = true, .devolucaoSemQuantidade = true, .aviso = AvisoQuantidade::Levanta,
                                 .retidoSt = true, .formato = FormatoSt::Corrente, .completaPisCofins = true,
                                 .quantidadeSoComConversao = true, .totalComIpi = true, .destacaDoMaterial = true,
                                 .valoresPorAliquota = true, .creditosDaCategoria = false, .conversaoObrigatoria = true,
                                 .unidadeMaiuscula = true};
    static const PerfilItens v3{.chaveNotaSaida = true, .devolucaoSemQuantidade = false, .aviso = AvisoQuantidade::Caixa,
                                .retidoSt = true, .formato = FormatoSt::PrimeiraGeracao, .completaPisCofins = true,
                                .quantidadeSoComConversao = false, .totalComIpi = true, .destacaDoMaterial = true,
                                .valoresPorAliquota = false, .creditosDaCategoria = true, .conversaoObrigatoria = false,
                                .unidadeMaiuscula = true};
    static const PerfilItens v2n{.chaveNotaSaida = false, .devolucaoSemQuantidade = true, .aviso = AvisoQuantidade::CaixaTraco,
                                 .retidoSt = false, .formato = FormatoSt::Nenhum, .completaPisCofins = false,
                                 .quantidadeSoComConversao = false, .totalComIpi = false, .destacaDoMaterial = false,
                                 .valoresPorAliquota = true, .creditosDaCategoria = false, .conversaoObrigatoria = false,
                                 .unidadeMaiuscula = false};
    static const PerfilItens v2{.chaveNotaSaida = false, .devolucaoSemQuantidade = false, .aviso = AvisoQuantidade::Caixa,
                                .retidoSt = false, .formato = FormatoSt::Nenhum, .completaPisCofins = false,
                                .quantidadeSoComConversao = false, .totalComIpi = false, .destacaDoMaterial = false,
                                .valoresPorAliquota = false, .creditosDaCategoria = false, .conversaoObrigatoria = false,
                                .unidadeMaiuscula = false};
    switch (tela.perfil().perfil) {
        case Perfil::V3N: return v3n;
        case Perfil::V3: return v3;
        case Perfil::V2N: return v2n;
        default: return v2;
    }
}

double Num(data::DataSet& t, const char* campo) {
    data::Field* f = t.FindField(campo);
    if (!f || f->IsNull()) return 0;
    if (f->DataType() == data::FieldType::String) {
        const std::string s = shell::TrimTexto(f->AsString());
        if (s.empty()) return 0;
        if (auto v = data::TryStrToFloat(s)) return *v;
        return 0;
    }
    return f->AsFloat();
}

std::string Txt(data::DataSet& t, const char* campo) {
    data::Field* f = t.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

bool Tem(data::DataSet& t, const char* campo) { return t.FindField(campo) != nullptr; }

bool MarcadaAgrupar(data::DataSet& t) {
    return interno::MarcaLida(Txt(t, "AgruparMaterial"));
}

void Poe(data::DataSet& t, const char* campo, const data::Variant& v) {
    if (data::Field* f = t.FindField(campo)) f->SetValue(v);
}

std::string Tres(const std::string& codigo) {
    std::string s = codigo;
    if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
    return s;
}

}  // namespace itens

using namespace itens;

double CentavoPar(double valor) { return shell::ArredondaValor(2, valor); }

namespace {

constexpr const char* kAliquotas[] = {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"};
constexpr const char* kSomas[] = {"BaseCalculoIcms", "ValorIcms",       "BaseCalculoIcmsST", "ValorIcmsST",
                                  "BaseCalculoIPI",  "ValorIPI",        "BaseCalculoPIS",    "BaseCalculoCofins",
                                  "ValorPIS",        "ValorCofins",     "DescontoItem",      "DespesasAcessorias",
                                  "BASE_CALCULO_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO"};
constexpr const char* kMensagemQuantidade =
    "Atenção! Existem itens sem quantidade informada!\r\n"
    "Para gravar o item é necessário que a quantidade esteja preenchida! Por Favor Verifique os itens!";

// A normal category (neither a return, where the profile accepts one, nor a complementary invoice)
// needs the own quantity on an item's first row unless that row is marked.
void checaQuantidade(TF_Mapeamento& tela, const PerfilItens& r, data::MemTable& g) {
    if (r.devolucaoSemQuantidade && interno::FlagCategoria(tela, "DEVOLUCAO") != 0) return;
    if (interno::FlagCategoria(tela, "NOTA_COMPLEMENTO") != 0) return;
    if (Num(g, "QuantidadeConvertida") != 0 || MarcadaAgrupar(g)) return;
    switch (r.aviso) {
        case AvisoQuantidade::Levanta: throw std::runtime_error(kMensagemQuantidade);
        case AvisoQuantidade::CaixaTraco: tela.contexto().Caixa(std::string(" - ") + kMensagemQuantidade, "Informação");
        case AvisoQuantidade::Caixa: tela.contexto().Caixa(kMensagemQuantidade, "Informação");
    }
}

}  // namespace

void MesclaItens(TF_Mapeamento& tela) {
    const PerfilItens& r = Regras(tela);
    data::MemTable& g = *tela.RxMemoryData;
    data::MemTable& a = *tela.RxMemoryDataAux;
    OrdenaItens(tela, true);
    if (!a.Active()) a.Open();
    a.EmptyTable();
    const bool cte = tela.TipoDocumentoXML() == "CTe";
    const bool automatico = tela.vImpostoEntradaAutomatico;
    if (tela.perfil().geracaoAtual && tela.btnVisualizaRegrasImpostos)
        tela.btnVisualizaRegrasImpostos->SetVisible(automatico);
    const bool copiaNotaSaida = tela.vRealizaApontamentoRetornoNotaRemessa == 1;

    g.First();
    while (!g.Eof()) {
        const double material = Num(g, "ProdutoPara");
        const double notaSaida = r.chaveNotaSaida ? Num(g, "SequencialNotaSaida") : 0;
        checaQuantidade(tela, r, g);

        a.Append();
        Poe(a, "ProdutoPara", data::FloatToStr(material));
        for (const char* c : {"id_item", "DescricaoProdutoPara", "ProdutoDescricao", "FatorConversao",
                              "QuantidadeConvertida", "QuantidadeCompra", "AplicacaoDireta", "QtdeCxPc"})
            if (Tem(a, c) && Tem(g, c)) Poe(a, c, g.FieldByName(c).Value());
        if (automatico)
            for (const char* c : {"id_parametro_imp_ent_ICMS", "id_parametro_imp_ent_IPI", "id_parametro_imp_ent_PISCOFINS"})
                if (Tem(g, c)) Poe(a, c, g.FieldByName(c).Value());
        if (copiaNotaSaida && Tem(g, "SequencialNotaSaida")) Poe(a, "SequencialNotaSaida", g.FieldByName("SequencialNotaSaida").Value());
        // The first generation's NF-e 4.00 screen takes the retained-ST reduction from the first row.
        if (r.formato == FormatoSt::PrimeiraGeracao) Poe(a, "ALIQUOTA_RED_ICMS_ST_RETIDO", Num(g, "ALIQUOTA_RED_ICMS_ST_RETIDO"));

        std::map<std::string, double> aliquota, soma;
        // A CT-e item takes its rates from its first row, an NF-e item from its last.
        if (cte)
            for (const char* c : kAliquotas) aliquota[c] = Num(g, c);
        double valor = 0, qtde = 0, convertida = 0, frete = 0, reducao = 0, aliquotaRetido = 0, reducaoRetido = 0;
        data::Variant formato;

        while (!g.Eof() && Num(g, "ProdutoPara") == material &&
               (!r.chaveNotaSaida || Num(g, "SequencialNotaSaida") == notaSaida)) {
            valor += Num(g, "ProdutoValor");
            if (MarcadaAgrupar(g)) {
                // A marked row gives the item its quantities and, when it has them, its stock room and
                // units; never its codes or freight.
                qtde = Num(g, "ProdutoQtde");
                convertida = Num(g, "QuantidadeConvertida");
                if (Num(g, "CodigoAlmoxarifado") > 0) {
                    Poe(a, "CodigoAlmoxarifado", Num(g, "CodigoAlmoxarifado"));
                    tela.ultimoAlmoxarifado = Num(g, "CodigoAlmoxarifado");
                }
                for (const char* c : {"UnidadeMedida", "UnidadeMaterial", "UnidadeEstoque"})
                    if (!Txt(g, c).empty()) Poe(a, c, Txt(g, c));
            } else {
                qtde += Num(g, "ProdutoQtde");
                convertida += Num(g, "QuantidadeConvertida");
                // The item's freight is that of all its unmarked rows.
                frete += Num(g, "ValorFrete");
                Poe(a, "CodigoAlmoxarifado", Num(g, "CodigoAlmoxarifado"));
                tela.ultimoAlmoxarifado = Num(g, "CodigoAlmoxarifado");
                for (const char* c : {"UnidadeMedida", "UnidadeMaterial", "UnidadeEstoque", "CfopPara", "IcmsPara",
                                      "CofinsPara", "IpiPara"})
                    Poe(a, c, g.FieldByName(c).Value());
            }
            if (!cte)
                for (const char* c : kAliquotas) aliquota[c] = Num(g, c);
            reducao = Num(g, "ReducaoIcms");
            if (r.retidoSt) {
                aliquotaRetido = Num(g, "ALIQUOTA_ICMS_ST_RETIDO");
                reducaoRetido = Num(g, "ALIQUOTA_RED_ICMS_ST_RETIDO");
                formato = g.FieldByName("FORMATO_ICMS_ST_RETIDO").Value();
            }
            for (const char* c : kSomas) soma[c] += Num(g, c);
            g.Next();
        }

        Poe(a, "ProdutoUnitario", qtde > 0 ? valor / qtde : 0);
        Poe(a, "ProdutoValor", valor);
        Poe(a, "ProdutoQtde", qtde);
        Poe(a, "QuantidadeConvertida", convertida);
        Poe(a, "ValorFrete", frete);
        Poe(a, "ReducaoIcms", reducao);
        for (const char* c : kAliquotas) Poe(a, c, aliquota[c]);
        for (const char* c : kSomas)
            if (Tem(g, c)) Poe(a, c, soma[c]);
        if (r.retidoSt) {
            Poe(a, "ALIQUOTA_ICMS_ST_RETIDO", aliquotaRetido);
            if (r.formato == FormatoSt::Corrente) Poe(a, "ALIQUOTA_RED_ICMS_ST_RETIDO", reducaoRetido);
            const bool comSt = soma["ValorIcmsST"] > 0;
            data::Variant f;
            if (r.formato == FormatoSt::Corrente) f = automatico ? formato : (comSt ? data::Variant(1) : data::Variant());
            else f = comSt ? data::Variant(1) : formato;
            Poe(a, "FORMATO_ICMS_ST_RETIDO", f);
        }
        if (r.completaPisCofins) {
            if (soma["ValorPIS"] == 0 && aliquota["AliquotaPis"] > 0)
                Poe(a, "ValorPIS", aliquota["AliquotaPis"] * soma["BaseCalculoPIS"] / 100);
            if (soma["ValorCofins"] == 0 && aliquota["AliquotaCofins"] > 0)
                Poe(a, "ValorCofins", aliquota["AliquotaCofins"] * soma["BaseCalculoCofins"] / 100);
        }
        a.Post();
    }
}

}  // namespace xmlimport::save
