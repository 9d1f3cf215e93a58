#include "model/published_models.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "shared/parameter_commands.h"
#include "platform/ui/ui.h"
#include "fileio/safe_write.h"

namespace ivale {

namespace {

// List code -> model file. The codes are grouped by channel family; a file
// name is the family's abbreviation, a hyphen and a tag. Codes 380 and 980
// name one file; codes 1003 to 1005 have none. The models the build writes
// beside the program (resources/published_models.json) take the first codes
// of their family, tagged with their publication; the other rows name files
// that are not supplied, and the panel's list leaves them out.
constexpr PublishedModel PUBLISHED_MODELS[] = {
    // 100-114: Acetylcholine receptors
    {100, "AChR-CH82.mod"}, {101, "AChR-CHH03.mod"}, {102, "AChR-102.mod"},
    {103, "AChR-103.mod"}, {104, "AChR-104.mod"}, {105, "AChR-105.mod"},
    {106, "AChR-106.mod"}, {107, "AChR-107.mod"}, {108, "AChR-108.mod"},
    {109, "AChR-109.mod"}, {110, "AChR-110.mod"}, {111, "AChR-111.mod"},
    {112, "AChR-112.mod"}, {113, "AChR-113.mod"}, {114, "AChR-114.mod"},
    // 201-221: Acetylcholine receptors of given subunits
    {201, "AChRsub-201.mod"}, {202, "AChRsub-202.mod"}, {203, "AChRsub-203.mod"},
    {204, "AChRsub-204.mod"}, {205, "AChRsub-205.mod"}, {206, "AChRsub-206.mod"},
    {207, "AChRsub-207.mod"}, {208, "AChRsub-208.mod"}, {209, "AChRsub-209.mod"},
    {210, "AChRsub-210.mod"}, {211, "AChRsub-211.mod"}, {212, "AChRsub-212.mod"},
    {213, "AChRsub-213.mod"}, {214, "AChRsub-214.mod"}, {215, "AChRsub-215.mod"},
    {216, "AChRsub-216.mod"}, {217, "AChRsub-217.mod"}, {218, "AChRsub-218.mod"},
    {219, "AChRsub-219.mod"}, {220, "AChRsub-220.mod"}, {221, "AChRsub-221.mod"},
    // 300-321: GABA receptors
    {300, "GABA-300.mod"}, {301, "GABA-301.mod"}, {302, "GABA-302.mod"},
    {303, "GABA-303.mod"}, {304, "GABA-304.mod"}, {305, "GABA-305.mod"},
    {306, "GABA-306.mod"}, {307, "GABA-307.mod"}, {308, "GABA-308.mod"},
    {309, "GABA-309.mod"}, {310, "GABA-310.mod"}, {311, "GABA-311.mod"},
    {312, "GABA-312.mod"}, {313, "GABA-313.mod"}, {314, "GABA-314.mod"},
    {315, "GABA-315.mod"}, {316, "GABA-316.mod"}, {317, "GABA-317.mod"},
    {318, "GABA-318.mod"}, {319, "GABA-319.mod"}, {320, "GABA-320.mod"},
    {321, "GABA-321.mod"},
    // 350-363: GABA receptors of given subunits
    {350, "GABAsub-350.mod"}, {351, "GABAsub-351.mod"}, {352, "GABAsub-352.mod"},
    {353, "GABAsub-353.mod"}, {354, "GABAsub-354.mod"}, {355, "GABAsub-355.mod"},
    {356, "GABAsub-356.mod"}, {357, "GABAsub-357.mod"}, {358, "GABAsub-358.mod"},
    {359, "GABAsub-359.mod"}, {360, "GABAsub-360.mod"}, {361, "GABAsub-361.mod"},
    {362, "GABAsub-362.mod"}, {363, "GABAsub-363.mod"},
    // 380: Delta glutamate receptor
    {380, "GluRdelta-1.mod"},
    // 401-404: Glycine receptors
    {401, "Gly-401.mod"}, {402, "Gly-402.mod"}, {403, "Gly-403.mod"},
    {404, "Gly-404.mod"},
    // 450-462: Glycine receptors of given subunits
    {450, "Glysub-BURZ04.mod"}, {451, "Glysub-451.mod"}, {452, "Glysub-452.mod"},
    {453, "Glysub-453.mod"}, {454, "Glysub-454.mod"}, {455, "Glysub-455.mod"},
    {456, "Glysub-456.mod"}, {457, "Glysub-457.mod"}, {458, "Glysub-458.mod"},
    {459, "Glysub-459.mod"}, {460, "Glysub-460.mod"}, {461, "Glysub-461.mod"},
    {462, "Glysub-462.mod"},
    // 501-506: 5-HT3 receptors
    {501, "5HT3-501.mod"}, {502, "5HT3-502.mod"}, {503, "5HT3-503.mod"},
    {504, "5HT3-504.mod"}, {505, "5HT3-505.mod"}, {506, "5HT3-506.mod"},
    // 601-611: AMPA receptors
    {601, "AMPA-DMS96.mod"}, {602, "AMPA-RT92.mod"}, {603, "AMPA-603.mod"},
    {604, "AMPA-604.mod"}, {605, "AMPA-605.mod"}, {606, "AMPA-606.mod"},
    {607, "AMPA-607.mod"}, {608, "AMPA-608.mod"}, {609, "AMPA-609.mod"},
    {610, "AMPA-610.mod"}, {611, "AMPA-611.mod"},
    // 701-714: AMPA receptor subunits GluR1 to GluR4
    {701, "GluR-701.mod"}, {702, "GluR-702.mod"}, {703, "GluR-703.mod"},
    {704, "GluR-704.mod"}, {705, "GluR-705.mod"}, {706, "GluR-706.mod"},
    {707, "GluR-707.mod"}, {708, "GluR-708.mod"}, {709, "GluR-709.mod"},
    {710, "GluR-710.mod"}, {711, "GluR-711.mod"}, {712, "GluR-712.mod"},
    {713, "GluR-713.mod"}, {714, "GluR-714.mod"},
    // 801-802: GluR6 receptors
    {801, "GluR6-801.mod"}, {802, "GluR6-802.mod"},
    // 900-927: NMDA receptors
    {900, "NMDA-DMS96.mod"}, {901, "NMDA-LJ92.mod"}, {902, "NMDA-902.mod"},
    {903, "NMDA-903.mod"}, {904, "NMDA-904.mod"}, {905, "NMDA-905.mod"},
    {906, "NMDA-906.mod"}, {907, "NMDA-907.mod"}, {908, "NMDA-908.mod"},
    {909, "NMDA-909.mod"}, {910, "NMDA-910.mod"}, {911, "NMDA-911.mod"},
    {912, "NMDA-912.mod"}, {913, "NMDA-913.mod"}, {914, "NMDA-914.mod"},
    {915, "NMDA-915.mod"}, {916, "NMDA-916.mod"}, {917, "NMDA-917.mod"},
    {918, "NMDA-918.mod"}, {919, "NMDA-919.mod"}, {920, "NMDA-920.mod"},
    {921, "NMDA-921.mod"}, {922, "NMDA-922.mod"}, {923, "NMDA-923.mod"},
    {924, "NMDA-924.mod"}, {925, "NMDA-925.mod"}, {926, "NMDA-926.mod"},
    {927, "NMDA-927.mod"},
    // 950-976: NMDA receptors with NR2A or NR2B subunits
    {950, "NR2-950.mod"}, {951, "NR2-951.mod"}, {952, "NR2-952.mod"},
    {953, "NR2-953.mod"}, {954, "NR2-954.mod"}, {955, "NR2-955.mod"},
    {956, "NR2-956.mod"}, {957, "NR2-957.mod"}, {958, "NR2-958.mod"},
    {959, "NR2-959.mod"}, {960, "NR2-960.mod"}, {961, "NR2-961.mod"},
    {962, "NR2-962.mod"}, {963, "NR2-963.mod"}, {964, "NR2-964.mod"},
    {965, "NR2-965.mod"}, {966, "NR2-966.mod"}, {967, "NR2-967.mod"},
    {968, "NR2-968.mod"}, {969, "NR2-969.mod"}, {970, "NR2-970.mod"},
    {971, "NR2-971.mod"}, {972, "NR2-972.mod"}, {973, "NR2-973.mod"},
    {974, "NR2-974.mod"}, {975, "NR2-975.mod"}, {976, "NR2-976.mod"},
    // 980: Delta glutamate receptor
    {980, "GluRdelta-1.mod"},
    // 1000-1001: P2X2 receptors
    {1000, "P2X2-1000.mod"}, {1001, "P2X2-1001.mod"},
    // 1003-1005: No model file
    {1003, ""}, {1004, ""}, {1005, ""},
    // 1100: Calcium-activated chloride channel
    {1100, "CaCC-1100.mod"},
    // 1201-1207: Cyclic-nucleotide-gated and HCN channels
    {1201, "CNG-1201.mod"}, {1202, "CNG-1202.mod"}, {1203, "CNG-1203.mod"},
    {1204, "CNG-1204.mod"}, {1205, "CNG-1205.mod"}, {1206, "CNG-1206.mod"},
    {1207, "CNG-1207.mod"},
    // 1300-1304: Calcium-induced calcium release
    {1300, "CICR-1300.mod"}, {1301, "CICR-1301.mod"}, {1302, "CICR-1302.mod"},
    {1303, "CICR-1303.mod"}, {1304, "CICR-1304.mod"},
    // 1401-1402: Further channels (ASIC3 and one other)
    {1401, "Other-1401.mod"}, {1402, "Other-1402.mod"},
    // 9000-9001: Voltage-gated sodium channels
    {9000, "Nav-9000.mod"}, {9001, "Nav-9001.mod"},
    // 9100-9101: Further models
    {9100, "Other-9100.mod"}, {9101, "Other-9101.mod"},
    // 18001-18006: Further family
    {18001, "Other-18001.mod"}, {18002, "Other-18002.mod"}, {18003, "Other-18003.mod"},
    {18004, "Other-18004.mod"}, {18005, "Other-18005.mod"}, {18006, "Other-18006.mod"},
    // 19001: Kv4 potassium channel
    {19001, "Kv4-19001.mod"},
    // 20000-20005: Further family
    {20000, "Other-20000.mod"}, {20001, "Other-20001.mod"}, {20002, "Other-20002.mod"},
    {20003, "Other-20003.mod"}, {20004, "Other-20004.mod"}, {20005, "Other-20005.mod"},
    // 21000: EAAT4 glutamate transporter
    {21000, "EAAT4-21000.mod"},
};
static_assert(std::size(PUBLISHED_MODELS) == 217);
static_assert(std::is_sorted(std::begin(PUBLISHED_MODELS), std::end(PUBLISHED_MODELS),
                             [](const PublishedModel& a, const PublishedModel& b) { return a.code < b.code; }),
              "the lookup searches the codes in order");

// What a save must never replace: a model file of the table in the
// program's folder (beside the program, or the installed data folder), also
// when reached through a link.
std::string suppliedModel(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return std::string();
    const std::string name = target.filename().string();
    const bool listed = std::any_of(std::begin(PUBLISHED_MODELS), std::end(PUBLISHED_MODELS),
                                    [&](const PublishedModel& m) { return m.file[0] != '\0' && name == m.file; });
    if (!listed || fs::weakly_canonical(ui::programDirectory(), ec) != target.parent_path() || ec)
        return std::string();
    return "a published model supplied with the program";
}
[[maybe_unused]] const bool suppliedModelsProtected = (setProtectedFileTest(suppliedModel), true);

}  // namespace

std::span<const PublishedModel> publishedModels() { return PUBLISHED_MODELS; }

const PublishedModel* findPublishedModel(int code) {
    const auto end = std::end(PUBLISHED_MODELS);
    const auto row = std::lower_bound(std::begin(PUBLISHED_MODELS), end, code,
                                      [](const PublishedModel& m, int c) { return m.code < c; });
    return row != end && row->code == code ? row : nullptr;
}

}  // namespace ivale
