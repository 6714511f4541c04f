#pragma once
// A file fetched from an address another system gave us (the document server's XML or PDF links),
// checked on its way: http or https only (never file: or any other scheme), TLS verified, no
// redirect followed, a size limit, the caller's content check, written into this process's private
// temporary folder (sys::processTempFolder) and removed when the caller lets it go.
//
//   edoc::cancel::OpcoesDownload o;
//   o.nomeArquivo = "123.xml";
//   o.confereConteudo = [](const std::string& c) { return c.find('<') != std::string::npos; };
//   edoc::cancel::ArquivoBaixado a = edoc::cancel::baixarVerificado(endereco, o);
//   gravar(a.conteudo());                               // a.caminho() while it lives
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/net/HttpOptions.h"

namespace edoc::cancel {

// A refused or failed download: the text says why, without the address's credentials.
class DownloadRecusado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OpcoesDownload {
    std::size_t limiteBytes = 20u * 1024u * 1024u;
    // True when the bytes are what the caller expects (an XML, a PDF); none: any content.
    std::function<bool(const std::string& conteudo)> confereConteudo;
    // The file's name in the temporary folder; only its last part is used. Empty: "download".
    std::string nomeArquivo;
    net::HttpOptions http;
};

// The downloaded file; removed from the disk when the object goes.
class ArquivoBaixado {
public:
    ArquivoBaixado(std::string caminho, std::string conteudo);
    ~ArquivoBaixado();
    ArquivoBaixado(ArquivoBaixado&& o) noexcept;
    ArquivoBaixado& operator=(ArquivoBaixado&&) = delete;
    ArquivoBaixado(const ArquivoBaixado&) = delete;

    const std::string& caminho() const { return caminho_; }
    const std::string& conteudo() const { return conteudo_; }

private:
    std::string caminho_, conteudo_;
};

// Raises DownloadRecusado for a scheme other than http/https, a non-2xx reply (redirects included),
// a body (or announced length) over the limit, or content the check refuses; nothing is left on the
// disk then. Transport errors of the HTTP client pass as they are.
ArquivoBaixado baixarVerificado(const std::string& endereco, const OpcoesDownload& opcoes);

}  // namespace edoc::cancel
