// The manager's entry points for a cattle purchase order and for shipments, the parameters and mode
// steps they share with the tabs, the undo-invoicing check, the EPEC alert, the CT-e mode of the
// server, the printer list, and the small stores of a note's mode and a coupon's model.
#include <cctype>
#include <string>
#include <vector>

#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "platform/data/DbValues.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::manager {

namespace {

// Opens the manager form for a cattle purchase order or for shipments, and holds helpers that
// other parts of the form call. Both entry points show a single tab, open its query, stop with a
// warning if it is empty, run their checks, show the form modally and then reload the tab's modes.
// Parameters are opened per company and shared through Q_Parametros and Q_ParametrosVendas.
// Optional features are reached through ganchos(), whose entries are tested before each call. The
// remaining methods check a selection, query the database or read the server's reply, and some of
// them update the screen.
constexpr const char* kSemDocumento = "Nenhum documento eletrônico (Próprio) a ser gerenciado";

// Callers need no return after this, because ui::Abort leaves by exception. The noreturn mark
// depends on that: if Abort ever came back, behaviour would be undefined.
[[noreturn]] void recusa(const std::string& texto) {
    ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
    ui::Abort();
}

std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    // Blank text must leave here, since substr with npos as its start would throw. For " ab " the
    // start is 1 and the last kept position is 2, giving length 2.
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

std::string maiusculas(std::string s) {
    // The cast is needed because toupper is undefined for negative char values, which accented
    // bytes can be. Each byte maps to one byte, so positions found in the result also hold in the
    // source text; retornaModoCTe relies on this.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The pieces of a ";"-separated text, each trimmed, empty ones dropped.
std::vector<std::string> pecas(std::string resto) {
    std::vector<std::string> out;
    // The text "A; ;B" gives "A" and "B": the blank piece is dropped, and after the last piece the
    // remainder becomes empty, which ends the loop.
    while (!apara(resto).empty()) {
        const auto p = resto.find(';');
        const std::string peca = apara(resto.substr(0, p));
        if (!peca.empty()) out.push_back(peca);
        resto = p == std::string::npos ? "" : resto.substr(p + 1);
    }
    return out;
}

// A selected row whose invoicing may be undone: in typing, invoiced by an order, imported from a
// third party or a redelivery. A look-up or a column that is missing or fails counts as not holding.
bool podeDesfazer(data::DataSet& q) {
    // Any one of the four conditions is enough, and they are tried in order, so a row in typing
    // never costs a table look-up.
    if (data::Field* f = q.FindField("SITUACAO"); f && f->AsString() == "D") return true;
    if (data::Field* f = q.FindField("ID_NOTA_FISCAL"); f && !f->IsNull()) {
        try {
            const data::Variant v = shell::BuscaValorTabela("KORVA_MAT.NOTA_SAIDA", "SEQUENCIAL_PEDIDO_FATURADO",
                                                            "ID_NOTA_FISCAL", f->Value());
            // A null or zero order sequence does not settle the matter; the row still gets the two
            // checks below.
            if (!v.IsNull() && v.AsFloat() > 0) return true;
        } catch (const ui::AgentFailure&) {
            // This handler has to come before the general one, which would otherwise swallow an
            // AgentFailure and let the check carry on.
            throw;
        } catch (const std::exception&) {
        }
    }
    if (data::Field* f = q.FindField("CTE_IMPORTADO_TERCEIRO"); f && !f->IsNull() && f->AsInteger() == 1)
        return true;
    if (data::Field* f = q.FindField("REENTREGA"); f && f->AsString() == "Sim") return true;
    return false;
}

}  // namespace

// Gives a null Variant when the query is missing, closed or empty, so callers can pass on whatever
// query is active without testing it first.
data::Variant TF_eDoc::parametroEmpresa(data::Query* q) {
    return q && q->Active() && !q->IsEmpty() ? q->FieldByName("CODIGO_EMPRESA").Value() : data::Variant();
}

void TF_eDoc::abreParametros(const data::Variant& empresa) {
    // Each query is closed before its parameter changes and then reopened, so the rows held always
    // belong to the company given.
    Q_Parametros.Close();
    Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    Q_Parametros.Open();
    Q_ParametrosVendas.Close();
    Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    Q_ParametrosVendas.Open();
}

void TF_eDoc::passoDoKind(void (TabKind::*passo)(TF_eDoc&)) {
    // Only ui::Error is turned into a log line here; other exception types go on to the caller. A
    // failed mode step therefore does not undo the work done before it.
    try {
        (kindAtiva().*passo)(*this);
    } catch (const ui::Error& e) {
        exibirLog(e.what(), corLogPreto);
    }
}

void TF_eDoc::carregarMotivosContingencia(const std::string& motivos) {
    ComboBoxMotivoContingencia->Items = pecas(motivos);
    // No reason is preselected after the list is replaced, so the user has to choose one.
    ComboBoxMotivoContingencia->SetItemIndex(-1);
}

void TF_eDoc::carregarImpressorasEDoc(const std::string& lista, const std::string& impressora) {
    ComboBoxImpressoras->Items = pecas(lista);
    // The first printer is the fallback when no name matches, and -1 is used for an empty list.
    // The match is exact: with "A;B" and "B" the index becomes 1, with "b" it stays 0.
    int escolhida = ComboBoxImpressoras->Items.empty() ? -1 : 0;
    for (size_t i = 0; i < ComboBoxImpressoras->Items.size(); ++i)
        if (ComboBoxImpressoras->Items[i] == impressora) escolhida = int(i);
    ComboBoxImpressoras->SetItemIndex(escolhida);
}

// ---------------------------------------------------------------------------------------------------
// Entry points

void TF_eDoc::gerenciarOrdemCompra(int id_ordem_compra) {
    for (ui::TabSheet* t : PageControl1->Pages()) t->TabVisible = t == TabSheetOrdemCompra;
    PageControl1->SetActivePage(TabSheetOrdemCompra);
    btnExportaRomaneioExcel->SetVisible(false);
    btnComprovante->SetVisible(false);
    for (ui::GridColumn& c : DBTVOrdemCompra->Columns)
        if (c.FieldName == "ID_NOTA_FISCAL") c.Visible = false;

    Q_OrdemCompra.Close();
    Q_OrdemCompra.ParamByName("ID_ORDEM_COMPRA_GADO")
        .SetValue(data::Variant(static_cast<long long>(id_ordem_compra)));
    Q_OrdemCompra.Open();
    // Both marks are cleared before the empty check, so an order without rows cannot inherit
    // values from an earlier call.
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
    Panel4->SetVisible(true);
    if (Q_OrdemCompra.IsEmpty()) {
        ui::MessageDlg(kSemDocumento, ui::mtWarning, {ui::mbOK});
        return;
    }
    // The destructor clears the marks on every exit from here on, exceptions included. They stay
    // set while the modal form is open and during the mode step after it.
    struct LimpaMarcas {
        TF_eDoc& f;
        ~LimpaMarcas() {
            f.V_ValidaSigSifApuracaoFechamentoAbate = false;
            f.V_ExistGuiaRecolhimento = false;
        }
    } limpa{*this};
    const data::Variant empresa = Q_OrdemCompra.FieldByName("CODIGO_EMPRESA").Value();
    abreParametros(empresa);
    // A null company is sent as 0, because this call takes a number while abreParametros accepts
    // the null itself.
    cliente_->setarParametrosEDoc(empresa.IsNull() ? 0 : empresa.AsFloat());
    VerificaVencimentoCertificado("nfe");
    carregarMotivosContingencia(Q_Parametros.IsEmpty() ? ""
                                                       : Q_Parametros.FieldByName("EDOC_MOTIVOS_CONTINGENCIA").AsString());
    if (ganchos().existeApuracaoFechadaCompraGado)
        V_ValidaSigSifApuracaoFechamentoAbate = ganchos().existeApuracaoFechadaCompraGado(id_ordem_compra);
    if (ganchos().existeGuiaRecolhimento)
        V_ExistGuiaRecolhimento =
            ganchos().existeGuiaRecolhimento(id_ordem_compra, empresa.IsNull() ? 0 : empresa.AsFloat());
    ShowModal();
    // The query is tested again because it may have been closed or emptied while the form was
    // open, and Edit needs a row.
    if (Q_OrdemCompra.Active() && !Q_OrdemCompra.IsEmpty()) Q_OrdemCompra.Edit();
    passoDoKind(&TabKind::carregaModos);
}

void TF_eDoc::gerenciarRomaneio() {
    // The body sits in a lambda so that its early return for an empty query still reaches the
    // clean-up below.
    auto gerencia = [this] {
        for (ui::TabSheet* t : PageControl1->Pages()) t->TabVisible = t == TabSheetRomaneio;
        PageControl1->SetActivePage(TabSheetRomaneio);
        btnExportaRomaneioExcel->SetVisible(true);
        btnComprovante->SetVisible(true);
        Q_Romaneio.Close();
        Q_Romaneio.Open();
        Panel4->SetVisible(true);
        configuracaoComum();
        if (Panel1->Visible()) Height = 600;
        if (Q_Romaneio.IsEmpty()) {
            ui::MessageDlg(kSemDocumento, ui::mtWarning, {ui::mbOK});
            return;
        }
        Q_Romaneio.First();
        const data::Field& f = Q_Romaneio.FieldByName("SEQUENCIAL_ROMANEIO");
        const int romaneio = f.IsNull() ? 0 : int(f.AsInteger());
        v_sequencial_romaneio_selecionado = romaneio;
        verificarViagemRomaneio(romaneio);
        // The hook runs after verificarViagemRomaneio and reads v_id_viagem_romaneio as it stands
        // then. Without an installed hook the step is skipped.
        if (ganchos().verificarMDFeViagem) ganchos().verificarMDFeViagem(*this, romaneio, v_id_viagem_romaneio);
        ShowModal();
        if (Q_Romaneio.Active() && !Q_Romaneio.IsEmpty()) Q_Romaneio.Edit();
        passoDoKind(&TabKind::carregaModos);
    };
    // The caller's shipments never outlive the form, whatever ends it.
    try {
        gerencia();
    } catch (...) {
        // The catch-all also covers exceptions not derived from std::exception, and the rethrow
        // keeps the original type for the caller.
        shell::LimpaClausulaIn(14);
        throw;
    }
    shell::LimpaClausulaIn(14);
}

// ---------------------------------------------------------------------------------------------------
// Checks and small routines

void TF_eDoc::verificaSelecaoFaturamento(data::DataSet& q) {
    int linhas = 0;
    bool bloqueada = false;
    for (q.First(); !q.Eof(); q.Next()) {
        ++linhas;
        if (!podeDesfazer(q)) bloqueada = true;
    }
    q.First();
    const bool mdfe = abaMDFeAtiva();
    const bool cte = !mdfe && abaCTeAtiva();
    if (linhas == 0)
        recusa(mdfe  ? "Selecione um MDFe para processeguir!"
               : cte ? "Selecione um CTe para prosseguir!"
                     : "Selecione uma nota para prosseguir!");
    if (bloqueada)
        recusa(mdfe  ? "Somente é permitido Desfazer o faturamento de MDFe´s em digitaçao!"
               : cte ? "Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!"
                     : "Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!");
}

std::string TF_eDoc::modeloDocumentoCupom(double id_cupom) {
    // The point-of-sale session is used when its hook is installed, otherwise the main database. A
    // coupon without a model gives an empty string.
    db::Session& s = ganchos().sessaoPontoDeVenda ? ganchos().sessaoPontoDeVenda() : db::database("Data_Base");
    const db::Value v = s.scalar(
        "SELECT M.CODIGO FROM KORVA_PDV.CUPOM C, KORVA_PDV.MODELO_DOCUMENTO_EFD M"
        " WHERE M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD AND C.ID_CUPOM = :CUPOM",
        {{"CUPOM", id_cupom}});
    return v.isNull() ? "" : v.asString();
}

void TF_eDoc::gravarFormaEmissaoNFe(TNFe& NFe) {
    const TFormaEmissao forma = formaEmissaoSelecionada();
    NFe.descricaoFormaEmissao = forma.descricao;
    // Unlike the optional hooks of the entry points, this one is required: skipping it silently
    // would leave the emission mode unrecorded while the caller believed it stored.
    if (!ganchos().setarFormaEmissaoNFe)
        throw ui::Error("O registro da forma de emissão da NF-e não faz parte desta versão do módulo.");
    ganchos().setarFormaEmissaoNFe(NFe.id_nota, forma.codigo, motivoContingencia());
}

void TF_eDoc::TrataIndicadoresContingencia(const TFormaEmissao& Forma_Emissao) {
    if (!Q_Parametros.Active()) abreParametros(parametroEmpresa(queryAtiva()));
    // Only emission code 1 with the company's EPEC control switched on goes further. The early
    // returns leave the alert panel as it was.
    if (Forma_Emissao.codigo != 1 || Q_Parametros.IsEmpty()) return;
    const data::Field& controle = Q_Parametros.FieldByName("ATIVA_CONTROLE_EPEC");
    if (controle.IsNull() || controle.AsInteger() != 1) return;
    // Positions 21 and 22 of an access key hold the document model, 55 for NF-e, so other models
    // are not counted.
    const db::Value n = db::database("Data_Base").scalar(
        "SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = :E AND CHAVE_ACESSO IS NOT NULL"
        " AND SUBSTR(CHAVE_ACESSO, 21, 2) = '55' AND SITUACAO = 'P' AND FORMA_EMISSAO = 4",
        {{"E", data::ToDbValue(Q_Parametros.FieldByName("CODIGO_EMPRESA").Value())}});
    const long long pendentes = n.isNull() ? 0 : n.asInt();
    lblTextoDocumentosPendentes->SetCaption("Documentos em Contingência não Autorizados: " + std::to_string(pendentes) +
                                            " (Transmitir)");
    // The panel follows the count both ways: 3 pending documents show it, 0 hides it again.
    pnlAlerta->SetVisible(pendentes > 0);
    pnlAlerta->SetEnabled(pendentes > 0);
}

std::string TF_eDoc::retornaModoCTe() {
    const std::string r = cliente_->chamar(server::endpoint("cte.modo.getconfig"));
    server::validaException(r, cliente_->delimitador());
    const std::string alto = maiusculas(r);
    // The search is done on an upper-case copy, so the server's letter case does not matter. A
    // NORMAL result leaves the form's controls untouched.
    if (alto.find("MODOOPERACAO=FSDA") == std::string::npos) return "NORMAL";
    std::string limpo = r;
    for (char& c : limpo)
        if (c == '|') c = ' ';
    // Each two-character mark shrinks to one space, so the search for the environment must come
    // after this, on the final text.
    for (auto p = limpo.find("#$"); p != std::string::npos; p = limpo.find("#$", p)) limpo.replace(p, 2, " ");
    const auto p = maiusculas(limpo).find("AMBIENTE=");
    // "AMBIENTE=" has 9 characters, so with p = 20 the digit is at 29. The size test covers a
    // reply that ends at the equals sign. Anything but '2', a missing entry included, shows as
    // Produção.
    const char ambiente = p != std::string::npos && p + 9 < limpo.size() ? limpo[p + 9] : ' ';
    lblAmbiente->SetCaption(ambiente == '2' ? "Homologação" : "Produção");
    comboModo->SetItemIndex(1);
    GroupBoxMotivoContingencia->SetVisible(true);
    return "CONTINGENCIA";
}

}  // namespace edoc::manager
