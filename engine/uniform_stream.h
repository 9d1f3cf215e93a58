// The generator of `strandom` for loops that draw millions of numbers: the
// three seeds as whole numbers, held where the loop keeps them (registers)
// and written back to seed1 .. seed3 when the loop hands the stream on. It
// gives the numbers strandom gives from the same seeds.
#pragma once

#include <cstdint>

#include "engine/random_numbers.h"

namespace ivale {

struct UniformStream {
    std::uint32_t s1 = 0, s2 = 0, s3 = 0;

    // Takes the seeds from seed1 .. seed3. False when one is not a whole
    // number below the moduli times 2^32 / 172 (set by hand): strandom then
    // serves, through its floating remainders.
    bool load() {
        const auto whole = [](double x, std::uint32_t& to) {
            if (!(x >= 0.0 && x < 2.0e7)) return false;
            to = static_cast<std::uint32_t>(x);
            return static_cast<double>(to) == x;
        };
        return whole(seed1, s1) && whole(seed2, s2) && whole(seed3, s3);
    }
    void store() const {
        seed1 = s1;
        seed2 = s2;
        seed3 = s3;
    }
    // A uniform deviate in (0, 1). 172 times any seed taken in stays below
    // 2^32, and every remainder is below 30323; the sum of the three
    // quotients lies in [0, 3): less its whole part it is exactly fmod(sum, 1).
    double next() {
        double u;
        do {
            s1 = 171u * s1 % 30269u;
            s2 = 172u * s2 % 30307u;
            s3 = 170u * s3 % 30323u;
            const double sum = static_cast<double>(s1) / 30269.0 + static_cast<double>(s2) / 30307.0 +
                               static_cast<double>(s3) / 30323.0;
            u = sum - static_cast<double>(static_cast<long long>(sum));
        } while (u == 0.0);
        return u;
    }
};

}  // namespace ivale
