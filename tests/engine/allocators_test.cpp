#include "engine/allocators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/core/proc_memory.h"

namespace ivale {
namespace {

TEST(Allocators, VectorCoversItsRangeAndTheSpareElementZeroFilled) {
    float* v = vector(1, 20);
    for (int i = 0; i <= 20; ++i) EXPECT_EQ(v[i], 0.0f) << i;   // index 0 is the spare
    for (int i = 0; i <= 20; ++i) v[i] = static_cast<float>(i);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[20], 20.0f);
    free_vector(v, 1, 20);
}

TEST(Allocators, VectorsOfEveryTypeOverArbitraryRanges) {
    double* d = dvector(-5, 5);
    int* n = ivector(0, 0);
    unsigned char* c = cvector(10, 12);
    std::int32_t* l = lvector(3, 7);
    for (int i = -6; i <= 5; ++i) d[i] = i;
    n[-1] = 1;
    n[0] = 2;
    for (int i = 9; i <= 12; ++i) c[i] = static_cast<unsigned char>(i);
    for (int i = 2; i <= 7; ++i) l[i] = i;
    EXPECT_EQ(d[-6], -6.0);
    EXPECT_EQ(d[5], 5.0);
    EXPECT_EQ(n[-1] + n[0], 3);
    EXPECT_EQ(c[12], 12);
    EXPECT_EQ(l[7], 7);
    free_dvector(d, -5, 5);
    free_ivector(n, 0, 0);
    free_cvector(c, 10, 12);
    free_lvector(l, 3, 7);
}

TEST(Allocators, MatrixRowsAreContiguousWithOneSpareInFront) {
    const int ncol = 2000002;
    float** m = matrix(1, 20, 1, ncol);
    // [2][0] is the same storage as [1][ncol]; [1][0] is the spare element.
    EXPECT_EQ(&m[2][0], &m[1][ncol]);
    EXPECT_EQ(&m[20][ncol] - &m[1][0], 20L * ncol);
    m[1][ncol] = 7.0f;
    EXPECT_EQ(m[2][0], 7.0f);
    EXPECT_EQ(m[20][ncol], 0.0f);
    m[1][0] = 1.0f;   // writable spare
    free_matrix(m, 1, 20, 1, ncol);
}

TEST(Allocators, LargeMatrixTouchesNoMemoryUntilWritten) {
    const long before = ivale::testing::residentKb();
    ASSERT_GT(before, 0);
    float** m = matrix(1, 20, 1, 2000002);   // 160 MB
    const long after = ivale::testing::residentKb();
    EXPECT_LT(after - before, 8 * 1024) << "allocation touched the block";
    EXPECT_EQ(m[13][1234567], 0.0f);
    free_matrix(m, 1, 20, 1, 2000002);
}

// The large-page fill writes what the plain fill writes, over a store that
// starts and ends off the large-page bounds, and the store is cleared again
// as any other.
TEST(Allocators, WholeStoreFillEqualsThePlainFill) {
    static float store[2000001 + 7];
    float* v = store + 3;   // off every page bound
    const std::size_t count = 2000001;
    fillWholeStore(v, count, -0.06f);
    std::vector<float> plain(count);
    std::fill(plain.begin(), plain.end(), -0.06f);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), v));
    EXPECT_EQ(store[2], 0.0f);
    EXPECT_EQ(store[3 + count], 0.0f);
    clearWithoutTouching(v, count);
    EXPECT_TRUE(std::all_of(v, v + count, [](float x) { return x == 0.0f; }));
}

TEST(Allocators, DoubleAndIntMatricesAndShiftedRanges) {
    double** d = dmatrix(0, 3, -2, 2);
    int** n = imatrix(5, 6, 5, 6);
    for (int i = 0; i <= 3; ++i)
        for (int j = -2; j <= 2; ++j) d[i][j] = 10 * i + j;
    EXPECT_EQ(&d[1][-2], &d[0][2] + 1);
    EXPECT_EQ(d[3][2], 32.0);
    n[6][6] = 66;
    EXPECT_EQ(&n[6][5], &n[5][6] + 1);
    EXPECT_EQ(n[6][6], 66);
    free_dmatrix(d, 0, 3, -2, 2);
    free_imatrix(n, 5, 6, 5, 6);
}

TEST(Allocators, ViewsShareTheUnderlyingData) {
    float** a = matrix(1, 4, 1, 4);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) a[i][j] = static_cast<float>(10 * i + j);
    float** b = submatrix(a, 2, 3, 2, 3, 0, 0);
    EXPECT_EQ(b[0][0], 22.0f);
    EXPECT_EQ(b[1][1], 33.0f);
    b[1][0] = -1.0f;
    EXPECT_EQ(a[3][2], -1.0f);
    free_submatrix(b, 0, 1, 0, 1);

    float block[6] = {1, 2, 3, 4, 5, 6};
    float** c = convert_matrix(block, 1, 2, 1, 3);
    EXPECT_EQ(c[1][1], 1.0f);
    EXPECT_EQ(c[2][3], 6.0f);
    free_convert_matrix(c, 1, 2, 1, 3);
    free_matrix(a, 1, 4, 1, 4);
}

TEST(Allocators, TensorIsOneContiguousBlock) {
    float*** t = f3tensor(1, 2, 1, 3, 1, 4);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int l = 1; l <= 4; ++l) t[i][j][l] = static_cast<float>(100 * i + 10 * j + l);
    EXPECT_EQ(&t[1][2][1], &t[1][1][4] + 1);
    EXPECT_EQ(&t[2][1][1], &t[1][3][4] + 1);
    EXPECT_EQ(t[2][3][4], 234.0f);
    free_f3tensor(t, 1, 2, 1, 3, 1, 4);
}

TEST(Allocators, NrerrorWritesTheTextUnchangedAndReturns) {
    ::testing::internal::CaptureStderr();
    nrerror("Step size too small in routine rkdumb");
    nrerror("second");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Step size too small in routine rkdumb" "second");
}

// An exhausted heap is reported on standard error with the allocator's text
// and thrown: the allocator never comes back with a pointer, and the program
// is not ended (the computation that asked ends with a message).
TEST(Allocators, AnExhaustedHeapIsReportedAndThrownWithTheMessage) {
    struct Case {
        std::function<void()> allocate;
        const char* text;
    };
    // 4e12 elements: far beyond any heap. A reversed range has no block to give.
    const Case cases[] = {
        {[] { matrix(1, 2000000, 1, 2000000); }, "allocation failure 2 in matrix()"},
        {[] { dmatrix(1, 2000000, 1, 2000000); }, "allocation failure 2 in matrix()"},
        {[] { imatrix(1, 2000000, 1, 2000000); }, "allocation failure 2 in matrix()"},
        {[] { dvector(3, 0); }, "allocation failure in dvector()"},
        {[] { vector(10, 5); }, "allocation failure in vector()"},
        {[] { largePageBlock(std::size_t(1) << 62); }, "allocation failure in largePageBlock()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ::testing::internal::CaptureStderr();
        std::string thrown;
        try {
            c.allocate();
        } catch (const AllocationFailure& e) {
            thrown = e.what();
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(c.text) + "\n");
        EXPECT_EQ(thrown, c.text);
    }
}

// The test hook: the allocation after the given number of successes fails
// as an exhausted heap does, once; the next ones succeed again.
TEST(Allocators, AFailureAskedForByATestComesOnceAtItsTurn) {
    failAllocationAfter(2);
    float* a = vector(1, 20);
    void* b = largePageBlock(LARGE_PAGE_BYTES);
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(largePageBlock(LARGE_PAGE_BYTES), AllocationFailure);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "allocation failure in largePageBlock()\n");
    double** m = dmatrix(1, 3, 1, 3);
    ASSERT_NE(m, nullptr);
    m[3][3] = 1.0;
    free_dmatrix(m, 1, 3, 1, 3);
    std::free(b);
    free_vector(a, 1, 20);
    // A failure asked for and taken back never comes.
    failAllocationAfter(0);
    failAllocationAfter(-1);
    float* v = vector(1, 2);
    free_vector(v, 1, 2);
    // The message a computation ends with names the allocator's text.
    const Warning w = outOfMemory(AllocationFailure("allocation failure in largePageBlock()"));
    EXPECT_EQ(w.title, "! Error");
    EXPECT_NE(w.text.find("allocation failure in largePageBlock()"), std::string::npos) << w.text;
    EXPECT_NE(outOfMemory(std::bad_alloc()).text.find("Not enough memory"), std::string::npos);
}

}  // namespace
}  // namespace ivale
