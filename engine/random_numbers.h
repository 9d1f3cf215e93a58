// Random numbers: one Wichmann-Hill uniform generator (`strandom`) shared by
// every user, its normal deviates (`gaussrand`), and `floatint`, the float to
// int conversion of computed counts and seeds.
//
// Start-up seeds the generator from the clock (`ANSIseedarray`, then
// `strandseedarray`); it is never reseeded afterwards. Tests set `seed1` ..
// `seed3` themselves.
#pragma once

namespace ivale {

// Generator state (static 1, 2, 3 before seeding). Multiplier / modulus of the
// three components: 171 / 30269, 172 / 30307, 170 / 30323.
extern double seed1, seed2, seed3;
// Seed pool of the two seeding routines.
extern float r[100];

// Uniform deviate in the open interval (0, 1); advances the three seeds.
// Every caller passes 1.
double strandom(char flag);

// Standard normal deviate by the polar method. Deviates come in pairs: the
// second of a pair is kept and returned by the next call without drawing.
double gaussrand();
// Forgets a waiting second deviate, so that the next `gaussrand` draws a new
// pair (tests that restart the stream from chosen seeds).
void gaussrand_reset();

// x rounded to hundredths as "%.2f" rounds, then cut to its integer part:
// 2.994 -> 2, 2.996 -> 3, -2.7 -> -2. Values beyond the int range give
// INT_MAX or INT_MIN, NaN gives 0.
int floatint(float x);

// First seeding: the library generator seeded from the calendar time fills
// the pool `r`; three pool entries become the seeds.
void ANSIseedarray();
// Second seeding: refills the pool from `strandom`, takes the seeds from three
// different pool positions and reseeds the library generator.
void strandseedarray();

// The run-time library's generator used by the seeding routines: the portable
// generator of the C standard, values 0 .. 32767 whatever the host's RAND_MAX.
void ansi_srand(unsigned seed);
int ansi_rand();

}  // namespace ivale
