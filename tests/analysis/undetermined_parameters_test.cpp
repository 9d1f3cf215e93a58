// What the variance parabola and the Lorentzian spectrum leave undetermined,
// case by case: a parabola bent too little over its currents to be one, a
// corner far outside the fitted frequencies, two corners equal; and the
// words that name them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/fit_models.h"
#include "analysis/simplex.h"
#include "analysis/undetermined_parameters.h"
#include "shared/fit_state.h"

namespace ivale {
namespace {

struct Case {
    const char* what;
    int context;
    int switchOn;                 // BASEVARFIT or TWOCOMPONENTLORENTZIAN
    std::vector<double> column;   // rows 1..
    int row, sameAs;              // expected (0: none)
    const char* words;            // in the text (empty: no text)
};

// 25 points: currents -10 to -250 pA with the variances of i = -2 pA, N = 150
// and a baseline of 0.3; or frequencies 0.01 to 5.12 kHz (512 points) of two
// Lorentzians.
void loadPoints(int context) {
    if (context == -7) {
        numfitpts = 25;
        for (int k = 0; k < 25; ++k) {
            const double I = -10.0 * (k + 1);
            fitarray[0][k] = static_cast<float>(I);
            fitarray[1][k] = static_cast<float>(-2.0 * I - I * I / 150.0 + 0.3);
        }
    } else {
        numfitpts = 512;
        for (int j = 0; j < 512; ++j) {
            const double f = 0.01 * (j + 1);
            fitarray[0][j] = static_cast<float>(f);
            fitarray[1][j] = static_cast<float>(0.05 / (1.0 + (f / 0.05) * (f / 0.05)) + 0.002 / (1.0 + f * f));
        }
    }
}

TEST(UndeterminedParameters, EachCaseIsNamedOrNot) {
    const Case cases[] = {
        {"the parabola of the data", -7, 1, {-2.0, 150.0, 0.3}, 0, 0, ""},
        {"N run off to minus millions", -7, 1, {-0.06, -1.7e7, 94.2}, 2, 0, "#Channels of -1.7e+07 leaves the parabola a straight line"},
        {"N huge and positive, no baseline", -7, 0, {-0.06, 4e9, 0.0}, 2, 0, "straight line"},
        {"a negative N that bends the line", -7, 1, {-2.0, -150.0, 0.3}, 0, 0, ""},
        {"the two Lorentzians", -8, 1, {0.05, 0.05, 1.0, 0.002}, 0, 0, ""},
        {"corners merged", -8, 1, {0.0613, 0.03, 0.0613, 0.02}, 3, 1, "Fc1 and Fc2 equal (0.0613 and 0.0613 kHz)"},
        {"corners within a hundredth", -8, 1, {0.0613, 0.03, 0.0619, 0.02}, 3, 1, "cannot be told apart"},
        {"corners a tenth apart", -8, 1, {0.0613, 0.03, 0.0675, 0.02}, 0, 0, ""},
        {"a corner below the spectrum", -8, 1, {4.4e-7, 3.0, 0.06, 0.05}, 1, 0, "Fc1 of 4.4e-07 kHz lies far below the lowest fitted frequency (0.01 kHz)"},
        {"a corner above it", -8, 1, {0.05, 0.05, 60.0, 0.002}, 3, 0, "Fc2 of 60 kHz lies far above the highest fitted frequency (5.12 kHz)"},
        {"a corner just below the lowest frequency", -8, 1, {0.002, 0.05, 1.0, 0.002}, 0, 0, ""},
        {"a component below the spectrum's resolution", -8, 1, {0.1864, 2.4e-10, 0.2, 0.05}, 1, 0,
         "Fc1 of 0.1864 kHz belongs to a component of G(0) 2.4e-10, below what the spectrum resolves"},
        {"a small component the spectrum resolves", -8, 1, {0.05, 0.05, 1.0, 1e-6}, 0, 0, ""},
        {"one component: the unused second is not judged", -8, 0, {0.05, 0.05, 0.05, 0.05}, 0, 0, ""},
    };
    const int keptBase = BASEVARFIT, keptTwo = TWOCOMPONENTLORENTZIAN, keptPoints = numfitpts;
    for (const Case& c : cases) {
        loadPoints(c.context);
        (c.context == -7 ? BASEVARFIT : TWOCOMPONENTLORENTZIAN) = c.switchOn;
        CurveFit fit;
        takeFitPoints(fit, c.context);
        const FitPoints& points = *fit.points;
        const std::vector<double> x(c.column.begin(), c.column.end());
        const bool two = c.switchOn != 0;
        const UndeterminedParameter u = c.context == -7 ? undeterminedParabolaParameter(points, x)
                                                        : undeterminedLorentzianParameter(points, two, x);
        EXPECT_EQ(u.row, c.row) << c.what;
        EXPECT_EQ(u.sameAs, c.sameAs) << c.what;
        const std::string text =
            c.context == -7 ? undeterminedParabolaText(points, x) : undeterminedLorentzianText(points, two, x);
        if (*c.words)
            EXPECT_NE(text.find(c.words), std::string::npos) << c.what << ": " << text;
        else
            EXPECT_EQ(text, "") << c.what;
    }
    BASEVARFIT = keptBase;
    TWOCOMPONENTLORENTZIAN = keptTwo;
    numfitpts = keptPoints;
}

}  // namespace
}  // namespace ivale
