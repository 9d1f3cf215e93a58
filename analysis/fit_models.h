// Model functions of the curve fits and the loaders of the response and
// dose-response fits. A model writes fitarray row 2 for points 0..numfitpts-1
// from the parameters in rows 1..nvar of one column of vertex; some guard
// their parameters by rewriting them in that column.
#pragma once

namespace ivale {

// Model switches (set by the variance and spectrum panels).
// (VAR_POPEN_CONTROL: singlechannel/rc_state.h; 0 none, 1 always rescale
// p1..p3, 2 when their sum exceeds 1)
extern double var_voltage;          // driving force in V (0.1)
extern int BASEVARFIT;              // parabola with a baseline-variance term
extern int TWOCOMPONENTLORENTZIAN;  // second Lorentzian component

// fitarray row 2 = c + sum over k < terms of a[k] exp(e_k), e_k = -(x - x0) /
// tau[k] capped at 150 (an undefined exponent too), for the first n points.
void exponentialSum(int terms, const double* a, const double* tau, double c, int n);

void func1(int column);        // A exp(-(x-x0)/tau) + C
void func2(int column);        // two decaying exponentials + C
void funcassoc(int column);    // A (1 - exp(-(x-x0)/k)) + C
void DR_func(int column);      // Hill curve
void varfunc(int column);      // sublevel variance
void varfunc1(int column);     // variance parabola
void Lorentzfunc(int column);  // one or two Lorentzians

// Response-fit settings of the analysis panel.
extern int parse;              // sample step between fit points (20)
extern int startfitpts;        // samples between the start position and point 0 (0)
extern char DUALFIT;           // take the first points sample by sample
extern int numdualfitpts;      // points taken sample by sample (30)

// Response fit (codes 1 to 3) on fp_output; dose-response fit (code 6) on
// the dose-response arrays. Both end with firstvertex(1). They return 0, or
// -1 when there is no point to fit (the user has been told; no vertex built).
int loadfitarray();
int DRloadfitarray();

}  // namespace ivale
