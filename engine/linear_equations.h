// Linear equations by LU decomposition (Crout's method with implicit partial
// pivoting) and forward and back substitution, in double precision, on
// matrices [1..n][1..n] of row pointers and vectors [1..n].
#pragma once

namespace ivale {

// Replaces a by the LU decomposition of a row permutation of itself (L below
// the diagonal, unit diagonal implied; U on and above it). indx[j] is the row
// interchanged with row j at step j; *d is +1 or -1 for an even or odd number
// of interchanges. A zero row is reported ("Singular matrix in routine
// ludcmp") and the decomposition goes on; a zero pivot becomes 1.0e-20.
void ludcmp(double** a, int n, int indx[], double* d);
// Solves A x = b for the matrix decomposed by ludcmp; b becomes x. a and indx
// are not changed, so it can be called once per right-hand side.
void lubksb(double** a, int n, const int indx[], double b[]);

}  // namespace ivale
