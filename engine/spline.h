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

// Values at the times x0 + j dx, j = 0 .. count - 1 (increasing), of the
// piecewise cubic through the points (xa[i], ya[i]), i = 1..n, whose slope at
// each point is that of the spline `spline` prepared in y2a, except where the
// points are monotone: at a point between two rising (falling) differences
// the slope is limited to the same sign and at most three times the smaller
// difference quotient, which keeps the curve between the values of its
// points wherever they rise or fall monotonically. Where no limit applies the
// values are those of the spline. Times outside [xa[1], xa[n]] extend the
// first or last piece.
void splineResampleMonotone(const float xa[], const float ya[], const float y2a[], int n, double x0, double dx,
                            int count, float out[]);

}  // namespace ivale
