// Reading the document server's replies: error replies, reply lines by the fields of their request,
// the state letters, the recipient XML and the state descriptions.
#include <gtest/gtest.h>

#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "edoc/server/SituacaoDocumento.h"
#include "tests/edoc/CenarioEdoc.h"

using namespace edoctest;
using namespace edoc::server;

namespace {

// An access key with the model at characters 21-22 and the emission type at character 35.
std::string chave(const std::string& modelo, const std::string& forma) {
    // The parts add up to 44 characters: 2+4+14+2+3+9+1+8+1. modelo must have two characters and
    // forma one, or the positions read from the key shift.
    return "35" "2101" "12345678000190" + modelo + "001" "000000123" + forma + "00001234" "5";
}

// Puts the values in the positional order of an NF-e line. The map is keyed by field name, so
// callers may list them in any order.
std::string linhaNFe(std::map<std::string, std::string> valores) {
    return FakeDocServer::linha(camposPosicionais(Aba::NFe), valores);
}

}  // namespace

// Covers the two ways of testing a reply: validaException throws with the server's text, while
// validaExceptionSemRetornarExcecao only answers yes or no and needs no delimiter.
TEST(EdocRetorno, ExceptionRepliesRaiseTheServersNameAndMessage) {
    try {
        validaException("EXCEPTION|EspdManNFeHandleNotFoundException|Nota inexistente", "|");
        // Reached only if nothing was thrown; without it a silent return would pass the test.
        ADD_FAILURE();
    } catch (const ErroManager& e) {
        EXPECT_STREQ(e.what(), "EspdManNFeHandleNotFoundException Nota inexistente");
    }
    try {
        validaException("exception", "|");
        ADD_FAILURE();
    } catch (const ErroManager& e) {
        // With no delimiter there is no class name to split off. The name stays empty and the
        // whole reply becomes the message, hence the leading space.
        EXPECT_STREQ(e.what(), " exception");
    }
    // The message runs to the end of the reply, delimiters and all.
    EXPECT_THROW(
        {
            try {
                validaException("Exception;EspdX;falhou; tente;de novo", ";");
            } catch (const ErroManager& e) {
                EXPECT_STREQ(e.what(), "EspdX falhou; tente;de novo");
                // Thrown again so that the surrounding EXPECT_THROW still sees the exception after
                // its text has been checked.
                throw;
            }
        },
        ErroManager);
    EXPECT_NO_THROW(validaException("OK", "|"));
    EXPECT_TRUE(validaExceptionSemRetornarExcecao("EXCEPTION|EspdManNFeHandleNotFoundException|Nota inexistente"));
    EXPECT_TRUE(validaExceptionSemRetornarExcecao("exception"));
    EXPECT_FALSE(validaExceptionSemRetornarExcecao("OK"));
}

TEST(EdocRetorno, SituationWordsBecomeStateLetters) {
    // The scenario is built because LeituraRetorno is used here without a descricao of its own.
    // The tests that supply one do without it.
    CenarioEdoc c;
    struct Caso {
        // The first four are inputs: the situation word and reason of the line, then the model and
        // emission type that go into the access key.
        std::string situacao, motivo, modelo, forma;
        Aba aba;
        // The expected state: a letter, or the situation word itself when no rule applies to it.
        std::string estado;
        bool epec;
        // Appended to the envemail value, which puts text such as " EPEC " into the line outside
        // the reason and the situation.
        std::string extra = "";
    };
    // The reason can outrank the situation word. "Lote em processamento" turns AUTORIZADA into P,
    // and a reason containing "autorizado" turns REJEITADA or RECEBIDA into P. A REJEITADA without
    // such a phrase is D, and a RECEBIDA without one keeps its word.
    const Caso casos[] = {
        {"REJEITADA", "Rejeicao: Duplicidade de NF-e", "55", "1", Aba::NFe, "P", false},
        {"rejeitada", "rejeição: duplicidade de nf-e", "55", "1", Aba::NFe, "P", false},
        {"REJEITADA", "Rejeicao: CNPJ do emitente invalido", "55", "1", Aba::NFe, "D", false},
        {"REJEITADA", "", "55", "1", Aba::NFe, "D", false},
        {"REJEITADA", "Uso AUTORIZADO", "55", "1", Aba::NFe, "P", false},
        {"INUTILIZADA", "", "55", "1", Aba::NFe, "D", false},
        {"RECEBIDA", "", "55", "1", Aba::NFe, "RECEBIDA", false},
        {"RECEBIDA", "Autorizado o uso", "55", "1", Aba::NFe, "P", false},
        {"AUTORIZADA", "", "55", "1", Aba::NFe, "A", false},
        {"CANCELADA", "", "55", "1", Aba::NFe, "C", false},
        {"DENEGADA", "", "55", "1", Aba::NFe, "G", false},
        {"ENCERRADA", "", "58", "1", Aba::MDFe, "E", false},
        {"ENVIADA", "", "55", "1", Aba::NFe, "ENVIADA", false},
        {"AUTORIZADA", "Lote em processamento", "55", "1", Aba::NFe, "P", false},
        // The words in any case; a word of another spelling, or a phrase that allows none, is kept as written.
        {"Cancelada", "", "55", "1", Aba::NFe, "C", false},
        {"encerrada", "", "58", "1", Aba::MDFe, "E", false},
        {"Denegada", "", "55", "1", Aba::NFe, "G", false},
        {"Inutilizada", "Uso autorizado", "55", "1", Aba::NFe, "Inutilizada", false},
        {"AUTORIZADO", "", "55", "1", Aba::NFe, "AUTORIZADO", false},
        {"REJEITADAS", "", "55", "1", Aba::NFe, "REJEITADAS", false},
        {"Recebida", "", "55", "1", Aba::NFe, "Recebida", false},
        {"REJEITADA", "Rejeicao: Existe CT-e ja autorizado", "57", "1", Aba::CTe, "P", false},
        // EPEC: an NF-e sent in EPEC (character 35 "4"), or a line that says so.
        {"RECEBIDA", "", "55", "4", Aba::NFe, "P", true},
        {"REJEITADA", "", "55", "4", Aba::NFe, "P", true},
        {"RECEBIDA", "", "65", "4", Aba::NFe, "RECEBIDA", false},
        {"RECEBIDA", "", "55", "1", Aba::NFe, "P", true, " EPEC "},
        // The date-time rejection of an MDF-e keeps it in processing; elsewhere it is a rejection.
        {"REJEITADA", "Rejeicao: Data de emissao POSTERIOR A DATA/HORA de recebimento", "58", "1", Aba::MDFe, "P", false},
        {"REJEITADA", "Rejeicao: Data de emissao POSTERIOR A DATA/HORA de recebimento", "55", "1", Aba::NFe, "D", false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.situacao + " / " + k.motivo + " / " + k.modelo + k.forma);
        // The same field list builds the line and reads it, so a wrong state comes from the rules
        // and not from shifted fields.
        LeituraRetorno l{"|", camposPosicionais(k.aba), k.aba};
        const std::string linha = FakeDocServer::linha(camposPosicionais(k.aba),
                                                       {{"nprotenvio", "135210000000001"},
                                                        {"chave", chave(k.modelo, k.forma)},
                                                        {"cstat", "100"},
                                                        {"xmotivo", k.motivo},
                                                        {"situacao", k.situacao},
                                                        {"envemail", "N" + k.extra}});
        const edoc::TRetornoManager r = lerRetornoManager(linha, 10, l);
        EXPECT_EQ(r.situacao, k.estado);
        EXPECT_EQ(r.EPEC, k.epec);
        // Model and emission type are cut out of the access key; the line has no fields for them.
        EXPECT_EQ(r.modeloDocumento, k.modelo);
        EXPECT_EQ(r.formaEmissao, k.forma);
    }
}

TEST(EdocRetorno, AnNFeBatchLineFillsTheRecordFieldByField) {
    CenarioEdoc c;
    const std::string key = chave("55", "1");
    const std::string linha = linhaNFe({{"nprotenvio", "135210000000001"},
                                        {"chave", key},
                                        {"cstat", "100"},
                                        {"xmotivo", "Autorizado o uso da NF-e"},
                                        {"situacao", "AUTORIZADA"},
                                        {"envemail", "S"},
                                        {"email", "compras@cliente.com.br"},
                                        {"dtCancelamento", ""},
                                        {"dtAutorizacao", "04/01/2021 10:11:12"},
                                        {"nnf", "123"},
                                        {"serie", "1"},
                                        {"nprotcanc", ""},
                                        {"xmldestinatario", "123456789<nfeProc versao=\"4.00\"><NFe/></nfeProc>lixo"}});
    // Given only a delimiter, the reading uses the positional NF-e fields and the NF-e rules.
    const edoc::TRetornoManager r = lerRetornoManager(linha, 42, LeituraRetorno{"|"});
    EXPECT_EQ(r.id_documento, 42);
    EXPECT_EQ(r.protocolo, "135210000000001");
    EXPECT_EQ(r.chaveAcesso, key);
    // The check digit is the last character of the key.
    EXPECT_EQ(r.digitoChaveAcesso, "5");
    EXPECT_EQ(r.modeloDocumento, "55");
    EXPECT_EQ(r.formaEmissao, "1");
    EXPECT_EQ(r.codigoRetorno, "100");
    EXPECT_EQ(r.descricaoRetorno, "Autorizado o uso da NF-e");
    // The reason contains "Autorizado", yet the state is A: that phrase leads to P for a rejected
    // or received document, not for an authorised one.
    EXPECT_EQ(r.situacao, "A");
    // descricaoSituacao is the text for the letter A. It happens to equal the word in the line,
    // but is not copied from it.
    EXPECT_EQ(r.descricaoSituacao, "AUTORIZADA");
    EXPECT_EQ(r.eMailEnviado, "S");
    EXPECT_EQ(r.destinatariosEmail, "compras@cliente.com.br");
    EXPECT_EQ(r.dataCancelamento, "");
    EXPECT_EQ(r.dataAutorizacao, "04/01/2021 10:11:12");
    EXPECT_EQ(r.numero_documento, "123");
    EXPECT_EQ(r.serie_documento, "1");
    EXPECT_EQ(r.protocoloCancelamento, "");
    // The nine characters before the XML and anything after its closing tag are dropped, here
    // "123456789" and "lixo".
    EXPECT_EQ(r.xmlDestinatario, "<nfeProc versao=\"4.00\"><NFe/></nfeProc>");
    EXPECT_FALSE(r.EPEC);
    // The batch consult of the table reads the same record by its own Campos list.
    const auto porNome =
        lerRetornoManager(linha, 42, LeituraRetorno{"|", camposDaConsulta(endpoint("nfe.consulta.lote"))});
    // Both readings must agree, which holds only while the endpoint's Campos list and the
    // positional list keep the same order.
    EXPECT_EQ(porNome.serie_documento, r.serie_documento);
    EXPECT_EQ(porNome.xmlDestinatario, r.xmlDestinatario);
    EXPECT_EQ(porNome.situacao, r.situacao);
}

TEST(EdocRetorno, AShortLineLeavesTheLaterFieldsEmpty) {
    CenarioEdoc c;
    const edoc::TRetornoManager r =
        lerRetornoManager("1352|" + chave("55", "1") + "|100|ok|AUTORIZADA|S|a@b.com|||123|1", 1, LeituraRetorno{"|"});
    // The line stops after 11 of the 13 fields, so number and series are still read while the
    // cancellation protocol and the XML stay empty.
    EXPECT_EQ(r.numero_documento, "123");
    EXPECT_EQ(r.serie_documento, "1");
    EXPECT_EQ(r.protocoloCancelamento, "");
    EXPECT_EQ(r.xmlDestinatario, "");
    EXPECT_EQ(r.situacao, "A");
    // Only protocol and key are present. An empty situation must give an empty state and an empty
    // description, not a default letter.
    const edoc::TRetornoManager curta = lerRetornoManager("1352|" + chave("55", "1"), 1, LeituraRetorno{"|"});
    EXPECT_EQ(curta.protocolo, "1352");
    EXPECT_EQ(curta.chaveAcesso, chave("55", "1"));
    EXPECT_EQ(curta.codigoRetorno, "");
    EXPECT_EQ(curta.serie_documento, "");
    EXPECT_EQ(curta.situacao, "");
    EXPECT_EQ(curta.descricaoSituacao, "");
    // The key consult ends with the cancellation protocol, which takes the rest of the line.
    const auto porChave = lerRetornoManager("1|" + chave("55", "1") + "|101|Cancelamento|CANCELADA|N||d|a|9|2|1352|x|y", 1,
                                            LeituraRetorno{"|", camposDaConsulta(endpoint("nfe.consulta.chave"))});
    // Eleven fields come before this one. As the last in the list it is not split further, so the
    // two delimiters in "1352|x|y" stay in the value.
    EXPECT_EQ(porChave.protocoloCancelamento, "1352|x|y");
    EXPECT_EQ(porChave.situacao, "C");
}

// An MDF-e line has its own field names and order, so the names sent in the request have to be
// passed on to the reading.
TEST(EdocRetorno, ARepliesFieldsAreReadByTheNamesOfItsRequest) {
    CenarioEdoc c;
    const std::vector<std::string> campos = camposDaConsulta(endpoint("mdfe.consulta.chave"));
    ASSERT_EQ(campos.size(), 14u);
    const std::string linha = FakeDocServer::linha(campos, {{"nprotenvio", "958210000000001"},
                                                            {"chave", chave("58", "1")},
                                                            {"motivo", "Autorizado o uso do MDF-e"},
                                                            {"situacao", "AUTORIZADA"},
                                                            {"envemail", "N"},
                                                            {"dtAutorizacao", "05/01/2021 08:00:00"},
                                                            {"nmdf", "77"},
                                                            {"serie", "1"},
                                                            {"dtEncerramento", "06/01/2021 18:00:00"},
                                                            {"nprotenc", "958210000000002"},
                                                            {"nlote", "31"}});
    const edoc::TRetornoManager r = lerRetornoManager(linha, 3, LeituraRetorno{"|", campos, Aba::MDFe});
    EXPECT_EQ(r.situacao, "A");
    // The field called motivo here fills the same member as xmotivo does for an NF-e.
    EXPECT_EQ(r.descricaoRetorno, "Autorizado o uso do MDF-e");
    // This consult asks for no cstat, so the return code stays empty instead of taking the value
    // of a neighbouring field.
    EXPECT_EQ(r.codigoRetorno, "");
    // nmdf fills the document number as nnf does for an NF-e, and nlote, 31 in this line, does not
    // disturb it.
    EXPECT_EQ(r.numero_documento, "77");
    EXPECT_EQ(r.dataEncerramento, "06/01/2021 18:00:00");
    EXPECT_EQ(r.protocoloEncerramento, "958210000000002");
    // By position the situation word would land in the reason and nothing would read as authorised.
    const edoc::TRetornoManager posicional = lerRetornoManager(linha, 3, LeituraRetorno{"|", camposPosicionais(Aba::MDFe), Aba::MDFe});
    EXPECT_NE(posicional.situacao, "A");
    EXPECT_EQ(posicional.descricaoRetorno, "AUTORIZADA");
}

TEST(EdocRetorno, TheRecipientXmlIsCutAfterItsClosingTagOrNotKeptAtAll) {
    CenarioEdoc c;
    const std::string nfe = "123456789<nfeProc><NFe/></nfeProc>\r\n";
    const std::string cte = "123456789<cteProc><CTe/></cteProc>xyz";
    // Builds a line whose 13th field is campo, the place of the recipient XML in the positional
    // list, and returns only what the reading kept of it.
    auto xml = [](const std::string& campo, Aba aba) {
        return lerRetornoManager("1|" + chave(aba == Aba::CTe ? "57" : "55", "1") + "|100|ok|AUTORIZADA|N||||1|1||" + campo,
                                 1, LeituraRetorno{"|", camposPosicionais(aba), aba})
            .xmlDestinatario;
    };
    // Nine characters go from the front and the line break after the closing tag from the end.
    EXPECT_EQ(xml(nfe, Aba::NFe), "<nfeProc><NFe/></nfeProc>");
    EXPECT_EQ(xml(cte, Aba::CTe), "<cteProc><CTe/></cteProc>");
    EXPECT_EQ(xml(cte, Aba::NFe), "");  // an NF-e tab looks for the NF-e's closing tag
    // Without a closing tag the XML is incomplete, so nothing is kept rather than a fragment.
    EXPECT_EQ(xml("123456789<nfeProc><NFe>", Aba::NFe), "");
    EXPECT_EQ(xml("   ", Aba::NFe), "");
    // The second argument is the text that ends the XML, and it is included in the result. It may
    // also be a self-closing tag that is the whole document.
    EXPECT_EQ(cortaXml("123456789<procEventoNFe/>", "<procEventoNFe/>"), "<procEventoNFe/>");
    // Eight characters are fewer than the nine to be skipped, and the result is empty instead of a
    // range error.
    EXPECT_EQ(cortaXml("12345678", "</nfeProc>"), "");
}

TEST(EdocRetorno, StateDescriptionsOfTheManagerAndTheListsUnchanged) {
    CenarioEdoc c;
    std::set<std::string> textos;
    for (const char* letra : {"D", "P", "A", "G", "C", "E"}) {
        const std::string t = descricaoSituacaoNFe(letra);
        EXPECT_FALSE(t.empty()) << letra;
        // A description equal to its letter would mean that the letter has no text of its own.
        EXPECT_NE(t, letra);
        textos.insert(t);
    }
    // A set drops duplicates, so six entries prove that the six letters have six different
    // descriptions.
    EXPECT_EQ(textos.size(), 6u);
    EXPECT_EQ(descricaoSituacaoNFe("A"), "AUTORIZADA");
    EXPECT_EQ(descricaoSituacaoNFe("P"), "EM PROCESSAMENTO");
    // Asks the database function directly. Its text depends on the type as well as the letter: A
    // is AUTORIZADA for NF but ABERTA for NE.
    auto lista = [&](const char* letra, const char* tipo) {
        return c.s().scalar("SELECT KORVA_NFE.DESCRICAO_SITUACAO(:S, :T) FROM DUAL", {{"S", letra}, {"T", tipo}}).asString();
    };
    EXPECT_EQ(lista("A", "NF"), "AUTORIZADA");
    EXPECT_EQ(lista("D", "NF"), "DIGITAÇÃO");
    EXPECT_EQ(lista("A", "NE"), "ABERTA");
    EXPECT_EQ(lista("D", "NE"), "DIVERGÊNCIAS");
    EXPECT_EQ(lista("X", "NE"), "FECHADA");
    // The NFS-e tab shows the letter itself.
    const auto nfse = lerRetornoManager("1|abc|100|ok|AUTORIZADA", 1, LeituraRetorno{"|", camposPosicionais(Aba::NFSe), Aba::NFSe});
    EXPECT_EQ(nfse.descricaoSituacao, "A");
}

// The description is looked up after the fields are read and the state is set, so an error there
// must not cost the caller the record.
TEST(EdocRetorno, AFailureWhileReadingKeepsWhatWasReadAndSaysSo) {
    LeituraRetorno l{"|"};
    // The return type is spelled out because the body only throws. It would otherwise be deduced
    // as void, which does not fit a function returning a string.
    l.descricao = [](const std::string&) -> std::string { throw std::runtime_error("ORA-00942: tabela inexistente"); };
    edoc::TRetornoManager r;
    try {
        // This form fills a record owned by the caller. A returned record would be lost when the
        // exception leaves the function.
        lerRetornoManager("1352|" + chave("55", "1") + "|100|ok|AUTORIZADA", 9, l, r);
        ADD_FAILURE();
    } catch (const ErroManager& e) {
        // The fixed warning comes first, then a carriage return and the text of the original
        // error.
        EXPECT_STREQ(e.what(), "Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! \r"
                               "ORA-00942: tabela inexistente");
    }
    EXPECT_EQ(r.protocolo, "1352");
    EXPECT_EQ(r.situacao, "A");
    EXPECT_EQ(r.id_documento, 9);
}

TEST(EdocRetorno, AKindMayBringItsOwnStatePolicy) {
    LeituraRetorno l{"|"};
    // A policy replaces the standard choice of state. This one settles its own case first and
    // hands the rest to situacaoManager.
    l.politica = [](const edoc::TRetornoManager& r, Aba) {
        return r.descricaoRetorno.find("ENVIADA") != std::string::npos ? std::string("P") : situacaoManager(r, Aba::Outra);
    };
    l.descricao = [](const std::string& s) { return "estado " + s; };
    // The reason contains "ENVIADA", so the policy answers P although the situation is REJEITADA.
    // With the reason "x" the next line falls through to the standard rule and gets D.
    EXPECT_EQ(lerRetornoManager("1|k|100|Nota ENVIADA|REJEITADA", 1, l).situacao, "P");
    EXPECT_EQ(lerRetornoManager("1|k|100|x|REJEITADA", 1, l).situacao, "D");
    // descricao receives the letter the policy chose, not the word from the line.
    EXPECT_EQ(lerRetornoManager("1|k|100|x|REJEITADA", 1, l).descricaoSituacao, "estado D");
}

// The reading looks its texts up by their rarest bytes and its field names up once per request:
// names in any case, texts at either end of the line or field, false starts just before them.
TEST(EdocRetorno, NamesAndTextsAreFoundWhereverTheyLie) {
    // Reads a line by any field list and delimiter. Returning the state unchanged as its
    // description keeps the database out of these checks.
    auto le = [](const std::string& linha, const std::vector<std::string>& campos, const std::string& d = "|") {
        LeituraRetorno l{d, campos};
        l.descricao = [](const std::string& s) { return s; };
        return lerRetornoManager(linha, 1, l);
    };
    const std::string key = chave("55", "1");
    const edoc::TRetornoManager r = le("1352|" + key + "|31|Autorizado|autorizada|x|123456789<nfeProc/></nfeProc>",
                                       {"NProtEnvio", "CHAVE", "nlote", "XMotivo", "Situacao", "xmldestinatario_e_mais", "XmlDestinatario"});
    EXPECT_EQ(r.protocolo, "1352");
    EXPECT_EQ(r.chaveAcesso, key);
    // The value 31 belongs to nlote, which must not be taken for the return code.
    EXPECT_EQ(r.codigoRetorno, "");
    EXPECT_EQ(r.descricaoRetorno, "Autorizado");
    EXPECT_EQ(r.situacao, "A");
    // The list also has xmldestinatario_e_mais, whose value is "x". A field name has to match in
    // full, so only the last field supplies the XML.
    EXPECT_EQ(r.xmlDestinatario, "<nfeProc/></nfeProc>");
    // A delimiter of several bytes, one of them alone inside a field.
    const edoc::TRetornoManager d = le("1352#|#a|b#|#100", {"nprotenvio", "xmotivo", "cstat"}, "#|#");
    EXPECT_EQ(d.protocolo, "1352");
    // Only the full three-byte delimiter separates fields, so the single | between a and b stays
    // in the value.
    EXPECT_EQ(d.descricaoRetorno, "a|b");
    EXPECT_EQ(d.codigoRetorno, "100");
    // The XML ends at the first closing tag, past one that only begins like it.
    const std::vector<std::string> soXml = {"chave", "xmldestinatario"};
    EXPECT_EQ(le(key + "|123456789<nfeProc>P</nfeProcX></nfeProc><nfeProc></nfeProc>", soXml).xmlDestinatario,
              "<nfeProc>P</nfeProcX></nfeProc>");
    // The closing tag lacks its last character, so it does not count and no XML is kept.
    EXPECT_EQ(le(key + "|123456789<nfeProc></nfeProc", soXml).xmlDestinatario, "");
    // " EPEC " anywhere in the line, its last bytes included; not a near miss; not asked of another model.
    EXPECT_TRUE(le(key + "|123456789<nfeProc></nfeProc>  EPEC ", soXml).EPEC);
    // The mark may come before the key in the line, so the answer cannot depend on the key having
    // been read first.
    EXPECT_TRUE(le(" EPEC |" + key, {"xmotivo", "chave"}).EPEC);
    // The space after the word is part of the text searched for; without it the line does not
    // count as EPEC.
    EXPECT_FALSE(le(key + "|123456789<nfeProc></nfeProc> EPEC", soXml).EPEC);
    EXPECT_FALSE(le(key + "|x EPEX EPE EPEC_", soXml).EPEC);
    // The mark is the same, but the key says model 57, and EPEC is only considered for model 55.
    EXPECT_FALSE(le(chave("57", "1") + "| EPEC ", soXml).EPEC);
    // No mark is needed when the key itself has emission type 4.
    EXPECT_TRUE(le(chave("55", "4"), {"chave"}).EPEC);
}

TEST(EdocRetorno, TheReasonsPhrasesAreFoundInAnyCaseAndAnyPlace) {
    // Calls the state rules directly with just a situation and a reason, so the reading of lines
    // plays no part. The key stays empty.
    auto estado = [](const std::string& situacao, const std::string& motivo, Aba aba = Aba::NFe) {
        edoc::TRetornoManager r;
        r.situacao = situacao;
        r.descricaoRetorno = motivo;
        return situacaoManager(r, aba);
    };
    EXPECT_EQ(estado("REJEITADA", "indevido"), "P");  // the shortest phrase, the whole reason
    EXPECT_EQ(estado("REJEITADA", "Rejeicao: uso InDeViDo"), "P");
    // One letter short of the phrase, so the rejection stands and gives D.
    EXPECT_EQ(estado("REJEITADA", "Rejeicao: uso indevid"), "D");
    // The first word breaks off just before the end of the phrase. The search has to go on after
    // that false start to find the complete one; the next case has no complete one and gives D.
    EXPECT_EQ(estado("REJEITADA", "DUPLICIDAD DUPLICIDADE"), "P");
    EXPECT_EQ(estado("REJEITADA", "DUPLICIDAD DUPLICIDAD"), "D");
    // The phrase ends exactly at the end of the reason, which a search stopping one byte early
    // would miss.
    EXPECT_EQ(estado("REJEITADA", "lote em processamentO"), "P");
    EXPECT_EQ(estado("REJEITADA", "existe ct-e ja autorizado"), "P");
    EXPECT_EQ(estado("RECEBIDA", "AUTORIZAD AUTORIZADO"), "P");
    // No complete phrase is found, and RECEBIDA has no letter of its own, so the word comes back
    // as it was.
    EXPECT_EQ(estado("RECEBIDA", "AUTORIZAD"), "RECEBIDA");
    // The date-time phrase counts only on the MDF-e tab. The same reason on the NF-e tab below is
    // an ordinary rejection, D.
    EXPECT_EQ(estado("Rejeitada", "Data POSTERIOR a data/hora", Aba::MDFe), "P");
    EXPECT_EQ(estado("Rejeitada", "Data POSTERIOR a data/hora", Aba::NFe), "D");
    // The phrase starts after 300 other characters, so the whole reason must be searched whatever
    // its length. It also outranks the situation, which alone would give A.
    EXPECT_EQ(estado("autorizada", std::string(300, 'a') + "duplicidade"), "P");  // longer than a reason's room
    EXPECT_EQ(estado("CANCELADA", ""), "C");
    // The word is found in any case and anywhere in the reply, not just at its start.
    EXPECT_TRUE(validaExceptionSemRetornarExcecao("OK|eXcEpTiOn|x"));
    // The doubled E is a false start: the word begins at the second character and must still be
    // found.
    EXPECT_TRUE(validaExceptionSemRetornarExcecao("EEXCEPTION"));
    // One letter short is not an exception reply, and neither is an empty one.
    EXPECT_FALSE(validaExceptionSemRetornarExcecao("EXCEPTIO"));
    EXPECT_FALSE(validaExceptionSemRetornarExcecao(""));
}
