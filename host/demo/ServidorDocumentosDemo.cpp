#include "host/demo/ServidorDocumentosDemo.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "host/demo/DocumentoFiscalDemo.h"
#include "platform/data/AsciiText.h"
#include "platform/db/Session.h"

namespace host::demo {

namespace {

// Added straight after the texts that answer as the authority would, hence the blank it begins
// with.
constexpr const char* kMarca = " (servidor de demonstração)";
// Splits the fields of a reply. It is a bare pointer, so a concatenation needs a std::string on
// one side of it first.
constexpr const char* kD = "|";

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// the negative values a plain char can take with accented text; in the C locale only A to Z
// change.
std::string minusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}


// Local time, not UTC. The default format takes 19 characters; a format whose result needs more
// than 31 does not fit the buffer, and strftime then leaves its contents undefined.
std::string dataHora(std::chrono::system_clock::time_point t, const char* formato = "%d/%m/%Y %H:%M:%S") {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm d{};
    localtime_r(&tt, &d);
    char texto[32];
    std::strftime(texto, sizeof texto, formato, &d);
    return texto;
}

std::string agora() { return dataHora(std::chrono::system_clock::now()); }

// Keeps empty parts and gives back at least one: "a,,b" makes three parts and "" makes a single
// empty one. Callers rely on this when they read the first part without checking the size.
std::vector<std::string> separa(const std::string& texto, char sep) {
    std::vector<std::string> r;
    std::string atual;
    for (char c : texto) {
        if (c == sep) {
            r.push_back(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    r.push_back(atual);
    return r;
}

// A query value by name, the name compared without case ("ChaveNota" and "chavenota" alike); "" when
// absent. A key without a value ("?GETVENCIMENTOCERTIFICADO") is present with an empty value.
bool temParametro(const httplib::Request& req, const std::string& nome) {
    for (const auto& [n, v] : req.params)
        if (minusculas(n) == minusculas(nome)) return true;
    // The raw target is searched as well, for a key sent without a value. This is a substring
    // match over the whole target, path included, so a name asked for here must not occur inside
    // another one.
    return minusculas(req.target).find(minusculas(nome)) != std::string::npos;
}

// Undoes the URL encoding: "+" becomes a blank and "%41" becomes "A". A multi-byte character comes
// back byte by byte, and a "%" not followed by two hexadecimal digits is copied as it stands.
std::string decodifica(const std::string& t) {
    std::string r;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '+') r += ' ';
        else if (t[i] == '%' && i + 2 < t.size() && std::isxdigit(static_cast<unsigned char>(t[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(t[i + 2]))) {
            // std::stoi would throw on text that is no number; the two isxdigit tests above are
            // what keep it from doing so.
            r += static_cast<char>(std::stoi(t.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else r += t[i];
    }
    return r;
}

// A value of the query string as sent: everything after the first "=" of its pair ("Filtro=chave=..."
// keeps "chave=..."), else a form field of the body.
std::string parametro(const httplib::Request& req, const std::string& nome) {
    const auto q = req.target.find('?');
    if (q != std::string::npos) {
        // The pairs are split before they are decoded, so an encoded "&" or "=" stays part of its
        // value: "Filtro=a%26b" gives "a&b". The first pair with the name decides, even when its
        // value is empty, and the form fields are then not looked at.
        for (const std::string& par : separa(req.target.substr(q + 1), '&')) {
            const auto igual = par.find('=');
            if (minusculas(decodifica(par.substr(0, igual))) == minusculas(nome))
                return igual == std::string::npos ? "" : decodifica(par.substr(igual + 1));
        }
    }
    for (const auto& [n, v] : req.params)
        if (minusculas(n) == minusculas(nome)) return v;
    return "";
}


// The 44 digits of an access key in a TX2 value ("NFe3524...", "CTe...") or "".
std::string chaveDe(const std::string& valor) {
    // Digits are gathered from the whole value, so letters, blanks and punctuation around or
    // between them do not matter. The count must be exactly 44: one stray digit more and the value
    // is no key.
    std::string digitos;
    for (char c : valor)
        if (std::isdigit(static_cast<unsigned char>(c))) digitos += c;
    return digitos.size() == 44 ? digitos : "";
}

// The check digit of a 43-digit key (modulo 11, weights 2 to 9 from the right).
char digitoChave(const std::string& k) {
    // Expects digits only. In short, "12" gives 2*2 + 1*3 = 7, and 11 - 7 makes the digit '4'. A
    // remainder of 0 or 1 would give 11 or 10, which are not single digits, so both become '0'.
    int soma = 0, peso = 2;
    for (auto it = k.rbegin(); it != k.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

// Reduces a value to its digits and fits them to an exact width, which the fixed layout of a key
// depends on. With width 5, "1-23" gives "00123"; with width 3, "1234" keeps its last digits,
// "234". A value without digits becomes all zeros.
std::string preenche(const std::string& s, std::size_t largura) {
    std::string d;
    for (char c : s)
        if (std::isdigit(static_cast<unsigned char>(c))) d += c;
    if (d.size() > largura) return d.substr(d.size() - largura);
    return std::string(largura - d.size(), '0') + d;
}

// The two model digits that go into a key and into the XML. A type not listed, an empty one
// included, is treated as an NF-e.
std::string modeloDoTipo(const std::string& tipo) {
    if (tipo == "nfce") return "65";
    if (tipo == "cte") return "57";
    if (tipo == "mdfe") return "58";
    return "55";
}

// The name shown in messages and titles, with the same fallback to NF-e for an unknown or empty
// type.
std::string nomeDoTipo(const std::string& tipo) {
    if (tipo == "nfce") return "NFC-e";
    if (tipo == "cte") return "CT-e";
    if (tipo == "mdfe") return "MDF-e";
    if (tipo == "nfse") return "NFS-e";
    return "NF-e";
}

// A TX2 amount ("4938.74", or with a decimal comma); nullopt when empty or not a number.
std::optional<double> valorTx2(std::string v) {
    // The comma becomes a point before the parse, so "4938,74" reads as 4938.74. Thousands
    // separators are not supported: "1.234,56" turns into "1.234.56", of which strtod reads only a
    // part.
    std::replace(v.begin(), v.end(), ',', '.');
    if (v.empty()) return std::nullopt;
    char* fim = nullptr;
    const double d = std::strtod(v.c_str(), &fim);
    // The parse must have consumed the whole text; "12x" is refused instead of being read as 12.
    if (fim != v.c_str() + v.size()) return std::nullopt;
    return d;
}

// What an NF-e's block must hold before the authority looks further: the recipient's document and
// the totals, the products' total being the sum of the items'. The refusal's code and text, or "".
std::pair<std::string, std::string> recusaNFe(bool temDestinatario, std::optional<double> vProd, std::optional<double> vNF,
                                              double somaItens) {
    // The checks run in this order and the first that fails decides. An empty code means accepted,
    // which is how envia tells the two outcomes apart.
    if (!temDestinatario) return {"208", "Rejeição: CNPJ do destinatário inválido"};
    // The totals are binary floating point, so a sum such as 10.10 + 20.20 may miss 30.30 by a
    // tiny fraction. Half a cent of tolerance absorbs that while a difference of one cent is still
    // refused.
    if (!vProd || std::fabs(*vProd - somaItens) > 0.005 || *vProd <= 0)
        return {"564", "Rejeição: Total do Produto / Serviço difere do somatório dos itens"};
    // The document's total has only to be present and above zero here; it is not compared with the
    // other amounts.
    if (!vNF || *vNF <= 0) return {"610", "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF"};
    return {"", ""};
}

// Builds "EXCEPTION|name|message". The refusals of inutiliza do not come through here, because
// they are split by commas.
std::string excecao(const std::string& nome, const std::string& mensagem) {
    return std::string("EXCEPTION") + kD + nome + kD + mensagem + kMarca;
}

// A stored XML wins; envia fills it for the NF-e and NFC-e it authorises. A document without one
// gets a skeleton in the layout of its type, with little more than key, number, series and
// protocol, and for an MDF-e just key and protocol.
std::string xmlDocumento(const DocumentoDemo& d) {
    if (!d.xml.empty()) return d.xml;
    const std::string nome = nomeDoTipo(d.tipo);
    if (d.tipo == "cte")
        return "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><CTe><infCte Id=\"CTe" + d.chave +
               "\" versao=\"3.00\"><ide><nCT>" + d.numero + "</nCT><serie>" + d.serie +
               "</serie></ide></infCte></CTe><protCTe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><chCTe>" + d.chave +
               "</chCTe><nProt>" + d.protocolo + "</nProt><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e" + kMarca +
               "</xMotivo></infProt></protCTe></cteProc>";
    if (d.tipo == "mdfe")
        return "<mdfeProc xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><MDFe><infMDFe Id=\"MDFe" +
               d.chave + "\" versao=\"3.00\"/></MDFe><protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><chMDFe>" +
               d.chave + "</chMDFe><nProt>" + d.protocolo + "</nProt><cStat>100</cStat></infProt></protMDFe></mdfeProc>";
    return "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe" + d.chave +
           "\" versao=\"4.00\"><ide><mod>" + modeloDoTipo(d.tipo) + "</mod><serie>" + d.serie + "</serie><nNF>" +
           d.numero + "</nNF><tpAmb>2</tpAmb></ide></infNFe></NFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><chNFe>" +
           d.chave + "</chNFe><dhRecbto>" + d.dhRecbto + "</dhRecbto><nProt>" + d.protocolo +
           "</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da " + nome + kMarca +
           "</xMotivo></infProt></protNFe></nfeProc>";
}

// PDF text strings take Latin-1 bytes: the accented letters of the demo's texts become their code.
std::string textoPdf(const std::string& utf8) {
    // Characters outside ASCII and the range U+00C0 to U+00FF are dropped, not replaced: "nº"
    // comes out as "n".
    std::string r;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // In UTF-8 the lead byte C3 covers U+00C0 to U+00FF. The low six bits of the second byte
        // with C0 set give the Latin-1 code: "ç" is C3 A7, A7 & 3F is 27, and 27 | C0 is E7.
        if (c == 0xC3 && i + 1 < utf8.size()) {
            r += static_cast<char>((static_cast<unsigned char>(utf8[++i]) & 0x3F) | 0xC0);
        } else if (c < 0x80) {
            // Parentheses delimit a PDF string and the backslash escapes within it, so all three
            // must be escaped or the text would end early or change.
            if (c == '(' || c == ')' || c == '\\') r += '\\';
            r += static_cast<char>(c);
        }
    }
    return r;
}

}  // namespace

std::string pdfDemonstracao(const std::string& titulo, const std::string& chave) {
    // Each Td after the first moves relative to the line before it. Starting at height 760 from
    // the bottom of the page, the three lines stand at 760, 732 and 712.
    const std::string conteudo = "BT /F1 16 Tf 60 760 Td (" + textoPdf(titulo) + ") Tj 0 -28 Td /F1 11 Tf (" +
                                 textoPdf("Chave de acesso: " + chave) + ") Tj 0 -20 Td (" +
                                 textoPdf("Documento de demonstração, emitido em homologação: sem valor fiscal.") +
                                 ") Tj ET";
    // An object's number is its position here plus one, and the references inside the texts ("2 0
    // R", "5 0 R") are written by hand. Moving or inserting an entry means renumbering them, and
    // the catalog must stay first because the trailer names object 1 as the root.
    std::vector<std::string> objetos = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(conteudo.size()) + " >>\nstream\n" + conteudo + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> posicoes;
    for (std::size_t i = 0; i < objetos.size(); ++i) {
        // The position is taken before the object is written, since the cross-reference table
        // needs the byte where "N 0 obj" begins. The first is 9, the length of the header line.
        posicoes.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    // The trailer must point to the byte where the word "xref" starts, so the position is noted
    // before the table is added.
    const std::size_t xref = pdf.size();
    // The table counts the free entry 0 too, so five objects make a size of 6.
    pdf += "xref\n0 " + std::to_string(objetos.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t p : posicoes) {
        char linha[24];
        // A table entry must be exactly 20 bytes, the blank before the line break included, as
        // readers find entries by multiplying. Position 9 gives "0000000009 00000 n " and the line
        // break.
        std::snprintf(linha, sizeof linha, "%010zu 00000 n \n", p);
        pdf += linha;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// The error_code overload keeps the constructor from throwing when the current folder cannot be
// read; the printer's folder is then a relative path. Nothing is created on disk until the first
// print.
ServidorDocumentosDemo::ServidorDocumentosDemo() : servidor_(std::make_unique<httplib::Server>()) {
    std::error_code ec;
    pastaImpressora_ = (std::filesystem::current_path(ec) / "impressora-demo").string();
}

// The path is made absolute at once, so a later change of the working folder does not move the
// printer.
void ServidorDocumentosDemo::definePastaImpressora(const std::string& pasta) {
    std::lock_guard<std::mutex> l(mutex_);
    pastaImpressora_ = std::filesystem::absolute(pasta).string();
}

// The callback runs inside a request, on one of the server's threads and with mutex_ held. It must
// not call a method of this object that takes the lock, or the thread would wait for itself, and
// it holds up the other requests until it returns.
void ServidorDocumentosDemo::aoImprimir(std::function<void(const std::string&)> aviso) {
    std::lock_guard<std::mutex> l(mutex_);
    avisoImpressao_ = std::move(aviso);
}

std::string ServidorDocumentosDemo::pastaImpressora() const {
    std::lock_guard<std::mutex> l(mutex_);
    return pastaImpressora_;
}

// The server's printer: the print is a page of the demo's PDF in the printer's folder, and the reply
// says where, as a person looks for a print on the printer the server has.
std::string ServidorDocumentosDemo::imprimeNaImpressora(const std::string& tipo, const std::string& chave) {
    std::error_code ec;
    // A failure to create the folder is not acted on here: it stays in ec and is judged together
    // with the state of the written file.
    std::filesystem::create_directories(pastaImpressora_, ec);
    std::string digitos;
    for (char c : chave)
        if (std::isdigit(static_cast<unsigned char>(c))) digitos += c;
    // The counter keeps two prints of the same document from sharing a name. The second print
    // counted gives "nfe-<key>-2.pdf", and a key without digits gives "nfe-sem-chave-2.pdf".
    const std::filesystem::path arquivo =
        std::filesystem::path(pastaImpressora_) / (tipo + "-" + (digitos.empty() ? "sem-chave" : digitos) + "-" +
                                                   std::to_string(++impressoes_) + ".pdf");
    const std::string pdf = pdfDoDocumento(tipo, chave);
    std::ofstream saida(arquivo, std::ios::binary);
    saida << pdf;
    // Closing flushes what is still buffered, so it has to come before the test below; a full disk
    // might otherwise show only after the reply had said OK.
    saida.close();
    if (ec || !saida)
        return excecao("EspdManImpressaoException", "A impressora do servidor não pôde gravar em " + pastaImpressora_);
    // Called only once the file is complete, so the receiver can open it straight away.
    if (avisoImpressao_) avisoImpressao_(arquivo.string());
    return "OK" + std::string(kD) + "Impresso na impressora do servidor: " + arquivo.string() + kMarca;
}

// A std::thread destroyed while still joinable ends the program, so the loop has to be stopped
// here at the latest.
ServidorDocumentosDemo::~ServidorDocumentosDemo() { para(); }

// Port 0 asks the system for any free port; the one really bound is returned and kept for the
// addresses imprime hands out. Throws when the port cannot be bound. A running server needs para
// before another call, as assigning over a joinable std::thread ends the program.
int ServidorDocumentosDemo::inicia(int porta) {
    auto trata = [this](const httplib::Request& req, httplib::Response& res) { responde(req, res); };
    servidor_->Get(R"(/ManagerAPIWeb/.*)", trata);
    servidor_->Post(R"(/ManagerAPIWeb/.*)", trata);
    // The bind is done on the caller's thread, so that a port in use is reported by the exception
    // below instead of failing unseen inside the new thread.
    const int p = porta == 0 ? servidor_->bind_to_any_port("127.0.0.1") : (servidor_->bind_to_port("127.0.0.1", porta) ? porta : -1);
    if (p <= 0) throw std::runtime_error("não foi possível abrir a porta " + std::to_string(porta) + " em 127.0.0.1");
    porta_ = p;
    // Must be cleared before the thread starts, or it could wipe out the flag the thread sets when
    // its loop ends at once.
    terminou_ = false;
    thread_ = std::thread([this] {
        servidor_->listen_after_bind();
        // Lets the wait below end when the loop returned without having been seen running; without
        // it inicia could spin for ever.
        terminou_ = true;
    });
    // The socket listens from the bind on (a request waits in the backlog); a stop must find the loop
    // running, or it would not end it.
    while (!servidor_->is_running() && !terminou_) std::this_thread::yield();
    return porta_;
}

// Can be called more than once, or without inicia, since only a joinable thread is stopped. The
// mutex is not taken: a request in progress needs it to finish, and the join waits for that
// request. For the same reason the print callback must not call this.
void ServidorDocumentosDemo::para() {
    if (thread_.joinable()) {
        servidor_->stop();
        thread_.join();
    }
}

// A copy is returned because requests change the vector on other threads; a reference would
// outlive the lock. The same holds for pedidos and inutilizacoes below.
std::vector<DocumentoDemo> ServidorDocumentosDemo::documentos() const {
    std::lock_guard<std::mutex> l(mutex_);
    return documentos_;
}

std::vector<std::string> ServidorDocumentosDemo::pedidos() const {
    std::lock_guard<std::mutex> l(mutex_);
    return pedidos_;
}

std::vector<InutilizacaoDemo> ServidorDocumentosDemo::inutilizacoes() const {
    std::lock_guard<std::mutex> l(mutex_);
    return inutilizacoes_;
}

// The first number of 2026 is "135", "26" and "0000004201", fifteen digits in all. Each call uses
// up a number, and sequencia_ is kept only when the caller goes on to gravaEstado.
std::string ServidorDocumentosDemo::protocoloNovo() {
    // The protocol of the test environment: "1", the state's code, the year and a sequence.
    return "135" + dataHora(std::chrono::system_clock::now(), "%y") + preenche(std::to_string(++sequencia_ + 4200), 10);
}

// Searches from the newest record back, and an empty key matches nothing. The pointer leads into
// documentos_, so it is valid only under the lock and until a document is added to the vector.
DocumentoDemo* ServidorDocumentosDemo::acha(const std::string& chave) {
    for (auto it = documentos_.rbegin(); it != documentos_.rend(); ++it)
        if (it->chave == chave && !chave.empty()) return &*it;
    return nullptr;
}

namespace {

// The state file's values: one record a line, its fields split by tabs; a field's backslash, tab and
// line break are written as "\\", "\t" and "\n".
std::string protege(const std::string& s) {
    // The backslash itself must be doubled: otherwise a text holding a backslash followed by "t"
    // would come back as a tab. A carriage return is written as "\r" in the same way.
    std::string r;
    for (char c : s) {
        if (c == '\\') r += "\\\\";
        else if (c == '\t') r += "\\t";
        else if (c == '\n') r += "\\n";
        else if (c == '\r') r += "\\r";
        else r += c;
    }
    return r;
}

// The inverse of protege, for one field that has already been split from its line.
std::string restaura(const std::string& s) {
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            r += s[i];
            continue;
        }
        const char c = s[++i];
        // A character with no special meaning stands for itself, which is also how a doubled
        // backslash becomes one again.
        r += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return r;
}

constexpr const char* kArquivoEstado = "estado.txt";

}  // namespace

// Switches the server to another database's state: what was held in memory is dropped and the file
// of the new one is read. The list of requests is left alone.
void ServidorDocumentosDemo::defineBanco(const std::string& banco) {
    std::lock_guard<std::mutex> l(mutex_);
    banco_ = std::filesystem::absolute(banco).string();
    // The state has a folder of its own next to the database: "dados.db" gives "dados.db-edoc".
    pastaEstado_ = banco_ + "-edoc";
    // The lists and counters must be emptied first, because carregaEstado appends records and sets
    // the counters only when the file has a line for them.
    documentos_.clear();
    inutilizacoes_.clear();
    sequencia_ = 0;
    impressoes_ = 0;
    carregaEstado();
}

std::string ServidorDocumentosDemo::pastaEstado() const {
    std::lock_guard<std::mutex> l(mutex_);
    return pastaEstado_;
}

// Runs with the lock held by defineBanco. A missing file is not an error: no line is read and the
// state stays empty.
void ServidorDocumentosDemo::carregaEstado() {
    std::ifstream in(std::filesystem::path(pastaEstado_) / kArquivoEstado, std::ios::binary);
    std::string linha;
    while (std::getline(in, linha)) {
        // The line is split before the fields are restored. The other way round, a tab inside a
        // field would be taken for a separator.
        std::vector<std::string> c = separa(linha, '\t');
        for (std::string& v : c) v = restaura(v);
        // The first field tells the kind of record. A line of another kind or with too few fields
        // is skipped, so a damaged one does not stop the rest from loading.
        if (c[0] == "S" && c.size() >= 3) {
            sequencia_ = std::atoll(c[1].c_str());
            impressoes_ = std::atoi(c[2].c_str());
        } else if (c[0] == "I" && c.size() >= 6) {
            inutilizacoes_.push_back({c[1], c[2], std::atoll(c[3].c_str()), std::atoll(c[4].c_str()), c[5]});
        } else if (c[0] == "D" && c.size() >= 19) {
            DocumentoDemo d;
            // These 17 fields must keep the order in which gravaEstado writes them; a field put in
            // between would shift those after it in files already written. They fill positions 1
            // to 17, and the flag at 18 brings the line to the 19 parts required above.
            std::string* campos[] = {&d.tipo, &d.chave, &d.numero, &d.serie, &d.situacao, &d.cStat, &d.motivo,
                                     &d.protocolo, &d.dataAutorizacao, &d.protocoloCancelamento, &d.dataCancelamento,
                                     &d.protocoloEncerramento, &d.dataEncerramento, &d.lote, &d.texto, &d.dhRecbto, &d.xml};
            for (std::size_t i = 0; i < std::size(campos); ++i) *campos[i] = c[i + 1];
            d.epec = c[18] == "1";
            documentos_.push_back(std::move(d));
        }
    }
}

// The state is written whole after every change, into a new file that replaces the old one.
void ServidorDocumentosDemo::gravaEstado() const {
    // Without a database defined there is no folder, and the state lives in memory only.
    if (pastaEstado_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(pastaEstado_, ec);
    const std::filesystem::path arquivo = std::filesystem::path(pastaEstado_) / kArquivoEstado;
    const std::filesystem::path novo = arquivo.string() + ".novo";
    {
        // The enclosing block ends the stream's life, so the new file is flushed and closed before
        // the rename puts it in place.
        std::ofstream out(novo, std::ios::binary | std::ios::trunc);
        out << "S\t" << sequencia_ << "\t" << impressoes_ << "\n";
        for (const InutilizacaoDemo& i : inutilizacoes_)
            out << "I\t" << protege(i.tipo) << "\t" << protege(i.serie) << "\t" << i.inicial << "\t" << i.final_ << "\t"
                << protege(i.protocolo) << "\n";
        for (const DocumentoDemo& d : documentos_) {
            out << "D";
            for (const std::string* v : {&d.tipo, &d.chave, &d.numero, &d.serie, &d.situacao, &d.cStat, &d.motivo,
                                         &d.protocolo, &d.dataAutorizacao, &d.protocoloCancelamento, &d.dataCancelamento,
                                         &d.protocoloEncerramento, &d.dataEncerramento, &d.lote, &d.texto, &d.dhRecbto, &d.xml})
                out << "\t" << protege(*v);
            // The flag is no string and therefore stands outside the list, as the last field of
            // the line.
            out << "\t" << (d.epec ? "1" : "0") << "\n";
        }
    }
    // Until this step the old file is untouched. A failed rename goes into ec instead of throwing,
    // and the old file then stays.
    std::filesystem::rename(novo, arquivo, ec);
}

// Looks first among the documents received here and then in the database. An empty result covers
// each way of finding nothing, from no database to a failed query, so callers test for "" and need
// no handler of their own.
std::string ServidorDocumentosDemo::xmlNFe(const std::string& chave) {
    if (DocumentoDemo* d = acha(chave); d && !d->xml.empty()) return d->xml;
    if (banco_.empty() || chave.empty()) return "";
    try {
        db::SessionOptions opcoes;
        // Opened with creation off, as this is only a lookup in a database that should already
        // exist.
        opcoes.create = false;
        db::Session sessao(banco_, opcoes);
        // The highest identifier comes first, so when a key was registered several times row 0 is
        // the latest.
        const db::ResultSet r =
            sessao.query("SELECT ARQUIVO_XML FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :K ORDER BY ID_MDE_XMLNFE DESC", {{"K", chave}});
        if (r.empty() || r.rows[0][0].isNull()) return "";
        return r.rows[0][0].asString();
    } catch (const std::exception&) {
        return "";  // a database the server cannot read holds nothing for it
    }
}

EmitenteDemo ServidorDocumentosDemo::emitente(const std::string& chave) {
    EmitenteDemo e;
    if (banco_.empty()) return e;
    try {
        db::SessionOptions opcoes;
        opcoes.create = false;
        db::Session sessao(banco_, opcoes);
        const db::ResultSet r = sessao.query(
            "SELECT E.CGC, E.RAZAO_SOCIAL, E.NOME_FANTASIA, E.INSCRICAO_ESTADUAL, E.ENDERECO, E.NUMERO, E.BAIRRO, E.CIDADE,"
            " E.UF, E.CEP, E.TELEFONE FROM KORVA_FIS.EMPRESA E, KORVA_NFE.PARAMETROS P"
            " WHERE P.CODIGO_EMPRESA = E.CODIGO_EMPRESA ORDER BY E.CODIGO_EMPRESA");
        // In a key the state takes positions 0 and 1, year and month 2 to 5, and the issuer's CNPJ
        // the 14 digits from position 6.
        const std::string cnpjDaChave = chave.size() == 44 ? chave.substr(6, 14) : "";
        // The first company is the answer unless one matches the key. A key of another length
        // leaves the CNPJ empty, which no padded 14-digit value equals, so the first company
        // stays.
        const std::vector<db::Value>* escolhida = r.empty() ? nullptr : &r.rows[0];
        for (const auto& linha : r.rows)
            if (!linha[0].isNull() && preenche(linha[0].asString(), 14) == cnpjDaChave) escolhida = &linha;
        if (!escolhida) return e;
        // A null column becomes an empty text and any other is trimmed. The row belongs to r, so
        // this may be used only while r is alive.
        auto texto = [&](std::size_t i) { return (*escolhida)[i].isNull() ? std::string() : data::TrimText((*escolhida)[i].asString()); };
        // An empty CNPJ has to stay empty; padding it would turn it into fourteen zeros, which
        // looks like a value.
        e.cnpj = texto(0).empty() ? "" : preenche(texto(0), 14);
        std::string ie;
        for (char c : texto(3))
            if (std::isdigit(static_cast<unsigned char>(c))) ie += c;
        e.nome = texto(1);
        e.fantasia = texto(2);
        e.ie = ie;
        e.logradouro = texto(4);
        e.numero = texto(5);
        e.bairro = texto(6);
        e.municipio = texto(7);
        e.uf = texto(8);
        e.cep = texto(9);
        std::string fone;
        for (char c : texto(10))
            if (std::isdigit(static_cast<unsigned char>(c))) fone += c;
        e.fone = fone;
    } catch (const std::exception&) {
        // a database the server cannot read leaves the issuer to the key
    }
    return e;
}

// Tries the sources from the richest to the poorest: the XML for an NF-e, NFC-e or empty type, the
// block as sent for a CT-e or MDF-e, and last a plain page with the key. An unknown key therefore
// still gets a PDF.
std::string ServidorDocumentosDemo::pdfDoDocumento(const std::string& tipo, const std::string& chave) {
    if (tipo == "nfe" || tipo == "nfce" || tipo.empty()) {
        if (const std::string xml = xmlNFe(chave); !xml.empty()) {
            try {
                return danfeDemo(xml);
            } catch (const std::exception&) {
                // an XML the DANFE cannot read is printed as the demo's page with its key
            }
        }
    }
    // A CT-e or an MDF-e the server received is drawn from the block it was sent.
    if (const DocumentoDemo* d = acha(chave); d && !d->texto.empty() && (tipo == "cte" || tipo == "mdfe") && d->tipo == tipo) {
        // The reason is left empty; key, protocol and time of receipt come from the record, so a
        // refused document brings no protocol here.
        const ProtocoloDemo protocolo{d->chave, d->protocolo, d->dhRecbto, ""};
        return tipo == "cte" ? dacteDemo(d->texto, protocolo) : damdfeDemo(d->texto, protocolo);
    }
    // The page of last resort, titled by type; a type other than CT-e and MDF-e is headed as a
    // DANFE.
    return pdfDemonstracao((tipo == "cte" ? "DACTE - " : tipo == "mdfe" ? "DAMDFE - " : "DANFE - ") + nomeDoTipo(tipo) +
                               " de demonstração",
                           chave);
}

// A batch in TX2: "NumLote=..." and one block per document between "INCLUIR" and "SALVAR" with its
// key ("Id_A03=NFe...", or the CT-e's and MDF-e's own Id field), number and series. A block without a
// key gets one made from its fields, as the server numbers a document it signs.
std::string ServidorDocumentosDemo::envia(const std::string& tipo, const std::string& arquivo) {
    std::string lote;
    std::vector<DocumentoDemo> recebidos;
    DocumentoDemo atual;
    bool dentro = false;
    // The state a made-up key starts with when the batch names none.
    std::string uf = "35", cnpj, emissao, codigo;
    bool temDestinatario = false;
    std::optional<double> vProd, vNF;
    double somaItens = 0;
    std::istringstream in(arquivo);
    std::string l;
    // The document read so far is complete: refused as the authority would, given its key when it
    // came without one, and received.
    auto fecha = [&] {
        // A close with nothing open does nothing. Batches read by parts rely on this, since they
        // close at each start, the first included.
        if (!dentro) return;
        // Only an NF-e is checked; the other types keep an empty cStat and are authorised below.
        if (tipo == "nfe") {
            const auto [cStat, motivo] = recusaNFe(temDestinatario, vProd, vNF, somaItens);
            atual.cStat = cStat;
            atual.motivo = motivo;
        }
        if (atual.chave.empty()) {
            // The parts add up to 43 digits: state 2, year and month 4, CNPJ 14, model 2, series
            // 3, number 9, kind of emission 1 and code 8. An emission of "2026-12-25..." gives
            // "26" and "12"; without a date the current month is used, and without a code the
            // document's number. The check digit makes it 44.
            const std::string base = preenche(uf, 2) + (emissao.size() >= 7 ? emissao.substr(2, 2) + emissao.substr(5, 2) : dataHora(std::chrono::system_clock::now(), "%y%m")) +
                                     preenche(cnpj, 14) + modeloDoTipo(tipo) + preenche(atual.serie, 3) +
                                     preenche(atual.numero, 9) + (atual.epec ? "4" : "1") + preenche(codigo.empty() ? atual.numero : codigo, 8);
            atual.chave = base + digitoChave(base);
        }
        recebidos.push_back(atual);
        dentro = false;
    };
    // A CT-e or an MDF-e of the module's batch is no INCLUIR/SALVAR block: each starts with its main
    // part ("incluirCTe", "incluirenviMDFe") and runs, its other parts included, until the next one.
    const bool porParte = tipo == "cte" || tipo == "mdfe";
    const std::string inicioDaParte = tipo == "cte" ? "incluircte" : "incluirenvimdfe";
    while (std::getline(in, l)) {
        l = data::TrimText(l);
        const std::string m = minusculas(l);
        if (m == "incluir" || (porParte && m == inicioDaParte)) {
            // The next document's start is the only sign that the one before it is complete, so
            // that one is closed before atual is overwritten.
            if (porParte) fecha();
            atual = DocumentoDemo{};
            atual.tipo = tipo;
            dentro = true;
            temDestinatario = false;
            vProd = vNF = std::nullopt;
            somaItens = 0;
            // INCLUIR itself stays out of the kept text. The line that starts a CT-e or an MDF-e
            // goes on and is kept, as part of the block it will be drawn from.
            if (m == "incluir") continue;
        }
        // Kept before the line is interpreted, so fields this loop does not know still reach the
        // XML and the drawings.
        if (dentro) atual.texto += l + "\n";
        if (m == "salvar") {
            fecha();
            continue;
        }
        const auto igual = l.find('=');
        if (igual == std::string::npos) continue;
        const std::string nome = minusculas(data::TrimText(l.substr(0, igual)));
        const std::string valor = data::TrimText(l.substr(igual + 1));
        // Read before the test below because the batch number may stand outside the blocks.
        if (nome == "numlote" || nome == "idlote") lote = valor;
        if (!dentro) continue;
        // In a batch read by parts the first key is the document's own, and later "Id_" fields
        // must not replace it. In an INCLUIR block the last valid key counts. The fields below are
        // told by their prefix, so whatever follows the underscore does not matter.
        if (nome.rfind("id_", 0) == 0 && !chaveDe(valor).empty() && (!porParte || atual.chave.empty())) atual.chave = chaveDe(valor);
        else if (nome.rfind("nnf_", 0) == 0 || nome.rfind("nct_", 0) == 0 || nome.rfind("nmdf_", 0) == 0) atual.numero = valor;
        // The document's own series; a CT-e's or an MDF-e's parts name the series of the documents
        // they carry too.
        else if (nome.rfind("serie_", 0) == 0 && (!porParte || atual.serie.empty())) atual.serie = valor;
        else if (nome.rfind("tpemis_", 0) == 0) atual.epec = valor == "4";
        else if (nome.rfind("cuf_", 0) == 0) uf = valor;
        else if (nome.rfind("cnpj_c02", 0) == 0 || nome.rfind("cnpj_b", 0) == 0) cnpj = valor;
        else if (nome.rfind("dhemi_", 0) == 0) emissao = valor;
        else if (nome.rfind("cnf_", 0) == 0 || nome.rfind("cct_", 0) == 0 || nome.rfind("cmdf_", 0) == 0) codigo = valor;
        // A chain of its own, apart from the one above, gathers what recusaNFe judges. An item
        // amount that cannot be read adds 0, so the sum then falls short of a correct total and
        // the document is refused with 564.
        if ((nome == "cnpj_e02" || nome == "cpf_e03" || nome == "idestrangeiro_e03a") && !valor.empty()) temDestinatario = true;
        else if (nome == "vprod_w07") vProd = valorTx2(valor);
        else if (nome == "vnf_w16") vNF = valorTx2(valor);
        else if (nome == "vprod_i11") somaItens += valorTx2(valor).value_or(0);
    }
    // The last document has no following start to close it. An INCLUIR block without its SALVAR,
    // in contrast, is not received.
    if (porParte) fecha();
    if (recebidos.empty()) return excecao("EspdManTx2Exception", "Nenhum documento encontrado no arquivo TX2 enviado");
    for (DocumentoDemo& d : recebidos) {
        // Set only now, so the batch number applies to its documents wherever it stood in the
        // file.
        d.lote = lote;
        // An empty cStat means not refused. It stays empty in the record, and linha derives the
        // code from the situation when asked.
        if (d.cStat.empty()) {
            d.situacao = "AUTORIZADA";
            d.protocolo = protocoloNovo();
            // One instant serves both dates, so the readable one and the XML one cannot differ by
            // a second.
            const auto instante = std::chrono::system_clock::now();
            d.dataAutorizacao = dataHora(instante);
            d.dhRecbto = dataHoraXml(std::chrono::system_clock::to_time_t(instante));
            // The XML is made once, at authorisation, with the protocol and time just given. CT-e
            // and MDF-e keep their block alone and are drawn from it on request.
            if (d.tipo == "nfe" || d.tipo == "nfce")
                d.xml = nfeProcDoTx2(d.texto,
                                     {d.chave, d.protocolo, d.dhRecbto, std::string("Autorizado o uso da ") + nomeDoTipo(d.tipo) + kMarca},
                                     emitente(d.chave));
        } else {
            // A refused document is stored without protocol or dates, so that a consult can give
            // the reason.
            d.situacao = "REJEITADA";
        }
        // Sending a key again replaces its record instead of adding another, also within a single
        // batch.
        if (DocumentoDemo* antigo = acha(d.chave)) *antigo = d;
        else documentos_.push_back(d);
    }
    gravaEstado();
    // The reply only says the batch was received. A refusal shows in the consult that follows, not
    // here.
    return "OK";
}

// The fields a consult asks for ("Campos=a,b,c"), in that order, joined by the delimiter.
std::string ServidorDocumentosDemo::linha(const DocumentoDemo& d, const std::vector<std::string>& campos) const {
    const std::string nome = nomeDoTipo(d.tipo);
    std::string motivo;
    // The reason follows the situation, so a cancelled or closed document no longer shows its
    // authorisation text.
    if (d.situacao == "REJEITADA") motivo = d.motivo + kMarca;
    else if (d.situacao == "CANCELADA") motivo = "Cancelamento de " + nome + " homologado" + kMarca;
    else if (d.situacao == "ENCERRADA") motivo = "Encerramento de MDF-e homologado" + std::string(kMarca);
    else motivo = std::string(d.tipo == "cte" ? "Autorizado o uso do " : "Autorizado o uso da ") + nome +
                  (d.epec ? " em contingência EPEC" : "") + kMarca;
    std::string r;
    // An unknown field gives an empty value but keeps its place: "Campos=chave,xyz,serie" yields
    // the key, nothing and the series, "...||1". The caller reads by position, so a field must not
    // be skipped.
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const std::string c = minusculas(campos[i]);
        std::string v;
        // The names are compared in lower case and some answer to several spellings. For cstat, a
        // refusal's own code comes first, then 101 for cancelled, 132 for closed and 100 for the
        // rest.
        if (c == "nprotenvio") v = d.protocolo;
        else if (c == "chave") v = d.chave;
        else if (c == "cstat") v = !d.cStat.empty() ? d.cStat : d.situacao == "CANCELADA" ? "101" : (d.situacao == "ENCERRADA" ? "132" : "100");
        else if (c == "xmotivo" || c == "motivo") v = motivo;
        else if (c == "situacao") v = d.situacao;
        else if (c == "envemail") v = "0";
        else if (c == "dtcancelamento") v = d.dataCancelamento;
        else if (c == "dtautorizacao") v = d.dataAutorizacao;
        else if (c == "nnf" || c == "numero" || c == "nct" || c == "nmdf") v = d.numero;
        else if (c == "serie") v = d.serie;
        else if (c == "nprotcanc") v = d.protocoloCancelamento;
        else if (c == "dtencerramento") v = d.dataEncerramento;
        else if (c == "nprotenc") v = d.protocoloEncerramento;
        else if (c == "nlote") v = d.lote;
        else if (c == "xmlcancdestinatario" || c == "xmlctecancelamento")
            v = d.situacao != "CANCELADA" ? ""
                : d.tipo == "cte"         ? "<procCancCTe versao=\"3.00\"><retCancCTe><infCanc><tpAmb>2</tpAmb><chCTe>" +
                                        d.chave + "</chCTe><nProt>" + d.protocoloCancelamento +
                                        "</nProt><cStat>101</cStat></infCanc></retCancCTe></procCancCTe>"
                                      : "<procCancNFe versao=\"2.00\"><retCancNFe><infCanc><tpAmb>2</tpAmb><chNFe>" +
                                        d.chave + "</chNFe><nProt>" + d.protocoloCancelamento +
                                        "</nProt><cStat>101</cStat></infCanc></retCancNFe></procCancNFe>";
        // The recipient XML is left out: the module fetches it with the XML request.
        if (i) r += kD;
        r += v;
    }
    return r;
}

std::string ServidorDocumentosDemo::consulta(const std::string& tipo, const httplib::Request& req) {
    const std::vector<std::string> campos = separa(parametro(req, "Campos"), ',');
    const std::string filtro = parametro(req, "Filtro");
    const auto igual = filtro.find('=');
    // Only the first "=" splits the filter. Without one the whole text is the criterion and the
    // value is empty.
    const std::string por = minusculas(filtro.substr(0, igual)), valor = igual == std::string::npos ? "" : filtro.substr(igual + 1);
    std::string r;
    for (const DocumentoDemo& d : documentos_) {
        // NF-e and NFC-e answer for each other, so either type finds both; CT-e and MDF-e are
        // matched strictly.
        if (d.tipo != tipo && !(tipo == "nfe" && d.tipo == "nfce") && !(tipo == "nfce" && d.tipo == "nfe")) continue;
        // Values are compared as text, so a number asked for as "007" does not find "7". A filter
        // by "cnpj" takes every document of the type, whatever its value.
        const bool serve = (por == "lote" && d.lote == valor) || (por == "chave" && d.chave == valor) ||
                           ((por == "handle" || por == "idintegracao") && d.numero == valor) || por == "cnpj";
        if (!serve) continue;
        // The break goes between records only; the last one has none after it.
        if (!r.empty()) r += "\r\n";
        r += linha(d, campos);
    }
    if (r.empty())
        return excecao("EspdManNFeHandleNotFoundException",
                       "Nenhum documento encontrado para o filtro " + filtro);
    return r;
}

// A range voided: "protocol|102|" and the authority's text, which the NF-e form reads after the
// first comma of the rest and the CT-e form after its first blank. A refusal names the authority's
// rule after two commas, where both forms take the reason from.
std::string ServidorDocumentosDemo::inutiliza(const std::string& tipo, const httplib::Request& req) {
    const bool cte = tipo == "cte";
    const std::string serie = data::TrimText(parametro(req, "Serie"));
    const std::string textoInicial = data::TrimText(parametro(req, cte ? "CTIni" : "NFIni"));
    const std::string textoFinal = data::TrimText(parametro(req, cte ? "CTFin" : "NFFin"));
    const std::string justificativa = data::TrimText(parametro(req, "Justificativa"));
    // Commas here, not the usual delimiter: the reason must stand after the second one, so the
    // code and the name before it hold none.
    auto recusa = [](const std::string& cStat, const std::string& motivo) {
        return "EXCEPTION,EspdManInutilizacaoException," + cStat + " - " + motivo + kMarca;
    };
    // Anything but one to nine digits gives -1. The length limit also keeps std::stoll from
    // overflowing.
    auto numero = [](const std::string& t) -> long long {
        if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return -1;
        return std::stoll(t);
    };
    const long long inicial = numero(textoInicial), final_ = numero(textoFinal);
    // The -1 of an unreadable number is caught here too: as the start it is not above 0, and as
    // the end it is below the start.
    if (inicial <= 0 || final_ < inicial || serie.empty())
        return recusa("215", "Rejeição: Falha no schema XML - faixa de numeração ou série inválida");
    std::size_t caracteres = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are left
    // out. "ção" is five bytes but counts as three.
    for (unsigned char c : justificativa) caracteres += (c & 0xC0) != 0x80;
    if (caracteres < 15 || caracteres > 255)
        return recusa("215", "Rejeição: Falha no schema XML - a justificativa (xJust) deve ter de 15 a 255 caracteres");
    // Two ranges overlap when each starts no later than the other ends. With 10 to 20 voided, 15
    // to 30 is refused (10 <= 30 and 15 <= 20), while 21 to 30 passes because 21 is above 20.
    for (const InutilizacaoDemo& i : inutilizacoes_)
        if (i.tipo == tipo && i.serie == serie && i.inicial <= final_ && inicial <= i.final_)
            return recusa("256", "Rejeição: Uma " + nomeDoTipo(tipo) + " da faixa já está inutilizada na Base de dados da SEFAZ");
    for (const DocumentoDemo& d : documentos_) {
        const long long n = numero(d.numero);
        // The series is compared padded, so "1" and "001" are the same. A refused document leaves
        // its number free, but a cancelled one still holds it. A stored number that cannot be read
        // is -1 and lies below any valid range.
        if (d.tipo == tipo && d.situacao != "REJEITADA" && preenche(d.serie, 3) == preenche(serie, 3) && n >= inicial &&
            n <= final_)
            return recusa("241", "Rejeição: Um número da faixa já foi utilizado");
    }
    // The protocol is taken only after the checks have passed, so a refusal does not use up a
    // number.
    InutilizacaoDemo feita{tipo, serie, inicial, final_, protocoloNovo()};
    inutilizacoes_.push_back(feita);
    gravaEstado();
    // An NF-e gets "...|102|102,Inutilização..." and a CT-e "...|102|Inutilização...", because
    // each form cuts the text at a different place.
    return feita.protocolo + kD + "102" + kD + (cte ? "" : "102,") + "Inutilização de número homologado" + kMarca;
}

void ServidorDocumentosDemo::responde(const httplib::Request& req, httplib::Response& res) {
    // Held for the whole request, so requests are served one at a time, and a pointer from acha
    // stays good while the record is changed.
    std::lock_guard<std::mutex> trava(mutex_);
    pedidos_.push_back(req.method + " " + req.path);
    res.set_header("X-Zarvento-Demo", "servidor de documentos de demonstração");
    // "/ManagerAPIWeb/nfe/envia" starts with a slash, so its first part is empty, the type is at 2
    // and the operation at 3. Shorter paths leave them empty.
    const std::vector<std::string> partes = separa(req.path, '/');  // "", "ManagerAPIWeb", tipo, operação...
    const std::string tipo = partes.size() > 2 ? minusculas(partes[2]) : "";
    const std::string operacao = partes.size() > 3 ? minusculas(partes[3]) : "";
    const std::string nome = nomeDoTipo(tipo);
    auto texto = [&res](const std::string& corpo) { res.set_content(corpo, "text/plain; charset=utf-8"); };

    // The prints handed out by address.
    if (tipo == "arquivos" && partes.size() > 3) {
        const std::string arquivo = partes[3];
        const auto traco = arquivo.find('-');
        // The name is "type-key.pdf", as the imprime operation below builds it. Taking 44
        // characters after the dash leaves the extension out; without a dash the type is empty and
        // the name itself is read as the key.
        const std::string chave = arquivo.substr(traco == std::string::npos ? 0 : traco + 1, 44);
        res.set_content(pdfDoDocumento(traco == std::string::npos ? "" : arquivo.substr(0, traco), chave), "application/pdf");
        return;
    }
    if (tipo == "printmanager") return texto("OK");
    if (tipo == "mde") {
        // The supplier's documents are not held here: authorised, not exported.
        res.status = 202;
        return texto("Documento autorizado; o XML não está disponível no servidor de demonstração.");
    }
    // The batch comes either as a field named "arquivo" or as the plain body of the request.
    if (operacao == "envia") return texto(envia(tipo, req.has_param("arquivo") ? req.get_param_value("arquivo") : req.body));
    if (operacao == "consulta" || operacao == "consultaoffline") return texto(consulta(tipo, req));
    // Acknowledged without any effect on the state.
    if (operacao == "resolve" || operacao == "descarta" || operacao == "email" || operacao == "inccond") return texto("OK");
    if (operacao == "status")
        return texto("[Status]\r\nAMBIENTE=Homologação\r\nMODOATUAL=Normal\r\nSCAN=SVAN Ativo (servidor de demonstração)\r\n"
                     "NORMAL=SP01 Em operação (servidor de demonstração)\r\n[Estatística]\r\nEnviadas=" +
                     std::to_string(documentos_.size()) + "\r\n");
    if (operacao == "modo") {
        if (temParametro(req, "GETVENCIMENTOCERTIFICADO"))
            return texto(dataHora(std::chrono::system_clock::now() + std::chrono::hours(24 * 365)));
        if (temParametro(req, "GetConfig")) return texto("NumeroAutomatico=0");
        // A change of mode is acknowledged but not kept; a later question is still answered with
        // NORMAL.
        if (!parametro(req, "Modo").empty()) return texto("OK");
        if (req.has_param("ImprimirUnidadeTributada")) return texto("OK");
        return texto("NORMAL");
    }
    const std::string chave = [&] {
        for (const char* n : {"ChaveNota", "chaveNota", "Chave"}) {
            const std::string v = parametro(req, n);
            if (!v.empty()) return v;
        }
        return std::string();
    }();
    if (operacao == "xml" || operacao == "exportaxml") {
        // A document received here answers even when it has no stored XML, with the skeleton. The
        // database is asked only for a key not held in memory.
        if (DocumentoDemo* d = acha(chave)) {
            res.set_content(xmlDocumento(*d), "application/xml; charset=utf-8");
            return;
        }
        if (const std::string xml = xmlNFe(chave); !xml.empty()) {
            res.set_content(xml, "application/xml; charset=utf-8");
            return;
        }
        return texto(excecao("EspdManNFeHandleNotFoundException", "Documento " + chave + " não encontrado"));
    }
    if (operacao == "imprime") {
        const std::string url = minusculas(parametro(req, "url"));
        if (url == "1" || url == "true") {
            // The address repeats the host the client used, so that it can be reached from where
            // the client is; without that header it falls back to the local port. The file name
            // must keep the form the "arquivos" branch takes apart.
            const std::string endereco = req.has_header("Host") ? req.get_header_value("Host") : "127.0.0.1:" + std::to_string(porta_);
            return texto("http://" + endereco + "/ManagerAPIWeb/arquivos/" + tipo + "-" + chave + ".pdf");
        }
        if (minusculas(parametro(req, "ModoImpressao")) == "pdf") {
            res.set_content(pdfDoDocumento(tipo, chave), "application/pdf");
            return;
        }
        // With neither an address nor a PDF asked for, the print goes to the server's own printer
        // folder.
        return texto(imprimeNaImpressora(tipo, chave));
    }
    if (operacao == "cancela") {
        const std::string justificativa = parametro(req, "Justificativa");
        DocumentoDemo* d = acha(chave);
        if (!d) return texto(excecao("EspdManNFeHandleNotFoundException", "Documento " + chave + " não encontrado"));
        // The tax authority's schema: a justification of 15 to 255 characters (counted in characters).
        std::size_t caracteres = 0;
        // The same count as in inutiliza, by characters. It comes before any change, so a refused
        // cancellation leaves the record as it was.
        for (unsigned char c : justificativa) caracteres += (c & 0xC0) != 0x80;
        if (caracteres < 15)
            return texto(excecao("EspdManCancelamentoException", "Rejeição: Justificativa de cancelamento com menos de 15 caracteres"));
        // From here d must stay valid, so nothing may be added to documentos_ before the last use.
        // The state is saved after the three fields are set, which also keeps the sequence
        // protocoloNovo advanced.
        d->situacao = "CANCELADA";
        d->protocoloCancelamento = protocoloNovo();
        d->dataCancelamento = agora();
        gravaEstado();
        return texto(std::string("135") + kD + d->protocoloCancelamento + kD + "Evento registrado e vinculado a " + nome + kMarca);
    }
    if (operacao == "encerra") {
        DocumentoDemo* d = acha(chave);
        if (!d) return texto(excecao("EspdManNFeHandleNotFoundException", "Documento " + chave + " não encontrado"));
        // Closing follows the steps of a cancellation but asks for no justification.
        d->situacao = "ENCERRADA";
        d->protocoloEncerramento = protocoloNovo();
        d->dataEncerramento = agora();
        gravaEstado();
        return texto(std::string("135") + kD + d->protocoloEncerramento + kD + "Evento registrado e vinculado a MDF-e" + kMarca);
    }
    if (operacao == "inutiliza") return texto(inutiliza(tipo, req));
    // The body still has the exception form, so a client that reads only the text recognises the
    // failure.
    res.status = 404;
    texto(excecao("EspdManNotFoundException", "Operação desconhecida: " + req.path));
}

}  // namespace host::demo
