// The incoming-invoice lists of both generations.
#include "shell/module/Exports.h"
#include "shell/module/Modulo.h"
#include "shell/module/TelasModulo.h"

// The active-module check comes first, so if it raises, no form is created. The class name must
// match the registered one exactly.
void Ex_F_Nota_Entrada_Novo(void*, bool Modal) {
    shell::module::VerificaModuloAtivo();
    shell::module::ShowModuleForm(shell::module::CriaTela("TF_Nota_Entrada_Novo"), Modal);
}

void executa_nota_entrada(void*, bool Modal) {
    shell::module::VerificaModuloAtivo();
    shell::module::ShowModuleForm(shell::module::CriaTela("TF_Nota_Entrada"), Modal);
}
