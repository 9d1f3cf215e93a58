#include "engine/fft.h"

namespace ivale {

void fftInterleaved(float* data, int n, int sign) {
    if (n < 2) return;
    if (n == 2) {  // one butterfly: too short for the transform's four-point pass
        const float r = data[1] - data[3], i = data[2] - data[4];
        data[1] += data[3];
        data[2] += data[4];
        data[3] = r;
        data[4] = i;
        return;
    }
    // The transform of the last size asked for is kept: the spectrum asks
    // for the same size segment after segment.
    thread_local Fft fft(4);
    if (fft.size() != n) fft = Fft(n);
    thread_local std::vector<double> re, im;
    re.resize(n);
    im.resize(n);
    // sign +1 through the forward transform: X = conj(F(conj x)).
    const double s = sign > 0 ? -1.0 : 1.0;
    for (int k = 0; k < n; ++k) {
        re[k] = data[2 * k + 1];
        im[k] = s * data[2 * k + 2];
    }
    fft.forward(re.data(), im.data());
    fft.reorder(re.data(), im.data());
    for (int j = 0; j < n; ++j) {
        data[2 * j + 1] = static_cast<float>(re[j]);
        data[2 * j + 2] = static_cast<float>(s * im[j]);
    }
}

}  // namespace ivale
