-- Schema KORVA_PCP: tables arrive with the screens that use them.
-- Production lots shipped with orders (production and expiry dates of the trip's items)
CREATE TABLE KORVA_PCP.LOTE_ENTRADA (
  ID_LOTE_ENTRADA NUMBER(15) PRIMARY KEY,
  DATA_PRODUCAO DATE,
  DATA_VALIDADE DATE);
