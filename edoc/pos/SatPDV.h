#pragma once
// What the manager needs of the CF-e SAT device class: one object per coupon, created for the
// coupon and the form's connection kind, asked to send, consult or cancel, and freed after each
// operation. The device conversation, the CF-e text and the reading of its replies belong to the SAT
// class; the manager only keeps the coupon's state, its tape and the cancellation's transaction.
//
//   edoc::pos::fabricaSAT() = [](double id, edoc::TTipoConexao t) { return std::make_unique<MySat>(id, t); };
//   f->EnviarCFeSAT(id, &fita, forma, edoc::TTipoEnvioNFCe::TeCFE);
//
// Without a factory installed, every SAT operation raises "O CF-e SAT não faz parte desta versão do
// módulo." (which the send writes to the tape like any SAT error).
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "edoc/Registros.h"
#include "platform/data/DataSet.h"
#include "platform/ui/ExtControls.h"

namespace edoc::pos {

// Raised by the consult for a coupon the SAT has no record of ("O Cupom Consultado não foi encontrado
// no SAT.").
class TRegistroNaoEncontrado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SatPDV {
public:
    virtual ~SatPDV() = default;
    // Sends the coupon's CF-e; vExisteCST900 is 1 when an item carries ICMS CST 900.
    virtual TRetornoManager enviarCFESat(int vExisteCST900, TNFCe& rCFe, data::DataSet& q_Parametros,
                                         ui::RichLog* mmFita) = 0;
    // situacao "A" or "C"; TRegistroNaoEncontrado when the SAT does not know the coupon.
    virtual TRetornoManager ConsultarCFeSAT() = 0;
    // situacao "C" when the SAT accepted the cancellation.
    virtual TRetornoManager CancelarCFESAT(const std::string& Chave_Acesso, const std::string& justificativa) = 0;
};

using FabricaSAT = std::function<std::unique_ptr<SatPDV>(double idCupom, TTipoConexao tipoConexao)>;
// The factory the manager creates its SAT objects with; empty: the refusal above.
FabricaSAT& fabricaSAT();
std::unique_ptr<SatPDV> criarSAT(double idCupom, TTipoConexao tipoConexao);

// The SAT form's replacement of accented letters by plain ones, also applied to the NFC-e resolve
// reply; by default the module's own accent removal.
using SubstituiCaracteres = std::function<std::string(const std::string&)>;
SubstituiCaracteres& substituiCaracteresSAT();
std::string ReplaceCaracteres(const std::string& value);

}  // namespace edoc::pos
