/*
 * Gives a note its number from the company's counter and stores it in the counter, the note and
 * the stock ledger as one unit. The order is fixed: lock the counter table, read the next value,
 * show it in the calling list, write the three tables, commit. The list's cached updates follow
 * the outcome of the transaction, settled after the commit and cancelled after a failure.
 */
#include "prints/NumeraNotaEntrada.h"

#include <stdexcept>

#include "platform/data/FormatSettings.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "shell/ContextoImpressaoLista.h"

namespace prints {

namespace {

std::string ComEtiqueta(const std::string& Etiqueta) { return Etiqueta.empty() ? std::string() : Etiqueta + " "; }

std::string Inteiro(double Valor) { return data::FloatToStr(Valor); }

}  // namespace

// 1000000 becomes 1000001, while 1500000 stays, its last six digits being 500000. TextoNumero
// prints only the last six characters of such a number, so a round one would show as 000000.
double SaltaNumeroRedondo(double Numero) {
    const std::string texto = Inteiro(Numero);
    if (texto.size() >= 7 && std::stod(texto.substr(texto.size() - 6)) == 0) return Numero + 1;
    return Numero;
}

double NumeraNotaEntrada(ui::Component* Owner, double Empresa, double SequencialNota,
                         std::optional<double> PropriedadeRural, const std::string& Etiqueta) {
    shell::ContextoImpressaoLista* lista = shell::ContextoDaLista(Owner);
    data::Query* linha = lista ? &lista->QueryNotaEntrada() : nullptr;
    db::Session& banco = linha ? linha->Session() : data::Query("Q_Banco").Session();

    // A transaction the caller already had open is joined, so its earlier uncommitted changes are
    // committed or rolled back together with the numbering.
    if (!banco.inTransaction()) banco.startTransaction();
    try {
        {
            // The lock must come before the counter is read and lasts until the transaction ends.
            // Two jobs that read first could both get the same next number.
            data::Query trava("Q_Trava");
            trava.SetSession(&banco);
            trava.SQL().Add("Begin ");
            trava.SQL().Add("lock table korva_mat.nota_saida_sequencia in exclusive mode; ");
            trava.SQL().Add("End; ");
            trava.ExecSQL();
        }

        double numero = 0;
        {
            data::Query contador("Q_Proxima_Nota");
            contador.SetSession(&banco);
            // Max without grouping returns one row even when no counter row matches, so an unknown
            // company shows up as a null value rather than as an empty result.
            contador.SQL().Add("Select " + ComEtiqueta(Etiqueta) + "Max(sequencia_nota) + 1 proxima_nota ");
            contador.SQL().Add("  from korva_mat.nota_saida_sequencia ");
            contador.SQL().Add(" where codigo_empresa = :empresa ");
            contador.ParamByName("empresa").SetAsFloat(Empresa);
            contador.Open();
            // Without the company's counter row the note would be numbered 0: refused instead.
            if (contador.Eof() || contador.FieldByName("proxima_nota").IsNull())
                throw std::runtime_error("A empresa " + Inteiro(Empresa) +
                                         " não tem contador de numeração de notas (KORVA_MAT.NOTA_SAIDA_SEQUENCIA).");
            numero = SaltaNumeroRedondo(contador.FieldByName("proxima_nota").AsFloat());
        }

        // The list shows the number without reading the row again: the change waits in its cache.
        if (linha && linha->Active() && !linha->Eof()) {
            // A row already being edited or inserted keeps that state and its pending changes. The
            // number goes to whatever row the list stands on, so the list must be on the note
            // being numbered.
            if (linha->State() != data::DataSetState::Edit && linha->State() != data::DataSetState::Insert)
                linha->Edit();
            linha->FieldByName("nota_entrada").SetAsFloat(numero);
            linha->Post();
        }

        data::Query grava("Q_Numera_Nota");
        grava.SetSession(&banco);
        auto& s = grava.SQL();
        // The three updates travel as one block. The counter keeps the number just given, so a
        // counter at 1233 numbers this note 1234 and the next one 1235.
        s.Add(" BEGIN  ");
        s.Add(" UPDATE " + ComEtiqueta(Etiqueta) + "KORVA_MAT.NOTA_SAIDA_SEQUENCIA ");
        s.Add("    SET SEQUENCIA_NOTA = :nota     ");
        s.Add("  WHERE CODIGO_EMPRESA = :empresa; ");
        s.Add(" UPDATE KORVA_MAT.NOTA_ENTRADA ");
        s.Add("    SET USO_INTERNO  = 'I',  ");
        s.Add("        NOTA_ENTRADA = :nota   ");
        // This clause and the binding of id_propriedade_rural below depend on the same test and
        // must change together.
        if (PropriedadeRural) s.Add("      , ID_PROPRIEDADE_RURAL = :id_propriedade_rural ");
        s.Add("  WHERE SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada; ");
        s.Add(" UPDATE KORVA_MAT.CONTA_CORRENTE_ESTOQUE ");
        s.Add("    SET DOCUMENTO = :documento ");
        s.Add("  WHERE SEQUENCIAL_MATERIAL IN ( SELECT SEQUENCIAL_MATERIAL FROM KORVA_MAT.ITEM_ENTRADA WHERE "
              "SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada); ");
        s.Add(" END;          ");
        grava.ParamByName("nota").SetAsFloat(numero);
        grava.ParamByName("documento").SetAsFloat(numero);
        grava.ParamByName("empresa").SetAsFloat(Empresa);
        grava.ParamByName("sequencial_nota_entrada").SetAsFloat(SequencialNota);
        if (PropriedadeRural) grava.ParamByName("id_propriedade_rural").SetAsFloat(*PropriedadeRural);
        grava.ExecSQL();

        if (banco.inTransaction()) banco.commit();
        // The cache is settled only after the database commit, so the list does not treat the
        // number as applied while it could still be rolled back.
        if (linha && linha->CachedUpdates) linha->CommitUpdates();
        return numero;
    } catch (...) {
        // The transaction may already be closed here, for instance when CommitUpdates fails after
        // the commit, hence the test.
        if (banco.inTransaction()) banco.rollback();
        if (linha && linha->CachedUpdates) linha->CancelUpdates();
        throw;
    }
}

}  // namespace prints
