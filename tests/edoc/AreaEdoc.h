#pragma once
// The manager's area as the host composes it (edoc::RegistraArea), for a test whose screen reaches
// what the area's entry installs: its dialogs, the printer preference, the tab kinds, the other kinds'
// steps (a test that needs one kind's registration takes the whole area, as the host never registers
// a kind alone). Every registry the entry fills is put back when the scope ends: those that can be
// read as they were before, the others (the tab kinds, the insurer's client, the MDF-e look-up) to
// none installed, which is how a test starts; so the next test starts as before.
#include "edoc/RegistroArea.h"
#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/cte/AverbacaoSeguro.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/TabKind.h"
#include "edoc/nfe/PassosNFe.h"
#include "edoc/nfse/PassosNFSe.h"
#include "edoc/pos/SatPDV.h"
#include "edoc/server/VigenciaNotaTecnica.h"
#include "edoc/shipment/Expedicao.h"
#include "edoc/tx2/PagamentoTX2.h"
#include "edoc/tx2/ServicosTX2.h"
#include "edoc/tx2/TextoNFe.h"
#include "invoices/list/ServicosVizinhos.h"

namespace edoctest {

class AreaEdoc {
public:
    AreaEdoc() { edoc::RegistraArea(); }
    ~AreaEdoc() {
        edoc::manager::ganchos() = ganchos_;
        edoc::cancel::passosCancelamento() = cancelamento_;
        edoc::nfe::passosNFe() = nfe_;
        edoc::nfse::passosNFSe() = nfse_;
        edoc::shipment::clientesExpedicao() = expedicao_;
        edoc::tx2::pecasNFe() = pecas_;
        edoc::tx2::consultasCupom() = cupom_;
        edoc::tx2::instalaLeitorStatusNFe(nullptr);
        for (auto aba : {edoc::manager::TipoAba::MDFe, edoc::manager::TipoAba::CTe, edoc::manager::TipoAba::NFSe,
                         edoc::manager::TipoAba::Notas})
            edoc::manager::InstalaTabKind(aba, nullptr);
        invoices::InstalaGerenciarNFe({});
        invoices::InstalaAcaoImpressaoLista({});
        edoc::pos::fabricaSAT() = sat_;
        edoc::pos::substituiCaracteresSAT() = caracteresSAT_;
        edoc::cte::instalaEnvioAverbacao(nullptr);
        edoc::server::instalaBuscaEmpresaModeloMDFe({});
    }
    AreaEdoc(const AreaEdoc&) = delete;
    AreaEdoc& operator=(const AreaEdoc&) = delete;

private:
    // Taken before the entry runs.
    edoc::manager::Ganchos ganchos_ = edoc::manager::ganchos();
    edoc::cancel::PassosCancelamento cancelamento_ = edoc::cancel::passosCancelamento();
    edoc::nfe::PassosNFe nfe_ = edoc::nfe::passosNFe();
    edoc::nfse::PassosNFSe nfse_ = edoc::nfse::passosNFSe();
    edoc::shipment::ClientesExpedicao expedicao_ = edoc::shipment::clientesExpedicao();
    edoc::tx2::PecasNFe pecas_ = edoc::tx2::pecasNFe();
    edoc::tx2::ConsultasCupom cupom_ = edoc::tx2::consultasCupom();
    edoc::pos::FabricaSAT sat_ = edoc::pos::fabricaSAT();
    edoc::pos::SubstituiCaracteres caracteresSAT_ = edoc::pos::substituiCaracteresSAT();
};

}  // namespace edoctest
