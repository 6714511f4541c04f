#pragma once
// The e-mail keys of an NF-e or NFS-e text: the document server mails the authorised note to the
// billing addresses ('FA') of its recipient and of its carrier.
#include <string>

#include "edoc/Registros.h"

namespace edoc::tx2 {

// The recipient's and the carrier's billing addresses of the note, each list joined by ",", and the
// note's number.
void buscarEmailsNota(int id_nota, std::string& destinatarios, std::string& numero, std::string& transportadora);
// EmailDestinatario (the recipient's, else the carrier's), EmailCCo (the carrier's beside the
// recipient's), Assunto, Texto, AnexaPDF; nothing when neither has an address. The lines are folded
// as every TX2 value, so a stored address holding a line break adds no line.
void incluirEmailNFe(TNFe& NFe);
// The same with ";" between addresses, the service-note subject and body, and no AnexaPDF.
void incluirEmailNFSe(TNFe& NFSe);

}  // namespace edoc::tx2
