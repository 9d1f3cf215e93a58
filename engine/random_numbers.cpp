#include "engine/random_numbers.h"
#include "engine/uniform_stream.h"
#include "fileio/text_fields.h"

#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace ivale {

double seed1 = 1.0, seed2 = 2.0, seed3 = 3.0;
float r[100];

namespace {
// Second normal deviate of the last accepted pair, waiting for the next call.
int gaussWaiting = 0;
float gaussSecond = 0.0f;
// State of the library generator.
unsigned long ansiState = 1;
}  // namespace

void ansi_srand(unsigned seed) { ansiState = seed; }

int ansi_rand() {
    ansiState = (ansiState * 1103515245UL + 12345UL) & 0xFFFFFFFFUL;
    return static_cast<int>((ansiState / 65536UL) % 32768UL);
}

namespace {

// The seeds as whole numbers, kept beside the double globals while these
// hold exactly those values (they always do, unless set by hand to values
// with fractions): the congruences then run in integer arithmetic
// (engine/uniform_stream.h), which gives exactly the remainders fmod gives.
// Larger whole seeds (set by hand) take one step through fmod first.
UniformStream whole;
bool wholeSeeds = false;

}  // namespace

double strandom(char /*flag*/) {
    if (!wholeSeeds || seed1 != static_cast<double>(whole.s1) || seed2 != static_cast<double>(whole.s2) ||
        seed3 != static_cast<double>(whole.s3)) {
        wholeSeeds = whole.load();
        if (!wholeSeeds) {
            double u;
            do {
                seed1 = std::fmod(171.0 * seed1, 30269.0);
                seed2 = std::fmod(172.0 * seed2, 30307.0);
                seed3 = std::fmod(170.0 * seed3, 30323.0);
                u = std::fmod(seed1 / 30269.0 + seed2 / 30307.0 + seed3 / 30323.0, 1.0);
            } while (u == 0.0);
            return u;
        }
    }
    const double u = whole.next();
    whole.store();
    return u;
}

double gaussrand() {
    if (gaussWaiting) {
        gaussWaiting = 0;
        return gaussSecond;
    }
    float a, b, rsq;
    do {
        a = static_cast<float>(2.0 * strandom(1) - 1.0);
        b = static_cast<float>(2.0 * strandom(1) - 1.0);
        rsq = a * a + b * b;
    } while (!(rsq < 1.0f && rsq > 0.0f));
    const float fac = static_cast<float>(std::sqrt(-2.0 * std::log(rsq) / rsq));
    gaussSecond = a * fac;
    gaussWaiting = 1;
    return b * fac;
}

void gaussrand_reset() {
    gaussWaiting = 0;
    gaussSecond = 0.0f;
}

int floatint(float x) {
    if (std::isnan(x)) return 0;
    const double d = x;
    if (d >= 2147483648.0) return INT_MAX;
    if (d < -2147483648.0) return INT_MIN;
    // Rounded to hundredths exactly as the formatter rounds, then cut at the
    // decimal point (an integer read stops at the separator whatever the
    // locale).
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", d);
    long long value = 0;
    saturatedInteger(text, 10, value);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void ANSIseedarray() {
    ansi_srand(static_cast<unsigned>(std::time(nullptr)));
    for (float& entry : r) entry = static_cast<float>(ansi_rand());
    const int p1 = static_cast<int>(ansi_rand() * 99.0 / 32767.0);
    const int p2 = static_cast<int>(ansi_rand() * 99.0 / 32767.0);
    const int p3 = static_cast<int>(ansi_rand() * 99.0 / 32767.0);
    seed1 = r[p1];
    seed2 = r[p2];
    seed3 = r[p3];
}

void strandseedarray() {
    for (float& entry : r) entry = static_cast<float>(floatint(static_cast<float>(strandom(1) * 32764.0 + 1.0)));
    const int p1 = static_cast<int>(strandom(1) * 99.0);
    int p2, p3;
    do p2 = static_cast<int>(strandom(1) * 99.0);
    while (p2 == p1);
    do p3 = static_cast<int>(strandom(1) * 99.0);
    while (p3 == p1 || p3 == p2);
    seed1 = r[p1];
    seed2 = r[p2];
    seed3 = r[p3];
    ansi_srand(static_cast<unsigned>(floatint(static_cast<float>(strandom(1) * 32767.0))));
}

}  // namespace ivale
