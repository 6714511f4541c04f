// The own CFOP of a mapping row: the direction of the operation (within the state, interstate, abroad)
// decides the first digit the entry CFOP must have, and the list the row allows is read from the entry
// natures with that digit bound, or by the states of supplier and company when no rule applies.
#include <stdexcept>

#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "xmlimport/engine/ConsultasDaCarga.h"
#include "xmlimport/rules/Comum.h"
#include "xmlimport/rules/RegrasCelula.h"

namespace xmlimport::rules {

using engine::Perfil;
using engine::TF_Mapeamento;

namespace {

const char* const kFinalDirecao[] = {
    "",
    " está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização Dentro do "
    "Estado! Por favor, verifique!",
    " está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização Fora do "
    "Estado! Por favor, verifique!",
    " está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização em "
    "Exportação! Por favor, verifique!",
};

const char* const kEntradas =
    "SELECT CODIGO_NATUREZA_OPERACAO \"Código\", NOME \"Descrição\" FROM KORVA_MAT.NATUREZA_OPERACAO"
    " WHERE OPERACAO = 'E'";

// The digit an NF-e's own CFOP must begin with, by the supplier's CFOP (0: no rule).
int digitoNFe(TF_Mapeamento& tela) {
    const std::string d = PrimeiroDigito(Item(tela, "CfopDe").AsString());
    if (d == "5") return 1;
    if (d == "6") return 2;
    if (d == "7") return 3;
    return 0;
}

// A CT-e's: carried within one state, from one state to another, from abroad.
int digitoEstados(const std::string& origem, const std::string& destino) {
    if (origem == destino) return 1;
    if (origem != "EX") return 2;
    return 3;
}

// The state of a municipality of the CT-e, by its key and else by its code; a municipality not
// registered stops the operation after its box.
std::string ufMunicipio(const std::string& codigo, const char* texto) {
    const double c = data::TryStrToFloat(Apara(codigo)).value_or(0);
    std::string uf = engine::Escalar("SELECT UF FROM KORVA_FIN.CIDADE WHERE ID_CIDADE = :C", {{"C", c}}).asString();
    if (uf.empty())
        uf = engine::Escalar("SELECT UF FROM KORVA_FIN.CIDADE WHERE CODIGO = :C", {{"C", c}}).asString();
    if (uf.empty()) {
        if (engine::ContextoImportacao::ModoLote()) Levanta(texto);
        ui::MessageDlg(texto, ui::mtInformation, {ui::mbOK});
        ui::Abort();
    }
    return uf;
}

std::string retornaUFOrigem(TF_Mapeamento& tela) {
    return ufMunicipio(tela.cMunicipioOrigem, "UF Origem não localizado, Verifique se existe a Cidade do XML cadastrada");
}
std::string retornaUFDestino(TF_Mapeamento& tela) {
    return ufMunicipio(tela.cMunicipioDestino,
                       "UF Destino não localizado, Verifique se existe a Cidade do XML cadastrada");
}

double categoria(TF_Mapeamento& tela) {
    return data::TryStrToFloat(Apara(tela.edt_CategoriaEntrada->Text())).value_or(0);
}

// V3N: the category carries goods between states and its exceptions hold the company's state.
bool excecaoInterestadual(TF_Mapeamento& tela) {
    if (tela.vPermiteTrasporteInterestadual != 1) return false;
    return engine::Escalar("SELECT COUNT(*) FROM KORVA_MAT.CATEGORIA_EXCECAO_UF_CFOP WHERE UF = :UF"
                       " AND SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA",
                       {{"UF", tela.UfDestinatario}, {"CATEGORIA", categoria(tela)}})
               .asInt() > 0;
}

// The digit the current row's own CFOP must begin with (0: nothing is required).
int digitoExigido(TF_Mapeamento& tela) {
    switch (tela.perfil().perfil) {
        case Perfil::V1: return 0;
        case Perfil::V2N: return digitoNFe(tela);
        default: break;
    }
    if (NFe(tela)) return digitoNFe(tela);
    switch (tela.perfil().perfil) {
        case Perfil::V3N:
            if (excecaoInterestadual(tela)) return 0;
            return tela.UF == tela.UfDestinatario ? 1 : 2;
        case Perfil::V2: {
            const std::string origem = retornaUFOrigem(tela);
            return digitoEstados(origem, retornaUFDestino(tela));
        }
        case Perfil::V3: return digitoEstados(tela.UFIni, tela.UFFim);
        default: return 0;
    }
}

// The digit is one of the three the rule knows, never a text of the document; each row's rule names
// one of their three lists, written once.
const std::string& sqlDigito(int digito) {
    static const std::string listas[] = {
        std::string(kEntradas) + " AND SUBSTR(CODIGO_NATUREZA_OPERACAO, 1, 1) = '1'",
        std::string(kEntradas) + " AND SUBSTR(CODIGO_NATUREZA_OPERACAO, 1, 1) = '2'",
        std::string(kEntradas) + " AND SUBSTR(CODIGO_NATUREZA_OPERACAO, 1, 1) = '3'",
    };
    return listas[digito - 1];
}

// The list a row allows: a rule's digit, else the entry natures of a kind ('DE' within the supplier's
// state, 'FE' outside), else (the V3N exception) every entry nature.
struct ListaCfop {
    int digito = 0;
    std::string tipoNatureza;
};

std::string tipoNaturezaPadrao(TF_Mapeamento& tela, bool pesquisa) {
    const double fornecedor = FornecedorEmitente(tela, pesquisa);
    const auto lido = engine::Consulta("SELECT UF FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :F",
                                       {{"F", fornecedor}});
    const db::ResultSet& f = *lido;
    // The first-generation NF-e 4.00 and 2.00 screens count an issuer that is no supplier as another state.
    if (f.empty() && (Eh(tela, Perfil::V3) || Eh(tela, Perfil::V1))) return "FE";
    const std::string ufFornecedor = f.empty() ? std::string() : f.rows[0][0].asString();
    const std::string ufEmpresa =
        engine::Escalar("SELECT UF FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", {{"E", EmpresaImportacao(tela)}})
            .asString();
    return ufFornecedor == ufEmpresa ? "DE" : "FE";
}

// pesquisa: the list the CFOP look-up offers (otherwise the one the cell checks a code against).
ListaCfop listaPermitida(TF_Mapeamento& tela, bool pesquisa) {
    ListaCfop l;
    if (!Eh(tela, Perfil::V1)) {
        regraCfop(tela);
        const bool nfe = NFe(tela);
        if (Eh(tela, Perfil::V2N) || (Eh(tela, Perfil::V3N) && nfe)) {
            if (tela.ExisteRegraNFE) l.digito = digitoNFe(tela);
        } else if (Eh(tela, Perfil::V2) || Eh(tela, Perfil::V3)) {
            if (nfe && tela.ExisteRegraNFE) l.digito = digitoNFe(tela);
            if (!nfe && tela.ExisteRegraCTE) l.digito = Eh(tela, Perfil::V3) ? digitoEstados(tela.UFIni, tela.UFFim)
                                                                            : digitoExigido(tela);
        }
        if (l.digito) return l;
        if (Eh(tela, Perfil::V3N) && excecaoInterestadual(tela)) return l;
    }
    l.tipoNatureza = tipoNaturezaPadrao(tela, pesquisa);
    return l;
}

// Every row asks one of three texts, each written out once.
constexpr const char* kNaLista =
    "SELECT COUNT(*) FROM KORVA_MAT.NATUREZA_OPERACAO WHERE OPERACAO = 'E' AND CODIGO_NATUREZA_OPERACAO = :CODIGO";
constexpr const char* kNaListaDigito =
    "SELECT COUNT(*) FROM KORVA_MAT.NATUREZA_OPERACAO WHERE OPERACAO = 'E' AND CODIGO_NATUREZA_OPERACAO = :CODIGO"
    " AND SUBSTR(CODIGO_NATUREZA_OPERACAO, 1, 1) = :DIGITO";
constexpr const char* kNaListaTipo =
    "SELECT COUNT(*) FROM KORVA_MAT.NATUREZA_OPERACAO WHERE OPERACAO = 'E' AND CODIGO_NATUREZA_OPERACAO = :CODIGO"
    " AND TIPO_NATUREZA = :TIPO";

bool naLista(const ListaCfop& l, const std::string& codigo) {
    if (l.digito)
        return engine::Escalar(kNaListaDigito, {{"CODIGO", codigo}, {"DIGITO", std::to_string(l.digito)}}).asInt() > 0;
    if (!l.tipoNatureza.empty())
        return engine::Escalar(kNaListaTipo, {{"CODIGO", codigo}, {"TIPO", l.tipoNatureza}}).asInt() > 0;
    return engine::Escalar(kNaLista, {{"CODIGO", codigo}}).asInt() > 0;
}

std::string sqlLista(const ListaCfop& l) {
    std::string sql = l.digito ? sqlDigito(l.digito) : std::string(kEntradas);
    if (!l.digito && !l.tipoNatureza.empty()) sql += " AND TIPO_NATUREZA = '" + l.tipoNatureza + "'";
    return sql + " ORDER BY CODIGO_NATUREZA_OPERACAO";
}

}  // namespace

double EmpresaImportacao(TF_Mapeamento& tela) {
    if (!tela.perfil().geracaoAtual) {
        const data::Variant e = tela.contexto().Empresa();
        if (!e.IsNull()) return e.AsFloat();
    }
    return tela.CodigoEmpresa;
}

double FornecedorEmitente(TF_Mapeamento& tela, bool pesquisa) {
    // The NF-e 4.00 screens find the supplier through the issuer's entity, except the first-generation
    // one's cell check, which reads it by its CGC as the other screens do.
    const bool entidade = Eh(tela, Perfil::V3N) || (Eh(tela, Perfil::V3) && pesquisa);
    const char* sql = entidade ? "SELECT MIN(F.CODIGO_FORNECEDOR) FROM KORVA_MAT.FORNECEDOR F, KORVA_VEN.ENTIDADE E"
                                 " WHERE E.ID_ENTIDADE = F.ID_ENTIDADE AND E.CPF_CNPJ = :CNPJ"
                               : "SELECT MIN(CODIGO_FORNECEDOR) FROM KORVA_MAT.FORNECEDOR WHERE CGC = :CNPJ";
    db::Params p{{"CNPJ", db::Value(tela.CNPJEmitente)}};
    const db::Value v = engine::Escalar(sql, p);
    return v.isNull() ? 0 : v.asDouble();
}

void montaRegraCfop(TF_Mapeamento& tela) {
    if (Eh(tela, Perfil::V1)) return;
    const bool nfe = NFe(tela);
    if (nfe || Eh(tela, Perfil::V2N)) {
        const int d = digitoNFe(tela);
        tela.ExisteRegraNFE = d != 0;
        if (d) tela.SQLRegraCFOPNFE = sqlDigito(d);
        return;
    }
    // A CT-e falls under one of the three cases; V3N keeps its rule for itself (its list and check read
    // the states directly).
    int d = 0;
    if (Eh(tela, Perfil::V3N)) d = digitoEstados(tela.UF, tela.UfDestinatario);
    else if (Eh(tela, Perfil::V2)) {
        const std::string origem = retornaUFOrigem(tela);
        d = digitoEstados(origem, retornaUFDestino(tela));
    } else if (Eh(tela, Perfil::V3)) d = digitoEstados(tela.UFIni, tela.UFFim);
    if (!d) return;
    tela.ExisteRegraCTE = true;
    tela.SQLRegraCFOPCTE = sqlDigito(d);
}

void regraCfop(TF_Mapeamento& tela) {
    const char* nome = Eh(tela, Perfil::V3N) || Eh(tela, Perfil::V2) ? "defineRegraCfop" : "montaRegraCfop";
    if (!tela.Dispara(nome)) montaRegraCfop(tela);
}

void validaCfopOperacao(TF_Mapeamento& tela) {
    const int exigido = digitoExigido(tela);
    if (!exigido) return;
    const std::string cfop = Item(tela, "CfopPara").AsString();
    if (PrimeiroDigito(cfop) == std::to_string(exigido)) return;
    if (Eh(tela, Perfil::V3N)) Levanta(" - O CFOP informado " + cfop + kFinalDirecao[exigido]);
    Aviso("O CFOP informado " + cfop + kFinalDirecao[exigido]);
}

std::string SqlListaCfop(TF_Mapeamento& tela) { return sqlLista(listaPermitida(tela, true)); }

// The own CFOP as it is set (the new value is readable): an empty code is always taken.
void ValidaCfopPara(TF_Mapeamento& tela, data::Field& campo) {
    const std::string cfop = Apara(campo.AsString());
    if (cfop.empty()) return;
    if (Eh(tela, Perfil::V1)) {
        ListaCfop padrao;
        padrao.tipoNatureza = tipoNaturezaPadrao(tela, false);
        if (!naLista(padrao, cfop)) Informa(tela, "CFOP inválido.", "CFOP");
        // The nature's default IPI code replaces the row's, under the IPI cell's own rules.
        const db::Value ipi = engine::Escalar(
            "SELECT CST_PADRAO_IPI FROM KORVA_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = :C", {{"C", cfop}});
        if (!ipi.isNull()) Item(tela, "IpiPara").SetAsString(ipi.asString());
        return;
    }
    if (naLista(listaPermitida(tela, false), cfop)) return;
    validaCfopOperacao(tela);
    if (Eh(tela, Perfil::V3N)) Levanta("CFOP Inválido, ou não cadastrado!");
    Aviso("CFOP Inválido, ou não cadastrado!");
}

}  // namespace xmlimport::rules
