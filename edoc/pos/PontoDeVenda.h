#pragma once
// The point of sale's side of the manager: a point of sale creates a TF_eDoc without showing it and
// drives its consumer invoices (NFC-e, or an NF-e issued at the counter) through the form's public
// methods (block "point of sale" of manager/U_eDoc.h): the connection per company and point of sale,
// the service status, the tape and the coupon's log, the coupon's TX2 text, its prints and e-mail,
// and the emission modes of the company's points of sale.
//
//   ui::Freed<edoc::manager::TF_eDoc> f(ui::createForm<edoc::manager::TF_eDoc>(owner));
//   f->setarParametrosEDocNFCe(empresa, edoc::TTipoConexao::tcDBE, pdv, edoc::TOrigemEnvio_Log::oePDV);
//   edoc::TStatusNFCe s = f->ConsultarStatusNFCe(fita);
#include <string>

#include "edoc/Registros.h"

namespace edoc::pos {

// The status replies of the NFC-e side (mode 0 Normal, 1 FS/FSDA, 2 DPEC, 3 SCAN; 4 characters skipped
// after SCAN= and NORMAL=) and of the NF-e side (also 4 SVCAN/EPEC and 5 SVCRS; 13 characters
// skipped). A mode word of no code leaves `modoAnterior`.
TStatusNFCe validarStatusNFCe(const std::string& retorno, int modoAnterior = 0);
TStatusNFCe validarStatusNFeParametros(const std::string& retorno, int modoAnterior = 0);

// The document server's word for a point of sale's mode code: "1" -> "1", "5" -> "FSDA", "9" -> "10",
// anything else empty.
std::string modoManagerNFCe(const std::string& modo);
// The server's word for an NF-e mode name: "FS-DA" -> "FSDA", any other unchanged.
std::string modoManagerNFe(const std::string& modo);

// Installs what the point of sale answers for the manager: the point-of-sale session of the coupon
// look-ups and the NF-e status reader of the payment dates.
void RegistraPontoDeVenda();

}  // namespace edoc::pos
