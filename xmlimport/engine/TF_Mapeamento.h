#pragma once
// The mapping screen of the supplier XML import, one class for the five screens: its profile names
// the class, caption, models and differences (Perfil.h), the generated tables give its memory tables
// and item grid (CamposPerfil.h), and its handlers beyond the life cycle are named hooks (Ganchos.h).
//
// A caller creates it (CriaMapeamento), sets the public fields, loads the document text into
// XMLDocument1, runs ExecutaWS, then shows it modally or drives it (FormShow or the loads, the
// category's exit, B_GravaClick) and releases it.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/print/Report.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Wiring.h"
#include "platform/xml/bind/BoundDocument.h"
#include "shell/forms/C_DetailGrid5.h"
#include "shell/forms/NumEdit.h"
#include "xmlimport/engine/ContextoImportacao.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/engine/Perfil.h"

namespace xmlimport::engine {

class TF_Mapeamento : public shell::forms::TF_DetailGrid5, public ui::wiring::DeclaresHooks {
public:
    TF_Mapeamento(ui::Component* owner, Perfil perfil, ContextoImportacao& contexto);
    ~TF_Mapeamento() override;

    const PerfilMapeamento& perfil() const { return perfil_; }
    ContextoImportacao& contexto() const { return contexto_; }

    // Life cycle.
    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void FormClose(ui::Component* sender, ui::CloseAction& action);
    void FormDestroy(ui::Component* sender);
    // The divergence report of the company's imports of today, in the preview.
    void B_NovoClick(ui::Component* sender);
    void B_GravaClick(ui::Component* sender);
    void edt_CategoriaEntradaExit(ui::Component* sender);
    // F3 in a cell editor runs the edited column's look-up button: always in the own material and code
    // columns, in the other button columns of an NF-e in manual entry-tax mode.
    void cxGrid1DBBandedTableView1EditKeyDown(ui::DBGrid& grid, const ui::GridColumn& column, int& key,
                                              unsigned shift);

    // Binds the loaded text as an NF-e ("NFE") or a CT-e ("CTE"); the first-generation screens take
    // the kind from the acquisition dialog (or the context) when no argument is given. Sets
    // CNPJEmitente and hands the recipient's tax id to the context.
    void ExecutaWS(const std::string& sEspecie = "");
    // The load of the current generation (a driven screen runs it in place of FormShow).
    void CarregaDadosNotaFiscal();
    void HabilitaDesabilitaImpostoEntradaAutomatico();
    // The shared word-search look-up over a statement: the chosen first column, "" on cancel.
    data::Variant abrePesquisa(const std::string& SQL);

    // Public fields set by the callers.
    double CodigoEmpresa = 0;
    std::string UfEmpresa;
    std::string nChaveAcesso;
    std::string nEspecie;
    double codigo_fornecedor = 0;
    std::string CNPJEmitente, CNPJEmitenteCTe, CNPJTipoCTe;
    std::string UfDestinatario;
    double MultiCte_CONTA = 0, MultiCte_OBJETO_CUSTO = 0;
    std::string MultiCte_DESCR_CONTA_CONTABIL_MC, MultiCte_DESCR_OBJETO_CUSTO_MC;

    // Published property: the entry category in use (Unassigned until one is chosen).
    const data::Variant& SeqCategoriaEntrada() const { return FSeqCategoriaEntrada; }
    void SetSeqCategoriaEntrada(const data::Variant& v) { FSeqCategoriaEntrada = v; }
    // The NF-e 3.10 first-generation screen's stored strings; nothing reads them. The password is a
    // secret: kept, never shown or logged.
    void SetUrlWebService(const std::string& v) { FUrlWebService = v; }
    void SetUsuarioInvoice(const std::string& v) { FUsuarioInvoice = v; }
    void SetSenhaInvoice(const std::string& v) { FSenhaInvoice = v; }
    void SetChaveNFe(const std::string& v) { FChaveNFe = v; }
    const std::string& UrlWebService() const { return FUrlWebService; }
    const std::string& UsuarioInvoice() const { return FUsuarioInvoice; }
    const std::string& SenhaInvoice() const { return FSenhaInvoice; }
    const std::string& ChaveNFe() const { return FChaveNFe; }

    // What the load read of the document: texts as the document has them ("." decimals), dates
    // day first ("//" when the document has none).
    std::string ChaveAcessoNFe, DataEmissao, NumeroNota, Serie, Especie, ValorTotal, valorServico,
        DespesasAcessorias, Descontos, TotalProdutos, ValorIPI, ValorIPINota, ValorFrete, SubstituicaoICMS;
    std::string cMunicipioOrigem, cMunicipioDestino, UFIni, UFFim;
    std::string PesoBruto, EspVol, PesoLiquido, PlacaTransporte, UFTransportadora;
    // The issuer: its entity, its supplier code (0 when the entity is no supplier), state and name,
    // and its tax framing (0 "Nulo", 1 "Consumidor", 2 "Simples Nacional").
    double codFornec = 0, codFornecNf = 0, IdEntidade = 0;
    std::string UF, NomeEmitente, NaturezaEstabelecimento;
    int EnquadramentoCliente = 0, EnquadramentoFornecedor = 0;
    std::string EnquadramentoClienteDescricao, EnquadramentoFornecedorDescricao;
    // The document total as a number (0 when it does not convert).
    double nValotTotalNF = 0;

    // State the steps share.
    bool Confere = false;  // the grid's field checks act only once the load has ended
    bool ExisteRegraNFE = false, ExisteRegraCTE = false;
    std::string SQLRegraCFOPNFE, SQLRegraCFOPCTE;
    double old_Categoria = 0;
    // The kind of the document in hand, "NFe" or "CTe" (the unit's TipoDocumentoXML).
    std::string TipoDocumentoXML() const;

    // The document and its bound root (the NF-e or the CT-e model of the profile).
    xml::bind::BoundDocument XMLDocument1;
    xml::bind::BoundNode* DocXML = nullptr;
    xml::bind::BoundNode* DocXMLCTe = nullptr;
    // Step 3 of every caller: XMLDocument1 inactive, emptied, the text added.
    void CarregaXml(const std::string& texto);

    // Memory tables by name (nullptr when the profile has none of that name).
    data::MemTable* Tabela(const std::string& nome) const;
    data::MemTable *RxMemoryData = nullptr, *RxMemoryDataAux = nullptr, *RxMTitulos = nullptr,
                   *RxMDistribuicaoCusto = nullptr, *RxMDistribuicaoCustoAux = nullptr,
                   *RxMemoryDocRelacionados = nullptr, *RxMemoryOrdemCompra = nullptr, *RxMemoryBO = nullptr,
                   *RxMemoryOcAnimais = nullptr;
    data::DataSource DataSource{"DataSource"}, Ds_Titulos{"Ds_Titulos"}, DS_DocRelacionados{"DS_DocRelacionados"},
        DS_DistribuicaoCusto{"DS_DistribuicaoCusto"}, DS_FormatoST{"DS_FormatoST"};
    // The screen's statements by name (nullptr when the profile has none of that name).
    data::Query* Consulta(const std::string& nome) const;
    data::Query *Q_FormatoST = nullptr, *Q_Divergencia = nullptr, *Q_ParametrosMateriais = nullptr,
                *q_CategoriaEntrada = nullptr, *Q_Almoxarifado = nullptr, *Q_VerificaTransportadora = nullptr,
                *Q_Titulo_Adiantamento = nullptr, *Q_BuscaNotaEntrada = nullptr, *Q_BuscaNfe = nullptr,
                *Q_GravaXML = nullptr;
    // The divergence report; its layout is drawn by the report's own part.
    print::Report ppRDivergencia;

    // Header.
    ui::Panel* Panel_Dados;
    ui::Label *L_Documento, *L_Remetente, *L_Valor, *lblCategoria, *lbPreenchimento;
    ui::DateEdit *edt_DataEmi, *edt_Data;
    shell::forms::TNumEdit* edt_CategoriaEntrada;
    ui::SpeedButton* b_Pesquisa;
    ui::Button *btnPreview, *btnVisualizaRegrasImpostos;
    ui::Memo* Memo_OrdemCompra = nullptr;  // NF-e 3.10 screens
    ui::Panel* pnTopoDireito = nullptr;    // the header boxes of the current NF-e 4.00 screen
    ui::GroupBox *gbBoletimOcorrencia = nullptr, *gbOrdemCompra = nullptr, *gbOrdemCompraAnimais = nullptr,
                 *gbContratoDespesas = nullptr;
    // Items: the grid, on the page "Itens Nota" of pgcItens in the NF-e 2.00 screen.
    ui::PageControl* pgcItens = nullptr;
    ui::TabSheet *tsItensNota = nullptr, *tsItensCompra = nullptr;
    ui::DBGrid* cxGrid1;
    // Under the grid: the rows the category could not build or map, and why (category/Pendencias.h).
    ui::Label* lblPendencias = nullptr;
    // Set while the category builds the rows: the list above waits for the end of the building.
    bool construindoLinhas = false;
    // Titles, referenced documents, distribution.
    ui::GroupBox* grpTituloPagar;
    ui::DBGrid* cxGrid2;
    ui::Panel* pTituloPagar;
    ui::SpeedButton *sbInserirTitulo, *sbExcluirTitulo;
    ui::GroupBox* grpDocReferenciados;
    ui::DBGrid* cxGridDocRelacionados;
    ui::Panel* pnlDocRefNaoEncontrado = nullptr;
    ui::GroupBox* GBDistribuicao = nullptr;
    ui::DBGrid* cxGridDBDistribuicaoFinanceira = nullptr;
    ui::Panel* pnlGerandoNota;

    // Runs the hook registered under a handler's name for this profile; false when there is none.
    bool Dispara(const std::string& nome, data::Field* campo = nullptr, data::DataSet* tabela = nullptr,
                 const ui::GridColumn* coluna = nullptr, ui::CellValidation* validacao = nullptr);
    // The same for an event that keeps the hook it found.
    bool Dispara(const std::string& nome, GanchoLembrado& lembrado, data::Field* campo, data::DataSet* tabela);
    // The names its tables fire and those registered for its profile, each with its hook's state.
    std::vector<ui::wiring::Hook> Hooks() const override;
    // The distribution rows of the current item row's material, shown while the row is applied directly.
    void mostraDistribuicao();

    // -- cell rules --
    // Automatic entry tax in force: the tax-code look-ups and F3 do nothing.
    bool vImpostoEntradaAutomatico = false;
    // The category lets a CT-e carry goods between states (1) with any entry CFOP its exceptions allow.
    int vPermiteTrasporteInterestadual = 0;
    // The category lets the user change the PIS and COFINS rates of an NF-e.
    bool permiteAlterarAliqPISCOFINS = false;

    // -- material of a row --
    // 1 when the first listed purchase order is a direct order (kept by verificaOrdemCompraDireta).
    int ordemCompraDireta = 0;
    // The entry category's INFORMAR_QTDE_AUX_MOV_ESTOQUE (first-generation NF-e 4.00 screen), set by
    // the category's building; 0 has the save compute the auxiliary quantity itself.
    double calcula_qtd = 0;
    // Shows the distribution of the current row's material when it is of direct application, else
    // hides the box (as a move through the grid does).
    void MostraDistribuicaoMaterial() { mostraDistribuicao(); }

    // -- purchase orders and cost distribution --
    // (ordemCompraDireta, above, is set each time the list is checked.)
    // The material the save adds up: the distribution copy's filter lets only its rows through.
    double CodigoProdutoAux = 0;
    // The category marks returns of remittances: the first-generation NF-e 4.00 grid's "Nota Remessa".
    int vRealizaApontamentoRetornoNotaRemessa = 0;
    // The order box of the current NF-e 4.00 screen, the "Itens Compra" page of the NF-e 2.00 screen
    // and the distribution's buttons, made by the purchase-order part when it is registered.
    ui::SpeedButton *b_add_ordem = nullptr, *b_exclui_ordem = nullptr;
    ui::DBGrid* cxGridOrdemCompra = nullptr;
    data::DataSource DS_OrdemCompra{"DS_OrdemCompra"};
    data::Query qryItensCompra{"qryItensCompra"};
    data::DataSource DS_ItensCompra{"DS_ItensCompra"};
    ui::DBGrid* cxGridItensCompra = nullptr;
    ui::SpeedButton *BIncluirDistribuicao = nullptr, *BExcluirDistribuicao = nullptr;
    // The distribution rows the save's batch-default and freight fills made, so that a retried save
    // takes them out before it fills again.
    std::vector<data::Bookmark> distribuicaoGeradaLote, distribuicaoGeradaFrete;

    // -- entry category --
    // The committed category's flags the save reads (the current NF-e 4.00 and first-generation
    // NF-e 4.00 screens), and the start of automatic entry tax as the configuration has it.
    int vCategoriaServico = 0;
    int vIdModalidadeTransporte = 0;
    data::Variant vDataImpostoEntradaAutomatico;
    // The key the category edit's key-down handler is given (it may clear it) and its shift state.
    int categoriaTecla = 0;
    unsigned categoriaShift = 0;

    // -- payable titles and header boxes --
    // The current NF-e 4.00 screen's header boxes (made by the titles part; nullptr elsewhere).
    data::DataSource DS_BO{"DS_BO"}, DS_OcAnimais{"DS_OcAnimais"}, DS_Titulo_Adiantamento{"DS_Titulo_Adiantamento"};
    ui::DBGrid *grd_BoletimOcorrencia = nullptr, *grd_OrdCompAnimais = nullptr;
    ui::SpeedButton *btnAdicionaBO = nullptr, *btnExcluiBO = nullptr, *btnAdicionaOcAnimais = nullptr,
                    *btnExcluiOcAnimais = nullptr, *btnContrato = nullptr, *btnParcela = nullptr;
    ui::GroupBox* GRB_RegraFinanceira = nullptr;
    // "Reembolso" (item 0, "R") or "Compensação" (item 1, "C").
    ui::RadioGroup* cxDB_RegraFinanceira = nullptr;
    ui::Edit *edtContrato = nullptr, *edtParcela = nullptr;
    ui::Label *txtContrato = nullptr, *txtValor = nullptr;
    ui::DateEdit* edtDataVencimento = nullptr;
    // The chosen contract instalment's title number and key.
    std::string NumeroTitulo;
    double SeqTituloPagar = 0;
    // The issuer as customer, found when an occurrence report is added.
    double ClienteBOCodigo = 0;
    std::string ClienteBOCnpj;
    // What the committed category asks for (1) besides the items.
    int solicita_boletim_ocorrencia = 0, contrato_despesa = 0, ordem_compra_animais = 0;

    // -- save --
    // Lowered when a save starts; the item steps raise it when an item carries a tax credit.
    bool geraCustoMedio = false;
    // The note the save at hand writes (0 before its header is written) and, for a return
    // category, the issuer's customer code the header takes.
    double SequencialNotaEntrada = 0;
    double CodigoClienteNota = 0;

    // -- item rows --
    // The stock room the merge of the save's items assigned last (for distribution rows without one).
    double ultimoAlmoxarifado = 0;

    // A grid's editor on a field whose value was refused is let go, so the cell shows what the row
    // kept and the grid's next cell is typed without the refused text being tried again.
    static void largaTextoRecusado(ui::DBGrid* grade, const data::Field& campo);

private:
    void semGancho(const std::string& nome);
    std::set<std::string> semGanchoRelatado_;
    void ligaEventosCategoria();
    void criaTabelas();
    void criaConsultas();
    void criaTela();
    void criaGrade();
    void ligaEventosTabela(data::MemTable& t, const struct TabelaMemoria& def);
    // The opening frame of the first generation: the layout by the document kind and the empty tables.
    void abreQuadro();
    // The load of the document (a hook), then Confere.
    void carrega();
    // Runs a step of the showing as its event handler runs.
    void emHandler(const std::function<void()>& passo);
    void reabreVazia(data::MemTable* t);

    const PerfilMapeamento& perfil_;
    ContextoImportacao& contexto_;
    std::map<std::string, std::unique_ptr<data::MemTable>> tabelas_;
    std::map<std::string, std::unique_ptr<data::Query>> consultas_;
    data::Variant FSeqCategoriaEntrada;
    std::string FUrlWebService, FUsuarioInvoice, FSenhaInvoice, FChaveNFe;
    std::string tipoDocumento_;  // set by the opening or the load
};

// Creates the screen of a profile owned by `owner` into its global instance (the context's), as every
// caller does first; FormCreate has run.
TF_Mapeamento* CriaMapeamento(Perfil perfil, ui::Component* owner, ContextoImportacao& contexto = ContextoAtual());

// The entry-tax rule viewer the current screens create without owner at FormCreate
// (TF_Nota_Entrada_Detalhe_Item_RegrasImposto). The item area installs the real one; until then a
// bare form of that class stands in. A new viewer frees the one before it.
using FabricaVisualizadorRegras = std::function<ui::Form*()>;
void InstalaFabricaVisualizadorRegras(FabricaVisualizadorRegras fabrica);
ui::Form* VisualizadorRegras();
void LiberaVisualizadorRegras();

}  // namespace xmlimport::engine
