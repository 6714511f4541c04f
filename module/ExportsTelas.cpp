// The incoming-invoice lists of both generations.
#include "module/Exports.h"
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

int zv_screen_refused() { return module::UltimaTelaRecusada() ? 1 : 0; }
