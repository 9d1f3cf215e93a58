/*
 * Numerical-recipes-style arrays addressed from arbitrary lower bounds (vectors, matrices, a 3-D
 * tensor), plus page-level helpers for clearing, filling and allocating large float stores. Each
 * block is zeroed by calloc, with one spare element before the first index. The returned pointer
 * is shifted so that index nl (or nrl, ncl, ndl) falls on the element after the spare. Every
 * failure, including an injected one, is reported on stderr and thrown as AllocationFailure.
 * Callers may turn a caught failure into a user warning with outOfMemory. Each free_ function must
 * get the same lower bounds its allocation got, since the frees undo that shift.
 */
#include "engine/allocators.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <string>

namespace ivale {

// No newline is added here; allocationFailure writes it after the text.
void nrerror(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

Warning outOfMemory(const std::bad_alloc& failure) {
    std::string text = "Not enough memory for this run";
    // Only an AllocationFailure carries one of this file's own texts; a plain bad_alloc adds no
    // detail.
    if (dynamic_cast<const AllocationFailure*>(&failure)) text += std::string(": ") + failure.what();
    text += ".";
    return {"! Error", text, true};
}

namespace {

// Reports an allocation failure and throws it: there is no array to go on
// with, and the computation that asked for it ends.
[[noreturn]] void allocationFailure(const char* text) {
    nrerror(text);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    throw AllocationFailure(text);
}

// Number of elements of a range [lo..hi] plus `extra`; 0 when the range is
// reversed beyond an empty one or too large to address.
std::size_t rangeCount(int lo, int hi, long long extra) {
    // Sums in long long, so no int bound overflows. For example lo 1, hi 0 and extra 1 give 1: an
    // empty vector still gets its spare element.
    long long n = static_cast<long long>(hi) - lo + 1 + extra;
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Zeroed block of `count` elements of `size` bytes, or nullptr on failure.
// calloc hands out fresh pages of large blocks untouched.
void* zeroedBlock(std::size_t count, std::size_t size) {
    // A zero count also arrives from blockCount or rangeCount for an empty or overflowing shape,
    // so such a shape throws rather than returning a block.
    if (count == 0 || count > std::numeric_limits<std::size_t>::max() / size || allocationFailureInjected())
        return nullptr;
    return std::calloc(count, size);
}

// Elements of a rows x columns data block plus its spare element.
std::size_t blockCount(int nrl, int nrh, int ncl, int nch) {
    std::size_t rows = rangeCount(nrl, nrh, 0), cols = rangeCount(ncl, nch, 0);
    if (rows == 0 || cols == 0) return 0;
    // The check keeps rows * cols + 1 within size_t.
    if (rows > (std::numeric_limits<std::size_t>::max() - 1) / cols) return 0;
    return rows * cols + 1;
}

template <typename T>
T* allocVector(int nl, int nh, const char* failure) {
    T* v = static_cast<T*>(zeroedBlock(rangeCount(nl, nh, 1), sizeof(T)));
    if (!v) allocationFailure(failure);
    // The block is base[0 .. n]. Returning base - nl + 1 makes v[nl] equal base[1]. For nl 1 and
    // nh 3, four floats are taken and v is base itself.
    return v - nl + 1;
}

template <typename T>
void freeVector(T* v, int nl) {
    // v + nl - 1 is the base that calloc returned.
    if (v) std::free(v + nl - 1);
}

template <typename T>
T** allocMatrix(int nrl, int nrh, int ncl, int nch) {
    T** m = static_cast<T**>(zeroedBlock(rangeCount(nrl, nrh, 1), sizeof(T*)));
    if (!m) allocationFailure("allocation failure 1 in matrix()");
    // The pointer array has one spare slot as well, so m[nrl] is its second slot.
    m += 1;
    m -= nrl;
    T* data = static_cast<T*>(zeroedBlock(blockCount(nrl, nrh, ncl, nch), sizeof(T)));
    // The row array is freed before throwing, so a failed call leaves nothing allocated.
    if (!data) {
        std::free(m + nrl - 1);
        allocationFailure("allocation failure 2 in matrix()");
    }
    // Puts m[nrl][ncl] on data[1]. The rows follow one another, ncol floats apart, in the single
    // block.
    m[nrl] = data + 1 - ncl;
    const long long ncol = static_cast<long long>(nch) - ncl + 1;
    for (int i = nrl + 1; i <= nrh; ++i) m[i] = m[i - 1] + ncol;
    return m;
}

template <typename T>
void freeMatrix(T** m, int nrl, int ncl) {
    if (!m) return;
    // m[nrl] + ncl - 1 recovers the data block's base, so m[nrl] must still hold the pointer set
    // by allocMatrix.
    std::free(m[nrl] + ncl - 1);
    std::free(m + nrl - 1);
}

}  // namespace

float* vector(int nl, int nh) { return allocVector<float>(nl, nh, "allocation failure in vector()"); }
int* ivector(int nl, int nh) { return allocVector<int>(nl, nh, "allocation failure in ivector()"); }
unsigned char* cvector(int nl, int nh) {
    return allocVector<unsigned char>(nl, nh, "allocation failure in cvector()");
}
std::int32_t* lvector(int nl, int nh) {
    return allocVector<std::int32_t>(nl, nh, "allocation failure in lvector()");
}
double* dvector(int nl, int nh) { return allocVector<double>(nl, nh, "allocation failure in dvector()"); }

float** matrix(int nrl, int nrh, int ncl, int nch) { return allocMatrix<float>(nrl, nrh, ncl, nch); }
double** dmatrix(int nrl, int nrh, int ncl, int nch) { return allocMatrix<double>(nrl, nrh, ncl, nch); }
int** imatrix(int nrl, int nrh, int ncl, int nch) { return allocMatrix<int>(nrl, nrh, ncl, nch); }

float** submatrix(float** a, int oldrl, int oldrh, int oldcl, int /*oldch*/, int newrl, int newcl) {
    float** m = static_cast<float**>(zeroedBlock(rangeCount(oldrl, oldrh, 1), sizeof(float*)));
    if (!m) allocationFailure("allocation failure in submatrix()");
    m += 1;
    m -= newrl;
    // Row j of the result aliases row i of a, shifted so that m[j][newcl] is a[i][oldcl]. No data
    // is copied, and free_submatrix releases only this pointer array.
    const long long shift = static_cast<long long>(oldcl) - newcl;
    for (int i = oldrl, j = newrl; i <= oldrh; ++i, ++j) m[j] = a[i] + shift;
    return m;
}

float** convert_matrix(float* a, int nrl, int nrh, int ncl, int nch) {
    float** m = static_cast<float**>(zeroedBlock(rangeCount(nrl, nrh, 1), sizeof(float*)));
    if (!m) allocationFailure("allocation failure in convert_matrix()");
    m += 1;
    m -= nrl;
    const long long ncol = static_cast<long long>(nch) - ncl + 1;
    // Unlike the allocated forms, there is no spare element: m[nrl][ncl] is a[0]. The rows are
    // consecutive runs of ncol floats in a, which stays the caller's to free.
    m[nrl] = a - ncl;
    for (int i = 1, j = nrl + 1; i < nrh - nrl + 1; ++i, ++j) m[j] = m[j - 1] + ncol;
    return m;
}

float*** f3tensor(int nrl, int nrh, int ncl, int nch, int ndl, int ndh) {
    const std::size_t nrow = rangeCount(nrl, nrh, 0), ncol = rangeCount(ncl, nch, 0),
                      ndep = rangeCount(ndl, ndh, 0);
    float*** t = static_cast<float***>(zeroedBlock(rangeCount(nrl, nrh, 1), sizeof(float**)));
    if (!t) allocationFailure("allocation failure 1 in f3tensor()");
    t += 1;
    t -= nrl;
    std::size_t pointers = 0, data = 0;
    // Three blocks are laid out: one row pointer per row, one column pointer per row and column,
    // and the floats. For 2 x 3 x 4, that is 3, 7 and 25 elements including the spares.
    if (nrow != 0 && ncol != 0 && nrow <= (std::numeric_limits<std::size_t>::max() - 1) / ncol) {
        pointers = nrow * ncol + 1;
        if (ndep != 0 && nrow * ncol <= (std::numeric_limits<std::size_t>::max() - 1) / ndep)
            data = nrow * ncol * ndep + 1;
    }
    float** rows = static_cast<float**>(zeroedBlock(pointers, sizeof(float*)));
    if (!rows) {
        std::free(t + nrl - 1);
        allocationFailure("allocation failure 2 in f3tensor()");
    }
    t[nrl] = rows + 1 - ncl;
    float* block = static_cast<float*>(zeroedBlock(data, sizeof(float)));
    // Frees in reverse order of allocation, so a failure at any stage leaks neither earlier block.
    if (!block) {
        std::free(rows);
        std::free(t + nrl - 1);
        allocationFailure("allocation failure 3 in f3tensor()");
    }
    t[nrl][ncl] = block + 1 - ndl;
    const long long ndepth = static_cast<long long>(ndep), ncolumns = static_cast<long long>(ncol);
    for (int j = ncl + 1; j <= nch; ++j) t[nrl][j] = t[nrl][j - 1] + ndepth;
    for (int i = nrl + 1; i <= nrh; ++i) {
        // Row i's column pointers start ncol slots after row i - 1's, and its data starts ncol *
        // ndep floats later.
        t[i] = t[i - 1] + ncolumns;
        t[i][ncl] = t[i - 1][ncl] + ncolumns * ndepth;
        for (int j = ncl + 1; j <= nch; ++j) t[i][j] = t[i][j - 1] + ndepth;
    }
    return t;
}

void free_vector(float* v, int nl, int /*nh*/) { freeVector(v, nl); }
void free_ivector(int* v, int nl, int /*nh*/) { freeVector(v, nl); }
void free_cvector(unsigned char* v, int nl, int /*nh*/) { freeVector(v, nl); }
void free_lvector(std::int32_t* v, int nl, int /*nh*/) { freeVector(v, nl); }
void free_dvector(double* v, int nl, int /*nh*/) { freeVector(v, nl); }
void free_matrix(float** m, int nrl, int /*nrh*/, int ncl, int /*nch*/) { freeMatrix(m, nrl, ncl); }
void free_dmatrix(double** m, int nrl, int /*nrh*/, int ncl, int /*nch*/) { freeMatrix(m, nrl, ncl); }
void free_imatrix(int** m, int nrl, int /*nrh*/, int ncl, int /*nch*/) { freeMatrix(m, nrl, ncl); }

void free_submatrix(float** b, int nrl, int /*nrh*/, int /*ncl*/, int /*nch*/) {
    if (b) std::free(b + nrl - 1);
}
void free_convert_matrix(float** b, int nrl, int /*nrh*/, int /*ncl*/, int /*nch*/) {
    if (b) std::free(b + nrl - 1);
}

void free_f3tensor(float*** t, int nrl, int /*nrh*/, int ncl, int /*nch*/, int ndl, int /*ndh*/) {
    if (!t) return;
    // Frees the data, then the column pointers, then the row pointers. The first two are found
    // through t[nrl], so it must be freed last.
    std::free(t[nrl][ncl] + ndl - 1);
    std::free(t[nrl] + ncl - 1);
    std::free(t + nrl - 1);
}

void clearWithoutTouching(float* v, std::size_t count) {
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(v);
    const std::uintptr_t end = begin + count * sizeof(float);
    // first and last bound the whole pages that lie inside the range. The partial pages at either
    // end are zeroed by memset.
    const std::uintptr_t first = page ? (begin + page - 1) / page * page : 0, last = page ? end / page * page : 0;
    // When no whole page lies inside, or the page size is unknown, an ordinary fill does all the
    // work.
    if (page == 0 || last <= first) {
        std::fill_n(v, count, 0.0f);
        return;
    }
    std::memset(v, 0, first - begin);
    std::memset(reinterpret_cast<void*>(last), 0, end - last);
    // With MADV_DONTNEED, private anonymous pages read back as zero on their next touch, without
    // being written now. If the advice is refused, they are zeroed by hand.
    if (madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0)
        std::memset(reinterpret_cast<void*>(first), 0, last - first);
}

void fillWholeStore(float* v, std::size_t count, float value) {
    constexpr std::uintptr_t LARGE_PAGE = LARGE_PAGE_BYTES;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(v);
    const std::uintptr_t end = begin + count * sizeof(float);
    // Only whole large pages inside the store can be given as such.
    const std::uintptr_t first = (begin + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE, last = end / LARGE_PAGE * LARGE_PAGE;
    bool advised = false;
#ifdef MADV_HUGEPAGE
    // The huge-page advice covers only the fill. It is undone after the fill only when it was
    // accepted.
    advised = last > first && madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) == 0;
#endif
    std::fill_n(v, count, value);
#ifdef MADV_NOHUGEPAGE
    if (advised) madvise(reinterpret_cast<void*>(first), last - first, MADV_NOHUGEPAGE);
#endif
    (void)advised;
}

void* largePageBlock(std::size_t bytes) {
    // The alignment lets the kernel back the block with large pages. The advice that follows is a
    // request, and its result is ignored.
    void* block = allocationFailureInjected() ? nullptr : std::aligned_alloc(LARGE_PAGE_BYTES, bytes);
    if (block == nullptr) allocationFailure("allocation failure in largePageBlock()");
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);  // a request: small pages serve as well
#endif
    return block;
}

}  // namespace ivale
