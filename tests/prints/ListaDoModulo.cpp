#include "tests/prints/ListaDoModulo.h"

#include <gtest/gtest.h>

#include "database/Fixture.h"
#include "invoices/header/CabecalhoNotaEntrada.h"
#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/list/ServicosVizinhos.h"
#include "invoices/header/SubformulariosCabecalho.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "module/RegistroAreas.h"
#include "platform/data/FormatSettings.h"
#include "module/TelasModulo.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "shell/RegistroLayouts.h"
#include "shell/RegistroTelas.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "tests/invoices/AreaNotasRetirada.h"

namespace prints_teste {

ListaDoModulo::ListaDoModulo(Cenario& c, const std::string& exportacao) : c_(c) {
    module::RegistraAreas();
    // The look-up the module's start-up creates, which the print options use.
    if (!shell::forms::F_PesquisaGlobal2) {
        shell::forms::F_PesquisaGlobal2 = ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr);
        criouPesquisa_ = true;
    }
    // The clerk may work in the notes' companies, and the notes are whole as the list reads them: a
    // currency and an open status.
    database::Fixture fx(c.s());
    if (c.s().scalar("SELECT COUNT(*) FROM KORVA.EMPRESA_USUARIO").asInt() == 0)
        for (int e : {1, 4, 5})
            c.s().execute("INSERT INTO KORVA.EMPRESA_USUARIO (CODIGO_EMPRESA, USUARIO) VALUES (:E, USER)", {{"E", e}});
    if (c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = 1").asInt() == 0)
        fx.row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 1}, {"DESCRICAO", "REAL"}});
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_INDICE = 1, SITUACAO = 'A'");
    // The print options save the row through the list, which takes only active parties and categories.
    c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET ATIVA = 1");
    c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET SITUACAO = 'A'");
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ATIVA = 1");
    // Each carrier is an active entity of its own, and the notes name their document model.
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, ATIVA)"
                  " SELECT 900 + SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, 'J', 1 FROM KORVA_VEN.TRANSPORTADORA"
                  " WHERE ID_ENTIDADE IS NULL");
    c.s().execute(
        "UPDATE KORVA_VEN.TRANSPORTADORA SET ID_ENTIDADE = 900 + SEQUENCIAL_TRANSPORTADORA WHERE ID_ENTIDADE IS NULL");
    if (c.s().scalar("SELECT COUNT(*) FROM KORVA_FIS.MODELO_DOCUMENTO_EFD WHERE ID_MODELO_DOCUMENTO_EFD = 1").asInt() == 0)
        fx.row("KORVA_FIS.MODELO_DOCUMENTO_EFD",
               {{"ID_MODELO_DOCUMENTO_EFD", 1}, {"CODIGO", "01"}, {"DESCRICAO", "NOTA FISCAL"}});
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_MODELO_DOCUMENTO_EFD = 1");
    c.s().execute("DELETE FROM KORVA.CONFIG_KORVA");
    fx.row("KORVA.CONFIG_KORVA", {{"IMPRIME_NOTA_ENTRADA", exportacao}});
    anterior_ = ui::application().SetOnException([this](ui::Component*, const std::exception& e) {
        if (!dynamic_cast<const ui::EAbort*>(&e)) erros.push_back(e.what());
    });
    f = dynamic_cast<invoices::TF_Nota_Entrada_Novo*>(module::CriaTela("TF_Nota_Entrada_Novo"));
    module::ShowModuleForm(f, false);
    c.lida = &f->RDprint;
}

ListaDoModulo::~ListaDoModulo() {
    c_.lida = &c_.impressora;
    if (f) f->Free();
    ui::application().SetOnException(anterior_);
    if (criouPesquisa_) {
        shell::forms::F_PesquisaGlobal2->Free();
        shell::forms::F_PesquisaGlobal2 = nullptr;
    }
    // What the module's load installed for the list and its print path, taken back for the next test.
    shell::InstalaBuscaExportacao(nullptr);
    invoices::InstalaAcaoImpressaoLista({});
    invoices::InstalaGerenciarNFe({});
    invoices_teste::RetiraAreaNotas();
}

void ListaDoModulo::localiza(double numero, double chave) {
    ui::user::type(*f, "Word_Search", data::FloatToStr(numero));
    ui::user::press(*f, "btnLocaliza");
    int linha = 0;
    for (q().First(); !q().Eof(); q().Next())
        if (q().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat() == chave) linha = q().RecNo();
    ASSERT_GT(linha, 0) << "the note is listed";
    ui::user::pick(*f, "grd_NotasEntrada", linha);
}

void ListaDoModulo::imprime(const std::function<void(ui::Form&)>& opcoes, const std::optional<std::string>& impressora) {
    c_.agente.expectForm("TF_Nota_Entrada_Impressao", [opcoes](ui::Form& d) {
        if (opcoes) opcoes(d);
        ui::user::press(d, "B_OK");
    });
    if (impressora) c_.agente.expectPrinter(*impressora);
    ui::user::press(*f, "b_imprime_nota");
}

}  // namespace prints_teste
