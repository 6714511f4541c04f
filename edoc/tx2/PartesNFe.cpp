/*
 * Appends the XML reader and item export parts to a note's TX2 lines, and refuses a natural-person
 * issuer's series outside its range. Each writer opens its query through a scoped helper, walks
 * the rows and frames them with begin and end markers that must stay paired. The item export also
 * asks a second query for the drawback number, which can produce a part on its own.
 */
#include "edoc/tx2/PartesNFe.h"

#include "edoc/tx2/ConsultasTX2Partes.h"
#include "platform/data/Field.h"
#include "platform/data/Param.h"
#include "platform/data/Query.h"
#include "platform/ui/Types.h"

namespace edoc::tx2 {

namespace {

// One of the parts' queries, opened with the given parameters; closed when it goes.
struct ConsultaParte {
    ConsultaParte(const char* nome, std::initializer_list<std::pair<const char*, data::Variant>> parametros) : q(nome) {
        q.SQL().Add(consultaTX2Parte(nome).sql);
        for (const auto& [n, v] : parametros)
            if (data::Param* p = q.GetParams().FindParam(n)) p->SetValue(v);
        q.Open();
    }
    ~ConsultaParte() { q.Close(); }
    data::Query q;
};

data::Variant inteiro(int v) { return data::Variant(static_cast<long long>(v)); }

// The item's drawback number: the first row's, empty when there is none.
std::string drawback(int id_item_nota) {
    ConsultaParte d("Q_buscaDrawBack", {{"id_item_nota", inteiro(id_item_nota)}});
    if (d.q.IsEmpty()) return "";
    d.q.First();
    // The returned string is built before d goes out of scope and closes the query that f refers
    // to.
    const data::Field& f = d.q.FieldByName("NUMERO_DRAWNBACK");
    return f.IsNull() ? "" : f.AsString();
}

}  // namespace

void incluirAutXMLNFe(LinhasTX2& Lista, int id_nota) {
    ConsultaParte a("Q_TagsNFeAutorizaXML", {{"id_nota", inteiro(id_nota)}});
    for (a.q.First(); !a.q.Eof(); a.q.Next()) {
        Lista.push_back(marcadorTX2::incluirParte("AUTXML"));
        adicionarTagsTX2(Lista, a.q);
        Lista.push_back(marcadorTX2::salvarParte("AUTXML"));
    }
}

void validarSeriePessoaFisica(int serie, bool pessoaFisica) {
    // Both ends are accepted: 920 and 969 pass, 919 and 970 raise. A series given as 0 is refused
    // too.
    if (pessoaFisica && (serie < 920 || serie > 969))
        throw ui::Error("Atenção! Série " + std::to_string(serie) +
                        " não permitida para emitente Pessoa Física. Para este tipo de emitente utilize série entre "
                        "920 e 969");
}

void incluirExportacaoItemNFe(LinhasTX2& Lista, int id_item_nota) {
    ConsultaParte e("Q_DetExportIndireta", {{"id_item_nota", inteiro(id_item_nota)}});
    if (e.q.IsEmpty()) {
        const std::string numero = drawback(id_item_nota);
        if (numero.empty()) return;
        Lista.push_back(marcadorTX2::incluirParte("detExport"));
        Lista.push_back(linhaTX2("nDraw_I51", numero));
        Lista.push_back(marcadorTX2::salvarParte("detExport"));
        return;
    }
    // Two export rows give two detExport parts, each repeating the item's drawback number ahead of
    // its own ExportInd part; the inner part has to close before the outer one.
    for (e.q.First(); !e.q.Eof(); e.q.Next()) {
        Lista.push_back(marcadorTX2::incluirParte("detExport"));
        const std::string numero = drawback(id_item_nota);
        if (!numero.empty()) Lista.push_back(linhaTX2("nDraw_I51", numero));
        Lista.push_back(marcadorTX2::incluirParte("ExportInd"));
        adicionarTagsTX2(Lista, e.q);
        Lista.push_back(marcadorTX2::salvarParte("ExportInd"));
        Lista.push_back(marcadorTX2::salvarParte("detExport"));
    }
}

}  // namespace edoc::tx2
