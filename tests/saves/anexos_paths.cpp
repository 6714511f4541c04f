// Attachments walked through every failure point: the row and the file's bytes, both or neither, and
// the dialog still holding the chosen file when the save failed.
#include <filesystem>
#include <fstream>
#include <memory>

#include "../payables/CenarioTitulo.h"
#include "CenarioCabecalho.h"
#include "Caminhos.h"
#include "Conferencias.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "platform/ui/Actions.h"

namespace fs = std::filesystem;
using namespace zvtest::faults;
namespace faults = zvtest::faults;

namespace saves_teste {

namespace {

const char kConteudo[] = "%PDF-1.4 anexo\n\x01\xff";

// The file the user picks, in a folder of its own.
struct ArquivoEscolhido {
    ArquivoEscolhido() {
        fs::create_directories(pasta);
        std::ofstream(caminho, std::ios::binary) << std::string(kConteudo, sizeof kConteudo - 1);
    }
    ~ArquivoEscolhido() { fs::remove_all(pasta); }
    fs::path pasta = fs::temp_directory_path() / ("zv_saves_anexo_" + std::to_string(::getpid()));
    std::string caminho = (pasta / "contrato.pdf").string();
};

// The one attachment row of `tabela` stored whole: its name, description and bytes.
std::string anexoGravado(db::Session& s, const std::string& tabela, const std::string& descricao) {
    faults::Pause quiet;
    const auto r = s.query("SELECT NOME_ARQUIVO, DESCRICAO, ARQUIVO FROM " + tabela);
    if (r.rows.size() != 1) return "its one row (" + std::to_string(r.rows.size()) + ")";
    if (r.rows[0][0].asString() != "contrato.pdf" || r.rows[0][1].asString() != descricao) return "the typed values";
    if (r.rows[0][2].isNull()) return "the file's bytes";
    const db::Blob& b = r.rows[0][2].asBlob();
    if (std::string(b.begin(), b.end()) != std::string(kConteudo, sizeof kConteudo - 1)) return "the file's whole bytes";
    return "";
}

// The attachment dialog's save: after a failure the row still holds the file's name and the typed
// description and the dialog the chosen file (`naTela`); after the save the row and the bytes are stored.
Attempt gravaAnexo(db::Session& s, shell::forms::DetailGridBase& d, data::Query& q, const std::string& naTela,
                   const std::string& caminho, const std::string& tabela, const std::string& descricao) {
    return gravaRegistro(
        s, d, q,
        [&q, &naTela, caminho, descricao]() -> std::string {
            if (q.FieldByName("NOME_ARQUIVO").AsString() != "contrato.pdf" || q.FieldByName("DESCRICAO").AsString() != descricao)
                return "the typed values are gone";
            return naTela == caminho ? "" : "the chosen file is forgotten";
        },
        [&s, tabela, descricao] { return anexoGravado(s, tabela, descricao); });
}

}  // namespace

// A new attachment of an open invoice, from the header's record dialog.
WalkReport anexoNota(const Variant& v) {
    if (v.onFile) installDiskShim();
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        invoices_teste::AreaDoModulo area;
        ArquivoEscolhido escolhido;
        Arquivo arquivo;
        std::unique_ptr<invoices_teste::CenarioCabecalho> cenario =
            v.onFile ? std::make_unique<invoices_teste::CenarioCabecalho>(arquivo.path, false)
                     : std::make_unique<invoices_teste::CenarioCabecalho>();
        auto& k = *cenario;
        k.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
            auto& d = static_cast<invoices::TF_Nota_Entrada_Detalhe_Anexos_Novo&>(*f.F_Nota_Entrada_Detalhe_Anexos_Novo);
            f.ReabreDaNota(f.Q_NotaEntradaAnexos);
            data::Query& q = f.Q_NotaEntradaAnexos;
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Anexos_Novo", [&](ui::Form&) {
                k.c.agente.expectFile(ui::FileDialogKind::Open, escolhido.caminho);
                ui::user::press(d, "B_Anexo");
                q.FieldByName("DESCRICAO").SetAsString("CONTRATO");
                Attempt a = gravaAnexo(k.s(), d, q, d.arquivoAnexado, escolhido.caminho, "KORVA_MAT.NOTA_ENTRADA_ANEXOS", "CONTRATO");
                body(a);
                fechaSemGravar(d);
            });
            d.NovoRegistro(q);
        });
    });
}

// A new attachment of a stored payable title, from the title's record dialog.
WalkReport anexoTitulo(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        payables_teste::DialogosArea dialogos;
        ArquivoEscolhido escolhido;
        payables_teste::Cenario c;
        const double k = c.titulo();
        c.abre(k);
        c.q().Edit();
        auto& d = c.detalhe();
        d.ReabreAnexos();
        ui::user::tab(d, "tabAnexos");
        data::Query& q = d.Q_TituloPagarAnexos;
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Anexos", [&](ui::Form& tela) {
            auto& a_ = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe_Anexos&>(tela);
            ui::user::type(a_, "edtDescricao", "Contrato");
            c.agente.expectFile(ui::FileDialogKind::Open, escolhido.caminho);
            ui::user::press(a_, "B_Anexo");
            Attempt a = gravaAnexo(c.s(), a_, q, a_.arquivoAnexado, escolhido.caminho, "KORVA_FIN.TITULO_PAGAR_ANEXOS", "Contrato");
            body(a);
            fechaSemGravar(a_);
        });
        ui::user::press(d, "B_AdicionaAnexos");
    });
}

}  // namespace saves_teste
