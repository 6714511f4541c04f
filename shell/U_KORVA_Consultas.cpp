#include "shell/U_KORVA_Consultas.h"

#include <cctype>
#include <stdexcept>

#include "platform/db/Session.h"
#include "shell/U_KORVA_Texto.h"
#include "shell/Utf16.h"
#include "shell/ValorBanco.h"

namespace shell {

namespace {

bool nomeSimples(const std::string& nome, bool comPonto) {
    if (nome.empty()) return false;
    for (unsigned char c : nome)
        if (!std::isalnum(c) && c != '_' && c != '$' && c != '#' && !(comPonto && c == '.')) return false;
    return !std::isdigit(static_cast<unsigned char>(nome.front()));
}

// The quoted codes of an SQL list such as "'DE', 'FE'"; a text that is no such list raises.
std::vector<std::string> codigosDaLista(const std::string& lista) {
    std::vector<std::string> codigos;
    std::size_t i = 0;
    auto pulaBrancos = [&] {
        while (i < lista.size() && lista[i] == ' ') ++i;
    };
    for (;;) {
        pulaBrancos();
        if (i >= lista.size() || lista[i] != '\'') break;
        std::string codigo;
        for (++i;; ++i) {
            if (i >= lista.size()) throw std::invalid_argument("Lista de tipos de natureza inválida: " + lista);
            if (lista[i] == '\'') {
                if (i + 1 < lista.size() && lista[i + 1] == '\'') {
                    codigo += '\'';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            codigo += lista[i];
        }
        codigos.push_back(codigo);
        pulaBrancos();
        if (i < lista.size() && lista[i] == ',') {
            ++i;
            continue;
        }
        break;
    }
    if (codigos.empty() || i != lista.size())
        throw std::invalid_argument("Lista de tipos de natureza inválida: " + lista);
    return codigos;
}

}  // namespace

data::Variant BuscaValorTabela(const std::string& Tabela, const std::string& Campo,
                               const std::string& CampoChave, const data::Variant& ValorChave,
                               const std::string& CondicaoExtra) {
    std::string sql = "SELECT " + Campo + " FROM " + Tabela + " WHERE " + CampoChave + " = :1";
    if (!CondicaoExtra.empty()) sql += "\nAND (" + CondicaoExtra + ")";
    return paraVariant(BancoDados().scalar(sql, {{"1", db::Value(ValorChave.AsString())}}));
}

data::Variant LerConfiguracao(const std::string& Coluna) {
    if (!nomeSimples(Coluna, false)) throw std::invalid_argument("Coluna de configuração inválida: " + Coluna);
    const auto r = BancoDados().query("SELECT " + Coluna + " FROM KORVA.CONFIG_KORVA");
    if (r.empty()) return {};
    return paraVariant(r.at(0, Coluna));
}

double ProximoSequencial(const std::string& NomeSequence) {
    const std::string nome = AparaTexto(NomeSequence);
    try {
        if (!nomeSimples(nome, true)) throw std::invalid_argument(nome);
        const auto v = BancoDados().scalar("SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL");
        if (v.isNull()) throw std::runtime_error(nome);
        return v.asDouble();
    } catch (const std::exception&) {
        throw std::runtime_error("Sequence " + nome + " não existe!");
    }
}

TDateTime DataHoraServidor() {
    return BancoDados().scalar("SELECT SYSDATE \"Data\" FROM DUAL").asDateTime();
}

std::string UsuarioBanco() {
    return BancoDados().scalar("select user \"USER\" from dual").asString();
}

int CodigoUsuarioBanco() {
    return static_cast<int>(BancoDados().scalar("select uid \"CODIGO_USER\" from dual").asInt());
}

data::Variant EmpresaAtual() {
    const auto v = BancoDados().scalar("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual");
    return v.isNull() ? data::Variant() : data::Variant(static_cast<long long>(v.asInt()));
}

std::string NomeEmpresa(double CodigoEmpresa) {
    if (CodigoEmpresa <= 0) return "<Todas>";
    const auto v = BancoDados().scalar(
        "select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
        {{"empresa", db::Value(CodigoEmpresa)}});
    return maiusculas(v.asString());
}

std::string RamoAtividadeEmpresa(double CodigoEmpresa) {
    return BancoDados()
        .scalar("select RAMO_ATIVIDADE from KORVA_FIS.EMPRESA where CODIGO_EMPRESA = :empresa",
                {{"empresa", db::Value(CodigoEmpresa)}})
        .asString();
}

std::optional<db::Blob> LogotipoEmpresa() {
    try {
        const auto v = BancoDados().scalar(
            "select LOGOTIPO from KORVA_FIS.EMPRESA where CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA");
        if (v.isNull()) return std::nullopt;
        if (v.type() == db::ValueType::Text) {
            const auto s = v.asString();
            return db::Blob(s.begin(), s.end());
        }
        if (v.type() != db::ValueType::Blob || v.asBlob().empty()) return std::nullopt;
        return v.asBlob();
    } catch (...) {
        // A missing logo never stops a report.
        return std::nullopt;
    }
}

std::string LerNomeParametros() {
    return BancoDados().scalar("select UPPER(min(name)) NAME from KORVA.parameters").asString();
}

int EntidadeAtiva(double IdEntidade) {
    const auto v = BancoDados().scalar("select ativa from korva_ven.entidade where id_entidade = :id_entidade",
                                       {{"id_entidade", db::Value(IdEntidade)}});
    return static_cast<int>(v.asInt());
}

data::Variant OperacaoStDief(const std::string& TiposNatureza, double ValorImposto, double CodigoNatureza) {
    const auto codigos = codigosDaLista(TiposNatureza);
    db::Params params{{"p_valorImposto", db::Value(ValorImposto)},
                      {"p_codigo_natureza", db::Value(CodigoNatureza)}};
    std::string lista;
    for (std::size_t i = 0; i < codigos.size(); ++i) {
        const std::string nome = "p_tipo" + std::to_string(i + 1);
        lista += (i ? ", :" : ":") + nome;
        params.push_back({nome, db::Value(codigos[i])});
    }
    return paraVariant(BancoDados().scalar(
        "select decode(:p_valorImposto, 0, o.operacao_st_dief_sem, o.operacao_st_dief) operacao\n"
        "  from korva_mat.natureza_operacao o\n"
        " where o.tipo_natureza in (" + lista + ")\n"
        "   and o.codigo_natureza_operacao = :p_codigo_natureza",
        params));
}

std::string TraduzMensagemErro(const std::string& Mensagem) {
    const std::string traduzida =
        BancoDados()
            .scalar("select korva.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual",
                    {{"mensagem", db::Value(Mensagem)}})
            .asString();
    return AparaTexto(traduzida).empty() ? Mensagem : traduzida;
}

bool ExisteIntegracaoAPI(const std::string& NomeApi, const std::string& NomeRecurso) {
    const auto r = BancoDados().query(
        "select 1 existe\n"
        "  from korva_mat.integracao_api a, korva_mat.integracao_recurso r\n"
        " where a.id_integracao_api = r.id_integracao_api\n"
        "   and upper(r.nome_recurso) = upper(:NomeRecurso)\n"
        "   and upper(a.nome) like '%' || upper(:nomeApi) || '%'\n"
        "   and a.url is not null",
        {{"NomeRecurso", db::Value(NomeRecurso)}, {"nomeApi", db::Value(NomeApi)}});
    return !r.empty();
}

int VerificaLiberacaoVencimento(double CodigoEmpresa, double CodigoFornecedor, const std::string& NumeroTitulo,
                                const std::string& UsuarioLiberado, TDateTime DataVencimento) {
    const auto v = BancoDados().scalar(
        "select korva_fin.pkg_titulo_pagar.LiberacaoVencimentoPagar(:codigo_empresa, :codigo_fornecedor,\n"
        "         :numero_titulo, :usuario_liberado, :data_vencimento) liberacao\n"
        "  from korva.dual",
        {{"codigo_empresa", db::Value(CodigoEmpresa)},
         {"codigo_fornecedor", db::Value(CodigoFornecedor)},
         {"numero_titulo", db::Value(NumeroTitulo)},
         {"usuario_liberado", db::Value(UsuarioLiberado)},
         {"data_vencimento", db::Value::dateTime(DataVencimento)}});
    return static_cast<int>(v.asInt());
}

void LerParametrosSessao(std::string& Parametros) {
    auto& banco = BancoDados();
    const auto r = banco.query("select * from korva.korva_session where name like '*BDE*%' order by n_value");
    std::string linhas;
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        std::string nome = r.at(i, "NAME").asString();
        nome = SubstituiTexto(nome, "*BDE*", "");
        if (i) linhas += "\r\n";
        linhas += nome + "=" + r.at(i, "C_VALUE").asString();
    }
    banco.execute("delete korva.korva_session where name like '*BDE*%'");
    Parametros = linhas;
}

}  // namespace shell
