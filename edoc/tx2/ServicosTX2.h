#pragma once
// Small services of the manager: the billing-date check, single-value look-ups on notes, coupons,
// categories and layouts, the CT-e recipients' e-mail line and the transit-guide test.
#include <functional>
#include <string>

#include "edoc/Registros.h"
#include "platform/data/Query.h"
#include "platform/ui/Color.h"
#include "platform/ui/Types.h"

namespace edoc::tx2 {

// Shows the refusal and aborts silently unless the billing date is open for the company and the
// movement date (both "dd/mm/yyyy") is that same date.
void validarDataFaturamento(const std::string& DataFaturamento, const std::string& DataMovimento,
                            double CodigoEmpresa);
// The company asks for ICMS collection guides on cattle orders and the order has at least one.
bool existeGuiaRecolhimento(double IdOrdemCompraGado, double CodigoEmpresa);
// A settlement note of a cattle order with ICMS collection guides is not cancelled until they are
// removed: the manager asks the order's guides, through this rule, when it opens a note or an order.
void InstalaGuiaRecolhimento();

// Look-ups: the first column of the first row; 0 or "" when there is none.
double empresaDaNota(double IdNota);
// The code of the note's model, "55" when it has none or does not exist; its TIPO_DOCUMENTO (0 entry,
// 1 exit).
std::string modeloDocumentoNota(double IdNota);
double tipoDocumentoNota(double IdNota);
std::string cnpjIntermediadorNota(double IdNota);
std::string perfilCategoriaNota(double IdNota);
std::string formatoLayoutArquivo(double IdLayout);
double documentoEmitidoForaSistema(double IdCte);

// The coupon look-ups run on the point-of-sale connection, which its own flows install; until then
// they raise.
struct ConsultasCupom {
    std::function<double(double IdCupom)> empresaDoCupom;
    std::function<double(double IdCupom)> categoriaDoCupom;
    std::function<std::string(double Categoria)> cnpjIntermediadorCategoria;
    std::function<std::string(double Categoria)> perfilCategoriaCupom;
};
ConsultasCupom& consultasCupom();
double empresaDoCupom(double IdCupom);
double categoriaDoCupom(double IdCupom);
std::string cnpjIntermediadorCategoria(double Categoria);
std::string perfilCategoriaCupom(double Categoria);

// Appends "emaildestinatario=" + the billing addresses of the CT-e's parties joined by ","; a party
// without one logs three red lines through `log`. The line is written also when the list is empty.
using LogTX2 = std::function<void(const std::string& texto, ui::Color cor)>;
void incluirEmailDestinatarioCTe(TCTe& CTe, const LogTX2& log);

}  // namespace edoc::tx2
