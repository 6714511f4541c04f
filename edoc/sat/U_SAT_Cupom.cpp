// A SAT object's life: the holder it shares with the other running SAT objects, the loading and the
// checks of a coupon's SAT parameters, a point of sale's own parameters, and the coupon's TX2 text.
#include <exception>

#include "edoc/pos/ApoioEnvioPDV.h"
#include "edoc/sat/U_SAT.h"
#include "platform/ui/Types.h"
#include "shell/ConexaoFireDAC.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::sat {

namespace {

using pos::apoio::apara;
using pos::apoio::campo;

// SAT objects alive: the holder goes with the last one, so one object's end never pulls the holder
// from under another.
int& objetosVivos() {
    // Function-local, so the constructors and liberaFormulario work on the same count. It is a
    // plain int without a lock, so SAT objects are expected to live on one thread.
    static int n = 0;
    return n;
}

void exige(bool ok, const char* mensagem) {
    if (!ok) throw ui::Error(mensagem);
}

// Closes the query before changing its session and parameter, so a query left open by an earlier
// failed run can be reused here. A null session leaves the query on the session it already has.
void abre(data::Query& q, const char* parametro, double valor, db::Session* sessao) {
    q.Close();
    if (sessao) q.SetSession(sessao);
    q.ParamByName(parametro).SetValue(data::Variant(valor));
    q.Open();
}

const char* const kComunicacao =
    "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT.";

}  // namespace

// Creates the shared holder on first use but does not count the caller; the constructors add
// themselves to objetosVivos afterwards, so a failed creation leaves the count untouched.
TF_SAT& TSAT::formulario() {
    if (!F_SAT) F_SAT = new TF_SAT();
    return *F_SAT;
}

// Gives up one object's share. With two objects alive the first call takes the count from 2 to 1
// and returns; the second reaches 0, closes the queries and deletes the holder. The pointer is
// cleared so that formulario can build a new one later.
void TSAT::liberaFormulario() {
    if (--objetosVivos() > 0 || !F_SAT) return;
    for (data::Query* q : {&F_SAT->Q_PDV_CUPOM, &F_SAT->Q_PDV_CUPOM_DBE, &F_SAT->Q_PARAMETRO_PDV, &F_SAT->Q_TagsSAT,
                           &F_SAT->Q_TagsSatItem, &F_SAT->Q_TagsSAT_Soma_Totais, &F_SAT->Q_TagsRecebCupom})
        q->Close();
    delete F_SAT;
    F_SAT = nullptr;
}

TSAT::TSAT(double id_cupom, TTipoConexao tipoConexao) {
    formulario();
    ++objetosVivos();
    try {
        carregaCupom(id_cupom, tipoConexao);
    } catch (...) {
        // C++ does not run the destructor of an object whose constructor threw, so the share taken
        // above is given back here.
        liberaFormulario();
        throw;
    }
}

TSAT::TSAT(double sequencialPDV) {
    data::Query& q = formulario().Q_PARAMETRO_PDV;
    ++objetosVivos();
    try {
        abre(q, "sequencial_pdv", sequencialPDV, &shell::ConexaoFireDAC());
        FPortaSat = apara(campo(q, "SAT_PORTA"));
        FIpSat = apara(campo(q, "SAT_IP"));
        FSequencialPDV = q.IsEmpty() ? 0 : q.FieldByName("SEQUENCIAL_PDV").AsFloat();
        FNomeImpressora = campo(q, "NFCE_IMPRESSORA");
        FSerie = campo(q, "SAT_SERIE");
        FFormaImpressao = campo(q, "FORMA_IMPRESSAO");
        exige(!FPortaSat.empty() && !FIpSat.empty(), kComunicacao);
    } catch (...) {
        liberaFormulario();
        throw;
    }
}

TSAT::~TSAT() { liberaFormulario(); }

// Fills the fields from the coupon's row first and checks them afterwards, in order, so the person
// sees only the first missing value. It uses F_SAT directly because the constructor has already
// called formulario.
void TSAT::carregaCupom(double id_cupom, TTipoConexao tipoConexao) {
    const bool dbe = tipoConexao == TTipoConexao::tcDBE;
    data::Query& q = dbe ? F_SAT->Q_PDV_CUPOM : F_SAT->Q_PDV_CUPOM_DBE;
    abre(q, "id_cupom", id_cupom, dbe ? &shell::ConexaoFireDAC() : nullptr);
    FPortaSat = apara(campo(q, "SAT_PORTA"));
    FIpSat = apara(campo(q, "SAT_IP"));
    FSequencialPDV = q.IsEmpty() ? 0 : q.FieldByName("SEQUENCIAL_PDV").AsFloat();
    FNumeroCupom = campo(q, "NUMERO_CUPOM");
    FDelimitador = campo(q, "SAT_DELIMITADOR");
    FNomeImpressora = campo(q, "NFCE_IMPRESSORA");
    FSerie = campo(q, "SAT_SERIE");
    FFormaImpressao = campo(q, "FORMA_IMPRESSAO");
    FIdCupom = pos::apoio::numeroTexto(id_cupom);

    auto preenchido = [&q](const char* nome) { return !apara(campo(q, nome)).empty(); };
    exige(!FPortaSat.empty() && !FIpSat.empty(), kComunicacao);
    exige(!FDelimitador.empty(),
          "O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na "
          "korva_pdv.parametros campo sat_delimitador.");
    exige(preenchido("CNPJ_SOFTWARE_HOUSE"), "O CNPJ da Software House não está parametrizado.");
    exige(preenchido("SAT_VERSAO"), "A versão do SAT utilizado não está parametrizada.");
    exige(preenchido("SAT_ID_MODELO_DOCUMENTO"), "O modelo de documento utilizado para o SAT não está parametrizado.");
    exige(preenchido("SAT_SIGN_AC"), "A assinatura do SAT não está parametrizada.");
    // The customer checks below apply only to coupons with this field at "1"; any other value ends
    // the method here. A check meant for all coupons has to go above this line.
    if (campo(q, "INFORMADO_CLIENTE") != "1") return;
    exige(preenchido("CLI_UF"), "A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado.");
    exige(preenchido("CLI_MUNI"),
          "O município do cliente não foi informado. Por favor verifique se o município está informado no cadastro do "
          "cliente.");
    exige(preenchido("CLI_BAIRRO"),
          "O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no cadastro do "
          "cliente.");
    exige(preenchido("CLI_END"),
          "O endereço do cliente não foi informado. Por favor verifique se o endereço está informado no cadastro do "
          "cliente.");
}

// Builds the text line by line in a local list. A coupon with two items and one payment gives the
// three opening lines, the coupon's tags, two INCLUIRITEM/SALVARITEM blocks, one
// INCLUIRPARTE/SALVARPARTE block, the printer line if it applies and a final SALVAR.
void TSAT::GerarTX2Sat(int /*vExisteCST900*/, TNFCe& rCFe, data::DataSet& q_Parametros, ui::RichLog* /*mmFita*/) {
    TF_SAT& f = formulario();
    db::Session& pdv = shell::ConexaoFireDAC();
    try {
        TStringList arquivo = {"Formato=tx2", "IdIntegracao=" + FIdCupom, "INCLUIR"};
        abre(f.Q_TagsSAT, "P_ID_CUPOM", rCFe.id_NFCe, &pdv);
        if (!f.Q_TagsSAT.IsEmpty()) TF_SAT::GerarTags(arquivo, f.Q_TagsSAT);

        abre(f.Q_TagsSatItem, "P_ID_CUPOM", rCFe.id_NFCe, &pdv);
        for (f.Q_TagsSatItem.First(); !f.Q_TagsSatItem.Eof(); f.Q_TagsSatItem.Next()) {
            arquivo.push_back("INCLUIRITEM");
            TF_SAT::GerarTags(arquivo, f.Q_TagsSatItem);
            arquivo.push_back("SALVARITEM");
        }
        f.Q_TagsSatItem.Close();

        abre(f.Q_TagsRecebCupom, "P_ID_CUPOM", rCFe.id_NFCe, &pdv);
        for (f.Q_TagsRecebCupom.First(); !f.Q_TagsRecebCupom.Eof(); f.Q_TagsRecebCupom.Next()) {
            arquivo.push_back("INCLUIRPARTE=PAGAMENTO");
            TF_SAT::GerarTags(arquivo, f.Q_TagsRecebCupom);
            arquivo.push_back("SALVARPARTE=PAGAMENTO");
        }
        f.Q_TagsRecebCupom.Close();

        // The printer's name on one line, so it cannot add lines of its own to the text.
        const std::string impressora = shell::TextoEmUmaLinha(campo(q_Parametros, "NFCE_IMPRESSORA"));
        // The printer goes into the text only for "E", the value on which ImprimirCFE also asks
        // the server to do the printing.
        if (campo(q_Parametros, "FORMA_IMPRESSAO") == "E" && !impressora.empty())
            arquivo.push_back("Impressora=" + impressora);
        arquivo.push_back("SALVAR");
        // Moved at the very end, so an error in a query or a tag leaves the caller's previous text
        // as it was.
        rCFe.NFCe = std::move(arquivo);
    } catch (const ui::AgentFailure&) {
        f.Q_TagsSAT.Close();
        throw;
    } catch (const std::exception& e) {
        f.Q_TagsSAT.Close();
        throw ui::Error(e.what());
    }
    f.Q_TagsSAT.Close();
}

}  // namespace edoc::sat
