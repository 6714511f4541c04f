// The invoice header row of a save as column maps, the cattle orders, occurrence reports and return
// rule tied to it, and the document's text.
#include <cmath>
#include <stdexcept>
#include <vector>

#include "invoices/header/CabecalhoNotaEntrada.h"
#include "platform/data/FormatSettings.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/ValorBanco.h"
#include "xmlimport/orders/OrdensCompra.h"
#include "xmlimport/save/Cabecalho.h"
#include "xmlimport/save/Checagens.h"
#include "xmlimport/save/Gravacao.h"
#include "xmlimport/save/Interno.h"
#include "xmlimport/titles/Titulos.h"

namespace xmlimport::save {

using namespace interno;

// Both the model code and the short name are accepted, so "55" and "NFe" give "NFe", and "57" and
// "CTe" give "CTe". Any other text, an empty one or "06" included, falls through to "NF". The
// match is exact, case and blanks included.
std::string EspecieNota(const std::string& e) {
    if (e == "55" || e == "NFe") return "NFe";
    if (e == "57" || e == "CTe") return "CTe";
    return "NF";
}

// Removes each "NFe" wherever it stands, not just at the front: "NFe3525" becomes "3525". The
// search starts again from the beginning after a cut, and each cut shortens the text by three
// characters, so the loop ends. A key without the prefix comes back unchanged.
std::string ChaveSemPrefixo(std::string chave) {
    for (std::size_t p; (p = chave.find("NFe")) != std::string::npos;) chave.erase(p, 3);
    return chave;
}

namespace {

// What the columns are read from: the screen, the profile whose row it writes, and what the save
// looked up once for the row.
struct Fontes {
    // A reference, so the struct must not outlive the screen; GravaCabecalhoNota builds it on its
    // own stack for one row.
    TF_Mapeamento& t;
    // May differ from t.perfil(): this one picks the shape of the row that is written, the
    // screen's own profile tells where its values were put.
    Perfil como;
    double sequencial;
    // devolucao decides which party the row names: with it the client is filled and the supplier
    // is NULL, without it the reverse.
    bool cte, devolucao;
    // Stays NULL, and codigoModelo empty, when the model table has no row for the document's
    // Especie.
    db::Value idModelo;
    std::string codigoModelo;
};

using Leitor = db::Value (*)(const Fontes&);

db::Value num(double v) { return db::Value(v); }
db::Value texto(const std::string& v) { return db::Value::text(v); }
db::Value valorTexto(const std::string& v) { return num(NumeroTexto(v)); }

// The floor drops the time of day, so 45000.75 is stored as 45000, the start of the same day. A
// missing control or an empty date gives NULL.
db::Value dia(const ui::DateEdit* e) {
    if (!e || !e->Date()) return db::Value();
    return db::Value::dateTime(std::floor(*e->Date()));
}

// Keeps a null apart from zero: a category that was not chosen reaches the row as NULL, not as 0.
db::Value variante(const data::Variant& v) {
    if (v.IsNull()) return db::Value();
    return num(v.AsFloat());
}

// The current generation's NF-e 4.00 screens (and the first generation's) split products and services
// by the category; the NF-e 3.10 screens by the document's kind.
bool servicoPorCategoria(const Fontes& f) { return f.como == Perfil::V3N || f.como == Perfil::V3; }
// totalProdutos and valorServico both ask this, so they always agree on which of the two columns
// carries the value and which gets 0.
bool servico(const Fontes& f) { return servicoPorCategoria(f) ? f.t.vCategoriaServico != 0 : f.cte; }

// A CT-e carries no products' total: under a category that is no services one its service value is
// what the invoice's products come to (its rows carry it), else the header's closing, which adds
// products and services, would find the invoice worth nothing.
db::Value totalProdutos(const Fontes& f) {
    // Example: on V3N a CT-e with valorServico 500 and a category that is no services one gives
    // TOTAL_PRODUTOS 500 and VALOR_SERVICO 0. With a services category the two figures change
    // places.
    if (servico(f)) return num(0);
    return valorTexto(f.cte ? f.t.valorServico : f.t.TotalProdutos);
}
db::Value valorServico(const Fontes& f) {
    if (!servico(f)) return num(0);
    // A service category of an NF-e takes the products' total as the service value.
    return valorTexto(f.cte || !servicoPorCategoria(f) ? f.t.valorServico : f.t.TotalProdutos);
}

// The transport block's modFrete of an NF-e, read without creating anything.
std::string modFrete(const TF_Mapeamento& t) {
    // Goes down one level per name and stops with an empty text at the first level that is absent,
    // so a document with no transport block is no error.
    const xml::bind::BoundNode* n = t.DocXML;
    for (const char* nome : {"NFe", "infNFe", "transp", "modFrete"}) {
        if (!n) return "";
        n = n->findChild(nome);
    }
    return n ? const_cast<xml::bind::BoundNode*>(n)->text() : "";
}

// A CT-e gives "C" without looking at the tree. For an NF-e only the text "0" gives "C"; "1", "9"
// or a missing modFrete all give "F".
db::Value tipoFrete(const Fontes& f) { return texto(f.cte || modFrete(f.t) == "0" ? "C" : "F"); }

// The city of an IBGE code; empty when the text is empty, no number or no city has it.
db::Value cidade(const std::string& ibge) {
    const auto codigo = data::TryStrToFloat(shell::TrimTexto(ibge));
    if (!codigo) return db::Value();
    // MIN makes the query return one row in every case: NULL when no city matches, and the lowest
    // ID when several cities share the code.
    return Banco().scalar("SELECT MIN(ID_CIDADE) FROM KORVA_FIN.CIDADE WHERE CODIGO_MUNICIPIO_IBGE = :IBGE",
                          {{"IBGE", *codigo}});
}

// Tests the code read from the model table, not the screen's Especie, so a document whose model
// was not found is never taken for one of these.
bool contaEnergia(const Fontes& f) {
    return f.codigoModelo == "06" || f.codigoModelo == "28" || f.codigoModelo == "29";
}

// The column name is joined into the SQL because a name cannot be bound; it must stay one of the
// fixed literals in colunas(), never text from the screen or the document. Other models get NULL
// without a query, and each column asked for costs a query of its own.
db::Value parametroMateriais(const Fontes& f, const char* coluna) {
    if (!contaEnergia(f)) return db::Value();
    const std::string sql = std::string("SELECT ") + coluna +
                            " FROM KORVA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    return Banco().scalar(sql, {{"CODIGO_EMPRESA", orders::EmpresaTela(f.t)}});
}

// NULL unless the screen is marked as a contract expense and has the contract box. Unlike cidade
// and numeroNota, this uses the plain conversion with no fallback, so the contract text has to be
// a number by the time of the save.
db::Value contrato(const Fontes& f) {
    if (f.t.contrato_despesa != 1 || !f.t.edtContrato) return db::Value();
    return num(data::StrToFloat(shell::TrimTexto(f.t.edtContrato->Text())));
}

// A number that reads as one is bound as such, so "000123" goes in as 123 and loses its leading
// zeros. Anything else is bound as the text stands, untrimmed.
db::Value numeroNota(const Fontes& f) {
    if (auto n = data::TryStrToFloat(shell::TrimTexto(f.t.NumeroNota))) return num(*n);
    return texto(f.t.NumeroNota);
}

struct Coluna {
    const char* nome;
    // A plain function pointer, so a reader in the table cannot capture anything; whatever it
    // needs has to come in through Fontes.
    Leitor valor;
    // Only the current NF-e 4.00 screen writes it.
    bool soV3N = false;
};

// The header row: one column, one reader.
const std::vector<Coluna>& colunas() {
    // Built once and shared by all saves, which works because the readers hold no state. To add a
    // column, add an entry here: the INSERT takes both its column list and its values from this
    // table. Some readers have effects, such as SENHA, which draws a new sequence number, so each
    // should run once per row.
    static const std::vector<Coluna> c = {
        {"SEQUENCIAL_NOTA_ENTRADA", [](const Fontes& f) { return num(f.sequencial); }},
        {"CODIGO_FORNECEDOR", [](const Fontes& f) { return f.devolucao ? db::Value() : num(f.t.codFornec); }},
        {"CODIGO_CLIENTE", [](const Fontes& f) { return f.devolucao ? num(f.t.CodigoClienteNota) : db::Value(); }},
        {"CODIGO_EMPRESA", [](const Fontes& f) { return num(orders::EmpresaTela(f.t)); }},
        {"NOTA_ENTRADA", numeroNota},
        {"SERIE", [](const Fontes& f) { return texto(f.t.Serie); }},
        {"ESPECIE", [](const Fontes& f) { return texto(EspecieNota(f.t.Especie)); }},
        {"DATA_EMISSAO", [](const Fontes& f) { return dia(f.t.edt_DataEmi); }},
        {"DATA_ENTRADA", [](const Fontes& f) { return dia(f.t.edt_Data); }},
        {"DESPESAS_ACESSORIAS", [](const Fontes& f) { return valorTexto(f.t.DespesasAcessorias); }},
        {"VALOR_TOTAL", [](const Fontes& f) { return valorTexto(f.t.ValorTotal); }},
        {"DESCONTOS", [](const Fontes& f) { return valorTexto(f.t.Descontos); }},
        {"TOTAL_PRODUTOS", totalProdutos},
        {"VALOR_SERVICO", valorServico},
        {"SENHA", [](const Fontes&) { return num(shell::ProximoSequencial("KORVA_MAT.SQ_SENHA_NOTA")); }},
        {"CONFERIDA", [](const Fontes&) { return texto("N"); }},
        {"BASE_ICMS", [](const Fontes&) { return num(0); }},
        {"ALIQUOTA_ICMS", [](const Fontes&) { return num(0); }},
        {"VALOR_ICMS", [](const Fontes&) { return num(0); }},
        {"ISENTOS_ICMS", [](const Fontes&) { return num(0); }},
        {"OUTRAS_ICMS", [](const Fontes&) { return num(0); }},
        {"BASE_IPI", [](const Fontes&) { return num(0); }},
        {"ALIQUOTA_IPI", [](const Fontes&) { return num(0); }},
        {"ISENTOS_IPI", [](const Fontes&) { return num(0); }},
        {"OUTRAS_IPI", [](const Fontes&) { return num(0); }},
        // The NF-e 2.00 screen keeps the document's IPI total in ValorIPI.
        {"VALOR_IPI",
         [](const Fontes& f) {
             // Asks the screen's own profile and not f.como, since the question is which field
             // holds the total, not which row is being written.
             return valorTexto(f.t.perfil().perfil == Perfil::V1 ? f.t.ValorIPI : f.t.ValorIPINota);
         }},
        {"FRETE", [](const Fontes& f) { return valorTexto(f.t.ValorFrete); }},
        {"SITUACAO", [](const Fontes&) { return texto("A"); }},
        {"VALOR_TRANSFERIDO", [](const Fontes&) { return num(0); }},
        {"SEQUENCIAL_CATEGORIA_ENTRADA", [](const Fontes& f) { return variante(f.t.SeqCategoriaEntrada()); }},
        {"USUARIO", [](const Fontes&) { return texto(shell::UsuarioBanco()); }},
        {"TIPO_FRETE", tipoFrete},
        {"PESO_BRUTO", [](const Fontes& f) { return valorTexto(f.t.PesoBruto); }},
        {"PESO_LIQUIDO", [](const Fontes& f) { return valorTexto(f.t.PesoLiquido); }},
        {"ESPECIE_VOLUMES", [](const Fontes& f) { return texto(f.t.EspVol); }},
        {"DATA_LIVRO", [](const Fontes& f) { return dia(f.t.edt_Data); }},
        {"SUBSTITUICAO_ICMS", [](const Fontes& f) { return valorTexto(f.t.SubstituicaoICMS); }},
        {"ORIGEM", [](const Fontes&) { return texto("M"); }},
        {"UF", [](const Fontes& f) { return texto(f.t.UF); }},
        {"COMPLEMENTO", [](const Fontes&) { return num(0); }},
        {"IMPRESSAO_BASE_ICMS", [](const Fontes&) { return num(0); }},
        {"NECESSITA_AJUSTE_MANUAL", [](const Fontes&) { return num(0); }},
        {"ACERTO_PESSOA_JURIDICA", [](const Fontes&) { return num(0); }},
        {"VALOR_IMPOSTO_IMPORTACAO", [](const Fontes&) { return num(0); }},
        {"PLACA_VEICULO", [](const Fontes& f) { return texto(f.t.PlacaTransporte); }},
        {"UF_PLACA", [](const Fontes& f) { return texto(f.t.UFTransportadora); }},
        {"CODIGO_INDICE", [](const Fontes&) { return num(1); }},
        {"CHAVE_ACESSO_NFE", [](const Fontes& f) { return texto(ChaveSemPrefixo(f.t.ChaveAcessoNFe)); }},
        {"ID_MODELO_DOCUMENTO_EFD",
         [](const Fontes& f) {
             // The first generation writes 0 for a model it does not know.
             if (f.idModelo.isNull() && (f.como == Perfil::V3 || f.como == Perfil::V2)) return num(0);
             // The other profiles leave an unknown model NULL.
             return f.idModelo;
         }},
        {"SEQUENCIAL_CONDICAO_PAGAMENTO", [](const Fontes&) { return db::Value(); }},
        {"IMPORTADA", [](const Fontes&) { return num(1); }},
        {"CODIGO_TIPO_LIGACAO", [](const Fontes& f) { return parametroMateriais(f, "CODIGO_TIPO_LIGACAO"); }},
        {"CODIGO_GRUPO_TENSAO", [](const Fontes& f) { return parametroMateriais(f, "CODIGO_GRUPO_TENSAO"); }},
        {"ORIGEM_FRETE", [](const Fontes& f) { return cidade(f.t.cMunicipioOrigem); }},
        {"DESTINO_FRETE", [](const Fontes& f) { return cidade(f.t.cMunicipioDestino); }},
        {"ID_MODALIDADE_TRANSPORTE",
         [](const Fontes& f) { return f.t.vIdModalidadeTransporte >= 1 ? num(f.t.vIdModalidadeTransporte) : db::Value(); },
         true},
        {"ID_CONTRATO", contrato, true},
        {"VENCIMENTO_PARCELA",
         [](const Fontes& f) { return f.t.contrato_despesa == 1 ? dia(f.t.edtDataVencimento) : db::Value(); }, true},
    };
    return c;
}

}  // namespace

// Writes one header row under a key the caller has already drawn; it neither draws the key nor
// keeps it on the screen. Values come from the screen, while comoPerfil settles the columns and
// the product and service split, so a row can be written in another profile's shape.
void GravaCabecalhoNota(TF_Mapeamento& tela, double SequencialNotaEntrada, Perfil comoPerfil) {
    Fontes f{tela, comoPerfil, SequencialNotaEntrada, tela.TipoDocumentoXML() == "CTe",
             FlagCategoria(tela, "DEVOLUCAO") != 0, db::Value(), ""};
    // Read once here because several readers depend on the result: the model's ID itself and,
    // through contaEnergia, the two columns taken from the materials parameters.
    const db::ResultSet modelo = Banco().query(
        "SELECT ID_MODELO_DOCUMENTO_EFD, CODIGO FROM KORVA_FIS.MODELO_DOCUMENTO_EFD WHERE CODIGO = :CODIGO",
        {{"CODIGO", tela.Especie}});
    if (!modelo.empty()) {
        f.idModelo = modelo.rows[0][0];
        f.codigoModelo = modelo.rows[0][1].asString();
    }
    // The two texts and the parameter list grow in step, and each parameter bears its column's
    // name. After two columns they hold "SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR" and
    // ":SEQUENCIAL_NOTA_ENTRADA, :CODIGO_FORNECEDOR".
    std::string nomes, valores;
    db::Params p;
    for (const Coluna& c : colunas()) {
        // The skip comes before the reader is called, so the contract number is not even converted
        // for a profile that has no such column.
        if (c.soV3N && comoPerfil != Perfil::V3N) continue;
        nomes += std::string(nomes.empty() ? "" : ", ") + c.nome;
        valores += std::string(valores.empty() ? ":" : ", :") + c.nome;
        p.push_back({c.nome, c.valor(f)});
    }
    Banco().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (" + nomes + ") VALUES (" + valores + ")", p);
}

// Sorts the items, draws the invoice's key and inserts the header under the screen's own profile.
// It has to run before GravaVinculosCabecalho, whose rows point to the key set here.
void GravaCabecalho(TF_Mapeamento& tela) {
    OrdenaItens(tela, false);
    const double sequencial = shell::ProximoSequencial("KORVA_MAT.SQ_NOTA_ENTRADA");
    tela.SequencialNotaEntrada = sequencial;
    // The header form closes the note it is told of once the import ends.
    if (Eh(tela, Perfil::V3N))
        if (invoices::CabecalhoNotaEntrada* c = tela.contexto().CabecalhoNovo()) c->SequenceNotaEntradaImportacao = sequencial;
    GravaCabecalhoNota(tela, sequencial, tela.perfil().perfil);
}

// Does nothing unless the category's flag is 1 and the table exists, is open and has rows; the
// open test comes before the empty one. Each order becomes one link row with a key of its own.
void GravaOrdensCompraAnimais(TF_Mapeamento& tela) {
    data::MemTable* t = tela.RxMemoryOcAnimais;
    if (tela.ordem_compra_animais != 1 || !t || !t->Active() || t->IsEmpty()) return;
    try {
        for (t->First(); !t->Eof(); t->Next())
            Banco().execute(
                "INSERT INTO KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO (ID_NOTA_ENTRADA_ORD_COMP_GADO, "
                "SEQUENCIAL_NOTA_ENTRADA, ID_ORDEM_COMPRA_GADO) VALUES (:ID, :SEQUENCIAL_NOTA_ENTRADA, :ID_ORDEM)",
                {{"ID", shell::ProximoSequencial("KORVA_MAT.SQ_NOTA_ENTRADA_ORD_COMP_GADO")},
                 {"SEQUENCIAL_NOTA_ENTRADA", tela.SequencialNotaEntrada},
                 {"ID_ORDEM", t->FieldByName("ID_ORDEM_COMPRA_GADO").AsFloat()}});
    } catch (const std::exception& e) {
        // The database's own message is kept behind the user's text. Nothing is undone here: the
        // exception carries the failure on to the caller.
        throw std::runtime_error(std::string(" - Operação não realizada! Problemas ao adicionar o Ordem de Compra de "
                                             "Animais!") +
                                 e.what());
    }
}

// Ties each listed report to the invoice just written, then settles the return's financial rule.
// It reads the key from the screen, so the header must have been written first.
void GravaBoletinsOcorrencia(TF_Mapeamento& tela) {
    data::MemTable* t = tela.RxMemoryBO;
    if (tela.solicita_boletim_ocorrencia != 1 || !t || !t->Active() || t->IsEmpty()) return;
    // True when the category does not print a return note; the reports' NOTA_ENTRADA mark is then
    // written along with the link, otherwise it is left as it was.
    const bool marcaNota = FlagCategoria(tela, "IMPRIME_NOTA_DEVOLUCAO") == 0;
    const double nota = tela.SequencialNotaEntrada;
    // Serves both ways: liga(12, true) stores the invoice's key on report 12 and, with marcaNota,
    // the mark 1; liga(12, false) puts back NULL and 0. Reports whose OPERACAO is 'R' are not
    // touched in either case.
    auto liga = [&](double boletim, bool ligar) {
        Banco().execute(std::string("UPDATE KORVA_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = :NOTA") +
                            (marcaNota ? ", NOTA_ENTRADA = :MARCA" : "") +
                            " WHERE ID_BOLETIM_OCORRENCIA_DEV = :ID AND OPERACAO <> 'R'",
                        {{"NOTA", ligar ? db::Value(nota) : db::Value()}, {"MARCA", ligar ? 1 : 0}, {"ID", boletim}});
    };
    // Declared outside the try so that the handler can tell which report the loop had reached.
    double atual = 0;
    try {
        for (t->First(); !t->Eof(); t->Next()) {
            atual = t->FieldByName("ID_BOLETIM_OCORRENCIA_DEV").AsFloat();
            liga(atual, true);
        }
        if (tela.GRB_RegraFinanceira && tela.GRB_RegraFinanceira->Visible() && tela.cxDB_RegraFinanceira) {
            // Enabled first because an earlier save may have left the control locked by the card
            // case below.
            tela.cxDB_RegraFinanceira->SetEnabled(true);
            // A report of an order paid by card is refunded.
            if (titles::BOPedidoVendaCartao(nota)) {
                Banco().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET REGRA_FINANCEIRA_DEVOLUCAO = 'R' WHERE "
                                "SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                                {{"NOTA", nota}});
                // The screen follows what was just stored: the control goes to its first item and
                // is locked, so that the rule cannot be changed there.
                tela.cxDB_RegraFinanceira->SetItemIndex(0);
                tela.cxDB_RegraFinanceira->SetEnabled(false);
            }
        }
    } catch (const std::exception& e) {
        const std::string falha = e.what();
        // Releases the last report reached before the failure is passed on, with the cause's text
        // already copied.
        liga(atual, false);
        throw std::runtime_error(" - Operação não realizada! Problemas ao adicionar o B.O.!" + falha);
    }
}

// Runs after the header is stored. A failure with the cattle orders leaves by exception, so the
// occurrence reports are then not reached.
void GravaVinculosCabecalho(TF_Mapeamento& tela) {
    GravaOrdensCompraAnimais(tela);
    GravaBoletinsOcorrencia(tela);
}

// An update, so the header row must already exist; with an unknown key it would change no row. The
// key comes as a parameter rather than from the screen, so the text can be stored on whichever
// invoice the caller names.
void GravaArquivoXML(TF_Mapeamento& tela, double SequencialNotaEntrada) {
    // The whole text, bound, in the transaction of the save: it goes or stays with the invoice.
    Banco().execute(
        "UPDATE KORVA_MAT.NOTA_ENTRADA SET ARQUIVO_XML = :ARQUIVO_XML WHERE SEQUENCIAL_NOTA_ENTRADA = "
        ":SEQUENCIAL_NOTA_ENTRADA",
        {{"ARQUIVO_XML", db::Value::text(tela.XMLDocument1.xml())}, {"SEQUENCIAL_NOTA_ENTRADA", SequencialNotaEntrada}});
}

// Remembers how a CT-e item was mapped, by category and description. True means a row was added;
// false means there is no category or the pair is already known.
bool GravaParametrosCte(TF_Mapeamento& tela, const ItemCte& item) {
    const data::Variant& categoria = tela.SeqCategoriaEntrada();
    if (categoria.IsNull()) return false;
    const db::Params chave = {{"CATEGORIA", categoria.AsFloat()}, {"DESCRICAO", item.descricao}};
    const db::Value existe = Banco().scalar(
        "SELECT COUNT(*) FROM KORVA_MAT.PARAMETRO_IMPORT_XML_CTE WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA "
        "AND UPPER(MATERIAL_DESCRICAO_DE) = UPPER(:DESCRICAO)",
        chave);
    // A stored mapping wins: it is neither updated nor doubled. Both sides are compared in upper
    // case and the insert stores upper case, so "Frete" and "FRETE" count as the same item.
    if (!existe.isNull() && existe.asDouble() > 0) return false;
    auto v = [](const data::Variant& x) { return shell::paraValor(x); };
    Banco().execute(
        "INSERT INTO KORVA_MAT.PARAMETRO_IMPORT_XML_CTE (ID_PARAMETRO_IMPORT_XML_CTE, SEQUENCIAL_CATEGORIA_ENTRADA, "
        "MATERIAL_DESCRICAO_DE, CODIGO_MATERIAL, UNIDADE_MEDIDA, CST_ICMS, ALIQUOTA_ICMS, CST_IPI, ALIQUOTA_IPI, "
        "CST_PIS_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS) VALUES (:ID, :CATEGORIA, UPPER(:DESCRICAO), :MATERIAL, "
        ":UNIDADE, :CST_ICMS, :ALIQUOTA_ICMS, :CST_IPI, :ALIQUOTA_IPI, :CST_PIS_COFINS, :ALIQUOTA_PIS, "
        ":ALIQUOTA_COFINS)",
        {{"ID", shell::ProximoSequencial("KORVA_MAT.SQ_PARAMETRO_IMPORT_XML_CTE")},
         {"CATEGORIA", categoria.AsFloat()},
         {"DESCRICAO", item.descricao},
         {"MATERIAL", v(item.codigoMaterial)},
         {"UNIDADE", v(item.unidade)},
         {"CST_ICMS", v(item.cstIcms)},
         {"ALIQUOTA_ICMS", v(item.aliquotaIcms)},
         {"CST_IPI", v(item.cstIpi)},
         {"ALIQUOTA_IPI", v(item.aliquotaIpi)},
         {"CST_PIS_COFINS", v(item.cstPisCofins)},
         {"ALIQUOTA_PIS", v(item.aliquotaPis)},
         {"ALIQUOTA_COFINS", v(item.aliquotaCofins)}});
    return true;
}

}  // namespace xmlimport::save
