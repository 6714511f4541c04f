#pragma once
// The insurer's reply to a registration as its SOAP service sends it: the result text escaped inside
// the response element.
#include <string>

namespace edoctest {

inline std::string envelopeAverbacao(const std::string& retorno) {
    std::string esc;
    for (char ch : retorno) {
        if (ch == '<') esc += "&lt;";
        else if (ch == '>') esc += "&gt;";
        else if (ch == '&') esc += "&amp;";
        else esc += ch;
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body>"
           "<ns1:averbaCTe20Response xmlns:ns1=\"urn:ATMWebSvr\"><return>" +
           esc + "</return></ns1:averbaCTe20Response></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

}  // namespace edoctest
