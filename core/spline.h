// Cubic spline through tabulated points (second derivatives at the points)
// and its evaluation. Arrays are used from index 1 to n, single precision.
#pragma once

namespace ivale {

// Fills y2[1..n] with the second derivatives of the cubic spline through
// (x[i], y[i]), i = 1..n (x strictly increasing). yp1 and ypn are the first
// derivatives at the ends; a value above 0.99e30 makes that end natural.
void spline(float x[], float y[], int n, float yp1, float ypn, float y2[]);

// Value at x of the spline that `spline` prepared (xa, ya, y2a from index 1
// to n). An x outside [xa[1], xa[n]] extends the first or last piece.
float st_splint(float xa[], float ya[], float y2a[], int n, float x);

}  // namespace ivale
