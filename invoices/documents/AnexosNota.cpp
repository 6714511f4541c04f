/*
 * Lists, stores and opens the files attached to an incoming invoice and to its payable titles.
 * SqlAnexosNota gives each listed row a TIPO and an ID_ANEXO, and AbreAnexoNota takes such a pair
 * to fetch name and bytes, write a copy to disk and pass it to the shell. GravaArquivoAnexo goes
 * the other way, from a file on disk into a row that must already exist. File and folder failures
 * raise runtime errors that carry the path. Nothing is kept in memory between calls.
 */
#include "invoices/documents/AnexosNota.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/sys/TempFolder.h"
#include "shell/U_KORVA_Arquivos.h"
#include "shell/U_KORVA_Texto.h"

namespace invoices::documentos {

// The second branch takes titles linked directly to the invoice and avoids those of the later two:
// it gives nothing once the invoice has a VENCIMENTOS_NOTA row, and it leaves out titles found in
// ACERTO_FORMA_PAGAMENTO.
std::string SqlAnexosNota() {
    // Select list shared by the three title branches. UNION ALL pairs columns by position, so a
    // column added here needs its partner at the same place in the first branch.
    const char* titulo =
        "SELECT 'T' TIPO, 'Título' || ' - ' || T.NUMERO_TITULO ORIGEM, X.DESCRICAO, X.NOME_ARQUIVO,"
        " CAST(NULL AS NUMBER) ID_NOTA_ENTRADA_ANEXOS, CAST(NULL AS NUMBER) SEQUENCIAL_NOTA_ENTRADA, X.ID_TITULO_PAGAR_ANEXOS ID_ANEXO\n";
    return std::string(
               "SELECT /*PRG #1754*/ 'N' TIPO, 'Nota Entrada' ORIGEM, A.DESCRICAO, A.NOME_ARQUIVO, A.ID_NOTA_ENTRADA_ANEXOS,"
               " A.SEQUENCIAL_NOTA_ENTRADA, A.ID_NOTA_ENTRADA_ANEXOS ID_ANEXO\n"
               "  FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS A WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
               "UNION ALL\n") +
           titulo +
           "  FROM KORVA_FIN.TITULO_PAGAR_ANEXOS X JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR\n"
           " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
           "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)\n"
           "   AND NOT EXISTS (SELECT 1 FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO F WHERE F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
           "UNION ALL\n" +
           titulo +
           "  FROM KORVA_FIN.TITULO_PAGAR_ANEXOS X JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR\n"
           "  JOIN KORVA_MAT.VENCIMENTOS_NOTA V ON V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
           " WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
           "UNION ALL\n" +
           titulo +
           "  FROM KORVA_FIN.TITULO_PAGAR_ANEXOS X JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR\n"
           "  JOIN KORVA_PEC.ACERTO_FORMA_PAGAMENTO F ON F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
           "  JOIN KORVA_PEC.ACERTO A ON A.ID_ACERTO = F.ID_ACERTO\n"
           "  JOIN KORVA_PEC.ACERTO_NOTA_FISCAL N ON N.ID_ACERTO = A.ID_ACERTO\n"
           " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
}

void GravaArquivoAnexo(db::Session& s, double idNotaEntradaAnexos, const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw std::runtime_error("Não foi possível abrir o arquivo " + caminho);
    // The whole file is held in memory; an empty file gives an empty blob.
    db::Blob bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) throw std::runtime_error("Não foi possível ler o arquivo " + caminho);
    // Only ARQUIVO changes, and an id without a row updates nothing, so the attachment row has to
    // be stored first.
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA_ANEXOS SET ARQUIVO = :ARQUIVO WHERE ID_NOTA_ENTRADA_ANEXOS = :ID_NOTA_ENTRADA_ANEXOS",
              {{"ARQUIVO", db::Value::blob(std::move(bytes))}, {"ID_NOTA_ENTRADA_ANEXOS", idNotaEntradaAnexos}});
}

std::string NomeArquivoAnexo(const std::string& nomeGravado) {
    // Both separators count, since a stored name may carry a Windows path: "C:\notas\a.pdf" and
    // "notas/a.pdf" both give "a.pdf".
    const auto barra = nomeGravado.find_last_of("/\\");
    std::string base = barra == std::string::npos ? nomeGravado : nomeGravado.substr(barra + 1);
    std::string limpo;
    // The cast keeps the bytes of accented letters, 0x80 and above, from comparing as negative and
    // being dropped along with the control characters.
    for (char c : shell::NomeArquivoValido(base))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) limpo += c;
    // "." and ".." name folders, so they get the same fallback as an empty name.
    if (limpo.empty() || limpo == "." || limpo == "..") return "anexo";
    return limpo;
}

namespace {

// An existing folder is accepted so that an attachment can be opened again, which is why its kind
// and owner are tested afterwards.
void CriaPastaPropria(const std::string& pasta) {
    if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("Não foi possível criar a pasta " + pasta + ": " + std::strerror(errno));
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link fails the folder test even when it
    // points to a folder.
    if (::lstat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw std::runtime_error("A pasta " + pasta + " não pertence ao usuário.");
}

// Replaces the file whole, owner read and write only; a link planted under the name is not followed.
void EscreveArquivo(const std::string& caminho, const db::Value& conteudo) {
    ::unlink(caminho.c_str());
    // O_EXCL makes the call fail if the name has reappeared since the unlink, so the bytes go only
    // into a newly created file with mode 0600.
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("Não foi possível criar o arquivo " + caminho + ": " + std::strerror(errno));
    bool ok = true;
    if (!conteudo.isNull()) {
        const db::Blob& b = conteudo.asBlob();
        std::size_t feito = 0;
        // write may take fewer bytes than offered: if 65536 of 100000 are taken, the next round
        // offers the remaining 34464.
        while (ok && feito < b.size()) {
            const ssize_t n = ::write(fd, b.data() + feito, b.size() - feito);
            if (n <= 0) ok = false;
            else feito += std::size_t(n);
        }
    }
    // The descriptor is closed after a failed write as well, and close can itself report a late
    // write error.
    if (::close(fd) != 0) ok = false;
    if (!ok) throw std::runtime_error("Não foi possível gravar o arquivo " + caminho);
}

}  // namespace

std::string AbreAnexoNota(db::Session& s, const std::string& tipo, double idAnexo) {
    // Any tipo other than "N" is looked up among the title attachments. The same choice picks the
    // folder prefix, so id 42 of one table and id 42 of the other get separate folders.
    const bool daNota = tipo == "N";
    const auto r = s.query(daNota ? "SELECT NOME_ARQUIVO, ARQUIVO FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS WHERE ID_NOTA_ENTRADA_ANEXOS = :ID_ANEXO"
                                  : "SELECT NOME_ARQUIVO, ARQUIVO FROM KORVA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :ID_ANEXO",
                           {{"ID_ANEXO", idAnexo}});
    if (r.empty()) return "";
    const auto& l = r.rows.front();
    // One folder per attachment, so two stored files of one name never overwrite each other.
    const std::string pasta = sys::privateTempFolder() + (daNota ? "anexo-nota-" : "anexo-titulo-") + db::oracleNumberText(idAnexo);
    CriaPastaPropria(pasta);
    const std::string caminho = pasta + "/" + NomeArquivoAnexo(l[0].isNull() ? "" : l[0].asString());
    EscreveArquivo(caminho, l[1]);
    // The shell is called last, when the file is complete and closed.
    shell::AbreArquivo(caminho);
    return caminho;
}

}  // namespace invoices::documentos
