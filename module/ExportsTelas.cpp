// The incoming-invoice lists of both generations, and the slip of a receivable title.
#include "module/Exports.h"

#include <stdexcept>
#include <string>

#include "bankslips/run/BoletoTituloReceber.h"
#include "module/Modulo.h"
#include "module/TelasModulo.h"
#include "platform/data/FormatSettings.h"

namespace {

class BoletoNaoAberto : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

void Ex_F_Nota_Entrada_Novo(void*, bool Modal) {
    module::VerificaModuloAtivo();
    module::ShowModuleForm(module::CriaTela("TF_Nota_Entrada_Novo"), Modal);
}

void executa_nota_entrada(void*, bool Modal) {
    module::VerificaModuloAtivo();
    module::ShowModuleForm(module::CriaTela("TF_Nota_Entrada"), Modal);
}

void Ex_Boleto_Titulo_Receber(void*, double SequencialTitulo) {
    module::VerificaModuloAtivo();
    // The run swallows a failure to merge or open the slip, with no box: its caller must not take the
    // slip as shown.
    if (!bankslips::run::GeraBoletoTituloReceber(SequencialTitulo))
        throw BoletoNaoAberto("O boleto do título " + data::FloatToStr(SequencialTitulo) + " não pôde ser aberto.");
}

int zv_screen_refused() { return module::UltimaTelaRecusada() ? 1 : 0; }
