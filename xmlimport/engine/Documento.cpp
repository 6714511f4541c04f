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
DocumentoLigado nfe(Raiz& raiz, bool cpfEmitente) {
    auto& inf = raiz.NFe().infNFe();
    return {&raiz, cpfEmitente ? cnpjOuCpf(inf.emit()) : inf.emit().CNPJ(), cnpjOuCpf(inf.dest()), {}, {}};
}

// The taker's CNPJ by toma03/toma; only the CNPJ is read, so a taker known by its CPF gives "".
template <class InfCte, class Toma03>
std::string tomador(InfCte& inf, Toma03& toma03, std::string& tipo) {
    // The 2.00 model knows the group as toma03; later layouts call it toma3, which binds as a plain
    // node. Its value goes into the model's own group so that everything after reads one place.
    if (xml::bind::BoundNode* toma3 = inf.ide().findChild("toma3")) {
        if (xml::bind::BoundNode* t = toma3->findChild("toma")) {
            const std::string v = t->text();
            if (!v.empty()) toma03.set_toma(v);
        }
    }
    const std::string toma = toma03.toma();
    if (toma == "1") {
        tipo = "Expedidor";
        return inf.exped().CNPJ();
    }
    if (toma == "2") {
        tipo = "Recebedor";
        return inf.receb().CNPJ();
    }
    if (toma == "3") {
        tipo = "Destinatario";
        return inf.dest().CNPJ();
    }
    if (toma == "4") {
        tipo = "Tomador";
        return inf.ide().toma4().CNPJ();
    }
    tipo = "Remetente";
    return inf.rem().CNPJ();
}

template <class Raiz>
DocumentoLigado cte(Raiz& raiz) {
    auto& inf = raiz.CTe().infCte();
    DocumentoLigado d{&raiz, {}, cnpjOuCpf(inf.dest()), {}, {}};
    d.cnpjEmitente = inf.emit().CNPJ();
    d.cnpjTomador = tomador(inf, inf.ide().toma03(), d.tipoTomador);
    return d;
}

}  // namespace

DocumentoLigado LigaNFe(ModeloNFe modelo, xml::bind::BoundDocument& doc) {
    switch (modelo) {
        case ModeloNFe::Nfe400: return nfe(nfe400::BindNfeProc400(doc), true);
        case ModeloNFe::Nfe310: return nfe(nfe310::BindNfeProc310(doc), true);
        case ModeloNFe::Nfe200: return nfe(nfe200::BindNfeProc200(doc), false);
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
