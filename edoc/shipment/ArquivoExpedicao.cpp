// The expedition file after invoicing: per note whose customer asks for it, the layout's fields over
// the expedition view, the file in the layout's format (text kinds, JSON or CSV) in the process's
// private temporary folder, one queued e-mail per billing address of the customer with the file
// attached, and the file removed on every path.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "edoc/manager/U_eDoc.h"
#include "edoc/shipment/ExpedicaoInterno.h"
#include "platform/data/FormatSettings.h"
#include "platform/sys/CodePage1252.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Abort.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::shipment {

using manager::corLogPreto;
using manager::corLogVermelho;

namespace {

// Searching backwards from position 0 can match at the start alone, so the rest of the text is not
// scanned; an empty prefix matches any text.
bool comeca(const std::string& texto, const std::string& prefixo) { return texto.rfind(prefixo, 0) == 0; }

// Accepts the shape of a plain column name: an ASCII letter first, then letters, digits, "_", "$"
// or "#", at most 30 bytes. "PESO_1" passes; "1PESO", "A B" and an accented name fail.
// confereCampo tests this first, so a malformed name costs no query.
bool nomeDeColunaValido(const std::string& campo) {
    if (campo.empty() || campo.size() > 30) return false;
    for (std::size_t i = 0; i < campo.size(); ++i) {
        const char c = campo[i];
        const bool letra = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool outro = (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
        if (!letra && !(i > 0 && outro)) return false;
    }
    return true;
}

// A field of the layout is taken into the statement only when the expedition view offers it: the
// layout's table is edited by users, so its text never becomes SQL of its own.
void confereCampo(const std::string& campo) {
    const bool existe =
        nomeDeColunaValido(campo) &&
        banco()
                .scalar("SELECT COUNT(*) FROM KORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP WHERE UPPER(CAMPO) = UPPER(:CAMPO)",
                        {{"CAMPO", db::Value::text(campo)}})
                .asInt() > 0;
    if (!existe)
        throw std::runtime_error("O campo " + campo + " não é um campo disponível para o Layout da Expedição.");
}

// The file is gone however the run ends (also a partial one).
struct ArquivoTemporario {
    // Empty until a format has been chosen, and then the destructor does nothing. It has to be set
    // before writing begins, or a failure midway would leave the file behind.
    std::string caminho;
    ~ArquivoTemporario() {
        if (caminho.empty()) return;
        // The error_code form does not throw for a file that is missing or locked; an exception
        // leaving a destructor during unwinding would end the process.
        std::error_code ec;
        std::filesystem::remove(caminho, ec);
    }
};

void gravaTexto(const std::string& caminho, const std::string& texto) {
    // Binary mode keeps the "\r\n" put in by the generators from being translated again on
    // Windows.
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("Não foi possível criar o arquivo " + caminho);
    f << sys::EncodeWindows1252(texto).bytes;
    // Closing flushes the buffer, so a full disk shows in the stream's state and is caught by the
    // test below; left to the stream's destructor, the error would be lost.
    f.close();
    if (!f) throw std::runtime_error("Não foi possível gravar o arquivo " + caminho);
}

// One object per row, keyed by column name. The ordered JSON type keeps the keys in the layout's
// order, where the default type would sort them.
std::string gerarJson(data::Query& dados, double id_layout) {
    nlohmann::ordered_json linhas = nlohmann::ordered_json::array();
    for (dados.First(); !dados.Eof(); dados.Next()) {
        nlohmann::ordered_json objeto = nlohmann::ordered_json::object();
        for (int i = 0; i < dados.FieldCount(); ++i) {
            const data::Field& campo = dados.Fields(i);
            const std::string nome = campo.FieldName();
            // Noted before any work on the field, because the error line in
            // enviarArquivoLayoutExpedicao quotes it, for example "3 - Peso".
            campoEmFormatacao() = std::to_string(i + 1) + " - " + nome;
            if (ehNumerico(campo)) {
                // Numbers stay JSON numbers and skip the layout's format; a null one is written as
                // 0.0.
                objeto[nome] = campo.IsNull() ? 0.0 : campo.AsFloat();
                continue;
            }
            // Fields are counted from 0 and layout positions from 1, hence i + 1.
            const std::string formato = localizaFormatoCampo(id_layout, i + 1).formato;
            // For a column whose name starts with "Texto Fixo" the format itself is the text to
            // write, and the row's value is ignored.
            std::string texto = nome.substr(0, 10) == "Texto Fixo" ? formato : campo.AsString();
            // The content decides, not the column's type: whatever leDataCurta reads as a date is
            // rewritten in the layout's format, and other text is left as it is.
            if (auto d = leDataCurta(texto)) texto = data::FormatDateTime(formato, data::DateTime{*d});
            objeto[nome] = texto;
        }
        linhas.push_back(std::move(objeto));
    }
    return linhas.dump() + "\r\n";
}

// Formats one field for the CSV. Numeric columns leave through the first branch; the others pick a
// rule by name and format and then go through reformata.
std::string valorCsv(const data::Field& campo, int posicao, double id_layout) {
    const std::string nome = campo.FieldName();
    const std::string formato = localizaFormatoCampo(id_layout, posicao).formato;
    if (ehNumerico(campo)) {
        // A null number under a format starting with "9" gives a single blank; under another
        // format it is formatted as 0.
        if (campo.IsNull() && comeca(formato, "9")) return " ";
        std::string r;
        formatarNumeroBanco(formato, r, campo.IsNull() ? 0.0 : campo.AsFloat());
        return r;
    }
    const bool fixo = nome.substr(0, 10) == "Texto Fixo";
    std::string maiusculo = nome;
    for (char& c : maiusculo)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    std::string texto;
    // The first match decides, so the order matters: "Data Hora" starts with "Data" and keeps the
    // database's text, while "Hora Data" goes through formatarDataBanco. The "Data" test minds
    // case; the "HORA" one does not. A text column under a "0" or "9" format is treated as a
    // number.
    if (fixo) texto = formato;
    else if (comeca(nome, "Data")) texto = campo.AsString();
    else if (maiusculo.find("HORA") != std::string::npos) formatarDataBanco(campo.AsString(), formato, texto);
    else if (comeca(formato, "0") || comeca(formato, "9"))
        formatarNumeroBanco(formato, texto, campo.IsNull() ? 0.0 : campo.AsFloat());
    else completarComEspacos(formato, campo.Value(), texto);
    return shell::AparaTexto(reformata(texto, formato, fixo, true));
}

std::string gerarCsv(data::Query& dados, double id_layout) {
    std::string saida;
    // The headings are the query's aliases, taken from the layout's descriptions. Both loops walk
    // the fields in the same order, so headings and values line up.
    for (int i = 0; i < dados.FieldCount(); ++i) saida += (i ? ";" : "") + dados.Fields(i).FieldName();
    saida += "\r\n";
    for (dados.First(); !dados.Eof(); dados.Next()) {
        for (int i = 0; i < dados.FieldCount(); ++i) {
            campoEmFormatacao() = std::to_string(i + 1) + " - " + dados.Fields(i).FieldName();
            saida += (i ? ";" : "") + valorCsv(dados.Fields(i), i + 1, id_layout);
        }
        saida += "\r\n";
    }
    return saida;
}

}  // namespace

// Replaces each occurrence whatever its ASCII case: "Pedido <numero_pedido>!" with 42 gives
// "Pedido 42!". The search runs on lowered copies and the pieces are cut from the original, which
// works because lowering byte by byte leaves the offsets unchanged.
std::string substituiSemCaixa(const std::string& texto, const std::string& antigo, const std::string& novo) {
    // An empty search text would match again and again without moving de forward, and the loop
    // would not end.
    if (antigo.empty()) return texto;
    auto baixa = [](std::string t) {
        for (char& c : t)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return t;
    };
    const std::string t = baixa(texto), a = baixa(antigo);
    std::string r;
    std::size_t de = 0;
    for (std::size_t p = t.find(a); p != std::string::npos; p = t.find(a, de)) {
        r += texto.substr(de, p - de) + novo;
        // The search resumes behind the match in the source text, so the inserted text is not
        // searched again, even when it contains the placeholder.
        de = p + antigo.size();
    }
    return r + texto.substr(de);
}

// Gives a whole number without decimals, so 1234.0 becomes "1234", which suits file names and
// messages. A fraction keeps the field's own text, and null gives an empty one.
std::string textoNumero(const data::Field& campo) {
    if (campo.IsNull()) return "";
    if (!ehNumerico(campo)) return campo.AsString();
    const double v = campo.AsFloat();
    const long long i = static_cast<long long>(v);
    return double(i) == v ? std::to_string(i) : campo.AsString();
}

// Builds the select list from the layout's rows, in their order. It needs at least one row, as an
// empty list is not valid SQL; enviarEmailsLayoutExpedicao skips such layouts beforehand.
std::string consultaDadosExpedicao(data::DataSet& Campos) {
    std::string sql = "SELECT /*PRG #9073*/\n";
    int posicao = 0;
    for (Campos.First(); !Campos.Eof(); Campos.Next()) {
        const std::string campo = shell::AparaTexto(Campos.FieldByName("CAMPO").AsString());
        ++posicao;
        // Set ahead of confereCampo, so that a refused field is also named in the log.
        campoEmFormatacao() = std::to_string(posicao) + " - " + campo;
        confereCampo(campo);
        const std::string descricao = shell::SubstituiTexto(Campos.FieldByName("DESCRICAO").AsString(), "\"", "\"\"");
        // The description becomes the column's name in the result, so the later tests on "Texto
        // Fixo", "Data" and "HORA" look at descriptions and not at the view's columns. The first
        // row gives "  TMP.PESO AS "Peso"", and the following ones start with a comma.
        sql += std::string(posicao == 1 ? "  TMP." : " ,TMP.") + campo + " AS \"" + descricao + "\"\n";
    }
    return sql + " FROM ( SELECT V.*\n"
                 "          FROM KORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC V \n"
                 "         WHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL \n"
                 "        ) TMP";
}

// Creates the file of one note and queues it for each billing address. Failures inside the try end
// as a red log line, so the run goes on with the next note; an error while reading the addresses,
// before the try, reaches the caller.
void enviarArquivoLayoutExpedicao(manager::TF_eDoc& f, data::DataSet& Campos, const std::string& numero_documento,
                                  double codigo_empresa, const std::string& nome_dest, double id_layout,
                                  double id_nota_fiscal, double id_entidade) {
    (void)nome_dest;
    data::Query Q_email("Q_email");
    Q_email.SQL().SetText(
        "SELECT /*PRG #9072*/ DISTINCT EE.EMAIL FROM KORVA_VEN.ENTIDADE_EMAIL EE WHERE EE.ID_ENTIDADE = :id_entidade"
        " AND EE.TIPO_MAIL = 'FA' AND EE.EMAIL IS NOT NULL ORDER BY EE.EMAIL");
    Q_email.ParamByName("id_entidade").DataType = data::FieldType::Float;
    Q_email.ParamByName("id_entidade").SetValue(data::Variant(id_entidade));
    Q_email.Open();

    campoEmFormatacao().clear();
    // Lives until the method returns. By then notificarArquivoExpedicao has copied the content
    // into the attachment row, so nothing needs the file any longer.
    ArquivoTemporario arquivo;
    try {
        const std::string sql = consultaDadosExpedicao(Campos);
        campoEmFormatacao().clear();
        data::Query dados("Q_DadosLayoutExpedicao");
        dados.SQL().SetText(sql);
        dados.ParamByName("ID_NOTA_FISCAL").DataType = data::FieldType::Float;
        dados.ParamByName("ID_NOTA_FISCAL").SetValue(data::Variant(id_nota_fiscal));
        dados.Open();
        if (dados.IsEmpty()) {
            // The flag at 0 keeps the closing line of enviarEmailsLayoutExpedicao from being
            // written, since that line requires 1.
            f.FcontrolaExibicaoMSGExpedicao = 0;
            f.exibirLog("Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora "
                        "para envio do Arquivo por E-mail!",
                        corLogVermelho);
            return;
        }
        // Raised once there is data to send; each failure logged from here on lowers it to 0
        // again.
        f.FcontrolaExibicaoMSGExpedicao = 1;
        // Note 1234 gives a base name of "EXPEDICAO_NF1234", and the branches below add the
        // extension.
        const std::string base =
            sys::processTempFolder() + "EXPEDICAO_NF" + shell::NomeArquivoValido(numero_documento);
        const std::string formato = shell::AparaTexto(
            banco()
                .scalar("SELECT FORMATO FROM KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE ID_LAYOUT_ARQUIVO_EXP_REC = :ID",
                        {{"ID", id_layout}})
                .asString());
        std::error_code ec;
        // These four letters share one writer, which receives the letter to tell them apart. A
        // letter that no branch knows leaves the path empty, and then no notification is queued.
        if (formato == "T" || formato == "P" || formato == "F" || formato == "I") {
            arquivo.caminho = base + ".txt";
            // Clears a file left under the same name. Its absence is the normal case, so the error
            // code is not looked at.
            std::filesystem::remove(arquivo.caminho, ec);
            // The text writer is handed the query on its first row; gerarJson and gerarCsv rewind
            // it themselves.
            dados.First();
            gerarArquivoLayoutTexto(dados, formato, id_layout, arquivo.caminho);
        } else if (formato == "J") {
            arquivo.caminho = base + ".json";
            std::filesystem::remove(arquivo.caminho, ec);
            // The whole content is built before the file is opened, so a formatting error creates
            // no file. The CSV branch keeps the same order.
            const std::string json = gerarJson(dados, id_layout);
            gravaTexto(arquivo.caminho, json);
        } else if (formato == "E") {
            arquivo.caminho = base + ".csv";
            std::filesystem::remove(arquivo.caminho, ec);
            const std::string csv = gerarCsv(dados, id_layout);
            gravaTexto(arquivo.caminho, csv);
        }
        // From here an error no longer belongs to a field, and the log must not blame the last one
        // formatted.
        campoEmFormatacao().clear();
        if (!arquivo.caminho.empty()) {
            // The note's id as plain digits, without the decimals of the double. It serves as the
            // notification's CHAVE and to find the note's order.
            const std::string chave = std::to_string(static_cast<long long>(id_nota_fiscal));
            // Each address gets its own notification with its own copy of the file. A failure
            // while queuing one is logged inside the call, and the loop goes on with the next.
            for (Q_email.First(); !Q_email.Eof(); Q_email.Next())
                notificarArquivoExpedicao(f, arquivo.caminho, Q_email.FieldByName("EMAIL").AsString(), codigo_empresa,
                                          numero_documento, chave);
        }
        // The query leaves out null addresses, so empty means that there is nobody to write to and
        // the loop above did nothing.
        if (Q_email.IsEmpty()) {
            f.FcontrolaExibicaoMSGExpedicao = 0;
            f.exibirLog("Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do "
                        "documento " +
                            numero_documento + "!",
                        corLogVermelho);
        }
    } catch (const ui::AgentFailure&) {
        // This kind is passed on and ends the whole run, as enviarEmailsLayoutExpedicao does not
        // catch it either.
        throw;
    } catch (const std::exception& e) {
        // The field named in the message is the one noted last; it is blank when the failure came
        // outside the work on fields, for example while opening the data.
        f.FcontrolaExibicaoMSGExpedicao = 0;
        f.exibirLog("Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado "
                    "possui o campo " +
                        campoEmFormatacao() + " com problema de formato." +
                        " Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! " + e.what(),
                    corLogVermelho);
    }
}

// Queues the e-mail and does not send it: one row in NOTIFICACAO with ENVIADO 0 and one in
// NOTIFICACAO_ANEXO holding the file. The file must already be written and closed.
void notificarArquivoExpedicao(manager::TF_eDoc& f, const std::string& arquivo, const std::string& destinatario,
                               double codigo_empresa, const std::string&, const std::string& chave) {
    // The auto text of the expedition e-mail (process 7) of the company; its failures reach the caller.
    const db::ResultSet texto = banco().query(
        "SELECT /*PRG #9074*/ A.ASSUNTO, A.MENSAGEM, P.REMETENTE_DEFAULT"
        " FROM KORVA_VEN.PARAMETROS V, KORVA.AUTO_TEXTO A, KORVA.PROCESSO_NOTIFICACAO P"
        " WHERE V.CODIGO_EMPRESA = :CODIGO_EMPRESA AND A.ID_AUTO_TEXTO = V.ID_AUTO_TEXTO_EXPED_FAT_EMAIL"
        " AND A.ID_PROCESSO_NOTIFICACAO = 7 AND P.ID_PROCESSO_NOTIFICACAO(+) = A.ID_PROCESSO_NOTIFICACAO",
        {{"CODIGO_EMPRESA", codigo_empresa}});
    // Kept on the form because enviarEmailsLayoutExpedicao reads it after the loop to decide on
    // its closing line.
    f.vExisteAutoTexto = !texto.empty();
    if (texto.empty()) {
        f.FcontrolaExibicaoMSGExpedicao = 0;
        f.exibirLog("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi "
                    "configurado! Por favor, verifique os Parâmetros Comerciais, aba Faturamento / Arquivo Expedição!",
                    corLogVermelho);
        return;
    }
    // Reads the first row alone and turns NULL into an empty text. The sender can be NULL even
    // when a row was found, since its table is outer joined.
    auto coluna = [&](const char* nome) {
        const db::Value& v = texto.at(0, nome);
        return v.isNull() ? std::string() : v.asString();
    };
    db::Session& s = banco();
    // Whoever starts the transaction ends it. Inside a caller's transaction the rows are neither
    // committed nor rolled back here.
    const bool abriu = !s.inTransaction();
    try {
        // The order of the note being notified, not of whatever row the shipment grid shows.
        const db::Value pedido = s.scalar(
            "SELECT MIN(P.NUMERO_PEDIDO) FROM KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.PEDIDO P"
            " WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO",
            {{"ID_NOTA_FISCAL", db::Value::text(chave)}});
        // MIN returns one row even when the note has no order; it is then NULL and the placeholder
        // is replaced by nothing. With several orders the lowest number is used, and 4711.0 is
        // written as "4711".
        std::string numeroPedido;
        if (!pedido.isNull()) {
            const double n = pedido.asDouble();
            numeroPedido = double(static_cast<long long>(n)) == n ? std::to_string(static_cast<long long>(n))
                                                                  : pedido.asString();
        }
        const std::string assunto = substituiSemCaixa(coluna("ASSUNTO"), "<NUMERO_PEDIDO>", numeroPedido);
        const std::string mensagem = substituiSemCaixa(coluna("MENSAGEM"), "<NUMERO_PEDIDO>", numeroPedido);

        std::ifstream in(arquivo, std::ios::binary);
        if (!in) throw std::runtime_error("Não foi possível ler o arquivo " + arquivo);
        // The extra parentheses stop the compiler from reading this line as a function
        // declaration. The file is read before the transaction starts, so an unreadable one leaves
        // nothing to undo.
        db::Blob bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

        if (abriu) s.startTransaction();
        // Drawn before the insert because the attachment row below has to carry the same id.
        const double id = shell::ProximoSequencial("KORVA.SQ_NOTIFICACAO");
        s.execute("INSERT INTO KORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO,"
                  " USUARIO_CRIACAO, TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE,"
                  " CODIGO_EMPRESA) VALUES (:ID, 7, SYSDATE, TRIM(USER), 'E', :REMETENTE, :DESTINATARIO, :ASSUNTO,"
                  " :MENSAGEM, 0, 'KORVA_NFE.NOTA_FISCAL', :CHAVE, :CODIGO_EMPRESA)",
                  {{"ID", id},
                   {"REMETENTE", db::Value::text(coluna("REMETENTE_DEFAULT"))},
                   {"DESTINATARIO", db::Value::text(destinatario)},
                   {"ASSUNTO", db::Value::text(assunto)},
                   {"MENSAGEM", db::Value::text(mensagem)},
                   {"CHAVE", db::Value::text(chave)},
                   {"CODIGO_EMPRESA", codigo_empresa}});
        const double idAnexo = shell::ProximoSequencial("KORVA.SQ_NOTIFICACAO_ANEXO");
        s.execute("INSERT INTO KORVA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)"
                  " VALUES (:ID_ANEXO, :ID, :ANEXO, :NOME_ARQUIVO)",
                  {{"ID_ANEXO", idAnexo},
                   {"ID", id},
                   {"ANEXO", db::Value::blob(std::move(bytes))},
                   {"NOME_ARQUIVO", db::Value::text(std::filesystem::path(arquivo).filename().string())}});
        // Both rows are committed together, so a reader of the queue cannot meet this notification
        // without its attachment.
        if (abriu) s.commit();
    } catch (const ui::AgentFailure&) {
        // abriu is already true before startTransaction has run, so the session is asked again; a
        // failure while reading the order or the file has nothing to roll back.
        if (abriu && s.inTransaction()) s.rollback();
        throw;
    } catch (const std::exception& e) {
        if (abriu && s.inTransaction()) s.rollback();
        // The error stops here, which lets the caller go on with the remaining addresses.
        f.FcontrolaExibicaoMSGExpedicao = 0;
        f.exibirLog("ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição Verifique: " +
                        std::string(e.what()),
                    corLogVermelho);
    }
}

// Walks the notes of Q, leaving it at its end, and passes on those whose customer has sending
// switched on and a usable layout with fields. The others are skipped, with a log line when the
// layout is inactive or of the wrong type.
void enviarEmailsLayoutExpedicao(manager::TF_eDoc& f, data::Query& Q) {
    // Turns true at the first customer that qualifies, so the two opening lines appear at most
    // once per run, and not at all when nobody asks for the file.
    bool configurado = false;
    for (Q.First(); !Q.Eof(); Q.Next()) {
        f.FcontrolaExibicaoMSGExpedicao = 0;
        const double entidade = Q.FieldByName("ID_ENTIDADE_DEST").IsNull() ? 0 : Q.FieldByName("ID_ENTIDADE_DEST").AsFloat();
        const db::ResultSet cliente = banco().query(
            "SELECT /*PRG #9075*/ NVL(C.ENVIAR_ARQUIVO_EXPEDICAO_EMAIL, 0) ENVIAR, C.ID_LAYOUT_ARQUIVO_EXP_REC"
            " FROM KORVA_FIN.CLIENTE C WHERE C.ID_ENTIDADE = :ID_ENTIDADE ORDER BY C.CODIGO_CLIENTE",
            {{"ID_ENTIDADE", entidade}});
        // An entity that is no customer gets no file. When several customers share the entity, the
        // one with the lowest code decides, as row 0 is the one read below.
        if (cliente.empty()) continue;
        const db::Value& layout = cliente.at(0, "ID_LAYOUT_ARQUIVO_EXP_REC");
        const std::string idLayout = layout.isNull() ? "" : std::to_string(layout.asInt());
        const std::string idEntidade = std::to_string(static_cast<long long>(entidade));
        if (!layout.isNull()) {
            // The CASE stops at its first match, so a layout that is both inactive and of another
            // type is reported as inactive. A null ATIVO counts as inactive and a null TIPO as
            // "E".
            const db::Value estado = banco().scalar(
                "SELECT /*PRG #9076*/ CASE WHEN NVL(L.ATIVO, 0) <> 1 THEN 'A'"
                " WHEN NVL(L.TIPO, 'E') <> 'E' THEN 'B' ELSE 'C' END"
                " FROM KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC L WHERE L.ID_LAYOUT_ARQUIVO_EXP_REC = :ID",
                {{"ID", layout}});
            const std::string e = estado.isNull() ? "" : estado.asString();
            const std::string inicio = "Arquivo Expedição não enviado porque o Layout " + idLayout +
                                       " parametrizado nas Preferências do Cliente " + idEntidade;
            if (e == "A") {
                f.exibirLog(inicio + " não está Ativo.", corLogVermelho);
                continue;
            }
            if (e == "B") {
                f.exibirLog(inicio + " não é do tipo Expedição.", corLogVermelho);
                continue;
            }
        }
        if (cliente.at(0, "ENVIAR").asInt() != 1 || layout.isNull()) continue;
        if (!configurado) {
            f.exibirLog("Configurando Layout Da Expedição para envio de email...", corLogPreto);
            f.exibirLog("Carregando parâmetros...", corLogPreto);
            configurado = true;
        }
        // ORDEM fixes the sequence of the fields, and with it the columns of the file and the
        // positions by which the formats are looked up.
        data::Query campos("Q_LayoutArquivoCampos");
        campos.SQL().SetText(
            "SELECT /*PRG #9077*/ A.CAMPO, D.DESCRICAO, A.FORMATO"
            " FROM KORVA_VEN.V_ARQUIVO_EXPEDICAO A, KORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D"
            " WHERE D.CAMPO = A.CAMPO AND A.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT ORDER BY A.ORDEM");
        campos.ParamByName("ID_LAYOUT").DataType = data::FieldType::Float;
        campos.ParamByName("ID_LAYOUT").SetValue(data::Variant(layout.asDouble()));
        campos.Open();
        if (campos.IsEmpty()) continue;
        enviarArquivoLayoutExpedicao(f, campos, textoNumero(Q.FieldByName("NUMERO_DOCUMENTO")),
                                     Q.FieldByName("CODIGO_EMPRESA").AsFloat(), Q.FieldByName("NOME_DEST").AsString(),
                                     layout.asDouble(), Q.FieldByName("ID_NOTA_FISCAL").AsFloat(), entidade);
    }
    // Both conditions are needed: the flag still at 1 and an auto text found by the last
    // notification that looked for one.
    if (f.FcontrolaExibicaoMSGExpedicao == 1 && f.vExisteAutoTexto)
        f.exibirLog("Envio de email com o Layout da Expedição finalizado.", corLogPreto);
}

}  // namespace edoc::shipment
