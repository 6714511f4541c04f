/*
 * Connects the part writers to the hooks that the NF-e generator calls, adapting the hook
 * arguments to what each writer expects. RegistraPartesTX2 must run before a text is generated,
 * because the generator skips an empty hook without an error.
 */
#include "edoc/tx2/RegistroPartesTX2.h"

#include <cctype>

#include "edoc/manager/U_eDoc.h"
#include "edoc/mdfe/tx2/TextoMDFe.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/VigenciaNotaTecnica.h"
#include "edoc/tx2/PagamentoTX2.h"
#include "edoc/tx2/PartesNFe.h"
#include "edoc/tx2/TextoNFe.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::tx2 {

namespace {

// The series as the header writes it; anything but digits is no series the check accepts.
int serieNumerica(const std::string& serie) {
    const std::string s = shell::AparaTexto(serie);
    // Nine digits fit a 32-bit int, so stoi cannot overflow. " 0925 " gives 925, while "92A" gives
    // 0, which the range check refuses.
    if (s.empty() || s.size() > 9) return 0;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    return std::stoi(s);
}

ContextoPagamentoNFe contextoDoGerenciador() {
    ContextoPagamentoNFe ctx;
    manager::TF_eDoc* f = manager::F_eDoc;
    if (!f) return ctx;
    ctx.rotuloAmbiente = f->lblAmbiente->Caption();
    // The callbacks keep the raw form pointer, so the context must not outlive the form.
    ctx.log = [f](const std::string& texto, ui::Color cor) { f->exibirLog(texto, cor); };
    ctx.voltarDigitacao = [f](double id) { f->setarSituacaoNFeDigitacao(id); };
    ctx.statusServidor = [f] { return f->cliente().chamar(server::endpoint("nfce.status")); };
    return ctx;
}

}  // namespace

void RegistraPartesTX2() {
    PecasNFe& p = pecasNFe();
    p.validarSerieEmitentePessoaFisica = [](int, const std::string& serie) {
        // The flag is fixed at true because the generator calls this hook only for TIPO_PESSOA
        // "F".
        validarSeriePessoaFisica(serieNumerica(serie), true);
    };
    p.incluirAutXMLNFe = [](LinhasTX2& l, int id) { incluirAutXMLNFe(l, id); };
    p.incluirExportacaoDocumentosItem = [](LinhasTX2& l, int id) { incluirExportacaoItemNFe(l, id); };
    p.incluirPagamentoNFe = [](LinhasTX2& l, int id) { PagamentoNFe(contextoDoGerenciador()).incluirPagamentoNFe(l, id); };
    server::instalaBuscaEmpresaModeloMDFe(mdfe::tx2::empresaModeloMDFeDoBanco);
}

}  // namespace edoc::tx2
