// The slip-registration client: requests, replies, the stored slips and the batch print.
#include "bankslips/registration/U_PlugBoleto.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "bankslips/registration/U_MapeamentoDadosPlugBoleto.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Error.h"
#include "platform/db/Session.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/Json.h"
#include "platform/net/Url.h"
#include "platform/sys/Clock.h"
#include "platform/sys/CodePage1252.h"
#include "platform/sys/Log.h"
#include "platform/sys/Settings.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/Types.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Arquivos.h"
#include "shell/U_KORVA_Texto.h"

namespace bankslips::registration {

namespace {

constexpr const char* kJson = "application/json";

db::Session& Banco() { return db::database("Data_Base"); }

std::string Ajuste(const char* nome) { return sys::Settings().get(nome); }

// An empty setting yields `padrao`. Text that is no number, overflows a long, has trailing
// characters or is negative ends in the same error: "3000" gives 3000, while "30s" stops at
// position 2 of 3 and is refused.
long Milissegundos(const char* nome, long padrao) {
    const std::string v = shell::AparaTexto(Ajuste(nome));
    if (v.empty()) return padrao;
    try {
        std::size_t fim = 0;
        const long ms = std::stol(v, &fim);
        if (fim == v.size() && ms >= 0) return ms;
    } catch (const std::exception&) {
    }
    throw std::runtime_error("Configuração " + std::string(nome) + " inválida: informe os milissegundos.");
}

// A JSON text without "\u" escapes of characters outside ASCII.
std::string Ascii(const ObjetoJSON& j) { return j.dump(-1, ' ', true, ObjetoJSON::error_handler_t::replace); }

// The status is checked before the body is parsed, so an error page surfaces as an HTTP error and
// not as a JSON one. ImprimeBoletosPlugBoleto depends on that to tell refusals apart by status.
net::Json Le(const net::HttpResponse& r) {
    r.expectSuccess();
    return net::parseJson(r.body);
}

// The first element of an array; a JSON error naming the member otherwise.
const net::Json& Primeiro(const net::Json& lista, const char* membro) {
    // The result is a reference into `lista`, so the parsed document must outlive it. Callers keep
    // the whole reply in a local variable or use the element within the same expression.
    if (!lista.is_array() || lista.empty())
        throw net::JsonError(std::string("a resposta não trouxe elementos em \"") + membro + "\"");
    return lista.front();
}

bool ListaVazia(const net::Json& j) { return j.is_array() && j.empty(); }

// "?IdIntegracao=" followed by the identifiers, each percent-encoded, commas between them.
std::string ListaIds(const std::vector<std::string>& ids) {
    std::string s;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) s += ',';
        s += net::urlEncode(ids[i]);
    }
    return s;
}

std::string SemAspas(std::string s) {
    std::erase(s, '"');
    return s;
}

std::string SemChaves(std::string s) {
    std::erase(s, '{');
    std::erase(s, '}');
    return s;
}

void Avisa(const std::string& texto) { ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK}); }

// A run's error lines, and then its success lines, go to the log as one entry each, a line apiece.
void EscreveLinhas(ui::RichLog* Log, const std::vector<std::string>& linhas, ui::Color cor) {
    // An empty list writes no entry at all, and the check also protects front() below.
    if (linhas.empty()) return;
    std::string entrada = linhas.front();
    for (std::size_t i = 1; i < linhas.size(); ++i) entrada += "\r\n" + linhas[i];
    EscreveLogPlugBoleto(Log, entrada, cor);
}

// The first `n` characters of a UTF-8 text.
std::string Primeiros(const std::string& s, std::size_t n) {
    // `i` advances by whole characters, taking the length from each lead byte, so a cut never
    // splits an accented letter. With "ação" and n = 2 it moves 1 and then 2 bytes and returns the
    // 3 bytes of "aç".
    std::size_t i = 0, contados = 0;
    while (i < s.size() && contados < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++contados;
    }
    // The lead byte of a sequence cut off at the end of the text can push `i` past the size; the
    // minimum brings it back.
    return s.substr(0, std::min(i, s.size()));
}

std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

// Returns -1 for a character that is no hex digit, which CorpoWindows1252 uses to mark the escape
// as invalid.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The look-ups of the observation's placeholders: a database failure leaves the text as it was.
std::string PrimeiroValor(const std::string& sql, double titulo) {
    const db::Value v = Banco().scalar(sql, {{"SEQUENCIAL_TITULO_RECEBER", db::Value(titulo)}});
    return v.isNull() ? std::string() : v.asString();
}

// Runs one substitution and returns its text. Because the caller assigns the result back to the
// same variable, a db::Error leaves that placeholder standing and the remaining ones are still
// worked on.
template <typename F>
std::string Consulta(const std::string& texto, F&& substitui) {
    try {
        return substitui();
    } catch (const ui::AgentFailure&) {
        // Passed on explicitly ahead of the database handler, so this failure is never taken for a
        // look-up that merely found nothing.
        throw;
    } catch (const db::Error&) {
        return texto;
    }
}

bool Contem(const std::string& t, const char* p) { return t.find(p) != std::string::npos; }

// Works on the current row of `t` and does not move it. The note, order and client look-ups run
// only when their placeholder occurs, so a text without them costs no query. A look-up without a
// value puts an empty text in the placeholder's place.
std::string SubstituiMarcadores(std::string obs, const data::DataSet& t) {
    const double titulo = t.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
    const double abatimento = t.FieldByName("DESCONTO_ABATIMENTO").AsFloat();
    const double multa = t.FieldByName("VALOR_MULTA").AsFloat();
    const data::Field& protesto = t.FieldByName("DIAS_PROTESTO");

    if (Contem(obs, "<numero nota>"))
        obs = Consulta(obs, [&] {
            return shell::SubstituiTexto(
                obs, "<numero nota>",
                PrimeiroValor("SELECT N.NOTA_SAIDA FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
                              "  JOIN KORVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
                              " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
                              " ORDER BY N.SEQUENCIAL_NOTA_SAIDA",
                              titulo));
        });
    if (Contem(obs, "<numero pedido>"))
        obs = Consulta(obs, [&] {
            return shell::SubstituiTexto(
                obs, "<numero pedido>",
                PrimeiroValor("SELECT P.NUMERO_PEDIDO FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
                              "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO\n"
                              " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
                              " ORDER BY P.SEQUENCIAL_PEDIDO",
                              titulo));
        });
    // One query serves both placeholders: column 0 is the client and column 1 the agent, so the
    // SELECT order must match the indexes passed to `texto`.
    if (Contem(obs, "<codigo cliente>") || Contem(obs, "<codigo agente>"))
        obs = Consulta(obs, [&] {
            const db::ResultSet r = Banco().query(
                "SELECT CODIGO_CLIENTE, CODIGO_REPRESENTANTE FROM KORVA_FIN.TITULO_RECEBER\n"
                " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER",
                {{"SEQUENCIAL_TITULO_RECEBER", db::Value(titulo)}});
            const auto texto = [&r](std::size_t c) {
                return r.empty() || r.rows[0][c].isNull() ? std::string() : r.rows[0][c].asString();
            };
            return shell::SubstituiTexto(shell::SubstituiTexto(obs, "<codigo cliente>", texto(0)), "<codigo agente>",
                                         texto(1));
        });
    // The placeholder is replaced by a whole phrase, not just the amount, and a rebate of zero or
    // less removes it without leaving half a sentence behind.
    obs = shell::SubstituiTexto(
        obs, "<valor abatimento>",
        abatimento > 0 ? " Conceder Abatimento de R$" + data::FormatFloat(",0.00", abatimento) + " sobre o Valor do Título"
                       : std::string());
    obs = shell::SubstituiTexto(obs, "<valor_multa>", data::FormatFloat("####0.00", multa));
    // A null number of days counts as zero, and zero removes the placeholder. With 5 the text
    // reads "Sujeito a Protesto após 5 dias do Vencimento".
    const double dias = protesto.IsNull() ? 0 : protesto.AsFloat();
    obs = shell::SubstituiTexto(obs, "<dias protesto>",
                                dias > 0 ? "Sujeito a Protesto após " + data::FloatToStr(dias) + " dias do Vencimento"
                                         : std::string());
    return obs;
}

// Up to eight sentences of the observation under "TituloMensagem01" to "TituloMensagem08".
void AdicionaMensagens(ObjetoJSON& objeto, std::string obs) {
    if (shell::AparaTexto(obs).empty()) return;
    // Line breaks go first, so that a sentence running over two lines ends up as one value.
    std::erase(obs, '\r');
    std::erase(obs, '\n');
    // Each pass cuts the text up to and including its next full stop and stores it under the pass
    // number: "Pague. Obrigado." gives "Pague." in 01 and "Obrigado." in 02. Once no full stop is
    // left, the remaining passes do nothing. The key is built from a literal zero and one digit,
    // so the limit cannot go beyond 9 without changing how the key is made.
    for (int k = 1; k <= 8; ++k) {
        const auto ponto = obs.find('.');
        if (ponto == std::string::npos) continue;
        // The 70-character limit is applied while the text still has its accents, counting
        // characters and not bytes; accents are removed afterwards.
        const std::string linha = shell::RemoveAcentos(Primeiros(shell::AparaTexto(obs.substr(0, ponto + 1)), 70));
        obs.erase(0, ponto + 1);
        if (!linha.empty()) objeto[std::string("TituloMensagem0") + char('0' + k)] = linha;
    }
}

// Walks `Titulos` from first to last and leaves it at the end, so a caller that needs the rows
// again must call First(). Elements keep the row order, which IncluiBoletosPlugBoleto relies on.
// Without rows the result is an empty array.
ObjetoJSON ArrayBoletos(data::DataSet& Titulos, const TMapaJSON& Mapa, data::DataSet& Observacao) {
    ObjetoJSON lista = ObjetoJSON::array();
    for (Titulos.First(); !Titulos.Eof(); Titulos.Next()) {
        ObjetoJSON objeto = ObjetoDaLinha(Titulos, Mapa);
        // Closing and opening again runs the observation query anew for each title, so that a row
        // does not reuse the result read for the one before.
        Observacao.Close();
        Observacao.Open();
        const std::string obs = Observacao.FieldByName("OBSERVACAO_BOLETO").AsString();
        AdicionaMensagens(objeto, SubstituiMarcadores(obs, Titulos));
        lista.push_back(std::move(objeto));
    }
    return lista;
}

// Only the current row supplies the mapped keys, so the caller must have placed the cursor on a
// row. "Boletos" is assigned last and therefore wins over a mapped key of the same name.
ObjetoJSON PedidoImpressao(data::DataSet& Titulos, const TMapaJSON& Mapa, const std::vector<std::string>& Ids) {
    ObjetoJSON objeto = ObjetoDaLinha(Titulos, Mapa);
    ObjetoJSON boletos = ObjetoJSON::array();
    for (const std::string& id : Ids) boletos.push_back(SemAspas(id));
    objeto["Boletos"] = std::move(boletos);
    return objeto;
}

// Both results are meant to have a file name appended directly, hence the slash added to a
// configured folder: "/srv/pdf" becomes "/srv/pdf/".
std::string PastaSaida() {
    std::string pasta = Ajuste(kPastaSaidaPlugBoleto);
    if (pasta.empty()) return sys::privateTempFolder();
    if (pasta.back() != '/') pasta += '/';
    return pasta;
}

void GravaArquivo(const std::string& caminho, const std::string& bytes) {
    std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing before the test flushes the buffer, so a full disk is noticed too. A failed open
    // also leaves the stream in a failed state, which is why a single check at the end covers
    // opening, writing and closing.
    out.close();
    if (!out) throw std::runtime_error("Não foi possível gravar o arquivo " + caminho);
}

// Removes the file when the scope ends, also on an error.
struct ArquivoTemporario {
    std::string caminho;
    ~ArquivoTemporario() {
        std::error_code ec;
        // The overload with an error code is used because an exception leaving a destructor during
        // unwinding would end the program. A file that was never created is no problem either.
        std::filesystem::remove(caminho, ec);
    }
};

}  // namespace

// Copies the text and looks only at backslashes. An accented letter shrinks from six characters to
// one byte: the escape for U+00E7 becomes E7, and the one for U+20AC becomes 80. The result is no
// longer UTF-8, so it must go straight into a request body and not back to the JSON reader.
std::string CorpoWindows1252(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c != '\\' || i + 1 >= json.size()) {
            out += c;
            continue;
        }
        // Two-character escapes are consumed as a pair. This matters for an escaped backslash
        // followed by "u00e7": the second backslash must not be seen as the start of a new escape.
        // An escape too short for four digits also takes this way.
        if (json[i + 1] != 'u' || i + 5 >= json.size()) {
            out.append(json.substr(i, 2));  // an escape of its own ("\\", "\"", "\n"...) stays whole
            ++i;
            continue;
        }
        int codigo = 0;
        bool valido = true;
        for (std::size_t k = i + 2; k < i + 6; ++k) {
            // A bad digit counts as 0 only to keep the sum defined; `valido` then keeps the whole
            // escape as it was written.
            const int h = Hex(json[k]);
            if (h < 0) valido = false;
            codigo = codigo * 16 + std::max(h, 0);
        }
        // Raw control characters are not allowed inside a JSON string, so those below 0x20 must
        // stay escaped; 0x7F to 0x9F are kept escaped with them.
        const bool controle = codigo < 0x20 || (codigo >= 0x7F && codigo <= 0x9F);
        // A character above 0xFFFF is written as two escapes, one per half. Neither half is a
        // character alone, so both stay and the pair remains readable.
        const bool metade = codigo >= 0xD800 && codigo <= 0xDFFF;
        if (valido && !controle && !metade && codigo != '"' && codigo != '\\') {
            const sys::Windows1252 w = sys::EncodeWindows1252(Utf8(char32_t(codigo)));
            if (w.unmapped.empty() && w.bytes.size() == 1) {
                out += w.bytes;
                // Five here plus the loop's own increment skip the six characters of the escape.
                i += 5;
                continue;
            }
        }
        out.append(json.substr(i, 6));
        i += 5;
    }
    return out;
}

std::unique_ptr<net::HttpClient> CriaClientePlugBoleto() {
    const sys::Settings ajustes;
    net::HttpOptions o;
    // The options' own default is passed as the fallback, so an unset setting leaves the client's
    // timeout unchanged, whereas an invalid one throws before a client exists.
    o.connectTimeoutMs = Milissegundos(kTempoConexaoPlugBoleto, o.connectTimeoutMs);
    o.timeoutMs = Milissegundos(kTempoLimitePlugBoleto, o.timeoutMs);
    // Must be set before the options are moved into the client, because it is what keeps the token
    // out of the lines passed to the log callback.
    o.secretHeaders = {"token-sh"};
    o.log = [](std::string_view linha) { sys::log("PlugBoleto: " + std::string(linha)); };
    auto cliente = std::make_unique<net::HttpClient>(std::move(o));
    // The headers are cleared first; doing it after the calls below would drop the identification
    // that goes with the requests.
    cliente->clearHeaders();
    cliente->setHeader("Content-Type", kJson);
    cliente->setHeader("cnpj-sh", ajustes.get(kCnpjSoftwareHouse));
    cliente->setHeader("token-sh", ajustes.secret(kTokenSoftwareHouse).reveal());
    cliente->setHeader("cnpj-cedente", ajustes.get(kCnpjCedente));
    return cliente;
}

void EscreveLogPlugBoleto(ui::RichLog* Log, const std::string& Texto, ui::Color Cor) {
    if (!Log) return;
    Log->AddLine(Texto, Cor, Cor != ui::clBlack);
    if (Log->CanFocus()) Log->SetFocus();
    // Lets the window repaint during a long run. Pending events are handled here as well, so other
    // handlers may run before this call returns.
    ui::application().ProcessMessages();
}

// Links the title to its registered slip, replacing an identifier stored earlier. The query and
// print operations skip rows where this column is null, so a title takes part in them only after
// this update.
void GravaIntegracaoTitulo(const std::string& IdIntegracao, long long SequencialTitulo, const std::string& TipoRemessa) {
    Banco().execute(
        "UPDATE KORVA_FIN.TITULO_RECEBER "
        "SET ID_INTEGRACAO_PLUGBOLETO = :ID_INTEGRACAO, "
        "TIPO_REMESSA = :TIPO_REMESSA "
        " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER ",
        {{"ID_INTEGRACAO", db::Value::text(IdIntegracao)},
         {"TIPO_REMESSA", db::Value::text(TipoRemessa)},
         {"SEQUENCIAL_TITULO_RECEBER", db::Value::integer(SequencialTitulo)}});
}

std::string TipoRemessaConta(double SequencialConta) {
    const db::Value v = Banco().scalar(
        " SELECT TIPO_REMESSA FROM KORVA_FIN.CONTA_CORRENTE "
        " WHERE SEQUENCIAL_CONTA_CORRENTE = :SQ             ",
        {{"SQ", db::Value(SequencialConta)}});
    return v.isNull() ? std::string() : v.asString();
}

// ConsultaBoletosPlugBoleto asks this for the "E-DOC" screen, so that running it again does not
// store a second PDF for the title.
bool TituloSemBoleto(double SequencialTitulo) {
    const db::Value n = Banco().scalar(
        "SELECT COUNT(1) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER",
        {{"SEQUENCIAL_TITULO_RECEBER", db::Value(SequencialTitulo)}});
    return n.isNull() || n.asDouble() == 0;
}

// Origin and justification are taken from the parameters, not from the fields of the same name in
// `Dados`. "FINANCEIRO" is stored as "M" and "GESTAO_VENDAS" as "A"; with another origin both
// columns get an empty text and the justification is not kept.
void GravaBoletoTitulo(const TDadosBoleto& Dados, const std::string& Origem, const std::string& Justificativa) {
    // The name comes from the service's identifier: only its file-name part, cleaned, is used.
    std::string nome = std::filesystem::path(shell::NomeArquivoValido(Dados.nomeArquivo)).filename().string();
    std::string origem, justificativa;
    if (Origem == "FINANCEIRO") {
        origem = "M";
        justificativa = Justificativa;
    } else if (Origem == "GESTAO_VENDAS") {
        origem = "A";
        justificativa = Justificativa;
    }
    try {
        // Declared before the file is written, so a partly written file is removed too when
        // GravaArquivo throws.
        ArquivoTemporario temporario{sys::privateTempFolder() + nome};
        GravaArquivo(temporario.caminho, Dados.arquivoBoleto);
        std::ifstream in(temporario.caminho, std::ios::binary);
        db::Blob bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        Banco().execute(
            " INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER,\n"
            "  NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, JUSTIFICATIVA)\n"
            " VALUES (KORVA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :SEQUENCIAL_TITULO_RECEBER, :NOME_ARQUIVO,\n"
            "  :BOLETO_IMPRESSO, USER, SYSDATE, :ORIGEM, :VALOR_BOLETO, :JUSTIFICATIVA)",
            {{"SEQUENCIAL_TITULO_RECEBER", db::Value(Dados.sequencialTitulo)},
             {"NOME_ARQUIVO", db::Value::text(nome)},
             {"BOLETO_IMPRESSO", db::Value::blob(std::move(bytes))},
             {"ORIGEM", db::Value::text(origem)},
             {"VALOR_BOLETO", db::Value(Dados.valorBoleto)},
             {"JUSTIFICATIVA", db::Value::text(justificativa)}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The error ends here, so a caller looping over titles goes on with the next one.
        ui::ShowMessage(e.what());
    }
}

std::string MontaJSONBoletos(data::DataSet* Titulos, const TMapaJSON& Mapa, data::DataSet& Observacao) {
    if (!Titulos) return {};
    return Ascii(ArrayBoletos(*Titulos, Mapa, Observacao));
}

std::string MontaJSONImpressao(data::DataSet& Titulos, const TMapaJSON& Mapa, const std::vector<std::string>& IdsIntegracao) {
    return Ascii(PedidoImpressao(Titulos, Mapa, IdsIntegracao));
}

void IncluiBoletosPlugBoleto(ui::Component*, data::DataSet& Titulos, data::DataSet& Observacao, ui::RichLog* Log) {
    const auto cliente = CriaClientePlugBoleto();
    const std::string url = Ajuste(kUrlPlugBoleto) + "/api/v1/boletos/lote";
    // All slips are built before the first request, so an error in the data of a late row stops
    // the run while nothing has been sent yet.
    const ObjetoJSON boletos = ArrayBoletos(Titulos, MapaBoletosPlugBoleto(), Observacao);

    std::vector<std::string> sucessos, erros;
    // The build above left the cursor at the end. From here array and rows advance in step, one
    // Next() per slip; a `continue` added to the loop would skip it and attach identifiers to the
    // wrong titles.
    Titulos.First();
    for (const ObjetoJSON& boleto : boletos) {
        const std::string nossoNumero = Titulos.FieldByName("NUMERO_TITULO_BANCO").AsString();
        // Each request carries an array with a single slip, so the reply concerns exactly the
        // current title. The text must be pure ASCII before the conversion, which Ascii()
        // provides.
        const net::HttpResponse r = cliente->post(url, CorpoWindows1252("[" + Ascii(boleto) + "]"), kJson);
        if (r.status == 200) {
            // The reply is read as it came (UTF-8): the reader decodes its escapes itself.
            const net::Json resposta = net::parseJson(r.body);
            const net::Json& dados = net::jsonRequired(resposta, "_dados");
            const net::Json& sucesso = net::jsonRequired(dados, "_sucesso");
            if (sucesso.is_array() && !sucesso.empty()) {
                // Called only for its check that the member is there; the value itself is read on
                // the next line.
                net::jsonRequired(sucesso.front(), "idintegracao");
                const std::string id = net::jsonText(sucesso.front(), "idintegracao");
                sucessos.push_back("Boleto com título nosso número " + nossoNumero + " foi incluído.");
                const std::string remessa = TipoRemessaConta(Titulos.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").AsFloat());
                GravaIntegracaoTitulo(id, Titulos.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsInteger(), remessa);
            } else {
                const net::Json& falha = Primeiro(net::jsonRequired(dados, "_falha"), "_falha");
                const net::Json& detalhe = net::jsonRequired(net::jsonRequired(falha, "_erro"), "erros");
                // Accented letters are kept readable and invalid UTF-8 is replaced instead of
                // throwing, since this text goes to the person at the screen. The braces are
                // stripped, so {"campo":"x"} is shown as "campo":"x".
                erros.push_back("Ocorreu um erro:" +
                                SemChaves(detalhe.dump(-1, ' ', false, net::Json::error_handler_t::replace)));
            }
        } else if (r.status == 400) {
            if (Log) {
                erros.push_back("Boleto com o título nosso número " + nossoNumero + " não foi incluído. ");
                erros.push_back(
                    "Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. "
                    "Campos Obrigatórios. ");
            } else {
                ui::ShowMessage(r.body);
            }
            // This box appears with or without a log, unlike the 403 case, where it only stands in
            // for a missing log.
            Avisa(" Boleto " + nossoNumero + " não Gerado, Verifique os campos Cedente Conta Número, " +
                  "Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios.");
        } else if (r.status == 403) {
            if (Log) {
                erros.push_back("Boleto com título nosso número " + nossoNumero + " não foi incluído. ");
                erros.push_back("Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
            } else {
                Avisa(" Boleto " + nossoNumero + " não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
            }
        }
        Titulos.Next();
    }
    if (Log) {
        // Lines are gathered during the loop and written once at the end, errors ahead of
        // successes, whatever the order of the titles.
        EscreveLinhas(Log, erros, ui::clRed);
        EscreveLinhas(Log, sucessos, ui::clGreen);
    }
}

// For each title with an identifier this asks for the listing, requests the print, waits, fetches
// the PDF by protocol and stores it, one title at a time. Titles without an identifier or with an
// empty listing are passed over silently.
void ConsultaBoletosPlugBoleto(ui::Component*, data::DataSet& Titulos, const std::string& Origem,
                               const std::string& Justificativa, const std::string& Tela) {
    const auto cliente = CriaClientePlugBoleto();
    const std::string base = Ajuste(kUrlPlugBoleto);
    const std::string impressao = Ajuste(kUrlImpressaoPlugBoleto);
    for (Titulos.First(); !Titulos.Eof(); Titulos.Next()) {
        const data::Field& campoId = Titulos.FieldByName("ID_INTEGRACAO_PLUGBOLETO");
        if (campoId.IsNull()) continue;
        const std::string id = campoId.AsString();

        const net::Json lista = Le(cliente->get(base + "/api/v1/boletos?IdIntegracao=" + ListaIds({id})));
        if (ListaVazia(net::jsonRequired(lista, "_dados"))) continue;

        const std::string pedido = CorpoWindows1252(MontaJSONImpressao(Titulos, MapaImpressaoPlugBoleto(), {id}));
        const net::HttpResponse r = cliente->post(base + "/api/v1/boletos/impressao/lote", pedido, kJson);
        r.expectSuccess();
        // The raw text is searched before it is parsed, because a failed slip takes another path:
        // its reason is fetched with a second listing request, and the abort ends the run for the
        // remaining titles as well.
        if (r.body.find("FALHA") != std::string::npos) {
            const net::Json falha = Le(cliente->get(base + "/api/v1/boletos?idIntegracao=" + ListaIds({id})));
            const std::string motivo = net::jsonText(Primeiro(net::jsonRequired(falha, "_dados"), "_dados"), "motivo");
            Avisa("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título.");
            ui::MessageDlg(motivo, ui::mtError, {ui::mbOK});
            ui::Abort();
        }
        // The parsed reply is a temporary that lives until the end of this statement; the protocol
        // is copied out as a string, so nothing refers to it afterwards.
        const std::string protocolo =
            net::jsonText(net::jsonRequired(net::parseJson(r.body), "_dados"), "protocolo");
        // The print is requested and collected in separate calls. There is one attempt after this
        // pause and no polling, so an unsuccessful status then raises an error.
        sys::wait(5000);
        const net::HttpResponse pdf = cliente->get(impressao + "/api/v1/boletos/impressao/lote/" + net::urlEncode(protocolo));
        pdf.expectSuccess();

        TDadosBoleto dados;
        dados.sequencialTitulo = Titulos.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
        dados.valorBoleto = Titulos.FieldByName("VALOR").AsFloat();
        dados.arquivoBoleto = pdf.body;
        // The identifier goes in as received, for example "pb_05-03-2024_" followed by it and
        // ".pdf"; GravaBoletoTitulo cleans the name before using it as a path.
        dados.nomeArquivo = "pb_" + data::FormatDateTime("dd-mm-yyyy", data::DateTime{sys::clock().now()}) + "_" + id + ".pdf";
        dados.origem = Origem;
        dados.justificativa = Justificativa;
        // "E-DOC" stores the PDF only for a title that has none, "TITULOS_RECEBER" adds a row each
        // time, and another screen name fetches the PDF without storing it.
        if (Tela == "E-DOC") {
            if (TituloSemBoleto(dados.sequencialTitulo)) GravaBoletoTitulo(dados, Origem, Justificativa);
        } else if (Tela == "TITULOS_RECEBER") {
            GravaBoletoTitulo(dados, Origem, Justificativa);
        }
    }
}

void ImprimeBoletosPlugBoleto(ui::Component*, data::DataSet& Titulos, const std::string& Acao,
                              const std::string& Caminho, ui::RichLog* Log) {
    // A folder given by the caller is joined as it is, so it must end with a separator;
    // PastaSaida() sees to that for the default. The file name is fixed, so each run replaces the
    // previous PDF in that folder.
    const std::string arquivo = (Caminho.empty() ? PastaSaida() : Caminho) + "ZARVENTOPlugBoleto.pdf";
    const auto cliente = CriaClientePlugBoleto();
    const std::string base = Ajuste(kUrlPlugBoleto);
    const std::string impressao = Ajuste(kUrlImpressaoPlugBoleto);
    try {
        // Reopening reads the rows again, so identifiers stored since the query was last opened
        // are seen.
        Titulos.Close();
        Titulos.Open();
        std::vector<std::string> ids;
        for (Titulos.First(); !Titulos.Eof(); Titulos.Next()) {
            const data::Field& campoId = Titulos.FieldByName("ID_INTEGRACAO_PLUGBOLETO");
            if (!campoId.IsNull()) ids.push_back(SemAspas(campoId.AsString()));
        }
        const net::Json lista = Le(cliente->get(base + "/api/v1/boletos?IdIntegracao=" + ListaIds(ids)));
        const net::Json& dados = net::jsonRequired(lista, "_dados");
        if (ListaVazia(dados)) EscreveLogPlugBoleto(Log, "Não foi possível solicitar os Boletos", ui::clRed);

        // The print request takes its identifiers from the service's listing and not from the
        // table, so a slip the service does not return is not asked for.
        std::vector<std::string> listados;
        if (dados.is_array())
            for (const net::Json& boleto : dados) listados.push_back(net::jsonText(boleto, "idintegracao"));
        // Collecting the identifiers left the cursor at the end, and the print request takes its
        // mapped keys from the current row.
        Titulos.First();
        const std::string pedido = CorpoWindows1252(MontaJSONImpressao(Titulos, MapaImpressaoPlugBoleto(), listados));
        const net::Json resposta = Le(cliente->post(base + "/api/v1/boletos/impressao/lote", pedido, kJson));
        const std::string protocolo = net::jsonText(net::jsonRequired(resposta, "_dados"), "protocolo");

        sys::wait(6000);
        const net::HttpResponse pdf = cliente->get(impressao + "/api/v1/boletos/impressao/lote/" + net::urlEncode(protocolo));
        pdf.expectSuccess();

        std::error_code ec;
        // A failed removal is ignored on purpose: GravaArquivo truncates an existing file and
        // reports the error if it cannot write.
        std::filesystem::remove(arquivo, ec);
        GravaArquivo(arquivo, pdf.body);
    } catch (const net::HttpStatusError& e) {
        const int s = e.status();
        if (s == 400 || s == 401 || s == 403 || s == 404) {
            Avisa("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. ");
            ui::Abort();
        }
        // Leaving here keeps the code below from printing or opening a file that this run did not
        // write.
        return;
    }
    // Another action, or an empty one, just leaves the PDF in the folder.
    if (Acao == "Print") shell::ImprimeArquivo(arquivo);
    else if (Acao == "Open") shell::AbreArquivo(arquivo);
}

}  // namespace bankslips::registration
