// The Multi CTe tab: a freight document the freight integration stored becomes an incoming invoice
// without the user, through a mapping screen filled from the company's Multi CTe parameters and saved
// at once. Problems are written into the row's error text, never shown in a box.
#include <cmath>

#include "invoices/rules/CriaControle.h"
#include "invoices/list/RecusaGeracao.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/items/U_RegraImpostoEntrada.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "shell/TextosErro.h"

namespace invoices {

namespace {

// The cast matters: std::toupper is undefined for negative values, which a plain char holding an
// accented byte can be.
std::string maiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// This answer picks the table, its id column and the category parameter for the row, whatever
// letter case TIPO is stored in.
bool complementar(data::Query& q) { return maiusculas(q.FieldByName("TIPO").AsString()) == "MULTICTE COMPLEMENTAR"; }

// Null and 0 become the same value, which the import checks treat as "not configured".
double numeroOuZero(data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

const char* const kRegrasInativas =
    "É necessário ativar as Regras de Imposto Automático para realizar a importação do Multi Cte";
const char* const kAnteriorRegras =
    "Data de Emissão é \"anterior\" a data de ativação das Regras de Imposto Automático";
const char* const kSemCategoria =
    "Não foi configurado uma \"Categoria de Entrada\" para a importação do Multi Cte!\n"
    "Verifique em: Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> \"Categoria CTe\".";
const char* const kSemConta =
    "Não foi configurado uma \"Conta Contábil\" para a importação do Multi Cte!\n"
    "Verifique em: Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> Distribuição Financeira -> \"Conta Contábil\".";
const char* const kSemObjetoCusto =
    "Não foi configurado um \"Objeto de Custo\" para a importação do Multi Cte!\n"
    "Verifique em: Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> Distribuição Financeira -> \"Objeto de Custo\".";

}  // namespace

// Builds the tab's buttons, wires the grid and sets the text of the parameter query. It has to run
// before the first import, because btnImportarMultiCTEClick only fills that query's parameter and
// opens it.
void TF_Nota_Entrada_Novo::LigaEventosMultiCte() {
    btnImportarMultiCTE = cria<ui::Button>(this, "btnImportarMultiCTE", tsMultiCte, "Importar Multi CTe");
    btnImportarMultiCTE->OnClick = [this](ui::Component* s) { btnImportarMultiCTEClick(s); };
    btnPosicinarInconcistencia =
        cria<ui::Button>(this, "btnPosicinarInconcistencia", tsMultiCte, "Posicionar na Inconsistência");
    btnPosicinarInconcistencia->OnClick = [this](ui::Component* s) { btnPosicinarInconcistenciaClick(s); };
    grd_MultiCTE->OnDblClick = [this](ui::Component* s) { view_MultiCTEDblClick(s); };
    // Created once and kept hidden; each import centres it, shows it and hides it again.
    pnAguardeMultiCTe = cria<ui::Panel>(this, "pnAguardeMultiCTe", this, "Aguarde, criando nota!");
    pnAguardeMultiCTe->Width = 300;
    pnAguardeMultiCTe->Height = 60;
    pnAguardeMultiCTe->SetVisible(false);
    // "Erro": the first line in the cell, the whole text behind its button on every row.
    for (ui::GridColumn& c : grd_MultiCTE->Columns)
        if (c.FieldName == "CTE_LOG_ERROS") {
            c.ReadOnly = true;
            c.Properties.Kind = ui::CellEditorKind::Memo;
            c.Properties.ReadOnly = true;
            c.EditButton = true;
            c.ButtonShown = nullptr;
            // The grid and column arguments are ignored because MostraErroMultiCTE reads the
            // current row of Q_MultiCTE.
            c.OnButtonClick = [this](ui::DBGrid&, const ui::GridColumn&) { MostraErroMultiCTE(); };
        }

    // The company's parameters, or those of the company it is a branch of; a missing value reads 0.
    Q_ParametroMultiCte.SQL().SetText(
        "SELECT /*PRG #2106*/ P.CODIGO_EMPRESA, NVL(P.MULTICTE_CATEGORIA, 0) MULTICTE_CATEGORIA,"
        " NVL(P.MULTICTE_COMP_CATEGORIA, 0) MULTICTE_COMP_CATEGORIA, NVL(P.MULTICTE_CONTA_CONTABIL, 0) MULTICTE_CONTA_CONTABIL,"
        " NVL(P.MULTICTE_OBJETO_CUSTO, 0) MULTICTE_OBJETO_CUSTO,"
        " (SELECT MIN(CC.DESCRICAO) FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = P.MULTICTE_CONTA_CONTABIL"
        "   AND (CC.CODIGO_EMPRESA = P.CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN"
        "   (SELECT F.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA = P.CODIGO_EMPRESA)))"
        " DESCR_CONTA_CONTABIL_MC,"
        " NVL((SELECT MAX(CC.POSSUI_CENTRO_CUSTO) FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = P.MULTICTE_CONTA_CONTABIL"
        "   AND (CC.CODIGO_EMPRESA = P.CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN"
        "   (SELECT F.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA = P.CODIGO_EMPRESA))), 0)"
        " POSSUI_CENTRO_CUSTO,"
        " (SELECT MIN(CC.CONTA) FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = P.MULTICTE_CONTA_CONTABIL"
        "   AND (CC.CODIGO_EMPRESA = P.CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN"
        "   (SELECT F.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA = P.CODIGO_EMPRESA))) CONTA,"
        " (SELECT MIN(O.DESCRICAO) FROM KORVA_GER.OBJETO_CUSTO O WHERE O.CODIGO_OBJETO_CUSTO = P.MULTICTE_OBJETO_CUSTO)"
        " DESCR_OBJETO_CUSTO_MC\n"
        "FROM KORVA_VEN.PARAMETROS P\n"
        "WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA OR P.CODIGO_EMPRESA IN"
        " (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)\n"
        "ORDER BY CASE WHEN P.CODIGO_EMPRESA = :CODIGO_EMPRESA THEN 0 ELSE 1 END, P.CODIGO_EMPRESA");
}

// Stores the error text of one document, or clears it when the text is empty. The protocol comes
// from the caller but the table comes from the current row of Q_MultiCTE, so the cursor must still
// be on the document the protocol belongs to.
void TF_Nota_Entrada_Novo::GravaLogErroMultiCTE(const std::string& FProtocoloIntegracao, const std::string& FMessage) {
    // With the query closed or empty there is no TIPO to read, and the update goes to
    // ITEM_MULTICTE.
    const std::string tabela = Q_MultiCTE.Active() && !Q_MultiCTE.IsEmpty() && complementar(Q_MultiCTE)
                                   ? "KORVA_VEN.MULTICTE_COMPLEMENTAR"
                                   : "KORVA_VEN.ITEM_MULTICTE";
    // An empty message is bound as a default db::Value and not as an empty text.
    db::database("Data_Base").execute(
        "UPDATE /*PRG #2106*/ " + tabela + " SET CTE_LOG_ERROS = :MENSAGEM WHERE PROTOCOLO_INTEGRACAO = :PROTOCOLO",
        {{"MENSAGEM", FMessage.empty() ? db::Value() : db::Value(FMessage)}, {"PROTOCOLO", FProtocoloIntegracao}});
}

// Stands in as the application's exception handler while importaXmlCTe works, so an error raised
// in a screen event ends up in the current row. With no current row there is nowhere to write and
// the error is passed over.
void TF_Nota_Entrada_Novo::NotificarErroMultiCTE(ui::Component*, const std::exception& E) {
    if (!Q_MultiCTE.Active() || Q_MultiCTE.IsEmpty()) return;
    GravaLogErroMultiCTE(Q_MultiCTE.FieldByName("PROTOCOLO_INTEGRACAO").AsString(), E.what());
}

// Runs the checks in a fixed order: automatic tax rules active, issue date, category, account,
// cost object. The first that fails writes its text and ends the attempt; only when all pass does
// importaXmlCTe run.
void TF_Nota_Entrada_Novo::btnImportarMultiCTEClick(ui::Component*) {
    auto& q = Q_MultiCTE;
    if (!q.Active() || q.IsEmpty()) return;
    // Read once before any work, so every text of this attempt is written under the same protocol.
    const std::string protocolo = q.FieldByName("PROTOCOLO_INTEGRACAO").AsString();
    auto grava = [&](const std::string& texto) { GravaLogErroMultiCTE(protocolo, texto); };
    try {
        // The previous attempt's error goes first; a document that now imports cleanly is left
        // without one.
        grava("");
        if (!impostoEntradaAutomatico()) {
            grava(kRegrasInativas);
        } else if (const data::Variant inicio = inicioImpostoEntradaAuto();
                   !inicio.IsNull() && !q.FieldByName("CTE_DATA_EMISSAO").IsNull() &&
                   std::floor(q.FieldByName("CTE_DATA_EMISSAO").AsFloat()) < std::floor(inicio.AsFloat())) {
            // Only whole days are compared, since std::floor drops the time of day: an issue date
            // of 45000.25 against a start of 45000.75 gives 45000 on both sides and passes, while
            // 44999.9 is refused. If either date is null the comparison is skipped.
            grava(kAnteriorRegras);
        } else {
            auto& p = Q_ParametroMultiCte;
            // Closing first makes the query run again for the company now in the combo. Its
            // ordering puts the company's own row ahead of those of the companies it is a branch
            // of, and the first row is the one read.
            p.Close();
            p.ParamByName("CODIGO_EMPRESA").SetAsFloat(EmpresaCombo());
            p.Open();
            // No parameter row at all reads as 0 in each field, so that case falls into the "not
            // configured" texts below.
            auto valor = [&](const char* campo) { return p.IsEmpty() ? 0.0 : numeroOuZero(p.FieldByName(campo)); };
            // Kept in a member because importaXmlCTe later hands it to the mapping screen.
            // Complementary documents have a category of their own.
            id_categoria_MultiCTe = valor(complementar(q) ? "MULTICTE_COMP_CATEGORIA" : "MULTICTE_CATEGORIA");
            // An account or cost object kept as 0 is one nobody configured.
            if (id_categoria_MultiCTe == 0) {
                grava(kSemCategoria);
            } else if (valor("MULTICTE_CONTA_CONTABIL") == 0) {
                grava(kSemConta);
            } else if (valor("POSSUI_CENTRO_CUSTO") == 1 && valor("MULTICTE_OBJETO_CUSTO") == 0) {
                // Reached only when the account has POSSUI_CENTRO_CUSTO equal to 1; for other
                // accounts a missing cost object does not stop the import.
                grava(kSemObjetoCusto);
            } else {
                // Centred on the form's present size: a width of 1000 and a panel of 300 give a
                // left edge of 350.
                pnAguardeMultiCTe->Left = (Width - pnAguardeMultiCTe->Width) / 2;
                pnAguardeMultiCTe->Top = (Height - pnAguardeMultiCTe->Height) / 2;
                pnAguardeMultiCTe->SetVisible(true);
                // The import holds the user interface thread, so pending messages are handled now
                // to let the panel paint before the work starts.
                ui::application().ProcessMessages();
                // The panel is hidden by the destructor, so an exception from the import cannot
                // leave it on the screen.
                struct Esconde {
                    ui::Panel* p;
                    ~Esconde() { p->SetVisible(false); }
                } esconde{pnAguardeMultiCTe};
                importaXmlCTe(data::Variant(EmpresaCombo()), q.FieldByName("CTE_CHAVE_ACESSO").AsString(),
                              q.FieldByName("CTE_NUMERO").AsString());
            }
        }
    } catch (const RecusaGeracao& r) {
        // A refusal is written with its own text. An EAbort writes nothing, and other exceptions
        // are turned into text by TextoErro.
        grava(r.Texto());
    } catch (const ui::EAbort&) {
    } catch (const std::exception& e) {
        grava(shell::TextoErro(e));
    }
    // Reached after success, refusal and error alike, so the list is searched again whichever way
    // the attempt ended.
    btnLocalizaClick(nullptr);
}

// Reads the stored XML, tries it once as a check, then drives a mapping screen that is never
// shown: identification, load, dates, category, save. It relies on Q_ParametroMultiCte being open
// and on id_categoria_MultiCTe, both prepared by btnImportarMultiCTEClick.
void TF_Nota_Entrada_Novo::importaXmlCTe(const data::Variant& empresa, const std::string& chave, const std::string& numero) {
    (void)numero;
    auto& q = Q_MultiCTE;
    const std::string protocolo = q.FieldByName("PROTOCOLO_INTEGRACAO").AsString();
    auto grava = [&](const std::string& texto) { GravaLogErroMultiCTE(protocolo, texto); };
    // Opened again for this company because its UF is passed to the mapping screen further down.
    Q_ParametrosEdoc.Close();
    Q_ParametrosEdoc.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa.AsFloat());
    Q_ParametrosEdoc.Open();
    codEmpresa = empresa;
    const std::string tabela = complementar(q) ? "KORVA_VEN.MULTICTE_COMPLEMENTAR" : "KORVA_VEN.ITEM_MULTICTE";
    // Table and id column must be chosen together. The value bound to them comes from the list's
    // ID_ITEM_MULTICTE field in both cases.
    const std::string id = complementar(q) ? "ID_MULTICTE_COMPLEMENTAR" : "ID_ITEM_MULTICTE";
    const db::Value xml = db::database("Data_Base").scalar(
        "SELECT /*PRG #2106*/ CTE_XML FROM " + tabela + " WHERE " + id + " = :ID", {{"ID", q.FieldByName("ID_ITEM_MULTICTE").AsFloat()}});
    // Without a stored XML the reason is written and the method ends before any screen is created.
    if (xml.isNull() || xml.asString().empty()) {
        grava("Erro ao importar XML do CTe: Chave de Acesso: " + chave + " não encontrada!");
        return;
    }
    const std::string texto = xml.asString();
    try {
        // A first load that serves as the check: if it throws, the screen is dropped, the reason
        // is stored with the access key, and the exception handler and unattended mode are still
        // untouched.
        CarregaXmlCTe(texto, "CTE");
    } catch (const RecusaGeracao& r) {
        F_Nota_Entrada_DE_PARA_Produtos_V3_Novo.reset();
        grava("Erro ao importar XML: " + r.Texto() + " - Chave de Acesso: " + chave);
        return;
    } catch (const std::exception& e) {
        F_Nota_Entrada_DE_PARA_Produtos_V3_Novo.reset();
        grava("Erro ao importar XML: " + shell::TextoErro(e) + " - Chave de Acesso: " + chave);
        return;
    }
    // The screen the check prepared gives way to the one the import drives.
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo.reset();
    const std::string versao = VersaoXml(texto, "CTE");
    // A missing issue date becomes 0 and is passed on as such to SetDatas.
    const double emissao = q.FieldByName("CTE_DATA_EMISSAO").IsNull() ? 0 : q.FieldByName("CTE_DATA_EMISSAO").AsFloat();
    // CONTA is looked up in the account table for the company and its branches, unlike
    // MULTICTE_CONTA_CONTABIL, which is the number as configured. It is 0 when the lookup finds no
    // such account.
    const double conta = numeroOuZero(Q_ParametroMultiCte.FieldByName("CONTA"));
    const double objeto = numeroOuZero(Q_ParametroMultiCte.FieldByName("MULTICTE_OBJETO_CUSTO"));
    const std::string descrConta = Q_ParametroMultiCte.FieldByName("DESCR_CONTA_CONTABIL_MC").AsString();
    const std::string descrObjeto = Q_ParametroMultiCte.FieldByName("DESCR_OBJETO_CUSTO_MC").AsString();
    // While the screen works, its unexpected errors go into the row; the unattended mode is for this
    // import only, and the handler in place before comes back, whatever way it ends.
    struct Restaura {
        // SetOnException returns the handler it replaces, and that is what is kept here and put
        // back. Both screens are reset because the version decides which one was filled; resetting
        // the empty one does nothing.
        TF_Nota_Entrada_Novo* lista;
        ui::ExceptionHandler anterior;
        ~Restaura() {
            ModoImportacaoMultiCTe() = false;
            ui::application().SetOnException(std::move(anterior));
            lista->F_Nota_Entrada_DE_PARA_Produtos_V3_Novo.reset();
            lista->F_Nota_Entrada_DE_PARA_Produtos_V2_Novo.reset();
        }
    } restaura{this, ui::application().SetOnException(
                         [this](ui::Component* s, const std::exception& e) { NotificarErroMultiCTE(s, e); })};
    // Only the exact text "3.00" selects the V3 screen; any other version goes to V2.
    const bool v3 = versao == "3.00";
    // A reference to the member, not a copy, so the screen created next is owned by the form and
    // is found there by the cleanup above.
    auto& tela = v3 ? F_Nota_Entrada_DE_PARA_Produtos_V3_Novo : F_Nota_Entrada_DE_PARA_Produtos_V2_Novo;
    tela = CriaTelaMapeamentoXml(v3 ? GeracaoMapeamento::V3_Novo : GeracaoMapeamento::V2_Novo, this);
    // Company, state, key and species are set before CarregaXml, so the load already finds them on
    // the screen.
    tela->SetCodigoEmpresa(empresa.AsFloat());
    tela->SetUfEmpresa(Q_ParametrosEdoc.FieldByName("UF").AsString());
    tela->SetnChaveAcesso(chave);
    tela->SetnEspecie("CTE");
    // Switched on before the load and still on during the save, so all the work of the screen runs
    // unattended. Restaura switches it off.
    ModoImportacaoMultiCTe() = true;
    tela->CarregaXml(texto);
    tela->ExecutaWS("CTE");
    if (v3) {
        tela->HabilitaDesabilitaImpostoEntradaAutomatico();
        tela->CarregaDadosNotaFiscal();
    } else {
        // The form is not displayed here, so its show handler is called by hand in the V2 case; V3
        // gets the two explicit calls above instead.
        tela->FormShow();
    }
    // The issue date is used for both dates.
    tela->SetDatas(emissao, emissao);
    tela->SetCategoriaEntrada(id_categoria_MultiCTe);
    // No user leaves the field, so its exit handler is called directly after the value is set.
    tela->edt_CategoriaEntradaExit();
    // Account and cost object are handed over only to the V3 screen.
    if (v3) tela->SetMultiCte(conta, objeto, descrConta, descrObjeto);
    // Saves through the same handler as the button. It comes last, once dates, category and
    // distribution are in place.
    tela->B_GravaClick();
}

// Searches for the document's access key on another tab: the XML inbox while there is no invoice,
// otherwise the invoice list, where the header may also be opened.
void TF_Nota_Entrada_Novo::btnPosicinarInconcistenciaClick(ui::Component*) {
    auto& q = Q_MultiCTE;
    if (!q.Active() || q.IsEmpty()) return;
    // The search the user had comes back when the jump ends.
    struct Restaura {
        TF_Nota_Entrada_Novo* l;
        int campo, operador;
        std::string texto;
        ~Restaura() {
            l->ComboCampo->SetItemIndex(campo);
            l->ComboOperador->SetItemIndex(operador);
            l->Word_Search->SetText(texto);
        }
    } restaura{this, ComboCampo->ItemIndex(), ComboOperador->ItemIndex(), Word_Search->Text()};
    // Key, invoice and situation are copied before the search and the tab change, so the later
    // steps do not depend on the row the list then stands on.
    const std::string chave = q.FieldByName("CTE_CHAVE_ACESSO").AsString();
    const data::Variant nota = q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value();
    const std::string situacao = q.FieldByName("SITUACAO_NOTA_ENTRADA").AsString();
    // These are positions in the two combos, so reordering their items would change what the key
    // is searched by.
    ComboCampo->SetItemIndex(1);
    ComboOperador->SetItemIndex(0);
    Word_Search->SetText(chave);
    if (nota.IsNull()) {
        pgPrincipal->SelectTab(tsImportacaoXML);
        return;
    }
    // The list searched for the key, and the header opened on exactly that invoice.
    pgPrincipal->SelectTab(tsNotasEntrada);
    // For other situations the jump ends on the list, with the header left closed.
    if (situacao != "A" && situacao != "D") return;
    auto& n = Q_Nota_Entrada;
    if (!n.Active() || n.IsEmpty()) return;
    // The invoice is located by its sequence number, so the header opens only on the one this
    // document became and not on whatever row the search left current.
    if (!n.Locate("SEQUENCIAL_NOTA_ENTRADA", {data::Variant(nota.AsFloat())})) return;
    // Goes through the normal edit handler, so the flags it resets are reset here too. The user's
    // search is restored only after this returns.
    B_AlteraClick(B_Altera);
}

void TF_Nota_Entrada_Novo::view_MultiCTEDblClick(ui::Component* sender) { btnPosicinarInconcistenciaClick(sender); }

// Shows the whole error text of the current row, which the grid cell cuts to its first line, in a
// read-only memo on a form built for the occasion.
void TF_Nota_Entrada_Novo::MostraErroMultiCTE() {
    if (!Q_MultiCTE.Active() || Q_MultiCTE.IsEmpty()) return;
    ui::Freed<ui::Form> f(ui::createForm<ui::Form>(this, "TF_ErroMultiCTe"));
    f->SetName("F_ErroMultiCTe");
    f->SetCaption("Erro");
    auto* memo = cria<ui::Memo>(f.get(), "mmErro", f.get());
    memo->SetText(Q_MultiCTE.FieldByName("CTE_LOG_ERROS").AsString());
    memo->ReadOnly = true;
    memo->Width = 600;
    memo->Height = 300;
    f->ShowModal();
}

}  // namespace invoices
