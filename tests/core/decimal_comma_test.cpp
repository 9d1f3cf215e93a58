// The headless front end started by a program whose locale reads numbers
// with a comma: start-up, a parameter file saved and read, and the trace
// exported as text, with points in the files (tests/core/decimal_comma.h).
#include "tests/core/decimal_comma.h"

namespace ivale::testing {
namespace {

TEST_F(DecimalCommaTest, HeadlessStartUpReadsAndWritesNumbersWithAPoint) {
    ASSERT_NE(std::setlocale(LC_ALL, comma.name.c_str()), nullptr);
    startSaveReadAndExport();
}

}  // namespace
}  // namespace ivale::testing
