/*
 * Fills the mapping screen from a fiscal document that has already been parsed. CarregaDocumento
 * runs the whole load: it copies the header, finds the issuer in the database, sets captions and
 * transport data, offers open advances, generates the titles and, for a CT-e, lists the documents
 * it refers to. The steps share state through the screen's fields and memory tables, so their
 * order matters: header totals and the supplier found early on are read by later ones.
 * RegistraLeitura hooks the load to each profile, and differences between screens are decided by
 * tests on that profile.
 */
#include "xmlimport/leitura/CargaDocumento.h"

#include <cmath>
#include <stdexcept>

#include "fiscalxml/cte104.h"
#include "fiscalxml/cte200.h"
#include "fiscalxml/nfe200.h"
#include "fiscalxml/nfe310.h"
#include "fiscalxml/nfe400.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "xmlimport/engine/TextosXml.h"
#include "xmlimport/titles/DialogoAdiantamento.h"
#include "xmlimport/titles/Parcelas.h"
#include "xmlimport/titles/Titulos.h"

namespace xmlimport::leitura {

using namespace engine;
using xml::bind::BoundNode;

namespace {

constexpr const char* kEntidadeNaoCadastrada = "Entidade não cadastrada";

// Company code for the queries. The current generation uses the code set on the screen; the others
// ask the import context first and fall back to the screen's code when the context gives null.
double empresa(TF_Mapeamento& t) {
    if (t.perfil().geracaoAtual) return t.CodigoEmpresa;
    const data::Variant e = t.contexto().Empresa();
    return e.IsNull() ? t.CodigoEmpresa : e.AsFloat();
}

// Closing and reopening drops the rows of the previous document. A null table is skipped, so a
// caller need not know whether the screen has it.
void reabre(data::MemTable* m) {
    if (!m) return;
    m->Close();
    m->Open();
}

void fecha(data::Query* q) {
    if (q) q->Close();
}

// Looks the control up by name because not every screen has it. A missing component, or one that
// is no control, makes the cast yield null and nothing happens.
void mostra(TF_Mapeamento& t, const char* nome, bool visivel) {
    if (auto* c = dynamic_cast<ui::Control*>(t.FindComponent(nome))) c->SetVisible(visivel);
}

// The screens that lay themselves out in the load (the current ones and the NF-e 3.10 first
// generation); the others did in their opening frame.
void preparaQuadro(TF_Mapeamento& t, bool cte) {
    const bool v3n = t.perfil().perfil == Perfil::V3N;
    if (t.Q_FormatoST) {
        t.Q_FormatoST->Close();
        t.Q_FormatoST->Open();
    }
    t.edt_CategoriaEntrada->SetText("");
    if (v3n) {
        // Clears the previous document's date from both the field and the edit; the header step
        // that follows fills the field again.
        t.DataEmissao.clear();
        t.edt_DataEmi->SetDate(std::nullopt);
    }
    // Grid height by document and screen: 262 for an NF-e, 210 for a CT-e on V3N and 135 for a
    // CT-e on the others, where the title panel shown for a CT-e is also visible.
    t.cxGrid1->Height = !cte ? 262 : (v3n ? 210 : 135);
    t.pTituloPagar->SetVisible(cte);
    // These two are closed and not reopened here, unlike the parameter query below, which needs
    // its company set between Close and Open.
    fecha(t.q_CategoriaEntrada);
    fecha(t.Q_Almoxarifado);
    reabre(t.RxMemoryData);
    // The rows built for a category are gone with the grid: the next category committed builds again.
    t.old_Categoria = 0;
    reabre(t.RxMDistribuicaoCusto);
    t.Q_ParametrosMateriais->Close();
    t.Q_ParametrosMateriais->ParamByName("codigo_empresa").SetAsFloat(empresa(t));
    t.Q_ParametrosMateriais->Open();
    reabre(t.RxMemoryOrdemCompra);
    reabre(t.RxMemoryBO);
    reabre(t.RxMemoryOcAnimais);
}

// ---- header ----------------------------------------------------------------------------------

template <class Proc>
void cabecalhoCTe(TF_Mapeamento& t, Proc& proc) {
    // The Id attribute is the 44-digit key behind a three-letter prefix, 47 characters in all, so
    // substr(3) leaves the bare key. An Id of another length is kept whole.
    auto& inf = proc.CTe().infCte();
    const std::string id = inf.Id();
    t.ChaveAcessoNFe = id.size() == 47 ? id.substr(3) : id;
    auto& ide = inf.ide();
    t.DataEmissao = DataDiaPrimeiro(ide.dhEmi());
    t.NumeroNota = ide.nCT();
    t.Serie = ide.serie();
    t.Especie = "57";
    t.ValorTotal = inf.vPrest().vTPrest();
    t.valorServico = t.ValorTotal;
    // A CT-e has none of these amounts. Writing "0" keeps figures of an NF-e loaded earlier on the
    // same screen from staying behind.
    for (std::string* s : {&t.DespesasAcessorias, &t.Descontos, &t.TotalProdutos, &t.ValorIPI, &t.ValorIPINota,
                           &t.ValorFrete, &t.SubstituicaoICMS})
        *s = "0";
    const Perfil p = t.perfil().perfil;
    if (p != Perfil::V1) {
        t.cMunicipioOrigem = ide.cMunIni();
        t.cMunicipioDestino = ide.cMunFim();
    }
    if (p == Perfil::V3) {
        t.UFIni = ide.UFIni();
        t.UFFim = ide.UFFim();
    }
}

template <class Proc>
void cabecalhoNFe(TF_Mapeamento& t, Proc& proc) {
    auto& inf = proc.NFe().infNFe();
    t.ChaveAcessoNFe = inf.Id();
    auto& ide = inf.ide();
    // Every layout is read at dhEmi, the NF-e 2.00 one too (which calls its issue date dEmi).
    t.DataEmissao = DataDiaPrimeiro(TextoFilho(&ide, "dhEmi"));
    t.NumeroNota = ide.nNF();
    t.Serie = ide.serie();
    t.Especie = ide.mod();
    // Totals are kept as the document's text, decimal point included, and converted only where a
    // number is needed. The IPI total goes to ValorIPI on V1 and to ValorIPINota on every other
    // profile.
    auto& tot = inf.total().ICMSTot();
    t.DespesasAcessorias = tot.vOutro();
    t.ValorTotal = tot.vNF();
    t.Descontos = tot.vDesc();
    t.TotalProdutos = tot.vProd();
    (t.perfil().perfil == Perfil::V1 ? t.ValorIPI : t.ValorIPINota) = tot.vIPI();
    t.ValorFrete = tot.vFrete();
    t.SubstituicaoICMS = tot.vST();
}

template <class Proc>
void transporteNFe(TF_Mapeamento& t, Proc& proc) {
    auto& tr = proc.NFe().infNFe().transp();
    auto& vols = tr.vol();
    // The last volume's values remain.
    for (int i = 0; i < vols.count(); ++i) {
        auto& v = vols.item(i);
        t.PesoBruto = v.pesoB();
        t.EspVol = v.esp();
        t.PesoLiquido = v.pesoL();
    }
    t.PlacaTransporte = tr.veicTransp().placa();
    t.UFTransportadora = tr.transporta().UF();
}

// Each layout has its own bound type with no common base used here, so fn must be a generic lambda
// that compiles against all three. The layout comes from the screen's profile, not from the
// document. DocXML is dereferenced unchecked; CarregaDocumento tests it first.
template <class Fn>
void comNFe(TF_Mapeamento& t, Fn fn) {
    switch (t.perfil().nfe) {
        case ModeloNFe::Nfe400: fn(xml::bind::as<nfe400::TXMLTNfeProc>(*t.DocXML)); break;
        case ModeloNFe::Nfe310: fn(xml::bind::as<nfe310::TXMLTNfeProc>(*t.DocXML)); break;
        case ModeloNFe::Nfe200: fn(xml::bind::as<nfe200::TXMLTNfeProc>(*t.DocXML)); break;
    }
}

template <class Fn>
void comCTe(TF_Mapeamento& t, Fn fn) {
    switch (t.perfil().cte) {
        case ModeloCTe::Cte200: fn(xml::bind::as<cte200::TXMLCteProc>(*t.DocXMLCTe)); break;
        case ModeloCTe::Cte104: fn(xml::bind::as<cte104::TXMLCteProc>(*t.DocXMLCTe)); break;
    }
}

// The document's total as the screen shows money ("2941.20" -> "2.941,20"); a text that is no
// number is shown as the document wrote it.
std::string ValorExibido(const std::string& texto) {
    // Empty text returns at once; other text that NumeroXml rejects by throwing is caught below,
    // so a strange total never stops the load.
    if (texto.empty()) return texto;
    try {
        return data::FormatFloat(",0.00", NumeroXml(texto));
    } catch (const std::exception&) {
        return texto;
    }
}

// ---- issuer ----------------------------------------------------------------------------------

// The issuer's entity by the supplier the caller found, else by the issuer's tax id.
bool emitente(TF_Mapeamento& t) {
    data::Query q("Q_Entidade");
    // The (+) outer joins keep an entity that has no supplier or client row. Simples Nacional
    // takes precedence over final consumer: an entity with both flags gets client classification
    // 2, not 1. The last line of the WHERE depends on whether a supplier code was given, and the
    // parameter set below must match that choice.
    q.SQL().SetText(
        "SELECT E.ID_ENTIDADE, E.NOME, E.UF, E.CODIGO_ENTIDADE, F.CODIGO_FORNECEDOR,\n"
        "       NVL(F.NATUREZA_ESTABELECIMENTO, 0) NATUREZA_ESTABELECIMENTO,\n"
        "       CASE WHEN E.SIMPLES_NACIONAL = 1 THEN 2 WHEN C.CONSUMIDOR_FINAL = 1 THEN 1 ELSE 0 END"
        " ENQUADRAMENTO_CLIENTE,\n"
        "       CASE WHEN E.SIMPLES_NACIONAL = 1 THEN 2 ELSE 0 END ENQUADRAMENTO_FORNECEDOR\n"
        "FROM KORVA_VEN.ENTIDADE E, KORVA_MAT.FORNECEDOR F, KORVA_FIN.CLIENTE C\n"
        "WHERE E.ID_ENTIDADE = F.ID_ENTIDADE(+)\n"
        "  AND E.ID_ENTIDADE = C.ID_ENTIDADE(+)\n" +
        std::string(t.codigo_fornecedor != 0 ? "  AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"
                                             : "  AND E.CPF_CNPJ = :CNPJ"));
    if (t.codigo_fornecedor != 0) q.ParamByName("CODIGO_FORNECEDOR").SetAsFloat(t.codigo_fornecedor);
    else q.ParamByName("CNPJ").SetAsString(t.CNPJEmitente);
    q.Open();
    if (q.IsEmpty()) return false;
    // An entity without a supplier row gives code 0. That 0 is also written back to
    // codigo_fornecedor, the field that chose the search above, so a later load on this screen
    // then searches by tax id.
    t.codFornec = q.FieldByName("CODIGO_FORNECEDOR").IsNull() ? 0 : q.FieldByName("CODIGO_FORNECEDOR").AsFloat();
    t.IdEntidade = q.FieldByName("ID_ENTIDADE").AsFloat();
    t.codigo_fornecedor = t.codFornec;
    if (t.perfil().perfil == Perfil::V3N) t.codFornecNf = t.codFornec;
    t.UF = q.FieldByName("UF").AsString();
    t.NomeEmitente = q.FieldByName("NOME").AsString();
    t.L_Remetente->SetCaption(t.NomeEmitente);
    t.NaturezaEstabelecimento = q.FieldByName("NATUREZA_ESTABELECIMENTO").AsString();
    t.EnquadramentoCliente = int(q.FieldByName("ENQUADRAMENTO_CLIENTE").AsInteger());
    t.EnquadramentoFornecedor = int(q.FieldByName("ENQUADRAMENTO_FORNECEDOR").AsInteger());
    // A null description leaves the previous text in place. The query yields only 0, 1 or 2 for
    // the client and 0 or 2 for the supplier, all of which have one.
    if (const char* d = DescricaoEnquadramento(t.EnquadramentoCliente)) t.EnquadramentoClienteDescricao = d;
    if (const char* d = DescricaoEnquadramento(t.EnquadramentoFornecedor)) t.EnquadramentoFornecedorDescricao = d;
    return true;
}

// The load ends at an issuer that is no entity. Whoever shows the screen hears of it, and the
// screen does not stay up with its checks off.
[[noreturn]] void semEntidade(TF_Mapeamento& t) {
    auto fechaTela = [&t] {
        if (t.Visible()) t.Close();
    };
    // V3N closes the screen and throws the message for its caller to show. The other profiles show
    // it through the context, and the screen is closed when that call throws, before the exception
    // travels on.
    if (t.perfil().perfil == Perfil::V3N) {
        fechaTela();
        throw std::runtime_error(kEntidadeNaoCadastrada);
    }
    try {
        t.contexto().Caixa(kEntidadeNaoCadastrada, "Importação XML");
    } catch (...) {
        fechaTela();
        throw;
    }
}

// ---- titles ----------------------------------------------------------------------------------

// "1.500,00" or "1500.00" -> 1500: the document totals carry two decimals.
double totalNota(const std::string& valor) {
    // Separators are dropped and a comma is put back before the last two digits, so both notations
    // read alike: "2941.20" becomes "294120", then "2941,20". With fewer than two digits there is
    // no place for the comma and the result is 0, as it is for text that does not convert.
    std::string digitos;
    for (char c : valor)
        if (c != ',' && c != '.') digitos += c;
    if (digitos.size() < 2) return 0;
    digitos.insert(digitos.size() - 2, ",");
    return data::TryStrToFloat(digitos).value_or(0);
}

void acrescentaAdiantamento(TF_Mapeamento& t, data::Query& q) {
    data::MemTable& r = *t.RxMTitulos;
    const double aberto = q.FieldByName("VALOR_ABERTO").AsFloat();
    r.Append();
    // An advance covers at most the note's total: with a note of 1000 and 1500 still open the row
    // gets 1000; with 400 open it gets 400.
    r.FieldByName("Valor").SetAsFloat(t.nValotTotalNF < aberto ? t.nValotTotalNF : aberto);
    r.FieldByName("NumeroDuplicata").SetAsString(q.FieldByName("NUMERO_TITULO").AsString());
    r.FieldByName("DataVencimento").SetValue(q.FieldByName("DATA_VENCIMENTO").Value());
    r.FieldByName("Fornecedor").SetAsFloat(t.codFornec);
    r.FieldByName("RazaoSocial").SetAsString(t.NomeEmitente);
    r.FieldByName("Sequencial").SetAsFloat(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
    r.FieldByName("Aprovado").SetAsInteger(q.FieldByName("SITUACAO_APROVACAO").AsInteger());
    r.FieldByName("SequencialTitulo").SetAsFloat(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
    r.FieldByName("Adiantamento").SetAsInteger(1);
    r.Post();
}

// The supplier group's open advances, offered to the note.
void adiantamentos(TF_Mapeamento& t) {
    shell::LimpaClausulaIn(1);
    data::Query& q = *t.Q_Titulo_Adiantamento;
    q.Close();
    q.ParamByName("CGC_FORNECEDOR").SetAsString(t.CNPJEmitente);
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(t.CodigoEmpresa);
    q.Open();
    // Set before any question is asked, since the new row, the selection dialog and the later
    // decision on generating titles all read it.
    t.nValotTotalNF = totalNota(t.ValorTotal);
    int linhas = 0;
    // Counting stops at 2, which is enough to tell one advance from several. The cursor then
    // returns to the first row, because acrescentaAdiantamento copies whichever row is current.
    for (q.First(); !q.Eof() && linhas < 2; q.Next()) ++linhas;
    q.First();
    if (linhas == 1) {
        if (ui::MessageDlg("Foi localizado um título de adiantamento lançado para esse fornecedor. Deseja adicionar "
                           "esse título na Nota Entrada?",
                           ui::DialogKind::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes)
            acrescentaAdiantamento(t, q);
    } else if (linhas > 1) {
        if (ui::MessageDlg("Foram localizados adiantamentos lançados para esse fornecedor. Deseja selecionar os "
                           "títulos para adicionar na Nota Entrada?",
                           ui::DialogKind::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes) {
            std::unique_ptr<titles::DialogoTituloAdiantamento> d = titles::CriaDialogoTituloAdiantamento(t);
            d->SetrVALOR_TOTAL(t.nValotTotalNF);
            d->ShowModal();
        }
    }
}

template <class Proc>
void titulosCTe(TF_Mapeamento& t, Proc& proc, titles::GeradorTitulos& g, double adv) {
    data::Query& regras = *t.Q_VerificaTransportadora;
    regras.Close();
    regras.ParamByName("codigo_fornecedor").SetAsFloat(t.codFornec);
    const data::Variant& cat = t.SeqCategoriaEntrada();
    // A category not chosen yet is null and is searched as 0.
    regras.ParamByName("sequencial_categoria_entrada").SetAsFloat(cat.IsNull() ? 0 : cat.AsFloat());
    regras.Open();
    // The title buttons are released first and locked again only if the carrier's rule generates
    // the titles, so leaving through the document's own billing keeps them usable.
    titles::LiberaBotoesTitulos(t, true);
    regras.First();
    if (!regras.Eof() && regras.FieldByName("GERA_TITULO_FRETE_AUTO").AsInteger() == 1) {
        titles::LiberaBotoesTitulos(t, false);
        // The rule works on what the advances leave open: a freight of 2941.20 with 500 advanced
        // passes 2441.20. ValorTotal still has the document's point here, hence NumeroXml.
        g.RegraTransportadora(regras, NumeroXml(t.ValorTotal) - adv);
        return;
    }
    // Without a rule the titles come from the CT-e's billing group. A missing infCTeNorm or cobr
    // is passed on as a null node.
    BoundNode* norm = proc.CTe().infCte().findChild("infCTeNorm");
    g.CobrancaCTe(norm ? norm->findChild("cobr") : nullptr, titles::PrimeiroComponente(&proc.CTe().infCte()), adv);
}

// ---- referenced documents --------------------------------------------------------------------

void novaLinhaDoc(TF_Mapeamento& t) { t.RxMemoryDocRelacionados->Append(); }

// Fields the screen's table lacks are skipped, so the same row code serves tables with different
// columns. A row must already be open through novaLinhaDoc, and the caller posts it.
void campoDoc(TF_Mapeamento& t, const char* nome, const data::Variant& v) {
    if (data::Field* f = t.RxMemoryDocRelacionados->FindField(nome)) f->SetValue(v);
}

// Counts positions from 1: copia(s, 21, 2) takes characters 21 and 22. A start past the end gives
// an empty text instead of the exception substr would throw.
std::string copia(const std::string& s, std::size_t de, std::size_t n) {
    return de - 1 < s.size() ? s.substr(de - 1, n) : std::string();
}

// The incoming invoice of a key (current NF-e 4.00 screen), else the row cut from the key.
void docNotaEntrada(TF_Mapeamento& t, const std::string& chave, const char* especieNaoEncontrada) {
    data::Query& q = *t.Q_BuscaNotaEntrada;
    q.Close();
    q.ParamByName("chave_acesso").SetAsString(chave);
    q.ParamByName("codigo_empresa").SetAsFloat(t.CodigoEmpresa);
    q.Open();
    novaLinhaDoc(t);
    campoDoc(t, "chaveacesso", data::Variant(chave));
    // A found invoice supplies the row's values and its sequence number, and the flag
    // NotaEntradaNaoEncontrada is set to 0.
    if (!q.IsEmpty()) {
        campoDoc(t, "DataEmissao", data::Variant(q.FieldByName("DATA_EMISSAO").AsString()));
        campoDoc(t, "serie", data::Variant(q.FieldByName("SERIE").AsString()));
        campoDoc(t, "Nota", q.FieldByName("DOCUMENTO").Value());
        campoDoc(t, "Mod", data::Variant(q.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString()));
        campoDoc(t, "Valor", data::Variant(q.FieldByName("VALOR_TOTAL").AsString()));
        campoDoc(t, "especie", data::Variant(q.FieldByName("ESPECIE").AsString()));
        campoDoc(t, "sequencial_nota_enbtrada", q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
        campoDoc(t, "NotaEntradaNaoEncontrada", data::Variant(0LL));
    } else {
        campoDoc(t, "NotaEntradaNaoEncontrada", data::Variant(1LL));
        // The 44-digit key holds the model at positions 21-22, the series at 23-25 and the number
        // at 26-34. A number part "000012345" is stored as 12345, and one that does not convert as
        // null. Issue date and value are not in the key in full, so they stay unset.
        campoDoc(t, "serie", data::Variant(copia(chave, 23, 3)));
        const std::string nota = copia(chave, 26, 9);
        auto n = data::TryStrToFloat(nota);
        campoDoc(t, "Nota", n ? data::Variant(*n) : data::Variant());
        campoDoc(t, "Mod", data::Variant(copia(chave, 21, 2)));
        campoDoc(t, "especie", data::Variant(std::string(especieNaoEncontrada)));
        campoDoc(t, "sequencial_nota_enbtrada", data::Variant(0.0));
    }
    t.RxMemoryDocRelacionados->Post();
}

// A paper note the CT-e carried.
void docPapel(TF_Mapeamento& t, BoundNode& nf) {
    novaLinhaDoc(t);
    campoDoc(t, "chaveacesso", data::Variant(std::string()));
    campoDoc(t, "DataEmissao", data::Variant(DataDiaPrimeiro(TextoFilho(&nf, "dEmi"))));
    campoDoc(t, "serie", data::Variant(TextoFilho(&nf, "serie")));
    const std::string nota = TextoFilho(&nf, "nDoc");
    // The number is written only when present, so an absent nDoc leaves the field untouched
    // instead of converting an empty text.
    if (!nota.empty()) t.RxMemoryDocRelacionados->FieldByName("Nota").SetAsString(nota);
    const std::string mod = TextoFilho(&nf, "mod");
    campoDoc(t, "Mod", data::Variant(mod));
    campoDoc(t, "Valor", data::Variant(TextoFilho(&nf, "vNF")));
    // Models 01 and 04 are accepted with or without the leading zero; any other model leaves the
    // species unset.
    if (mod == "01" || mod == "1") campoDoc(t, "especie", data::Variant(std::string("NF")));
    else if (mod == "04" || mod == "4") campoDoc(t, "especie", data::Variant(std::string("NFP")));
    t.RxMemoryDocRelacionados->Post();
}

// An NF-e the CT-e carried, with what the company issued of it.
void docNFe(TF_Mapeamento& t, BoundNode& nfe) {
    const std::string chave = TextoFilho(&nfe, "chave");
    novaLinhaDoc(t);
    campoDoc(t, "chaveacesso", data::Variant(chave));
    data::Query& q = *t.Q_BuscaNfe;
    q.Close();
    q.ParamByName("chave_acesso").SetAsString(chave);
    q.ParamByName("codigo_empresa").SetAsFloat(empresa(t));
    q.Open();
    // When the company has no such note, the row is still posted with its key and the fixed
    // species, without date, series or number.
    if (!q.IsEmpty()) {
        campoDoc(t, "DataEmissao", data::Variant(q.FieldByName("DATA_EMISSAO").AsString()));
        campoDoc(t, "serie", data::Variant(q.FieldByName("SERIE").AsString()));
        campoDoc(t, "Nota", q.FieldByName("NUMERO_DOCUMENTO").Value());
    }
    campoDoc(t, "especie", data::Variant(std::string("NFe")));
    campoDoc(t, "Mod", data::Variant(std::string("NFe")));
    t.RxMemoryDocRelacionados->Post();
}

template <class Proc>
void documentosCTe(TF_Mapeamento& t, Proc& proc) {
    reabre(t.RxMemoryDocRelacionados);
    auto& inf = proc.CTe().infCte();
    const Perfil p = t.perfil().perfil;
    // V3N looks the keys up among incoming invoices and then leaves; the profiles below list paper
    // notes and NF-e keys instead. ParaCada accepts a null parent, so absent groups simply add no
    // rows.
    if (p == Perfil::V3N) {
        BoundNode* norm = inf.findChild("infCTeNorm");
        ParaCada(norm ? norm->findChild("infDoc") : nullptr, "infNFe",
                 [&](BoundNode& n) { docNotaEntrada(t, TextoFilho(&n, "chave"), "NFe"); });
        // Complementary CT-e of later layouts: infCteComp > chCTe (the 2.00 model calls it chave).
        if (BoundNode* comp = inf.findChild("infCteComp"))
            ParaCada(comp, "chCTe", [&](BoundNode& n) { docNotaEntrada(t, n.text(), "CTe"); });
        return;
    }
    if (p == Perfil::V1) {
        // The CT-e 1.04 carries its notes under the sender (paper notes also under infCTeNorm).
        BoundNode* rem = inf.findChild("rem");
        BoundNode* norm = inf.findChild("infCTeNorm");
        // The sender is used only if it really holds an infNF; otherwise the paper notes are
        // sought under infCTeNorm. NF-e keys are read from the sender in either case.
        BoundNode* papel = rem && rem->findChild("infNF") ? rem : norm;
        ParaCada(papel, "infNF", [&](BoundNode& n) { docPapel(t, n); });
        ParaCada(rem, "infNFe", [&](BoundNode& n) { docNFe(t, n); });
        return;
    }
    BoundNode* norm = inf.findChild("infCTeNorm");
    BoundNode* infDoc = norm ? norm->findChild("infDoc") : nullptr;
    ParaCada(infDoc, "infNF", [&](BoundNode& n) { docPapel(t, n); });
    ParaCada(infDoc, "infNFe", [&](BoundNode& n) { docNFe(t, n); });
}

}  // namespace

// Returns null for a value outside 0 to 2, which callers must test before assigning it to a
// string.
const char* DescricaoEnquadramento(int valor) {
    switch (valor) {
        case 0: return "Nulo";
        case 1: return "Consumidor";
        case 2: return "Simples Nacional";
    }
    return nullptr;
}

void CarregaDocumento(TF_Mapeamento& t) {
    const PerfilMapeamento& perfil = t.perfil();
    const bool cte = t.TipoDocumentoXML() == "CTe";
    const bool v3n = perfil.perfil == Perfil::V3N;
    // ExecutaWS must have parsed the document first. Only the pointer for the current kind is
    // tested, and the comNFe and comCTe calls below rely on it.
    if ((cte && !t.DocXMLCTe) || (!cte && !t.DocXML))
        throw std::runtime_error("O documento não foi lido (ExecutaWS) antes da carga.");
    // Has to come before the header is read: on V3N it clears DataEmissao, which the header step
    // fills.
    if (perfil.abertura == QuadroAbertura::Carga) preparaQuadro(t, cte);

    if (cte) comCTe(t, [&](auto& proc) { cabecalhoCTe(t, proc); });
    else comNFe(t, [&](auto& proc) { cabecalhoNFe(t, proc); });
    t.btnPreview->SetVisible(!cte);
    t.grpDocReferenciados->SetVisible(cte);
    // The order controls of the header follow the document's kind; the current NF-e 4.00 screen has
    // none of them but the memo that mirrors its order box, which stays hidden.
    if (!v3n)
        for (const char* nome : {"Label2", "Memo_OrdemCompra", "B_OrdemCompra", "B_LimpaOC"}) mostra(t, nome, !cte);

    // Checked before titles and related documents are built, since those use the supplier code and
    // name found here. semEntidade does not return, so nothing below runs for an unknown issuer.
    if (!emitente(t)) semEntidade(t);
    // "//" is what DataDiaPrimeiro makes of an empty date. In that case the edit stays open for
    // typing; a date from the document, such as "05/03/2024", is shown and locked.
    if (t.DataEmissao != "//") {
        t.edt_DataEmi->SetDate(DataTexto(t.DataEmissao).serial);
        t.edt_DataEmi->SetEnabled(false);
    } else {
        t.edt_DataEmi->SetEnabled(true);
    }
    if (v3n) {
        data::Query q("Q_UfEmpresa");
        q.SQL().SetText("SELECT UF FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
        q.ParamByName("CODIGO_EMPRESA").SetAsFloat(t.CodigoEmpresa);
        q.Open();
        t.UfDestinatario = q.IsEmpty() ? std::string() : q.FieldByName("UF").AsString();
    }
    t.L_Documento->SetCaption(t.NumeroNota);
    t.L_Valor->SetCaption(ValorExibido(t.ValorTotal));

    if (cte) {
        // A CT-e has no volumes to read here, so values left by an earlier NF-e are reset.
        t.PesoBruto = t.EspVol = t.PesoLiquido = "0";
        t.PlacaTransporte.clear();
        t.UFTransportadora.clear();
    } else {
        comNFe(t, [&](auto& proc) { transporteNFe(t, proc); });
    }

    // Both tables are emptied before the advances are offered, because an accepted advance is
    // already a row of RxMTitulos and must survive until the titles are generated.
    reabre(t.RxMTitulos);
    reabre(t.RxMemoryDocRelacionados);
    int contador = 1;
    double adv = 0;
    if (v3n) {
        adiantamentos(t);
        adv = titles::somaAdiantamentos(*t.RxMTitulos);
    }
    titles::GeradorTitulos gerador(t, contador);
    // On V3N, advances that cover the whole note leave nothing to bill: total 1000 with 1000
    // advanced generates no titles, while 400 advanced does. A total of 0 still generates them.
    // The other profiles always do, with adv at 0.
    if (!v3n || t.nValotTotalNF == 0 || t.nValotTotalNF > adv) {
        if (cte) comCTe(t, [&](auto& proc) { titulosCTe(t, proc, gerador, adv); });
        else comNFe(t, [&](auto& proc) { gerador.DuplicatasNFe(proc.NFe().infNFe().findChild("cobr"), adv); });
    }
    if (cte) comCTe(t, [&](auto& proc) { documentosCTe(t, proc); });

    if (v3n) {
        // The hint shows while the entry date is missing or the category is not a whole number
        // other than zero; 12.5, for example, counts as not filled in.
        const double categoria = t.edt_CategoriaEntrada->Value();
        t.lbPreenchimento->SetVisible(!t.edt_Data->Date() || categoria == 0 || categoria != std::floor(categoria));
    }
    // The item grid is still empty here, so there is nothing to sort on ProdutoPara yet.
    if (perfil.geracaoAtual) t.Dispara("HabilitaDesabilitaColunasImpostoAuto");
}

// Registers the same load for every profile, so a new profile is served too, but CarregaDocumento
// must then handle its differences. The hook has to be registered before the event is fired.
void RegistraLeitura() {
    for (Perfil p : TodosPerfis())
        RegistraGancho(p, kCarregaDocumento, [](const EventoMapeamento& e) { CarregaDocumento(e.tela); });
}

}  // namespace xmlimport::leitura
