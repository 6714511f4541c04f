// The merge of the grid rows into the items the save writes (RxMemoryDataAux), and the profiles'
// differences in the item steps.
#include <iterator>
#include <map>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/FormatSettings.h"
#include "shell/Rotinas.h"
#include "xmlimport/save/Checagens.h"
#include "xmlimport/save/Interno.h"
#include "xmlimport/save/Itens.h"
#include "xmlimport/save/ItensPerfil.h"

namespace xmlimport::save {

namespace itens {

// The rows are function-local statics, built once and returned by reference, so a caller may keep
// the reference for a whole loop. The choice is made anew from tela.perfil() at each call.
const PerfilItens& Regras(const TF_Mapeamento& tela) {
    // Designated initialisers have to follow the declaration order in PerfilItens. A flag left out
    // would compile and quietly become false, and a left-out aviso would become Levanta, its first
    // enumerator, so a new flag needs an entry in each of the four rows.
    static const PerfilItens v3n{.chaveNotaSaida = true, .devolucaoSemQuantidade = true, .aviso = AvisoQuantidade::Levanta,
                                 .retidoSt = true, .formato = FormatoSt::Corrente, .completaPisCofins = true,
                                 .quantidadeSoComConversao = true, .totalComIpi = true, .destacaDoMaterial = true,
                                 .valoresPorAliquota = true, .creditosDaCategoria = false, .conversaoObrigatoria = true,
                                 .unidadeMaiuscula = true};
    // Shares the outgoing-note key and the retained ST with v3n, but its format makes MesclaItens
    // take ALIQUOTA_RED_ICMS_ST_RETIDO from an item's first row instead of its last and choose
    // FORMATO_ICMS_ST_RETIDO by another rule.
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
    // With each flag off, items are grouped by material alone, no retained ST is written, and a
    // PIS or COFINS value of 0 stays 0.
    static const PerfilItens v2{.chaveNotaSaida = false, .devolucaoSemQuantidade = false, .aviso = AvisoQuantidade::Caixa,
                                .retidoSt = false, .formato = FormatoSt::Nenhum, .completaPisCofins = false,
                                .quantidadeSoComConversao = false, .totalComIpi = false, .destacaDoMaterial = false,
                                .valoresPorAliquota = false, .creditosDaCategoria = false, .conversaoObrigatoria = false,
                                .unidadeMaiuscula = false};
    // A Perfil value without a case of its own gets the v2 row, so a new profile compiles without
    // being added here but runs with v2's flags.
    switch (tela.perfil().perfil) {
        case Perfil::V3N: return v3n;
        case Perfil::V3: return v3;
        case Perfil::V2N: return v2n;
        default: return v2;
    }
}

// Both read the field's value once: the save's loops read dozens of fields of each row, and each
// separate read of an appended or edited row finds that row's values again.
double Num(data::DataSet& t, const char* campo) { return NumDe(t.FindField(campo)); }

// A missing field, a null, blank text and text that is no number all give 0, so a caller cannot
// tell them from a real zero. The merge relies on this when it adds up fields the grid may lack.
double NumDe(data::Field* f) {
    if (!f) return 0;
    const data::Variant& valor = f->Value();
    if (valor.IsNull()) return 0;
    // Text is trimmed before parsing, so " 12 " reads as 12; the parse reports failure by an empty
    // optional instead of an exception.
    if (f->DataType() == data::FieldType::String) {
        const std::string* texto = valor.StringPtr();
        const std::string s = shell::TrimTexto(texto ? *texto : f->AsString());
        if (s.empty()) return 0;
        if (auto v = data::TryStrToFloat(s)) return *v;
        return 0;
    }
    // A value already held as a number is taken from the variant at hand; the rest goes through
    // the field's own conversion, which reads the field a second time.
    if (valor.Type() == data::VarType::Float || valor.Type() == data::VarType::Integer) return valor.AsFloat();
    return f->AsFloat();
}

std::string Txt(data::DataSet& t, const char* campo) { return TxtDe(t.FindField(campo)); }

// Missing and null both become the empty text. Unlike in NumDe, text is returned untrimmed, so a
// caller that tests for empty sees blanks as content.
std::string TxtDe(data::Field* f) {
    if (!f) return {};
    const data::Variant& valor = f->Value();
    if (valor.IsNull()) return {};
    if (const std::string* texto = valor.StringPtr(); texto && f->DataType() == data::FieldType::String) return *texto;
    return f->AsString();
}

bool Tem(data::DataSet& t, const char* campo) { return t.FindField(campo) != nullptr; }

bool MarcadaAgrupar(data::DataSet& t) {
    return interno::MarcaLida(Txt(t, "AgruparMaterial"));
}

// A field the table lacks is skipped without an error, which lets one merge serve tables with
// different columns; a mistyped name is therefore silent too.
void Poe(data::DataSet& t, const char* campo, const data::Variant& v) {
    if (data::Field* f = t.FindField(campo)) f->SetValue(v);
}

// "5" becomes "005", the empty text becomes "000", and "0102" comes back unchanged.
std::string Tres(const std::string& codigo) {
    std::string s = codigo;
    if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
    return s;
}

}  // namespace itens

using namespace itens;

double CentavoPar(double valor) { return shell::ArredondaValor(2, valor); }

namespace {

// The order is shared by the aliquota array and both field arrays in MesclaItens, so one index
// means the same rate in all of them.
constexpr const char* kAliquotas[] = {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"};
constexpr const char* kSomas[] = {"BaseCalculoIcms", "ValorIcms",       "BaseCalculoIcmsST", "ValorIcmsST",
                                  "BaseCalculoIPI",  "ValorIPI",        "BaseCalculoPIS",    "BaseCalculoCofins",
                                  "ValorPIS",        "ValorCofins",     "DescontoItem",      "DespesasAcessorias",
                                  "BASE_CALCULO_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO"};
// Positions in the two lists above that the merge reads back.
constexpr std::size_t kAliquotaPis = 1, kAliquotaCofins = 2;
constexpr std::size_t kValorIcmsSt = 3, kBasePis = 6, kBaseCofins = 7, kValorPis = 8, kValorCofins = 9;
// Reordering a list without moving its positions stops the build here, instead of letting the
// merge derive PIS from the wrong total. The string_view makes the comparison one of text, not of
// pointers.
static_assert(std::string_view(kAliquotas[kAliquotaPis]) == "AliquotaPis" &&
              std::string_view(kAliquotas[kAliquotaCofins]) == "AliquotaCofins");
static_assert(std::string_view(kSomas[kValorIcmsSt]) == "ValorIcmsST" && std::string_view(kSomas[kBasePis]) == "BaseCalculoPIS" &&
              std::string_view(kSomas[kBaseCofins]) == "BaseCalculoCofins" && std::string_view(kSomas[kValorPis]) == "ValorPIS" &&
              std::string_view(kSomas[kValorCofins]) == "ValorCofins");
constexpr const char* kMensagemQuantidade =
    "Atenção! Existem itens sem quantidade informada!\r\n"
    "Para gravar o item é necessário que a quantidade esteja preenchida! Por Favor Verifique os itens!";

// A normal category (neither a return, where the profile accepts one, nor a complementary invoice)
// needs the own quantity on an item's first row unless that row is marked.
void checaQuantidade(TF_Mapeamento& tela, const PerfilItens& r, data::MemTable& g) {
    // The exemptions come before the quantity test, so an exempt category gives no notice whatever
    // the row holds. The test reads the grid's current row, so the caller has to stand on an
    // item's first row.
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

// Walks the grid once with two nested loops: the outer one opens an item, the inner one consumes
// the neighbouring rows with the same key and accumulates them, then the totals are written and
// the item is posted. Three rows with materials 7, 7, 9 give two items.
void MesclaItens(TF_Mapeamento& tela) {
    const PerfilItens& r = Regras(tela);
    data::MemTable& g = *tela.RxMemoryData;
    data::MemTable& a = *tela.RxMemoryDataAux;
    // Only neighbouring rows are joined below, so the order has to be set before the walk starts;
    // a material split by another one in between would become two items.
    OrdenaItens(tela, true);
    if (!a.Active()) a.Open();
    // Without this, a second merge would add its items to those of the first.
    a.EmptyTable();
    const bool cte = tela.TipoDocumentoXML() == "CTe";
    const bool automatico = tela.vImpostoEntradaAutomatico;
    if (tela.perfil().geracaoAtual && tela.btnVisualizaRegrasImpostos)
        tela.btnVisualizaRegrasImpostos->SetVisible(automatico);
    const bool copiaNotaSaida = tela.vRealizaApontamentoRetornoNotaRemessa == 1;

    // The fields the loop below reads of every row and writes of every item, looked up once: the
    // tables keep their fields while the save runs.
    auto campo = [](data::MemTable& t, const char* nome) { return t.FindField(nome); };
    // These pointers may be nullptr: NumDe and TxtDe then read 0 or the empty text, and poe skips
    // the write.
    data::Field* const gProdutoPara = campo(g, "ProdutoPara");
    data::Field* const gNotaSaida = campo(g, "SequencialNotaSaida");
    data::Field* const gValor = campo(g, "ProdutoValor");
    data::Field* const gAgrupar = campo(g, "AgruparMaterial");
    data::Field* const gQtde = campo(g, "ProdutoQtde");
    data::Field* const gConvertida = campo(g, "QuantidadeConvertida");
    data::Field* const gAlmoxarifado = campo(g, "CodigoAlmoxarifado");
    data::Field* const gFrete = campo(g, "ValorFrete");
    data::Field* const gReducao = campo(g, "ReducaoIcms");
    data::Field* const aAlmoxarifado = campo(a, "CodigoAlmoxarifado");
    constexpr const char* kCodigos[] = {"UnidadeMedida", "UnidadeMaterial", "UnidadeEstoque", "CfopPara", "IcmsPara",
                                        "CofinsPara", "IpiPara"};
    // A marked row may replace just these entries, so the unit names have to stay at the front of
    // kCodigos, ahead of the CFOP and tax codes.
    constexpr std::size_t kUnidades = 3;  // the first three of kCodigos
    // Each name's field in the grid and in the item table.
    auto emAmbas = [&](const auto& nomes, data::Field** daGrade, data::Field** doItem) {
        for (std::size_t k = 0; k < std::size(nomes); ++k) {
            daGrade[k] = campo(g, nomes[k]);
            doItem[k] = campo(a, nomes[k]);
        }
    };
    data::Field *gCodigo[std::size(kCodigos)], *aCodigo[std::size(kCodigos)];
    emAmbas(kCodigos, gCodigo, aCodigo);
    data::Field *gAliquota[std::size(kAliquotas)], *aAliquota[std::size(kAliquotas)];
    emAmbas(kAliquotas, gAliquota, aAliquota);
    data::Field *gSoma[std::size(kSomas)], *aSoma[std::size(kSomas)];
    emAmbas(kSomas, gSoma, aSoma);
    auto poe = [](data::Field* f, const data::Variant& v) {
        if (f) f->SetValue(v);
    };
    // What an item takes from its first row: the pairs of fields both tables have.
    constexpr const char* kCopiados[] = {"id_item",          "DescricaoProdutoPara", "ProdutoDescricao", "FatorConversao",
                                         "QuantidadeConvertida", "QuantidadeCompra", "AplicacaoDireta",  "QtdeCxPc"};
    std::vector<std::pair<data::Field*, data::Field*>> copiados;
    for (const char* c : kCopiados)
        if (data::Field *de = campo(g, c), *para = campo(a, c); de && para) copiados.emplace_back(de, para);
    data::Field* const aProdutoPara = campo(a, "ProdutoPara");
    data::Field* const aUnitario = campo(a, "ProdutoUnitario");
    data::Field* const aValor = campo(a, "ProdutoValor");
    data::Field* const aQtde = campo(a, "ProdutoQtde");
    data::Field* const aConvertida = campo(a, "QuantidadeConvertida");
    data::Field* const aFrete = campo(a, "ValorFrete");
    data::Field* const aReducao = campo(a, "ReducaoIcms");

    g.First();
    while (!g.Eof()) {
        // Compared as a number, so "007" and "7" are the same item, and rows whose ProdutoPara is
        // empty or not numeric share the key 0.
        const double material = NumDe(gProdutoPara);
        const double notaSaida = r.chaveNotaSaida ? NumDe(gNotaSaida) : 0;
        // Runs before Append, so when it throws no half-filled item is left open; the items merged
        // earlier are already posted.
        checaQuantidade(tela, r, g);

        a.Append();
        poe(aProdutoPara, data::FloatToStr(material));
        // QuantidadeConvertida copied here is provisional: the accumulated quantity overwrites it
        // after the inner loop.
        for (const auto& [de, para] : copiados) para->SetValue(de->Value());
        if (automatico)
            for (const char* c : {"id_parametro_imp_ent_ICMS", "id_parametro_imp_ent_IPI", "id_parametro_imp_ent_PISCOFINS"})
                if (Tem(g, c)) Poe(a, c, g.FieldByName(c).Value());
        if (copiaNotaSaida && Tem(g, "SequencialNotaSaida")) Poe(a, "SequencialNotaSaida", g.FieldByName("SequencialNotaSaida").Value());
        // The first generation's NF-e 4.00 screen takes the retained-ST reduction from the first row.
        if (r.formato == FormatoSt::PrimeiraGeracao) Poe(a, "ALIQUOTA_RED_ICMS_ST_RETIDO", Num(g, "ALIQUOTA_RED_ICMS_ST_RETIDO"));

        // By the positions of kAliquotas and kSomas.
        double aliquota[std::size(kAliquotas)] = {}, soma[std::size(kSomas)] = {};
        // A CT-e item takes its rates from its first row, an NF-e item from its last.
        if (cte)
            for (std::size_t k = 0; k < std::size(kAliquotas); ++k) aliquota[k] = Num(g, kAliquotas[k]);
        // Declared inside the outer loop so that each item starts from zero.
        double valor = 0, qtde = 0, convertida = 0, frete = 0, reducao = 0, aliquotaRetido = 0, reducaoRetido = 0;
        data::Variant formato;

        // The key was just read from this same row, so the body runs at least once and the outer
        // loop moves on. Eof is tested first, before the fields are read past the last row.
        while (!g.Eof() && NumDe(gProdutoPara) == material &&
               (!r.chaveNotaSaida || NumDe(gNotaSaida) == notaSaida)) {
            // Marked rows add their value as well, though they replace the quantity instead of
            // adding to it.
            valor += NumDe(gValor);
            if (interno::MarcaLida(TxtDe(gAgrupar))) {
                // A marked row gives the item its quantities and, when it has them, its stock room and
                // units; never its codes or freight.
                qtde = NumDe(gQtde);
                // Assigned, not added: unmarked rows of 10 followed by a marked row of 4 leave 4,
                // and an unmarked row of 2 after that would make it 6.
                convertida = NumDe(gConvertida);
                if (NumDe(gAlmoxarifado) > 0) {
                    poe(aAlmoxarifado, NumDe(gAlmoxarifado));
                    tela.ultimoAlmoxarifado = NumDe(gAlmoxarifado);
                }
                for (std::size_t k = 0; k < kUnidades; ++k)
                    if (!TxtDe(gCodigo[k]).empty()) poe(aCodigo[k], TxtDe(gCodigo[k]));
            } else {
                qtde += NumDe(gQtde);
                convertida += NumDe(gConvertida);
                // The item's freight is that of all its unmarked rows.
                frete += NumDe(gFrete);
                // Unlike a marked row, an unmarked one writes its stock room even when it is 0, so
                // the later row wins.
                poe(aAlmoxarifado, NumDe(gAlmoxarifado));
                tela.ultimoAlmoxarifado = NumDe(gAlmoxarifado);
                for (std::size_t k = 0; k < std::size(kCodigos); ++k) {
                    if (!gCodigo[k]) g.FieldByName(kCodigos[k]);  // a missing field is the save's error, as by name
                    poe(aCodigo[k], gCodigo[k]->Value());
                }
            }
            if (!cte)
                for (std::size_t k = 0; k < std::size(kAliquotas); ++k) aliquota[k] = NumDe(gAliquota[k]);
            reducao = NumDe(gReducao);
            if (r.retidoSt) {
                // Overwritten on each row, so the item ends with the values of its last row,
                // marked or not.
                aliquotaRetido = Num(g, "ALIQUOTA_ICMS_ST_RETIDO");
                reducaoRetido = Num(g, "ALIQUOTA_RED_ICMS_ST_RETIDO");
                formato = g.FieldByName("FORMATO_ICMS_ST_RETIDO").Value();
            }
            for (std::size_t k = 0; k < std::size(kSomas); ++k) soma[k] += NumDe(gSoma[k]);
            g.Next();
        }

        // Derived from the merged totals: values of 30 and 20 over a quantity of 10 give 5. A
        // quantity of 0 gives 0 and avoids the division.
        poe(aUnitario, qtde > 0 ? valor / qtde : 0);
        poe(aValor, valor);
        poe(aQtde, qtde);
        poe(aConvertida, convertida);
        poe(aFrete, frete);
        poe(aReducao, reducao);
        for (std::size_t k = 0; k < std::size(kAliquotas); ++k) poe(aAliquota[k], aliquota[k]);
        // A total whose field the grid lacks is not written, so the item's field is not set to a 0
        // that was never read.
        for (std::size_t k = 0; k < std::size(kSomas); ++k)
            if (gSoma[k]) poe(aSoma[k], soma[k]);
        if (r.retidoSt) {
            Poe(a, "ALIQUOTA_ICMS_ST_RETIDO", aliquotaRetido);
            if (r.formato == FormatoSt::Corrente) Poe(a, "ALIQUOTA_RED_ICMS_ST_RETIDO", reducaoRetido);
            const bool comSt = soma[kValorIcmsSt] > 0;
            data::Variant f;
            // Under Corrente, automatic taxation keeps the grid's format; otherwise it is 1 when
            // the summed ValorIcmsST is above 0 and null when not. The other format puts the 1
            // first and falls back to the grid's value.
            if (r.formato == FormatoSt::Corrente) f = automatico ? formato : (comSt ? data::Variant(1) : data::Variant());
            else f = comSt ? data::Variant(1) : formato;
            Poe(a, "FORMATO_ICMS_ST_RETIDO", f);
        }
        // Has to follow the writing of the sums, since it replaces the 0 they left. A rate of 2 on
        // a summed base of 150 gives 3; the result is not rounded here.
        if (r.completaPisCofins) {
            if (soma[kValorPis] == 0 && aliquota[kAliquotaPis] > 0)
                Poe(a, "ValorPIS", aliquota[kAliquotaPis] * soma[kBasePis] / 100);
            if (soma[kValorCofins] == 0 && aliquota[kAliquotaCofins] > 0)
                Poe(a, "ValorCofins", aliquota[kAliquotaCofins] * soma[kBaseCofins] / 100);
        }
        a.Post();
    }
}

}  // namespace xmlimport::save
