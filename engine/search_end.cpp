// Why a fit's search ended: the table of ends, result codes and reasons.
#include "engine/search_end.h"

namespace ivale {

namespace {

// One row of the table: an end, its result code (1 converged, 2 other, 3 stopped), and the reason
// a result 2 reports, or null where the end has no reason of its own.
struct SearchEndEntry {
    SearchEnd end;
    int result;
    const char* reason;
};

const SearchEndEntry searchEnds[] = {
    {SearchEnd::NotRecorded, 2, "no minimum confirmed"},
    {SearchEnd::Converged, 1, nullptr},
    {SearchEnd::ConvergedAtLimit, 1, nullptr},
    {SearchEnd::Stopped, 3, nullptr},
    {SearchEnd::EvaluationLimit, 2, "iteration limit reached"},
    {SearchEnd::Undetermined, 2, nullptr},
    {SearchEnd::NoMinimum, 2, "the fit did not reach a minimum"},
    {SearchEnd::OutsideLimits, 2, "the fit ended outside its limits"},
    {SearchEnd::Unscored, 2, "the fit ended where its objective could not be computed"},
};

const SearchEndEntry& entryOf(SearchEnd end) {
    for (const SearchEndEntry& e : searchEnds)
        if (e.end == end) return e;
    // An end not listed in the table reads as the first row, NotRecorded: result 2 with "no
    // minimum confirmed".
    return searchEnds[0];
}

}  // namespace

int searchEndResult(SearchEnd end) { return entryOf(end).result; }

const char* searchEndReason(SearchEnd end) { return entryOf(end).reason; }

SearchEnd endOfResult(int result, SearchEnd recorded) {
    // A recorded end whose result differs from the reported one belongs to another search. For
    // example, result 1 with Stopped recorded (result 3) gives Converged.
    if (searchEndResult(recorded) == result) return recorded;
    if (result == 2) return SearchEnd::NotRecorded;
    return result == 1 ? SearchEnd::Converged : SearchEnd::Stopped;
}

}  // namespace ivale
