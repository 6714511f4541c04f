/*
 * Writes one row per document referenced by an imported note, linked to the entry note being
 * saved, and marks unmatched CT-e references in the grid. The save runs only when the category
 * asks for it and the reference table is open and not empty. Each reference is looked up by access
 * key or, failing that, by its paper-note data; the outcome fills a Documento, which a single
 * insert then stores. The drawing handler works apart from this and relies on a flag already
 * present in the grid's dataset.
 */
#include "xmlimport/orders/DocumentosReferenciados.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "platform/db/Session.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/ValorBanco.h"
#include "xmlimport/orders/OrdensCompra.h"

namespace xmlimport::orders {

using engine::Perfil;

namespace {

// A number as the document writes it ("." decimals); none when the text is no number.
std::optional<double> numeroDocumento(const std::string& texto) {
    // The whole trimmed text must be consumed: "1250.50" gives 1250.5, while "1250,50" stops at
    // the comma and gives none.
    const std::string t = shell::TrimTexto(texto);
    double v = 0;
    auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (erro != std::errc() || fim != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

std::string textoNota(const data::Field& f) {
    if (f.IsNull()) return "";
    char b[40];
    // No decimals and no exponent, so 123456 held as a float is searched and stored as "123456".
    std::snprintf(b, sizeof b, "%.0f", f.AsFloat());
    return b;
}

// A fresh one is made for each reference, so nothing found for one row leaks into the next;
// members a branch leaves unset go to the insert as default values.
struct Documento {
    db::Value tipo, modelo, chave, entrada, saida, produtor, numero, serie, emissao;
};

}  // namespace

void GravaDocumentosReferenciados(engine::TF_Mapeamento& tela, double SequencialNotaEntrada) {
    const data::Variant relaciona = CampoCategoria(tela, "RELACIONAR_DOCUMENTOS");
    if (relaciona.IsNull() || relaciona.AsFloat() != 1) return;
    data::MemTable& docs = *tela.RxMemoryDocRelacionados;
    if (!docs.Active() || docs.IsEmpty()) return;
    db::Session& s = db::database("Data_Base");
    const bool atual = tela.perfil().perfil == Perfil::V3N;
    const double empresa = EmpresaTela(tela);
    const data::Bookmark onde = docs.GetBookmark();
    for (docs.First(); !docs.Eof(); docs.Next()) {
        const std::string chave = shell::TrimTexto(docs.FieldByName("chaveacesso").AsString());
        const std::string modelo = shell::TrimTexto(docs.FieldByName("Mod").AsString());
        Documento d;
        if (!chave.empty()) {
            db::ResultSet r = s.query(
                "SELECT TIPO_DOCUMENTO, SEQUENCIAL_NOTA FROM KORVA_NFE.NOTA_FISCAL\n"
                "WHERE CHAVE_ACESSO = :CHAVE AND CODIGO_EMPRESA = :EMPRESA ORDER BY ID_NOTA_FISCAL",
                {{"CHAVE", chave}, {"EMPRESA", empresa}});
            // The current NF-e 4.00 screen keeps what the reference says also when nothing is found.
            if (!r.empty() || atual) {
                d.modelo = db::Value("NFE");
                d.chave = db::Value(chave);
            }
            // Stays "I" when the query returned no row; otherwise the loop below replaces it.
            d.tipo = db::Value("I");
            // The last document found is the reference, and the reference names that one alone.
            for (const auto& l : r.rows) {
                // A null document type counts as an entry.
                const bool saida = !l[0].isNull() && l[0].asDouble() == 1;
                d.tipo = db::Value(saida ? "S" : "E");
                // Both sides are assigned on every pass: with an entry row followed by an exit
                // row, the entry id set first is emptied again and only the exit id remains.
                d.saida = saida ? l[1] : db::Value();
                d.entrada = saida ? db::Value() : l[1];
            }
        } else if (modelo == "1" || modelo == "01" || modelo == "4" || modelo == "04") {
            d.modelo = db::Value(modelo == "1" || modelo == "01" ? "NF" : "NFP");
            const std::string numero = textoNota(docs.FieldByName("Nota"));
            const std::string serie = docs.FieldByName("serie").AsString();
            const std::string emissao = docs.FieldByName("DataEmissao").AsString();
            const std::string valor = shell::TrimTexto(docs.FieldByName("Valor").AsString());
            db::Params p = {{"EMISSAO", emissao},
                            {"ESPECIE", docs.FieldByName("especie").AsString()},
                            {"NUMERO", numero},
                            {"SERIE", serie}};
            // The issue date must arrive as DD/MM/YYYY text; TRUNC lets a stored time of day still
            // match. Only producer notes without an access key qualify, since this branch serves
            // references that carry none.
            std::string sql =
                "SELECT ID_NOTA_FISCAL_PRODUTOR FROM KORVA_PEC.NOTA_FISCAL_PRODUTOR\n"
                "WHERE TRUNC(DATA_EMISSAO) = TO_DATE(:EMISSAO, 'DD/MM/YYYY')\n"
                "  AND ESPECIE = :ESPECIE AND NUMERO_NOTA_FISCAL_PRODUTOR = :NUMERO AND SERIE = :SERIE\n"
                "  AND CHAVE_ACESSO IS NULL";
            // The value narrows this document's search only, and only when the reference gives one.
            if (valor != "0") {
                sql += "\n  AND VALOR_TOTAL = :VALOR";
                const auto v = numeroDocumento(valor);
                // Text that is not a plain number is bound as it stands instead of being dropped.
                p.push_back({"VALOR", v ? db::Value(*v) : db::Value(valor)});
            }
            db::ResultSet r = s.query(sql + "\nORDER BY ID_NOTA_FISCAL_PRODUTOR", p);
            if (r.empty()) {
                // Unmatched, the reference's own series, number and date are kept; a match stores
                // just the producer note's id beside the model.
                d.tipo = db::Value("I");
                d.serie = db::Value(serie);
                d.numero = db::Value(numero);
                d.emissao = db::Value(emissao);
            } else {
                d.tipo = db::Value("R");
                // With the ascending order, the last row is the highest id.
                d.produtor = r.rows.back()[0];
            }
        } else if (atual) {
            continue;  // the current NF-e 4.00 screen writes nothing for such a reference
        }
        // Drawn after the skip above, so a skipped reference uses up no number. On the other
        // profiles, a reference with neither key nor a listed model still reaches this point and
        // is inserted without document data.
        const double id = shell::ProximoSequencial("KORVA_MAT.SQ_NOTA_ENTRADA_DOCUMENTOS");
        s.execute(
            "INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA,\n"
            "  NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA, CHAVE_ACESSO, ID_NOTA_FISCAL_PRODUTOR, TIPO, MODELO,\n"
            "  NUMERO_DOCUMENTO, SERIE, DATA_EMISSAO)\n"
            "VALUES (:ID, :NOTA, :ENTRADA, :SAIDA, :CHAVE, :PRODUTOR, :TIPO, :MODELO, :NUMERO, :SERIE, :EMISSAO)",
            {{"ID", id},
             {"NOTA", SequencialNotaEntrada},
             {"ENTRADA", d.entrada},
             {"SAIDA", d.saida},
             {"CHAVE", d.chave},
             {"PRODUTOR", d.produtor},
             {"TIPO", d.tipo},
             {"MODELO", d.modelo},
             {"NUMERO", d.numero},
             {"SERIE", d.serie},
             {"EMISSAO", d.emissao}});
    }
    // The loop leaves the table at its end, so the user's row is restored if its bookmark still
    // holds.
    if (docs.BookmarkValid(onde)) docs.GotoBookmark(onde);
}

void cxGridDBTableView1CustomDrawCell(engine::TF_Mapeamento& tela, ui::DBGrid& grid, ui::CellDraw& cell) {
    if (tela.TipoDocumentoXML() != "CTe" || !grid.DataSet()) return;
    data::Field* f = grid.DataSet()->FindField("NotaEntradaNaoEncontrada");
    if (!f || f->IsNull() || f->AsInteger() != 1) return;
    cell.Font.color = ui::clRed;
    // Shown as soon as one flagged cell is drawn; nothing in this handler hides it again.
    if (tela.pnlDocRefNaoEncontrado) tela.pnlDocRefNaoEncontrado->SetVisible(true);
}

}  // namespace xmlimport::orders
