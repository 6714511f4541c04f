// The tab kind of the NFS-e tab (what the manager's buttons do when it shows), the NFS-e steps of the
// e-mail resend, the NFS-e grid and queries of a new form, and the registration of this folder and of
// the print folder.
#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/TabKind.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/nfse/PassosNFSe.h"
#include "edoc/nfse/tx2/ConsultasNFSe.h"
#include "edoc/print/MontagemImpressao.h"

namespace edoc::nfse {

namespace {

// Holds no state; each call works on the form it is given. For send and resolve the argument
// selecionarNFSe() is evaluated first, so the facade receives a selection just reread from the
// grid's marks.
class AbaNFSe : public manager::TabKind {
public:
    std::string nome() const override { return "NFS-e"; }
    void envia(manager::TF_eDoc& f) override { f.enviarNFSeFacade(f.selecionarNFSe()); }
    void resolve(manager::TF_eDoc& f) override { f.resolverNFSeFacade(f.selecionarNFSe()); }
    void imprime(manager::TF_eDoc& f) override { f.imprimeFacade(); }
    void preview(manager::TF_eDoc& f) override { f.previewFacade(); }
    void atualizaStatus(manager::TF_eDoc& f) override { f.exibirStatusNFSe(); }
    void carregaModos(manager::TF_eDoc& f) override { f.carregarModosNFSe(); }
};

// Properties other than the caption and the field keep the defaults of ui::GridColumn.
ui::GridColumn coluna(const std::string& caption, const std::string& campo) {
    ui::GridColumn c;
    c.Caption = caption;
    c.FieldName = campo;
    return c;
}

}  // namespace

// The local static is created on the first call, so callers don't depend on the order in which
// other globals are initialised. All callers share this one instance, and a step set through the
// reference is seen by the next send.
PassosNFSe& passosNFSe() {
    static PassosNFSe p;
    return p;
}

// The hooks capture nothing and get the form as an argument, so they stay valid for whichever form
// calls them.
void RegistraNFSe() {
    manager::InstalaTabKind(manager::TipoAba::NFSe, std::make_shared<AbaNFSe>());
    cancel::PassosCancelamento& p = cancel::passosCancelamento();
    // The explicit reference return type matters: a lambda without it would deduce a plain
    // data::Query and not the form's own query.
    p.selecionarNFSe = [](manager::TF_eDoc& f) -> data::Query& { return f.selecionarNFSe(); };
    p.gerenciaReenvioemailsNFSe = [](manager::TF_eDoc& f, data::Query& q) { f.gerenciaReenvioemailsNFSe(q); };
    impressao::registraImpressao();
}

}  // namespace edoc::nfse

namespace edoc::manager {

// Prepares the columns and the SQL texts; no query is opened here. Q_NFeSelecionada must already
// have its SQL, because its text is copied below.
void TF_eDoc::LigaEventosNFSeImpressao() {
    using nfse::coluna;
    // selecionarNFSe finds its columns by FieldName. Without ID_NOTA_FISCAL here no marked row
    // would reach the selection.
    cxGridNFSe->Columns = {colunaMarcacao(),
                           coluna("Mod", "MODELO"),
                           coluna("Esp", "ESPECIE"),
                           coluna("Série", "SERIE"),
                           coluna("Documento", "NUMERO_DOCUMENTO"),
                           coluna("Situação", "SITUACAO_NOTA"),
                           coluna("Modo", "MODO"),
                           coluna("Destinatário", "CODIGO_ENTIDADE_DEST"),
                           coluna("Razão Social", "NOME_DEST"),
                           coluna("Emissão", "DATA_EMISSAO"),
                           coluna("Valor Total", "VALOR_TOTAL"),
                           coluna("Usuário Criação", "CRIACAO"),
                           coluna("ID", "ID_NOTA_FISCAL"),
                           coluna("Chave Acesso", "CHAVE_ACESSO")};
    // A mark typed into SEL is written before the selection is read.
    cxGridNFSe->OnEditValueChanged = [](ui::DBGrid& grid, const ui::GridColumn&) { grid.HideEditor(true); };

    // The NFS-e tab's selection reads the same columns as the notes' one.
    Q_NFSeSelecionada.SQL().SetText(Q_NFeSelecionada.SQL().Text());
    // The generic and the Birigui texts are both loaded, as the city is looked at later, in
    // gerarNFSe, for each note.
    Q_TagsNFSe.SQL().SetText(nfse::tx2::consultaNFSe("Q_TagsNFSe").sql);
    Q_TagsNFSeBirigui.SQL().SetText(nfse::tx2::consultaNFSe("Q_TagsNFSeBirigui").sql);
    Q_ItensNFSeBirigui.SQL().SetText(nfse::tx2::consultaNFSe("Q_ItensNFSeBirigui").sql);
    // CONT repeats on each row how many titles the note has, so gerarNFSe can decide from the
    // first row whether to write instalments. Amounts and dates leave the database as finished
    // text: 1234.5 becomes "1234.50".
    Q_FaturaNFSe.SQL().SetText(
        "SELECT /*9038*/ TO_CHAR(T.VALOR, 'FM999999999990.00') VALOR, T.NUMERO_TITULO,"
        " TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY') DATA_VENCIMENTO,"
        " (SELECT COUNT(*) FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R2"
        " WHERE R2.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA) CONT"
        " FROM KORVA_NFE.NOTA_FISCAL N, KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_FIN.TITULO_RECEBER T"
        " WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND R.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA"
        " AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER"
        " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO");
    // An aggregate without GROUP BY gives a row even when there are no titles; the outer TITULOS >
    // 0 removes it, so an empty result means a note without titles. Two titles of 100 and 50 give
    // ValorTotalLiquido=150.00 and DataVencimentoFatura=Parcelado, while a single title gives its
    // own due date.
    Q_DadosImpressaoNFSe.SQL().SetText(
        "SELECT /*9038*/ X.DADOSIMPRESSAO FROM (SELECT COUNT(*) TITULOS, 'NumeroFatura=' || MAX(T.NUMERO_TITULO)"
        " || '|ValorTotalLiquido=' || TO_CHAR(SUM(T.VALOR), 'FM999999999990.00')"
        " || '|DataVencimentoFatura=' || CASE WHEN COUNT(*) = 1 THEN TO_CHAR(MAX(T.DATA_VENCIMENTO), 'DD/MM/YYYY')"
        " ELSE 'Parcelado' END"
        " || '|PrestacaoServ=xxxxx'"
        " || '|ValorExtenso=' || TRIM(KORVA.EXTENSO(SUM(T.VALOR)))"
        " || '|EndCobranca=' || MAX(NVL(C.ENDERECO_COBRANCA, C.ENDERECO)) DADOSIMPRESSAO"
        " FROM KORVA_NFE.NOTA_FISCAL N, KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_FIN.TITULO_RECEBER T,"
        " KORVA_FIN.CLIENTE C"
        " WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND R.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA"
        " AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER AND C.CODIGO_CLIENTE(+) = T.CODIGO_CLIENTE) X"
        " WHERE X.TITULOS > 0");
    impressao::montarImpressao(*this);
}

}  // namespace edoc::manager
