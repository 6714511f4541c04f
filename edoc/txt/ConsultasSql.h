#pragma once
// Formatting pieces the mode queries share, as SQL text.

// Amounts and rates with two decimals, quantities and unit values with four, weights with three.
#define ZV_V2 "'FM999999999990.00'"
#define ZV_V4 "'FM999999999990.0000'"
#define ZV_V3 "'FM999999999990.000'"
// The telephone's digits padded with blanks to eleven, the first character dropped: the last ten.
#define ZV_FONE(x) "REPLACE(SUBSTR(LPAD(KORVA.SO_NUMERO(" x "), 11, ' '), 2), ' ', '')"
// The last two of a three-digit tax situation.
#define ZV_SIT3(x) "SUBSTR(LPAD(TRIM(" x "), 3, '0'), 2, 2)"
#define ZV_SIT2(x) "LPAD(TRIM(" x "), 2, '0')"
#define ZV_TAG_PIS(x)                                                                                              \
    "DECODE(" ZV_SIT2(x) ", '01', '02', '02', '02', '03', '03', '04', '04', '06', '04', '07', '04', '08', '04',"     \
                         " '09', '04', '99', '05', '04')"
// Two decimals with "." for thousands and "," for decimals (1.234,56).
#define ZV_BR(x) "REPLACE(REPLACE(REPLACE(TO_CHAR(" x ", 'FM999,999,999,990.00'), ',', '#'), '.', ','), '#', '.')"
// The same with four groups before the decimals (999.999.999.999,99).
#define ZV_BR15(x) "REPLACE(REPLACE(REPLACE(TO_CHAR(" x ", 'FM999,999,999,999,990.00'), ',', '#'), '.', ','), '#', '.')"
