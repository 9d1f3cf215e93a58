// One fit as its family builds it: the problem the simplex search runs
// (engine/simplex_search.h), closing over the fit's own data and model, and
// what the one verdict on a fit (analysis/fit_doubts.h) reads of it: the
// names of its parameters, its limits, its own measures and doubts. Each
// fit family (the response exponentials, the Hill curve, the variance and
// spectrum models, the dwell-time likelihood, the waveform and profile fits)
// builds one, runs the search on it and reads its result out; the verdict
// then reads the problem and how the fit ended (FitResult).
//
// Parameters are rows 1 to n of the fit's parameter list, index row - 1 of a
// point.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/simplex_search.h"

namespace ivale {

struct FitDoubts;

// The points a least-squares curve fit compares its model with: x and the
// data, as the fit's loader took them.
struct FitPoints {
    std::vector<float> x, y;
    int size() const { return static_cast<int>(y.size()); }
    // |x of the last point - x of the first| (0 for fewer than two points).
    double span() const;
};

struct FitProblem {
    SimplexProblem search;

    // ------------------------------------------------------------ the verdict's reading
    // Least squares on loaded points: points without spread are flat data, a
    // fit worse than their mean says so, and their span measures time
    // constants. Null: the fit has none.
    std::shared_ptr<const FitPoints> points;
    // A row's name, and the unit its value is given in (null: "parameter N",
    // no unit).
    std::function<std::string(int row)> rowName;
    std::function<const char*(int row)> rowUnit;
    // What the fit was fitted to, in its messages.
    const char* fitted = "the fitted points";
    // What would determine the parameters that what the fit was fitted to
    // leaves undetermined, said after the clause that names them as "(fit
    // them <advice>)" (null: nothing).
    const char* undeterminedAdvice = nullptr;
    // Bit p: row p is a time constant in ms, named against the spacing and
    // the span of the fitted points where they leave it undetermined.
    unsigned timeConstantRows = 0;
    // The row the fit's own measure finds undetermined at a point (0: none),
    // and its words for it (empty: the span's words). Null: none.
    std::function<int(std::span<const double> x)> undeterminedRow;
    std::function<std::string(std::span<const double> x)> undeterminedText;
    // The objective at x with no limit applied: the verdict scores points
    // just beyond a limit with it, a parameter the objective pulls beyond its
    // limit being held by it (null: it tells none that way). putFitBack puts
    // back what those scores overwrite where the fit keeps it outside its
    // problem (null: nothing).
    std::function<double(std::span<double> x)> objectiveUnlimited;
    std::function<void()> putFitBack;
    // Doubts of the fit's own making, in words (an alignment that ended at
    // the edge of its search); null: none.
    std::function<void(std::vector<std::string>& clauses)> ownDoubts;
    // A doubt of the fit's numerical method about the rows it names at the
    // point the search ended at (rates too fast for the integration step in
    // use), in words; the verdict says it of them in place of calling them
    // undetermined by the data. Null: none.
    std::function<void(std::span<const double> best, std::vector<int>& rows, std::string& clause)> methodDoubt;
    // The fit's own judgement of the verdict, from what it knows of its
    // model (the variance parabola's linear part): it may withdraw doubts
    // its measures disprove, add its own, and change the result shown (in
    // doubts.result). Null: none.
    std::function<void(FitDoubts& doubts)> judge;

    // The range of row p (from 1): false where it has none.
    bool range(int p, double& lo, double& hi) const;
    bool fixed(int p) const { return p >= 1 && p <= static_cast<int>(search.fixed.size()) && search.fixed[p - 1]; }
};

// How a fit ended, as the verdict reads it.
struct FitResult {
    FitResult() = default;
    explicit FitResult(int reported) : result(reported) {}
    // The result the fit reports: 1 converged, 2 not, 3 stopped.
    int result = 2;
    // Why its search ended (NotRecorded: no search is recorded for it), and
    // what the check of the minimum found there (rows from 1).
    SearchEnd end = SearchEnd::NotRecorded;
    bool minimumChecked = false;
    std::vector<int> undeterminedRows, boundRows, idleRows;
    // The point the search ended at, where the limits are probed, and the
    // point the fit reads out and shows.
    std::vector<double> best, readOut;
    // The read-out's sum of squares without penalties (least squares).
    double sumOfSquares = 0.0;
    // The objective at `best`, and the lowest the search scored within the
    // limits in force (HUGE_VAL: none known).
    double objective = HUGE_VAL;
    double lowestSeen = HUGE_VAL;
    // The objective's zero the search's spread test used.
    double floor = 0.0;
};

// The end of a fit that reports `result` from its last search's result `r`:
// its findings and why it ended, the points read at r's best vertex and
// read out at `readOut`.
FitResult fitResultOf(int result, const SimplexResult& r, std::vector<double> readOut, double sumOfSquares = 0.0);

}  // namespace ivale
