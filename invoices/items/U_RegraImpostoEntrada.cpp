#include "invoices/items/U_RegraImpostoEntrada.h"

#include <exception>
#include <memory>

#include "platform/data/Query.h"
#include "platform/ui/Application.h"

namespace invoices {

namespace {

// What a priority block asks of one rule column: equal to the argument, empty (Null or 0), or nothing.
enum Teste { Igual, Vazio, Livre };

struct Coluna {
    const char* nome;
    const char* parametro;
};

std::string condicao(const Coluna& c, Teste t) {
    const std::string nome = c.nome;
    switch (t) {
        case Igual: return "   and i." + nome + " = :" + c.parametro + " ";
        case Vazio: return "   and nvl(i." + nome + ",0) = 0 ";
        case Livre: break;
    }
    return "";
}

// The select of the wanted columns over the best of the priority blocks. Each block takes every column
// of the rule table and its own priority; the category and the validity on the entry date (days only,
// both bounds inclusive, an empty bound open) bind every block. Rules of one priority go by their id,
// so that the same data always gives the same rule.
std::string monta(const char* colunas, const char* tabela, const char* id, const std::vector<std::string>& blocos) {
    std::string sql = "select " + std::string(colunas) + " \n";
    sql += "from ( select * from ( \n";
    for (std::size_t b = 0; b < blocos.size(); ++b) {
        if (b > 0) sql += "  union \n";
        sql += "  select i.*, " + std::to_string(b + 1) + " prioridade \n";
        sql += "    from " + std::string(tabela) + " i \n";
        sql += "   where i.sequencial_categoria_entrada = :sequencial_categoria_entrada \n";
        sql += "     and (trunc(:Data_entrada) >= trunc(nvl(data_inicial, sysdate)) or (data_inicial is null)) \n";
        sql += "     and (trunc(:Data_entrada) <= trunc(nvl(data_final, sysdate))  or (data_final is null)) \n";
        sql += blocos[b];
    }
    sql += "  ) order by prioridade, " + std::string(id) + " ) regra where rownum <= 1 ";
    return sql;
}

const Coluna kNatureza{"natureza_estabelecimento", "natureza_estabelecimento"};
const Coluna kEnquadramento{"enquadramento_estabelecimento", "enquadramento_estabelecimento"};
const Coluna kClassificacao{"id_classificacao_fiscal", "id_classificacao_fiscal"};
const Coluna kEntidade{"id_entidade", "id_entidade"};

std::string montaIcms() {
    // natureza, enquadramento, classificação per priority 1 to 8
    const Teste tabela[8][3] = {{Igual, Igual, Igual}, {Igual, Igual, Vazio}, {Igual, Vazio, Igual},
                                {Vazio, Igual, Igual}, {Igual, Vazio, Vazio}, {Vazio, Vazio, Igual},
                                {Vazio, Igual, Vazio}, {Vazio, Vazio, Vazio}};
    std::vector<std::string> blocos;
    for (const auto& t : tabela)
        blocos.push_back("   and i.uf_origem = :uf_origem \n   and i.uf_destino = :uf_destino \n" +
                         condicao(kNatureza, t[0]) + "\n" + condicao(kEnquadramento, t[1]) + "\n" +
                         condicao(kClassificacao, t[2]) + "\n");
    return monta(
        "id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem, uf_destino, natureza_estabelecimento, "
        "enquadramento_estabelecimento, data_inicial, data_final, codigo_natureza_operacao, "
        "codigo_situacao_tributaria, aliquota, aliquota_reducao, perc_st_interno, perc_st_mva, perc_st_reducao, "
        "aliquota_diferimento, usuario_criacao, data_criacao, usuario_alteracao, data_alteracao, "
        "id_classificacao_fiscal, aliquota_diferencial, credita_icms, credita_icms_st, "
        "credita_diferencial_aliquota, formato_icms_st_retido, aliquota_origem, aliquota_icms_interno",
        "KORVA_FIS.PARAMETRO_IMP_ENT_ICMS", "id_parametro_imp_ent_icms", blocos);
}

std::string montaIpi() {
    const Teste tabela[3][2] = {{Igual, Igual}, {Igual, Livre}, {Vazio, Livre}};
    std::vector<std::string> blocos;
    for (const auto& t : tabela)
        blocos.push_back(condicao(kClassificacao, t[0]) + "\n" + condicao(kEntidade, t[1]) + "\n");
    return monta(
        "id_parametro_imp_ent_ipi, sequencial_categoria_entrada, id_entidade, data_inicial, data_final, "
        "codigo_situacao_tributaria, aliquota, usuario_criacao, data_criacao, usuario_alteracao, data_alteracao, "
        "id_classificacao_fiscal, credita_ipi, debita_ipi",
        "KORVA_FIS.PARAMETRO_IMP_ENT_IPI", "id_parametro_imp_ent_ipi", blocos);
}

std::string montaPisCofins() {
    // The framing compares empty as 0 on both sides; block 1's entity reads a rule without entity as 0,
    // so that an entity argument of 0 finds the rules made for no supplier.
    const std::string enquadramento =
        "   and nvl(i.enquadramento_estabelecimento,0) = nvl(:enquadramento_estabelecimento,0) \n";
    const std::string classificacao = condicao(kClassificacao, Igual) + "\n";
    const std::vector<std::string> blocos = {
        classificacao + enquadramento + "   and nvl(i.id_entidade,0) = :id_entidade \n",
        classificacao + enquadramento + condicao(kEntidade, Vazio) + "\n",
        classificacao + condicao(kEnquadramento, Vazio) + "\n" + condicao(kEntidade, Igual) + "\n",
        classificacao,
        condicao(kClassificacao, Vazio) + "\n",
    };
    return monta(
        "id_parametro_imp_ent_piscofins, sequencial_categoria_entrada, enquadramento_estabelecimento, id_entidade, "
        "data_inicial, data_final, codigo_base_credito, codigo_tipo_credito, codigo_situacao_tributaria, "
        "aliquota_pis, aliquota_cofins, credito_presumido, usuario_criacao, data_criacao, usuario_alteracao, "
        "data_alteracao, id_classificacao_fiscal, credita_pis, credita_cofins",
        "KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS", "id_parametro_imp_ent_piscofins", blocos);
}

void defineInteiro(data::Query& q, const char* nome, int valor) {
    if (data::Param* p = q.GetParams().FindParam(nome)) p->SetAsInteger(valor);
}

// Runs one look-up on the query kept for its statement: opened again with the new values, it runs the
// statement it prepared and keeps the fields it laid out, where a new query would parse, prepare and lay
// out the long text at every item. The callers rely on getting a result whatever happens: an error is
// reported to the application's handler (the error dialog, or the log of a batch that installed its own)
// and the result is the no-rule one.
template <class Liga>
TRetornaRegra executa(data::Query& q, Liga&& liga) {
    try {
        q.Close();
        liga(q);
        q.Open();
        TRetornaRegra regra;
        if (q.IsEmpty()) {
            regra.emplace_back(0);
        } else {
            regra.reserve(static_cast<std::size_t>(q.FieldCount()));
            for (int i = 0; i < q.FieldCount(); ++i) regra.push_back(q.Fields(i).Value());
        }
        q.Close();
        return regra;
    } catch (const std::exception& e) {
        q.Close();
        ui::application().HandleException(nullptr, e);
    }
    return {data::Variant(0)};
}

// The query of one look-up's statement, one per thread, on "Data_Base" as it is registered at each open.
struct Consulta {
    explicit Consulta(const std::string& sql) : q("Q_Regra") { q.SQL().SetText(sql); }
    data::Query q;
};

}  // namespace

const std::string& SqlRegraIcms() {
    static const std::string sql = montaIcms();
    return sql;
}
const std::string& SqlRegraIpi() {
    static const std::string sql = montaIpi();
    return sql;
}
const std::string& SqlRegraPisCofins() {
    static const std::string sql = montaPisCofins();
    return sql;
}

bool RegraEncontrada(const TRetornaRegra& regra) {
    return !regra.empty() && !regra[0].IsNull() && regra[0].AsFloat() > 0;
}

bool impostoEntradaAutomatico() {
    data::Query q("Q_ImpostoEntradaAutomatico");
    q.SQL().Add("select case when (inicio_imposto_entrada_auto is not null) then ");
    q.SQL().Add("1 else 0 end imposto_entrada_automatico ");
    q.SQL().Add("from KORVA.CONFIG_KORVA ");
    q.Open();
    return !q.IsEmpty() && q.FieldByName("imposto_entrada_automatico").AsInteger() == 1;
}

data::Variant inicioImpostoEntradaAuto() {
    data::Query q("Q_InicioImpostoEntradaAuto");
    q.SQL().Add("select inicio_imposto_entrada_auto from KORVA.CONFIG_KORVA ");
    q.Open();
    if (q.IsEmpty()) return {};
    return data::Variant(q.FieldByName("inicio_imposto_entrada_auto").AsDateTime());
}

TRetornaRegra buscaRegraImpostoIcms(int Categoria, const std::string& UfOrigem, const std::string& UfDestino,
                                    int NaturezaEstabelecimento, int Enquadramento, int IdClassificacaoFiscal,
                                    data::DateTime DataEntrada) {
    thread_local Consulta c(SqlRegraIcms());
    return executa(c.q, [&](data::Query& q) {
        defineInteiro(q, "sequencial_categoria_entrada", Categoria);
        q.ParamByName("uf_origem").SetAsString(UfOrigem);
        q.ParamByName("uf_destino").SetAsString(UfDestino);
        defineInteiro(q, "natureza_estabelecimento", NaturezaEstabelecimento);
        defineInteiro(q, "enquadramento_estabelecimento", Enquadramento);
        defineInteiro(q, "id_classificacao_fiscal", IdClassificacaoFiscal);
        q.ParamByName("Data_entrada").SetAsDateTime(DataEntrada);
    });
}

TRetornaRegra buscaRegraImpostoIpi(int Categoria, int IdClassificacaoFiscal, int IdEntidade, data::DateTime DataEntrada) {
    thread_local Consulta c(SqlRegraIpi());
    return executa(c.q, [&](data::Query& q) {
        defineInteiro(q, "sequencial_categoria_entrada", Categoria);
        defineInteiro(q, "id_classificacao_fiscal", IdClassificacaoFiscal);
        defineInteiro(q, "id_entidade", IdEntidade);
        q.ParamByName("Data_entrada").SetAsDateTime(DataEntrada);
    });
}

TRetornaRegra buscaRegraImpostoPisCofins(int Categoria, int IdClassificacaoFiscal, int Enquadramento, int IdEntidade,
                                         data::DateTime DataEntrada) {
    thread_local Consulta c(SqlRegraPisCofins());
    return executa(c.q, [&](data::Query& q) {
        defineInteiro(q, "sequencial_categoria_entrada", Categoria);
        defineInteiro(q, "id_classificacao_fiscal", IdClassificacaoFiscal);
        defineInteiro(q, "enquadramento_estabelecimento", Enquadramento);
        defineInteiro(q, "id_entidade", IdEntidade);
        q.ParamByName("Data_entrada").SetAsDateTime(DataEntrada);
    });
}

void buscaRegraImpostoIcms(int Categoria, const std::string& UfOrigem, const std::string& UfDestino,
                           TRetornaRegra& Regra, data::DateTime DataEntrada, int IdClassificacaoFiscal,
                           int Enquadramento, int NaturezaEstabelecimento) {
    Regra = buscaRegraImpostoIcms(Categoria, UfOrigem, UfDestino, NaturezaEstabelecimento, Enquadramento,
                                  IdClassificacaoFiscal, DataEntrada);
}

void buscaRegraImpostoIpi(int Categoria, int IdClassificacaoFiscal, int IdEntidade, TRetornaRegra& Regra,
                          data::DateTime DataEntrada) {
    Regra = buscaRegraImpostoIpi(Categoria, IdClassificacaoFiscal, IdEntidade, DataEntrada);
}

void buscaRegraImpostoPisCofins(int Categoria, int IdClassificacaoFiscal, int Enquadramento, TRetornaRegra& Regra,
                                data::DateTime DataEntrada, int IdEntidade) {
    Regra = buscaRegraImpostoPisCofins(Categoria, IdClassificacaoFiscal, Enquadramento, IdEntidade, DataEntrada);
}

}  // namespace invoices
