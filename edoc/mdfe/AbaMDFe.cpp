// The tab kind of the MDF-e tab: what the manager's buttons do when it shows, and the MDF-e steps of
// the cancellation, export and blocking rules of the other tabs.
#include <cctype>
#include <fstream>

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/TabKind.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/mdfe/ComunsMDFe.h"
#include "edoc/mdfe/PassosMDFe.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace edoc::mdfe {

namespace {

// Connects the MDF-e tab to the manager and to the cancellation module. The tab kind forwards the
// manager's buttons to MDF-e methods of the form, passing the current selection where one is
// needed. The free functions check selections, look for manifests that block another document and
// save a manifest's XML. RegistraMDFe installs all of this as callbacks, so it has to run before
// those callbacks are needed.
class AbaMDFe : public manager::TabKind {
public:
    std::string nome() const override { return "MDF-e"; }
    void envia(manager::TF_eDoc& f) override { f.transmitirMDFe(f.selecionarMDFe()); }
    void resolve(manager::TF_eDoc& f) override { f.resolverMDFes(f.selecionarMDFe()); }
    void atualizaStatus(manager::TF_eDoc& f) override { f.consultarStatusMDFe(); }
    void carregaModos(manager::TF_eDoc& f) override { f.carregarModosMDFe(); }
    // Code 2 asks for contingency and every other code falls back to normal mode.
    void alteraModo(manager::TF_eDoc& f) override {
        f.alterarModoMDFe(f.formaEmissaoMDFe().codigo == 2 ? "contingencia" : "normal");
    }
    TRetornoManager consulta(manager::TF_eDoc& f, const std::string& chave, double id) override {
        TRetornoManager r;
        f.consultarMDFe(chave, r, id);
        return r;
    }
};

// The state description of a manifest carrying the document that is neither in typing nor
// cancelled (any of them, not only the first); none when every carrying manifest is.
std::optional<std::string> manifestoAtivo(double idCte, double idNotaFiscal) {
    data::Query q("Q_MDFeDocumentos");
    q.SQL().SetText(sqlManifestosDoDocumento());
    q.ParamByName("ID_CTE").SetValue(data::Variant(idCte));
    q.ParamByName("ID_NOTA_FISCAL").SetValue(data::Variant(idNotaFiscal));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string s = texto(q, "SITUACAO_MDFE");
        if (!s.empty() && s != "D" && s != "C") return texto(q, "DESCRICAO_SITUACAO");
    }
    return std::nullopt;
}

// Only authorised or cancelled manifests have an XML to export.
void verificaSelecaoExportaXMLMDFe(data::DataSet& q) {
    std::string lista;
    bool algum = false;
    for (q.First(); !q.Eof(); q.Next()) {
        algum = true;
        const std::string s = texto(q, "SITUACAO_MDFE");
        // Only the first letter counts here. A blank state is refused like any other, and the
        // length test keeps s[0] from being read on empty text.
        if (!s.empty() && (s[0] == 'A' || s[0] == 'C')) continue;
        if (!lista.empty()) lista += ",";
        lista += texto(q, "NUMERO_MDFE");
    }
    // The cursor goes back before the checks because ui::Abort leaves the function; later code
    // then finds the query on its first row either way.
    q.First();
    if (!lista.empty()) {
        aviso("O(s) MDFe(s) " + lista +
              " selecionado(s) não podem ser exportados! Somente é permitido exportar XML de MDFes Autorizados ou "
              "Cancelados! ");
        ui::Abort();
    }
    if (!algum) {
        aviso("Atenção! Selecione uma MDFe para prosseguir! ");
        ui::Abort();
    }
}

// E-mail goes only for authorised or cancelled manifests, from the query's current row to its end.
void verificaSelecaoReenviarEmailMDFe(data::DataSet& q) {
    std::string lista;
    int linhas = 0;
    for (; !q.Eof(); q.Next()) {
        ++linhas;
        const std::string s = texto(q, "SITUACAO_MDFE");
        // The whole state must match, unlike the export check, which looks at the first letter
        // only. Refused numbers are gathered into one message, such as "101,103".
        if (s == "A" || s == "C") continue;
        if (!lista.empty()) lista += ",";
        lista += texto(q, "NUMERO_MDFE");
    }
    q.First();
    if (!lista.empty()) {
        aviso("Para a(s) mdfe(s) " + lista +
              " selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de MDFes Autorizadas "
              "ou Canceladas! ");
        ui::Abort();
    }
    if (linhas == 0) {
        aviso("Atenção! Selecione uma MDFe para prosseguir! ");
        ui::Abort();
    }
}

// The XML of one manifest saved as <folder>/<key>.xml. A key that is not letters and digits only
// is refused: it names the file.
void exportarXmlMDFe(manager::TF_eDoc& f, const std::string& chave, const std::string& pasta) {
    f.exibirLog("Recuperando XML", manager::corLogPreto);
    // Refusals thrown inside this block reach the handler below as well, so a bad key gives the
    // same dialog and button reset as a server or disk failure.
    try {
        if (chave.empty())
            throw ui::Error("Chave de acesso vazia.");
        for (char c : chave)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                throw ui::Error("Chave de acesso inválida: " + chave);
        const std::string xml = f.cliente().chamar(server::endpoint("mdfe.xml"), {{"chave", chave}});
        // The reply is checked before the file is opened, since opening truncates: a rejected
        // reply leaves an earlier export of the same key intact.
        server::validaException(xml, f.cliente().delimitador());
        std::string destino = pasta;
        // "/xml" and "/xml/" give the same path. An empty folder adds no slash, which would
        // otherwise point at the root; the file then goes to the current directory.
        if (!destino.empty() && destino.back() != '/') destino += "/";
        destino += chave + ".xml";
        std::ofstream out(destino, std::ios::binary | std::ios::trunc);
        out << xml;
        // Closing first flushes the buffer, so the test below also catches a write that fails only
        // at that point, such as on a full disk.
        out.close();
        if (!out) throw ui::Error("Não foi possível gravar " + destino);
    } catch (const ui::AgentFailure&) {
        // An AgentFailure passes through unchanged, without the dialog or the button reset.
        throw;
    } catch (const std::exception& e) {
        const std::string t = e.what();
        ui::MessageDlg("Problemas ao exportar XML!\r" + t, ui::mtError, {ui::mbOK});
        f.habilitaBotoes(true);
        // The caller still learns of the failure, but as a ui::Error carrying only the text; the
        // original exception type is lost.
        throw ui::Error(t);
    }
}

}  // namespace

// Assigning replaces whatever was installed, so a second call just sets the same steps again.
// Lambdas adapt the helpers that take no form and the form's own methods; exportarXmlMDFe is
// assigned directly.
void RegistraMDFe() {
    manager::InstalaTabKind(manager::TipoAba::MDFe, std::make_shared<AbaMDFe>());
    cancel::PassosCancelamento& p = cancel::passosCancelamento();
    p.selecionarMDFe = [](manager::TF_eDoc& f) -> data::Query& { return f.selecionarMDFe(); };
    p.reselecionarMDFe = [](manager::TF_eDoc& f, data::Query& q) { f.reselecionarMDFe(q); };
    p.verificaSelecaoExportaXMLMDFe = [](manager::TF_eDoc&, data::DataSet& q) { verificaSelecaoExportaXMLMDFe(q); };
    p.exportarXmlMDFe = exportarXmlMDFe;
    p.verificaSelecaoReenviarEmailMDFe = [](manager::TF_eDoc&, data::DataSet& q) {
        verificaSelecaoReenviarEmailMDFe(q);
    };
    // The NF-e id goes second and the CT-e id first in the line below. Both are doubles, so the
    // compiler would not notice a swap.
    p.mdfeBloqueiaNFe = [](double id) { return manifestoAtivo(0, id); };
    p.mdfeBloqueiaCTe = [](double id) { return manifestoAtivo(id, 0); };
    p.verificaSelecaoCancelamentoMDFe = [](manager::TF_eDoc& f, data::DataSet& q) {
        f.verificaSelecaoCancelamentoMDFe(q);
    };
    p.gerenciaCancelamentoMDFe = [](manager::TF_eDoc& f, data::Query& q) { f.gerenciaCancelamentoMDFe(q); };
    p.gerenciaReenvioEmailsMDFe = [](manager::TF_eDoc& f, data::Query& q) { f.gerenciaReenvioEmailsMDFe(q); };
    // gerenciarRomaneio calls this hook before showing the form, with the shipment number first
    // and the trip second.
    manager::ganchos().verificarMDFeViagem = [](manager::TF_eDoc& f, int romaneio, int viagem) {
        f.verificarMDFeViagem(romaneio, viagem);
    };
}

}  // namespace edoc::mdfe
