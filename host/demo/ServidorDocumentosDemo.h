#pragma once
// The demo's stand-in for the company's document server ("Manager eDoc"): on 127.0.0.1, it answers
// the module's requests under "/ManagerAPIWeb/" as the server answers in its test environment
// (homologação). A sent document is authorised with a protocol number, or refused as the authority
// refuses an NF-e without its totals or its recipient; consults, cancellation,
// voiding, EPEC, the print (a PDF by address, or the server's printer, which leaves its pages as PDF
// files in a folder), the XML export, the certificate's due date and the mode and status
// requests of NF-e, NFC-e, CT-e, MDF-e and NFS-e answer alike. Every reply says it comes from the demo
// (the header "X-Zarvento-Demo" and the texts), and nothing leaves the machine. An NF-e it authorised
// is exported as its nfeProc (the NF-e as sent, with the protocol) and printed as its DANFE; so are
// the NF-e addressed to the company that its database holds (the documents a real server downloads
// from the authority for its installation). A CT-e and an MDF-e it authorised (the manager's batch:
// each document's main part and its other parts) are printed as their DACTE and DAMDFE, drawn from the
// block they were sent; a document it does not hold prints as the demo's page with its key. Its state (the documents, the voided ranges) belongs to
// the database it serves: kept in a folder beside it, so that another database starts clean.
//
//   host::demo::ServidorDocumentosDemo s;
//   int porta = s.inicia(0);          // a free port
//   ... KORVA_NFE.PARAMETROS: EDOC_HOST 127.0.0.1, EDOC_PORTA porta ...
//   s.para();                         // also done by the destructor
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/demo/DocumentoFiscalDemo.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace host::demo {

// What the server holds of one document it received.
struct DocumentoDemo {
    std::string tipo;          // "nfe", "nfce", "cte", "mdfe", "nfse"
    std::string chave;         // the access key (44 digits)
    std::string numero, serie;
    std::string situacao;      // AUTORIZADA, CANCELADA, ENCERRADA, REJEITADA
    std::string cStat, motivo; // a refusal's code and text (REJEITADA)
    std::string protocolo, dataAutorizacao;
    std::string protocoloCancelamento, dataCancelamento;
    std::string protocoloEncerramento, dataEncerramento;
    std::string lote;
    bool epec = false;
    std::string texto;         // the document's block of the TX2 batch, as sent
    std::string dhRecbto;      // the authorisation's XML date-time
    std::string xml;           // an authorised NF-e's nfeProc
};

// A range of numbers the server voided.
struct InutilizacaoDemo {
    std::string tipo, serie;
    long long inicial = 0, final_ = 0;
    std::string protocolo;
};

class ServidorDocumentosDemo {
public:
    ServidorDocumentosDemo();
    ~ServidorDocumentosDemo();
    ServidorDocumentosDemo(const ServidorDocumentosDemo&) = delete;
    ServidorDocumentosDemo& operator=(const ServidorDocumentosDemo&) = delete;

    // Listens on 127.0.0.1 (`porta` 0: a free one) and serves on a thread of its own; the port bound.
    // Throws std::runtime_error when the port cannot be bound.
    int inicia(int porta = 0);
    // Stops serving and waits for the thread.
    void para();
    int porta() const { return porta_; }
    // Where the server's printer leaves its pages: one PDF per print, named by the document's kind, its
    // key and the print's number ("nfe-<key>-1.pdf"). By default "impressora-demo" in the folder the
    // server was started from; the folder is made on the first print.
    void definePastaImpressora(const std::string& pasta);
    std::string pastaImpressora() const;
    // Told the file of each print the server's printer leaves (the program names it at its output).
    void aoImprimir(std::function<void(const std::string& arquivo)> aviso);
    // The demo database this server serves: its state is read from and kept in the folder beside it
    // (the database's path followed by "-edoc"), and the NF-e addressed to the company are read from
    // it (KORVA_FIS.MDE_XMLNFE). Without one the state lives in memory only.
    void defineBanco(const std::string& banco);
    // The folder of the state ("" without a database).
    std::string pastaEstado() const;

    // The documents received so far, in the order they came.
    std::vector<DocumentoDemo> documentos() const;
    // The requests served so far, as "METHOD path".
    std::vector<std::string> pedidos() const;
    // The ranges voided so far.
    std::vector<InutilizacaoDemo> inutilizacoes() const;

private:
    void responde(const httplib::Request& req, httplib::Response& res);
    std::string envia(const std::string& tipo, const std::string& arquivo);
    std::string consulta(const std::string& tipo, const httplib::Request& req);
    std::string inutiliza(const std::string& tipo, const httplib::Request& req);
    std::string imprimeNaImpressora(const std::string& tipo, const std::string& chave);
    std::string linha(const DocumentoDemo& d, const std::vector<std::string>& campos) const;
    DocumentoDemo* acha(const std::string& chave);
    std::string protocoloNovo();
    // The nfeProc of an NF-e the server authorised or the database holds; "" when it has none.
    std::string xmlNFe(const std::string& chave);
    // The print of a document: its DANFE when its NF-e is held, its DACTE or DAMDFE when the CT-e or
    // MDF-e was received, else the demo's page with the key.
    std::string pdfDoDocumento(const std::string& tipo, const std::string& chave);
    // The issuer registered for the installation: the database's company with NF-e parameters whose
    // CNPJ is the key's, else its first one; empty without a database.
    EmitenteDemo emitente(const std::string& chave);
    void carregaEstado();
    void gravaEstado() const;

    std::unique_ptr<httplib::Server> servidor_;
    std::thread thread_;
    std::atomic<bool> terminou_{false};
    int porta_ = 0;
    mutable std::mutex mutex_;
    std::vector<DocumentoDemo> documentos_;
    std::vector<std::string> pedidos_;
    std::vector<InutilizacaoDemo> inutilizacoes_;
    std::string pastaImpressora_;
    std::string banco_, pastaEstado_;
    std::function<void(const std::string&)> avisoImpressao_;
    int impressoes_ = 0;
    long long sequencia_ = 0;
};

// A one-page PDF that says it is the demo's print of the document `chave`.
std::string pdfDemonstracao(const std::string& titulo, const std::string& chave);

}  // namespace host::demo
