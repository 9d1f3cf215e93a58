// Model functions of the curve fits and the loaders of the response and
// dose-response fits. A model computes its value at each fitted point from
// the parameters of one point of the fit's search; some guard their
// parameters by rewriting them in that point.
#pragma once

#include <memory>
#include <span>
#include <vector>

namespace ivale {

struct CurveFit;

// Model switches (set by the variance and spectrum panels).
// (VAR_POPEN_CONTROL: singlechannel/rc_state.h; 0 none, 1 always rescale
// p1..p3, 2 when their sum exceeds 1)
extern double var_voltage;          // driving force in V (0.1)
extern int BASEVARFIT;              // parabola with a baseline-variance term
extern int TWOCOMPONENTLORENTZIAN;  // second Lorentzian component

// The switches of the models as a fit reads them when it starts a run.
struct ModelSwitches {
    int popenControl = 0;       // VAR_POPEN_CONTROL
    double voltage = 0.1;       // var_voltage
    bool baseline = false;      // BASEVARFIT
    bool twoLorentzians = false;  // TWOCOMPONENTLORENTZIAN
    static ModelSwitches current();
};

// The carried form of the exponentials' sums over one set of points
// (analysis/decay_series.cpp), worked out once for the points and reused by
// every evaluation of a fit.
struct DecayGrid;
std::shared_ptr<DecayGrid> newDecayGrid();

// Where a model is computed: the fitted points' x (x0 is the first), the
// model's value at each in double, and what the models read besides.
struct CurveModel {
    std::span<const float> x;
    std::vector<double> values;
    ModelSwitches switches;
    // The sample interval of the points' grid, and the grid of the
    // exponentials' carried sums (shared by the models of one fit).
    float interval = 0.0f;
    std::shared_ptr<DecayGrid> decay;
    int size() const { return static_cast<int>(x.size()); }
};

// values = c + sum over k < terms of a[k] exp(e_k), e_k = -(x - x0) / tau[k]
// capped at 150 (an undefined exponent too).
void exponentialSum(int terms, const double* a, const double* tau, double c, CurveModel& m);

void func1(std::span<double> p, CurveModel& m);        // A exp(-(x-x0)/tau) + C
void func2(std::span<double> p, CurveModel& m);        // two decaying exponentials + C
void funcassoc(std::span<double> p, CurveModel& m);    // A (1 - exp(-(x-x0)/k)) + C
void DR_func(std::span<double> p, CurveModel& m);      // Hill curve
void varfunc(std::span<double> p, CurveModel& m);      // sublevel variance
void varfunc1(std::span<double> p, CurveModel& m);     // variance parabola
void Lorentzfunc(std::span<double> p, CurveModel& m);  // one or two Lorentzians

// Response-fit settings of the analysis panel.
extern int parse;              // sample step between fit points (20)
extern int startfitpts;        // samples between the start position and point 0 (0)
extern char DUALFIT;           // take the first points sample by sample
extern int numdualfitpts;      // points taken sample by sample (30)

// Response fit (codes 1 to 3, expmodel) on fp_output; dose-response fit
// (code 6) on the dose-response arrays. Both load the points into fitarray
// and `fit`, and end with firstvertex(fit, 1). They return 0, or -1 when
// there is no point to fit (the user has been told; no fit built).
int loadfitarray(CurveFit& fit);
int DRloadfitarray(CurveFit& fit);

}  // namespace ivale
