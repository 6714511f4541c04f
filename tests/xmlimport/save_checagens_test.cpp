// The checks of the mapping save: each profile's texts, captions, focus and way of refusing, and
// nothing written when a check refuses.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "CenarioGravacao.h"
#include "CenarioItens.h"
#include "platform/data/FormatFloat.h"
#include "platform/ui/UserAgent.h"
#include "xmlimport/category/Categoria.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/titles/Titulos.h"

using namespace xmlimport_teste;

namespace {

// Other scenes of this program have builders of the same names.
using xmlimport_teste::item;
using xmlimport_teste::nfe;

// Caption expected on the date and category boxes of V2N, V2 and V3. Other refusals below carry
// "Informação" or "informação", so the captions are not interchangeable.
constexpr const char* kInfo = ".:: Informação ::.";

// One row of the table below: a profile, the clerk's mistake, and how that profile has to say no.
struct CasoData {
    Perfil perfil;
    const char* caso;  // "vazia", "amanha", "categoria"
    // Spelled per profile: V3N and V2N start with " - ", V2 and V3 do not, and of the four
    // empty-date texts only V3N's ends in a full stop.
    const char* texto;
    // True when the save hands the text back as its result and no box is scripted. False when a
    // box shows the text and the result is just "abort".
    bool levanta;
};

// The return category 8 knows the supplier's usual codes too.
void aprendeDevolucao(CenarioItens& c) {
    // One counter serves all four rows and is raised before use, so the keys run from 991 to 994
    // and cannot collide in the table that a later row might share.
    int id = 990;
    // Each tuple is a table, the stem of its code columns, the supplier's code and ours: CFOP 6102
    // becomes 2102. The tax codes are strings so that "000", "050" and "01" keep their leading
    // zeros.
    for (auto [tabela, prefixo, de, para] :
         std::vector<std::tuple<const char*, const char*, db::Value, db::Value>>{
             {"KORVA_MAT.DEPARA_NATUREZA_OPERACAO", "CODIGO_NATUREZA_OPERACAO", 6102, 2102},
             {"KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA", "CODIGO_ST", "000", "000"},
             {"KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI", "CODIGO_SITUACAO_IPI", "050", "050"},
             {"KORVA_MAT.DEPARA_ST_PIS_COFINS", "CODIGO_ST_PIS_COFINS", "01", "50"}}) {
        // Column names are built from the table and the stem. "KORVA_MAT.DEPARA_NATUREZA_OPERACAO"
        // loses everything up to the dot and gives ID_DEPARA_NATUREZA_OPERACAO, while the stem
        // gives CODIGO_NATUREZA_OPERACAO_DE and CODIGO_NATUREZA_OPERACAO_PARA. A new table fits in
        // the list only if its columns follow the same pattern.
        const std::string t = tabela;
        c.fx.row(t, {{"ID_" + t.substr(t.find('.') + 1), ++id}, {std::string(prefixo) + "_DE", de},
                     {std::string(prefixo) + "_PARA", para}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 8}});
    }
}

// Crosses three mistakes with four profiles. Each case must give the right text by the right
// route, count no note, and leave the focus on the field the clerk has to correct.
TEST(XmlImportSaveChecagens, DatesAndCategoryRefuseWithTheProfilesTextAndFocusWritingNothing) {
    const std::vector<CasoData> casos = {
        {Perfil::V3N, "vazia", " - Operação não realizada! Data Entrada deve ser informada.", true},
        {Perfil::V2N, "vazia", " - Operação não realizada! Data Entrada deve ser informada", false},
        {Perfil::V2, "vazia", "Operação não realizada! Data Entrada deve ser informada", false},
        {Perfil::V3, "vazia", "Operação não realizada! Data Entrada deve ser informada", false},
        {Perfil::V3N, "amanha", " - Operação não realizada! Data Entrada não pode ser superior a data atual.", true},
        {Perfil::V2N, "amanha", " - Operação não realizada! Data Entrada não pode ser superior a data atual.", false},
        {Perfil::V2, "amanha", "Operação não realizada! Data Entrada não pode ser superior a data atual.", false},
        {Perfil::V3, "amanha", "Operação não realizada! Data Entrada não pode ser superior a data atual.", false},
        {Perfil::V3N, "categoria", " - Operação não realizada! Categoria de Entrada deve ser informada.", true},
        {Perfil::V2N, "categoria", " - Operação não realizada! Categoria de Entrada deve ser informada.", false},
        {Perfil::V2, "categoria", "Operação não realizada! Categoria de Entrada deve ser informada.", false},
        {Perfil::V3, "categoria", "Operação não realizada! Categoria de Entrada deve ser informada.", false},
    };
    for (const CasoData& k : casos) {
        SCOPED_TRACE(std::string(xmlimport::engine::DadosPerfil(k.perfil).sigla) + " " + k.caso);
        // The clerk leaves the entry date empty, types tomorrow's, or types no category.
        CenarioItens c;
        const std::string caso = k.caso;
        // The date is changed on the scene before the dialog is opened with it. The category
        // travels separately, as the argument after the clerk's turn: 0 for none, 3 otherwise.
        if (caso == "vazia") c.dataEntrada.clear();
        // This literal is tomorrow only while the scene's today is the day before it. If that day
        // is moved, this date has to move too, or the case stops testing a future date.
        if (caso == "amanha") c.dataEntrada = "10/12/2025";
        // No success box is due in a refused save, so the scene is told not to expect one and the
        // refusal's box is the whole script.
        c.esperaSucesso = false;
        c.abreNoDialogo(k.perfil, nfe({item(10, "200.00")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // Boxes are scripted before the save, because the save asks the agent for an answer
            // while it is still running. V3N scripts none: its text comes back as the result.
            if (!k.levanta) c.agente.expectMessage(ui::mtInformation, k.texto, {ui::mrOk}, ui::mrOk, kInfo);
            // The helper's result has three forms in this table's terms: empty for a save that
            // went through, the refusal's own text, or "abort" when a box has already given the
            // reason.
            EXPECT_EQ(CenarioGravacao::grava(*f), k.levanta ? std::optional<std::string>(k.texto) : "abort");
            EXPECT_TRUE(c.agente.done());
            EXPECT_EQ(c.notas(), 0);
            // The casts bring the two edits to one pointer type, which the conditional needs, and
            // the comparison is by identity of the control. Both date mistakes point to the date
            // edit, the missing category to its own edit.
            EXPECT_EQ(f->ActiveControl(), caso == "categoria" ? static_cast<ui::Control*>(f->edt_CategoriaEntrada)
                                                              : static_cast<ui::Control*>(f->edt_Data));
        }, caso == "categoria" ? 0 : 3);
    }
}

// The counterpart of the refusals above: the same document with the scene's date and category left
// alone is saved. This shows that the date check refuses only what is later than today, and that
// the refusals come from the mistake and not from the document.
TEST(XmlImportSaveChecagens, TodayPassesAndEveryProfileWritesTheHeader) {
    for (Perfil p : {Perfil::V3N, Perfil::V2N, Perfil::V2, Perfil::V3}) {
        SCOPED_TRACE(xmlimport::engine::DadosPerfil(p).sigla);
        CenarioItens c;
        c.abreNoDialogo(p, nfe({item(10, "200.00")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
            EXPECT_TRUE(c.agente.done());
            EXPECT_EQ(c.notas(), 1);
            // A counted note is not enough: the transaction must also be closed, or the next save
            // in the session would start inside this one.
            EXPECT_FALSE(c.s().inTransaction());
        });
    }
}

// Each block builds its own scene, so the category rule, the extra supplier and the open note of
// one cannot influence the next.
TEST(XmlImportSaveChecagens, TheCurrentNfe400ScreenChecksOrdersTitleSupplierAndTheNotesACteRefersTo) {
    {
        SCOPED_TRACE("a category demanding an order");
        CenarioItens c;
        // There is no WHERE, so whichever category the dialog opens with demands an order. It runs
        // before the opening, and the order box is then expected to be visible.
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBRIGATORIO_ORDEM_COMPRA = 1");
        c.abreNoDialogo(Perfil::V3N, nfe({item(10, "200.00")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // Asserted before the save, since asking for an order makes sense only if the clerk
            // has a box to put it in.
            ASSERT_TRUE(f->gbOrdemCompra->Visible());
            EXPECT_EQ(CenarioGravacao::grava(*f),
                      " - Operação não realizada! Ordem de Compra deve ser preenchida, pois na Categoria Informada é "
                      "Obrigatório.");
            EXPECT_EQ(c.notas(), 0);
        });
    }
    {
        SCOPED_TRACE("a title of another supplier, declined");
        // The clerk gives the document's instalment to supplier 8.
        CenarioItens c;
        // Supplier 8 has to exist before the clerk can type it into the title's cell; the check on
        // the errors after the edit proves that the cell took it.
        database::FixtureImportacao(c.fx).fornecedor(8, "OUTRO FORNECEDOR", "55666777000188", "GO");
        c.abreNoDialogo(Perfil::V3N, nfe({item(10, "200.00")}, kCnpjFornecedor, {{"001", "2025-12-20", "200.00"}}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            ui::user::editCell(*f, "cxGrid2", 1, "Fornecedor", "8");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            // The last argument is the answer given, here No. The question is scripted after the
            // cell edit, so it belongs to the save.
            c.agente.expectMessage(ui::mtConfirmation,
                                   "O Fornecedor informado no Título a Pagar é diferente do Fornecedor da Nota de Entrada.\r"
                                   "Deseja realmente importar a nota, sendo o fornecedor do título diferente do fornecedor "
                                   "da nota?",
                                   {ui::mrYes, ui::mrNo}, ui::mrNo);
            // The text stops after the general phrase because the question has already told the
            // clerk what differs.
            EXPECT_EQ(CenarioGravacao::grava(*f), " - Operação não realizada!");
            EXPECT_EQ(c.notas(), 0);
        });
    }
    {
        SCOPED_TRACE("a CT-e whose referenced note is still open");
        CenarioItens c;
        // Kept in one variable because the same key has to appear in the registered note, in the
        // CT-e and in the text of the box; a difference would break the link between the two
        // documents.
        const std::string chave = "51251211222333000181550010000001231000001234";
        // This note is present before the save and its SITUACAO is not a closed one. It also
        // counts in notas(), which is why the expected count after the refusal is 1 and not 0.
        c.fx.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 77}, {"CODIGO_EMPRESA", 1},
                                            {"CHAVE_ACESSO_NFE", chave}, {"SITUACAO", "A"}});
        c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 123}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
        // The CT-e carries the note's key; the clerk maps its freight row.
        std::string cte = cteCom({{"FRETE", "200.00"}}, "200.00");
        // The 8 is the length of "<infDoc>", so the reference lands just inside that element. The
        // tag must be in the text: if it were not found, npos plus 8 would wrap round to 7 and the
        // insertion would go to a wrong place without any error.
        cte.insert(cte.find("<infDoc>") + 8, "<infNFe><chave>" + chave + "</chave></infNFe>");
        // The category is followed by true in the scenes whose document is a CT-e; the NF-e scenes
        // leave that argument out.
        c.abreNoDialogo(Perfil::V3N, cte, [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // Proves that the reference was read from the document. Without a related row the save
            // would have no open note to complain about.
            ASSERT_EQ(f->RxMemoryDocRelacionados->RecordCount(), 1);
            CenarioItens::mapeia(*f, 1, {{"ProdutoPara", "123"}, {"CfopPara", "2353"}, {"IcmsPara", "000"}, {"IpiPara", "050"},
                                         {"CofinsPara", "50"}});
            c.agente.expectMessage(ui::mtError,
                                   "Atenção! A Nota de Entrada correspondente a Nota informada em \"Documentos "
                                   "Referenciados\" não está \"FECHADA\"!\rChave de acesso: " +
                                       chave + "\rÉ necessário fechar essa nota primeiro.",
                                   {ui::mrOk}, ui::mrOk);
            EXPECT_EQ(CenarioGravacao::grava(*f), "abort");
            EXPECT_TRUE(c.agente.done());
            EXPECT_EQ(c.notas(), 1);  // only the referenced note itself
        }, 3, true);
    }
}

// V3N returns its text behind "Erro ao importar nota 123", V2 and V3 show a box and abort, and V2N
// shows a box and returns a general text. In each case the note count stays at zero.
TEST(XmlImportSaveChecagens, EmptyParaCodesAndShortCfopsRefuseTheProfilesWayAndRollBack) {
    {
        // The clerk rubs out the row's own CFOP.
        CenarioItens c;
        c.abreNoDialogo(Perfil::V3N, nfe({item(10, "200.00")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // Only the CFOP is emptied; the row's other codes stay as the opening filled them, so
            // the refusal can be about nothing else.
            CenarioItens::mapeia(*f, 1, {{"CfopPara", ""}});
            // The two dashes with a blank between them belong to the expected text. The title
            // refusal of the same profile has a single dash, so the texts cannot be built from one
            // shared pattern.
            EXPECT_EQ(CenarioGravacao::grava(*f), "Erro ao importar nota 123 -  - Existe campo Para do CFOP que deve ser informado.")
                << "the text, then the row it is about";
            EXPECT_EQ(c.notas(), 0);
            // Confirms that the refusal left no transaction behind it.
            EXPECT_FALSE(c.s().inTransaction());
        });
    }
    for (Perfil p : {Perfil::V2, Perfil::V3}) {
        SCOPED_TRACE(xmlimport::engine::DadosPerfil(p).sigla);
        // The scene is built again for each field, so the second run does not start with the first
        // field already empty.
        for (const char* campo : {"CfopPara", "ProdutoPara"}) {
            CenarioItens c;
            c.esperaSucesso = false;
            c.abreNoDialogo(p, nfe({item(10, "200.00")}), [&](TF_Mapeamento& tela_) {
                TF_Mapeamento* f = &tela_;
                CenarioItens::mapeia(*f, 1, {{campo, ""}});
                // The name is wrapped in a std::string to compare its characters; comparing the
                // two literals directly would compare addresses.
                const bool produto = std::string(campo) == "ProdutoPara";
                // The caption depends on the field: lower-case "informação" for the product and
                // "Informação" for the CFOP. The expectation keeps both spellings.
                c.agente.expectMessage(ui::mtInformation,
                                       produto ? "Existe campo Para do produto que deve ser informado."
                                               : "Existe campo Para do CFOP que deve ser informado.",
                                       {ui::mrOk}, ui::mrOk, produto ? "informação" : "Informação");
                EXPECT_EQ(CenarioGravacao::grava(*f), "abort");
                EXPECT_TRUE(c.agente.done());
                EXPECT_EQ(c.notas(), 0);
            });
        }
    }
    {
        SCOPED_TRACE("V2N: a CFOP shorter than four digits");
        // The grid's CFOP rule takes any code of the register: a three-digit one registered as an
        // interstate entry (as the supplier's state asks, so the save's direction check lets it by) is
        // typed in the cell, and the save's own length check refuses it.
        CenarioItens c;
        c.fx.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", 210}, {"NOME", "NATUREZA 210"},
                                                {"TIPO_NATUREZA", "FE"}, {"OPERACAO", "E"}});
        c.abreNoDialogo(Perfil::V2N, nfe({item(10, "200.00")}), [&](TF_Mapeamento& f) {
            CenarioItens::mapeia(f, 1, {{"CfopPara", "210"}});
            // 210 has three digits, one below the limit. This box is a warning and its text starts
            // with " - ", unlike the information boxes of V2 and V3 above.
            c.agente.expectMessage(ui::mtWarning, " - O Campo CFOP Para 210 não pode ser menor que 4 dígitos.",
                                   {ui::mrOk}, ui::mrOk);
            // V2N does not answer "abort" here: the aborted operation comes back wrapped in its
            // general failure text. Two carriage returns separate the two parts.
            EXPECT_EQ(CenarioGravacao::grava(f), "Importação não realizada!\r\rOperation aborted");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
            EXPECT_EQ(c.notas(), 0);
        });
    }
}

// Runs the same grouped row with an empty ICMS code twice. Beside an unmarked row of material 10
// it is let through; alone, nothing else stands for the material and the missing code is reported.
TEST(XmlImportSaveChecagens, AMaterialMadeOnlyOfGroupedRowsStillNeedsItsCodes) {
    for (bool outra : {false, true}) {
        // The clerk marks the row to be grouped and rubs out its ICMS code; a grouped row beside an
        // unmarked row of its material is not checked itself.
        SCOPED_TRACE(outra ? "beside an unmarked row" : "alone");
        CenarioItens c;
        std::vector<ItemTeste> itens = {item(10, "200.00")};
        // The second row has the same material and a value of 0.00, so the goods still add up to
        // 200.00 and only the presence of an unmarked row changes between the runs.
        if (outra) itens.push_back(item(10, "0.00"));
        c.abreNoDialogo(Perfil::V3N, nfe(itens), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // Row 1 is the one marked and the one that loses its code; in the two-row run, row 2
            // keeps its codes and stays unmarked.
            CenarioItens::agrupa(*f, 1);
            CenarioItens::mapeia(*f, 1, {{"IcmsPara", ""}});
            if (outra) {
                EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
                EXPECT_EQ(c.notas(), 1);
            } else {
                EXPECT_EQ(CenarioGravacao::grava(*f), "Erro ao importar nota 123 -  - Existe campo Para do ICMS que deve ser informado.");
            }
        });
    }
}

// The goods are worth 200.00 throughout. V3N and V3 compare to the cent, so 199.99 is refused. V2N
// and V2 compare whole units: 199.60 rounds to 200 and passes, 199.40 rounds to 199 and is
// refused.
TEST(XmlImportSaveChecagens, TitlesAgainstTheTotalToTheCentOrToWholeUnits) {
    struct Caso {
        Perfil perfil;
        double titulos;
        const char* texto;  // nullptr: passes
        // Has a meaning only beside a text: true when the text is returned, false when a box shows
        // it. Passing rows leave it false.
        bool levanta;
    };
    const std::vector<Caso> casos = {
        {Perfil::V3N, 199.99, "Erro ao importar nota 123 - Valor dos Títulos não confere com os itens da nota.", true},
        {Perfil::V3N, 200.00, nullptr, false},
        {Perfil::V3, 199.99, "Valor dos Títulos não confere com os itens da nota.", false},
        {Perfil::V2N, 199.60, nullptr, false},
        {Perfil::V2N, 199.40, " - Valor dos Títulos não confere com os itens da nota.", false},
        {Perfil::V2, 199.60, nullptr, false},
        {Perfil::V2, 199.40, "Valor dos Títulos não confere com os itens da nota.", false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(xmlimport::engine::DadosPerfil(k.perfil).sigla) + " " + std::to_string(k.titulos));
        // The document's one instalment is the title.
        CenarioItens c;
        // The table mixes refusals and successes, so the scene's own expectation is switched off
        // and each case scripts its box below.
        c.esperaSucesso = false;
        c.abreNoDialogo(k.perfil, nfe({item(10, "200.00")}, kCnpjFornecedor,
                                      {{"001", "2025-12-20", data::FormatFloat("0.00", k.titulos)}}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // With no title row there would be no sum to compare, and a passing case would prove
            // nothing.
            ASSERT_EQ(f->RxMTitulos->RecordCount(), 1);
            // V2 and V3 announce a successful save with a box; V3N and V2N save without one, so
            // nothing may be scripted for them.
            const bool primeira = k.perfil == Perfil::V2 || k.perfil == Perfil::V3;
            // At most one of these two boxes is scripted for a case: the first needs a text, the
            // second needs none. A V3N case gets neither.
            if (k.texto && !k.levanta) c.agente.expectMessage(ui::mtInformation, k.texto, {ui::mrOk}, ui::mrOk, "Informação");
            if (!k.texto && primeira)
                c.agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk);
            // The result is kept because its check has three forms. For a refusal shown in a box
            // only its presence is required: the profiles word the result differently, and the box
            // has already checked the text.
            const auto r = CenarioGravacao::grava(*f);
            if (!k.texto) EXPECT_EQ(r, std::nullopt);
            else if (k.levanta) EXPECT_EQ(r, std::string(k.texto));
            else EXPECT_TRUE(r.has_value());
            EXPECT_TRUE(c.agente.done());
            EXPECT_EQ(c.notas(), k.texto ? 0 : 1);
        });
    }
}

// The look-up turn that picks the row whose first column is `codigo`.
std::function<void(ui::Form&)> escolheCodigo(const std::string& codigo) {
    // The code is captured by value because the returned function runs later, when the look-up
    // opens, after this call has ended.
    return [codigo](ui::Form& d) {
        // The cast is unchecked, so this turn may be paired only with an expected
        // TF_PesquisaGlobal5. The query is taken by reference: moving a copy would not move the
        // row the form will return.
        auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query;
        // Stops with the cursor on the matching row. Running to the end means that no row has the
        // code, which the assertion after the loop tells apart.
        for (q.First(); !q.Eof(); q.Next())
            if (q.Fields(0).AsString() == codigo) break;
        // A failed assertion leaves the function before the button is pressed, so a missing code
        // is not replaced by whatever row the cursor was on.
        ASSERT_FALSE(q.Eof()) << codigo;
        ui::user::press(d, "B_OK");
    };
}

// The supplier's one item of material 10 worth 100.00 (with `frete` of freight beside it), material
// 10 applied directly as its register says; the clerk picks the row's material with its look-up,
// which shows its distribution (the rows' building leaves it hidden until the row is moved to or its
// material chosen), adds a share per value with the distribution's button and types the value into
// the share's cell.
// `doLiquido`: the shares are parts of the net value the grid shows ("Valor Líquido"). `turno` is the
// clerk's from there.
void distribuida(CenarioItens& c, Perfil p, std::vector<double> partes, const std::function<void(TF_Mapeamento&)>& turno,
                 const std::string& frete = "", bool doLiquido = false) {
    c.esperaSucesso = false;  // the look-up comes first; a scene that saves well scripts the box (sucesso)
    // Set before the dialog opens because the row takes its direct application from the register;
    // the first expectation inside the turn verifies that it did.
    c.s().execute("UPDATE KORVA_MAT.MATERIAL SET APLICACAO_DIRETA = 1 WHERE CODIGO_MATERIAL = 10");
    ItemTeste i = item(10, "100.00");
    i.vFrete = frete;
    c.abreNoDialogo(p, nfe({i}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        EXPECT_EQ(f->RxMemoryData->FieldByName("AplicacaoDireta").AsInteger(), 1) << "the register's direct application";
        // The look-up must be scripted before the cell's button is pressed, since the press opens
        // it and needs its answer at once.
        c.agente.expectForm("TF_PesquisaGlobal5", escolheCodigo("10"));
        ui::user::cellButton(*f, "cxGrid1", 1, "ProdutoPara");
        // Turns fractions into money once the material is chosen. With 7.00 of freight, a net
        // value of 100 makes 0.6 and 0.4 into 60.00 and 40.00, and one of 107 makes them 64.20 and
        // 42.80. The list is the function's own copy, so the caller's values are not touched.
        if (doLiquido)
            for (double& v : partes) v = v * f->RxMemoryData->FieldByName("ProdutoValorLiquido").AsFloat();
        // Each share is added and filled before the next one. Grid rows count from 1, hence n + 1,
        // and the value is typed as text with two decimals, so a share is never finer than a cent.
        for (std::size_t n = 0; n < partes.size(); ++n) {
            ui::user::press(*f, "BIncluirDistribuicao");
            ui::user::editCell(*f, "cxGridDBDistribuicaoFinanceira", int(n + 1), "Valor", data::FormatFloat("0.00", partes[n]));
        }
        // Errors are ruled out before the turn is handed over, so a refusal seen there comes from
        // the save and not from building the split.
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        turno(*f);
    });
}

// The first generation's success box, answered, for a save that goes through.
void sucesso(CenarioItens& c, Perfil p) {
    // Does nothing for V3N and V2N, which lets a loop over profiles call it without a condition.
    // It must come before the save, and only where the save is meant to succeed.
    if (p == Perfil::V2 || p == Perfil::V3)
        c.agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk, "Informação");
}

// The current NF-e 3.10 screen's own check rounds the direct material's split and its items to whole
// units; the current header's item check, which the screen's refresh of the unit values posts the item
// through, compares the split with the item's value and freight to the cent and only warns. The
// refresh runs once, in the save: the clerk answers the warning once and the save goes on.
void avisoDoRateio(CenarioItens& c, Perfil p, const std::string& rateio, const std::string& item) {
    // Likewise does nothing outside V2N. Both amounts are passed as the box shows them, with a
    // decimal comma, and not as numbers.
    if (p != Perfil::V2N) return;
    c.agente.expectMessage(ui::mtWarning,
                           "O total do rateio custo ( " + rateio + " ) não confere com o \r\nvalor da nota ( " + item + " ) !",
                           {ui::mrOk}, ui::mrOk);
}

// The item costs 100.00. V3N compares to the cent, so 60 + 39.99 = 99.99 is refused. V2N and V2
// compare whole units: 99.99 rounds to 100 and passes, while 60 + 39.40 = 99.40 rounds to 99 and
// is refused.
TEST(XmlImportSaveChecagens, TheDistributionOfADirectMaterialMatchesItsCostTheProfilesWay) {
    {
        CenarioItens c;
        distribuida(c, Perfil::V3N, {60, 39.99}, [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // V3N's text carries both sums, the split with a decimal comma and the item's cost
            // without decimals. The box of the other two profiles names only the item.
            EXPECT_EQ(CenarioGravacao::grava(*f), "Erro ao importar nota 123 -  - Valor da Distribuição Financeira 99,99 não "
                                                  "confere com os itens da nota. Item:10 = 100");
            EXPECT_EQ(c.notas(), 0);
        });
    }
    for (Perfil p : {Perfil::V2N, Perfil::V2}) {
        SCOPED_TRACE(xmlimport::engine::DadosPerfil(p).sigla);
        {
            CenarioItens c;
            distribuida(c, p, {60, 39.99}, [&](TF_Mapeamento& tela_) {
                TF_Mapeamento* f = &tela_;
                // The scripted order matters for reading the flow: V2N warns about the missing
                // cent and still saves, V2 gives no such warning and ends with its success box.
                avisoDoRateio(c, p, "99,99", "100,00");
                sucesso(c, p);
                EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
                EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
                EXPECT_EQ(c.notas(), 1);
            });
        }
        {
            CenarioItens c;
            distribuida(c, p, {60, 39.40}, [&](TF_Mapeamento& tela_) {
                TF_Mapeamento* f = &tela_;
                // The only box of this scene. Neither the cent warning nor a success box is
                // scripted, because the save is to stop at this check.
                c.agente.expectMessage(ui::mtWarning,
                                       "Valor da Distribuição Financeira não confere com os itens da nota. Item:10",
                                       {ui::mrOk}, ui::mrOk);
                EXPECT_TRUE(CenarioGravacao::grava(*f).has_value());
                EXPECT_TRUE(c.agente.done());
                EXPECT_EQ(c.notas(), 0);
            });
        }
    }
}

// Here the program divides the cost, not the clerk. The split comes from the purchase order's
// requests, and the save's own check has to accept it in each profile although freight stands
// beside the goods.
TEST(XmlImportSaveChecagens, TheProgramsOwnSplitWithFreightPassesInEveryProfile) {
    for (Perfil p : {Perfil::V3N, Perfil::V2N, Perfil::V2, Perfil::V3}) {
        SCOPED_TRACE(xmlimport::engine::DadosPerfil(p).sigla);
        CenarioItens c;
        // One order holds two items of material 10, for 60 and 40, each followed by its request on
        // a different account. Two requests are what later give the row two shares.
        c.ordem(2014, 37, 1000);
        c.conta(4010, "CONTA");
        c.conta(4020, "OUTRA");
        c.item(2014, 37, 10, 60);
        c.requisicao(4010, 0);
        c.item(2014, 37, 10, 40);
        c.requisicao(4020, 0);
        // The direct material kept in the company's stock room 1, which its pick gives the row.
        c.s().execute("UPDATE KORVA_MAT.MATERIAL SET APLICACAO_DIRETA = 1, CODIGO_ALMOXARIFADO = 1"
                      " WHERE CODIGO_MATERIAL = 10");
        // 100.00 with 7.00 of freight beside it; the supplier wrote the order into the item, which the
        // category's first commit lists (the current NF-e 4.00 screen clears its box at that commit:
        // there the clerk adds the order to the box afterwards).
        ItemTeste i = item(10, "100.00");
        i.vFrete = "7.00";
        // The order reaches the box by two routes: from the item's xPed in three profiles, and
        // through the add button in V3N. Both must end in the same single entry, which is checked
        // before the material is picked.
        if (p != Perfil::V3N) i.xPed = "2014/37";
        c.esperaSucesso = false;
        c.abreNoDialogo(p, nfe({i}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            if (p == Perfil::V3N) {
                // This look-up is TF_PesquisaGlobal, a different form from the material's, so
                // escolheCodigo does not fit it. The row is found by its "Ordem Compra" column,
                // and a failed search ends the turn before the button is pressed.
                c.agente.expectForm("TF_PesquisaGlobal", [](ui::Form& d) {
                    auto& q = static_cast<shell::forms::TF_PesquisaGlobal&>(d).Query;
                    ASSERT_TRUE(q.Locate("Ordem Compra", data::Variant(std::string("2014/37"))));
                    ui::user::press(d, "B_OK");
                });
                ui::user::press(*f, "b_add_ordem");
            }
            EXPECT_EQ(CenarioPedidos::memo(*f), std::vector<std::string>{"2014/37"});
            // The clerk picks the direct material for the row: the program splits its cost by the order.
            c.agente.expectForm("TF_PesquisaGlobal5", escolheCodigo("10"));
            // The order must already be in the box at this point, because picking the material is
            // what triggers the split by that order.
            ui::user::cellButton(*f, "cxGrid1", 1, "ProdutoPara");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            EXPECT_EQ(f->RxMemoryData->FieldByName("AplicacaoDireta").AsInteger(), 1);
            EXPECT_EQ(CenarioPedidos::partes(*f).size(), 2u) << "one share a request";
            // No split warning is scripted for V2N, unlike the scene where the clerk types shares
            // of 100,00 against an item of 107,00.
            sucesso(c, p);
            EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
            EXPECT_EQ(c.notas(), 1);
        });
    }
}

// Two halves: shares taken from the displayed net value are accepted by the four profiles, and
// when V3N refuses a wrong split, the amount it quotes is that same net value.
TEST(XmlImportSaveChecagens, ADistributionTypedAsTheGridShowsTheNetValuePassesAndARefusalNamesThatValue) {
    // 100.00 of goods and 7.00 of freight beside them: the clerk splits the net value the grid shows
    // (the first-generation NF-e 4.00 screen puts the freight into it), 60 % and 40 %.
    for (Perfil p : {Perfil::V3N, Perfil::V2N, Perfil::V2, Perfil::V3}) {
        SCOPED_TRACE(xmlimport::engine::DadosPerfil(p).sigla);
        CenarioItens c;
        distribuida(c, p, {0.6, 0.4}, [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // Makes sure that the freight was read; without it the net value would be the same
            // with or without the freight rule, and the test would say little.
            EXPECT_EQ(f->RxMemoryData->FieldByName("ValorFrete").AsFloat(), 7);
            // In V2N the shares add up to 100,00 while the item with its freight is 107,00, so the
            // warning appears and the save goes on after the answer.
            avisoDoRateio(c, p, "100,00", "107,00");
            sucesso(c, p);
            EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
            EXPECT_EQ(c.notas(), 1);
        }, "7.00", true);
    }
    CenarioItens c;
    // 60 + 30 = 90 against a net value of 100. The refusal must quote 100 and not 107, since V3N
    // keeps the freight out of the net value.
    distribuida(c, Perfil::V3N, {60, 30}, [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        ASSERT_EQ(f->RxMemoryData->FieldByName("ProdutoValorLiquido").AsFloat(), 100) << "the freight beside the net value";
        EXPECT_EQ(CenarioGravacao::grava(*f), "Erro ao importar nota 123 -  - Valor da Distribuição Financeira 90 não "
                                              "confere com os itens da nota. Item:10 = 100");
        EXPECT_EQ(c.notas(), 0);
    }, "7.00");
}

TEST(XmlImportSaveChecagens, TheIssuerMustBeACustomerOfAReturnAndActive) {
    {
        // The supplier's document under the return category.
        CenarioItens c;
        // Without codes for category 8 the rows could be left with empty targets, and the refusal
        // might be about those and not about who issued the note.
        aprendeDevolucao(c);
        c.abreNoDialogo(Perfil::V3N, nfe({item(10, "200.00")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            EXPECT_EQ(CenarioGravacao::grava(*f),
                      "Erro ao importar nota 123 -  - Atenção! Para notas de devolução a entidade cadastrada deve ser um "
                      "Cliente.");
            EXPECT_EQ(c.notas(), 0);
        }, 8);
    }
    // The same rule as above in the profiles that speak through a box: the text is alike, without
    // the prefix, and the result is "abort".
    for (Perfil p : {Perfil::V2, Perfil::V3}) {
        CenarioItens c;
        aprendeDevolucao(c);
        c.esperaSucesso = false;
        c.abreNoDialogo(p, nfe({item(10, "200.00")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.agente.expectMessage(ui::mtInformation,
                                   "Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente.", {ui::mrOk},
                                   ui::mrOk, "Informação");
            EXPECT_EQ(CenarioGravacao::grava(*f), "abort");
            EXPECT_TRUE(c.agente.done());
        }, 8);
    }
    {
        SCOPED_TRACE("a return of a customer writes the customer, no supplier");
        CenarioItens c;
        // Adds the party that the next document names as its issuer by another CNPJ. The category
        // is the same 8; only the issuer changes, and the save now passes.
        c.clienteFornecedor();
        c.abreNoDialogo(Perfil::V3N, nfe({item(10, "200.00")}, "99888777000166"), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // This block does not teach category 8 its codes, so the row is mapped by hand, to
            // material 10.
            CenarioItens::mapeiaTudo(*f, 1, "10");
            EXPECT_EQ(CenarioGravacao::grava(*f), std::nullopt);
            // Both columns are checked: a return must name customer 9 and leave the supplier null,
            // so that the note does not point to two parties.
            EXPECT_EQ(c.coluna("CODIGO_CLIENTE").asDouble(), 9);
            EXPECT_TRUE(c.coluna("CODIGO_FORNECEDOR").isNull());
        }, 8);
    }
    for (Perfil p : {Perfil::V3N, Perfil::V2, Perfil::V3}) {
        SCOPED_TRACE(xmlimport::engine::DadosPerfil(p).sigla);
        CenarioItens c;
        c.esperaSucesso = false;
        // Entity 7 is the supplier's. It is made inactive before the dialog opens, and the clerk
        // is still allowed to open the document: the refusal belongs to the save.
        c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 7");
        c.abreNoDialogo(p, nfe({item(10, "200.00")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            if (p == Perfil::V3N) {
                EXPECT_EQ(CenarioGravacao::grava(*f),
                          "Erro ao importar nota 123 -  - Atenção! Esse Fornecedor encontra-se inativado no Sistema. "
                          "Verificar o Cadastro de Entidades!");
            } else {
                // The box's text ends with a space after the exclamation mark, and V3N's returned
                // text does not. Trimming either one would break its expectation.
                c.agente.expectMessage(ui::mtError,
                                       "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de "
                                       "Entidades! ",
                                       {ui::mrOk}, ui::mrOk);
                EXPECT_EQ(CenarioGravacao::grava(*f), "abort");
                EXPECT_TRUE(c.agente.done());
            }
            EXPECT_EQ(c.notas(), 0);
        });
    }
}

// Nobody is kept at a box while the save's transaction holds the invoice's rows: a refusal met inside
// it is shown once the transaction is rolled back.
TEST(XmlImportSaveChecagens, ARefusalInsideTheTransactionIsShownOnlyAfterTheRollback) {
    struct Testemunha : ui::UserAgent {
        explicit Testemunha(db::Session& s) : sessao(s) {}
        db::Session& sessao;
        std::vector<std::pair<std::string, bool>> caixas;  // text, transaction open when shown
        // Answers at once with the first button offered, or OK if there is none, so the save never
        // waits and the record is complete when it returns.
        int message(const ui::MessageRequest& r) override {
            caixas.push_back({r.text, sessao.inTransaction()});
            return r.buttons.empty() ? ui::mrOk : r.buttons.front();
        }
        std::optional<std::string> input(const ui::InputRequest&) override { return std::nullopt; }
        std::optional<ui::FileAnswer> file(const ui::FileRequest&) override { return std::nullopt; }
        std::optional<std::string> printer(const ui::PrinterRequest&) override { return std::nullopt; }
        // Takes no turn in a modal form; the save under test is expected to show a box only.
        bool modalTurn(ui::Form&) override { return false; }
    };
    const std::string texto =
        "ATENÇÃO: O almoxarifado 5 não está permitido para o material/produto 10!\r\nVerifique no Cadastro de "
        "Materiais, aba Estoque, os almoxarifados permitidos.";
    for (Perfil p : {Perfil::V3N, Perfil::V3, Perfil::V2}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioItens c;
        c.esperaSucesso = false;
        // Stock room 5 is registered for the company, but no stock row links it to material 10. It
        // is therefore a valid code that the material may not use.
        c.fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 5}, {"NOME", "LATERAL"}, {"CODIGO_EMPRESA", 1}});
        c.abreNoDialogo(p, nfe({item(10, "200.00")}, kCnpjFornecedor, {{"001", "2025-12-20", "200.00"}}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            // The clerk types a stock room that does not hold the row's material.
            CenarioItens::mapeia(*f, 1, {{"CodigoAlmoxarifado", "5"}});
            // The cell accepts the stock room without complaint, which leaves the refusal to the
            // save.
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            Testemunha testemunha(c.s());
            // The scene's agent is swapped out just for the save and put back before the first
            // assertion. ASSERT_TRUE leaves the function when it fails, and the local witness
            // would then be destroyed while still installed.
            ui::UserAgent* antes = ui::installedAgent();
            ui::setAgent(&testemunha);
            const std::optional<std::string> r = CenarioGravacao::grava(*f);
            ui::setAgent(antes);
            ASSERT_TRUE(r.has_value());
            // Comparing the whole list checks three things at once: exactly one box, the full
            // text, and no open transaction when it was shown.
            EXPECT_EQ(testemunha.caixas, (std::vector<std::pair<std::string, bool>>{{texto, false}}));
            EXPECT_EQ(c.notas(), 0);
            EXPECT_FALSE(c.s().inTransaction());
        });
    }
}

// The batch's refusal of such a stock room, met where nobody is at a box, is taken through the list's
// "Importar Multi CTe" (XmlImportCaixaEntrada.AMultiCteWhoseStockRoomDoesNotHoldItsMaterial...).
TEST(XmlImportSaveChecagens, AStockRoomNotAllowedIsBoxedThenRolledBackAndOneThatHoldsTheMaterialPasses) {
    const std::string texto =
        "ATENÇÃO: O almoxarifado 5 não está permitido para o material/produto 123!\r\nVerifique no Cadastro de "
        "Materiais, aba Estoque, os almoxarifados permitidos.";
    for (bool permitido : {false, true}) {
        SCOPED_TRACE(permitido ? "held" : "not held");
        CenarioItens c;
        c.fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 5}, {"NOME", "LATERAL"}, {"CODIGO_EMPRESA", 1}});
        // The two runs differ only in this row: a stock record of material 123 in room 5 is what
        // makes the room permitted.
        if (permitido) c.fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 5}, {"CODIGO_MATERIAL", 123}});
        c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 123}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
        // A CT-e whose freight row the clerk maps, typing the stock room 5.
        c.abreNoDialogo(Perfil::V3N, cteCom({{"FRETE", "200.00"}}, "200.00"), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            CenarioItens::mapeia(*f, 1, {{"ProdutoPara", "123"}, {"CfopPara", "2353"}, {"IcmsPara", "000"}, {"IpiPara", "050"},
                                         {"CofinsPara", "50"}, {"CodigoAlmoxarifado", "5"}});
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            if (!permitido) c.agente.expectMessage(ui::mtInformation, texto, {ui::mrOk}, ui::mrOk);
            // The reason is in the box, so the result carries only the aborted operation behind
            // the number of the CT-e. The optional is written out because nullopt and a string
            // literal have no common type for the conditional.
            EXPECT_EQ(CenarioGravacao::grava(*f),
                      permitido ? std::nullopt : std::optional<std::string>("Erro ao importar nota 789 - Operation aborted"));
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
            EXPECT_EQ(c.notas(), permitido ? 1 : 0);
            if (permitido) {
                // A saved note alone would not show that the clerk's choice was kept, so the
                // written item is read back for room 5.
                EXPECT_EQ(c.s().scalar("SELECT CODIGO_ALMOXARIFADO FROM KORVA_MAT.ITEM_ENTRADA").asInt(), 5);
            }
            EXPECT_FALSE(c.s().inTransaction());
        }, 3, true);
    }
}

// The dialog opens with no category. If the typed 8 were not committed first, the save would
// complain of a missing category; the refusal about returns shows that the checks saw the 8.
TEST(XmlImportSaveChecagens, ACategoryTypedWithoutLeavingItsFieldIsCommittedBeforeTheChecks) {
    CenarioItens c;
    c.esperaSucesso = false;
    aprendeDevolucao(c);
    c.abreNoDialogo(Perfil::V2, nfe({item(10, "200.00")}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        // The clerk types the return category and presses the save button while still in the field.
        ui::user::type(*f, "edt_CategoriaEntrada", "8");
        c.agente.expectMessage(ui::mtInformation, "Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente.",
                               {ui::mrOk}, ui::mrOk, "Informação");
        EXPECT_EQ(CenarioGravacao::grava(*f), "abort");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
        // The number and the caption are both read after the refusal: the field's commit has also
        // looked up the category's name, not merely stored what was typed.
        EXPECT_EQ(f->SeqCategoriaEntrada().AsFloat(), 8) << "the category's own commit ran";
        EXPECT_EQ(f->lblCategoria->Caption(), "DEVOLUCAO");
    }, 0);
}

// What the clerk picked in the box his category shows stays when he types the same category again
// and saves without leaving the field: the occurrence report, the cattle orders, the contract's
// instalment.
TEST(XmlImportSaveChecagens, ACategoryTypedWithoutLeavingItsFieldKeepsTheReportsCattleOrdersAndContractPicked) {
    auto escolhe = [](const std::string& codigo) {
        return [codigo](ui::Form& d) {
            auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query;
            for (q.First(); !q.Eof(); q.Next())
                if (q.Fields(0).AsString() == codigo) break;
            ASSERT_FALSE(q.Eof()) << codigo;
            ui::user::press(d, "B_OK");
        };
    };
    // Each flag makes category 5 show one box. The scene is rebuilt for each with the same
    // records, so the flag alone decides which pick is possible.
    for (const char* caixa : {"SOLICITAR_BOLETIM_OCORRENCIA", "EXIGE_ORDEM_COMPRA_ANIMAIS", "CONTRATO_DESPESA"}) {
        SCOPED_TRACE(caixa);
        CenarioItens c;
        // The category is created before the dialog, which opens with it as its last argument. The
        // clerk therefore picks under category 5 and later types the same 5.
        database::FixtureImportacao(c.fx).categoria(5, "CAIXA", {{caixa, 1}});
        // The supplier is a customer too, with report 1; the cattle order 1; the contract 20 with its
        // open instalment 5.
        c.fx.row("KORVA_FIN.CLIENTE", {{"CODIGO_CLIENTE", 50}, {"RAZAO_SOCIAL", "ABATEDOURO"}, {"CGC", kCnpjFornecedor},
                                       {"ID_ENTIDADE", 7}});
        c.fx.row("KORVA_VEN.BOLETIM_OCORRENCIA_DEV",
                 {{"ID_BOLETIM_OCORRENCIA_DEV", 1}, {"CODIGO_CLIENTE", 50}, {"NOTA_ENTRADA", 0}, {"OPERACAO", "I"},
                  {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_PEDIDO", 301}, {"DATA", db::Value::dateTime(kHoje)}});
        c.fx.row("KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM", {{"ID_BOLETIM_OCORRENCIA_DEV", 1}, {"QUANTIDADE", 1}});
        c.fx.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 800}, {"NOME", "JOAO PECUARISTA"}, {"RAZAO_SOCIAL", "JOAO"}});
        c.fx.row("KORVA_PEC.PECUARISTA", {{"ID_PECUARISTA", 3}, {"ID_ENTIDADE", 800}});
        c.fx.row("KORVA_PEC.PROPRIEDADE_RURAL", {{"ID_PROPRIEDADE_RURAL", 1}, {"DESCRICAO", "FAZENDA"}, {"ID_ENTIDADE", 800}});
        c.fx.row("KORVA_PEC.ORDEM_COMPRA_GADO", {{"ID_ORDEM_COMPRA_GADO", 1}, {"VALOR_TOTAL", 100}, {"ID_PROPRIEDADE_RURAL", 1},
                                                 {"DATA_EMISSAO", db::Value::dateTime(kHoje)}});
        c.fx.row("KORVA_FIN.CONTRATO", {{"ID_CONTRATO", 20}, {"DESCRICAO", "LOCACAO"}, {"CODIGO_FORNECEDOR", 7}});
        // The key 201 and the title number "5" differ on purpose of the check: the look-up is
        // answered with 201, and the screen is then expected to hold "5".
        c.fx.row("KORVA_FIN.TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", 201}, {"NUMERO_TITULO", "5"}, {"ID_CONTRATO", 20},
                                            {"CODIGO_FORNECEDOR", 7}, {"DATA_VENCIMENTO", db::Value::dateTime(kHoje + 30)},
                                            {"VALOR", 99}});
        c.abreNoDialogo(Perfil::V3N, nfe({item(10, "200.00")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            CenarioItens::mapeiaTudo(*f, 1, "10");
            const std::string qual = caixa;
            if (qual == "SOLICITAR_BOLETIM_OCORRENCIA") {
                c.agente.expectForm("TF_PesquisaGlobal5", escolhe("1"));
                ui::user::press(*f, "btnAdicionaBO");
            } else if (qual == "EXIGE_ORDEM_COMPRA_ANIMAIS") {
                c.agente.expectForm("TF_PesquisaGlobal5", escolhe("1"));
                ui::user::press(*f, "btnAdicionaOcAnimais");
            } else {
                // The contract must be typed and its field left before the instalment's button is
                // pressed, as the look-up offers the instalments of the contract.
                ui::user::type(*f, "edtContrato", "20");
                ui::user::press(*f, "cxGrid1");  // leaves the edit
                c.agente.expectForm("TF_PesquisaGlobal5", escolhe("201"));
                ui::user::press(*f, "btnParcela");
            }
            // Stops here if a look-up was not used; without a pick made, the later counts could
            // not show that it was kept.
            ASSERT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
            // Typing leaves the edit uncommitted, so the save has to commit it. The value equals
            // the category already in force, and that commit must not empty the boxes as a change
            // of category might.
            ui::user::type(*f, "edt_CategoriaEntrada", "5");
            const std::optional<std::string> r = CenarioGravacao::grava(*f);
            EXPECT_EQ(f->SeqCategoriaEntrada().AsFloat(), 5);
            EXPECT_EQ(f->solicita_boletim_ocorrencia, qual == "SOLICITAR_BOLETIM_OCORRENCIA" ? 1 : 0);
            // Each count is 1 only for the flag of the current run and 0 otherwise, so a pick must
            // survive in its own box and must not appear in another.
            EXPECT_EQ(f->RxMemoryBO->RecordCount(), qual == "SOLICITAR_BOLETIM_OCORRENCIA" ? 1 : 0);
            EXPECT_EQ(f->RxMemoryOcAnimais->RecordCount(), qual == "EXIGE_ORDEM_COMPRA_ANIMAIS" ? 1 : 0);
            EXPECT_EQ(f->NumeroTitulo, qual == "CONTRATO_DESPESA" ? "5" : "");
            EXPECT_EQ(r, std::nullopt);
            EXPECT_EQ(c.notas(), 1);
        }, 5);
    }
}

}  // namespace
