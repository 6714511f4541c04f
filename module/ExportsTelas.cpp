// The incoming-invoice lists of both generations, and the slip of a receivable title.
#include "module/Exports.h"
#include "bankslips/run/BoletoTituloReceber.h"
#include "module/Modulo.h"
#include "module/TelasModulo.h"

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
    bankslips::run::GeraBoletoTituloReceber(SequencialTitulo);
}

int zv_screen_refused() { return module::UltimaTelaRecusada() ? 1 : 0; }
