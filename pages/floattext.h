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
