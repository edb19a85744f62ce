#pragma once

#include <QString>

// Numbers as the pages show them, always with the user's decimal separator (QLocale()).

// The general form: up to 15 significant digits without trailing zeros; exponent notation ("1,5E20",
// "1E-6") below 0.00001 and from 10^15 on.
QString FloatToStrGeneral(double value);
// A fixed number of decimals: "%0.3f" gives "10,000".
QString FloatToStrFixed(double value, int decimals);
// At least one integer digit and at most three decimals, trailing zeros dropped: "#0.###" gives "12,5".
QString FloatToStrUpTo3(double value);
// The fewest digits that give value back when the text is read again: a value a 4-byte single holds exactly
// (as every real number read from a controller's file does) with the digits that give back that single,
// any other with those that give back the number itself. At least minDecimals decimals in fixed notation,
// exponent notation ("1E-7", "1,5E20") below 0.00001 and from 10^15 on, as in the general form.
QString FloatToStrExact(double value, int minDecimals);

// What a cell of a number stores: the number held where the number typed shows as the held one does (the
// cell left, or typed back, as it was shown), whatever digits beyond the shown ones it holds; else the
// number typed.
double TypedOrHeld(double typed, double held, QString (*shown)(double));
