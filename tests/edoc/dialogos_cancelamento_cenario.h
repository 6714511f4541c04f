/*
 * Builds a pair of databases for one test and reads the result of box transfers back as short
 * strings. The constructor writes a schema image to a temporary file, attaches it to the local
 * session and seeds the same customers and products on both sides. A test then adds orders, their
 * items and the boxes of those items, in that order, since each row carries the key of the one
 * before. SQL is written once with a '#' after each table name, and the side passed in decides
 * what it becomes. The reading methods join rows with spaces, so one string comparison checks both
 * content and order.
 */
#pragma once
// Sales orders on both sides for the box transfers: the local database of CenarioEdoc and a master
// database on a file attached under the link MASTER, with the real schema on both. Rows are written
// through the local session (table@MASTER for the master's).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "database/TestDatabase.h"
#include "database/routines/PkgItemPedidoLote.h"
#include "platform/db/Session.h"
#include "tests/edoc/CenarioEdoc.h"

namespace edoctest {

enum class Lado { Local, Master };

struct CenarioCaixas {
    CenarioEdoc c;
    std::filesystem::path dir;
    std::string master;

    // The image has to be on disk before the link is attached, and the link must exist before the
    // loop below writes through it.
    CenarioCaixas() {
        static int n = 0;
        // Process id plus a counter keep the folders apart: the second scenario of process 4711
        // gets zv_caixas_4711_2, so neither later tests nor parallel runs share a file.
        dir = std::filesystem::temp_directory_path() /
              ("zv_caixas_" + std::to_string(getpid()) + "_" + std::to_string(++n));
        std::filesystem::create_directories(dir);
        master = (dir / "master.db").string();
        database::TestDatabase::writeImage(master);
        c.s().attachLink("MASTER", master);
        // The recorded calls are reached through free functions, not through this object, so calls
        // left by an earlier test would otherwise show up in chamadas().
        database::routines::limpaChamadasRegistradas();
        c.empresa(1, ParametrosEmpresa{});
        for (Lado l : {Lado::Local, Lado::Master}) {
            for (auto [codigo, nome] : {std::pair{10, "Cliente Origem"}, {20, "Cliente Destino"}, {30, "Cliente Outro"}})
                exec(l, "INSERT INTO KORVA_FIN.CLIENTE# (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (:C, :N)",
                     {{"C", codigo}, {"N", nome}});
            // Each product has two numbers: the sequence (1001) is the key that items and boxes
            // refer to, the code (101) is what a user types in the transfer form.
            for (auto [seq, codigo, nome] : {std::tuple{1001, 101, "Picanha"}, {1002, 102, "Alcatra"},
                                             {1009, 109, "Fraldinha"}, {2000, 200, "Kit Churrasco"},
                                             {2100, 210, "Kit Bovino"}, {2200, 220, "Contra File"},
                                             {2300, 230, "Bife Ancho"}})
                exec(l,
                     "INSERT INTO KORVA_VEN.PRODUTO# (CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_MATERIAL)"
                     " VALUES (:C, :S, :N, :C)",
                     {{"C", codigo}, {"S", seq}, {"N", nome}});
        }
    }
    // The error_code overload reports a failed removal instead of throwing, which inside a
    // destructor would end the program.
    ~CenarioCaixas() {
        std::error_code e;
        std::filesystem::remove_all(dir, e);
    }

    db::Session& s() { return c.s(); }
    // Replaces each '#', so "PEDIDO#" becomes "PEDIDO@MASTER" or plain "PEDIDO". The loop ends
    // because neither replacement contains '#'. A '#' meant as data must go in as a parameter, or
    // it is replaced too.
    static std::string em(Lado l, std::string sql) {
        for (size_t p; (p = sql.find('#')) != std::string::npos;) sql.replace(p, 1, l == Lado::Master ? "@MASTER" : "");
        return sql;
    }
    void exec(Lado l, const std::string& sql, const db::Params& p = {}) { s().execute(em(l, sql), p); }
    long long conta(Lado l, const std::string& sql, const db::Params& p = {}) {
        return s().scalar(em(l, sql), p).asInt();
    }

    // A manifest or category of 0 means none and is stored as an empty value, not as the number 0.
    void pedido(Lado l, int seq, const char* situacao, int cliente, int romaneio = 0, int categoria = 0) {
        exec(l,
             "INSERT INTO KORVA_VEN.PEDIDO# (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO, CODIGO_CLIENTE,"
             " SEQUENCIAL_ROMANEIO, SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (:P, 1, :S, :C, :R, :K)",
             {{"P", seq}, {"S", situacao}, {"C", cliente},
              {"R", romaneio ? db::Value(romaneio) : db::Value()}, {"K", categoria ? db::Value(categoria) : db::Value()}});
    }
    // Mode "L" is the one the invoice selection counts as reader items; a test wanting an item
    // outside that count must pass another mode.
    void item(Lado l, int seq, int pedido, int produto, const char* modo = "L") {
        exec(l,
             "INSERT INTO KORVA_VEN.ITEM_PEDIDO# (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,"
             " MODO_EMBARQUE, EXPEDIDO, QUANTIDADE_EXPEDIDO) VALUES (:I, :P, :S, :M, 0, 0)",
             {{"I", seq}, {"P", pedido}, {"S", produto}, {"M", modo}});
    }
    // The product is stored on the box as well as on its item, and nothing here ties the two: a
    // test that changes one has to change the other.
    void caixa(Lado l, int id, int item, const std::string& numero, int produto, double quantidade = 1) {
        exec(l,
             "INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE# (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA,"
             " SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, ID_LOTE) VALUES (:I, :IT, :N, :S, :Q, 20, 77)",
             {{"I", id}, {"IT", item}, {"N", numero}, {"S", produto}, {"Q", quantidade}});
    }
    // The box numbers of an order's items on one side, in number order.
    std::string caixasDo(Lado l, int pedido) {
        std::string out;
        for (auto& r : s().query(em(l, "SELECT L.NUMERO_CAIXA FROM KORVA_VEN.ITEM_PEDIDO_LOTE# L, KORVA_VEN.ITEM_PEDIDO# I"
                                       " WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO"
                                       " AND I.SEQUENCIAL_PEDIDO = :P ORDER BY L.NUMERO_CAIXA"),
                                 {{"P", pedido}})
                          .rows)
            out += (out.empty() ? "" : " ") + r[0].asString();
        return out;
    }
    // The control rows: "box:origin>destination", in id order.
    std::string controles() {
        // No '#' in this statement: the control rows are read from the local side only.
        std::string out;
        for (auto& r : s().query("SELECT NUMERO_CAIXA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO"
                                 " FROM KORVA_VEN.CONTROLE_ETIQUETA ORDER BY ID_CONTROLE_ETIQUETA")
                          .rows)
            out += (out.empty() ? "" : " ") + r[0].asString() + ":" + std::to_string(r[1].asInt()) + ">" +
                   std::to_string(r[2].asInt());
        return out;
    }
    // The recorded package and replication calls: "ROUTINE@side(key)".
    static std::string chamadas() {
        std::string out;
        for (auto& ch : database::routines::chamadasRegistradas()) {
            std::string r = ch.rotina;
            if (r == "ENABLE_REPLICATION_MODE") r = "enable";
            else if (r == "DISABLE_REPLICATION_MODE") r = "disable";
            else if (r == "ATUALIZA_ITEM_PEDIDO") r = "item";
            else if (r == "ATUALIZA_CONSIST_ITEM_RECEPCAO") r = "consist";
            // The side and the key are left out when empty or 0, so an ATUALIZA_ITEM_PEDIDO call
            // on MASTER with key 11 reads "item@MASTER(11)", while one without either reads just
            // "item".
            out += (out.empty() ? "" : " ") + r + (ch.lado.empty() ? "" : "@" + ch.lado);
            if (ch.chave != 0) out += "(" + std::to_string(static_cast<long long>(ch.chave)) + ")";
        }
        return out;
    }
};

}  // namespace edoctest
