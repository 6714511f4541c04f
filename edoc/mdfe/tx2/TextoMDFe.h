#pragma once
// The MDF-e document text (model 58, layout 3.00): the batch envelope of the manifest's main part
// ("incluirenviMDFe", "idLote=", "versao=3.00", the row, "salvarenviMDFe") followed by its fourteen
// repeating parts in the layout's order. The batch send appends one text per manifest behind its own
// "Formato=tx2" header.
//
//   GeradorTX2MDFe g(ContextoTX2MDFe{.rotuloAmbiente = lblAmbiente->Caption(), .log = exibirLog});
//   TMDFe m; m.id_mdfe = 42;
//   g.gerarTX2MDFe(m, lote);        // m.MDFe holds the lines, m.chave_acesso the key; stored on the MDF-e
#include <functional>
#include <optional>
#include <string>

#include "edoc/Registros.h"
#include "edoc/server/VigenciaNotaTecnica.h"
#include "edoc/tx2/EscritorTX2.h"
#include "edoc/tx2/ServicosTX2.h"
#include "platform/data/Query.h"
#include "platform/sys/Settings.h"

namespace edoc::mdfe::tx2 {

using edoc::tx2::LinhasTX2;
using edoc::tx2::LogTX2;

// A technical note is in force for the manifest: its validity date for the manifest's company and
// model (58 when the row has none), the version and the environment letter of the label ("P" when
// empty) is after 01/01/2021 and not after the server's date. An unknown manifest: not in force.
bool notaTecnicaVigente(const std::string& Nota, double Versao, double IdMdfe, const std::string& rotuloAmbiente = "");
// The same for "2021.001" version 1.01.
bool vigenteNT2021001(double IdMdfe, const std::string& rotuloAmbiente = "");

// The company and model of a manifest as KORVA_FIS.MDFE holds them (none for an unknown id); the
// look-up the manager installs until the MDF-e tab brings its own.
std::optional<edoc::server::EmpresaModeloMDFe> empresaModeloMDFeDoBanco(double IdMdfe);

struct ContextoTX2MDFe {
    // The environment the status display shows; its first letter selects the technical-note dates.
    std::string rotuloAmbiente;
    // The technical responsible's CSRT code of a company: the secret setting the NF-e text reads
    // (csrt_resp_tecnico_<company>), never logged. Tests give their own.
    std::function<sys::Secret(double empresa)> codigoCSRT;
    // The manager's log: a failed store of the text is written there in red.
    LogTX2 log;
};

class GeradorTX2MDFe {
public:
    explicit GeradorTX2MDFe(ContextoTX2MDFe contexto = {});

    // Builds the text of MDFe.id_mdfe into a new list in MDFe.MDFe, sets MDFe.chave_acesso and stores
    // the text on the manifest. A blank access key raises "Atenção! A Chave de acesso não foi gerada
    // corretamente!" (nothing stored); database errors propagate; every query is closed also on error.
    void gerarTX2MDFe(TMDFe& MDFe, double Lote);
    // UPDATE KORVA_FIS.MDFE SET ARQUIVO_TX2 in a block of its own with its COMMIT. A failure is
    // written in red in the log and the send goes on.
    void gravarTX2MDFe(const TMDFe& MDFe);

    // The technical-note switches of the manifest, worked out before the parts that read them.
    struct Switches {
        int NT_2021_001 = 0, NT_2021_002 = 0, NT_2022_001 = 0;
    };
    Switches switchesMDFe(double IdMdfe) const;

    // The parts of the road modal that stand apart: CIOT ("INCLUIRINFCIOT"), contracting parties
    // ("INCLUIRINFCONTRATANTE"; none with a complete CIOT row or a toll voucher) and insurance
    // ("incluirseg" with its "INCLUIRNAVER" registrations).
    void incluirCIOTMDFe(TMDFe& MDFe);
    void incluirContratanteMDFe(TMDFe& MDFe);
    void incluirSeguroMDFe(TMDFe& MDFe);

    data::Query Q_TagsMDFe{"Q_TagsMDFe"};
    data::Query Q_TagsMDFeMunicipioCarregamento{"Q_TagsMDFeMunicipioCarregamento"};
    data::Query Q_TagsMDFePercurso{"Q_TagsMDFePercurso"};
    data::Query Q_TagsMunicipioDescarga{"Q_TagsMunicipioDescarga"};
    data::Query Q_TagsMDFeCTe{"Q_TagsMDFeCTe"};
    data::Query Q_TagsMDFeCT{"Q_TagsMDFeCT"};
    data::Query Q_TagsMDFeNFe{"Q_TagsMDFeNFe"};
    data::Query Q_TagsMDFeNF{"Q_TagsMDFeNF"};
    data::Query Q_TagsMDFeLacre{"Q_TagsMDFeLacre"};
    data::Query Q_TagsMDFeModalRodoviario{"Q_TagsMDFeModalRodoviario"};
    data::Query Q_TagsMDFeCiotRodoviario{"Q_TagsMDFeCiotRodoviario"};
    data::Query Q_TagsMDFeCondutor{"Q_TagsMDFeCondutor"};
    data::Query Q_TagsMDFeReboque{"Q_TagsMDFeReboque"};
    data::Query Q_TagsMDFeValePedagio{"Q_TagsMDFeValePedagio"};
    data::Query Q_TagsMDFeContratante{"Q_TagsMDFeContratante"};
    data::Query Q_TagsMDFeSeguro{"Q_TagsMDFeSeguro"};
    data::Query Q_TagsMDFeAverbacao{"Q_TagsMDFeAverbacao"};
    data::Query Q_TagsMDFeInfPag{"Q_TagsMDFeInfPag"};
    data::Query Q_TagsMDFeComp{"Q_TagsMDFeComp"};
    data::Query Q_TagsMDFeInfPrazo{"Q_TagsMDFeInfPrazo"};

private:
    ContextoTX2MDFe contexto_;
};

}  // namespace edoc::mdfe::tx2
