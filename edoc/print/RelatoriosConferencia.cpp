// The module's own conference reports for documents the server has not authorised: the DANFE one
// (Relatorio, titled "Documento", "para", "Conferência" or "Documento", " ", "Cancelado"), the NFS-e
// one (RelatorioNFSe), the DACTE one (DacteConferencia) and the road freight bill of manual CT-e
// (ppRCT); their queries, band events and logos, and the print side of a new form.
#include <memory>
#include <string>

#include "edoc/manager/U_eDoc.h"
#include "edoc/print/MontagemImpressao.h"
#include "platform/print/DataSetSource.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::manager {

namespace {

// A missing column or a null becomes empty text, so the band events can join values and overwrite
// labels without testing each field.
std::string texto(data::DataSet& q, const char* campo) {
    const data::Field* f = q.FindField(campo);
    return f == nullptr || f->IsNull() ? "" : f->AsString();
}

}  // namespace

// The company's logo into a report image, once while its tag is 0; a company without one (or any
// failure) leaves the image empty and the report prints without it.
void carregaLogo(print::Element* imagem, int& tag) {
    // A hidden image returns before the tag is set, so a later call can still load the logo once
    // the image is visible.
    if (imagem == nullptr || !imagem->visible || tag != 0) return;
    // Set before the read, so a failed or empty logo is not fetched again on each later call with
    // the same tag.
    tag = 1;
    try {
        if (const std::optional<db::Blob> logo = shell::LogotipoEmpresa())
            imagem->picture.assign(reinterpret_cast<const char*>(logo->data()), logo->size());
    } catch (const std::exception&) {
        // Printed without the logo.
    }
}

namespace {

// The name comes first here although Label takes the text first. The band events reach elements
// through Find by this name, so a renamed element must be renamed there too.
print::Element rotulo(const std::string& nome, const std::string& texto, double left, double top, double width) {
    return print::Element::Label(texto, left, top, width).Named(nome);
}

}  // namespace

// Runs for the page header and prepares what the detail bands read: it opens the documents of the
// CT-e the master query stands on. ppDetailBand6BeforePrint relies on that and does not open
// Q_DocDacte itself.
void TF_eDoc::ppHeaderBand1BeforePrint(ui::Component*) {
    // The logo once per print: the preview sets the page counter to 0 before the report runs.
    if (contadorPaginaDacte == 0) {
        // Clearing the tag makes carregaLogo read the logo again for a new print; on later pages
        // the counter is above 0 and the image is left alone.
        tagImagemDacte = 0;
        carregaLogo(DacteConferencia->Find("ppImageDacte"), tagImagemDacte);
    }
    const data::Variant id = Q_DacteConferencia.FieldByName("ID_CTE").Value();
    // Each query is closed before its parameter changes, so the reopening reads the rows of the
    // current CT-e.
    for (data::Query* q : {&Q_DocDacte, &Q_ServicoDacte}) {
        q->Close();
        q->ParamByName("ID_CTE").SetValue(id);
        q->Open();
    }
    // Counted after the logo test, so only the first header sees 0. That page is labelled 1/1 and
    // the next one 1/2.
    ++contadorPaginaDacte;
    DacteConferencia->Find("ppLabelPagina")->text = "1/" + std::to_string(contadorPaginaDacte);
}

// Shows one of two forms: the NF-e key alone, or the description with the issuer's document number
// when there is no key. IsEmpty is tested before the field, so a CT-e without documents takes the
// second form.
void TF_eDoc::ppDetailBand6BeforePrint(ui::Component*) {
    const bool semChave = Q_DocDacte.IsEmpty() || Q_DocDacte.FieldByName("NFE_CHAVE_ACESSO").IsNull();
    print::Element* chave = DacteConferencia->Find("ppLabelChaveNFe");
    print::Element* descricao = DacteConferencia->Find("ppLabelDescricaoDocumento");
    print::Element* documento = DacteConferencia->Find("ppLabelCpfCnpjEmitente");
    chave->visible = !semChave;
    descricao->visible = semChave;
    documento->visible = semChave;
    // All three texts are written whatever is visible, and texto turns nulls into empty text, so
    // nothing remains from the CT-e printed before.
    chave->text = texto(Q_DocDacte, "NFE_CHAVE_ACESSO");
    descricao->text = texto(Q_DocDacte, "DESCRICAO");
    documento->text = texto(Q_DocDacte, "EMITENTE_CPF_CNPJ");
}

// The vehicle subreport in this band draws from Q_DacteTransportador, so the query must be
// reopened for the current CT-e before the band is drawn.
void TF_eDoc::ppDetailBand4BeforePrint(ui::Component*) {
    Q_DacteTransportador.Close();
    Q_DacteTransportador.ParamByName("ID_CTE").SetValue(Q_DacteConferencia.FieldByName("ID_CTE").Value());
    Q_DacteTransportador.Open();
}

// Columns absent from the query are skipped through FindField: ICMS_VALOR is not in the SELECT and
// is passed over, while VALOR_TOTAL_CARGA gets the format and shows thousands grouping and two
// decimals.
void TF_eDoc::Q_DacteConferenciaAfterOpen(data::DataSet& ds) {
    for (const char* c : {"ICMS_BASE_CALCULO", "ICMS_ALIQUOTA", "ICMS_ALIQUOTA_REDUCAO", "ICMS_VALOR", "VALOR_TOTAL_CARGA",
                          "CTESUB_VALOR_DOCUMENTO", "VALOR_PRESTACAO_SERV_RECEBER", "VALOR_PREST_SERVICO_TOTAL"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = "#,0.00";
}

void TF_eDoc::Q_DanfeConferenciaItemAfterOpen(data::DataSet&) {}

// This report has its own tag, so a logo loaded for another report does not stop this one from
// loading.
void TF_eDoc::RelatorioNFSeBeforePrint(ui::Component*) { carregaLogo(RelatorioNFSe->Find("ppImage5"), tagImagemNFSe); }

void TF_eDoc::ppRCTBeforePrint(ui::Component*) { carregaLogo(ppRCT->Find("ppImage4"), tagImagemRCT); }

void TF_eDoc::ppVoucherBeforePrint(print::Report& ppVoucher) {
    carregaLogo(ppVoucher.Find("ppImage7"), tagImagemVoucher);
}

void TF_eDoc::ppRelatorioBeforePrint(print::Report& ppRelatorio) {
    carregaLogo(ppRelatorio.Find("ppImage3"), tagImagemRelatorio);
}

// Does not go through carregaLogo because one read of the logo fills three images. Only
// ppLogoEmpresa decides whether to load, by its visibility and the tag; the other two are filled
// if the layout has them.
void TF_eDoc::ppDetailBand7BeforePrint(print::Report& ppCartaFrete) {
    print::Element* logo = ppCartaFrete.Find("ppLogoEmpresa");
    if (logo == nullptr || !logo->visible || tagLogoCartaFrete != 0) return;
    tagLogoCartaFrete = 1;
    try {
        if (const std::optional<db::Blob> bytes = shell::LogotipoEmpresa()) {
            const std::string imagem(reinterpret_cast<const char*>(bytes->data()), bytes->size());
            for (const char* nome : {"ppLogoEmpresa", "ppLogoEmpresa1", "ppLogoEmpresa2"})
                if (print::Element* e = ppCartaFrete.Find(nome)) e->picture = imagem;
        }
    } catch (const std::exception&) {
        // The freight letter prints without the logo.
    }
}

// Reads the duplicates of the note whose group is starting and puts them into the header's memo,
// one line each with number, due date and amount, separated by two spaces.
void TF_eDoc::ppGroupHeaderBand9BeforePrint(ui::Component*) {
    Q_DanfeConferenciaFatura.Close();
    Q_DanfeConferenciaFatura.ParamByName("ID_NOTA_FISCAL").SetValue(Q_DanfeConferenciaNFSe.FieldByName("ID_NOTA_FISCAL").Value());
    Q_DanfeConferenciaFatura.Open();
    // Starts empty for each note, so one without duplicates clears the memo instead of repeating
    // the previous note's lines.
    std::string linhas;
    for (Q_DanfeConferenciaFatura.First(); !Q_DanfeConferenciaFatura.Eof(); Q_DanfeConferenciaFatura.Next())
        linhas += texto(Q_DanfeConferenciaFatura, "NDUP") + "  " + texto(Q_DanfeConferenciaFatura, "DVENC") + "  " +
                  texto(Q_DanfeConferenciaFatura, "VDUP") + "\n";
    RelatorioNFSe->Find("ppMemoFaturas")->text = linhas;
}

// The master query has one row per note, not per item, so this band prints once for a note and
// carries all its items as lines of a single memo.
void TF_eDoc::ppDetailBand19BeforePrint(ui::Component*) {
    Q_DanfeConferenciaItem.Close();
    Q_DanfeConferenciaItem.ParamByName("ID_NOTA_FISCAL").SetValue(Q_DanfeConferenciaNFSe.FieldByName("ID_NOTA_FISCAL").Value());
    Q_DanfeConferenciaItem.Open();
    std::string linhas;
    for (Q_DanfeConferenciaItem.First(); !Q_DanfeConferenciaItem.Eof(); Q_DanfeConferenciaItem.Next())
        linhas += texto(Q_DanfeConferenciaItem, "DESCRICAO") + "  " + texto(Q_DanfeConferenciaItem, "QUANTIDADE") + "  " +
                  texto(Q_DanfeConferenciaItem, "VALOR_TOTAL") + "\n";
    RelatorioNFSe->Find("ppMemoItens")->text = linhas;
}

}  // namespace edoc::manager

namespace edoc::impressao {

using manager::TF_eDoc;

// The report holds only a raw pointer to its data source. The shared copy in recursosImpressao
// keeps that source alive; without it the pointer would dangle as soon as this function returned.
std::unique_ptr<print::Report> relatorio(TF_eDoc& f, const std::string& nome, const std::string& titulo,
                                         data::Query& dados) {
    auto r = std::make_unique<print::Report>();
    r->name = nome;
    r->title = titulo;
    r->page = print::PageSetup::A4();
    auto fonte = std::make_shared<print::DataSetSource>(dados);
    r->data = fonte.get();
    f.recursosImpressao.push_back(fonte);
    return r;
}

// Shared rather than unique, because the subreport element of the master's band is given the
// pointer while the builder still uses it. No title or page is set, since it is drawn inside the
// master's page.
std::shared_ptr<print::Report> filho(TF_eDoc& f, const std::string& nome, data::Query& dados) {
    auto r = std::make_shared<print::Report>();
    r->name = nome;
    auto fonte = std::make_shared<print::DataSetSource>(dados);
    r->data = fonte.get();
    f.recursosImpressao.push_back(fonte);
    return r;
}

namespace {

using manager::rotulo;

// Writes the SQL texts and builds the layouts but opens no query, so the parameters and the
// selected ids must be in place before a print opens them. The lambdas hold the form by reference
// and so must not outlive it.
void montarRelatorios(TF_eDoc& f) {
    // The notes to print are the ids stored in KORVA.CLAUSULA_IN under CHAVE 5, so they must be
    // written there before the query opens. The outer join keeps a note that has no row in the
    // view; its recipient then comes from NOME_DEST through NVL.
    f.Q_DanfeConferencia.SQL().SetText(
        "SELECT /*9038*/ N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.SITUACAO, N.CHAVE_ACESSO,"
        " NVL(V.DEST_NOME, N.NOME_DEST) DEST_NOME, V.DEST_DOCUMENTO, V.EMITENTE_NOME, N.DATA_EMISSAO, N.VALOR_TOTAL"
        " FROM KORVA_NFE.NOTA_FISCAL N, KORVA_NFE.VW_NFE2 V"
        " WHERE V.ID_NOTA_FISCAL(+) = N.ID_NOTA_FISCAL"
        " AND N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 5)"
        " ORDER BY N.NUMERO_DOCUMENTO");
    // Without the view join this returns one row per note, which the group on ID_NOTA_FISCAL and
    // the single item memo depend on.
    f.Q_DanfeConferenciaNFSe.SQL().SetText(
        "SELECT /*9038*/ N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.SITUACAO, N.NOME_DEST, N.DATA_EMISSAO,"
        " N.VALOR_TOTAL FROM KORVA_NFE.NOTA_FISCAL N"
        " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 5)"
        " ORDER BY N.NUMERO_DOCUMENTO");
    // The parameter is bound per note by ppDetailBand19BeforePrint, which also uses these column
    // names to build its lines.
    f.Q_DanfeConferenciaItem.SQL().SetText(
        "SELECT I.ID_ITEM_NOTA, I.NUMERO_ITEM, I.DESCRICAO, I.QUANTIDADE, I.VALOR_UNITARIO, I.VALOR_TOTAL"
        " FROM KORVA_NFE.VW_ITEM_NFE2 I WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL ORDER BY I.NUMERO_ITEM");
    f.Q_DanfeConferenciaItem.AfterOpen = [&f](data::DataSet& d) { f.Q_DanfeConferenciaItemAfterOpen(d); };
    // Duplicates with a zero or null amount drop out by the comparison. The due date is turned
    // into text here, so the memo does not depend on the session's date format. The aliases are
    // the names ppGroupHeaderBand9BeforePrint looks up.
    f.Q_DanfeConferenciaFatura.SQL().SetText(
        "SELECT F.NUMERO_DUPLICATA NDUP, TO_CHAR(F.DATA_VENCIMENTO, 'YYYY-MM-DD') DVENC, F.VALOR_DUPLICATA VDUP"
        " FROM KORVA_NFE.VW_FATURA2 F WHERE F.ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND F.VALOR_DUPLICATA > 0"
        " ORDER BY F.DATA_VENCIMENTO, F.NUMERO_DUPLICATA");
    // Feeds both DacteConferencia and ppRCT. MANUAL chooses the id list: 1 reads CHAVE 25, while
    // 0, null or any other value reads CHAVE 5.
    f.Q_DacteConferencia.SQL().SetText(
        "SELECT /*9038*/ C.ID_CTE, C.NUMERO_DOCUMENTO, C.SERIE, C.CHAVE_ACESSO, C.SITUACAO, C.NOME_DEST,"
        " C.DATA_EMISSAO, C.VALOR_TOTAL_CARGA, C.VALOR_PREST_SERVICO_TOTAL"
        " FROM KORVA_FIS.CTE C"
        " WHERE C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = DECODE(:MANUAL, 1, 25, 5))"
        " ORDER BY C.NUMERO_DOCUMENTO");
    f.Q_DacteConferencia.AfterOpen = [&f](data::DataSet& d) { f.Q_DacteConferenciaAfterOpen(d); };
    // The alias NFE_CHAVE_ACESSO is what ppDetailBand6BeforePrint tests. A document without a
    // description gets one from its number: NUMERO 123 gives "Documento 123".
    f.Q_DocDacte.SQL().SetText(
        "SELECT D.ID_CTE_DOCUMENTO, D.CHAVE_NFE NFE_CHAVE_ACESSO, D.MODELO, D.SERIE, D.NUMERO,"
        " NVL(D.DESCRICAO, 'Documento ' || D.NUMERO) DESCRICAO, D.EMITENTE_CPF_CNPJ"
        " FROM KORVA_FIS.CTE_DOCUMENTO D WHERE D.ID_CTE = :ID_CTE ORDER BY D.ID_CTE_DOCUMENTO");
    f.Q_ServicoDacte.SQL().SetText(
        "SELECT C.ID_CTE, C.VALOR_PREST_SERVICO_TOTAL, C.VALOR_TOTAL_CARGA FROM KORVA_FIS.CTE C WHERE C.ID_CTE = :ID_CTE");
    // Type '00' gives "Reboque" and "Não Aplicável", '03' gives "Tração" and "Cavalo Mecânico",
    // and an unlisted code has a null second text. GROUP BY merges identical vehicles. The sort
    // uses the raw code, as the V. prefix bypasses the alias, so descending order puts '03' ahead
    // of the '00' trailers.
    f.Q_DacteTransportador.SQL().SetText(
        "SELECT DECODE(V.TIPO_RODADO, '00', 'Reboque', 'Tração') TIPO_VEICULO,"
        " DECODE(V.TIPO_RODADO, '00', 'Não Aplicável', '01', 'Truck', '02', 'Toco', '03', 'Cavalo Mecânico',"
        " '04', 'VAN', '05', 'Utilitário', '06', 'Outros') TIPO_RODADO,"
        " V.PLACA_VEICULO, V.UF, V.RNTRC_PROPRIETARIO"
        " FROM KORVA_FIS.CTE_VEICULO V WHERE V.ID_CTE = :ID_CTE"
        " GROUP BY V.ID_CTE, V.TIPO_RODADO, V.PLACA_VEICULO, V.UF, V.RNTRC_PROPRIETARIO"
        " ORDER BY V.ID_CTE, V.TIPO_RODADO DESC, V.PLACA_VEICULO, V.UF, V.RNTRC_PROPRIETARIO");

    // DANFE conference layout.
    f.Relatorio = relatorio(f, "Relatorio", "DANFE", f.Q_DanfeConferencia);
    {
        // The title is split into three named labels set edge to edge (0 to 150, 150 to 230, 230
        // to 430), so each word can be replaced on its own through Find.
        print::Band& t = f.Relatorio->AddBand(print::BandKind::PageHeader, 60, "ppHeaderBand2");
        t.Add(rotulo("ppLabel75", "Documento", 0, 0, 150)).Bold();
        t.Add(rotulo("ppLabel76", "para", 150, 0, 80)).Bold();
        t.Add(rotulo("ppLabel77", "Conferência", 230, 0, 200)).Bold();
        print::Band& d = f.Relatorio->AddBand(print::BandKind::Detail, 40, "ppDetailBand1");
        d.Add(print::Element::DataText("NUMERO_DOCUMENTO", 0, 0, 100).Named("ppDBTextNumero"));
        d.Add(print::Element::DataText("SERIE", 100, 0, 40).Named("ppDBTextSerie"));
        d.Add(print::Element::DataText("DEST_NOME", 140, 0, 300).Named("ppDBTextDestinatario"));
        d.Add(print::Element::DataText("VALOR_TOTAL", 440, 0, 150, "#,0.00").Named("ppDBTextValor"));
        // Second row of the band: it starts at 20 in a height of 40, below the number, series,
        // recipient and amount.
        d.Add(print::Element::DataText("CHAVE_ACESSO", 0, 20, 500).Named("ppDBTextChave"));
    }

    // NFS-e conference layout: the note, its duplicates and its items.
    f.RelatorioNFSe = relatorio(f, "RelatorioNFSe", "NFS-e", f.Q_DanfeConferenciaNFSe);
    // The handler ignores its sender, hence the null argument; the same holds for the band events
    // below.
    f.RelatorioNFSe->beforePrint = [&f](print::Report&) { f.RelatorioNFSeBeforePrint(nullptr); };
    {
        print::Band& t = f.RelatorioNFSe->AddBand(print::BandKind::PageHeader, 80, "ppHeaderBand9");
        t.Add(print::Element::Picture("", 0, 0, 120, 60).Named("ppImage5"));
        t.Add(rotulo("ppLabelTituloNFSe", "Nota Fiscal de Serviço - Conferência", 130, 0, 400)).Bold();
        print::Band& g = f.RelatorioNFSe->AddBand(print::BandKind::GroupHeader, 60, "ppGroupHeaderBand9");
        // A change of note id starts a new group, which makes the header event reload the
        // duplicates.
        g.groupField = "ID_NOTA_FISCAL";
        g.beforePrint = [&f](print::Band&) {
            f.ppGroupHeaderBand9BeforePrint(nullptr);
            return true;
        };
        g.Add(print::Element::DataText("NUMERO_DOCUMENTO", 0, 0, 100).Named("ppDBTextNumeroNFSe"));
        g.Add(print::Element::DataText("NOME_DEST", 100, 0, 300).Named("ppDBTextTomador"));
        g.Add(print::Element::DataText("VALOR_TOTAL", 400, 0, 150, "#,0.00").Named("ppDBTextValorNFSe"));
        // Left empty here and filled by the group's event. It starts at 20 and is 40 high, using
        // exactly the rest of the 60-high band.
        g.Add(print::Element::Memo("", 0, 20, 500, 40).Named("ppMemoFaturas"));
        print::Band& d = f.RelatorioNFSe->AddBand(print::BandKind::Detail, 60, "ppDetailBand19");
        d.beforePrint = [&f](print::Band&) {
            f.ppDetailBand19BeforePrint(nullptr);
            return true;
        };
        d.Add(print::Element::Memo("", 0, 0, 700, 60).Named("ppMemoItens"));
    }

    // DACTE conference layout.
    f.DacteConferencia = relatorio(f, "DacteConferencia", "DACTE", f.Q_DacteConferencia);
    {
        print::Band& h = f.DacteConferencia->AddBand(print::BandKind::PageHeader, 60, "ppHeaderBand1");
        h.beforePrint = [&f](print::Band&) {
            f.ppHeaderBand1BeforePrint(nullptr);
            return true;
        };
        h.Add(print::Element::Picture("", 0, 0, 120, 50).Named("ppImageDacte"));
        h.Add(rotulo("ppLabelTituloDacte", "DACTE - Conferência", 130, 0, 300)).Bold();
        // Has no text of its own; the header event writes the page label each time.
        h.Add(rotulo("ppLabelPagina", "", 600, 0, 80));
        print::Band& d = f.DacteConferencia->AddBand(print::BandKind::Detail, 60, "ppDetailBand6");
        d.beforePrint = [&f](print::Band&) {
            f.ppDetailBand6BeforePrint(nullptr);
            return true;
        };
        d.Add(print::Element::DataText("NUMERO_DOCUMENTO", 0, 0, 100).Named("ppDBTextNumeroCTe"));
        d.Add(print::Element::DataText("NOME_DEST", 100, 0, 300).Named("ppDBTextDestinatarioCTe"));
        d.Add(print::Element::DataText("VALOR_PREST_SERVICO_TOTAL", 400, 0, 150, "#,0.00").Named("ppDBTextValorCTe"));
        // The key sits at 20 and the pair of description and document at 40. The band's event
        // makes either the key or the pair visible, so the two rows are not shown together.
        d.Add(rotulo("ppLabelChaveNFe", "", 0, 20, 400));
        d.Add(rotulo("ppLabelDescricaoDocumento", "", 0, 40, 300));
        d.Add(rotulo("ppLabelCpfCnpjEmitente", "", 300, 40, 200));
        // The CT-e's vehicles, one line each, under its documents.
        auto veiculos = filho(f, "ppSubVeiculos", f.Q_DacteTransportador);
        print::Band& vd = veiculos->AddBand(print::BandKind::Detail, 16, "ppDetailBandVeiculo");
        vd.Add(print::Element::DataText("TIPO_VEICULO", 0, 0, 80).Named("ppDBTextTipoVeiculo"));
        vd.Add(print::Element::DataText("TIPO_RODADO", 90, 0, 120).Named("ppDBTextTipoRodado"));
        vd.Add(print::Element::DataText("PLACA_VEICULO", 220, 0, 100).Named("ppDBTextPlacaVeiculo"));
        vd.Add(print::Element::DataText("UF", 330, 0, 40).Named("ppDBTextUFVeiculo"));
        vd.Add(print::Element::DataText("RNTRC_PROPRIETARIO", 380, 0, 150).Named("ppDBTextRNTRCVeiculo"));
        // A second detail band, added after ppDetailBand6, so the vehicles come below the document
        // data of the same CT-e.
        print::Band& v = f.DacteConferencia->AddBand(print::BandKind::Detail, 36, "ppDetailBand4");
        v.beforePrint = [&f](print::Band&) {
            f.ppDetailBand4BeforePrint(nullptr);
            return true;
        };
        v.Add(rotulo("ppLabelVeiculos", "Veículos", 0, 0, 100)).Bold();
        // Starts at 18, under the caption. The element receives the shared pointer, since the
        // local one ends with this block.
        v.Add(print::Element::SubReport(veiculos, 0, 18, 718).Named("ppSubReportVeiculos"));
    }

    // Road freight bill of manual CT-e.
    f.ppRCT = relatorio(f, "ppRCT", "Conhecimento Rodoviário", f.Q_DacteConferencia);
    // Uses the same query as the DACTE report but its own image and tag, so each of the two loads
    // its logo separately.
    f.ppRCT->beforePrint = [&f](print::Report&) { f.ppRCTBeforePrint(nullptr); };
    {
        print::Band& h = f.ppRCT->AddBand(print::BandKind::PageHeader, 60, "ppHeaderBand5");
        h.Add(print::Element::Picture("", 0, 0, 120, 50).Named("ppImage4"));
        h.Add(rotulo("ppLabelTituloRCT", "Conhecimento Rodoviário de Transporte de Cargas", 130, 0, 450)).Bold();
        print::Band& d = f.ppRCT->AddBand(print::BandKind::Detail, 40, "ppDetailBand8");
        d.Add(print::Element::DataText("NUMERO_DOCUMENTO", 0, 0, 100).Named("ppDBTextNumeroRCT"));
        d.Add(print::Element::DataText("NOME_DEST", 100, 0, 300).Named("ppDBTextDestinatarioRCT"));
        d.Add(print::Element::DataText("VALOR_TOTAL_CARGA", 400, 0, 150, "#,0.00").Named("ppDBTextValorCargaRCT"));
    }
}

}  // namespace

// Must run once per form: a second run would create another tick box and wrap OnClose again,
// saving the preferences twice at each close.
void montarImpressao(TF_eDoc& f) {
    montarRelatorios(f);
    montarPreferencias(f);
    // Imprime and Preview print the selection of any tab; an error of the print reaches the
    // application's handler, the buttons enabled again.
    f.btnImprime->OnClick = [&f](ui::Component*) { f.imprimeFacade(); };
    f.btnPreview->OnClick = [&f](ui::Component*) { f.previewFacade(); };
    // The NF-e tab's access key: a click shows its popup, whose item copies the key.
    f.ppChaveAcesso = ui::make<ui::PopupMenu>(&f, "ppChaveAcesso");
    f.CopiarChaveAcesso1 = f.ppChaveAcesso->AddItem(&f, "CopiarChaveAcesso1", "Copiar Chave Acesso", "",
                                                    [&f](ui::Component* s) { f.CopiarChaveAcesso1Click(s); });
    f.DBText4 = ui::make<ui::DBText>(&f, "DBText4", f.TabSheetNFe);
    f.DBText4->SetDataSource(&f.DS_NFe);
    f.DBText4->SetDataField("CHAVE_ACESSO");
    f.DBText4->PopupMenu = f.ppChaveAcesso;
    f.DBText4->OnClick = [&f](ui::Component* s) { f.DBText4Click(s); };
    // The copy item starts hidden, so the popup does not offer it until something sets it visible.
    f.CopiarChaveAcesso1->Visible = false;
}

}  // namespace edoc::impressao
