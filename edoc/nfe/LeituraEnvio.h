#pragma once
// The reading of a send's or a resolve's reply that the NF-e and the CT-e share: the record of the
// reply line (or of the key consult), the contingency registration taken as processing, and the
// manager's NF-e texts.
#include <functional>
#include <string>

#include "edoc/Registros.h"
#include "edoc/server/RetornoManager.h"

namespace edoc::manager {

// `leitura` reads the reply line; `consultaPorChave` is the document kind's key consult, used instead
// when `consultarPorChave`. A reply line's EPEC reading is left out of the result; the key
// consult's is kept. Errors are raised as "Atenção! O Manager eDoc encontrou problemas com esta
// NFe! Verifique! \r" and their text.
TRetornoManager lerRetornoEnvio(double id, bool consultarPorChave,
                                const std::string& descricaoFormaEmissao, const std::string& linhaRetorno,
                                const server::LeituraRetorno& leitura,
                                const std::function<TRetornoManager()>& consultaPorChave);

}  // namespace edoc::manager
