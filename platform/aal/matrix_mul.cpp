// Matrix product of row-by-row double matrices (see aal.h).
#include <vector>

#include "platform/aal/aal.h"

namespace ivale::aal {

int MatrixMul(const double* x, const double* y, int n, int k, int m, double* z) {
    if (!x || !y || !z) return AAL_ERR_NULL_ARRAY;
    if (n < 1 || k < 1 || m < 1) return AAL_ERR_SAMPLES;
    // The product goes to a scratch matrix first, so z may be x or y.
    std::vector<double> product(static_cast<std::size_t>(n) * m, 0.0);
    for (int i = 0; i < n; ++i)
        for (int l = 0; l < k; ++l) {
            const double a = x[static_cast<std::size_t>(i) * k + l];
            for (int j = 0; j < m; ++j)
                product[static_cast<std::size_t>(i) * m + j] += a * y[static_cast<std::size_t>(l) * m + j];
        }
    for (std::size_t i = 0; i < product.size(); ++i) z[i] = product[i];
    return AAL_OK;
}

}  // namespace ivale::aal
