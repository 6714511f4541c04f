// HabilitaCamposBanco: fits the visible bank tab to the row's payment form. Each bank's part is a
// table of code groups with the steps they take, read by one small interpreter, followed by the rules
// that hold for every code of the bank and the common tail that fills the favoured party, payer and
// drawer of a new row.
//
// A step is "verb:target" or "verb:target=value", steps separated by ';'. Verbs: only (the one sheet
// left of its page control, made active), vis/hid (a sheet's tab shown or hidden), act (active
// sheet), pc (the sheet's page control shown), show/hide, en/dis (a control), cap (caption), set (a
// field in any state), iset (a field on insert only), grid (the bar-code field grid rebuilt), layoutB
// (the bills-and-taxes layout "B"). A step prefixed "fgts1?" or "fgts0?" runs only when PAGAMENTO_FGTS
// is 1, or not 1.
#include <sstream>
#include <vector>

#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

namespace payables {

namespace {

// One row covers several payment codes with the same steps. A code should stand in one row only of
// a bank's list, because Interprete::banco stops at the first row that matches and a second one
// would never run.
struct Linha {
    const char* codigos;
    const char* passos;
};

// Tax panels: the order of the roles of `PaineisTributo`; 'S' shown, 'H' hidden, '-' unchanged. The
// reference number: 'E' enabled, 'D' disabled, '-' unchanged.
struct LinhaTributo {
    const char* codigos;
    // Each character is matched by position with `paineisTributo`, so the two must be changed
    // together. With the Banco do Brasil panels, "SHHSHHH" shows the first and fourth,
    // pnlDataExercicioBB and pnlValorOutrasEntidadesBB, and hides the other five. A null `rotulo`
    // leaves the caption of the exercise label as it was.
    const char* paineis;
    const char* rotulo;
    char referencia;
};

// Rules for every code: the control is enabled (or shown) exactly when the code is (or is not) in the
// list. A target "name#i" is the i-th choice (0-based) of a radio group.
struct Regra {
    // With 'I' the target must carry the "#i" part, which is cut off and read as a number; with
    // 'E' and 'V' it is a plain control name.
    const char* alvo;
    char tipo;  // 'E' enabled, 'V' visible, 'I' choice enabled
    const char* codigos;
    // Turns the list round: true makes the rule hold for every code outside `codigos`. A rule on
    // "02,10" with `exceto` therefore disables its control for 02 and 10 and enables it for 01, 30
    // or an empty code.
    bool exceto;
};

// All that differs between the table-driven banks. The three parts are applied in a fixed order,
// `linhas`, `tributos`, `regras`, so where two of them touch the same control the later one
// decides. Null in `rotuloExercicio` or `referencia` means the bank has no such control and that
// part is skipped.
struct Banco {
    std::vector<Linha> linhas;
    std::vector<std::string> paineisTributo;
    std::vector<LinhaTributo> tributos;
    const char* rotuloExercicio;
    const char* referencia;
    std::vector<Regra> regras;
};

// Compares whole items, not substrings, after dropping the blanks in front of each item; blanks
// behind an item are kept and would stop it from matching. An empty code matches nothing here, not
// even in "04,", because getline yields no empty item after a closing comma. Interprete::banco
// handles that case itself.
bool naLista(const std::string& codigo, const char* lista) {
    std::stringstream ss(lista);
    std::string item;
    while (std::getline(ss, item, ',')) {
        while (!item.empty() && item.front() == ' ') item.erase(item.begin());
        if (item == codigo) return true;
    }
    return false;
}

// Builds the seven panel names in the order the `paineis` strings count on. `real` drops the
// suffix from the first name only: tributos("Real", true) begins with "pnlDataExercicio" but goes
// on with "pnlParcelaTributoReal". Banks with more panels append theirs behind these seven, so
// that the first seven positions mean the same for all of them.
std::vector<std::string> tributos(const std::string& s, bool real = false) {
    return {real ? "pnlDataExercicio" : "pnlDataExercicio" + s,
            "pnlParcelaTributo" + s,
            "pnlReceitaTributo" + s,
            "pnlValorOutrasEntidades" + s,
            "pnlIeTributo" + s,
            "pnlDividaAtivaTributo" + s,
            "pnlTipoServicoTributo" + s};
}

// The captions with quoted formats serve Santander and Real, the plain ones Banco do Brasil, Itaú
// and Bradesco; Unibanco spells out its own.
const char* const kDD = "Exercício (DDMMAAAA)";
const char* const kMM = "Exercício (MMAAAA)";
const char* const kDDq = "Exercício (\"DDMMAAAA\")";
const char* const kMMq = "Exercício (\"MMAAAA\")";

// Code 11 cannot use "only", since two sheets may have to stay visible: with PAGAMENTO_FGTS at 1
// the tax sheet is shown beside the slip sheet, with pnlFGTSBB on and the seven tax panels off.
// Otherwise the tax sheet and the FGTS panel are hidden and FINALIDADE_DOC is set to 98. The table
// is built on the first call and shared by later ones.
const Banco& BancoBrasil() {
    static const Banco b{
        {{"01,02,03,04,05,10", "only:TabCreditoCCBB;show:pnlFavorecidoBB;show:pnlDadosFavorecidoBB"},
         {"30,31", "only:TabDupBancariaBB;show:pnlFavorecidoBB;show:pnlDadosFavorecidoBB;grid"},
         {"11",
          "pc:TabDupBancariaBB;vis:TabDupBancariaBB;act:TabDupBancariaBB;hid:TabCreditoCCBB;fgts1?vis:TabTributoBB;"
          "fgts0?hid:TabTributoBB;show:pnlFavorecidoBB;hide:pnlDadosFavorecidoBB;fgts1?show:pnlFGTSBB;fgts0?hide:pnlFGTSBB;"
          "hide:pnlDataExercicioBB;hide:pnlParcelaTributoBB;hide:pnlReceitaTributoBB;hide:pnlValorOutrasEntidadesBB;"
          "hide:pnlIeTributoBB;hide:pnlDividaAtivaTributoBB;hide:pnlTipoServicoTributoBB;fgts0?set:FINALIDADE_DOC=98;grid"},
         {"16,17,18,21,22,23,24", "only:TabTributoBB;hide:pnlFavorecidoBB;hide:pnlDadosFavorecidoBB;hide:pnlFGTSBB"}},
        tributos("BB"),
        {{"16", "SHHSHHH", kDD, '-'},
         {"17", "SHHSHHH", kMM, '-'},
         {"18", "SHSSHHH", kMM, '-'},
         {"21", "SHHHSHH", "Exercício (MMAAAA) / N° Parcela", '-'},
         {"22,23,24", "SSHSSSH", kMM, '-'}},
        "lblExercicioBB",
        nullptr,
        {{"dbeCodBancoForn", 'E', "10", true},
         {"dbAgFornBB", 'E', "02,10", true},
         {"dbDigAgFornBB", 'E', "02,10", true},
         {"dbCcFornBB", 'E', "02,10", true},
         {"dbDigCcFornBB", 'E', "02,10", true},
         {"rgTipoServicoBB#0", 'I', "05", true},
         {"rgTipoServicoDupBB", 'E', "30,31", true},
         {"pnlTipoServPagBB", 'V', "04", true},
         {"ckPagFGTSBB", 'V', "11", false}}};
    return b;
}

// Captions here end in "$", which becomes the launch form's text that BancoParte puts into
// `legenda`. The rule on pnlObservacao runs after the lines and so has the last word on that
// panel: it is visible for 01, 03, 05, 10 and 20 and hidden for all other codes, 35 among them.
// Codes 18, 22, 23 and 24 leave the reference number enabled or disabled as they find it.
const Banco& Santander() {
    static const Banco b{
        {{"01,05,10",
          "only:TabCreditoCCSantander;cap:TabCreditoCCSantander=$;show:pnlFavorecidoSantander;show:pnlDadosFavorecidoSantander;"
          "hide:pnlFGTSSantander;hide:pnlTipoContaSantander;hide:pnlCamaraCompensacaoSantander;show:pnlTipoServicoSantander;"
          "show:pnlObservacao"},
         {"03",
          "only:TabCreditoCCSantander;cap:TabCreditoCCSantander=$;show:pnlFavorecidoSantander;show:pnlDadosFavorecidoSantander;"
          "hide:pnlFGTSSantander;show:pnlTipoContaSantander;show:pnlCamaraCompensacaoSantander;show:pnlTipoServicoSantander;"
          "show:pnlObservacao"},
         {"20",
          "only:TabCreditoCCSantander;cap:TabCreditoCCSantander=$;show:pnlFavorecidoSantander;show:pnlDadosFavorecidoSantander;"
          "hide:pnlTipoContaSantander;hide:pnlCamaraCompensacaoSantander;show:pnlTipoServicoSantander;show:pnlObservacao"},
         {"35",
          "only:TabCreditoCCSantander;cap:TabCreditoCCSantander=$;show:pnlFavorecidoSantander;show:pnlDadosFavorecidoSantander;"
          "hide:pnlTipoContaSantander;hide:pnlCamaraCompensacaoSantander;show:pnlTipoServicoSantander;hide:pnlObservacao"},
         {"11",
          "only:TabContasTributosComCodigoBarrasSantander;cap:TabContasTributosComCodigoBarrasSantander=$;"
          "show:pnlFavorecidoSantander;show:pnlDadosFavorecidoSantander;layoutB;set:FINALIDADE_DOC=98;grid"},
         {"16,17,18,22,23,24",
          "only:TabTributoSantander;cap:TabTributoSantander=Tributos e Impostos SEM código de barras - $;"
          "hide:pnlFavorecidoSantander;hide:pnlDadosFavorecidoSantander;hide:pnlFGTSSantander"},
         {"25,26,27",
          "only:TabIpvaSantander;cap:TabIpvaSantander=Tributos e Impostos SEM código de barras - $;"
          "hide:pnlFavorecidoSantander;hide:pnlDadosFavorecidoSantander"},
         {"30,31",
          "only:TabDupBancariaSantander;cap:TabDupBancariaSantander=$;show:pnlFavorecidoSantander;"
          "show:pnlDadosFavorecidoSantander;grid"}},
        tributos("Santander"),
        {{"16", "SHHSHHS", kDDq, 'E'},
         {"17", "SHHSHHS", kMMq, 'D'},
         {"18", "SHSSHHS", kDDq, '-'},
         {"22,23,24", "SSHHSSS", kMMq, '-'}},
        "lblExercicioSantander",
        "dbeReferenciaTributoSantander",
        {{"pnlObservacao", 'V', "01,03,05,10,20", false}}};
    return b;
}

// Codes 45 and 47 share the sheet tbPIX and differ in what may be typed: 45 opens the key type and
// the key and closes the QR code, 47 does the reverse. Both also write the value of choice 2 of
// cxDBRG_itau_pix into the row.
const Banco& Itau() {
    static const Banco b{
        {{"01,02,03,05,06,07,10,41,43,60", "only:TabCreditoCCItau;show:pnlFavorecidoItau;show:pnlDadosFavorecidoItau"},
         {"13,19,28", "only:TabDupBancariaItau;show:pnlFavorecidoItau;show:pnlDadosFavorecidoItau;hide:pnlPagadorItau;grid"},
         {"30,31", "only:TabDupBancariaItau;show:pnlFavorecidoItau;show:pnlDadosFavorecidoItau;show:pnlPagadorItau;grid"},
         {"16,17,18,22",
          "pc:TabTributoItau;vis:TabTributoItau;act:TabTributoItau;hid:TabDupBancariaItau;hid:TabIpvaItau;hid:tbPIX;"
          "show:pnlFavorecidoItau;hide:pnlDadosFavorecidoItau"},
         {"25,27", "only:TabIpvaItau;show:pnlFavorecidoItau;hide:pnlDadosFavorecidoItau"},
         {"45",
          "pc:tbPIX;vis:tbPIX;hid:TabDupBancariaItau;hid:TabTributoItau;hid:TabIpvaItau;dis:memoQRCode;en:cxTipoChave;"
          "en:memoChave;item:cxDBRG_itau_pix=2"},
         {"47",
          "pc:tbPIX;vis:tbPIX;hid:TabDupBancariaItau;hid:TabTributoItau;hid:TabIpvaItau;en:memoQRCode;dis:cxTipoChave;"
          "dis:memoChave;item:cxDBRG_itau_pix=2"}},
        [] {
            // Three panels follow the common seven, so the strings below have ten characters.
            // "SHHSHHSHSS" for code 16 shows positions 0, 3, 6, 8 and 9, the last two being
            // pnlCodigoPagamento and pnlNumReferenciaItau.
            auto v = tributos("Itau");
            v.insert(v.end(), {"pnlHonorarioItau", "pnlCodigoPagamento", "pnlNumReferenciaItau"});
            return v;
        }(),
        {{"16", "SHHSHHSHSS", kDD, '-'},
         {"17", "SHHSHHSHHH", kMM, '-'},
         {"18", "SHSSHHSHHH", kDD, '-'},
         {"22", "SSHHSSSSHH", kMM, '-'}},
        "lblExercicioItau",
        nullptr,
        {{"dbAgFornItau", 'E', "02,10", true},
         {"dbDigAgFornItau", 'E', "02,10", true},
         {"dbCcFornItau", 'E', "02,10", true},
         {"dbDigCcFornItau", 'E', "02,10", true},
         {"lblAgFornItau", 'E', "02,10", true},
         {"lblDigAgFornItau", 'E', "02,10", true},
         {"lblContaFornItau", 'E', "02,10", true},
         {"lblDigContaFornItau", 'E', "02,10", true},
         {"rgTipoServicoItau#0", 'I', "01,02,03,05,10,41", false},
         {"rgTipoServicoItau#1", 'I', "01,02,03,10,41", false},
         {"rgTipoServicoItau#2", 'I', "01,02,03,05,06,07,10,13,30,31,41,43", false},
         {"rgTipoServicoItau#3", 'I', "16,17,18,19,21,22,25,27,28,29", false},
         {"rgTipoServicoItau#4", 'I', "01,02,03,10,41,60", false},
         {"rgTipoServicoItau#5", 'I', "01,02,03,05,10,41", false},
         {"rgTipoServicoItau#6", 'I', "01,02,03,10,41", false},
         {"rgTipoServicoItau#7", 'I', "01,02,03,10,41", false},
         // The ninth choice takes the second of its two enabling sets, the one left in force.
         {"rgTipoServicoItau#8", 'I', "01,02,03,05,06,07,10,13,30,31,41,43", false},
         {"rgTipoServicoDupItau#0", 'I', "13,30,31", false},
         {"rgTipoServicoDupItau#1", 'I', "13,30,31", false},
         {"rgTipoServicoDupItau#2", 'I', "19,28", false}}};
    return b;
}

// Some controls of this bank carry no suffix: pnlDataExercicio, lblExercicio and
// dbeReferenciaTributo. Code 19 has a null caption, so the exercise label keeps its text while its
// panel is hidden, and of the tax panels only pnlTipoServicoTributoReal is shown. Code 11 follows
// the PAGAMENTO_FGTS split used for Banco do Brasil.
const Banco& Real() {
    static const Banco b{
        {{"01,02,03,10", "only:TabCreditoCCReal;show:pnlFavorecidoReal;show:pnlDadosFavorecidoReal;hide:pnlDataExercicio;hide:pnlFGTSReal"},
         {"20,41,43", "only:TabCreditoCCReal;show:pnlFavorecidoReal;show:pnlDadosFavorecidoReal"},
         {"11",
          "pc:TabDupBancariaReal;vis:TabDupBancariaReal;act:TabDupBancariaReal;hid:TabCreditoCCReal;hid:TabIpvaReal;"
          "fgts1?vis:TabTributoReal;fgts0?hid:TabTributoReal;show:pnlFavorecidoReal;hide:pnlDadosFavorecidoReal;"
          "fgts1?show:pnlFGTSReal;fgts0?hide:pnlFGTSReal;hide:pnlDataExercicio;hide:pnlParcelaTributoReal;"
          "hide:pnlReceitaTributoReal;hide:pnlValorOutrasEntidadesReal;hide:pnlIeTributoReal;hide:pnlDividaAtivaTributoReal;"
          "hide:pnlTipoServicoTributoReal;fgts0?set:FINALIDADE_DOC=98;grid"},
         {"16,17,18,19,22,23,24", "only:TabTributoReal;hide:pnlFavorecidoReal;hide:pnlDadosFavorecidoReal;hide:pnlFGTSReal"},
         {"25,26,27", "only:TabIpvaReal;hide:pnlFavorecidoReal;hide:pnlDadosFavorecidoReal"},
         {"30,31", "only:TabDupBancariaReal;show:pnlFavorecidoReal;show:pnlDadosFavorecidoReal;grid"}},
        tributos("Real", true),
        {{"16", "SHHSHHS", kDDq, 'E'},
         {"17", "SHHSHHS", kMMq, 'D'},
         {"18", "SHSSHHS", kDDq, '-'},
         {"19", "HHHHHHS", nullptr, '-'},
         {"22,23,24", "SSHHSSS", kMMq, '-'}},
        "lblExercicio",
        "dbeReferenciaTributo",
        {{"pnlParcelaIpvaReal", 'V', "27", true},
         {"dbeCodBancoFornReal", 'E', "01", true},
         {"psqBancoReal1", 'E', "01", true},
         {"dbCcFornReal", 'E', "02,10", true},
         {"dbDigCcFornReal", 'E', "02,10", true},
         {"rgTipoServicoDupReal", 'E', "30,31", true},
         {"ckPagFGTSReal", 'V', "11", false}}};
    return b;
}

// Tax payments have the codes 05, 06 and 07 here, which stand for other forms at other banks, so a
// code means something only together with its bank. The comma that closes "04," is deliberate in
// effect: it makes the rule hold for an empty code too, so choices 4 and 5 are enabled before any
// form is chosen.
const Banco& Unibanco() {
    static const Banco b{
        {{"01,02,03,04", "only:TabCreditoCCUnb;show:pnlFavorecidoUnb;show:pnlDadosFavorecidoUnb"},
         {"30,31", "only:TabDupBancariaUnb;show:pnlFavorecidoUnb;show:pnlDadosFavorecidoUnb;grid"},
         {"05,06,07", "only:TabTributoUnb;show:pnlFavorecidoUnb;hide:pnlDadosFavorecidoUnb;hide:pnlFGTSUnb"}},
        [] {
            // An eighth panel follows the common seven, which is why the strings below have eight
            // characters; only code 07 shows it.
            auto v = tributos("Unb");
            v.push_back("pnlTipoDocumentoTribUnb");
            return v;
        }(),
        {{"05", "SHSSHHSH", "Exercício (AAAAMMDD)", 'D'},
         {"06", "SHHSHHSH", "Exercício (AAAAMMDD)", 'E'},
         {"07", "SHHSHHSS", "Exercício (AAAAMM)", 'E'}},
        "lblExercicioUnb",
        "dbeReferenciaTributoUnb",
        {{"pnlReceitaTributoUnb", 'V', "05", false},
         {"psqCodPagGPSUnb", 'V', "07", false},
         {"rgCamaraCompensacaoUnb#2", 'I', "01", false},
         {"rgTipoServicoUnb#0", 'I', "01,02", false},
         {"rgTipoServicoUnb#1", 'I', "01,02", false},
         {"rgTipoServicoUnb#2", 'I', "01,02", false},
         {"rgTipoServicoUnb#3", 'I', "01,02", false},
         {"rgTipoServicoUnb#4", 'I', "04,", false},
         {"rgTipoServicoUnb#5", 'I', "04,", false}}};
    return b;
}

// Used when the payment layout is not "CNAB 240". The "iset" steps fill TIPO_DOCUMENTO or
// CAMPO_LIVRE on a new row only, so that opening a stored row does not change it. There are no tax
// rows and no rules, and the matching line does all the work.
const Banco& BradescoAntigo() {
    static const Banco b{
        {{"01", "only:TabSheet_cc;cap:TabSheet_cc=Crédito em Conta Corrente;iset:TIPO_DOCUMENTO=05"},
         {"02", "only:TabSheet_ChequeOp"},
         {"03", "only:TabSheet_doc;cap:TabSheet_doc=DOC - Documento de Ordem de Crédito"},
         {"05", "only:TabSheet_cc;cap:TabSheet_cc=Crédito em Conta Corrente Real Time"},
         {"07", "only:TabSheet_doc;cap:TabSheet_doc=TED CIP;iset:CAMPO_LIVRE=C"},
         {"08", "only:TabSheet_doc;cap:TabSheet_doc=TED STR"},
         {"31", "pc:TabSheet_terceiro;vis:TabSheet_terceiro;hid:TabSheet_cc;hid:TabSheet_doc;hid:TabSheet_ChequeOp"},
         {"30", "only:TabDDA;cap:TabDDA=Rastreamento de Titulos (DDA);dda"}},
        {},
        {},
        nullptr,
        nullptr,
        {}};
    return b;
}

// The "CNAB 240" counterpart of BradescoAntigo. Codes 45 and 47 share TabPix, which
// HabilitaCamposBanco hides on every run before this table is read, so the sheet appears for these
// two codes only. As at Itaú, 45 opens the key and 47 the QR code; the choice written to the row
// is number 0.
const Banco& Bradesco240() {
    static const Banco b{
        {{"01,02,03,04,05,10,41,43", "only:TabCreditoCCBradesco;show:pnlFavorecidoBradesco;show:pnlDadosFavorecidoBradesco"},
         {"11", "only:TabContasTributosComCodigoBarras;show:pnlFavorecidoBradesco;show:pnlDadosFavorecidoBradesco;layoutB"},
         {"19,30,31", "only:TabDupBancariaBradesco;show:pnlFavorecidoBradesco;show:pnlDadosFavorecidoBradesco;grid"},
         {"16,17,18,22", "only:TabTributoBradesco;show:pnlFavorecidoBradesco;hide:pnlDadosFavorecidoBradesco"},
         {"25,27", "only:TabIpvaBradeco;show:pnlFavorecidoBradesco;hide:pnlDadosFavorecidoBradesco"},
         {"45",
          "pc:TabPix;vis:TabPix;hid:TabCreditoCCBradesco;hid:TabDupBancariaBradesco;hid:TabTributoBradesco;hid:TabIpvaBradeco;"
          "hid:TabContasTributosComCodigoBarras;en:cxDBRG_tipo_chave_pix;en:DBM_chave_pix;dis:DBM_pix_qrcode;"
          "item:cxDBRG_tipo_do_pagamento=0"},
         {"47",
          "pc:TabPix;vis:TabPix;hid:TabCreditoCCBradesco;hid:TabDupBancariaBradesco;hid:TabTributoBradesco;hid:TabIpvaBradeco;"
          "hid:TabContasTributosComCodigoBarras;dis:cxDBRG_tipo_chave_pix;dis:DBM_chave_pix;en:DBM_pix_qrcode;"
          "item:cxDBRG_tipo_do_pagamento=0"}},
        [] {
            // The same ten positions as Itaú, with this bank's names for the last three panels.
            auto v = tributos("Bradesco");
            v.insert(v.end(), {"pnlHonorarioBradesco", "pnlCodigoPagamentoBradesco", "pnlNumReferenciaBradesco"});
            return v;
        }(),
        {{"16", "SHHSHHSHSS", kDD, '-'},
         {"17", "SHHSHHSHHH", kMM, '-'},
         {"18", "SHSSHHSHHH", kDD, '-'},
         {"22", "SSHHSSSSHH", kMM, '-'}},
        "lblExercicioBradesco",
        nullptr,
        {{"dbAgFornBradesco", 'E', "02,10", true},
         {"dbDigAgFornBradesco", 'E', "02,10", true},
         {"dbCcFornBradesco", 'E', "02,10", true},
         {"dbDigCcFornBradesco", 'E', "02,10", true},
         {"lblAgFornBradesco", 'E', "02,10", true},
         {"lblDigAgFornBradesco", 'E', "02,10", true},
         {"lblContaFornBradesco", 'E', "02,10", true},
         {"lblDigContaFornBradesco", 'E', "02,10", true},
         {"rgTipoServicoBradesco#0", 'I', "01,02,03,05,10,41", false},
         {"rgTipoServicoBradesco#1", 'I', "01,02,03,10,41", false},
         {"rgTipoServicoBradesco#2", 'I', "01,02,03,05,10,30,31,41,43", false},
         {"rgTipoServicoBradesco#3", 'I', "16,17,18,19,21,22,25,27", false},
         {"rgTipoServicoBradesco#4", 'I', "01,02,03,04,10,41", false},
         {"rgTipoServicoBradesco#5", 'I', "01,02,03,05,10,41", false},
         {"rgTipoServicoBradesco#6", 'I', "01,02,03,10,41", false},
         {"rgTipoServicoBradesco#7", 'I', "01,02,03,10,41", false},
         // The ninth choice takes the second of its two enabling sets, the one left in force.
         {"rgTipoServicoBradesco#8", 'I', "01,02,03,05,06,10,30,31,41,43", false},
         {"rgTipoServicoDupBradesco#0", 'I', "30,31", false},
         {"rgTipoServicoDupBradesco#1", 'I', "13,30,31", false},
         {"rgTipoServicoDupBradesco#2", 'I', "19,28", false}}};
    return b;
}

// Codes have three digits at this bank, and naLista compares whole texts, so "73" would not match
// "073". The branch panel is visible for 073 alone.
const Banco& Citibank() {
    static const Banco b{
        {{"071,072,073,083", "only:TabCreditoCCCtb;show:pnlFavorecidoCtb;show:pnlDadosFavorecidoCtb"},
         {"081", "only:TabDupBancariaCtb;show:pnlFavorecidoCtb;show:pnlDadosFavorecidoCtb;grid"}},
        {},
        {},
        nullptr,
        nullptr,
        {{"pnlFilialCCCtb", 'V', "073", false}}};
    return b;
}

}  // namespace

// Leaves one sheet of a page control showing. The page control itself is made visible as well,
// since an earlier payment form may have hidden it, and the sheet's tab is shown before the sheet
// is made active. The sheet must sit directly on a PageControl, as its parent is used as one
// without a check.
void TF_Titulo_Pagar_Detalhe_Modalidade::SoAba(const std::string& nome) {
    ui::TabSheet* aba = Aba(nome);
    auto* pc = dynamic_cast<ui::PageControl*>(aba->Parent());
    pc->SetVisible(true);
    for (ui::TabSheet* t : pc->Pages()) t->TabVisible = t == aba;
    pc->SetActivePage(aba);
}

namespace {

// Runs the steps of one line; `legenda` stands for "$" in a caption.
struct Interprete {
    TF_Titulo_Pagar_Detalhe_Modalidade& f;
    std::string legenda;

    // Takes one step apart and carries it out. A condition is stripped first, then the verb ends
    // at the first ':' and the target at the first '='. "cap:TabSheet_doc=TED STR" gives the verb
    // "cap", the target "TabSheet_doc" and the value "TED STR". Steps without a target, such as
    // "grid", have no ':' and leave both other parts empty.
    void passo(std::string p) {
        if (p.rfind("fgts1?", 0) == 0 || p.rfind("fgts0?", 0) == 0) {
            const bool um = f.Numero("PAGAMENTO_FGTS") == 1;
            // Character 4 is the digit of the prefix. For "fgts0?hid:TabTributoBB" with
            // PAGAMENTO_FGTS at 1, `um` is true and the digit is not '1', so the step is dropped.
            // With any other value the two agree and the six characters of the prefix are cut off.
            if (um != (p[4] == '1')) return;
            p = p.substr(6);
        }
        const auto dois = p.find(':');
        const std::string verbo = p.substr(0, dois);
        std::string alvo = dois == std::string::npos ? "" : p.substr(dois + 1);
        std::string valor;
        if (const auto igual = alvo.find('='); igual != std::string::npos) {
            valor = alvo.substr(igual + 1);
            alvo = alvo.substr(0, igual);
        }
        if (verbo == "only") f.SoAba(alvo);
        else if (verbo == "vis") f.Aba(alvo)->TabVisible = true;
        else if (verbo == "hid") f.Aba(alvo)->TabVisible = false;
        else if (verbo == "act") dynamic_cast<ui::PageControl*>(f.Aba(alvo)->Parent())->SetActivePage(f.Aba(alvo));
        else if (verbo == "pc") f.Aba(alvo)->Parent()->SetVisible(true);
        else if (verbo == "show") f.Controle(alvo)->SetVisible(true);
        else if (verbo == "hide") f.Controle(alvo)->SetVisible(false);
        else if (verbo == "en") f.Controle(alvo)->SetEnabled(true);
        else if (verbo == "dis") f.Controle(alvo)->SetEnabled(false);
        else if (verbo == "cap") {
            // Only the first "$" is replaced, and a caption without one is used as it stands.
            if (const auto d = valor.find('$'); d != std::string::npos) valor.replace(d, 1, legenda);
            f.Controle(alvo)->SetCaption(valor);
        } else if (verbo == "set") f.Atribui(alvo, valor);
        else if (verbo == "iset") {
            // A row being edited keeps what it has stored; the default is for a new row.
            if (f.Inserindo()) f.Atribui(alvo, valor);
        } else if (verbo == "item") {
            // Writes the row instead of the control: the field bound to the radio group receives
            // the value of the choice at the given index, counted from 0. The target must
            // therefore be a data-bound radio group.
            auto* rg = f.C<ui::DBRadioGroup>(alvo);
            f.Atribui(rg->DataField(), rg->ItemValue(std::stoi(valor)));
        } else if (verbo == "grid") {
            // The hook is set by InstalaCodigoBarras. Until that has run the step does nothing, so
            // the tables can be applied on a form whose bar-code part is not yet installed.
            if (f.Encaixes.MontaGridBoleto) f.Encaixes.MontaGridBoleto();
        } else if (verbo == "layoutB") {
            if (f.Encaixes.HabilitaLayoutContasTributos) f.Encaixes.HabilitaLayoutContasTributos("B");
        } else if (verbo == "dda") {
            // Panel14 is for a supplier bank that is known and is not 237; an empty bank code
            // hides it.
            const double b = f.Numero("CODIGO_BANCO_FORNECEDOR");
            f.Controle("Panel14")->SetVisible(!f.Vazio("CODIGO_BANCO_FORNECEDOR") && b != 237);
        } else {
            // A misspelt verb in a table stops the run here instead of being passed over. It comes
            // to light only when a code whose line holds the step is chosen.
            throw std::logic_error("passo desconhecido: " + p);
        }
    }

    // Steps are cut at every ';', so a caption or value can never contain one. Empty pieces, such
    // as one left by a doubled ';', are skipped.
    void linha(const char* passos) {
        std::stringstream ss(passos);
        std::string p;
        while (std::getline(ss, p, ';'))
            if (!p.empty()) passo(p);
    }

    // Applies a bank's table to the current code: the first matching line, the first matching tax
    // row, then every rule. A code found in no line leaves the sheets as they were, but the rules
    // still run for it. They set their controls in both directions, which is what undoes the
    // effect of the code chosen before.
    void banco(const Banco& b) {
        const std::string codigo = f.Codigo();
        for (const Linha& l : b.linhas)
            if (naLista(codigo, l.codigos)) {
                linha(l.passos);
                break;
            }
        for (const LinhaTributo& t : b.tributos) {
            if (!naLista(codigo, t.codigos)) continue;
            // Ends at the shorter of the two, so a string with fewer characters than there are
            // panels leaves the remaining panels untouched.
            for (size_t i = 0; i < b.paineisTributo.size() && t.paineis[i]; ++i) {
                if (t.paineis[i] == 'S') f.Controle(b.paineisTributo[i])->SetVisible(true);
                else if (t.paineis[i] == 'H') f.Controle(b.paineisTributo[i])->SetVisible(false);
            }
            if (t.rotulo && b.rotuloExercicio) f.Controle(b.rotuloExercicio)->SetCaption(t.rotulo);
            if (b.referencia && t.referencia != '-') {
                const bool en = t.referencia == 'E';
                f.Controle(b.referencia)->SetEnabled(en);
                // The label's name comes from the edit's by swapping the three-letter prefix:
                // "dbeReferenciaTributoSantander" gives "lblReferenciaTributoSantander". An edit
                // named in `referencia` needs a label named that way.
                const std::string rotulo = std::string("lbl") + (b.referencia + 3);
                f.Controle(rotulo)->SetEnabled(en);
            }
            break;
        }
        for (const Regra& r : b.regras) {
            // An empty code belongs to a list that ends in a comma. The last character is read
            // without a check, so a rule's list must not be empty.
            const bool dentro = naLista(codigo, r.codigos) || (codigo.empty() && std::string(r.codigos).back() == ',');
            const bool v = r.exceto ? !dentro : dentro;
            std::string alvo = r.alvo;
            if (r.tipo == 'I') {
                // "rgTipoServicoBB#0" is split into the group's name and the index 0, and only
                // that choice is switched; the others of the group keep their state unless a rule
                // of their own names them.
                const auto h = alvo.find('#');
                auto* rg = dynamic_cast<ui::RadioGroup*>(f.Controle(alvo.substr(0, h)));
                rg->SetItemEnabled(std::stoi(alvo.substr(h + 1)), v);
            } else if (r.tipo == 'E') {
                f.Controle(alvo)->SetEnabled(v);
            } else {
                f.Controle(alvo)->SetVisible(v);
            }
        }
    }
};

}  // namespace

// Sends each bank to its table or, for 41, 422, 637 and 756, to its own pair of methods, the
// enabling one before the adjusting one. A bank that is not listed changes nothing here, and
// HabilitaCamposBanco still goes on to CaudaComum for it.
void TF_Titulo_Pagar_Detalhe_Modalidade::BancoParte(int banco) {
    Interprete in{*this, ""};
    switch (banco) {
        case 1: in.banco(BancoBrasil()); break;
        case 33: {
            // The caption text is the one chosen in the combo, with the row's DESCRICAO_MODALIDADE
            // in its place while the combo is empty. It has to be set before the table runs,
            // because the "cap" steps read it.
            const std::string lista = C<ui::DBComboBox>("dbFormaLancamentoSantander")->Text();
            in.legenda = lista.empty() ? Texto("DESCRICAO_MODALIDADE") : lista;
            PageControl1->SetActivePage(Aba("TabSantander"));
            in.banco(Santander());
            // The supplier's bank can be changed only when the code is not 01 and the title names
            // no favoured party. With a favoured party, CaudaComum copies that party's bank into
            // the same field of a new row.
            const bool fav = Codigo() != "01" && Titulo("CODIGO_FAVORECIDO").AsFloat() == 0;
            Controle("dbeCodBancoFornSantander")->SetEnabled(fav);
            Controle("psqBancoSantander1")->SetEnabled(fav);
            break;
        }
        case 341: in.banco(Itau()); break;
        case 356: in.banco(Real()); break;
        case 409: in.banco(Unibanco()); break;
        case 237:
            if (leiaute_pagfor != "CNAB 240") {
                in.banco(BradescoAntigo());
                if (NoGrupo(Codigo(), "02, 03, 05, 07, 08, 31, 30")) Controle("PageControl2")->SetVisible(true);
            } else {
                in.banco(Bradesco240());
            }
            break;
        case 41:
            HabilitaCamposBanrisul();
            AjustaModalidadeBanrisul();
            break;
        case 422:
            HabilitaCamposSafra();
            AjustaModalidadeSafra();
            break;
        case 637:
            HabilitaCamposSofisa();
            AjustaModalidadeSofisa();
            break;
        case 745:
            in.banco(Citibank());
            // The branch edit's exit routine is run by hand once the table has settled which sheet
            // shows, and only for the codes that open the credit sheet.
            if (Aba("TabCreditoCCCtb")->TabVisible) dbeFilialCitiBankExit(this);
            break;
        case 756:
            HabilitaCamposSicoob();
            AjustaModalidadeSicoob();
            break;
        default: break;
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::HabilitaCamposBanco() {
    // Both are hidden before the check on the table, so they are also gone when there is no open
    // row. The bank's part comes next and may show them again; the common tail must be last,
    // because it reads which panels are visible to decide what to fill and what to blank.
    Aba("TabPix")->TabVisible = false;
    Controle("pnlObservacao")->SetVisible(false);
    if (!MainTable || !MainTable->Active()) return;
    BancoParte(BancoModalidade());
    CaudaComum();
}

// Tells whether the form chosen shows the favoured party's name (`dados` false) or its person type
// and document (`dados` true). Banks with a single panel or sheet for both give the same answer
// either way. A bank not listed counts as showing them, so CaudaComum blanks nothing for it.
bool TF_Titulo_Pagar_Detalhe_Modalidade::FavorecidoVisivel(int banco, bool dados) const {
    auto vis = [this](const char* n) { return Controle(n)->Visible(); };
    auto aba = [this](const char* n) { return Aba(n)->TabVisible; };
    switch (banco) {
        case 341: return vis(dados ? "pnlDadosFavorecidoItau" : "pnlFavorecidoItau");
        case 237: return leiaute_pagfor != "CNAB 240" ? aba("TabBradesco") : vis("pnlDadosFavorecidoBradesco");
        case 1: return vis(dados ? "pnlDadosFavorecidoBB" : "pnlFavorecidoBB");
        case 33: return vis(dados ? "pnlDadosFavorecidoSantander" : "pnlFavorecidoSantander");
        case 41: return vis("PnlBanrisulFavorecido");
        case 422: return vis("PnlSafraFavorecido");
        case 356: return vis(dados ? "pnlDadosFavorecidoReal" : "pnlFavorecidoReal");
        case 409: return vis(dados ? "pnlDadosFavorecidoUnb" : "pnlFavorecidoUnb");
        case 745: return vis(dados ? "pnlDadosFavorecidoCtb" : "pnlFavorecidoCtb");
        case 399: return aba("TabHSBC");
        case 637: return vis("pnlSofisaFavorecido");
        case 756: return vis("PnlFavorecidoCPF_CNPJSicoob");
        default: return true;
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::CaudaComum() {
    auto vis = [this](const char* n) { return Controle(n)->Visible(); };
    auto aba = [this](const char* n) { return Aba(n)->TabVisible; };
    const bool inserindo = Inserindo();
    // 1. The supplier's name for a favoured party still unnamed.
    if (inserindo && Vazio("RAZAO_SOCIAL_FAVORECIDO") &&
        (vis("pnlFavorecidoBradesco") || vis("pnlFavorecidoBB") || vis("pnlFavorecidoReal") || vis("pnlFavorecidoSantander") ||
         vis("pnlFavorecidoUnb") || vis("pnlFavorecidoCtb") || vis("PnlFavorecidoSicoob") || aba("TabBradesco") ||
         aba("TabBradescoCNAB240") || aba("TabHSBC")))
        Atribui("RAZAO_SOCIAL_FAVORECIDO", Titulo("RAZAO_SOCIAL_FORNECEDOR").AsString());
    // 2. Drawer and payer of an Itaú payment.
    if (vis("pnlFavorecidoItau")) {
        // Reopened on each run, so the payer comes from the local company of the current title.
        // This step also works on a stored row, but it fills only what is empty. The payer's three
        // columns are written together and depend on the name alone: a payer already named keeps
        // its type and document too.
        Q_EmpresaLocal.Close();
        Q_EmpresaLocal.ParamByName("codigo_empresa").SetValue(Titulo("CODIGO_EMPRESA_LOCAL").Value());
        Q_EmpresaLocal.Open();
        if (Vazio("RAZAO_SOCIAL_SACADOR")) Atribui("RAZAO_SOCIAL_SACADOR", Texto("RAZAO_SOCIAL_FAVORECIDO"));
        if (!Q_EmpresaLocal.IsEmpty() && Vazio("RAZAO_SOCIAL_PAGADOR")) {
            Atribui("RAZAO_SOCIAL_PAGADOR", Q_EmpresaLocal.FieldByName("RAZAO_SOCIAL").AsString());
            Atribui("TIPO_PESSOA_PAGADOR", Q_EmpresaLocal.FieldByName("TIPO_PESSOA").AsString());
            Atribui("CNPJ_CPF_PAGADOR", Q_EmpresaLocal.FieldByName("CGC").AsString());
        }
    }
    // 3. The supplier's person type and document.
    if (inserindo && Vazio("CNPJ_CPF_FAVORECIDO") &&
        (aba("TabHSBC") || aba("TabBradesco") || vis("pnlDadosFavorecidoBB") || vis("pnlDadosFavorecidoReal") ||
         vis("pnlDadosFavorecidoUnb") || vis("pnlDadosFavorecidoCtb") || vis("pnlFavorecidoSantander") ||
         vis("pnlFavorecidoBradesco") || vis("PnlFavorecidoSicoob"))) {
        // Type and document go together, and the test on the document alone decides for both, so a
        // type never stands beside another party's number.
        Atribui("TIPO_PESSOA_FAVORECIDO", Titulo("TIPO_PESSOA_FORNECEDOR").AsString());
        Atribui("CNPJ_CPF_FAVORECIDO", Titulo("CGC_FORNECEDOR").AsString());
    }
    // 4.
    if (vis("pnlFavorecidoItau") && Vazio("CNPJ_CPF_SACADOR")) {
        // The drawer takes the document of the favoured party as it stands at this point. Steps 2
        // and 4 both copy before step 5 may replace the favoured party, so moving them changes
        // which party becomes the drawer.
        Atribui("TIPO_PESSOA_SACADOR", Texto("TIPO_PESSOA_FAVORECIDO"));
        Atribui("CNPJ_CPF_SACADOR", Texto("CNPJ_CPF_FAVORECIDO"));
    }
    // 5. A favoured party of the title replaces the supplier.
    if (inserindo && Titulo("CODIGO_FAVORECIDO").AsFloat() != 0) {
        // Pairs of row field and title column. Unlike the steps before, this one does not look at
        // whether the row's field is empty: on each run for a new row, all eight are overwritten
        // with the title's favoured party, including what was typed in the meantime.
        const std::pair<const char*, const char*> pares[] = {
            {"TIPO_PESSOA_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO_CCE"}, {"CNPJ_CPF_FAVORECIDO", "CGC_FAVORECIDO"},
            {"CODIGO_BANCO_FORNECEDOR", "CODIGO_BANCO_FAVORECIDO_CCE"}, {"CODIGO_AGENCIA_FORNECEDOR", "AGENCIA_FAVORECIDO_CCE"},
            {"CONTA_CORRENTE_FORNECEDOR", "CONTA_FAVORECIDO_CCE"},      {"DIGITO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_CCE"},
            {"DIGITO_CONTA_FORNECEDOR", "DIGITO_CONTA_FAVORECIDO_CCE"}, {"RAZAO_SOCIAL_FAVORECIDO", "RAZAO_FAVORECIDO"}};
        for (auto& [campo, coluna] : pares) Atribui(campo, Titulo(coluna).AsString());
    }
    // 6 and 7. Favoured data the chosen payment form does not show is blanked.
    const int banco = BancoModalidade();
    // Runs after the filling steps so that it also removes what they have just put in. A party the
    // form does not show would otherwise be stored without the clerk having seen it.
    if (inserindo && !Vazio("RAZAO_SOCIAL_FAVORECIDO") && !FavorecidoVisivel(banco, false))
        Limpa("RAZAO_SOCIAL_FAVORECIDO");
    if (inserindo && !Vazio("CNPJ_CPF_FAVORECIDO") && !FavorecidoVisivel(banco, true)) {
        // Cleared as a pair, as they were filled.
        Limpa("TIPO_PESSOA_FAVORECIDO");
        Limpa("CNPJ_CPF_FAVORECIDO");
    }
}

}  // namespace payables
