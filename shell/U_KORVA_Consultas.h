#pragma once
// One-value look-ups of the common unit: configuration, sequences, the server's clock, user and
// company, and the small checks other areas ask the database. Each works on the "Data_Base" session;
// database errors propagate unless said otherwise.
#include <optional>
#include <string>

#include "platform/data/Variant.h"
#include "platform/db/Value.h"
#include "shell/Rotinas.h"

namespace shell {

// First column of "SELECT Campo FROM Tabela WHERE CampoChave = :1 [AND (CondicaoExtra)]", the key
// bound as text; Null when there is no row. Names and the extra condition are the calling code's own
// SQL; a value a user typed goes in ValorChave only.
data::Variant BuscaValorTabela(const std::string& Tabela, const std::string& Campo,
                               const std::string& CampoChave, const data::Variant& ValorChave,
                               const std::string& CondicaoExtra = "");
// One column of the configuration row by name; Null when the table is empty. Coluna must be a plain
// column name (anything else raises without touching the database).
data::Variant LerConfiguracao(const std::string& Coluna);
// Next value of the sequence; any failure raises "Sequence <name> não existe!".
double ProximoSequencial(const std::string& NomeSequence);
TDateTime DataHoraServidor();
std::string UsuarioBanco();
int CodigoUsuarioBanco();
data::Variant EmpresaAtual();
// "<Todas>" for 0 or less; else the company's name in upper case.
std::string NomeEmpresa(double CodigoEmpresa);
std::string RamoAtividadeEmpresa(double CodigoEmpresa);
// The current company's logo as stored (an image file's bytes); none when there is none or anything
// fails.
std::optional<db::Blob> LogotipoEmpresa();
std::string LerNomeParametros();
// `ativa` of the entity; 0 when there is no row.
int EntidadeAtiva(double IdEntidade);
// TiposNatureza is a list of quoted codes such as "'DE','FE'"; each is bound, not spliced.
data::Variant OperacaoStDief(const std::string& TiposNatureza, double ValorImposto, double CodigoNatureza);
// The database's translation of an error text; the text itself when there is none.
std::string TraduzMensagemErro(const std::string& Mensagem);
// An outside-service integration whose name contains NomeApi is configured with a URL and the
// resource NomeRecurso.
bool ExisteIntegracaoAPI(const std::string& NomeApi, const std::string& NomeRecurso);
int VerificaLiberacaoVencimento(double CodigoEmpresa, double CodigoFornecedor, const std::string& NumeroTitulo,
                                const std::string& UsuarioLiberado, TDateTime DataVencimento);
// Reads the host's '*BDE*' session rows as "NAME=value" lines joined by CR LF, and deletes them.
void LerParametrosSessao(std::string& Parametros);

}  // namespace shell
