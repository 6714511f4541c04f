#include "xmlimport/engine/Documento.h"

#include "fiscalxml/cte104.h"
#include "fiscalxml/cte200.h"
#include "fiscalxml/nfe200.h"
#include "fiscalxml/nfe310.h"
#include "fiscalxml/nfe400.h"

namespace xmlimport::engine {

namespace {

template <class Parte>
std::string cnpjOuCpf(Parte& p) {
    std::string cnpj = p.CNPJ();
    return cnpj.empty() ? p.CPF() : cnpj;
}

template <class Raiz>
DocumentoLigado nfe(Raiz& raiz) {
    auto& inf = raiz.NFe().infNFe();
    return {&raiz, cnpjOuCpf(inf.emit()), cnpjOuCpf(inf.dest())};
}

template <class Raiz>
DocumentoLigado cte(Raiz& raiz) {
    auto& inf = raiz.CTe().infCte();
    return {&raiz, inf.emit().CNPJ(), cnpjOuCpf(inf.dest())};
}

}  // namespace

DocumentoLigado LigaNFe(ModeloNFe modelo, xml::bind::BoundDocument& doc) {
    switch (modelo) {
        case ModeloNFe::Nfe400: return nfe(nfe400::BindNfeProc400(doc));
        case ModeloNFe::Nfe310: return nfe(nfe310::BindNfeProc310(doc));
        case ModeloNFe::Nfe200: return nfe(nfe200::BindNfeProc200(doc));
    }
    return {};
}

DocumentoLigado LigaCTe(ModeloCTe modelo, xml::bind::BoundDocument& doc) {
    switch (modelo) {
        case ModeloCTe::Cte200: return cte(cte200::BindCteProc200(doc));
        case ModeloCTe::Cte104: return cte(cte104::BindCteProc104(doc));
    }
    return {};
}

}  // namespace xmlimport::engine
