#pragma once
// The three roundings the module uses; they differ and each caller uses the one its original used.
namespace data {

// Round(Valor x 10^Casas) / 10^Casas in extended precision, ties to the even neighbour on the
// binary value: 0.25 -> 0.2, 0.75 -> 0.8, and 0.35 -> 0.3 (its binary value lies below the half).
// Places are limited as in RedondaValores.
double ArredondaValor(int Casas, double Valor);

// Scales by 10^Casas, rounds with the processor's default rounding (ties to even, extended
// precision) and scales back: RedondaValores(0.125, 2) = 0.12. Places beyond what a long double
// can scale by (about 4,931 either way) raise ConversionError.
double RedondaValores(double Vr, int Casas);

// The database's ROUND: decimal, halves away from zero on the value's decimal digits (15
// significant digits, as a number bound to the database arrives): RoundDecimal(2.675, 2) = 2.68.
double RoundDecimal(double value, int places);

}  // namespace data
