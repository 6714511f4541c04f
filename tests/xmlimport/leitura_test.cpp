// Reading the supplier document into the five screens: the binding with the issuer and the CT-e
// taker, the header with keys and dates, the issuer's entity and framing, transport, the first
// titles (advances, instalments, the carrier's rules, the billing group) and the documents a CT-e
// carried; the hardened parser's refusals reach the caller.
#include <gtest/gtest.h>

#include "CenarioCategoria.h"
#include "CenarioMapeamento.h"
#include "DocumentosTeste.h"
#include "fiscalxml/cte200.h"
#include "platform/data/FormatSettings.h"
#include "xmlimport/leitura/CargaDocumento.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/header/CabecalhoNotaEntrada.h"
#include "invoices/rules/TelaMapeamentoXml.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "module/RegistroAreas.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/titles/DialogoAdiantamento.h"
#include "xmlimport/titles/Parcelas.h"

using namespace xmlimport_teste;

namespace {

struct Leitura : Cenario {
    Leitura() { xmlimport::RegistraArea(); }
    ~Leitura() {
        // What the module's composition installs for the advance dialog's test and the later scenes
        // of this program do not expect.
        xmlimport::titles::InstalaFabricaDialogoTituloAdiantamento({});
        invoices::InstalaFabricaTelaMapeamentoXml({});
        invoices::InstalaFabricaCabecalho({});
        invoices::InstalaFabricaFormularioItem({});
    }

    // The document taken as the clerk of company 1 takes it (ImportaDocumento: the acquisition dialog
    // of the profile's generation, the NF-e's key typed or the CT-e's file named, "Importar"); `turno`
    // is his turn on the screen the dialog shows, loaded. A CT-e taken on the first generation is one
    // whose freight the company pays, as that dialog asks. `aoMostrar` scripts the boxes the screen
    // shows as it opens.
    void naTela(Perfil p, const std::string& xml, const std::string& especie,
                const std::function<void(TF_Mapeamento&)>& turno, const std::function<void()>& aoMostrar = {}) {
        const bool cte = especie == "CTE";
        ImportaDocumento(*this, documentos, p, cte && !DadosPerfil(p).geracaoAtual ? pagoPelaEmpresa(xml) : xml, turno,
                         cte, nullptr, aoMostrar);
    }

    // A screen with the document bound, as its callers leave it: the current ones with the list's
    // fields, the first generation with the context in place of the acquisition dialog. Left to what
    // no dialog road reaches: the binding itself (which the dialog runs before any screen shows), a
    // document the dialog refuses (an issuer that is no supplier, a CT-e whose freight another party
    // pays on the first generation) and a load that throws to its caller.
    ui::Freed<TF_Mapeamento> tela(Perfil p, const std::string& xml, const std::string& especie) {
        ctx.especieDocumento = especie;
        ctx.codEmpresa = data::Variant(1.0);
        auto f = cria(p);
        f->CodigoEmpresa = 1;
        f->UfEmpresa = "MT";
        f->nEspecie = especie;
        f->CarregaXml(xml);
        if (DadosPerfil(p).geracaoAtual) f->ExecutaWS(especie);
        else f->ExecutaWS();
        return f;
    }
    std::unique_ptr<ServidorDocumentos> documentos;  // naTela()'s document server, made at its first use

    // The load as each screen runs it: the current NF-e 4.00 one as a method, the others in FormShow.
    void carrega(TF_Mapeamento& f) {
        if (f.perfil().perfil == Perfil::V3N) f.CarregaDadosNotaFiscal();
        else f.Show();
    }
};

std::vector<std::string> titulos(TF_Mapeamento& f) {
    std::vector<std::string> r;
    data::MemTable& t = *f.RxMTitulos;
    for (t.First(); !t.Eof(); t.Next()) {
        std::string l = t.FieldByName("Sequencial").AsString() + " " + t.FieldByName("NumeroDuplicata").AsString() + " " +
                        t.FieldByName("Valor").AsString() + " " + t.FieldByName("DataVencimento").AsString() + " " +
                        t.FieldByName("Aprovado").AsString();
        if (t.FindField("Adiantamento") && t.FieldByName("Adiantamento").AsInteger() == 1) l += " adiantamento";
        r.push_back(l);
    }
    return r;
}

std::vector<std::string> documentos(TF_Mapeamento& f) {
    std::vector<std::string> r;
    data::MemTable& t = *f.RxMemoryDocRelacionados;
    for (t.First(); !t.Eof(); t.Next()) {
        std::string l = t.FieldByName("chaveacesso").AsString() + "|" + t.FieldByName("DataEmissao").AsString() + "|" +
                        t.FieldByName("serie").AsString() + "|" + t.FieldByName("Nota").AsString() + "|" +
                        t.FieldByName("Mod").AsString() + "|" + t.FieldByName("especie").AsString();
        if (t.FindField("NotaEntradaNaoEncontrada")) l += "|" + t.FieldByName("NotaEntradaNaoEncontrada").AsString();
        r.push_back(l);
    }
    return r;
}

// ---- binding ---------------------------------------------------------------------------------

TEST(XmlImportLeitura, TheIssuerIsItsCnpjElseItsCpfExceptInTheNfe200ScreenAndACteIssuerHasNoCpf) {
    // Hand-built: the binding alone; the dialog refuses these issuers, no supplier, before a screen shows.
    Leitura c;
    NFeTeste pessoa;
    pessoa.cnpj.clear();
    pessoa.cpf = "12345678909";
    for (Perfil p : TodosPerfis()) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        auto f = c.tela(p, pessoa.xml(), "NFE");
        EXPECT_EQ(f->CNPJEmitente, p == Perfil::V1 ? "" : "12345678909");
    }
    CTeTeste semCnpj;
    semCnpj.cnpj.clear();
    EXPECT_EQ(c.tela(Perfil::V3N, semCnpj.xml(), "CTE")->CNPJEmitente, "");
}

TEST(XmlImportLeitura, TheSpeciesIsExactAndASecondRunRebinds) {
    // Hand-built: the binding's own contract (a species no dialog passes, a screen bound twice).
    Leitura c;
    auto f = c.cria(Perfil::V3N);
    f->CarregaXml(NFeTeste{}.xml());
    try {
        f->ExecutaWS("nfe");
        FAIL() << "bound as a CT-e";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Interface not supported");
    }
    NFeTeste outra;
    outra.cnpj = "99888777000166";
    f->CarregaXml(outra.xml());
    f->ExecutaWS("NFE");
    EXPECT_EQ(f->CNPJEmitente, "99888777000166");
    f->CarregaXml(NFeTeste{}.xml());
    f->ExecutaWS("NFE");
    EXPECT_EQ(f->CNPJEmitente, "44555666000172");
    EXPECT_NE(f->DocXML, nullptr);
}

TEST(XmlImportLeitura, TheTakerIsThePartyItsTomaNames) {
    // Hand-built: the first generation's dialog takes no CT-e whose freight another party pays.
    Leitura c;
    struct Caso {
        std::string grupo, toma, cnpj, tipo;
    };
    const std::vector<Caso> casos = {
        {"toma03", "0", "10000000000101", "Remetente"},   {"toma03", "1", "20000000000102", "Expedidor"},
        {"toma03", "2", "30000000000103", "Recebedor"},   {"toma03", "3", "11222333000181", "Destinatario"},
        {"toma03", "4", "40000000000104", "Tomador"},     {"toma03", "7", "10000000000101", "Remetente"},
        {"toma03", "", "10000000000101", "Remetente"},    {"", "", "10000000000101", "Remetente"},
        {"toma3", "4", "40000000000104", "Tomador"},      {"toma3", "2", "30000000000103", "Recebedor"},
    };
    for (Perfil p : {Perfil::V3N, Perfil::V2, Perfil::V1}) {
        for (const Caso& k : casos) {
            SCOPED_TRACE(std::string(DadosPerfil(p).sigla) + " " + k.grupo + "/" + k.toma);
            CTeTeste d;
            d.grupoToma = k.grupo;
            d.toma = k.toma;
            auto f = c.tela(p, d.xml(), "CTE");
            EXPECT_EQ(f->CNPJEmitenteCTe, k.cnpj);
            EXPECT_EQ(f->CNPJTipoCTe, k.tipo);
            if (k.grupo == "toma3") {
                EXPECT_NE(f->XMLDocument1.xml().find("<toma03><toma>" + k.toma + "</toma></toma03>"), std::string::npos)
                    << "written through the bound toma03";
            }
        }
    }
}

// ---- CT-e 3.00 through the 2.00 model -----------------------------------------------------------

TEST(XmlImportLeitura, ACte300BindsThroughTheCte200ModelAndLoadsInBothNfe400Screens) {
    for (Perfil p : {Perfil::V3N, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        Leitura c;
        c.naTela(p, fixtureXml("cte300_normal.xml"), "CTE", [&](TF_Mapeamento& tela) {
            TF_Mapeamento* f = &tela;
            EXPECT_EQ(f->CNPJEmitente, "44555666000172");
            EXPECT_EQ(f->CNPJEmitenteCTe, "11222333000181");
            EXPECT_EQ(f->CNPJTipoCTe, "Destinatario");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            EXPECT_TRUE(f->Confere);
            EXPECT_EQ(f->ChaveAcessoNFe, "51240344555666000172570010000007891000007895");
            EXPECT_EQ(f->NumeroNota, "789");
            EXPECT_EQ(f->Serie, "2");
            EXPECT_EQ(f->Especie, "57");
            EXPECT_EQ(f->DataEmissao, "05/03/2024");
            EXPECT_EQ(f->ValorTotal, "1500.00");
            EXPECT_EQ(f->valorServico, "1500.00");
            EXPECT_EQ(f->ValorFrete, "0");
            EXPECT_EQ(f->L_Remetente->Caption(), "ABATEDOURO GOIANO LTDA");
            EXPECT_EQ(f->L_Documento->Caption(), "789");
            EXPECT_EQ(f->codFornec, 7);
            EXPECT_EQ(f->cMunicipioOrigem, "5103403");
            EXPECT_EQ(f->cMunicipioDestino, "5208707");
            EXPECT_EQ(f->UFIni, p == Perfil::V3 ? "MT" : "");
            EXPECT_EQ(f->UFFim, p == Perfil::V3 ? "GO" : "");
            EXPECT_EQ(f->PesoBruto, "0");
            EXPECT_TRUE(f->grpDocReferenciados->Visible());
            EXPECT_FALSE(f->btnPreview->Visible());
            auto docs = documentos(*f);
            ASSERT_EQ(docs.size(), 2u);
            EXPECT_EQ(docs[0].substr(0, 44), "51240377888999000166550010000004561000004567");
            EXPECT_EQ(docs[1].substr(0, 44), "51240377888999000166550010000004571000004578");
            // The ICMS of a CT-e 3.00 reads through the model as well.
            auto& proc = xml::bind::as<cte200::TXMLCteProc>(*f->DocXMLCTe);
            EXPECT_EQ(proc.CTe().infCte().imp().ICMS().ICMS00().vICMS(), "180.00");
            // The elements the 2.00 model does not know stay in the document.
            const std::string texto = f->XMLDocument1.xml();
            for (const char* e : {"<infRespTec>", "<qrCodCTe>", "<ICMSUFFim>", "<vCargaAverb>", "versaoModal=\"3.00\"",
                                  "<IEST>", "<indIEToma>"})
                EXPECT_NE(texto.find(e), std::string::npos) << e;
        });
    }
}

TEST(XmlImportLeitura, AComplementaryCteOfLaterLayoutsGivesItsChCteAsAReferencedCte) {
    Leitura c;
    // Hand-built: the inbox's document names no issuer; the inbox, which found the carrier, hands its code.
    auto f = c.tela(Perfil::V3N, fixtureXml("cte300_complement.xml"), "CTE");
    f->codigo_fornecedor = 7;  // the inbox found the carrier
    f->CarregaDadosNotaFiscal();
    EXPECT_EQ(documentos(*f), (std::vector<std::string>{"35241144444444000144570010000005671000005676||001|567|57|CTe|1"}));
}

// ---- header ----------------------------------------------------------------------------------

TEST(XmlImportLeitura, KeysAndIssueDates) {
    Leitura c;
    c.naTela(Perfil::V3N, NFeTeste{}.xml(), "NFE", [&](TF_Mapeamento& nfe) {
        EXPECT_EQ(nfe.ChaveAcessoNFe, "NFe51240344555666000172550010000012341000012343");
        EXPECT_EQ(nfe.DataEmissao, "05/03/2024");
        EXPECT_EQ(nfe.edt_DataEmi->Date(), data::EncodeDate(2024, 3, 5).serial);
        EXPECT_FALSE(nfe.edt_DataEmi->Enabled());
        EXPECT_EQ(nfe.ValorIPINota, "5.00");
        EXPECT_EQ(nfe.ValorTotal, "200.00");
        EXPECT_EQ(nfe.L_Valor->Caption(), "200,00") << "the total as the screen shows money";
        EXPECT_EQ(nfe.UfDestinatario, "MT");
        EXPECT_TRUE(nfe.btnPreview->Visible());
        EXPECT_FALSE(nfe.grpDocReferenciados->Visible());
    });

    NFeTeste semData;
    semData.dhEmi.clear();
    for (Perfil p : TodosPerfis()) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        c.naTela(p, semData.xml(), "NFE", [&](TF_Mapeamento& f) {
            EXPECT_EQ(f.DataEmissao, "//");
            EXPECT_TRUE(f.edt_DataEmi->Enabled());
            EXPECT_FALSE(f.edt_DataEmi->Date());
            EXPECT_EQ(p == Perfil::V1 ? f.ValorIPI : f.ValorIPINota, "5.00");
        });
    }
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);

    // An Id of 46 characters holds no access key: the binding refuses the document before any screen.
    CTeTeste outra;
    outra.id = "CTe5124034455566600017257001000000789100000789";
    EXPECT_THROW(c.tela(Perfil::V2N, outra.xml(), "CTE"), std::runtime_error);
    c.naTela(Perfil::V2N, CTeTeste{}.xml(), "CTE", [&](TF_Mapeamento& cte47) {
        EXPECT_EQ(cte47.ChaveAcessoNFe, "51240344555666000172570010000007891000007895");
        EXPECT_EQ(cte47.cxGrid1->Height, 135);
    });
}

// ---- issuer ----------------------------------------------------------------------------------

// Hand-built: the acquisition dialog refuses an issuer that is no supplier before any screen shows.
TEST(XmlImportLeitura, AnIssuerThatIsNoEntityStopsTheLoadAndTheScreenCloses) {
    NFeTeste estranho;
    estranho.cnpj = "99999999000199";
    {
        Leitura c;
        auto f = c.tela(Perfil::V3N, estranho.xml(), "NFE");
        try {
            f->CarregaDadosNotaFiscal();
            FAIL() << "loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Entidade não cadastrada");
        }
        EXPECT_FALSE(f->Confere);
    }
    for (Perfil p : {Perfil::V3N, Perfil::V2N, Perfil::V3, Perfil::V2, Perfil::V1}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        Leitura c;
        auto f = c.tela(p, estranho.xml(), "NFE");
        if (p != Perfil::V3N)
            c.agente.expectMessage(ui::mtInformation, "Entidade não cadastrada", {ui::mrOk}, ui::mrOk, "Importação XML");
        // The screen closes itself in its showing: the user never gets a turn in it.
        EXPECT_EQ(f->ShowModal(), ui::mrCancel);
        EXPECT_FALSE(f->Confere);
        if (p == Perfil::V3N) EXPECT_EQ(c.erros, (std::vector<std::string>{"Entidade não cadastrada"}));
        else EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending());
    }
}

TEST(XmlImportLeitura, TheIssuersFramingAndItsSupplierCode) {
    Leitura c;
    database::Fixture f(c.s());
    struct Caso {
        int simples, consumidor, cliente, fornecedor;
        const char *descCliente, *descFornecedor;
    };
    const std::vector<Caso> casos = {{1, 1, 2, 2, "Simples Nacional", "Simples Nacional"},
                                     {0, 1, 1, 0, "Consumidor", "Nulo"},
                                     {0, 0, 0, 0, "Nulo", "Nulo"}};
    database::FixtureImportacao(f).cliente(7, "ABATEDOURO GOIANO LTDA", "00000000000000", "GO");
    for (const Caso& k : casos) {
        c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET SIMPLES_NACIONAL = :S WHERE ID_ENTIDADE = 7", {{"S", k.simples}});
        c.s().execute("UPDATE KORVA_FIN.CLIENTE SET ID_ENTIDADE = 7, CONSUMIDOR_FINAL = :C", {{"C", k.consumidor}});
        c.naTela(Perfil::V3N, NFeTeste{}.xml(), "NFE", [&](TF_Mapeamento& t) {
            EXPECT_EQ(t.EnquadramentoCliente, k.cliente);
            EXPECT_EQ(t.EnquadramentoFornecedor, k.fornecedor);
            EXPECT_EQ(t.EnquadramentoClienteDescricao, k.descCliente);
            EXPECT_EQ(t.EnquadramentoFornecedorDescricao, k.descFornecedor);
            EXPECT_EQ(t.NaturezaEstabelecimento, "0");
            EXPECT_EQ(t.codFornecNf, 7);
        });
    }
    // The NF-e 2.00 screen keeps the entity and the supplier code apart; an entity that is no
    // supplier gives code 0.
    f.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 500}, {"NOME", "SO ENTIDADE"}, {"CPF_CNPJ", "55666777000188"}});
    f.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 70}, {"ID_ENTIDADE", 600}});
    f.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 600}, {"NOME", "FORNECEDOR 70"}, {"CPF_CNPJ", "66777888000199"}});
    NFeTeste soEntidade;
    soEntidade.cnpj = "55666777000188";
    // Hand-built: the acquisition dialog refuses an issuer that is no supplier before any screen shows.
    auto v1 = c.tela(Perfil::V1, soEntidade.xml(), "NFE");
    v1->Show();
    EXPECT_EQ(v1->IdEntidade, 500);
    EXPECT_EQ(v1->codFornec, 0);
    NFeTeste fornecedor;
    fornecedor.cnpj = "66777888000199";
    c.naTela(Perfil::V1, fornecedor.xml(), "NFE", [&](TF_Mapeamento& v1f) {
        EXPECT_EQ(v1f.IdEntidade, 600);
        EXPECT_EQ(v1f.codFornec, 70);
        EXPECT_EQ(v1f.codigo_fornecedor, 70);
    });
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
}

// ---- transport and instalments -----------------------------------------------------------------

TEST(XmlImportLeitura, TheLastVolumeWinsAndEachDupIsATitleInDocumentOrder) {
    Leitura c;
    NFeTeste n;
    n.vols = {{"100.0", "90.0", "CAIXA"}, {"200.5", "180.5", "PALETE"}};
    n.dups = {{"001", "2024-04-05", "50.00"}, {"002", "2024-05-05", "70.00"}, {"00000003", "2024-06-05", "80.00"}};
    for (Perfil p : TodosPerfis()) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        c.naTela(p, n.xml(), "NFE", [&](TF_Mapeamento& f) {
            EXPECT_EQ(f.PesoBruto, "200.5");
            EXPECT_EQ(f.PesoLiquido, "180.5");
            EXPECT_EQ(f.EspVol, "PALETE");
            EXPECT_EQ(f.PlacaTransporte, "ABC1D23");
            EXPECT_EQ(f.UFTransportadora, "GO");
            EXPECT_EQ(titulos(f), (std::vector<std::string>{"1 001 50 05/04/2024 0", "2 002 70 05/05/2024 0",
                                                            "3 0000000 80 05/06/2024 0"}));
            EXPECT_EQ(f.RxMTitulos->FieldByName("Fornecedor").AsFloat(), 7);
            EXPECT_EQ(f.RxMTitulos->FieldByName("RazaoSocial").AsString(), "ABATEDOURO GOIANO LTDA");
        });
    }
    NFeTeste semDup;
    c.naTela(Perfil::V2N, semDup.xml(), "NFE", [&](TF_Mapeamento& f) {
        EXPECT_TRUE(titulos(f).empty());
        EXPECT_TRUE(f.Memo_OrdemCompra->Visible());
        EXPECT_TRUE(f.FindComponent("B_OrdemCompra") && static_cast<ui::Control*>(f.FindComponent("B_OrdemCompra"))->Visible());
    });
    c.naTela(Perfil::V2N, CTeTeste{}.xml(), "CTE", [&](TF_Mapeamento& cte) {
        EXPECT_FALSE(cte.Memo_OrdemCompra->Visible()) << "the purchase orders are an NF-e's";
        EXPECT_FALSE(static_cast<ui::Control*>(cte.FindComponent("B_LimpaOC"))->Visible());
        EXPECT_EQ(cte.PesoBruto, "0");
        EXPECT_EQ(cte.PesoLiquido, "0");
        EXPECT_EQ(cte.EspVol, "0");
        EXPECT_EQ(cte.PlacaTransporte, "");
    });
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
}

TEST(XmlImportLeitura, AdvancesAreOfferedAndSubtractedOnceFromTheInstalmentsInDueDateOrder) {
    Leitura c;
    database::Fixture f(c.s());
    auto adiantamento = [&](int seq, double valor, const std::string& venc) {
        f.row("KORVA_FIN.TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", seq},
                                         {"CODIGO_EMPRESA", 1},
                                         {"CODIGO_FORNECEDOR", 7},
                                         {"NUMERO_TITULO", "AD" + std::to_string(seq)},
                                         {"VALOR", valor},
                                         {"DATA_VENCIMENTO", db::Value::dateTime(data::TryStrToDateTime(venc)->serial)},
                                         {"ORIGEM", "A"},
                                         {"SITUACAO_APROVACAO", "A"}});
    };
    adiantamento(900, 30.00, "01/03/2024");
    NFeTeste n;
    n.dups = {{"002", "2024-05-05", "100.00"}, {"001", "2024-04-05", "100.00"}};
    const std::string uma =
        "Foi localizado um título de adiantamento lançado para esse fornecedor. Deseja adicionar esse título na Nota "
        "Entrada?";
    c.naTela(
        Perfil::V3N, n.xml(), "NFE",
        [&](TF_Mapeamento& t) {
            EXPECT_EQ(t.nValotTotalNF, 200);
            // The advance takes 30.00 off the instalment due first (the second of the document).
            EXPECT_EQ(titulos(t), (std::vector<std::string>{"900 AD900 30 01/03/2024 1 adiantamento",
                                                            "1 002 100 05/05/2024 0", "2 001 70 05/04/2024 0"}));
        },
        [&] { c.agente.expectMessage(ui::mtConfirmation, uma, {ui::mrYes, ui::mrNo}, ui::mrYes); });

    // Answered No: the instalments whole.
    c.naTela(
        Perfil::V3N, n.xml(), "NFE", [&](TF_Mapeamento& nao) { EXPECT_EQ(titulos(nao).size(), 2u); },
        [&] { c.agente.expectMessage(ui::mtConfirmation, uma, {ui::mrYes, ui::mrNo}, ui::mrNo); });

    // Two advances: the question of the dialog, which gets the note's total.
    adiantamento(901, 250.00, "02/03/2024");
    const std::string varios = "Foram localizados adiantamentos lançados para esse fornecedor. Deseja selecionar os "
                               "títulos para adicionar na Nota Entrada?";
    // The module's own advance dialog, as the host's load installs it. The clerk picks the second
    // advance, which is settled and covers the note, and adds it to the instalments.
    c.s().execute("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = :D WHERE SEQUENCIAL_TITULO_PAGAR = 901",
                  {{"D", db::Value::dateTime(data::EncodeDate(2024, 3, 2).serial)}});
    module::RegistraAreas();
    double total = 0;
    int dialogos = 0;
    const auto escolhe = [&] {
        c.agente.expectMessage(ui::mtConfirmation, varios, {ui::mrYes, ui::mrNo}, ui::mrYes);
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3", [&](ui::Form& d) {
            ++dialogos;
            auto& dialogo = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3&>(d);
            total = dialogo.rVALOR_TOTAL;
            data::DataSet& lista = *dialogo.cxGrid1DBTableView1->DataSet();
            int linha = 0;
            for (lista.First(); !lista.Eof(); lista.Next())
                if (lista.FieldByName("NUMERO_TITULO").AsString() == "AD901") linha = lista.RecNo();
            ASSERT_GT(linha, 0) << "the advance is offered";
            ui::user::select(d, "cxGrid1DBTableView1", linha, 0);
            ui::user::press(d, "btnAdicionaVencimento");
            d.Close();
        });
    };
    c.naTela(
        Perfil::V3N, n.xml(), "NFE",
        [&](TF_Mapeamento& duas) {
            EXPECT_EQ(titulos(duas), (std::vector<std::string>{"901 AD901 200 02/03/2024 1 adiantamento"}))
                << "no instalment left to pay";
        },
        escolhe);
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(total, 200);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending());

    // The advance the dialog took is staged under IN-list key 1, so that its list offers it no more;
    // the next load empties the key before it asks again.
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1").asInt(), 1);
    c.naTela(Perfil::V3N, n.xml(), "NFE", [](TF_Mapeamento&) {},
             [&] { c.agente.expectMessage(ui::mtConfirmation, varios, {ui::mrYes, ui::mrNo}, ui::mrNo); });
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1").asInt(), 0);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

// The module's advance dialog on the current NF-e 4.00 screen that opened it, over the screen's own
// advance list and title list: the clerk picks rows and adds them, up to the note's total.
TEST(XmlImportLeitura, TheV3DialogFillsTheMappingScreensTitles) {
    Leitura c;
    database::Fixture f(c.s());
    const auto adiantamento = [&](int seq, double valor, const db::Value& aprovacao) {
        f.row("KORVA_FIN.TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", seq},
                                         {"CODIGO_EMPRESA", 1},
                                         {"CODIGO_FORNECEDOR", 7},
                                         {"NUMERO_TITULO", "AD" + std::to_string(seq)},
                                         {"VALOR", valor},
                                         {"DATA_VENCIMENTO", db::Value::dateTime(data::EncodeDate(2024, 3, 1).serial)},
                                         {"DATA_BAIXA", db::Value::dateTime(data::EncodeDate(2024, 3, 2).serial)},
                                         {"ORIGEM", "A"},
                                         {"SITUACAO_APROVACAO", aprovacao}});
        return double(seq);
    };
    const double grande = adiantamento(920, 1500, db::Value("A"));
    const double outro = adiantamento(921, 600, db::Value());
    NFeTeste n;
    n.vNF = "1000.00";
    module::RegistraAreas();
    const auto linhaDe = [](data::DataSet& q, double chave) {
        EXPECT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", {data::Variant(chave)}));
        return q.RecNo();
    };
    bool visto = false;
    const auto escolhe = [&] {
        c.agente.expectMessage(ui::mtConfirmation,
                               "Foram localizados adiantamentos lançados para esse fornecedor. Deseja selecionar os "
                               "títulos para adicionar na Nota Entrada?",
                               {ui::mrYes, ui::mrNo}, ui::mrYes);
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3", [&](ui::Form& form) {
            visto = true;
            auto& d = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3&>(form);
            auto& tela = dynamic_cast<TF_Mapeamento&>(*d.Owner());
            data::DataSet& q = *d.cxGrid1DBTableView1->DataSet();
            data::MemTable& titulos = *tela.RxMTitulos;
            const char* grade = "cxGrid1DBTableView1";
            EXPECT_EQ(d.rVALOR_TOTAL, 1000);
            ASSERT_EQ(q.RecordCount(), 2);
            // Two whose open values add up to more than the invoice are refused.
            ui::user::select(d, grade, 1, ui::ssNone);
            ui::user::select(d, grade, 2, ui::ssCtrl);
            ui::user::press(d, "btnAdicionaVencimento");
            EXPECT_TRUE(titulos.IsEmpty());
            // One alone above the invoice total goes in with the total.
            ui::user::select(d, grade, linhaDe(q, grande), ui::ssNone);
            ui::user::press(d, "btnAdicionaVencimento");
            ASSERT_EQ(titulos.RecordCount(), 1);
            EXPECT_DOUBLE_EQ(titulos.FieldByName("Valor").AsFloat(), 1000);
            EXPECT_DOUBLE_EQ(titulos.FieldByName("SequencialTitulo").AsFloat(), grande);
            EXPECT_EQ(titulos.FieldByName("Adiantamento").AsInteger(), 1);
            EXPECT_EQ(titulos.FieldByName("Aprovado").AsInteger(), 1);
            EXPECT_EQ(q.RecordCount(), 1) << "the chosen advance left the screen's list";
            // The other one; the list then offers the first again, which is not added twice.
            ui::user::select(d, grade, linhaDe(q, outro), ui::ssNone);
            ui::user::press(d, "btnAdicionaVencimento");
            ASSERT_EQ(titulos.RecordCount(), 2);
            ui::user::select(d, grade, linhaDe(q, grande), ui::ssNone);
            ui::user::press(d, "btnAdicionaVencimento");
            EXPECT_EQ(titulos.RecordCount(), 2);
            d.Close();
        });
        // The refusal of the two together, the first box of the clerk's turn on the dialog.
        c.agente.expectMessage(ui::mtWarning,
                               "Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao "
                               "valor total da nota!",
                               {ui::mrOk}, ui::mrOk);
    };
    c.naTela(
        Perfil::V3N, n.xml(), "NFE", [&](TF_Mapeamento& t) { EXPECT_EQ(titulos(t).size(), 2u) << "the two advances"; },
        escolhe);
    EXPECT_TRUE(visto);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending());
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
}

TEST(XmlImportLeitura, TheAdvanceOfAnotherGroupOrAlreadyUsedIsNotOffered) {
    Leitura c;
    database::Fixture f(c.s());
    database::FixtureImportacao(f).fornecedor(8, "OUTRO GRUPO", "12121212000112", "SP");
    f.row("KORVA_FIN.TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", 910}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 8},
                                     {"VALOR", 10.0}, {"ORIGEM", "A"}});
    f.row("KORVA_FIN.TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", 911}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 7},
                                     {"VALOR", 10.0}, {"ORIGEM", "A"}, {"SEQUENCIAL_NOTA_ENTRADA", 3}});
    f.row("KORVA_MAT.VENCIMENTOS_NOTA", {{"SEQUENCIAL_NOTA_ENTRADA", 3}, {"SEQUENCIAL_TITULO_PAGAR", 911}, {"VALOR_PAGO", 10.0}});
    f.row("KORVA_FIN.TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", 912}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 7},
                                     {"VALOR", 10.0}, {"ORIGEM", "M"}});
    f.row("KORVA_FIN.TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", 913}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 7},
                                     {"VALOR", 10.0}, {"ORIGEM", "A"}});
    f.row("KORVA_FIN.COMPENSACAO_ADIANTAMENTO", {{"SEQUENCIAL_TITULO_PAGAR", 913}, {"VALOR_COMPENSADO", 10.0}});
    c.naTela(Perfil::V3N, NFeTeste{}.xml(), "NFE", [](TF_Mapeamento&) {});
    for (const ui::ShownDialog& d : c.agente.shown()) EXPECT_NE(d.what, "mensagem") << d.describe();
}

TEST(XmlImportLeitura, TheCarriersRulesShareTheTotalAndTheLastInstalmentTakesTheRemainder) {
    Leitura c;
    database::Fixture f(c.s());
    f.config({{"UTILIZA_FECHAMENTO_FIN_FRETE", 1}});
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    f.row("KORVA_VEN.TRANSPORTADORA", {{"SEQUENCIAL_TRANSPORTADORA", 1}, {"ID_ENTIDADE", 7}, {"ID_TRANSP_PARAMETROS_REGRAS", 40},
                                       {"CRITERIO_APROVACAO_PARCELAS", "S"}});
    auto regra = [&](int id, int numero, double perc, int dias) {
        f.row("KORVA_VEN.TRANSP_PARAMETROS_PARCELAS", {{"ID_TRANSP_PARAMETROS_PARCELAS", id},
                                                       {"ID_TRANSP_PARAMETROS_REGRAS", 40},
                                                       {"NUMERO", numero},
                                                       {"PERCENTUAL", perc},
                                                       {"DIAS_VENCIMENTO", dias}});
    };
    regra(1, 1, 30, 10);
    regra(2, 2, 30, 20);
    regra(3, 3, 40, 30);
    CTeTeste d;
    d.vTPrest = "1000.00";
    d.fat = true;
    // Hand-built: the rules apply to a load with the category already in place, which the acquisition
    // dialog never hands over (its screens open with none).
    for (Perfil p : TodosPerfis()) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        auto t = c.tela(p, d.xml(), "CTE");
        t->SetSeqCategoriaEntrada(data::Variant(3.0));
        c.carrega(*t);
        EXPECT_EQ(titulos(*t), (std::vector<std::string>{"1 789 300 15/03/2024 1", "2 789 300 25/03/2024 0",
                                                         "3 789 400 04/04/2024 0"}));
        EXPECT_FALSE(t->sbInserirTitulo->Enabled());
        EXPECT_FALSE(t->sbExcluirTitulo->Enabled());
        // The grid's pop-up items that press them are off too.
        EXPECT_FALSE(t->Adiciona1->Enabled);
        EXPECT_FALSE(t->Exclui1->Enabled);
    }
    // Criterion T over three thirds of 100.00: the last still takes the remainder, none approved.
    c.s().execute("UPDATE KORVA_VEN.TRANSPORTADORA SET CRITERIO_APROVACAO_PARCELAS = 'T'");
    c.s().execute("UPDATE KORVA_VEN.TRANSP_PARAMETROS_PARCELAS SET PERCENTUAL = 33.33");
    d.vTPrest = "100.00";
    auto t = c.tela(Perfil::V2, d.xml(), "CTE");
    t->SetSeqCategoriaEntrada(data::Variant(3.0));
    t->Show();
    EXPECT_EQ(titulos(*t), (std::vector<std::string>{"1 789 33,33 15/03/2024 0", "2 789 33,33 25/03/2024 0",
                                                     "3 789 33,34 04/04/2024 0"}));
    // Without a category (the screen's opening) no rule applies: the billing group gives the titles,
    // and the buttons are on.
    c.naTela(Perfil::V2, d.xml(), "CTE", [&](TF_Mapeamento& sem) {
        EXPECT_EQ(titulos(sem), (std::vector<std::string>{"1 789 1000 05/03/2024 0"}));
        EXPECT_TRUE(sem.sbInserirTitulo->Enabled());
    });
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
}

// Two components of 600.00 and 400.00 in place of the one of the whole freight.
std::string doisComponentes(std::string s) {
    const auto a = s.find("<Comp>"), b = s.find("</vPrest>");
    return s.replace(a, b - a, "<Comp><xNome>FRETE</xNome><vComp>600.00</vComp></Comp>"
                               "<Comp><xNome>PEDAGIO</xNome><vComp>400.00</vComp></Comp>");
}

TEST(XmlImportLeitura, TheCteBillingGroupGivesTheFatAndItsDupEntriesEachGenerationItsWay) {
    Leitura c;
    CTeTeste so;
    so.fat = true;
    so.vOrig = "1500.00";
    c.naTela(Perfil::V3N, so.xml(), "CTE", [&](TF_Mapeamento& f) {
        EXPECT_EQ(titulos(f), (std::vector<std::string>{"1 789 1500 05/03/2024 0"}));
        EXPECT_TRUE(f.sbInserirTitulo->Enabled());
    });

    // The fat and the dup entries after it: on the current screens the fat less what its dup entries
    // carry and each dup its own value and due date; on the first generation the fat's value and the
    // dup entries without a value, for the user to type.
    struct Caso {
        std::string vTPrest, vOrig;
        std::vector<Dup> dups;
        std::vector<std::string> atual, primeira;
    };
    const std::vector<Caso> casos = {
        {"1500.00", "1500.00", {{"001", "2024-04-04", "500.00"}, {"002", "2024-05-04", "500.00"}},
         {"1 789 500 05/03/2024 0", "2 789 500 04/04/2024 0", "3 789 500 04/05/2024 0"},
         {"1 789 1500 05/03/2024 0", "2 789  05/03/2024 0", "3 789  05/03/2024 0"}},
        // The dup entries split the whole fat: they are the titles.
        {"1500.00", "1500.00", {{"001", "2024-04-04", "750.00"}, {"002", "2024-05-04", "750.00"}},
         {"1 789 750 04/04/2024 0", "2 789 750 04/05/2024 0"},
         {"1 789 1500 05/03/2024 0", "2 789  05/03/2024 0", "3 789  05/03/2024 0"}},
        // A fat without vOrig is worth the first component on the current screens, nothing on the first.
        {"1000.00", "", {{"001", "2024-04-04", "700.00"}},
         {"1 789 300 05/03/2024 0", "2 789 700 04/04/2024 0"}, {"1 789  05/03/2024 0", "2 789  05/03/2024 0"}},
    };
    for (const Caso& k : casos)
        for (Perfil p : TodosPerfis()) {
            SCOPED_TRACE(std::string(DadosPerfil(p).sigla) + " " + k.vOrig + " " + std::to_string(k.dups.size()));
            CTeTeste d;
            d.vTPrest = k.vTPrest;
            d.fat = true;
            d.vOrig = k.vOrig;
            d.dups = k.dups;
            c.naTela(p, d.xml(), "CTE", [&](TF_Mapeamento& g) {
                EXPECT_EQ(titulos(g), DadosPerfil(p).geracaoAtual ? k.atual : k.primeira);
            });
        }
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);

    // A fat without vOrig and no dup: one title of the first component's value on the current screens.
    CTeTeste semValor;
    semValor.fat = true;
    semValor.vOrig = "";
    for (Perfil p : TodosPerfis()) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        c.naTela(p, doisComponentes(semValor.xml()), "CTE", [&](TF_Mapeamento& h) {
            EXPECT_EQ(titulos(h), DadosPerfil(p).geracaoAtual ? std::vector<std::string>{"1 789 600 05/03/2024 0"}
                                                              : std::vector<std::string>{"1 789  05/03/2024 0"});
        });
    }
    // No fat: no title, whatever dup elements there are; nor with no value anywhere.
    CTeTeste soDups;
    soDups.dups = {{"A1", "2024-04-04", "700.00"}};
    c.naTela(Perfil::V3, soDups.xml(), "CTE", [&](TF_Mapeamento& d) { EXPECT_TRUE(titulos(d).empty()); });
    std::string nada = semValor.xml();
    nada.replace(nada.find("<vComp>"), std::string("<vComp>1000.00</vComp>").size(), "<vComp></vComp>");
    c.naTela(Perfil::V3N, nada, "CTE", [&](TF_Mapeamento& h) { EXPECT_TRUE(titulos(h).empty()); });
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);

    // A value that is no number stops the load there; the titles before it stay. Hand-built: the
    // failure reaches the load's caller, which the dialog is.
    CTeTeste ruim = so;
    ruim.dups = {{"A1", "2024-04-04", "700.00"}};
    std::string x = ruim.xml();
    x.replace(x.find("<vDup>700.00"), 12, "<vDup>8x0.00");
    auto r = c.tela(Perfil::V3N, x, "CTE");
    EXPECT_THROW(r->CarregaDadosNotaFiscal(), data::ConversionError);
    EXPECT_EQ(titulos(*r), (std::vector<std::string>{"1 789 1500 05/03/2024 0"}));
    EXPECT_FALSE(r->Confere);
}

TEST(XmlImportLeitura, AdvancesAreConsumedByDueDateAndAnInstalmentTheyCoverWholeIsDropped) {
    using xmlimport::titles::Parcela;
    struct Caso {
        double adiantamentos;
        std::vector<Parcela> antes;
        std::vector<std::string> depois;  // numero=valor, in document order
    };
    auto p = [](const char* n, const char* venc, std::optional<double> v) { return Parcela{n, venc, v, 0}; };
    const std::vector<Caso> casos = {
        {0, {p("1", "05/04/2024", 100)}, {"1=100"}},
        {30, {p("2", "05/05/2024", 100), p("1", "05/04/2024", 100)}, {"2=100", "1=70"}},
        {150, {p("1", "05/04/2024", 100), p("2", "05/05/2024", 100)}, {"2=50"}},
        {50, {p("x", "", 100), p("1", "05/04/2024", 20), p("s", "05/03/2024", std::nullopt)}, {"x=70", "s=-"}},
        {10.005, {p("1", "05/04/2024", 100)}, {"1=89.99"}},
    };
    for (const Caso& k : casos) {
        std::vector<Parcela> ps = k.antes;
        xmlimport::titles::consomeAdiantamentos(ps, k.adiantamentos);
        std::vector<std::string> r;
        for (const Parcela& x : ps) {
            std::string v = "-";
            if (x.valor) {
                char b[32];
                std::snprintf(b, sizeof b, "%g", *x.valor);
                v = b;
            }
            r.push_back(x.numero + "=" + v);
        }
        EXPECT_EQ(r, k.depois) << k.adiantamentos;
    }
}

TEST(XmlImportLeitura, TheInboxOrderThroughTheListsSeamOpensTheScreenLoaded) {
    Leitura c;
    xmlimport::RegistraArea();
    NFeTeste n;
    n.dups = {{"001", "2024-04-05", "200.00"}};
    auto tela = invoices::CriaTelaMapeamentoXml(invoices::GeracaoMapeamento::V3_Novo, nullptr);
    tela->SetCodigoEmpresa(1);
    tela->SetUfEmpresa("MT");
    tela->SetnChaveAcesso("51240344555666000172550010000012341000012343");
    tela->CarregaXml(n.xml());
    tela->ExecutaWS("NFE");
    EXPECT_EQ(tela->CNPJEmitente(), "44555666000172");
    tela->Setcodigo_fornecedor(7);
    tela->SetnEspecie("NFE");
    std::string visto;
    c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&](ui::Form& f) {
        auto& t = static_cast<TF_Mapeamento&>(f);
        visto = t.L_Documento->Caption() + " " + t.L_Remetente->Caption() + " " + std::to_string(titulos(t).size()) +
                (t.Confere ? " conferindo" : "");
        f.Close();
    });
    tela->ShowModal();
    EXPECT_EQ(visto, "1234 ABATEDOURO GOIANO LTDA 1 conferindo");
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    tela.reset();
    ui::application().ProcessMessages();
    invoices::InstalaFabricaTelaMapeamentoXml({});
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

// ---- referenced documents ------------------------------------------------------------------------

TEST(XmlImportLeitura, TheDocumentsACteCarriedAreLookedUpOrCutFromTheirKeys) {
    Leitura c;
    database::Fixture f(c.s());
    f.row("KORVA_FIS.MODELO_DOCUMENTO_EFD", {{"ID_MODELO_DOCUMENTO_EFD", 1}, {"CODIGO", "55"}});
    f.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 30},
                                     {"CODIGO_EMPRESA", 1},
                                     {"NOTA_ENTRADA", 456},
                                     {"SERIE", "1"},
                                     {"ESPECIE", "NFE"},
                                     {"VALOR_TOTAL", 900.0},
                                     {"ID_MODELO_DOCUMENTO_EFD", 1},
                                     {"DATA_EMISSAO", db::Value::dateTime(data::EncodeDate(2024, 3, 1).serial)},
                                     {"CHAVE_ACESSO_NFE", "51240377888999000166550010000004561000004567"}});
    f.row("KORVA_NFE.NOTA_FISCAL", {{"ID_NOTA_FISCAL", 1},
                                    {"CODIGO_EMPRESA", 1},
                                    {"CHAVE_ACESSO", "51240311222333000181550020000003211000003210"},
                                    {"SERIE", 2},
                                    {"NUMERO_DOCUMENTO", 321},
                                    {"DATA_EMISSAO", db::Value::dateTime(data::EncodeDate(2024, 2, 28).serial)}});
    CTeTeste d;
    d.infNF = {{"04", "1", "77", "2024-02-01", "50.00"}, {"01", "2", "78", "2024-02-02", "60.00"},
               {"55", "3", "79", "2024-02-03", "70.00"}};
    d.infNFe = {"51240377888999000166550010000004561000004567", "51240311222333000181550020000003211000003210"};

    c.naTela(Perfil::V3N, d.xml(), "CTE", [&](TF_Mapeamento& v3n) {
        EXPECT_EQ(documentos(v3n),
                  (std::vector<std::string>{"51240377888999000166550010000004561000004567|01/03/2024|1|456|55|NFE|0",
                                            "51240311222333000181550020000003211000003210||002|321|55|NFe|1"}));
    });
    for (Perfil p : {Perfil::V2N, Perfil::V2, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        c.naTela(p, d.xml(), "CTE", [&](TF_Mapeamento& t) {
            EXPECT_EQ(documentos(t), (std::vector<std::string>{
                                         "|01/02/2024|1|77|04|NFP", "|02/02/2024|2|78|01|NF", "|03/02/2024|3|79|55|",
                                         "51240377888999000166550010000004561000004567||||NFe|NFe",
                                         "51240311222333000181550020000003211000003210|28/02/2024|2|321|NFe|NFe"}));
        });
    }
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
}

// The grid of the documents a CT-e carried shows them on every screen, as the area composes it.
TEST(XmlImportLeitura, TheReferencedDocumentsGridShowsModelNumberDateKindSeriesAndKeyOnEveryScreen) {
    Leitura c;
    xmlimport::RegistraArea();
    database::Fixture fx(c.s());
    fx.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 98}, {"NOME", "TRANSP 104"}, {"CPF_CNPJ", "98765432000155"}});
    fx.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 98}, {"RAZAO_SOCIAL", "TRANSP 104"}, {"ID_ENTIDADE", 98}});
    CTeTeste d;
    d.infNFe = {"51240311222333000181550020000003211000003210"};
    struct Caso {
        Perfil perfil;
        std::string xml, linha;
    };
    const std::string chave104 = "35130512345678000199550010000009991000009991";
    for (const Caso& k : {Caso{Perfil::V3N, d.xml(), "55|321||NFe|002|" + d.infNFe[0]},
                          Caso{Perfil::V2N, d.xml(), "NFe|||NFe||" + d.infNFe[0]},
                          Caso{Perfil::V2, d.xml(), "NFe|||NFe||" + d.infNFe[0]},
                          Caso{Perfil::V3, d.xml(), "NFe|||NFe||" + d.infNFe[0]},
                          Caso{Perfil::V1, fixtureXml("cte104_normal.xml"), "01|100|09/05/2013|NF|1|"}}) {
        SCOPED_TRACE(DadosPerfil(k.perfil).sigla);
        c.naTela(k.perfil, k.xml, "CTE", [&](TF_Mapeamento& f) {
            ui::DBGrid& g = *f.cxGridDocRelacionados;
            std::vector<std::string> captions;
            for (const ui::GridColumn& col : g.Columns) {
                captions.push_back(col.Caption);
                EXPECT_TRUE(col.ReadOnly) << col.Caption;
            }
            EXPECT_EQ(captions,
                      (std::vector<std::string>{"Modelo", "Nota", "Data Emissão", "Espécie", "Série", "Chave Acesso"}));
            ASSERT_GE(g.RowCount(), 1);
            std::string linha;
            for (std::size_t i = 0; i < g.Columns.size(); ++i) linha += (i ? "|" : "") + g.CellText(1, int(i));
            EXPECT_EQ(linha, k.linha);
        });
    }
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
}

TEST(XmlImportLeitura, TheCte104ScreenReadsThePaperNotesUnderTheSenderFirst) {
    Leitura c;
    std::string xml = fixtureXml("cte104_normal.xml");
    database::Fixture(c.s()).row("KORVA_VEN.ENTIDADE",
                                 {{"ID_ENTIDADE", 98}, {"NOME", "TRANSP 104"}, {"CPF_CNPJ", "98765432000155"}});
    // The issuer is an entity but no supplier: its billing group is left out, whose titles would
    // name no supplier ("Fornecedor não existe!" stops the load).
    xml.erase(xml.find("<cobr>"), xml.find("</cobr>") + 7 - xml.find("<cobr>"));
    c.naTela(Perfil::V1, xml, "CTE", [&](TF_Mapeamento& f) {
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(f.Confere);
        EXPECT_EQ(documentos(f), (std::vector<std::string>{"|09/05/2013|1|100|01|NF", "|09/05/2013|1|101|01|NF",
                                                            "35130512345678000199550010000009991000009991||||NFe|NFe"}));
        EXPECT_EQ(f.IdEntidade, 98);
        EXPECT_EQ(f.codFornec, 0);
    });
}

// ---- parser --------------------------------------------------------------------------------------

TEST(XmlImportLeitura, AMalformedTextOrAnEntityDeclarationReachesTheCallerAndNothingShows) {
    Leitura c;
    auto f = c.cria(Perfil::V3N);
    f->CarregaXml("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe>");
    EXPECT_THROW(f->ExecutaWS("NFE"), std::exception);
    f->CarregaXml("<?xml version=\"1.0\"?><!DOCTYPE nfeProc [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]>"
                  "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\">&x;</nfeProc>");
    try {
        f->ExecutaWS("NFE");
        FAIL() << "parsed";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Entity declarations are not allowed"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(c.agente.shown().empty());
}

}  // namespace
