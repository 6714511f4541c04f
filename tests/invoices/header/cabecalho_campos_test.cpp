// The header's own fields on the real header: the document model with its transport and energy tabs,
// the series format, the dates an occurrence bulletin locks, the issuer by code or CNPJ with its
// activity check, the company, the CT-e carrier that follows the issuer, and the coded value fields.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioCabecalho.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/DBText.h"
#include "platform/ui/PageControl.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "shell/forms/C_PesquisaGlobal5.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrOk;

namespace {

// Reads and writes the header's record directly. Nothing is typed, so the entry and exit steps of
// the field's edit do not run.
data::Field& campo(TF_Nota_Entrada_Detalhe_Novo& f, const char* nome) { return f.Registro().FieldByName(nome); }

// Goes through the edit, so leaving it applies the model. The result of digita is ignored here: a
// test that expects a refusal has to check the focus or the fields.
void modelo(TF_Nota_Entrada_Detalhe_Novo& f, const char* codigo) { digita(f, f.edtModelo->Name(), codigo); }

// Clicks the tabs the control lies on, outermost first, as a clerk does to reach it.
void abaDe(ui::Form& f, ui::Control* c) {
    // The walk goes from the control up to the form and therefore meets the innermost tab first.
    // Inserting at the front turns this round, so an outer tab is opened before the one inside it.
    std::vector<ui::TabSheet*> abas;
    for (ui::Control* p = c; p; p = p->Parent())
        if (auto* t = dynamic_cast<ui::TabSheet*>(p)) abas.insert(abas.begin(), t);
    // A tab already showing is not clicked: the click would take the focus and run the exit of the edit
    // a refusal kept it on.
    for (ui::TabSheet* t : abas)
        if (t->PageControl_()->ActivePage() != t) ui::user::tab(f, t->Name());
}

// Types into a control on whatever tab it lies and leaves it; false when its exit refused.
bool digitaNaAba(ui::Form& f, ui::Control* c, const std::string& texto) {
    // The tab has to be opened first, since the control may lie on one that is not showing. The
    // two steps stay in this order because clicking a tab moves the focus.
    abaDe(f, c);
    return digita(f, c->Name(), texto);
}

// Two supplier codes under one CNPJ (the second of an inactive entity), a supplier of country 55 and
// carriers for the CT-e issuer.
void cadastros(db::Session& s) {
    // Entities are inserted first because suppliers and carriers refer to them. All four suppliers
    // have situation 'A', so 902 and 904 are inactive only through ATIVA = 0 on their entities.
    // Carrier 71 shares entity 61 with supplier 901, while carrier 72 belongs to entity 1. These
    // numbers are used throughout the tests below.
    for (const char* sql : {
             "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, ATIVA) VALUES"
             " (61, 901, 'FILIAL NORTE', '99888777000166', 1), (62, 902, 'FILIAL SUL', '99888777000166', 0),"
             " (63, 903, 'IMPORTADORA BR', '11111111000191', 1), (64, 904, 'INATIVA LTDA', '22222222000191', 0)",
             "INSERT INTO KORVA_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (2, 55, 'BRASIL (DDI)')",
             "INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, SITUACAO, ID_ENTIDADE, ID_PAIS) VALUES"
             " (901, 'FILIAL NORTE', '99888777000166', 'PA', 'A', 61, 1), (902, 'FILIAL SUL', '99888777000166', 'RS', 'A', 62, 1),"
             " (903, 'IMPORTADORA BR', '11111111000191', 'SP', 'A', 63, 2), (904, 'INATIVA LTDA', '22222222000191', 'SP', 'A', 64, 1)",
             "INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, PLACA_VEICULO, UF_PLACA)"
             " VALUES (71, 'FILIAL NORTE', 61, 'ABC1D23', 'PA'), (72, 'OUTRA TRANSPORTADORA', 1, 'XYZ9876', 'SP')",
         })
        s.execute(sql);
}

}  // namespace

TEST(InvoicesCabecalhoCampos, UnknownModelWarnsAndKeepsTheFocus) {
    CenarioCabecalho k;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // Queued before the model is typed, because the warning opens while the edit is being
        // left.
        k.c.agente.expectMessage(ui::mtWarning, "Modelo do Documento inválido ou não cadastrado!", {mrOk}, mrOk);
        modelo(f, "99");
        // The typed code and the model's id are separate fields. A refused code leaves the id
        // empty, so the invoice is tied to no model although the text remains.
        EXPECT_TRUE(campo(f, "ID_MODELO_DOCUMENTO_EFD").IsNull());
        EXPECT_EQ(campo(f, "CODIGO_MODELO_DOCUMENTO").AsString(), "99") << "the typed code stays";
        EXPECT_EQ(f.ActiveControl(), f.edtModelo);
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    EXPECT_TRUE(k.c.agente.done());
}

TEST(InvoicesCabecalhoCampos, LeavingTransportModelsHidesTheTabAndClearsTheFreight) {
    CenarioCabecalho k;
    // The insert takes effect only when modality '01' is not there yet, so the test works whether
    // or not the base data already has it.
    k.s().execute("INSERT INTO KORVA_MAT.MODALIDADE_TRANSPORTE (ID_MODALIDADE_TRANSPORTE, CODIGO_MODALIDADE_TRANSPORTE, DESCRICAO,"
                  " UTILIZA_PLACA) SELECT 91, '01', 'RODOVIARIO', 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM"
                  " KORVA_MAT.MODALIDADE_TRANSPORTE WHERE CODIGO_MODALIDADE_TRANSPORTE = '01')");
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        modelo(f, "57");
        EXPECT_TRUE(f.tsTransporte->TabVisible);
        EXPECT_EQ(campo(f, "ID_MODELO_DOCUMENTO_EFD").AsFloat(), 57);
        // The clerk picks the freight modality and types the transport modality on the transport tab.
        abaDe(f, f.cbTipoFrete);
        digita(f, "cbTipoFrete", "0 - CONTRATACAO DO FRETE POR CONTA DO REMETENTE (CIF)");
        digitaNaAba(f, f.edtModalidade, "01");
        // Both values are asserted as filled. Otherwise the check for empty fields after the
        // change of model would pass without anything having been cleared.
        ASSERT_EQ(campo(f, "TIPO_FRETE").AsString(), "C");
        ASSERT_EQ(campo(f, "DESCRICAO_MODALIDADE_TRANSP").AsString(), "RODOVIARIO");
        modelo(f, "55");
        EXPECT_FALSE(f.tsTransporte->TabVisible);
        for (const char* c : {"TIPO_FRETE", "CODIGO_MODALIDADE_TRANSPORTE", "DESCRICAO_MODALIDADE_TRANSP"})
            EXPECT_TRUE(campo(f, c).IsNull()) << c;
        EXPECT_EQ(campo(f, "DESCRICAO_MODELO_DOCUMENTO").AsString(), "NOTA FISCAL ELETRONICA");
        // The header remembers the last model applied, and this must follow the change from 57 to
        // 55.
        EXPECT_EQ(f.v_codigo_modelo_documento_old, "55");
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

TEST(InvoicesCabecalhoCampos, UtilityBillModelsShowEnergyWithTheCompanyDefaults) {
    CenarioCabecalho k;
    k.s().execute("INSERT INTO KORVA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, ELETRONICO)"
                  " VALUES (6, '06', 'NOTA FISCAL DE ENERGIA', 0), (29, '29', 'NOTA FISCAL DE AGUA', 0)");
    // The company's defaults, 3 and 2, are what an invoice without codes of its own is expected to
    // take over.
    k.s().execute("INSERT INTO KORVA_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO)"
                  " VALUES (1, 3, 2)");
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        modelo(f, "29");
        EXPECT_TRUE(f.tsEnergia->TabVisible);
        EXPECT_EQ(campo(f, "CODIGO_TIPO_LIGACAO").AsFloat(), 3);
        EXPECT_EQ(campo(f, "CODIGO_GRUPO_TENSAO").AsFloat(), 2);
        // A code of the invoice's own, picked in the energy tab's list, is kept.
        ASSERT_TRUE(f.qryTipoLigacao.Locate("CODIGO", data::Variant(1.0)));
        digitaNaAba(f, f.cmbTipoLigacao, f.qryTipoLigacao.FieldByName("DESCRICAO").AsString());
        ASSERT_EQ(campo(f, "CODIGO_TIPO_LIGACAO").AsFloat(), 1);
        modelo(f, "06");
        // Going from 29 to 06 applies a utility model again. The default 3 must not replace the 1
        // that was picked.
        EXPECT_EQ(campo(f, "CODIGO_TIPO_LIGACAO").AsFloat(), 1);
        modelo(f, "55");
        EXPECT_FALSE(f.tsEnergia->TabVisible);
        // Leaving the utility models discards both codes, the picked one as well as the one that
        // came from the defaults.
        EXPECT_EQ(campo(f, "CODIGO_TIPO_LIGACAO").AsFloat(), 0);
        EXPECT_EQ(campo(f, "CODIGO_GRUPO_TENSAO").AsFloat(), 0);
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

TEST(InvoicesCabecalhoCampos, SeriesTakesTheModelsFormatAndOwnIssueLocksTheKey) {
    CenarioCabecalho k;
    // With the format '000' a typed series of 1 has to become 001.
    k.s().execute("UPDATE KORVA_FIS.MODELO_DOCUMENTO_EFD SET FORMATO_SERIE = '000' WHERE CODIGO = '55'");
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPRIME_NOTA_DEVOLUCAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // The model's format is read as the category is applied: the clerk types the category (of model 55) after
        // the model.
        modelo(f, "55");
        digita(f, "DBEdit28", "1");
        digita(f, f.edtSerie->Name(), "1");
        EXPECT_EQ(campo(f, "SERIE").AsString(), "001");
        EXPECT_TRUE(f.edtChaveAcesso->Enabled());
        EXPECT_TRUE(f.ChaveAcessoHabilitada());
        // A category that prints its own note (here category 4 made so), then the model again.
        digita(f, "DBEdit28", "4");
        // The flag must have reached the invoice from category 4 before the model is typed again,
        // since the lock checked below depends on it.
        ASSERT_EQ(campo(f, "IMPRIME_NOTA").AsInteger(), 1);
        // Typing the same model again makes the header decide anew whether the key can be edited,
        // now that the note is one the company prints itself.
        modelo(f, "55");
        EXPECT_FALSE(f.edtChaveAcesso->Enabled());
        EXPECT_EQ(f.edtChaveAcesso->Color_, ui::clMenu);
        EXPECT_FALSE(f.ChaveAcessoHabilitada()) << "the list's key checks pass an own-issued note over";
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

// Return invoice 23 of a category that asks for occurrence bulletins and prints the return note: with no
// bulletin linked the dates stay writable and the products start from zero; once one is linked both are
// refused.
TEST(InvoicesCabecalhoCampos, LinkedBulletinLocksTheEntryDate) {
    CenarioCabecalho k;
    // The category is found through invoice 23 itself, so both flags are set on the right one
    // whatever its number is.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1, IMPRIME_NOTA_DEVOLUCAO = 1"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 23)");
    // A value other than zero is needed here, as the test has to see the products' total being
    // reset and the former 120 being kept aside.
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 120 WHERE SEQUENCIAL_NOTA_ENTRADA = 23");
    k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // No bulletin yet: the date stays writable, silently.
        entra(f, f.edtDataEntrada->Name());
        // The edit must not be locked merely because the category asks for bulletins: it takes a
        // bulletin that is actually linked.
        EXPECT_FALSE(f.edtDataEntrada->ReadOnly);
        // Without bulletins the products' value starts from zero (kept as the original does it).
        entra(f, f.edtTotalProdutos->Name());
        EXPECT_EQ(campo(f, "TOTAL_PRODUTOS").AsFloat(), 0);
        // The value from before the reset is kept in this member, so the 120 is not lost when the
        // field becomes 0.
        EXPECT_EQ(f.old_total_produtos, 120);
    });
    // The bulletin is tied to invoice 23 and to order 7, and the outgoing note inserted next
    // belongs to the same order. The header is closed at this point and opened again below, so
    // that it loads the bulletin.
    k.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO, DATA,"
                  " GERA_RECEPCAO_FISICA, CODIGO_CLIENTE, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA) VALUES (7, 7, 'P', SYSDATE, 0, 501, 1, 23)");
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_CLIENTE, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO)"
                  " VALUES (7, 7, 501, 1, 7)");
    k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // If the bulletin had not been loaded, the expected warnings could not come, so this is
        // settled first.
        ASSERT_FALSE(f.Q_BO.IsEmpty());
        k.c.agente.expectMessage(ui::mtWarning,
                                 "Não é possível alterar a \"Data de Entrada\", pois existe Boletim de Ocorrencia vinculado na "
                                 "Nota de Entrada ",
                                 {mrOk}, mrOk);
        entra(f, f.edtDataEntrada->Name());
        // Besides giving the warning, entering the date turns the edit read-only, in contrast to
        // the first opening.
        EXPECT_TRUE(f.edtDataEntrada->ReadOnly);
        k.c.agente.expectMessage(ui::mtWarning,
                                 "Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na "
                                 "Nota de Entrada ",
                                 {mrOk}, mrOk);
        entra(f, f.edtTotalProdutos->Name());
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

TEST(InvoicesCabecalhoCampos, SharedCnpjOpensTheChoiceAndEveryPathChecksTheEntity) {
    CenarioCabecalho k;
    cadastros(k.s());
    Pesquisa5 pesquisa;
    const std::string inativo =
        "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // The supplier code is cleared before the CNPJ is typed, so each attempt starts without a
        // supplier and has to search again, even when the same CNPJ is repeated.
        auto porCnpj = [&](const char* cnpj) {
            campo(f, "CODIGO_FORNECEDOR").Clear();
            digita(f, f.edtCNPJFornecedor->Name(), cnpj);
        };
        // Cancel: the supplier stays empty.
        k.c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) {
            // Both suppliers are offered although 902 is inactive. The list does not leave it out,
            // and the refusal comes after the choice.
            EXPECT_EQ(static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query.RecordCount(), 2);
            ui::user::press(d, "B_Cancela");
        });
        porCnpj("99888777000166");
        EXPECT_TRUE(campo(f, "CODIGO_FORNECEDOR").IsNull());
        // Cancelling leaves the typed CNPJ in place, so the clerk can leave the edit again or
        // correct it.
        EXPECT_EQ(campo(f, "CGC_FORNECEDOR").AsString(), "99888777000166");
        // The active one.
        auto escolhe = [](double codigo) {
            // The code is captured by value because the handler runs later, when the look-up
            // opens, after escolhe has returned.
            return [codigo](ui::Form& d) {
                auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
                ASSERT_TRUE(p.Query.Locate("Código", data::Variant(codigo)));
                ui::user::press(d, "B_OK");
            };
        };
        k.c.agente.expectForm("TF_PesquisaGlobal5", escolhe(901));
        porCnpj("99888777000166");
        EXPECT_EQ(campo(f, "CODIGO_FORNECEDOR").AsFloat(), 901);
        EXPECT_EQ(campo(f, "RAZAO_SOCIAL_FORNECEDOR").AsString(), "FILIAL NORTE");
        EXPECT_EQ(campo(f, "UF_CLIENTE_FORNECEDOR").AsString(), "PA");
        // The inactive one is refused on this path too.
        k.c.agente.expectForm("TF_PesquisaGlobal5", escolhe(902));
        // The refusal follows the look-up, so it is queued behind the form. The focus then has to
        // go back to the CNPJ edit with no supplier taken over.
        k.c.agente.expectMessage(ui::mtError, inativo, {mrOk}, mrOk);
        porCnpj("99888777000166");
        EXPECT_EQ(f.ActiveControl(), f.edtCNPJFornecedor);
        EXPECT_TRUE(campo(f, "CODIGO_FORNECEDOR").IsNull());
        // And on the single-row path.
        k.c.agente.expectMessage(ui::mtError, inativo, {mrOk}, mrOk);
        // This CNPJ belongs to 904 alone, so no look-up opens and the same message comes straight
        // away.
        porCnpj("22222222000191");
        EXPECT_EQ(f.ActiveControl(), f.edtCNPJFornecedor);
        // The name must be empty as well, or the header would show a supplier that it has just
        // refused.
        EXPECT_TRUE(campo(f, "RAZAO_SOCIAL_FORNECEDOR").IsNull());
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

TEST(InvoicesCabecalhoCampos, SupplierByCodeMasksThePlateAndAnEmptiedCnpjClearsTheCode) {
    CenarioCabecalho k;
    cadastros(k.s());
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        entra(f, "edtSerie");
        auto porCodigo = [&](const char* codigo) { digita(f, f.edtCodigoFornecedor->Name(), codigo); };
        // Supplier 903 points to the country with code 55, and with it the plate gets its mask.
        // Supplier 901 points to another country, and choosing it removes the mask again.
        porCodigo("903");
        EXPECT_EQ(campo(f, "CGC_FORNECEDOR").AsString(), "11111111000191");
        EXPECT_EQ(campo(f, "PLACA_VEICULO").EditMask, "LLL 0A00");
        // The transparent placeholder makes way once there is a code, and is expected back when
        // the code is cleared below.
        EXPECT_FALSE(f.edtCodTransparente->Visible());
        porCodigo("901");
        EXPECT_EQ(campo(f, "PLACA_VEICULO").EditMask, "");
        // Typed again unchanged: nothing is read (the supplier renamed elsewhere meanwhile still shows its old name).
        const std::string nome = campo(f, "RAZAO_SOCIAL_FORNECEDOR").AsString();
        // Renaming the row behind the header's back makes a second read visible: if the unchanged
        // code were looked up again, the name would turn into RENOMEADA.
        k.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET RAZAO_SOCIAL = 'RENOMEADA' WHERE CODIGO_FORNECEDOR = 901");
        porCodigo("901");
        EXPECT_EQ(campo(f, "RAZAO_SOCIAL_FORNECEDOR").AsString(), nome);
        // Emptying the CNPJ clears the code; the placeholders come back.
        digita(f, f.edtCNPJFornecedor->Name(), "");
        EXPECT_TRUE(campo(f, "CODIGO_FORNECEDOR").IsNull());
        EXPECT_TRUE(f.edtCodTransparente->Visible());
        EXPECT_TRUE(f.edtCNPJTransparente->Visible());
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

TEST(InvoicesCabecalhoCampos, CustomerIsNotReadBeforeTheShowEnds) {
    CenarioCabecalho k;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // Switches the issuer from supplier to customer, so that code 501 is looked up among the
        // customers.
        f.HabilitaFornecedorOuCliente(1);
        // Puts the header in the state it has before its show has ended. In this state leaving the
        // code must not read the customer.
        f.V_Carrega_CPF_CNPJ = false;
        digita(f, f.edtCodigoFornecedor->Name(), "501");
        EXPECT_TRUE(campo(f, "RAZAO_SOCIAL_CLIENTE").IsNull());
        f.V_Carrega_CPF_CNPJ = true;
        // The same code is typed again and is read this time. The earlier, suppressed exit must
        // therefore not count as having handled it.
        digita(f, f.edtCodigoFornecedor->Name(), "501");
        EXPECT_EQ(campo(f, "RAZAO_SOCIAL_CLIENTE").AsString(), "MERCADO BOM PRECO LTDA");
        EXPECT_EQ(campo(f, "CGC_CLIENTE").AsString(), "67890123000116");
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

TEST(InvoicesCabecalhoCampos, CompanyNotPermittedIsRefusedAndCleared) {
    CenarioCabecalho k;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectMessage(ui::mtError, "Empresa não permitida ou não cadastrada!", {mrOk}, mrOk);
        digita(f, f.edtEmpresa->Name(), "77");
        EXPECT_EQ(f.ActiveControl(), f.edtEmpresa);
        // Unlike an unknown document model, whose typed code stays, a refused company is removed
        // from the record.
        EXPECT_TRUE(campo(f, "CODIGO_EMPRESA").IsNull());
        // After the refusal a valid company must still be accepted in the same edit, and it brings
        // its name and its country with it.
        digita(f, f.edtEmpresa->Name(), "1");
        EXPECT_EQ(campo(f, "RAZAO_SOCIAL_EMPRESA").AsString(), "ZARVENTO ALIMENTOS S/A");
        EXPECT_EQ(campo(f, "CODIGO_PAIS").AsFloat(), 1058);
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    EXPECT_TRUE(k.c.agente.done());
}

TEST(InvoicesCabecalhoCampos, CteIssuerChangedAsksBeforeReplacingTheCarrier) {
    // The whole scenario runs once per answer, because the first run changes the invoice's
    // carrier.
    for (const int resposta : {ui::mrNo, ui::mrYes}) {
        SCOPED_TRACE(resposta);
        CenarioCabecalho k;
        cadastros(k.s());
        // The CT-e stored with carrier 72.
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SEQUENCIAL_TRANSPORTADORA = 72 WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
        k.altera(2, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            // The question about the carrier is tied to the CT-e, so the test makes sure that
            // invoice 2 really has model 57.
            ASSERT_EQ(campo(f, "CODIGO_MODELO_DOCUMENTO").AsString(), "57");
            EXPECT_TRUE(f.tsTransporte->TabVisible);
            k.c.agente.expectMessage(ui::mtConfirmation, "Deseja alterar a Transportadora da aba de Transporte ?",
                                     {ui::mrYes, ui::mrNo}, resposta);
            // Supplier 901 leads to entity 61 and from there to carrier 71. With Yes, 71 replaces
            // the stored 72. With No, 72 stays although the issuer has changed.
            digita(f, f.edtCodigoFornecedor->Name(), "901");
            // The carrier whose entity is the issuer's (61), not the carrier numbered like the issuer.
            EXPECT_EQ(campo(f, "SEQUENCIAL_TRANSPORTADORA").AsFloat(), resposta == ui::mrYes ? 71 : 72);
            // The carrier's exit reads its name only while its look-up is enabled (here the CT-e's transport is locked).
            EXPECT_EQ(campo(f, "RAZAO_SOCIAL").AsString(),
                      resposta == ui::mrYes && f.btnTransportadora->Enabled() ? "FILIAL NORTE" : "OUTRA TRANSPORTADORA");
        });
        EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    }
}

TEST(InvoicesCabecalhoCampos, ValuesAndCodedFieldsRefuseWhatTheyMust) {
    // The real item form, whose discount edits the note's discount locks.
    AreaDoModulo area;
    CenarioCabecalho k;
    // Commitment 31 is inactive and 32 active, cost object 41 is active, and 49 is left out on
    // purpose. The cases below rely on these differences.
    for (const char* sql : {
             "INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (72, 'X', 1)",
             "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES"
             " (31, 'FRETES', 0, 1), (32, 'MANUTENCAO', 1, 1)",
             "INSERT INTO KORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (41, 'ABATE', 1)",
             "INSERT INTO KORVA_MAT.MODALIDADE_TRANSPORTE (ID_MODALIDADE_TRANSPORTE, CODIGO_MODALIDADE_TRANSPORTE, DESCRICAO,"
             " UTILIZA_PLACA) SELECT 91, '01', 'RODOVIARIO', 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM"
             " KORVA_MAT.MODALIDADE_TRANSPORTE WHERE CODIGO_MODALIDADE_TRANSPORTE = '01')",
         })
        k.s().execute(sql);
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_OBJETO_CUSTO_ENTRADA = 1");  // the accounting tab shows
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // A note discount excludes the items' discounts.
        ui::Form* item = f.F_Nota_Entrada_Detalhe_Item_Novo->Tela();
        auto* percentual = dynamic_cast<ui::Control*>(item->FindComponent("DBEdit12"));
        auto* valor = dynamic_cast<ui::Control*>(item->FindComponent("DBEdit17"));
        // Both edits are found by name on another form, so a renamed component is caught here
        // instead of through a null pointer.
        ASSERT_TRUE(percentual && valor);
        // The discount is typed on the note, and the effect is looked for on the item form: both
        // its edits must be disabled, and a discount of 0 must enable them again.
        EXPECT_TRUE(digita(f, "DBEdit8", "5"));
        EXPECT_FALSE(percentual->Enabled());
        EXPECT_FALSE(valor->Enabled());
        EXPECT_TRUE(digita(f, "DBEdit8", "0"));
        EXPECT_TRUE(percentual->Enabled());
        EXPECT_TRUE(valor->Enabled());
        // The category frees the transport. Carrier 0 clears the name silently; an unknown one is refused.
        EXPECT_TRUE(digita(f, "DBEdit28", "4"));
        // The refusal of an unknown carrier is tested through an edit the category may lock, so
        // the test first makes sure that it is free.
        ASSERT_TRUE(f.btnTransportadora->Enabled());
        EXPECT_TRUE(digita(f, "edtTransportadora", "72"));
        EXPECT_EQ(campo(f, "RAZAO_SOCIAL").AsString(), "X");
        EXPECT_TRUE(digita(f, "edtTransportadora", "0"));
        EXPECT_TRUE(campo(f, "RAZAO_SOCIAL").IsNull());
        k.c.agente.expectMessage(ui::mtWarning, "Tranportadora não encontrada ou não cadastrada!", {mrOk}, mrOk);
        // The refused exit holds the focus on the carrier, so the next line types 0, which is
        // accepted, to let the clerk go on to the modality.
        EXPECT_FALSE(digita(f, "edtTransportadora", "999"));
        EXPECT_TRUE(digita(f, "edtTransportadora", "0"));
        // A modality that uses the plate shows its edits; emptied, it stops using the plate and the edits stay.
        EXPECT_TRUE(digita(f, "edtModalidade", "01"));
        ASSERT_TRUE(f.edtPlaca->Visible());
        EXPECT_TRUE(digita(f, "edtModalidade", ""));
        // The flag drops to 0 with the emptied modality, while the plate edits shown by modality
        // 01 stay visible, so the two must not be taken for one state.
        EXPECT_EQ(campo(f, "UTILIZA_PLACA").AsInteger(), 0);
        EXPECT_TRUE(f.edtPlaca->Visible());
        // Commitment and cost object.
        struct Caso {
            const char* campo;
            double codigo;
            const char* mensagem;
        };
        // Each field is tried with one good code and one refused code. Cost object 49 comes last
        // and after the valid 41, so the empty description checked below also shows that ABATE was
        // removed.
        for (const Caso& c : {Caso{"CODIGO_EMPENHO", 31, "Empenho Desativado!!"}, Caso{"CODIGO_EMPENHO", 32, nullptr},
                              Caso{"CODIGO_OBJETO_CUSTO", 41, nullptr},
                              Caso{"CODIGO_OBJETO_CUSTO", 49, "Objeto de Custo não esta Ativo!!"}}) {
            SCOPED_TRACE(std::string(c.campo) + " " + std::to_string(c.codigo));
            const bool empenho = std::string(c.campo) == "CODIGO_EMPENHO";
            if (c.mensagem) k.c.agente.expectMessage(ui::mtWarning, c.mensagem, {mrOk}, mrOk);
            // The code is turned into an int before it becomes text, because std::to_string of the
            // double 31 would type "31.000000".
            EXPECT_EQ(digitaNaAba(f, empenho ? f.edtEmpenho : f.edtObjetoCusto, std::to_string(int(c.codigo))), !c.mensagem);
        }
        EXPECT_EQ(campo(f, "DESCRICAO_OBJETO_CUSTO").IsNull(), true) << "code 49 has no description";
    });
    // With the unified chart of accounts the header reads as it opens, the commitment is an account.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1");
    // The header is opened a second time because the setting is read on opening. Commitment 31 is
    // refused again, now with the wording for accounts.
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_TRUE(digita(f, "DBEdit28", "4"));
        k.c.agente.expectMessage(ui::mtWarning, "Conta Contábil Desativada!!", {mrOk}, mrOk);
        EXPECT_FALSE(digitaNaAba(f, f.edtEmpenho, "31"));
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

namespace {
// Two receptions of supplier 102: 5, held by invoice 1, and 6, free; the categories ask for a reception,
// so its panel shows.
void recepcoes(CenarioCabecalho& k) {
    // The two receptions differ only in their id and note number. What sets 5 apart is that the
    // next statement attaches it to invoice 1.
    k.s().execute("INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_NOTA_ENTRADA, SERIE,"
                  " ID_ENTIDADE) VALUES (5, 1, 777, '1', 2), (6, 1, 778, '1', 2)");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_RECEPCAO_PRODUTO = 5 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // Without a WHERE this covers all categories, so the panel appears for invoice 1 as well as
    // for a new invoice of category 4.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITA_NUMERO_RECEPCAO = 1");
}
}  // namespace

TEST(InvoicesCabecalhoCampos, ReceptionHeldByAnotherInvoiceIsRefusedOnANewOne) {
    CenarioCabecalho k;
    recepcoes(k);
    // The receptions were created for supplier 102's entity, so the test depends on invoice 1
    // belonging to that supplier.
    ASSERT_EQ(k.s().scalar("SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble(), 102);
    // The invoice that holds reception 5 may enter it again. The refusal further down is therefore
    // about another invoice holding it, not about the reception being in use.
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) { EXPECT_TRUE(digitaNaAba(f, f.edtRecepcao, "5")); });
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::type(f, "DBEdit28", "4");
        ui::user::key(f, "Tab");
        // Company and supplier are entered first, matching those of the reception, so that the
        // refusal can be put down to invoice 1 holding it.
        digita(f, "edtEmpresa", "1");
        digita(f, "edtCodigoFornecedor", "102");
        k.c.agente.expectMessage(ui::mtWarning, "Recepção do Produto não informada no Sistema!", {mrOk}, mrOk);
        EXPECT_FALSE(digitaNaAba(f, f.edtRecepcao, "5"));
        // The refused reception must not stay in the record, where a later save could attach it to
        // two invoices.
        EXPECT_TRUE(campo(f, "ID_RECEPCAO_PRODUTO").IsNull());
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

// Both buttons of the reception panel open its look-up, which offers only the reception no invoice holds.
TEST(InvoicesCabecalhoCampos, BothReceptionButtonsOfferTheFreeReception) {
    CenarioCabecalho k;
    recepcoes(k);
    Pesquisa5 pesquisa;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::type(f, "DBEdit28", "4");
        ui::user::key(f, "Tab");
        digita(f, "edtEmpresa", "1");
        digita(f, "edtCodigoFornecedor", "102");
        for (const char* botao : {"SpeedButton5", "SpeedButton7"}) {
            SCOPED_TRACE(botao);
            // The field is emptied in each round. Otherwise the 6 written through the first button
            // would let the second one pass without doing anything.
            campo(f, "ID_RECEPCAO_PRODUTO").Clear();
            k.c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) {
                auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
                // One row is expected out of the two receptions, since 5 is already attached to
                // invoice 1.
                EXPECT_EQ(p.Query.RecordCount(), 1);
                ASSERT_TRUE(p.Query.Locate("Código Recepção", data::Variant(6.0)));
                ui::user::press(d, "B_OK");
            });
            ui::user::press(f, botao);
            EXPECT_EQ(campo(f, "ID_RECEPCAO_PRODUTO").AsFloat(), 6);
        }
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

TEST(InvoicesCabecalhoCampos, CityIsNamedAndAnInactiveRequesterRefused) {
    CenarioCabecalho k;
    cadastros(k.s());
    k.s().execute("INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF) VALUES (4106902, 'CURITIBA', 'PR')");
    // The employee has no activity flag in this insert. He counts as inactive through entity 64,
    // which cadastros creates with ATIVA = 0.
    k.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (8, 'ANA INATIVA', 64)");
    // The requester shows under a workflow for a category that asks no purchase order.
    k.s().execute("INSERT INTO KORVA_GER.GRUPO_WORKFLOW (ID_GRUPO_WORKFLOW, ID_TABELA_BASE, DESCRICAO, ATIVO) VALUES (1, 1, 'NOTAS', 1)");
    // The requester's edit appears only if both conditions hold, the workflow inserted above and a
    // category without a compulsory order, so the test prepares the two of them.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBRIGATORIO_ORDEM_COMPRA = 0");
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::type(f, "DBEdit28", "4");
        ui::user::key(f, "Tab");
        modelo(f, "57");  // the freight cities are on the transport tab
        // A city code names its city; a requester of an inactive entity is refused, the name kept.
        EXPECT_TRUE(digitaNaAba(f, f.edtCidadeOrigem, "4106902"));
        // The city is identified by code alone and its name fills a field beside it, which shows
        // that the edit's exit has run.
        EXPECT_EQ(campo(f, "CID_ORIG_DESC").AsString(), "CURITIBA");
        k.c.agente.expectMessage(ui::mtError,
                                 "Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
                                 {mrOk}, mrOk);
        EXPECT_FALSE(digitaNaAba(f, f.edtSolicitante, "8"));
        // The name was already read when the refusal came and it stays, so the clerk sees whom the
        // message is about.
        EXPECT_EQ(campo(f, "NOME").AsString(), "ANA INATIVA");
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

TEST(InvoicesCabecalhoCampos, IssuerLookUpWritesTheCodeAndItsEntity) {
    CenarioCabecalho k;
    cadastros(k.s());
    Pesquisa5 pesquisa;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
            // Code 901 is the active one of the two suppliers sharing a CNPJ. Picked by code, it
            // needs no further choice.
            ASSERT_TRUE(p.Query.Locate("Código", data::Variant(901.0)));
            ui::user::press(d, "B_OK");
        });
        ui::user::press(f, "b_fornecedor");
        EXPECT_EQ(campo(f, "CODIGO_FORNECEDOR").AsFloat(), 901);
        // The look-up must bring the supplier's entity too, here 61, since other checks such as
        // the one for activity go by the entity and not by the supplier code.
        EXPECT_EQ(campo(f, "ID_ENTIDADE").AsFloat(), 61);
        EXPECT_EQ(campo(f, "RAZAO_SOCIAL_FORNECEDOR").AsString(), "FILIAL NORTE");
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// The "Contábil" tab holds one edit per field: its look-up (also by F3) writes the code and runs the
// edit's exit, and the account rule locks the edit on screen.
TEST(InvoicesCabecalhoCampos, TheAccountingTabsLookUpsRunTheExitsOfItsOnlyEdits) {
    CenarioCabecalho k;
    auto* pesquisa = ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr);
    // Published through the global pointer before the header opens, because the accounting
    // look-ups use this form. The test takes it back before freeing the form.
    shell::forms::F_PesquisaGlobal2 = pesquisa;
    for (const char* sql : {
             "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES"
             " (32, 'MANUTENCAO', 1, 1)",
             "INSERT INTO KORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (41, 'ABATE', 1)",
             "INSERT INTO KORVA_MAT.MODALIDADE_TRANSPORTE (ID_MODALIDADE_TRANSPORTE, CODIGO_MODALIDADE_TRANSPORTE, DESCRICAO,"
             " UTILIZA_PLACA) SELECT 91, '01', 'RODOVIARIO', 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM"
             " KORVA_MAT.MODALIDADE_TRANSPORTE WHERE CODIGO_MODALIDADE_TRANSPORTE = '01')",
         })
        k.s().execute(sql);
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_OBJETO_CUSTO_ENTRADA = 1");  // the accounting tab shows
    // Queues the answer for the next look-up and returns at once. The code is copied into the
    // inner handler, which runs when F3 opens the form.
    auto escolhe = [&](double codigo) {
        k.c.agente.expectForm("TF_PesquisaGlobal2", [codigo](ui::Form& d) {
            auto& p = static_cast<shell::forms::PesquisaGlobalBase&>(d);
            ASSERT_TRUE(p.Query.Locate("Código", data::Variant(codigo))) << codigo;
            ui::user::press(d, "B_OK");
        });
    };
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        for (const char* c : {"CODIGO_EMPENHO", "CODIGO_OBJETO_CUSTO"}) {
            // Counts the edits that share both the field and the data source of DBEdit23. Two on
            // the same field would let a rule lock one of them while the other could still be
            // typed in.
            int edits = 0;
            for (ui::Component* x : f.Components())
                if (auto* e = dynamic_cast<ui::DBEdit*>(x); e && e->DataField() == c && e->DataSource() == f.DBEdit23->DataSource())
                    ++edits;
            EXPECT_EQ(edits, 1) << c;
        }
        // Both names must lead to the same control, so that code using either of them acts on the
        // edit the clerk sees.
        EXPECT_EQ(f.edtEmpenho, f.DBEdit23);
        EXPECT_EQ(f.edtObjetoCusto, f.DBEdit24);
        // The answer is queued before F3, as the key opens the look-up at once.
        escolhe(32);
        abaDe(f, f.DBEdit23);
        entra(f, "DBEdit23");
        ui::user::key(f, "F3");
        EXPECT_EQ(campo(f, "CODIGO_EMPENHO").AsFloat(), 32);
        // The look-up writes just the code. The description appears because the edit's exit ran
        // afterwards, without the clerk having to leave the field.
        EXPECT_EQ(campo(f, "DESCRICAO_EMPENHO").AsString(), "MANUTENCAO") << "the exit ran";
        escolhe(41);
        entra(f, "DBEdit24");
        ui::user::key(f, "F3");
        EXPECT_EQ(campo(f, "DESCRICAO_OBJETO_CUSTO").AsString(), "ABATE") << "the exit ran";
        // An account that prescribes cost object 41. Applying it must lock the edit and also
        // disable its look-up button, or the value could still be changed that way.
        shell::ContaContabil unica;
        unica.possui_centro_custo = 1;
        unica.possui_objeto_custo = 1;
        unica.codigo_objeto_custo = db::Value(41);
        f.AplicaContaContabilNota(unica);
        EXPECT_TRUE(f.edtObjetoCusto->ReadOnly) << "the one edit on screen is locked";
        EXPECT_FALSE(f.b_objeto_custo->Enabled());
    });
    // The global is emptied before the form is freed, in this order, so that it does not refer to
    // a destroyed form.
    shell::forms::F_PesquisaGlobal2 = nullptr;
    pesquisa->Free();
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// Choosing another supplier while an origin note is shown drops the origin note with a warning; the
// same supplier keeps it. The top panel follows the contract group.
TEST(InvoicesCabecalhoCampos, AnotherIssuerFromTheLookUpDropsTheOriginNote) {
    CenarioCabecalho k;
    cadastros(k.s());
    Pesquisa5 pesquisa;
    // Queues one answer for the supplier look-up. It has to be called again before each press of
    // the button, since an expectation serves one opening.
    auto escolhe = [&](double codigo) {
        k.c.agente.expectForm("TF_PesquisaGlobal5", [codigo](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
            ASSERT_TRUE(p.Query.Locate("Código", data::Variant(codigo))) << codigo;
            ui::user::press(d, "B_OK");
        });
    };
    // The origin note's edits belong to complementary categories, so the category of invoice 1 is
    // turned into one before the header opens.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_COMPLEMENTO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                  " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_EQ(campo(f, "CODIGO_FORNECEDOR").AsFloat(), 102);
        // The invoice's category is a complementary one: the clerk types the origin note.
        ASSERT_TRUE(f.edtNotaComplemento->Visible());
        digita(f, "edtNotaComplemento", "555");
        digita(f, "edtSerieComplemento", "1");
        // Choosing supplier 102 again is the control case: opening the look-up and confirming is
        // not enough to lose the origin note, the supplier has to change.
        escolhe(102);
        ui::user::press(f, "b_fornecedor");
        EXPECT_EQ(campo(f, "NOTA_COMPLEMENTO").AsFloat(), 555) << "the same supplier";
        // With the contract group hidden the top panel is 220 high. With the group visible it is
        // expected to be 320 below.
        EXPECT_EQ(f.Panel1->Height, 220);
        escolhe(901);
        // The warning comes while the look-up's result is being applied, after the form has
        // closed, so it is queued behind the choice of 901.
        k.c.agente.expectMessage(ui::mtWarning, "A Nota Fiscal de origem informada não pertence a esse fornecedor!", {ui::mrYes},
                                 ui::mrYes);
        ui::user::press(f, "b_fornecedor");
        EXPECT_EQ(campo(f, "CODIGO_FORNECEDOR").AsFloat(), 901);
        EXPECT_TRUE(campo(f, "NOTA_COMPLEMENTO").IsNull());
        EXPECT_TRUE(campo(f, "SERIE_COMPLEMENTO").IsNull());
        f.gbContrato->SetVisible(true);
        // The look-up is cancelled this time. The panel's height is adjusted all the same, so it
        // does not depend on a supplier having been chosen.
        k.c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) { ui::user::press(d, "B_Cancela"); });
        ui::user::press(f, "b_fornecedor");
        EXPECT_EQ(f.Panel1->Height, 320);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// A utility bill shows its connection type and voltage group on the "Energia" tab by description and
// stores the codes chosen there.
TEST(InvoicesCabecalhoCampos, TheEnergyTabShowsAndStoresTheConnectionTypeAndVoltageGroup) {
    CenarioCabecalho k;
    k.s().execute("INSERT INTO KORVA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, ELETRONICO)"
                  " VALUES (6, '06', 'NOTA FISCAL DE ENERGIA', 0)");
    // The access key is removed together with the change of model, as model 06 is inserted as not
    // electronic. The codes 2 and 1 are what the combos have to translate when the header opens.
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_MODELO_DOCUMENTO_EFD = 6, CHAVE_ACESSO_NFE = NULL,"
                  " CODIGO_TIPO_LIGACAO = 2, CODIGO_GRUPO_TENSAO = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // Its item adds up to the bill's products total: the save's validation closes it without a word.
    k.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) VALUES (9001, 'ENERGIA ELÉTRICA')");
    // The item has quantity 1 and the invoice's products total as both its unit and its total
    // value, so the sums agree whatever that total is.
    k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                  " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) SELECT 9001, 1, 9001, 1, TOTAL_PRODUTOS, TOTAL_PRODUTOS"
                  " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_TRUE(f.tsEnergia->TabVisible);
        // The combo shows the description of the stored code 2. The codes themselves do not appear
        // on the tab.
        EXPECT_EQ(f.cmbTipoLigacao->Text(), "BIFÁSICO");
        EXPECT_EQ(f.cmbGrupoTensao->Text(), "A1 - ALTA TENSÃO (230KV OU MAIS)");
        EXPECT_EQ(f.cmbTipoLigacao->ListTexts(), (std::vector<std::string>{"MONOFÁSICO", "BIFÁSICO", "TRIFÁSICO"}));
        // The tab has to be brought up first, because the combo lies on a tab that need not be the
        // one showing after the header opens.
        teste_digitacao::vaiPara(f, "cmbTipoLigacao");
        ui::user::type(f, "cmbTipoLigacao", "TRIFÁSICO");
        // Index 4 is the fifth entry of the list, and the code expected for it is 5. Taking the
        // text from the list avoids repeating the long description here.
        ui::user::type(f, "cmbGrupoTensao", f.cmbGrupoTensao->ListTexts().at(4));
        EXPECT_EQ(campo(f, "CODIGO_TIPO_LIGACAO").AsFloat(), 3);
        EXPECT_EQ(campo(f, "CODIGO_GRUPO_TENSAO").AsFloat(), 5);
        ui::user::press(f, "B_Grava");
    });
    // Read back from the table after the header has closed, so the test covers what was saved and
    // not merely the record in memory.
    const auto r = k.s().query("SELECT CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO FROM KORVA_MAT.NOTA_ENTRADA"
                               " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    EXPECT_EQ(r.rows[0][0].asInt(), 3);
    EXPECT_EQ(r.rows[0][1].asInt(), 5);
    EXPECT_EQ(k.situacao(1), "F") << "validated by the save";
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
}

// The value panel shows every figure its total adds up: the products, the freight and the ICMS ST
// (both shown, not typed), the IPI, the services, the expenses less the discounts.
TEST(InvoicesCabecalhoCampos, TheValuePanelShowsFreightAndIcmsStAndTheTotalAddsUp) {
    CenarioCabecalho k;
    // The six amounts differ from one another, so leaving one out or counting it twice changes the
    // sum. The stored total is 0, so a correct figure must have been calculated by the header.
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 1000, FRETE = 40, SUBSTITUICAO_ICMS = 25, VALOR_IPI = 50,"
                  " VALOR_SERVICO = 0, DESCONTOS = 10, DESPESAS_ACESSORIAS = 5, VALOR_TOTAL = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // Ties an edit to its label, caption and field. The last member tells whether the clerk
        // may type the amount or just sees it.
        const struct {
            const char* edit;
            const char* rotulo;
            const char* legenda;
            const char* campo;
            bool digitavel;
        } campos[] = {
            {"edtTotalProdutos", "lblTotalProdutos", "Valor Produtos", "TOTAL_PRODUTOS", true},
            {"DBEdit6", "lblFrete", "Frete", "FRETE", false},
            {"edtValorIpi", "lblValorIpi", "IPI", "VALOR_IPI", true},
            {"DBEdit26", "lblSubstituicaoIcms", "ICMS Substituição", "SUBSTITUICAO_ICMS", false},
        };
        for (const auto& c : campos) {
            auto* e = dynamic_cast<ui::DBEdit*>(f.FindComponent(c.edit));
            auto* l = dynamic_cast<ui::Label*>(f.FindComponent(c.rotulo));
            ASSERT_TRUE(e && l) << c.edit;
            EXPECT_EQ(l->Caption(), c.legenda);
            EXPECT_EQ(e->DataField(), c.campo);
            // Reachability is asked of the label, since freight and ICMS ST have disabled edits
            // that must be visible all the same.
            EXPECT_TRUE(ui::user::reachable(l)) << c.edit;
            EXPECT_EQ(e->Enabled(), c.digitavel) << c.edit;
        }
        // Entering the total's edit is what makes the header add up the parts, so no value has to
        // be typed.
        entra(f, "edtValorTotal");
        // The discount of 10 is taken from 1000 and the other four are added, which gives 1110.
        // The service value is 0 and is left out of the sum.
        EXPECT_DOUBLE_EQ(campo(f, "VALOR_TOTAL").AsFloat(), 1000 - 10 + 40 + 5 + 50 + 25);
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

// Each coded field shows what its code names beside it: company, rural property, currency, requester,
// carrier, modality, the freight cities, commitment and cost object; leaving a code edit shows the new name.
TEST(InvoicesCabecalhoCampos, EachCodedFieldShowsWhatItsCodeNamesBesideIt) {
    CenarioCabecalho k;
    cadastros(k.s());
    // The invoice is updated last, after the rows its codes point to exist, so the header finds a
    // name for each code when it opens.
    for (const char* sql : {
             "INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF) VALUES (4106902, 'CURITIBA', 'PR'),"
             " (3550308, 'SAO PAULO', 'SP'), (4314902, 'PORTO ALEGRE', 'RS')",
             "INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (8, 'ANA COMPRAS', 61)",
             "INSERT INTO KORVA_MAT.MODALIDADE_TRANSPORTE (ID_MODALIDADE_TRANSPORTE, CODIGO_MODALIDADE_TRANSPORTE,"
             " DESCRICAO, UTILIZA_PLACA) VALUES (61, 'ROD', 'RODOVIARIO', 1)",
             "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES"
             " (32, 'MANUTENCAO', 1, 1)",
             "INSERT INTO KORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (41, 'ABATE', 1)",
             "INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, NOME, ID_ENTIDADE) VALUES"
             " (71, 'FAZENDA BOA VISTA', 61)",
             "UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FUNCIONARIO = 8, SEQUENCIAL_TRANSPORTADORA = 72,"
             " ID_MODALIDADE_TRANSPORTE = 61, ORIGEM_FRETE = 4106902, DESTINO_FRETE = 3550308, CODIGO_EMPENHO = 32,"
             " CODIGO_OBJETO_CUSTO = 41 WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
         })
        k.s().execute(sql);
    // Index, company and property names are read from the database, so the test does not repeat
    // what the base data or the view says.
    const std::string indice =
        k.s().scalar("SELECT I.DESCRICAO FROM KORVA_FIN.INDICE I JOIN KORVA_MAT.NOTA_ENTRADA N ON N.CODIGO_INDICE = I.CODIGO_INDICE"
                     " WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1")
            .asString();
    // An empty name would match an empty text beside the code and prove nothing, so the expected
    // values are asserted first.
    ASSERT_FALSE(indice.empty());
    const std::string empresa =
        k.s().scalar("SELECT E.RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA E JOIN KORVA_MAT.NOTA_ENTRADA N ON N.CODIGO_EMPRESA ="
                     " E.CODIGO_EMPRESA WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1")
            .asString();
    const std::string propriedade =
        k.s().scalar("SELECT DESCRICAO FROM KORVA_VEN.V_PROPRIEDADE_RURAL WHERE ID_PROPRIEDADE_RURAL = 71").asString();
    ASSERT_FALSE(empresa.empty());
    ASSERT_FALSE(propriedade.empty());
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // Pairs each text control with the name that has to stand in it as soon as the header
        // opens, before any edit has been left.
        const std::pair<const char*, std::string> textos[] = {
            {"txtIndice", indice},
            {"txtEmpresa", empresa},
            {"txtSolicitante", "ANA COMPRAS"},
            {"txtTransportadora", "OUTRA TRANSPORTADORA"},
            {"txtModalidade", "RODOVIARIO"},
            {"txtCidadeOrigem", "CURITIBA"},
            {"txtCidadeDestino", "SAO PAULO"},
            {"txtEmpenho", "MANUTENCAO"},
            {"txtObjetoCusto", "ABATE"},
        };
        for (const auto& [nome, texto] : textos) {
            auto* t = dynamic_cast<ui::DBText*>(f.FindComponent(nome));
            ASSERT_NE(t, nullptr) << nome;
            EXPECT_EQ(t->Text(), texto) << nome;
        }
        modelo(f, "57");  // the freight cities are on the transport tab
        // Porto Alegre differs from the Curitiba stored earlier, so the text can only change
        // because leaving the edit looked up the new code.
        EXPECT_TRUE(digitaNaAba(f, f.edtCidadeOrigem, "4314902"));
        EXPECT_EQ(f.txtCidadeOrigem->Text(), "PORTO ALEGRE");
        // A rural producer's property, where the category shows it, names itself beside its code.
        f.ExibePropriedadeRural(true);
        // Property 71 was inserted above, and the text beside it must be the view's description,
        // not necessarily the bare NOME of the table.
        EXPECT_TRUE(digitaNaAba(f, f.edtPropriedade, "71"));
        ASSERT_NE(f.txtPropriedade, nullptr);
        EXPECT_EQ(f.txtPropriedade->Text(), propriedade);
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

// A rural property's state is its postcode city's, not the property row's own: leaving the property
// and leaving the supplier both give the city's state, which the CFOP and ICMS rules read.
TEST(InvoicesCabecalhoCampos, ARuralPropertyTakesItsPostcodeCitysState) {
    CenarioCabecalho k;
    auto& s = k.s();
    // The property is given to the entity of the invoice's own supplier, so that property and
    // supplier belong together on this header.
    const db::Value entidade = s.scalar("SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F JOIN KORVA_MAT.NOTA_ENTRADA N"
                                        " ON N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1");
    ASSERT_FALSE(entidade.isNull());
    s.execute("INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF) VALUES (9901, 'BOA VISTA DO SUL', 'MS')");
    // This row links the postcode to the city, and through the city to the state. The property
    // itself stores nothing but the postcode.
    s.execute("INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('79990-000', 9901)");
    // The property's own UF is 'SP' and its postcode's city lies in 'MS'. With two different
    // states the test can tell which one the header used.
    s.execute("INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, NOME, UF, ID_ENTIDADE, CEP)"
              " VALUES (71, 'FAZENDA BOA VISTA', 'SP', :E, '79990-000')",
              {{"E", entidade}});
    const std::string fornecedor =
        s.scalar("SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString();
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // Typing and then pressing Tab runs the exit of the edit, where the property's name and
        // the state are written.
        ui::user::type(f, "edtPropriedade", "71");
        ui::user::key(f, "Tab");
        EXPECT_EQ(campo(f, "UF_CLIENTE_FORNECEDOR").AsString(), "MS") << "leaving the property";
        EXPECT_EQ(campo(f, "DESC_PROPRIEDADE_RURAL").AsString(), "FAZENDA BOA VISTA");
        // A third state is put in by hand. Without it the MS left by the property's exit would
        // still be there and the supplier's exit would prove nothing.
        campo(f, "UF_CLIENTE_FORNECEDOR").SetAsString("PR");
        // The supplier code is the one already on the invoice. Leaving it still has to restore the
        // state, and from the property's city instead of from the supplier.
        ui::user::type(f, "edtCodigoFornecedor", fornecedor);
        ui::user::key(f, "Tab");
        EXPECT_EQ(campo(f, "UF_CLIENTE_FORNECEDOR").AsString(), "MS") << "leaving the supplier";
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}
