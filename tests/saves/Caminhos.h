#pragma once
// What the walk's table and its scenario files share: the ways a save is made to fail, a scratch
// database file, and the walks written in files of their own.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Conferencias.h"
#include "SaveWalk.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_DetailGridBase.h"

namespace invoices_teste {
class CenarioCabecalho;
}

namespace saves_teste {

// One way a save can be made to fail.
struct Variant {
    const char* name;
    zvtest::faults::Fault fault;
    zvtest::faults::Points where;
    bool onFile;  // the disk faults need a database file
};

// A scratch database file, removed with its companions.
struct Arquivo {
    Arquivo()
        : path((std::filesystem::temp_directory_path() / ("zv_saves_" + std::to_string(::getpid()) + ".db")).string()) {
        limpa();
    }
    ~Arquivo() { limpa(); }
    void limpa() {
        for (const char* suffix : {"", "-wal", "-shm", "-seq", "-seq-wal", "-seq-shm", "-lock", "-journal"})
            std::filesystem::remove(path + suffix);
    }
    std::string path;
};

using zvtest::faults::WalkReport;

// A user who says Yes to every question and plays `tela` on the forms shown (none: refused).
struct Usuario : RespondeSim {
    std::function<void(ui::Form&)> tela;
    bool modalTurn(ui::Form& f) override {
        if (!tela) return false;
        tela(f);
        return true;
    }
};

// The save of a record dialog, as the user presses its Grava: it went through when the dialog
// closed; after a failure the dialog's row must still be in edit, `tela` saying what else must still
// be on screen, and `gravado` what must be stored after the save.
inline zvtest::faults::Attempt gravaRegistro(db::Session& s, shell::forms::DetailGridBase& d, data::Query& q,
                                             std::function<std::string()> tela, std::function<std::string()> gravado) {
    zvtest::faults::Attempt a;
    a.session = &s;
    a.save = [&d] { ui::user::press(d, "B_Grava"); };
    a.saved = [&d] { return d.ModalResult() != ui::mrNone; };
    a.screen = [&q, tela]() -> std::string {
        if (q.State() != data::DataSetState::Edit && q.State() != data::DataSetState::Insert) return "the row is no longer in edit";
        return tela();
    };
    a.stored = [&s, gravado]() -> std::string {
        zvtest::faults::Pause quiet;
        if (std::string r = gravado(); !r.empty()) return r;
        return s.inTransaction() ? "the end of its transaction" : "";
    };
    return a;
}

// What the header walks type into open invoice 1, and the checks that it is still on screen (in edit)
// or stored.
inline void digitaCabecalho(data::DataSet& r) {
    r.FieldByName("OBSERVACOES").SetAsString("digitada");
    r.FieldByName("VALOR_TOTAL").SetAsFloat(1234.5);
}
inline std::string cabecalhoNaTela(data::DataSet& r) {
    if (r.State() != data::DataSetState::Edit) return "the invoice is no longer in edit";
    if (r.FieldByName("OBSERVACOES").AsString() != "digitada" || r.FieldByName("VALOR_TOTAL").AsFloat() != 1234.5)
        return "the typed values are gone";
    return "";
}
inline std::string cabecalhoGravado(db::Session& s) {
    zvtest::faults::Pause quiet;
    const auto r = s.query("SELECT OBSERVACOES, VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    if (r.rows[0][0].asString() != "digitada" || r.rows[0][1].asDouble() != 1234.5) return "the typed values";
    return s.inTransaction() ? "the end of its transaction" : "";
}

// A walk that found a loss leaves the dialog open: it goes without its values.
inline void fechaSemGravar(shell::forms::DetailGridBase& d) {
    if (d.ModalResult() != ui::mrNone) return;
    d.Cancela();
    d.Close();
}

// The invoice header's record forms: an attachment of the invoice, a related document, a cost line,
// an advance linked and unlinked, an occurrence bulletin linked and unlinked.
WalkReport anexoNota(const Variant& v);
WalkReport anexoTitulo(const Variant& v);
WalkReport documentoRelacionado(const Variant& v);
WalkReport vinculaAdiantamento(const Variant& v);
WalkReport desvinculaAdiantamento(const Variant& v);
WalkReport vinculaBoletim(const Variant& v);
WalkReport desvinculaBoletim(const Variant& v);
WalkReport linhaCustoNota(const Variant& v);
// The inbox: a recipient manifest event sent for a marked key.
WalkReport eventoManifesto(const Variant& v);
WalkReport linhaCustoItem(const Variant& v);
WalkReport cancelaNFe(const Variant& v);
WalkReport numeraDunavel(const Variant& v);
// The attempt of an item form's save on invoice 1: "Grava" pressed; after a failure the item stays in
// edit with its typed details; after a success the invoice's one item is stored whole under its
// sequence number and no transaction is left open.
template <class FormularioItem>
zvtest::faults::Attempt gravacaoItem(db::Session& s, FormularioItem& it, data::Query& q) {
    const double sequencial = q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat();
    zvtest::faults::Attempt a;
    a.session = &s;
    a.save = [&it] {
        try {
            ui::user::press(it, "B_Grava");
        } catch (const std::exception&) {
            // The error dialog's part.
        }
    };
    a.saved = [&it] { return it.ModalResult() != ui::mrNone; };
    a.screen = [&q]() -> std::string {
        if (q.State() != data::DataSetState::Edit && q.State() != data::DataSetState::Insert)
            return "the item is no longer in edit";
        return q.FieldByName("DETALHES").AsString() == "SACOS DE 25 KG" ? "" : "the typed values are gone";
    };
    a.stored = [&s, sequencial]() -> std::string {
        zvtest::faults::Pause quiet;
        const auto r =
            s.query("SELECT DETALHES, CODIGO_MATERIAL, QUANTIDADE_UND FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        if (r.rows.size() != 1) return "its one item row";
        if (s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :S", {{"S", sequencial}}).asInt() != 1)
            return "the item under its sequence number";
        if (r.rows[0][0].asString() != "SACOS DE 25 KG" || r.rows[0][1].asDouble() != 8701 || r.rows[0][2].asDouble() != 10)
            return "the typed details";
        return s.inTransaction() ? "the end of its transaction" : "";
    };
    return a;
}

// The first-generation invoice forms.
WalkReport cabecalhoPrimeiraGeracao(const Variant& v);
// An item edited or a new one (`novo`) saved in the first-generation item form.
WalkReport itemPrimeiraGeracao(const Variant& v, bool novo);
// An item edited or a new one (`novo`) saved in the current header's item form.
WalkReport itemCabecalho(const Variant& v, bool novo);
// Open invoice 1 of the item walks, of a category that moves stock, with item 8701 (none with `novo`)
// and the codes its save needs; on the header's scene.
void preparaItemNota(db::Session& s, bool novo);
void preparaItemCabecalho(invoices_teste::CenarioCabecalho& k, bool novo);
// The items grid's row (from 1) of the item stored under `sequencial`, as the clerk finds it; 0 when
// the grid's query has none.
inline int linhaDoItem(data::DataSet& itens, double sequencial) {
    int linha = 0;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        ++linha;
        if (itens.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat() == sequencial) return linha;
    }
    return 0;
}
// The titles the first-generation header's add writes at once: the carrier's instalments, or one
// title inserted automatically.
WalkReport titulosPrimeiraGeracao(const Variant& v, bool transportadora);
// The Multi CTe tab's import of two freight documents, one press each.
WalkReport importaMultiCte(const Variant& v);
// The payables' registers.
WalkReport modalidadePagamento(const Variant& v, bool devolucao);
WalkReport bancoNovo(const Variant& v);

}  // namespace saves_teste
