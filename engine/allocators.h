// Numeric allocators: arrays addressed over an arbitrary index range.
//
// `vector(nl, nh)` returns a float array whose valid indices are nl..nh; the
// block holds one spare element below the range (index nl - 1). Matrices have
// a row-pointer vector shifted the same way and one data block holding all
// rows one after the other, so element [i][nch] is followed in memory by
// element [i + 1][ncl]; the data block too has one spare element in front.
//
// Every array comes back zero-filled. Large blocks are taken straight from the
// operating system already zeroed, so allocating the 160 MB occupancy matrix
// touches no page until it is written.
//
// The caller passes the same bounds to the release routine as to the
// allocator. An exhausted heap (or a range that cannot be represented) is
// reported through `nrerror` and thrown as an AllocationFailure (a
// std::bad_alloc): no allocator ever returns an unusable pointer. The entries
// of the engine's computations catch it, as they catch the std::bad_alloc of
// their other stores, and end with the failure among their warnings
// (outOfMemory), so that a run that cannot have its memory ends with a
// message and the program goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/warnings.h"
#include "fileio/allocation_failure.h"

namespace ivale {

// Writes `text` unchanged (no line end added) to the standard error stream and
// returns. The numerical routines report their failures through it.
void nrerror(const char* text);

// What the allocators throw when the system has no memory for a block, after
// nrerror reported it; what() is the allocator's text
// ("allocation failure in largePageBlock()").
class AllocationFailure : public std::bad_alloc {
public:
    explicit AllocationFailure(const char* text) : text_(text) {}
    const char* what() const noexcept override { return text_; }

private:
    const char* text_;
};

// The message a computation that could not have its memory ends with: the
// allocator's text where an allocator failed. It is marked as memory's: the
// caller adds what the computation left (a run: the model, the settings and
// the trace).
Warning outOfMemory(const std::bad_alloc& failure);

// Tests make one allocation of the allocators (the family below and
// largePageBlock) fail as an exhausted heap does with failAllocationAfter
// (fileio/allocation_failure.h), counted with the graphs' copies of plots.

float* vector(int nl, int nh);
int* ivector(int nl, int nh);
unsigned char* cvector(int nl, int nh);
std::int32_t* lvector(int nl, int nh);
double* dvector(int nl, int nh);

float** matrix(int nrl, int nrh, int ncl, int nch);
double** dmatrix(int nrl, int nrh, int ncl, int nch);
int** imatrix(int nrl, int nrh, int ncl, int nch);

// A float matrix viewing rows oldrl..oldrh and columns from oldcl of `a` under
// the new first indices newrl and newcl. No data is copied.
float** submatrix(float** a, int oldrl, int oldrh, int oldcl, int oldch, int newrl, int newcl);
// A float matrix [nrl..nrh][ncl..nch] over the one-block array `a` stored row
// after row. No data is copied.
float** convert_matrix(float* a, int nrl, int nrh, int ncl, int nch);
float*** f3tensor(int nrl, int nrh, int ncl, int nch, int ndl, int ndh);

void free_vector(float* v, int nl, int nh);
void free_ivector(int* v, int nl, int nh);
void free_cvector(unsigned char* v, int nl, int nh);
void free_lvector(std::int32_t* v, int nl, int nh);
void free_dvector(double* v, int nl, int nh);
void free_matrix(float** m, int nrl, int nrh, int ncl, int nch);
void free_dmatrix(double** m, int nrl, int nrh, int ncl, int nch);
void free_imatrix(int** m, int nrl, int nrh, int ncl, int nch);
// Frees the row pointers only; the viewed data stays.
void free_submatrix(float** b, int nrl, int nrh, int ncl, int nch);
void free_convert_matrix(float** b, int nrl, int nrh, int ncl, int nch);
void free_f3tensor(float*** t, int nrl, int nrh, int ncl, int nch, int ndl, int ndh);

// Sets `count` floats of a store of megabytes (a static trace array, a large
// block of the allocators) to 0 without bringing its pages in: whole pages
// are handed back to the system, which gives them back zero on their next
// use; only the part pages at the ends are written. A store cleared so keeps
// no memory until it is written again.
void clearWithoutTouching(float* v, std::size_t count);
// Sets `count` floats of a store of megabytes to `value`, every page written:
// the system is asked to bring the store in as large pages (one fault per
// 2 MB instead of one per 4 kB, which makes a first write of the store several
// times faster) and then to use small pages again for what is written later.
void fillWholeStore(float* v, std::size_t count, float value);

constexpr std::size_t LARGE_PAGE_BYTES = std::size_t(2) << 20;

// A block of `bytes` (a multiple of LARGE_PAGE_BYTES) aligned to a large page,
// not initialised, released with std::free; the system is asked to bring its
// pages in as large pages. Throws AllocationFailure when there is no memory.
void* largePageBlock(std::size_t bytes);

}  // namespace ivale
