// All eigenvalues of a general real matrix: balancing, reduction to upper
// Hessenberg form and the shifted QR iteration. Matrices are arrays of row
// pointers addressed [1..n][1..n] (as `dmatrix` gives them); everything is
// done in double precision and in place.
#pragma once

namespace ivale {

// Iteration limit of `hqr` for one root: after 30 steps it reports "Too many
// iterations in hqr" and goes on; after this many it gives up.
constexpr int HQR_MAX_ITERATIONS = 200;

// Balances a by a diagonal similarity transformation with powers of 2; the
// eigenvalues are unchanged. A row or column whose sum is not finite is left
// as it is, so the routine ends on any input.
void balanc(double** a, int n);
// Reduces a to upper Hessenberg form by stabilised elementary similarity
// transformations; the multipliers stay below the subdiagonal (hqr ignores
// them).
void elmhes(double** a, int n);
// Eigenvalues of the upper Hessenberg matrix a (overwritten): real parts in
// wr[1..n], imaginary parts in wi[1..n], in the order in which the roots split
// off at the bottom of the active block (position n first, working upward).
// Returns 0 when every root was found. When a root does not settle within
// HQR_MAX_ITERATIONS steps the iteration stops: the roots found so far keep
// their positions, the positions still open (1..the returned count) hold NaN,
// and the count of open positions is returned.
int hqr(double** a, int n, double wr[], double wi[]);

}  // namespace ivale
